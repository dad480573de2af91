// The INI file class: edits that keep the file's layout, lookup in any letter case, the typed
// readers, the encodings it reads and writes, and writes that fail without touching the file.
#include "HelpersTestPrint.h"
#include "base/WKIniFile.h"
#include "platform/core/FormatSettings.h"
#include "support/SmallTmpfs.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Reads each literal as UTF-8, so umlauts in values and expected texts are single characters.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

using fs::test::readFile;
using fs::test::writeFile;

// Builds an ini bound to no file from in-memory bytes. LoadFromBytes is the entry point of every
// test here that does not touch the disk.
TWKIniFile fromText(const char* text)
{
    TWKIniFile ini;
    ini.LoadFromBytes(QByteArray(text));
    return ini;
}

// A file as a user might have edited it: a comment before the first section, blanks around "=",
// a comment inside a section, a section name in lower case, a value with quotes and a line that
// is no key. The edits change one value, add a key to two sections and add a section; everything
// else must come back byte for byte.
constexpr const char* kEditedFile =
    "; settings of the fan program\n"
    "[Versions]\n"
    "Config=3.1\n"
    "\n"
    "[Settings]\n"
    "AirDensity = 1,15\n"
    "LwAUnitSystem=1\n"
    "# a comment inside\n"
    "\n"
    "[address]\n"
    "Company=Lufttechnik \"Nord\"\n"
    "junk line without equals\n";

// The bytes expected after applyEdits on kEditedFile. AirDensity keeps its blanks around "=" and
// gets the German "1,2". HideCat follows the last key of Settings, ahead of that section's comment
// and blank line. City goes right after Company, ahead of the line without "=". The new section
// comes last, after one blank line.
constexpr const char* kEditedFileAfter =
    "; settings of the fan program\n"
    "[Versions]\n"
    "Config=3.1\n"
    "\n"
    "[Settings]\n"
    "AirDensity = 1,2\n"
    "LwAUnitSystem=1\n"
    "HideCat=1\n"
    "# a comment inside\n"
    "\n"
    "[address]\n"
    "Company=Lufttechnik \"Nord\"\n"
    "City=K\xC3\xB6ln\n"
    "junk line without equals\n"
    "\n"
    "[OperatingPoint]\n"
    "Airflow=0\n";

// Sections and keys are named here in letter cases that differ from the file ("settings",
// "AIRDENSITY", "Address"). The expected bytes therefore also show that existing names keep their
// spelling. Config is written with the value it already has, so its line must stay the same.
void applyEdits(TWKIniFile& ini)
{
    EXPECT_TRUE(ini.WriteString(QStringLiteral("Versions"), QStringLiteral("Config"), QStringLiteral("3.1")));
    EXPECT_TRUE(ini.WriteFloat(QStringLiteral("settings"), QStringLiteral("AIRDENSITY"), 1.2));
    EXPECT_TRUE(ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("HideCat"), true));
    EXPECT_TRUE(ini.WriteString(QStringLiteral("Address"), QStringLiteral("City"), u8("K\xC3\xB6ln")));
    EXPECT_TRUE(ini.WriteInteger(QStringLiteral("OperatingPoint"), QStringLiteral("Airflow"), 0));
}

TEST(WKIniFile, EditsKeepLayoutCommentsAndValueTexts)
{
    // German settings make ReadFloat accept "1,15" and WriteFloat print 1.2 as "1,2". The expected
    // bytes depend on both.
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TWKIniFile ini = fromText(kEditedFile);
    EXPECT_EQ(ini.ReadString(QStringLiteral("ADDRESS"), QStringLiteral("company"), QString()),
              u8("Lufttechnik \"Nord\""));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Settings"), QStringLiteral("AirDensity"), 0), 1.15);
    // Sections come in file order and keep the file's spelling, so "address" stays lower case even
    // though it was looked up as "ADDRESS".
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("Versions"), QStringLiteral("Settings"), QStringLiteral("address")}));
    EXPECT_EQ(ini.Keys(QStringLiteral("Address")), QStringList{QStringLiteral("Company")});
    applyEdits(ini);
    // The bytes are compared as std::string, so a mismatch prints readable text.
    EXPECT_EQ(ini.ToBytes().toStdString(), std::string(kEditedFileAfter));
}

TEST(WKIniFile, CrLfFileKeepsCrLf)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    QByteArray crlf(kEditedFile);
    // Every LF becomes CRLF, in the input and in the expected text alike. The lines the edits add
    // must therefore take the file's CRLF ending too.
    crlf.replace("\n", "\r\n");
    TWKIniFile ini;
    ini.LoadFromBytes(crlf);
    applyEdits(ini);
    QByteArray expected(kEditedFileAfter);
    expected.replace("\n", "\r\n");
    EXPECT_EQ(ini.ToBytes().toStdString(), expected.toStdString());
}

