// The configuration files: first start, write and read back (German decimal comma included), the
// value rules, the old file names, the update state and the connection file of the sample set.
#include "ConfigFiles.h"
#include "SoundUnits.h"
#include "platform/core/FormatSettings.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Turns a UTF-8 source literal into a QString, so that expected texts with umlauts compare equal
// to what the reader decodes from the file's UTF-8 bytes.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

using fs::test::readFile;
using fs::test::writeFile;

// Each test gets a fresh QTemporaryDir as its configuration folder, removed again with the
// fixture. Files written by one test therefore never reach another. The functions under test take
// the folder, not a file path, and pick their file names from the k...FileName constants.
class ConfigFiles : public ::testing::Test {
protected:
    // Full path of a Latin-1 file name such as kSettingsFileName inside the test folder.
    QString path(const char* name) const
    {
        return dir_.filePath(QString::fromLatin1(name));
    }
    QString folder() const
    {
        return dir_.path();
    }
    // Lists every entry of the folder, hidden ones included, sorted by name and without "." and
    // "..". Tests use it to prove that reading creates nothing and that a rename leaves exactly
    // the expected names.
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    /// Settings that differ from the defaults in every field.
    static TAppSettings changedSettings()
    {
        // Every field differs from the defaults checked in the first-start test: density 1.2
        // against 1.15, sound unit 0 against 1, tender text length 60 against 40, all four filter
        // flags flipped. A whole-struct comparison therefore catches any field the reader leaves
        // alone or the writer skips.
        TAppSettings s;
        s.Address.Firma = u8("Lufttechnik Süd GmbH");
        s.Address.Strasse = u8("Ringstraße");
        s.Address.HausNummer = u8("4a");
        s.Address.LandCode = u8("D");
        s.Address.PLZ = u8("70565");
        s.Address.Stadt = u8("Stuttgart");
        s.Address.Telefon = u8("0711 1234");
        s.Address.EMail = u8("info@sued.example");
        s.Address.Web = u8("www.sued.example");
        s.Address.MyName = u8("Anna Berger");
        s.Address.MyPhone = u8("0711 1234-5");
        s.Address.MyEMail = u8("berger@sued.example");
        s.Address.MyInitials = u8("AB");
        // The brace order is 50 Hz, 60 Hz, AC, EC, as the expected file text "50Hz=0, 60Hz=1,
        // AC=1, EC=0" below shows.
        s.Filter = {false, true, true, false};
        s.AirDensity = 1.2;
        s.NoiseUnitSystem = 0;
        s.HideCat = true;
        s.TenderTextMaxLength = 60;
        // Both operating-point values have a fraction, so the decimal separator of the current
        // format settings shows up in the written text, e.g. "1234,5" under German settings.
        s.OPAirflow = 1234.5;
        s.OPPressure = 250.25;
        return s;
    }

    QTemporaryDir dir_;
};

