// The SQLite copy of real Access files holds every value that mdbtools' mdb-export prints, typed
// as the catalogue convention says.
#include "accessfile_support.h"

#include "platform/core/Tolerance.h"
#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"

#include <QTemporaryDir>

#include <cmath>

namespace {

using fs::test::accessFixture;
using fs::test::SqliteFile;

/// The SQLite copy of a fixture in a fresh cache folder.
class Copy {
public:
    Copy(const char* fixture, const QString& password = {})
    {
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(accessFixture(fixture), password, dir_.path(), &error);
        EXPECT_TRUE(copy.has_value()) << error.toStdString();
        path_ = copy.value_or(QString());
    }
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

/// Compares every value of every table of the copy with what mdb-export prints of the fixture.
void expectSameAsMdbExport(const char* fixture, const QString& copyPath)
{
    const SqliteFile db(copyPath);
    for (const QString& table : db.tables()) {
        SCOPED_TRACE(table.toStdString());
        const auto columns = db.columns(table);
        const auto ours = db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        const auto theirs = fs::test::mdbExport(accessFixture(fixture), table);
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t r = 0; r < ours.size(); ++r) {
            ASSERT_EQ(ours[r].size(), columns.size());
            ASSERT_EQ(theirs[r].size(), columns.size());
            for (std::size_t c = 0; c < columns.size(); ++c) {
                SCOPED_TRACE(columns[c].first.toStdString() + " row " + std::to_string(r));
                const fs::test::Cell& v = ours[r][c];
                const std::optional<QString>& e = theirs[r][c];
                if (!e) {
                    EXPECT_EQ(v.type, SQLITE_NULL);
                    continue;
                }
                const QString& type = columns[c].second;
                if (type == QLatin1String(fs::db::kIntegerColumnType)) {
                    ASSERT_EQ(v.type, SQLITE_INTEGER);
                    EXPECT_EQ(v.integer, e->toLongLong());
                } else if (type == QLatin1String(fs::db::kBooleanColumnType)) {
                    ASSERT_EQ(v.type, SQLITE_INTEGER);
                    EXPECT_EQ(v.integer, *e == QLatin1String("1") ? -1 : 0); // Yes/No as -1/0
                } else if (type == QLatin1String(fs::db::kDoubleColumnType) ||
                           type == QLatin1String(fs::db::kCurrencyColumnType)) {
                    ASSERT_EQ(v.type, SQLITE_FLOAT);
                    // mdb-export prints doubles with 16 significant digits, currency with 4 decimals.
                    EXPECT_TRUE(fs::nearlyEqual(v.real, std::strtod(e->toLatin1().constData(), nullptr), 1e-15))
                        << v.real << " vs " << e->toStdString();
                } else if (type == QLatin1String(fs::db::kBlobColumnType)) {
                    ASSERT_EQ(v.type, SQLITE_BLOB);
                    EXPECT_EQ(QString::fromLatin1(v.blob.toHex()).toUpper(), e->toUpper());
                } else { // text, memo, date text, replication ID
                    ASSERT_EQ(v.type, SQLITE_TEXT);
                    EXPECT_EQ(v.text, *e);
                }
            }
        }
    }
}

TEST(AccessImport, TypesFixtureMatchesMdbExportValueByValue)
{
    const Copy copy("jet4-types.mdb");
    ASSERT_FALSE(copy.path().isEmpty());
    const SqliteFile db(copy.path());
    // Only the user tables; MSysObjects, MSysACEs and the other system tables stay behind.
    EXPECT_EQ(db.tables(), (QStringList{QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3"),
                                        QStringLiteral("Table4")}));
    // Access types as mdb-schema lists them: Text(50), Text(100), Byte, Integer, Long Integer,
    // Double, DateTime, Currency, Boolean.
    using P = std::pair<QString, QString>;
    const QString text = QStringLiteral("TEXT"); // the collation is not part of the declared type
    const QString create = db.createStatement(QStringLiteral("Table1"));
    EXPECT_TRUE(create.contains(QStringLiteral("\"A\" TEXT COLLATE ACCESSTEXT, \"B\" TEXT COLLATE ACCESSTEXT,")))
        << create.toStdString();
    EXPECT_EQ(db.columns(QStringLiteral("Table1")),
              (std::vector<P>{{QStringLiteral("A"), text},
                              {QStringLiteral("B"), text},
                              {QStringLiteral("C"), QStringLiteral("INTEGER")},
                              {QStringLiteral("D"), QStringLiteral("INTEGER")},
                              {QStringLiteral("E"), QStringLiteral("INTEGER")},
                              {QStringLiteral("F"), QStringLiteral("DOUBLE")},
                              {QStringLiteral("G"), QStringLiteral("DATETIME")},
                              {QStringLiteral("H"), QStringLiteral("CURRENCY REAL")},
                              {QStringLiteral("I"), QStringLiteral("BOOLEAN")}}));
    // Replication ID kept as its text form.
    EXPECT_EQ(db.columns(QStringLiteral("Table4")),
              (std::vector<P>{{QStringLiteral("name"), text}, {QStringLiteral("data"), text}}));
    EXPECT_EQ(db.columns(QStringLiteral("Table2")).size(), 89u);
    expectSameAsMdbExport("jet4-types.mdb", copy.path());
}

TEST(AccessImport, ValuesAreTypedForComparisonsAndTextIgnoresCase)
{
    const Copy copy("jet4-types.mdb");
    ASSERT_FALSE(copy.path().isEmpty());
    const SqliteFile db(copy.path());
    // Row 1 of Table1 (mdb-export): "abcdefg","hijklmnop",2,222,333333333,444.555,
    // 1974-09-21 00:00:00, 3.5000, 1; row 2: "a","b",0,0,0,0,1981-12-12 00:00:00,0.0000,0.
    const auto first = db.rows(QStringLiteral("SELECT typeof(C), typeof(F), typeof(H), typeof(G), I, H FROM Table1 "
                                              "ORDER BY rowid LIMIT 1"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][0].text, QStringLiteral("integer"));
    EXPECT_EQ(first[0][1].text, QStringLiteral("real"));
    EXPECT_EQ(first[0][2].text, QStringLiteral("real"));
    EXPECT_EQ(first[0][3].text, QStringLiteral("text"));
    EXPECT_EQ(first[0][4].integer, -1);
    EXPECT_TRUE(fs::exactlyEqual(first[0][5].real, 3.5));
    // Numbers stored as text would compare greater than any number and match both rows.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT A FROM Table1 WHERE F >= 400")).size(), 1u);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT A FROM Table1 WHERE E > 1000 AND D < 300")).size(), 1u);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT A FROM Table1 WHERE G < '1980-01-01'")).at(0).at(0).text,
              QStringLiteral("abcdefg"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT B FROM Table1 WHERE A = 'ABCDEFG'")).at(0).at(0).text,
              QStringLiteral("hijklmnop"));
}

TEST(AccessImport, NumericFixtureDecimalsAndMemo)
{
    const Copy copy("jet4-numeric.mdb");
    ASSERT_FALSE(copy.path().isEmpty());
    const SqliteFile db(copy.path());
    EXPECT_EQ(db.tables(), QStringList{QStringLiteral("test")});
    const auto columns = db.columns(QStringLiteral("test"));
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].second, QStringLiteral("TEXT")); // Memo
    EXPECT_TRUE(db.createStatement(QStringLiteral("test")).contains(QStringLiteral("\"col1\" TEXT COLLATE ACCESSTEXT")));
    for (std::size_t c = 1; c < columns.size(); ++c)
        EXPECT_EQ(columns[c].second, QStringLiteral("CURRENCY REAL")) << c; // Numeric(18, 0)
    // mdb-export: "some data",1,0,0,4,-1,1
    const auto rows = db.rows(QStringLiteral("SELECT * FROM test"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, QStringLiteral("some data"));
    const double expected[] = {1, 0, 0, 4, -1, 1};
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(fs::exactlyEqual(rows[0][std::size_t(c) + 1].real, expected[c])) << c;
    expectSameAsMdbExport("jet4-numeric.mdb", copy.path());
}

