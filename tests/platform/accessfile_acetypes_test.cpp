// Column kinds of Access 2010 and later in the SQLite copy: calculated columns hold their results,
// "Large Number" and "Date/Time Extended" are read, a type that nothing reads leaves only its
// column out, and a table definition with empty or repeated column names is reported as damage.
#include "accessfile_support.h"
#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <map>

namespace {

using fs::test::accessFixture;
using fs::test::SqliteFile;

constexpr qsizetype kPage = 4096; // ACE page size

/// A fixture (or a patched copy of one) and its SQLite copy in a fresh cache folder.
struct Imported {
    QTemporaryDir dir;
    std::optional<QString> copy;
    QString error;
    QStringList warnings;

    explicit Imported(const QByteArray& accessBytes)
    {
        const QString source = dir.filePath(QStringLiteral("catalogue.accdb"));
        EXPECT_TRUE(fs::test::writeBytes(source, accessBytes));
        copy = fs::db::sqliteCopyOfAccessFile(source, QString(), cache(), &error, &warnings);
    }
    QString cache() const { return dir.filePath(QStringLiteral("cache")); }
    QStringList cacheFiles() const { return QDir(cache()).entryList(QDir::Files | QDir::Hidden); }
};

QByteArray fixtureBytes(const char* name)
{
    return fs::test::fileBytes(accessFixture(name));
}

/// Replaces the first occurrence of from (which must be there) inside the page with to.
void replaceInPage(QByteArray& file, qsizetype page, const QByteArray& from, const QByteArray& to)
{
    ASSERT_EQ(from.size(), to.size());
    const qsizetype at = file.mid(page * kPage, kPage).indexOf(from);
    ASSERT_GE(at, 0) << "pattern not on page " << page;
    file.replace(page * kPage + at, to.size(), to);
}

QByteArray utf16(const char* latin1)
{
    const QString s = QString::fromLatin1(latin1);
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

TEST(AccessAceTypes, CalculatedColumnsHoldTheirPublishedResults)
{
    const Imported imported(fixtureBytes("ace2010-calculated-columns.accdb"));
    ASSERT_TRUE(imported.copy) << imported.error.toStdString();
    EXPECT_TRUE(imported.warnings.isEmpty()) << imported.warnings.join(QLatin1Char('\n')).toStdString();
    const SqliteFile db(*imported.copy);

    // Declared by the result type ("ResultType"), not by the type of the column definition:
    // MonthlySalary is defined as Double with a Currency result, FloatTest as Decimal with a
    // Single result.
    const auto columns = db.columns(QStringLiteral("Table1"));
    const std::map<QString, QString> declared(columns.begin(), columns.end());
    EXPECT_EQ(declared.at(QStringLiteral("LastFirst")), QStringLiteral("TEXT"));
    EXPECT_EQ(declared.at(QStringLiteral("LastFirstLen")), QStringLiteral("INTEGER"));
    EXPECT_EQ(declared.at(QStringLiteral("MonthlySalary")), QStringLiteral("CURRENCY REAL"));
    EXPECT_EQ(declared.at(QStringLiteral("IsRich")), QStringLiteral("BOOLEAN"));
    EXPECT_EQ(declared.at(QStringLiteral("WeeklySalary")), QStringLiteral("CURRENCY REAL"));
    EXPECT_EQ(declared.at(QStringLiteral("FloatTest")), QStringLiteral("DOUBLE"));

    const auto rows = db.rows(QStringLiteral(
        "SELECT ID, FirstName, LastName, LastFirst, City, LastFirstLen, typeof(LastFirstLen), Salary, MonthlySalary, "
        "IsRich, WeeklySalary, SalaryTest, BoolTest, Popularity, DecimalTest, FloatTest, BigNumTest, AllNames "
        "FROM Table1 WHERE ID IN (1, 2) ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2u);

    // Row ID 1 as published with the fixture (README); AllNames is its expression
    // [LastName] & ", " & [FirstName] & "=" & [LastFirst] worked by hand.
    const fs::test::Row& bruce = rows[0];
    EXPECT_EQ(bruce[1].text, QStringLiteral("Bruce"));
    EXPECT_EQ(bruce[2].text, QStringLiteral("Wayne"));
    EXPECT_EQ(bruce[3].text, QStringLiteral("Wayne, Bruce"));
    EXPECT_EQ(bruce[4].text, QStringLiteral("Gotham"));
    EXPECT_EQ(bruce[5].integer, 12);
    EXPECT_EQ(bruce[6].text, QStringLiteral("integer"));
    EXPECT_DOUBLE_EQ(bruce[7].real, 1000000.0);
    EXPECT_DOUBLE_EQ(bruce[8].real, 83333.3333);
    EXPECT_EQ(bruce[9].integer, -1); // Yes
    EXPECT_DOUBLE_EQ(bruce[10].real, 19230.7692307692);
    EXPECT_DOUBLE_EQ(bruce[11].real, 1000000.0);
    EXPECT_EQ(bruce[12].integer, -1);
    EXPECT_DOUBLE_EQ(bruce[13].real, 50.325);
    EXPECT_DOUBLE_EQ(bruce[14].real, 50.325);
    EXPECT_EQ(float(bruce[15].real), 2583.2092f); // a Single result
    EXPECT_DOUBLE_EQ(bruce[16].real, 56505085819.424791296572280180);
    EXPECT_EQ(bruce[17].text, QStringLiteral("Wayne, Bruce=Wayne, Bruce"));

    // Row ID 2 as published; WeeklySalary is [Salary]/52 = -1/52 to the 16 places of its result.
    const fs::test::Row& bart = rows[1];
    EXPECT_EQ(bart[3].text, QStringLiteral("Simpson, Bart"));
    EXPECT_EQ(bart[5].integer, 13);
    EXPECT_DOUBLE_EQ(bart[7].real, -1.0);
    EXPECT_DOUBLE_EQ(bart[8].real, -0.0833);
    EXPECT_EQ(bart[9].integer, 0); // No
    EXPECT_DOUBLE_EQ(bart[10].real, -0.0192307692307692);
    EXPECT_DOUBLE_EQ(bart[14].real, -36.2222);
    EXPECT_EQ(float(bart[15].real), 0.0035889593f);
    EXPECT_EQ(bart[17].text, QStringLiteral("Simpson, Bart=Simpson, Bart"));
}

TEST(AccessAceTypes, ExtendedDateTimeAndItsCalculatedNeighbourAreRead)
{
    const Imported imported(fixtureBytes("ace2019-extended-date.accdb"));
    ASSERT_TRUE(imported.copy) << imported.error.toStdString();
    const SqliteFile db(*imported.copy);
    EXPECT_EQ(db.columns(QStringLiteral("Table1")).at(2),
        std::make_pair(QStringLiteral("DateExt"), QStringLiteral("DATETIME")));

    // Expected: the text Access wrote of each value into the fixture's DateExtStr column (also
    // published with the fixture's tests). DateExt keeps its fraction of a second to the 100 ns
    // stored; DateNormal and the calculated DateNormalCalc (= DateNormal) hold the same dates from
    // year 100 on, rounded to the second as Date/Time copies are. Row 5 holds no date.
    struct Expected {
        int id;
        const char* extStr; // DateExtStr as stored
        std::optional<QString> date;
        QString extended; // DateExt
    };
    const Expected expected[] = {
        { 1, "6/17/2020", QStringLiteral("2020-06-17 00:00:00"), QStringLiteral("2020-06-17 00:00:00") },
        { 2, "6/14/2021", QStringLiteral("2021-06-14 00:00:00"), QStringLiteral("2021-06-14 00:00:00") },
        { 3, "6/14/2021 12:45:00.0000000 PM", QStringLiteral("2021-06-14 12:45:00"), QStringLiteral("2021-06-14 12:45:00") },
        { 4, "6/14/2021 1:45:00.0000000 AM", QStringLiteral("2021-06-14 01:45:00"), QStringLiteral("2021-06-14 01:45:00") },
        { 5, nullptr, std::nullopt, QString() },
        { 6, "6/14/2021 10:45:12.3456789 PM", QStringLiteral("2021-06-14 22:45:12"),
            QStringLiteral("2021-06-14 22:45:12.3456789") },
        { 7, "6/14/1765 12:45:00.0000000 PM", QStringLiteral("1765-06-14 12:45:00"), QStringLiteral("1765-06-14 12:45:00") },
        { 8, "6/14/100 12:45:00.1234567 PM", QStringLiteral("0100-06-14 12:45:00"),
            QStringLiteral("0100-06-14 12:45:00.1234567") },
        { 9, "6/14/1265 12:45:00.0000000 PM", QStringLiteral("1265-06-14 12:45:00"), QStringLiteral("1265-06-14 12:45:00") },
    };
    const auto rows
        = db.rows(QStringLiteral("SELECT ID, DateExtStr, DateExt, DateNormal, DateNormalCalc FROM Table1 ORDER BY ID"));
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(rows[i][0].integer, e.id);
        if (!e.date) {
            for (int c = 1; c <= 4; ++c)
                EXPECT_EQ(rows[i][std::size_t(c)].type, SQLITE_NULL) << "column " << c;
            continue;
        }
        EXPECT_EQ(rows[i][1].text, QString::fromLatin1(e.extStr));
        EXPECT_EQ(rows[i][2].text, e.extended);
        for (int c = 3; c <= 4; ++c)
            EXPECT_EQ(rows[i][std::size_t(c)].text, *e.date) << "column " << c;
    }
}

TEST(AccessAceTypes, ExtendedDateTimeTexts)
{
    struct Case {
        const char* name;
        QByteArray stored;
        std::optional<QString> text;
    };
    const auto z = [](const char* s) { return QByteArray(s, qsizetype(std::strlen(s)) + 1); }; // with the closing zero
    const Case cases[] = {
        { "first day", z("0000000000000000000:0000000000000000000:7"), QStringLiteral("0001-01-01 00:00:00") },
        // 737592 days after 0001-01-01 is 2020-06-17; 459000000000 x 100 ns = 45900 s = 12:45:00.
        { "afternoon", z("0000000000000737592:0000000459000000000:7"), QStringLiteral("2020-06-17 12:45:00") },
        // 459005000000 x 100 ns = 45900.5 s; the fraction is kept, not rounded into the next second.
        { "half a second", z("0000000000000737592:0000000459005000000:7"),
            QStringLiteral("2020-06-17 12:45:00.5000000") },
        { "one tick", z("0000000000000737592:0000000459000000001:7"), QStringLiteral("2020-06-17 12:45:00.0000001") },
        { "last half millisecond of a day", z("0000000000000737592:0000000863999995000:7"),
            QStringLiteral("2020-06-17 23:59:59.9995000") },
        // 9999-12-31 is day 3652058; its last tick.
        { "last day", z("0000000000003652058:0000000863999999999:7"), QStringLiteral("9999-12-31 23:59:59.9999999") },
        { "day beyond 9999", z("0000000000003652059:0000000000000000000:7"), std::nullopt },
        { "time of 24 h", z("0000000000000737592:0000000864000000000:7"), std::nullopt },
        { "letter in the days", z("00000000000007375x2:0000000459000000000:7"), std::nullopt },
        { "no separator", z("0000000000000737592-0000000459000000000:7"), std::nullopt },
        { "too short", QByteArray("0000000000000737592:000000045900"), std::nullopt },
        { "all digits nines", z("9999999999999999999:9999999999999999999:7"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::db::accessExtendedDateTimeText(c.stored), c.text);
    }
}

/// The one row of table "Table" of ace2016-large-number.accdb: its value of "Numeric", the only
/// Large Number, is the 8 bytes at 18 into the row, which starts at 0xfe5 on page 87 (the row
/// starts with the column count; the column's fixed offset is 16).
constexpr qsizetype kLargeNumberAt = 87 * kPage + 0xfe5 + 18;

TEST(AccessAceTypes, LargeNumberIsASigned64BitInteger)
{
    // The fixture's value is 42 (2a 00 00 00 00 00 00 00); patched copies show the sign and all
    // eight bytes.
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // little endian; none: as in the fixture
        qint64 value;
    };
    const Case cases[] = {
        { "fixture", std::nullopt, 42 }, { "minus two", QByteArray::fromHex("feffffffffffffff"), -2 },
        { "largest", QByteArray::fromHex("ffffffffffffff7f"), 9223372036854775807LL },
        { "every byte", QByteArray::fromHex("efcdab8967452301"), 0x0123456789abcdefLL }, // 81985529216486895
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = fixtureBytes("ace2016-large-number.accdb");
        ASSERT_EQ(file.mid(kLargeNumberAt, 8), QByteArray::fromHex("2a00000000000000"));
        if (c.bytes)
            file.replace(kLargeNumberAt, 8, *c.bytes);
        const Imported imported(file);
        ASSERT_TRUE(imported.copy) << imported.error.toStdString();
        const SqliteFile db(*imported.copy);
        EXPECT_EQ(db.columns(QStringLiteral("Table")).at(1),
            std::make_pair(QStringLiteral("Numeric"), QStringLiteral("INTEGER")));
        const auto rows = db.rows(QStringLiteral("SELECT ID, Numeric, typeof(Numeric) FROM \"Table\""));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].integer, 1);
        EXPECT_EQ(rows[0][1].integer, c.value);
        EXPECT_EQ(rows[0][2].text, QStringLiteral("integer"));
    }
}

TEST(AccessAceTypes, ColumnsOfAnUnknownTypeKeepTheirStoredBytes)
{
    // 0x15 is a type no version of Access defines. Fixed: the column definitions of table
    // "Table" of ace2016-large-number.accdb start on page 82 at 63 + 2 x 12 (after its two index
    // entries), 25 bytes each, the type first: "Numeric" (8 bytes, 42) is the second. Variable:
    // "DateExtStr" of "Table1" of ace2019-extended-date.accdb, the fifth column on page 89 after
    // three index entries; its texts are stored compressed (FF FE, then one byte a character).
    constexpr qsizetype kNumericTypeAt = 82 * kPage + 63 + 2 * 12 + 25;
    constexpr qsizetype kDateExtStrTypeAt = 89 * kPage + 63 + 3 * 12 + 4 * 25;
    QByteArray fixed = fixtureBytes("ace2016-large-number.accdb");
    ASSERT_GT(fixed.size(), kNumericTypeAt) << "fixture missing or short: " << accessFixture("ace2016-large-number.accdb").toStdString();
    ASSERT_EQ(quint8(fixed.at(kNumericTypeAt)), 0x13);
    fixed[kNumericTypeAt] = char(0x15);
    QByteArray variable = fixtureBytes("ace2019-extended-date.accdb");
    ASSERT_GT(variable.size(), kDateExtStrTypeAt);
    ASSERT_EQ(quint8(variable.at(kDateExtStrTypeAt)), 0x0A); // Text
    variable[kDateExtStrTypeAt] = char(0x15);

    {
        const Imported imported(fixed);
        ASSERT_TRUE(imported.copy) << imported.error.toStdString();
        ASSERT_EQ(imported.warnings.size(), 1) << imported.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(imported.warnings[0].contains(
            QStringLiteral("table \"Table\": column \"Numeric\" of a type unknown here (0x15) is kept as its stored bytes")))
            << imported.warnings[0].toStdString();
        const SqliteFile db(*imported.copy);
        EXPECT_EQ(db.columns(QStringLiteral("Table")),
            (std::vector<std::pair<QString, QString>> { { QStringLiteral("ID"), QStringLiteral("INTEGER") },
                { QStringLiteral("Numeric"), QStringLiteral("BLOB") } }));
        const auto rows = db.rows(QStringLiteral("SELECT ID, hex(Numeric), typeof(Numeric) FROM \"Table\""));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].integer, 1);
        EXPECT_EQ(rows[0][1].text, QStringLiteral("2A00000000000000"));
        EXPECT_EQ(rows[0][2].text, QStringLiteral("blob"));
    }
    {
        const Imported imported(variable);
        ASSERT_TRUE(imported.copy) << imported.error.toStdString();
        ASSERT_EQ(imported.warnings.size(), 1) << imported.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(imported.warnings[0].contains(QStringLiteral("column \"DateExtStr\" of a type unknown here (0x15)")));
        const SqliteFile db(*imported.copy);
        EXPECT_EQ(db.columns(QStringLiteral("Table1")).at(4),
            std::make_pair(QStringLiteral("DateExtStr"), QStringLiteral("BLOB")));
        const auto rows = db.rows(QStringLiteral("SELECT ID, DateExtStr FROM Table1 WHERE ID IN (5, 6) ORDER BY ID"));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][1].type, SQLITE_NULL);
        EXPECT_EQ(rows[1][1].blob, fs::test::jet4CompressedText("6/14/2021 10:45:12.3456789 PM"));
    }
}

TEST(AccessAceTypes, EmptyOrRepeatedColumnNamesAreReportedAsDamage)
{
    // The names of the columns of "Table1" (UTF-16) are on its definition page 86.
    struct Case {
        const char* name;
        const char* from;
        QByteArray to;
        const char* says;
    };
    const Case cases[] = {
        { "repeated name", "IsRich", utf16("Salary"), "two columns have the same name; the file is damaged" },
        { "repeated in other letter case", "IsRich", utf16("salary"),
            "two columns have the same name; the file is damaged" },
        { "empty name", "City", QByteArray(8, '\0'), "a column has no name; the file is damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = fixtureBytes("ace2010-calculated-columns.accdb");
        replaceInPage(file, 86, utf16(c.from), c.to);
        const Imported imported(file);
        EXPECT_FALSE(imported.copy);
        EXPECT_TRUE(imported.error.contains(QStringLiteral("table \"Table1\": ") + QString::fromLatin1(c.says)))
            << imported.error.toStdString();
        EXPECT_FALSE(imported.error.contains(QStringLiteral("SQLite"))) << imported.error.toStdString();
        EXPECT_TRUE(imported.cacheFiles().isEmpty()) << imported.cacheFiles().join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