TEST_F(ConfigFiles, FirstStartWithoutFilesGivesTheDefaults)
{
    // Starting from changed values proves that ReadSettingsFile overwrites every field with its
    // default when there is no file, instead of keeping what the caller passed in.
    TAppSettings s = changedSettings();
    // Defaults, not Read, tells the caller that no settings file was found.
    EXPECT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Defaults);
    EXPECT_EQ(s.Address, TAddress{});
    EXPECT_TRUE(s.Filter.f50Hz);
    EXPECT_FALSE(s.Filter.f60Hz);
    EXPECT_FALSE(s.Filter.AC);
    EXPECT_TRUE(s.Filter.EC);
    EXPECT_DOUBLE_EQ(s.AirDensity, 1.15);
    EXPECT_EQ(s.NoiseUnitSystem, 1);
    EXPECT_FALSE(s.HideCat);
    EXPECT_EQ(s.TenderTextMaxLength, 40);
    EXPECT_DOUBLE_EQ(s.OPAirflow, 0);
    EXPECT_DOUBLE_EQ(s.OPPressure, 0);
    EXPECT_TRUE(entries().isEmpty()); // reading creates nothing

    // Preset to non-default values, so the read must reset both the counter and the request flag
    // when the update file is missing.
    TUpdateInfo info{7, true};
    EXPECT_TRUE(ReadUpdateInfo(folder(), info));
    EXPECT_EQ(info.UpdateID, 0);
    EXPECT_FALSE(info.UserUpdate);
    // The provider is preset so that the missing connection file can be seen to restore the
    // default provider.
    TConnectionConfig cfg;
    cfg.Provider = u8("x");
    EXPECT_TRUE(ReadConnectionConfig(folder(), cfg));
    EXPECT_EQ(cfg.Provider, u8("Microsoft.JET.OLEDB.4.0"));
    EXPECT_TRUE(cfg.CatalogPassword.isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

// A new file under German number settings, in the writer's section order; read back under English
// settings, where "1,2" must still be 1.2.
TEST_F(ConfigFiles, WrittenFileReadsBackUnderAnotherLocale)
{
    const TAppSettings written = changedSettings();
    {
        // The German settings live only inside this block. They are gone before the English ones
        // are made for the read-back below.
        const fs::ScopedFormatSettings german(fs::FormatSettings::german());
        QString error;
        // ASSERT, because the byte comparison that follows means nothing when the write failed;
        // the error text is printed on failure.
        ASSERT_TRUE(WriteSettingsFile(folder(), written, &error)) << error.toStdString();
    }
    // A new file uses LF line ends and a blank line between sections. Booleans are written as 0
    // and 1, doubles with the German comma, and the address as UTF-8 bytes.
    const std::string expected =
        "[Versions]\nConfig=3.1\n\n"
        "[Address]\nCompany=Lufttechnik S\xC3\xBC" "d GmbH\nStreet=Ringstra\xC3\x9F" "e\nHouse=4a\nCountry=D\n"
        "PostCode=70565\nCity=Stuttgart\nPhone=0711 1234\nEMail=info@sued.example\nWeb=www.sued.example\n"
        "PoC=Anna Berger\nPoCPhone=0711 1234-5\nPoCEMail=berger@sued.example\nPoCInitials=AB\n\n"
        "[Selection]\n50Hz=0\n60Hz=1\nAC=1\nEC=0\n\n"
        "[Settings]\nAirDensity=1,2\nLwAUnitSystem=0\nHideCat=1\n\n"
        "[MaxLengths]\nTenderText=60\n\n"
        "[OperatingPoint]\nAirflow=1234,5\nPressure=250,25\n";
    // Comparing as std::string prints both texts in full when they differ.
    EXPECT_EQ(readFile(path(kSettingsFileName)).toStdString(), expected);

    const fs::ScopedFormatSettings english(fs::FormatSettings::english());
    TAppSettings read;
    EXPECT_EQ(ReadSettingsFile(folder(), read), TSettingsRead::Read);
    // Equality of the whole struct shows that every field survives the write and read under
    // different format settings.
    EXPECT_EQ(read, written);
}

TEST_F(ConfigFiles, WritingKeepsCommentsOrderAndOtherKeysOfTheFile)
{
    // An existing file with a comment line, a lower-case section name, blanks around "=", an
    // unknown key, CR LF line ends and Address after Settings.
    writeFile(path(kSettingsFileName), "; my notes\r\n[settings]\r\nAirDensity = 1.3\r\nExtra=keep me\r\n"
                                       "[Address]\r\nCompany=Alt\r\n");
    const fs::ScopedFormatSettings english(fs::FormatSettings::english());
    TAppSettings s;
    // The section name and key are matched despite the letter case and the blanks around "=".
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_DOUBLE_EQ(s.AirDensity, 1.3);
    s.Address.Firma = u8("Neu");
    ASSERT_TRUE(WriteSettingsFile(folder(), s));
    const QByteArray text = readFile(path(kSettingsFileName));
    // The unchanged line keeps its blanks and the unknown key stays. The key missing from the
    // file, LwAUnitSystem with its default 1, is added at the end of its existing section, using
    // the file's CR LF.
    EXPECT_TRUE(text.startsWith("; my notes\r\n[settings]\r\nAirDensity = 1.3\r\nExtra=keep me\r\nLwAUnitSystem=1\r\n"))
        << text.toStdString();
    // Company is replaced in place, and Street, absent from the file, follows it with its empty
    // default. Missing keys are therefore inserted in the writer's key order within the section.
    EXPECT_TRUE(text.contains("[Address]\r\nCompany=Neu\r\nStreet=\r\n"));
    // The sections keep the file's order, although a new file puts Address first.
    EXPECT_LT(text.indexOf("[settings]"), text.indexOf("[Address]"));
    // Besides the line ends, this shows that no blank separator line is added to an existing file.
    EXPECT_FALSE(text.contains("\n\n")); // CR LF kept throughout
}

// Both the 50 Hz and the 60 Hz key get the same text. The expectations show that any other number
// counts as true, while unreadable text or a missing key leaves each flag at its own default (true
// for 50 Hz, false for 60 Hz).
struct BoolCase {
    const char* name;
    const char* value; // nullptr: key missing
    bool as50Hz;       // default true
    bool as60Hz;       // default false
};

// Google Test prints a parameter with this when a case fails; only the name is shown instead of
// the raw bytes of the struct.
void PrintTo(const BoolCase& c, std::ostream* os)
{
    *os << c.name;
}


// Combines the temporary-folder fixture with the parameter interface, so TEST_P bodies can use
// path() and folder().
class ConfigFilesBool : public ConfigFiles, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(ConfigFilesBool, SelectionFlags)
{
    const BoolCase& c = GetParam();
    // The section header is always written, so the file exists and the read reports Read even when
    // both keys are missing.
    QByteArray text = "[Selection]\n";
    if (c.value)
        text += QByteArray("50Hz=") + c.value + "\n60Hz=" + c.value + "\n";
    writeFile(path(kSettingsFileName), text);
    TAppSettings s;
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Filter.f50Hz, c.as50Hz);
    EXPECT_EQ(s.Filter.f60Hz, c.as60Hz);
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigFilesBool,
                         ::testing::Values(BoolCase{"one", "1", true, true}, BoolCase{"zero", "0", false, false},
                                           BoolCase{"five", "5", true, true}, BoolCase{"letter", "x", true, false},
                                           BoolCase{"missing", nullptr, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both values are kept as raw file text, so unreadable or locale-specific forms can be tested.
struct RangeCase {
    const char* name;
    const char* density;
    const char* unit;
    double expectedDensity;
    int expectedUnit;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    *os << c.name;
}


class ConfigFilesRange : public ConfigFiles, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ConfigFilesRange, DensityAndSoundUnitStayInTheirRange)
{
    const RangeCase& c = GetParam();
    writeFile(path(kSettingsFileName),
              QByteArray("[Settings]\nAirDensity=") + c.density + "\nLwAUnitSystem=" + c.unit + "\n");
    // Under German settings "0,5" is the local form; the "dot_under_german" case shows that "1.2"
    // is accepted as well.
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TAppSettings s;
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_DOUBLE_EQ(s.AirDensity, c.expectedDensity);
    EXPECT_EQ(s.NoiseUnitSystem, c.expectedUnit);
}

// The density is accepted from 0.5 to 2 inclusive; anything outside that range, zero, text, or
// more digits than the entry takes gives the default 1.15. The sound unit is pulled to the nearer
// end of 0..1 (-1 gives 0, 5 and 256 give 1), while text gives the default 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigFilesRange,
    ::testing::Values(RangeCase{"lower_bound", "0,5", "0", 0.5, 0}, RangeCase{"upper_bound", "2", "1", 2.0, 1},
                      RangeCase{"dot_under_german", "1.2", "1", 1.2, 1},
                      RangeCase{"too_thin", "0,3", "5", 1.15, 1}, RangeCase{"too_dense", "2,5", "-1", 1.15, 0},
                      RangeCase{"zero", "0", "256", 1.15, 1}, RangeCase{"text", "abc", "x", 1.15, 1},
                      RangeCase{"more_digits_than_the_entry_takes", "1,23456789012345678", "1", 1.15, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored duty that the viewer's entry would refuse (a sign, an exponent in its text, more digits
// than the entry takes) is never put into the entry: it gets the default 0. What the entry shows
// for a value is its number text, so an exponent written in the file is fine when the number is.
TEST_F(ConfigFiles, StoredDutyTheEntryWouldRefuseGetsItsDefault)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    // A sign or more than fifteen digits falls back to 0, while exactly fifteen digits are kept.
    // An exponent is accepted when the number it gives is plain, e.g. "4,4e3" gives 4400. Both
    // comma and point are read as the decimal separator.
    const struct {
        const char* name;
        const char* airflow;
        const char* pressure;
        double expectedAirflow, expectedPressure;
    } cases[] = {
        { "negative_pressure", "3000", "-5", 3000, 0 },
        { "negative_airflow", "-3000", "400", 0, 400 },
        { "beyond_fifteen_digits", "1e20", "1234567890123456", 0, 0 },
        { "fifteen_digits", "123456789012345", "0,25", 123456789012345.0, 0.25 },
        { "exponent_of_a_plain_number", "4,4e3", "3.5E2", 4400, 350 },
        { "decimal_comma_and_point", "2500,5", "120.75", 2500.5, 120.75 },
    };
    // Each pass overwrites the same file, and a fresh settings object per pass keeps one case's
    // values from leaking into the next.
    for (const auto& c : cases) {
        writeFile(path(kSettingsFileName),
            QByteArray("[OperatingPoint]\nAirflow=") + c.airflow + "\nPressure=" + c.pressure + "\n");
        TAppSettings s;
        ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read) << c.name;
        EXPECT_DOUBLE_EQ(s.OPAirflow, c.expectedAirflow) << c.name;
        EXPECT_DOUBLE_EQ(s.OPPressure, c.expectedPressure) << c.name;
    }
}

// The address prints on every data sheet and tender text: what a page would show as an empty
// box goes as the file is read, and a field stays on one line.
TEST_F(ConfigFiles, AddressReadWithoutControlCharacters)
{
    struct Case {
        const char* name;
        QByteArray value; ///< the value bytes of Company= in the file
        QString firma;
    };
    // Per the expectations, most control characters vanish without a trace. Those that separate
    // words (a tab, a lone CR, the U+0085 line break) become a single blank, and a blank left at
    // the end of the field is dropped.
    const Case cases[] = {
        {"control_inside_and_vertical_tab_at_end", QByteArray("Firma\x01 GmbH\x0B"), u8("Firma GmbH")},
        {"vertical_tab_and_form_feed_inside", QByteArray("Ring\x0Bstra\xC3\x9F" "e\x0C 4a"), u8("Ringstraße 4a")},
        {"escape_and_bell", QByteArray("\x1B" "Alpha\x07 Beta"), u8("Alpha Beta")},
        // DEL and the controls U+0080..U+009F print as boxes too; U+0085 is a line break.
        {"delete_and_c1_controls", QByteArray("Stutt\x7Fgart\xC2\x80\xC2\x9B\xC2\x85Mitte"), u8("Stuttgart Mitte")},
        {"tab_becomes_blank", QByteArray("L\xC3\xBC" "ftung\tund Klima"), u8("Lüftung und Klima")},
        // A CR alone stays inside a line of the file; the footer takes it for a line break.
        {"lone_cr_becomes_blank", QByteArray("Halle\r3"), u8("Halle 3")},
        {"control_at_end_leaves_no_blank", QByteArray("S\xC3\xBC" "d\t\x01"), u8("Süd")},
        {"nothing_but_controls", QByteArray("\x01\x02"), QString()},
        {"umlauts_untouched", QByteArray("M\xC3\xBCller & S\xC3\xB6hne"), u8("Müller & Söhne")},
    };
    for (const Case& c : cases) {
        writeFile(path(kSettingsFileName),
                  QByteArray("[Address]\nCompany=") + c.value + "\nPoC=Anna\x01 Berger\nPoCInitials=A\x02" "B\n");
        TAppSettings s;
        ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read) << c.name;
        EXPECT_EQ(s.Address.Firma, c.firma) << c.name;
        EXPECT_EQ(s.Address.MyName, u8("Anna Berger")) << c.name;
        EXPECT_EQ(s.Address.MyInitials, u8("AB")) << c.name;
    }
    // Written back, the file holds the clean text.
    TAppSettings s;
    // Written back, the control character is dropped, the tab becomes a blank, and the CR LF pair
    // becomes a single blank.
    s.Address.Firma = u8("Firma\x01 GmbH\tNord\r\nWest");
    ASSERT_TRUE(WriteSettingsFile(folder(), s));
    // The line breaks on both sides prove that the field is written as one whole line with nothing
    // after it.
    EXPECT_TRUE(readFile(path(kSettingsFileName)).contains("\nCompany=Firma GmbH Nord West\n"))
        << readFile(path(kSettingsFileName)).toStdString();
}

TEST_F(ConfigFiles, NamesInOtherLetterCaseAndMissingAddress)
{
    // Section and key names match in any letter case. The comma in "1,4" is read without any
    // format settings being set in this test.
    writeFile(path(kSettingsFileName), "[ADDRESS]\ncompany=Klein\n[selection]\n50hz=0\n[SETTINGS]\nairdensity=1,4\n");
    TAppSettings s;
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Address.Firma, u8("Klein"));
    EXPECT_FALSE(s.Filter.f50Hz);
    EXPECT_DOUBLE_EQ(s.AirDensity, 1.4);

    // A file without an Address section gives the default address, even though the object passed
    // in held changed values.
    writeFile(path(kSettingsFileName), "[Settings]\nHideCat=1\n");
    s = changedSettings();
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Address, TAddress{});
    EXPECT_TRUE(s.HideCat);
}