TEST(AccessImport, PasswordFixturesHoldTheirRows)
{
    for (const char* fixture : {"jet4-with-password.mdb", "jet4-no-password.mdb"}) {
        SCOPED_TRACE(fixture);
        const Copy copy(fixture, QStringLiteral("password"));
        ASSERT_FALSE(copy.path().isEmpty());
        expectSameAsMdbExport(fixture, copy.path());
        // ID, Data: 1 One, 2 Two, 3 Three
        const auto rows = SqliteFile(copy.path()).rows(QStringLiteral("SELECT ID, Data FROM Table1 ORDER BY ID"));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2][0].integer, 3);
        EXPECT_EQ(rows[2][1].text, QStringLiteral("Three"));
    }
}

TEST(AccessImport, DateTimeTextFromDayNumbers)
{
    struct Case {
        double days;
        const char* text; // nullptr: outside what Access accepts
    };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {27293.0, "1974-09-21 00:00:00"},        // Table1 row 1 of jet4-types.mdb
        {36526.75, "2000-01-01 18:00:00"},       // 0.75 day = 18 h
        {36526.0 + 1.0 / 86400.0, "2000-01-01 00:00:01"},
        {36526.0 + 0.4999 / 86400.0, "2000-01-01 00:00:00"}, // rounds to the second
        {36526.99999999, "2000-01-02 00:00:00"},  // 23:59:59.999 rounds into the next day
        {-1.25, "1899-12-29 06:00:00"},           // negative: whole part days back, fraction the time
        {-1.99999999, "1899-12-30 00:00:00"},     // 1899-12-29 23:59:59.999 rounds to the next day
        {-657434.0, "0100-01-01 00:00:00"},       // first day Access accepts
        {2958465.5, "9999-12-31 12:00:00"},       // last day Access accepts
        {-657435.0, nullptr},
        {2958466.0, nullptr},
        {std::nan(""), nullptr},
        {HUGE_VAL, nullptr},
    };
    for (const Case& c : cases) {
        const auto text = fs::db::accessDateTimeText(c.days);
        if (!c.text) {
            EXPECT_FALSE(text.has_value()) << c.days;
            continue;
        }
        ASSERT_TRUE(text.has_value()) << c.days;
        EXPECT_EQ(*text, QString::fromLatin1(c.text)) << c.days;
    }
}

