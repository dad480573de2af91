// Number texts, date-time numbers and rounding primitives of the platform core.
#include "platform/core/DateTime.h"
#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Rounding.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct FloatTextCase {
    const char* name;
    double value;
    const char* text; // with "," as decimal separator
};

class FloatTextGeneral : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatTextGeneral, WritesShortestGeneralForm)
{
    const auto& c = GetParam();
    EXPECT_EQ(fs::floatToStr(c.value, QLatin1Char(',')), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatTextGeneral,
    ::testing::Values(FloatTextCase{"zero", 0.0, "0"}, FloatTextCase{"integer", 1200.0, "1200"},
                      FloatTextCase{"fraction", 1234.5, "1234,5"}, FloatTextCase{"negative", -0.25, "-0,25"},
                      FloatTextCase{"tenth_is_not_binary", 0.1, "0,1"},
                      FloatTextCase{"fifteen_digits_round", 114.99999999999999, "115"},
                      FloatTextCase{"small_fixed", 0.00001, "0,00001"},
                      FloatTextCase{"smaller_scientific", 0.000001, "1E-6"},
                      FloatTextCase{"fifteen_integer_digits", 123456789012345.0, "123456789012345"},
                      FloatTextCase{"sixteen_integer_digits", 1234567890123456.0, "1,23456789012346E15"},
                      FloatTextCase{"large", 1.5e20, "1,5E20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FloatText, UsesSeparatorInForceAndReadsBack)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    EXPECT_EQ(fs::floatToStr(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(fs::strToFloat(QStringLiteral(" 2,5 ")), 2.5);
    EXPECT_FALSE(fs::strToFloat(QStringLiteral("2.5")).has_value());
    {
        fs::ScopedFormatSettings english(fs::FormatSettings::english());
        EXPECT_EQ(fs::floatToStr(2.5), QStringLiteral("2.5"));
        EXPECT_EQ(fs::strToFloat(QStringLiteral("+1.5E3")), 1500.0);
    }
    EXPECT_EQ(fs::formatSettings().decimalSeparator, QLatin1Char(','));
    for (const char* bad : {"", "-", "abc", "1,2,3", "1e", "1e999"})
        EXPECT_FALSE(fs::strToFloat(QString::fromLatin1(bad), QLatin1Char(','))) << bad;
}

TEST(DateTimeNumber, EncodesDaysSince1899AndRoundTrips)
{
    EXPECT_EQ(fs::encodeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(fs::encodeDateTime(1900, 1, 1), fs::kDate1900);
    const auto noon = fs::encodeDateTime(2024, 3, 5, 12, 0, 0);
    ASSERT_TRUE(noon.has_value());
    EXPECT_DOUBLE_EQ(*noon, 45356.5); // 2024-03-05 is day 45356
    EXPECT_FALSE(fs::encodeDateTime(2024, 13, 1));
    EXPECT_FALSE(fs::encodeDateTime(2023, 2, 29));
    EXPECT_FALSE(fs::encodeDateTime(2024, 1, 1, 24, 0, 0));
    const auto t = fs::encodeDateTime(2026, 3, 5, 14, 7, 9, 250);
    ASSERT_TRUE(t);
    const QDateTime back = fs::fromDateTimeNumber(*t);
    EXPECT_EQ(back.date(), QDate(2026, 3, 5));
    EXPECT_EQ(back.time(), QTime(14, 7, 9, 250));
    EXPECT_DOUBLE_EQ(fs::toDateTimeNumber(back), *t);
}

TEST(Rounding, HalfToEvenWithoutFloatingPointMode)
{
    struct Case {
        double x;
        std::int64_t expected;
    };
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{2.4999, 2},
                          Case{-0.5, 0}, Case{1e15 + 0.5, 1000000000000000}})
        EXPECT_EQ(fs::roundHalfEven(c.x), c.expected) << c.x;
    EXPECT_FALSE(fs::roundHalfEven(1e19));
    EXPECT_FALSE(fs::roundHalfEven(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(fs::truncToInt64(-2.7), -2);
}

} // namespace