TEST(WKIniFile, FirstOccurrenceOfDuplicatesCountsForReadAndWrite)
{
    // "k" and "K" count as one key, and [a] repeats [A]. Only the first of each is seen by
    // Sections, Keys and the reads. The write changes the second line alone and leaves the
    // duplicates standing as they were.
    TWKIniFile ini = fromText("[A]\nk=1\nK=2\n[a]\nk=3\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("K"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.Sections(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(ini.Keys(QStringLiteral("A")), QStringList{QStringLiteral("k")});
    EXPECT_TRUE(ini.WriteString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("9")));
    EXPECT_EQ(ini.ToBytes().toStdString(), std::string("[A]\nk=9\nK=2\n[a]\nk=3\n"));
}

TEST(WKIniFile, MissingSectionOrKeyGivesDefaults)
{
    // "empty=" is a key with an empty value, so ValueExists is true and ReadString returns the
    // empty text, not the default. ReadInteger and ReadFloat fall back to their defaults, because
    // an empty text reads as no number.
    TWKIniFile ini = fromText("[S]\nempty=\n");
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("T")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("s")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("EMPTY")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("other")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("empty"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("empty"), 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("empty"), 2.5), 2.5);
}

// Each case reads one value through all four typed readers. asBool -1 means ReadBool hands back
// whichever default it was given, which the two ReadBool calls with false and with true tell
// apart.
struct TypedCase {
    const char* name;
    const char* value; // nullptr: key missing
    int asInt;         // with default 7
    double asFloat;    // with default -1
    int asBool;        // with default false / true: 0 false, 1 true, -1 the default
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}


class WKIniFileTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(WKIniFileTyped, ReadsAsTheNumberTypes)
{
    const TypedCase& c = GetParam();
    // English settings are in force, yet the cases with "1,2" and "-0,5" still expect the comma to
    // read as decimal separator.
    const fs::ScopedFormatSettings english(fs::FormatSettings::english());
    // With a null value the section has no k line at all, which sets "missing" apart from "empty"
    // and its "k=" line.
    TWKIniFile ini = fromText(c.value ? (std::string("[S]\nk=") + c.value + "\n").c_str() : "[S]\n");
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 7), c.asInt);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("k"), -1), c.asFloat);
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), false), c.asBool == 1);
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), c.asBool != 0);
}