TEST(AccessImport, DecimalAndCurrencyConversionsAreExact)
{
    auto decimal = [](bool negative, quint32 msw, quint32 w2, quint32 w3, quint32 lsw) {
        QByteArray b(17, '\0');
        b[0] = negative ? char(0x80) : char(0);
        fs::test::putLe32(b, 1, msw);
        fs::test::putLe32(b, 5, w2);
        fs::test::putLe32(b, 9, w3);
        fs::test::putLe32(b, 13, lsw);
        return b;
    };
    // 12345 with scale 2 is 123.45; 2^32 + 5 is 4294967301; 10^20 = 0x56BC75E2D63100000.
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(false, 0, 0, 0, 12345), 2), 123.45));
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(true, 0, 0, 0, 12345), 2), -123.45));
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(false, 0, 0, 1, 5), 0), 4294967301.0));
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(false, 0, 5, 0x6BC75E2D, 0x63100000), 20), 1.0));
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(false, 0, 0, 0, 7), 28), 7e-28));
    EXPECT_TRUE(fs::exactlyEqual(*fs::db::accessDecimalValue(decimal(true, 0, 0, 0, 0), 3), 0.0));
    EXPECT_FALSE(fs::db::accessDecimalValue(decimal(false, 0, 0, 0, 1), 29).has_value());
    EXPECT_FALSE(fs::db::accessDecimalValue(QByteArray(16, '\0'), 0).has_value());

    auto currency = [](qint64 units) {
        unsigned char b[8];
        qToLittleEndian(units, b);
        return fs::db::accessCurrencyValue(b);
    };
    EXPECT_TRUE(fs::exactlyEqual(currency(35000), 3.5));
    EXPECT_TRUE(fs::exactlyEqual(currency(-12345678), -1234.5678));
    EXPECT_TRUE(fs::exactlyEqual(currency(1), 0.0001));
    // The largest amount: 922337203685477.5807 rounds once to the nearest double.
    EXPECT_TRUE(fs::exactlyEqual(currency(std::numeric_limits<qint64>::max()), 922337203685477.5807));
    EXPECT_TRUE(fs::exactlyEqual(currency(std::numeric_limits<qint64>::min()), -922337203685477.5808));
}

} // namespace