TEST_F(ConfigFiles, OldSettingsFileIsTakenOverOnlyWhenNoCurrentOneExists)
{
    // Only the old file exists: it is renamed to the current name, so it is the only entry left,
    // and its values are read.
    writeFile(path(kOldSettingsFileName), "[Address]\nCompany=Alt\n");
    TAppSettings s;
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Address.Firma, u8("Alt"));
    EXPECT_EQ(entries(), QStringList{QString::fromLatin1(kSettingsFileName)});

    // When both files exist, the current one is read and neither file is touched.
    writeFile(path(kOldSettingsFileName), "[Address]\nCompany=Alt\n");
    writeFile(path(kSettingsFileName), "[Address]\nCompany=Neu\n");
    ASSERT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Address.Firma, u8("Neu"));
    EXPECT_EQ(readFile(path(kOldSettingsFileName)), QByteArray("[Address]\nCompany=Alt\n"));
    EXPECT_EQ(readFile(path(kSettingsFileName)), QByteArray("[Address]\nCompany=Neu\n"));
}

TEST_F(ConfigFiles, OldSettingsFileThatCannotBeRenamedIsStillRead)
{
    // A dangling link holds the current name: the rename is refused and there is no current file.
    writeFile(path(kOldSettingsFileName), "[Address]\nCompany=Alt\n");
    // QFile::link makes a symbolic link to a target that does not exist. The current name is
    // taken, yet no current file can be read, so the old file is read where it stands.
    ASSERT_TRUE(QFile::link(path("nowhere"), path(kSettingsFileName)));
    TAppSettings s;
    EXPECT_EQ(ReadSettingsFile(folder(), s), TSettingsRead::Read);
    EXPECT_EQ(s.Address.Firma, u8("Alt"));
    EXPECT_EQ(readFile(path(kOldSettingsFileName)), QByteArray("[Address]\nCompany=Alt\n"));
}

