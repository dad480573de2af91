// The address texts of the data sheet: which parts appear, with which separators, and the lone CR
// between the two lines.
#include "HelpersTestPrint.h"
#include "base/WKAddress.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Reads each literal as UTF-8, so the ß and the bullet in the expected texts are single characters
// and compare equal to what the address methods return.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Fills every part that QuickAddressLine and AddressLine print, plus MyName. The full expectations
// in both tests are built from these exact values, so changing one here means changing those texts
// too.
TAddress fullAddress()
{
    TAddress a;
    a.Firma = u8("Lufttechnik GmbH");
    a.Strasse = u8("Ringstraße");
    a.HausNummer = u8("4");
    a.LandCode = u8("D");
    a.PLZ = u8("70565");
    a.Stadt = u8("Stuttgart");
    a.Telefon = u8("0711 1234");
    a.EMail = u8("info@lufttechnik.example");
    a.Web = u8("www.lufttechnik.example");
    a.MyName = u8("A. Berger");
    return a;
}

// One row of the parameterised quick-line test: the name gtest shows, the address to format and
// the exact line expected back.
struct QuickCase {
    const char* name;
    TAddress address;
    const char* expected;
};

// Prints only the case name, so gtest's listing and failure messages show the name rather than the
// raw bytes of the whole struct.
void PrintTo(const QuickCase& c, std::ostream* os)
{
    *os << c.name;
}


class AddressQuickLine : public ::testing::TestWithParam<QuickCase> {};

TEST_P(AddressQuickLine, OnlyGivenPartsWithTheirSeparators)
{
    // Compares the whole line, so an extra blank or separator anywhere fails the case.
    EXPECT_EQ(GetParam().address.QuickAddressLine(), u8(GetParam().expected));
}

// Builds an address with only the listed members set, reached through pointers to QString members.
// Every other member stays default-empty. For example, with({{&TAddress::Stadt, "Wien"}}) sets
// Stadt alone.
TAddress with(std::initializer_list<std::pair<QString TAddress::*, const char*>> fields)
{
    TAddress a;
    for (const auto& [field, value] : fields)
        a.*field = u8(value);
    return a;
}

// The cases fix the separators. " • " stands between company, street and place only when a street
// or postcode is given, and a missing company still leaves the leading " • ". " - " joins country
// and postcode only when both are present, so a lone country meets the city with a plain blank ("A
// Wien").
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressQuickLine,
    ::testing::Values(
        QuickCase{"full", fullAddress(), "Lufttechnik GmbH • Ringstraße 4 • D - 70565 Stuttgart"},
        QuickCase{"company_and_city_only",
                  with({{&TAddress::Firma, "Lufttechnik GmbH"}, {&TAddress::Stadt, "Stuttgart"}}),
                  "Lufttechnik GmbH Stuttgart"},
        QuickCase{"no_company", with({{&TAddress::Strasse, "Ringstraße"}, {&TAddress::PLZ, "70565"}, {&TAddress::Stadt, "Stuttgart"}}),
                  " • Ringstraße • 70565 Stuttgart"},
        QuickCase{"country_without_postcode", with({{&TAddress::Firma, "F"}, {&TAddress::LandCode, "A"}, {&TAddress::Stadt, "Wien"}}),
                  "F • A Wien"},
        // Blank fields count as missing; given ones are written as they stand, blanks included.
        QuickCase{"blank_and_untrimmed", with({{&TAddress::Firma, " Nord "}, {&TAddress::Strasse, "   "}, {&TAddress::LandCode, " "}, {&TAddress::PLZ, "123"}}),
                  " Nord  • 123"},
        QuickCase{"empty", TAddress{}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressLine, TwoLinesJoinedByOneCarriageReturn)
{
    const TAddress a = fullAddress();
    // The two arguments are the labels put before the phone number and the e-mail, each followed
    // by ": ".
    const QString text = a.AddressLine(u8("Tel"), u8("E-Mail"));
    EXPECT_EQ(text, u8("Lufttechnik GmbH • Ringstraße 4 • D - 70565 Stuttgart\r"
                       " Tel: 0711 1234 • E-Mail: info@lufttechnik.example • www.lufttechnik.example"));
    // The line break is counted on its own, so a failure names the break directly instead of
    // showing only a long text difference.
    EXPECT_EQ(text.count(QLatin1Char('\r')), 1);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));

    // A blank-only phone and an empty web part both drop out, yet the " • " before the e-mail
    // stays. An empty address still yields the bare "\r".
    TAddress noPhone = a;
    noPhone.Telefon = u8("  ");
    noPhone.Web.clear();
    EXPECT_EQ(noPhone.AddressLine(u8("Tel"), u8("E-Mail")),
              u8("Lufttechnik GmbH • Ringstraße 4 • D - 70565 Stuttgart\r • E-Mail: info@lufttechnik.example"));
    EXPECT_EQ(TAddress{}.AddressLine(u8("Tel"), u8("E-Mail")), u8("\r"));
}

TEST(AddressLine, CallUsNeedsAPhoneNumber)
{
    // The result is the prompt, one blank and the phone number. A phone of blanks only gives a
    // null QString, not the prompt alone.
    EXPECT_EQ(fullAddress().CallUs(u8("Rufen Sie uns an:")), u8("Rufen Sie uns an: 0711 1234"));
    TAddress a = fullAddress();
    a.Telefon = u8(" ");
    EXPECT_EQ(a.CallUs(u8("Rufen Sie uns an:")), QString());
}

TEST(AddressLine, AssignAndClearCoverAllThirteenFields)
{
    // The three My* members set here are ones fullAddress leaves empty, so equality after Assign
    // and after Clear also covers them.
    TAddress a = fullAddress();
    a.MyInitials = u8("AB");
    a.MyPhone = u8("0711 99");
    a.MyEMail = u8("ab@lufttechnik.example");
    TAddress b;
    b.Assign(a);
    EXPECT_EQ(b, a);
    b.Clear();
    EXPECT_EQ(b, TAddress{});
    EXPECT_TRUE(b.MyEMail.isEmpty());
}

} // namespace