// The cases fix these rules. ReadBool is true for any non-zero whole number ("5", "-1") and gives
// the default for words such as "true". ReadInteger refuses decimals and values beyond 32 bits,
// which ReadFloat still reads. Blanks around a value are ignored, and "nan" counts as no number.
INSTANTIATE_TEST_SUITE_P(
    Values, WKIniFileTyped,
    ::testing::Values(TypedCase{"one", "1", 1, 1, 1}, TypedCase{"zero", "0", 0, 0, 0},
                      TypedCase{"five", "5", 5, 5, 1}, TypedCase{"minus_one", "-1", -1, -1, 1},
                      TypedCase{"letter", "x", 7, -1, -1}, TypedCase{"word_true", "true", 7, -1, -1},
                      TypedCase{"empty", "", 7, -1, -1}, TypedCase{"missing", nullptr, 7, -1, -1},
                      TypedCase{"blanks_around", "  1  ", 1, 1, 1},
                      TypedCase{"german_decimal", "1,2", 7, 1.2, -1},
                      TypedCase{"dot_decimal", "1.15", 7, 1.15, -1},
                      TypedCase{"negative_decimal", "-0,5", 7, -0.5, -1},
                      TypedCase{"beyond_32_bits", "99999999999", 7, 99999999999.0, -1},
                      TypedCase{"not_a_number", "nan", 7, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refused write would give a line that reads back differently: a CR or LF in a value, a key
// containing "=" or starting with "[" or ";", an empty key, a section name containing "]", an
// empty section name, or an infinite float.
TEST(WKIniFile, WritesThatCouldNotBeReadBackAreRefused)
{
    TWKIniFile ini = fromText("[S]\nk=old\n");
    const QByteArray before = ini.ToBytes();
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("two\nlines")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("cr\ronly")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("[x"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral(";x"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QString(), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("x]y"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteString(QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteFloat(QStringLiteral("S"), QStringLiteral("k"), std::numeric_limits<double>::infinity()));
    // After all refusals the bytes are unchanged, so a refused write must not leave an empty
    // section or key behind.
    EXPECT_EQ(ini.ToBytes(), before);
}

TEST(WKIniFile, ReadsWindows1252AndWritesUtf8)
{
    // "Straße", "Müller € “Q”" in Windows-1252 bytes.
    TWKIniFile ini;
    // The literal is split after \xDF because a hex escape would otherwise swallow the following
    // "e" as one more hex digit.
    ini.LoadFromBytes(QByteArray("[Address]\r\nStreet=Stra\xDF" "e\r\nCompany=M\xFCller \x80 \x93Q\x94\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Address"), QStringLiteral("Street"), QString()), u8("Straße"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Address"), QStringLiteral("Company"), QString()),
              u8("Müller \u20ac \u201cQ\u201d"));
    // Saving writes UTF-8, so a Windows-1252 file changes its bytes at the first save even without
    // an edit. The CRLF line ends stay.
    EXPECT_EQ(ini.ToBytes().toStdString(),
              std::string("[Address]\r\nStreet=Stra\xC3\x9F" "e\r\nCompany=M\xC3\xBCller \xE2\x82\xAC \xE2\x80\x9CQ\xE2\x80\x9D\r\n"));
}

TEST(WKIniFile, Utf8WithAndWithoutByteOrderMark)
{
    TWKIniFile withBom;
    withBom.LoadFromBytes(QByteArray("\xEF\xBB\xBF[A]\nk=Gr\xC3\xBC\xC3\x9F\n"));
    EXPECT_EQ(withBom.Sections(), QStringList{QStringLiteral("A")}); // the mark is no part of the name
    EXPECT_EQ(withBom.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), u8("Grüß"));
    // A file that had the mark keeps it on save. The plain file below gains none and comes back
    // byte for byte.
    EXPECT_TRUE(withBom.ToBytes().startsWith("\xEF\xBB\xBF[A]\n"));

    TWKIniFile plain;
    plain.LoadFromBytes(QByteArray("[A]\nk=Gr\xC3\xBC\xC3\x9F\n"));
    EXPECT_EQ(plain.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), u8("Grüß"));
    EXPECT_EQ(plain.ToBytes(), QByteArray("[A]\nk=Gr\xC3\xBC\xC3\x9F\n"));
}

TEST(WKIniFile, SaveAndLoadRoundTripOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    TWKIniFile ini(path); // missing file: empty, created by the first save
    // A missing file is not a failed load. Otherwise Save would refuse, as it does for the
    // unreadable path in FileThatCannotBeReadIsNeverOverwritten.
    EXPECT_FALSE(ini.LoadFailed());
    EXPECT_TRUE(ini.WriteString(QStringLiteral("B"), QStringLiteral("x"), u8("ä")));
    // "1,15" is given as text through WriteString, so it is stored as it stands and no number
    // formatting applies.
    EXPECT_TRUE(ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("1,15")));
    QString error;
    // The error text is streamed into the assertion message, so a failing save shows its reason.
    ASSERT_TRUE(ini.Save(&error)) << error.toStdString();
    // Sections in the order they were created, not sorted; the value text as it was given.
    EXPECT_EQ(readFile(path).toStdString(), std::string("[B]\nx=\xC3\xA4\n\n[A]\ny=1,15\n"));
    TWKIniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("b"), QStringLiteral("X"), QString()), u8("ä"));
    // A load of a saved file gives the same bytes back, so a load followed by a save with no edits
    // changes nothing.
    EXPECT_EQ(again.ToBytes(), readFile(path));
}

TEST(WKIniFile, FailedSaveLeavesNothingBehind)
{
    QTemporaryDir dir;
    // The parent folder "missing" does not exist, so the file cannot be created. The error must
    // name the path, and the temporary folder must stay empty, hidden entries included, so no
    // temporary or partial file may remain.
    const QString path = dir.filePath(QStringLiteral("missing/t.ini"));
    TWKIniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    QString error;
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // An ini never given a path has nowhere to save to, and Save returns false.
    TWKIniFile unbound;
    EXPECT_FALSE(unbound.Save(&error));
}

TEST(WKIniFile, FileThatCannotBeReadIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folder.ini"));
    // mkpath makes a directory at the file's path, so reading it must fail.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    TWKIniFile ini;
    QString error;
    EXPECT_FALSE(ini.Load(path, &error));
    // The failed load is remembered, so the later Save is refused and the directory at the path
    // survives.
    EXPECT_TRUE(ini.LoadFailed());
    EXPECT_FALSE(error.isEmpty());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(WKIniFile, SaveReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    // The old file holds a longer line and a key more than the new one. The exact bytes read
    // afterwards show that no tail of the old content is left.
    writeFile(path, "[A]\nk=a long old value that is longer than the new one\nz=1\n");
    TWKIniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    // The key is found through a section and key spelled in other cases.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("Z"));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readFile(path), QByteArray("[A]\nk=v\n"));
    ini.EraseSection(QStringLiteral("A"));
    ASSERT_TRUE(ini.Save());
    // Erasing the only section leaves a file of zero bytes, not a blank line.
    EXPECT_EQ(readFile(path), QByteArray());
}

// Stray CRs before a line end go at the first save, and from then on the file is saved unchanged
// (they used to be carried on and turn the next read's line ends around).
struct StrayCrCase {
    const char* name;
    const char* read;
    const char* saved; // by hand: each line without its trailing CRs, with the file's line end
};

void PrintTo(const StrayCrCase& c, std::ostream* os)
{
    *os << c.name;
}

class WKIniFileStrayCr : public ::testing::TestWithParam<StrayCrCase> {};

// The test loads, saves, then loads that output and saves again. Both saves must match, and the
// value must read "1" without any CR each time.
TEST_P(WKIniFileStrayCr, DroppedOnceThenStable)
{
    const StrayCrCase& c = GetParam();
    TWKIniFile ini = fromText(c.read);
    EXPECT_EQ(ini.ReadString(u8("A"), u8("k"), u8("-")), u8("1"));
    const QByteArray once = ini.ToBytes();
    EXPECT_EQ(once.toStdString(), std::string(c.saved));
    TWKIniFile again = fromText(once.constData());
    EXPECT_EQ(again.ToBytes().toStdString(), once.toStdString());
    EXPECT_EQ(again.ReadString(u8("A"), u8("k"), u8("-")), u8("1"));
}

// The line end of the whole file follows its first line, so "[A]\n" keeps LF even when a later
// line ends in CRLF. Any number of CRs right before a line end are dropped. A last line ending
// only in CRs gets the file's line end, and a CR inside a line stays.
INSTANTIATE_TEST_SUITE_P(Files, WKIniFileStrayCr,
    ::testing::Values(StrayCrCase { "crlf_file_with_a_stray_cr", "[A]\r\r\nk=1\r\n", "[A]\r\nk=1\r\n" },
        StrayCrCase { "lf_file_with_a_stray_cr", "[A]\nk=1\r\r\n", "[A]\nk=1\n" },
        StrayCrCase { "lf_file_whose_later_line_has_crlf", "[A]\nk=1\r\n", "[A]\nk=1\n" },
        StrayCrCase { "several_stray_crs", "[A]\r\r\r\nk=1\r\r\n", "[A]\r\nk=1\r\n" },
        StrayCrCase { "last_line_without_its_end", "[A]\r\nk=1\r\r", "[A]\r\nk=1\r\n" },
        StrayCrCase { "cr_inside_a_line_stays", "[A]\r\nk=1\r\nt=a\rb\r\n", "[A]\r\nk=1\r\nt=a\rb\r\n" }),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first byte-order mark belongs to the file; a second one right behind it is text and is
// written back as it stood (it used to be dropped, one more at every save).
TEST(WKIniFile, SecondByteOrderMarkIsKeptAsText)
{
    // Both marks are in the input: the first counts as the file's mark, the second as the start of
    // the first line's text.
    const QByteArray twoMarks("\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nk=1\r\n");
    TWKIniFile ini;
    ini.LoadFromBytes(twoMarks);
    EXPECT_EQ(ini.ToBytes(), twoMarks);
}

// Settings saved on a full disk: the earlier file stays whole and the error says why.
TEST(WKIniFile, SaveOnAFullDiskKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    // Mounts a small temporary file system of 64k at the folder. Where mounting is not possible,
    // the test is skipped with the reason given.
    testsupport::SmallTmpfs disk(folder, "size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = folder + QStringLiteral("/Zorvex.ini");
    const QByteArray earlier("[Address]\r\nCompany=Alte Firma\r\n");
    writeFile(path, earlier);
    // The earlier file is written before the disk is filled. Loading it still works, but a new and
    // longer file cannot be written.
    disk.fillUp();
    TWKIniFile ini(path);
    ASSERT_FALSE(ini.LoadFailed());
    // 900 characters make the new content larger than the earlier file.
    ini.WriteString(u8("Address"), u8("Company"), QString(900, u'x'));
    QString error;
    EXPECT_FALSE(ini.Save(&error));
    // The error must carry the system's reason text, expected here in German.
    EXPECT_TRUE(error.contains(u8("Kein Speicherplatz mehr"))) << error.toStdString();
    // The earlier bytes must survive whole, so a save may not cut down the target file before the
    // new content has been written in full.
    EXPECT_EQ(readFile(path), earlier);
}

} // namespace