TEST_F(ConfigFiles, RenameNoReplaceNeverReplaces)
{
    writeFile(path("a"), "A");
    writeFile(path("b"), "B");
    QString error;
    // The target exists, so the rename fails with an error text and both files keep their
    // contents.
    EXPECT_FALSE(RenameNoReplace(path("a"), path("b"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path("a")), QByteArray("A"));
    EXPECT_EQ(readFile(path("b")), QByteArray("B"));
    EXPECT_TRUE(RenameNoReplace(path("a"), path("c")));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // A missing source also fails.
    EXPECT_FALSE(RenameNoReplace(path("missing"), path("d")));
}

TEST_F(ConfigFiles, CloseMovesOldUpdateFileOnlyWhenAbsentAndResetsTheCounter)
{
    // At close, the old update file is renamed to the current name and its counter is set to 0.
    // Other keys, such as Server, are kept in place.
    writeFile(path(kOldUpdateInfoFileName), "[UpdateInfo]\nUpdateID=5\nServer=old\n");
    ASSERT_TRUE(WriteUpdateInfoAtClose(folder()));
    EXPECT_EQ(entries(), QStringList{QString::fromLatin1(kUpdateInfoFileName)});
    EXPECT_EQ(readFile(path(kUpdateInfoFileName)), QByteArray("[UpdateInfo]\nUpdateID=0\nServer=old\n"));

    // With both files present, the old one is left as it is; only the current file's counter is
    // reset and its other keys stay.
    writeFile(path(kOldUpdateInfoFileName), "[UpdateInfo]\nUpdateID=9\n");
    writeFile(path(kUpdateInfoFileName), "[UpdateInfo]\nUpdateID=2\nUserUpdate=0\n");
    ASSERT_TRUE(WriteUpdateInfoAtClose(folder()));
    EXPECT_EQ(readFile(path(kOldUpdateInfoFileName)), QByteArray("[UpdateInfo]\nUpdateID=9\n"));
    EXPECT_EQ(readFile(path(kUpdateInfoFileName)), QByteArray("[UpdateInfo]\nUpdateID=0\nUserUpdate=0\n"));

    QTemporaryDir empty;
    // In an empty folder, closing creates a file holding just the section and the zero counter.
    ASSERT_TRUE(WriteUpdateInfoAtClose(empty.path()));
    EXPECT_EQ(readFile(QDir(empty.path()).filePath(QString::fromLatin1(kUpdateInfoFileName))),
              QByteArray("[UpdateInfo]\nUpdateID=0\n"));
}

TEST_F(ConfigFiles, UpdateRequestIsClearedAtOnceAndOtherKeysStay)
{
    // A CR LF file with a comment line and an unknown key.
    writeFile(path(kUpdateInfoFileName), "; state\r\n[UpdateInfo]\r\nUpdateID=3\r\nUserUpdate=1\r\nLastServer=example\r\n");
    TUpdateInfo info;
    ASSERT_TRUE(ReadUpdateInfo(folder(), info));
    EXPECT_EQ(info.UpdateID, 3);
    EXPECT_TRUE(info.UserUpdate);
    // The read clears UserUpdate in the file straight away, so a request is seen by one read only.
    // Every other byte, the CR LF ends included, stays the same.
    EXPECT_EQ(readFile(path(kUpdateInfoFileName)),
              QByteArray("; state\r\n[UpdateInfo]\r\nUpdateID=3\r\nUserUpdate=0\r\nLastServer=example\r\n"));
    ASSERT_TRUE(ReadUpdateInfo(folder(), info));
    EXPECT_FALSE(info.UserUpdate);

    // WriteUserUpdate and WriteUpdateID set the values that the next read returns.
    ASSERT_TRUE(WriteUserUpdate(folder(), true));
    ASSERT_TRUE(WriteUpdateID(folder(), 4));
    ASSERT_TRUE(ReadUpdateInfo(folder(), info));
    EXPECT_EQ(info.UpdateID, 4);
    EXPECT_TRUE(info.UserUpdate);
}

TEST_F(ConfigFiles, FailedWritesLeaveTheFileAsItWas)
{
    QString error;
    // The target folder does not exist, and the error text names that path.
    EXPECT_FALSE(WriteSettingsFile(folder() + QStringLiteral("/missing"), changedSettings(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
    // The failed write creates nothing in the existing folder.
    EXPECT_TRUE(entries().isEmpty());
}

// One value that cannot be stored as it stands never costs the other keys: line breaks of an
// address field become blanks (no key can be smuggled in), and a number that is not finite or a
// density out of range keeps the value the file had.
struct OddValueCase {
    const char* name;
    std::function<void(TAppSettings&)> change;
    // change alters changedSettings() before the write; expected alters a fresh changedSettings()
    // to give what must read back.
    std::function<void(TAppSettings&)> expected; // applied to changedSettings(): what reads back
};

void PrintTo(const OddValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConfigFilesOddValue : public ConfigFiles, public ::testing::WithParamInterface<OddValueCase> {};

TEST_P(ConfigFilesOddValue, EveryOtherKeyIsWritten)
{
    const fs::ScopedFormatSettings english(fs::FormatSettings::english());
    // 1.3, 3000 and 400 are the values the file already holds, which a value that cannot be stored
    // falls back to.
    writeFile(path(kSettingsFileName),
              "[Address]\nCompany=Alt\n[Settings]\nAirDensity=1.3\n[OperatingPoint]\nAirflow=3000\nPressure=400\n");
    TAppSettings s = changedSettings();
    GetParam().change(s);
    QString error;
    ASSERT_TRUE(WriteSettingsFile(folder(), s, &error)) << error.toStdString();
    TAppSettings back;
    ASSERT_EQ(ReadSettingsFile(folder(), back), TSettingsRead::Read);
    TAppSettings expected = changedSettings();
    GetParam().expected(expected);
    // Every other field of changedSettings() is written despite the one odd value.
    EXPECT_EQ(back, expected);
    EXPECT_FALSE(readFile(path(kSettingsFileName)).contains("Injected\r")) << readFile(path(kSettingsFileName)).data();
}

// A line feed in Web and a CR LF or lone CR in Street each become a single blank. NaN and infinity
// keep the file's 3000 and 400, and density 115 keeps the file's 1.3.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigFilesOddValue,
    ::testing::Values(
        OddValueCase{"line_feed_in_web",
                     [](TAppSettings& s) { s.Address.Web = u8("www.a.example\nCompany=Injected"); },
                     [](TAppSettings& s) { s.Address.Web = u8("www.a.example Company=Injected"); }},
        OddValueCase{"crlf_and_cr_in_street",
                     [](TAppSettings& s) { s.Address.Strasse = u8("Ring-\r\nstraße\r4"); },
                     [](TAppSettings& s) { s.Address.Strasse = u8("Ring- straße 4"); }},
        OddValueCase{"airflow_not_a_number",
                     [](TAppSettings& s) { s.OPAirflow = std::numeric_limits<double>::quiet_NaN(); },
                     [](TAppSettings& s) { s.OPAirflow = 3000; }},
        OddValueCase{"pressure_infinite",
                     [](TAppSettings& s) { s.OPPressure = std::numeric_limits<double>::infinity(); },
                     [](TAppSettings& s) { s.OPPressure = 400; }},
        OddValueCase{"density_out_of_range", [](TAppSettings& s) { s.AirDensity = 115; },
                     [](TAppSettings& s) { s.AirDensity = 1.3; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFiles, UnreadableSettingsFileIsReportedAndNeverOverwritten)
{
    // mkpath makes a folder under the settings file's name, so the name exists but cannot be read
    // as a file.
    ASSERT_TRUE(QDir().mkpath(path(kSettingsFileName))); // a folder in the file's place
    TAppSettings s = changedSettings();
    QString error;
    EXPECT_EQ(ReadSettingsFile(folder(), s, &error), TSettingsRead::Failed);
    EXPECT_FALSE(error.isEmpty());
    // Even on failure the settings are reset to a default-constructed object, not left as the
    // caller passed them.
    EXPECT_EQ(s, TAppSettings{});
    // The write is refused as well, and the folder is still there afterwards.
    EXPECT_FALSE(WriteSettingsFile(folder(), changedSettings(), &error));
    EXPECT_TRUE(QFileInfo(path(kSettingsFileName)).isDir());
}

TEST_F(ConfigFiles, ConnectionFileNamesProviderAndPasswords)
{
    // The section and key are matched in lower case; the password fields stay empty when their
    // keys are missing.
    writeFile(path(kConnectionFileName), "[connection]\nprovider=Microsoft.ACE.OLEDB.16.0\n");
    TConnectionConfig cfg;
    ASSERT_TRUE(ReadConnectionConfig(folder(), cfg));
    EXPECT_EQ(cfg.Provider, u8("Microsoft.ACE.OLEDB.16.0"));
    EXPECT_TRUE(cfg.CatalogPassword.isEmpty());
    EXPECT_TRUE(cfg.ArchivePassword.isEmpty());

    // An empty Provider value gives the same default provider as a missing file.
    writeFile(path(kConnectionFileName), "[Connection]\nProvider=\nCatalogPassword=secret\n");
    ASSERT_TRUE(ReadConnectionConfig(folder(), cfg));
    EXPECT_EQ(cfg.Provider, u8("Microsoft.JET.OLEDB.4.0"));
    EXPECT_EQ(cfg.CatalogPassword, u8("secret"));
    EXPECT_TRUE(cfg.DownloadURL.isEmpty());

    // The download address always ends in "/", so that file names can be appended.
    writeFile(path(kConnectionFileName), "[Connection]\r\nDownloadURL= http://127.0.0.1:8080/dl \r\n");
    // The value is trimmed of its surrounding blanks before the "/" is appended.
    ASSERT_TRUE(ReadConnectionConfig(folder(), cfg));
    EXPECT_EQ(cfg.DownloadURL, u8("http://127.0.0.1:8080/dl/"));
}

TEST(ConfigFilesSample, ReadsTheSampleSetsConnectionFile)
{
    QTemporaryDir dir;
    fs::samplegen::SampleOptions options;
    options.folder = dir.path();
    QString error;
    // generateSampleData writes a sample folder that includes the connection file; its values must
    // equal the constants the generator uses.
    ASSERT_TRUE(fs::samplegen::generateSampleData(options, &error)) << error.toStdString();
    TConnectionConfig cfg;
    ASSERT_TRUE(ReadConnectionConfig(dir.path(), cfg));
    namespace config = fs::samplegen::config;
    EXPECT_EQ(cfg.Provider, QString::fromUtf8(config::kProvider));
    EXPECT_EQ(cfg.CatalogPassword, QString::fromUtf8(config::kCatalogPassword));
    EXPECT_EQ(cfg.ArchivePassword, QString::fromUtf8(config::kArchivePassword));
}

TEST(UnitTexts, OneFunctionForBothSoundUnits)
{
    // Index 0 and index 1 each give three texts: the unit, the short symbol, and a rich-text
    // symbol with the W as a subscript.
    EXPECT_EQ(UpdateUnits(0), (TUnitTexts{u8("dB"), u8("Lw"), u8("L<sub>W</sub>")}));
    EXPECT_EQ(UpdateUnits(1), (TUnitTexts{u8("dB(A)"), u8("LwA"), u8("L<sub>W</sub>A")}));
}

} // namespace
