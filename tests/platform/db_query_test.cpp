// Queries in the Access dialect on a real catalogue file: the SQL shapes the program builds, Access
// column naming over joins, field lookup, the cursor and the value conversions.
#include "platform/core/FormatSettings.h"
#include "platform/db/Column.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <limits>
#include <memory>
#include <QLocale>
#include <gtest/gtest.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class DbQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fs::test::makeSmallCatalogue(dir.filePath(u8("KFX.mdb")));
        conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") +
                                 dir.filePath(u8("KFX.mdb")));
        conn.open();
    }
    // Values of the first column of every row, as text.
    QStringList column(const char* sql)
    {
        Query q(&conn);
        q.setSql(u8(sql));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out.append(q.toText(0).value_or(u8("?")));
        return out;
    }
    QTemporaryDir dir;
    Connection conn;
};

TEST_F(DbQuery, AccessLiteralsAndTextSemantics)
{
    struct Case {
        const char* sql;
        QStringList expected;
    };
    const Case cases[] = {
        // A double-quoted value equal to a column name is a value, not the column.
        {"SELECT Kennung FROM Typdaten WHERE Info=\"vtyp\"", {u8("T1")}},
        {"SELECT Kennung FROM Typdaten WHERE Info=\"Riementrieb\"", {u8("T2")}},
        // Apostrophes and (doubled) double quotes inside values.
        {"SELECT Kennung FROM Typdaten WHERE vtyp=\"O'Neil\"", {u8("T4")}},
        {"SELECT Kennung FROM Typdaten WHERE Info=\"12\"\" Rohr\"", {u8("T4")}},
        {"SELECT Kennung FROM Typdaten WHERE vtyp='O''Neil'", {u8("T4")}},
        // "=" ignores letter case, over umlauts too.
        {"SELECT Kennung FROM Typdaten WHERE vtyp=\"abc\"", {u8("T3")}},
        {"SELECT Kennung FROM Typdaten WHERE vtyp=\"ZUBEHÖR\"", {u8("T5")}},
        // LIKE with Access wildcards as the program writes them, case-insensitive over Unicode.
        {"SELECT Kennung FROM Typdaten WHERE vtyp LIKE \"lüfter%\" ORDER BY Kennung", {u8("T1"), u8("T2")}},
        {"SELECT Kennung FROM Typdaten WHERE vtyp LIKE \"%Ü%\" ORDER BY Kennung", {u8("T1"), u8("T2")}},
        // ORDER BY on text ignores case: "ABc" sorts before "Lüfter".
        {"SELECT vtyp FROM Typdaten WHERE Frequenz=50 ORDER By vtyp",
         {u8("ABc"), u8("Lüfter"), u8("O'Neil")}},
        // A join on a text key across letter case ("N2" = "n2"), the Yes/No test as the program writes it.
        {"SELECT Typdaten.Kennung FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung "
         "WHERE Nenndaten.Spannung=\"400V\" AND Riementrieb=0 ORDER BY Typdaten.Kennung",
         {u8("T2"), u8("T5")}},
        {"SELECT Kennung FROM Typdaten WHERE Riementrieb<>0 ORDER BY Kennung", {u8("T1"), u8("T4")}},
        {"SELECT Kennung FROM Typdaten WHERE Gewicht IS NULL", {u8("T3")}},
        {"SELECT TOP 2 Kennung FROM Typdaten ORDER BY Kennung DESC", {u8("T5"), u8("T4")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(c.sql), c.expected) << c.sql;
}

TEST_F(DbQuery, RepeatedColumnNamesComeBackAsTableField)
{
    struct Case {
        const char* sql;
        QStringList names;
    };
    const Case cases[] = {
        // Flat join of the star forms.
        {"SELECT Typdaten.*, Nenndaten.* FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung",
         {u8("Typdaten.Kennung"), u8("vtyp"), u8("Typdaten.Frequenz"), u8("NomData"), u8("Cat_ID"), u8("Info"),
          u8("Riementrieb"), u8("Typdaten.Gewicht"), u8("Nenndaten.Kennung"), u8("Nenndaten.Frequenz"),
          u8("Spannung"), u8("Nenndaten.Gewicht")}},
        // Parenthesised joins at the head.
        {"SELECT Kennlinien.*, KennlinienPkte.* FROM (Kennlinien INNER JOIN KennlinienPkte ON "
         "(Kennlinien.ID = KennlinienPkte.ID) AND (Kennlinien.Kennung = KennlinienPkte.Kennung))",
         {u8("Kennlinien.ID"), u8("Kennlinien.Kennung"), u8("FestSpg"), u8("KennlinienPkte.ID"),
          u8("KennlinienPkte.Kennung"), u8("Pos"), u8("dp")}},
        // A join nested in the right operand, where SQLite itself would say "Cat_ID:1".
        {"SELECT * FROM (Kategorien INNER JOIN (Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = "
         "Nenndaten.Kennung) ON Kategorien.Cat_ID = Typdaten.Cat_ID) WHERE Typdaten.Kennung=\"T1\"",
         {u8("Kategorien.Cat_ID"), u8("MainCat"), u8("Bezeichnung"), u8("Typdaten.Kennung"), u8("vtyp"),
          u8("Typdaten.Frequenz"), u8("NomData"), u8("Typdaten.Cat_ID"), u8("Info"), u8("Riementrieb"),
          u8("Typdaten.Gewicht"), u8("Nenndaten.Kennung"), u8("Nenndaten.Frequenz"), u8("Spannung"),
          u8("Nenndaten.Gewicht")}},
        // Explicit aliases and expressions keep their names; a name used once stays bare.
        {"SELECT Typdaten.Kennung AS \"Typdaten.Kennung\", Nenndaten.Kennung, count(*) AS n, 1+1 FROM Typdaten "
         "INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung GROUP BY Typdaten.Kennung",
         {u8("Typdaten.Kennung"), u8("Kennung"), u8("n"), u8("1+1")}},
    };
    for (const Case& c : cases) {
        Query q(&conn);
        q.setSql(u8(c.sql));
        q.open();
        EXPECT_EQ(q.fieldNames(), c.names) << c.sql;
    }
}

TEST_F(DbQuery, FieldLookupIgnoresCaseAndFallsBackFromTheTablePrefix)
{
    Query q(&conn);
    q.setSql(u8("SELECT Typdaten.*, Nenndaten.* FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = "
                "Nenndaten.Kennung WHERE Typdaten.Kennung=\"T4\""));
    q.open();
    const int nennFreq = q.fieldIndex(u8("NENNDATEN.frequenz"));
    ASSERT_GE(nennFreq, 0);
    EXPECT_EQ(q.fieldName(nennFreq), u8("Nenndaten.Frequenz"));
    // A repeated column is not found bare; a unique one is found with any prefix.
    EXPECT_EQ(q.fieldIndex(u8("Frequenz")), -1);
    EXPECT_EQ(q.fieldIndex(u8("Frequenz"), Query::Lookup::TableFallback), -1);
    EXPECT_EQ(q.fieldIndex(u8("Typdaten.vtyp")), -1);
    const int vtyp = q.fieldIndex(u8("Typdaten.vtyp"), Query::Lookup::TableFallback);
    ASSERT_GE(vtyp, 0);
    EXPECT_EQ(q.toText(vtyp), u8("O'Neil"));
    // Only the first "." splits: "a.Typdaten.vtyp" retries "Typdaten.vtyp", which is absent.
    EXPECT_EQ(q.fieldIndex(u8("a.Typdaten.vtyp"), Query::Lookup::TableFallback), -1);
    EXPECT_EQ(q.fieldIndex(u8("x.Typdaten.Kennung"), Query::Lookup::TableFallback), 0);
    // The same names asked again (the remembered path) and through fresh strings agree.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q.fieldIndex(u8("spannung")), 10);
        EXPECT_EQ(q.fieldIndex(QStringLiteral("SPANNUNG")), 10);
    }
}

TEST_F(DbQuery, CursorRules)
{
    Query q(&conn);
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.next(), Error); // closed
    q.setSql(u8("SELECT Kennung FROM Typdaten ORDER BY Kennung"));
    q.open();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.toText(0), u8("T1"));
    q.last();
    EXPECT_TRUE(q.eof()); // as the platform's datasets: eof after last
    EXPECT_EQ(q.recNo(), 4);
    q.prior();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.toText(0), u8("T5"));
    q.next();
    EXPECT_TRUE(q.eof());
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_EQ(q.toText(0), u8("T1"));

    EXPECT_TRUE(q.locate(u8("kennung"), u8("t3")));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.locate(u8("Kennung"), u8("T9")));
    EXPECT_EQ(q.recNo(), 2);

    // An empty result is open, at eof, and still knows its fields.
    Query e(&conn);
    e.setSql(u8("SELECT * FROM Version WHERE OrderPos > 99"));
    e.open();
    EXPECT_TRUE(e.isOpen());
    EXPECT_TRUE(e.eof());
    EXPECT_EQ(e.fieldIndex(u8("datum")), 2);

    // Closing the connection closes its queries; opening one opens the connection again.
    conn.close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.hasCurrentRow());
    q.open();
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(q.toText(0), u8("T1"));
    // A query survives its connection.
    {
        auto c2 = std::make_unique<Connection>();
        Query orphan(c2.get());
        c2.reset();
        EXPECT_EQ(orphan.connection(), nullptr);
    }
}

// Every value of every row as text, read with the cursor of q from its first row on.
QStringList rowsOf(Query& q)
{
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row.append(q.isNull(c) ? u8("NULL") : q.toText(c).value_or(u8("?")));
        out.append(row.join(u8("|")));
    }
    return out;
}

TEST_F(DbQuery, ForwardOnlyGivesTheRowsOfTheWholeResult)
{
    const char* const statements[] = {
        "SELECT * FROM Typdaten ORDER BY Kennung",
        "SELECT Typdaten.Kennung, Nenndaten.* FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = "
        "Nenndaten.Kennung ORDER BY Typdaten.Kennung DESC",
        "SELECT vtyp FROM Typdaten WHERE Frequenz=50 ORDER By vtyp",
        "SELECT * FROM Version WHERE OrderPos > 99",
    };
    for (const char* sql : statements) {
        Query whole(&conn);
        whole.setSql(u8(sql));
        whole.open();
        const QStringList expected = rowsOf(whole);
        // Rows copied at each step, then read in place; the second round of each runs the
        // statement kept in the cache.
        for (const bool inPlace : { false, true })
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(inPlace ? "read in place" : "copied");
                Query q(&conn);
                q.setForwardOnly(true);
                q.setReadInPlace(inPlace);
                q.setSql(u8(sql));
                q.open();
                EXPECT_EQ(q.recordCount(), expected.isEmpty() ? 0 : 1) << sql;
                q.first(); // allowed while on the first row
                EXPECT_EQ(rowsOf(q), expected) << sql;
                if (!inPlace) {
                    // Past the end the last row stays current, as with a whole result.
                    EXPECT_EQ(q.hasCurrentRow(), !expected.isEmpty()) << sql;
                    continue;
                }
                // Read in place, the engine's row is gone past the end: no current row, and a
                // value read anyway is NULL, not bytes the engine has freed.
                EXPECT_FALSE(q.hasCurrentRow()) << sql;
                EXPECT_EQ(q.recNo(), -1) << sql;
                for (int c = 0; !expected.isEmpty() && c < q.fieldCount(); ++c) {
                    EXPECT_TRUE(q.isNull(c)) << sql << " column " << c;
                }
            }
    }

    // Read in place, a value is the one of the row the cursor is on, however often and in
    // whatever order it is read: the bytes of a text read on one row do not show on the next.
    {
        Query q(&conn);
        q.setForwardOnly(true);
        q.setReadInPlace(true);
        q.setSql(u8("SELECT Kennung, vtyp FROM Typdaten ORDER BY Kennung"));
        q.open();
        QStringList seen;
        for (; !q.eof(); q.next()) {
            const QString second = q.toText(1).value_or(QString());
            seen.append(q.toText(0).value_or(QString()) + u'|' + second + u'|' + q.toText(1).value_or(QString()));
        }
        Query whole(&conn);
        whole.setSql(u8("SELECT Kennung, vtyp, vtyp FROM Typdaten ORDER BY Kennung"));
        whole.open();
        EXPECT_EQ(seen, rowsOf(whole));
    }

    // Another query on the same statement text while a forward-only one is part way through.
    Query q(&conn);
    q.setForwardOnly(true);
    q.setSql(u8("SELECT Kennung FROM Typdaten ORDER BY Kennung"));
    q.open();
    q.next();
    EXPECT_EQ(column("SELECT Kennung FROM Typdaten ORDER BY Kennung"),
        QStringList({ u8("T1"), u8("T2"), u8("T3"), u8("T4"), u8("T5") }));
    EXPECT_EQ(rowsOf(q), QStringList({ u8("T2"), u8("T3"), u8("T4"), u8("T5") }));
}

TEST_F(DbQuery, ForwardOnlyRefusesToMoveBackAndToEdit)
{
    Query q(&conn);
    q.setForwardOnly(true);
    q.setSql(u8("SELECT Kennung FROM Typdaten ORDER BY Kennung"));
    q.open();
    q.next();
    EXPECT_EQ(q.toText(0), u8("T2"));
    EXPECT_THROW(q.first(), Error);
    EXPECT_THROW(q.prior(), Error);
    EXPECT_THROW(q.last(), Error);
    EXPECT_THROW(q.locate(u8("Kennung"), u8("T1")), Error);
    EXPECT_THROW(q.edit(), Error);
    EXPECT_THROW(q.append(), Error);
    EXPECT_THROW(q.remove(), Error);
    EXPECT_EQ(q.toText(0), u8("T2")) << "a refused move leaves the cursor where it was";
    q.next();
    EXPECT_EQ(q.toText(0), u8("T3"));
}

TEST_F(DbQuery, ForwardOnlyStatementEndsWithItsQueryOrConnection)
{
    const QString sql = u8("SELECT Kennung FROM Typdaten ORDER BY Kennung");
    {
        // Left part way through: the query's end gives the statement back.
        Query q(&conn);
        q.setForwardOnly(true);
        q.setSql(sql);
        q.open();
        q.next();
    }
    Query q(&conn);
    q.setForwardOnly(true);
    q.setSql(sql);
    q.open();
    q.next();
    // Closing the connection closes the query part way through; it opens again from the first row.
    conn.close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(conn.isOpen());
    q.open();
    EXPECT_EQ(rowsOf(q), QStringList({ u8("T1"), u8("T2"), u8("T3"), u8("T4"), u8("T5") }));

    // An engine error on a later row throws from next() and closes the query; the connection
    // goes on.
    Query failing(&conn);
    failing.setForwardOnly(true);
    // The smallest whole number has no absolute value; the others one more do. Without a sort the
    // engine computes the rows one by one, in the order of the table.
    failing.setSql(u8("SELECT Kennung, abs(-9223372036854775807 - 1 + (Kennung<>'T3')) FROM Typdaten"));
    failing.open();
    EXPECT_EQ(failing.toText(0), u8("T1"));
    failing.next();
    EXPECT_EQ(failing.toText(0), u8("T2"));
    try {
        failing.next();
        ADD_FAILURE() << "the third row was read";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u8("integer overflow"));
    }
    EXPECT_FALSE(failing.isOpen());
    EXPECT_EQ(column("SELECT Kennung FROM Typdaten WHERE Kennung='T3'"), QStringList({ u8("T3") }));
}

TEST_F(DbQuery, OpenErrorsCarryTheEnginesMessage)
{
    Query q(&conn);
    q.setSql(u8("SELECT * FROM NoSuchTable"));
    try {
        q.open();
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u8("no such table: NoSuchTable"));
    }
    EXPECT_FALSE(q.isOpen());
    q.setSql(u8("SELECT * FROM Version; DROP TABLE Version"));
    EXPECT_THROW(q.open(), Error);
    Query unbound;
    unbound.setSql(u8("SELECT 1"));
    EXPECT_THROW(unbound.open(), Error);
}

TEST(DbQueryValues, ConversionsByColumnType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("v.mdb"));
    fs::test::makeSqliteFile(
        file, {"CREATE TABLE V (k INTEGER, i INTEGER, d DOUBLE, b BOOLEAN, dt DATETIME, t " + fs::test::text() +
                   ", bl BLOB)",
               "INSERT INTO V VALUES (1, 42, 1234.5, -1, '2026-03-05 14:07:09', '42', x'89504E47')",
               "INSERT INTO V VALUES (2, -7, 2.5, 0, '2026-03-05 00:00:00', 'abc', NULL)",
               "INSERT INTO V VALUES (3, 0, 3.5, 1, 'no date', 'Yes', x'')",
               "INSERT INTO V VALUES (4, NULL, -0.5, NULL, NULL, '1,5', NULL)"});
    Connection conn;
    conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
    conn.open();
    Query q(&conn);
    q.setSql(u8("SELECT * FROM V ORDER BY k"));
    q.open();
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    enum { K, I, D, B, DT, T, BL };

    // Row 1
    EXPECT_EQ(q.toText(D), u8("1234,5"));
    EXPECT_EQ(q.toText(B), u8("True"));
    EXPECT_EQ(q.toInt64(B), -1);
    EXPECT_EQ(q.toBoolean(B), true);
    EXPECT_EQ(q.toText(DT), u8("05.03.2026 14:07:09"));
    // 2026-03-05 is 46086 days after 1899-12-30 (Python: date(2026,3,5)-date(1899,12,30));
    // 14:07:09 is 50829 s of 86400.
    EXPECT_NEAR(*q.toDouble(DT), 46086.0 + 50829.0 / 86400.0, 1e-9);
    EXPECT_EQ(q.toInt64(DT), std::nullopt);
    EXPECT_EQ(q.toVariant(DT).toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(q.toInt64(T), 42);
    EXPECT_EQ(q.toBlob(BL), QByteArray("\x89PNG"));
    EXPECT_EQ(q.toVariant(B).typeId(), QMetaType::Bool);
    // Row 2
    q.next();
    EXPECT_EQ(q.toText(I), u8("-7"));
    EXPECT_EQ(q.toInt64(D), 2); // 2.5 rounds half to even
    EXPECT_EQ(q.toText(B), u8("False"));
    EXPECT_EQ(q.toText(DT), u8("05.03.2026")); // midnight: the date alone
    EXPECT_EQ(q.toInt64(T), std::nullopt);
    EXPECT_EQ(q.toDouble(T), std::nullopt);
    EXPECT_EQ(q.toBoolean(T), std::nullopt);
    EXPECT_TRUE(q.isNull(BL));
    EXPECT_TRUE(q.toVariant(BL).isNull());
    // Row 3
    q.next();
    EXPECT_EQ(q.toInt64(D), 4); // 3.5 rounds half to even
    EXPECT_EQ(q.toBoolean(B), true); // any non-zero is Yes
    EXPECT_EQ(q.toBoolean(I), false);
    EXPECT_EQ(q.toText(DT), u8("no date"));
    EXPECT_EQ(q.toDouble(DT), std::nullopt);
    EXPECT_EQ(q.toBoolean(T), true);
    EXPECT_FALSE(q.isNull(BL));
    EXPECT_TRUE(q.toBlob(BL).isEmpty());
    // Row 4
    q.next();
    EXPECT_TRUE(q.isNull(I));
    EXPECT_TRUE(q.isNull(B));
    EXPECT_EQ(q.toText(D), u8("-0,5"));
    EXPECT_EQ(q.toDouble(T), 1.5);
    {
        fs::ScopedFormatSettings english(fs::FormatSettings::english());
        EXPECT_EQ(q.toText(D), u8("-0.5"));
        EXPECT_EQ(q.toDouble(T), std::nullopt); // "1,5" is no number with "." as separator
    }
}

// The stored bytes of a text are given only where toText is exactly those bytes decoded; every
// other value (NULL, numbers, a blob, a date-time text) is left to toText. Read forward-only, as a
// streaming reader reads them, each row gives its own bytes.
TEST(DbQueryValues, TextBytesOnlyWhereTheTextIsTheStoredUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("tb.mdb"));
    fs::test::makeSqliteFile(
        file, {"CREATE TABLE V (k INTEGER, i INTEGER, d DOUBLE, dt DATETIME, t " + fs::test::text() + ", bl BLOB)",
               "INSERT INTO V VALUES (1, 42, 1.5, '2026-03-05 14:07:09', 'L\xC3\xBC" "fter 50Hz', x'89504E47')",
               "INSERT INTO V VALUES (2, NULL, NULL, NULL, '', NULL)",
               "INSERT INTO V VALUES (3, 7, 2.5, 'no date', '7', NULL)"});
    Connection conn;
    conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
    conn.open();
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "read in place" : "copied");
        Query q(&conn);
        q.setForwardOnly(true);
        q.setReadInPlace(inPlace);
        q.setSql(u8("SELECT * FROM V ORDER BY k"));
        q.open();
        enum { K, I, D, DT, T, BL };

        // Row 1: "Lüfter 50Hz" is stored as 12 bytes of UTF-8 (ü is C3 BC).
        ASSERT_TRUE(q.textBytes(T).has_value());
        EXPECT_EQ(q.textBytes(T)->toByteArray(), QByteArray("L\xC3\xBC" "fter 50Hz"));
        EXPECT_EQ(q.textBytes(T)->size(), 12);
        EXPECT_EQ(QString::fromUtf8(*q.textBytes(T)), q.toText(T));
        EXPECT_EQ(q.textBytes(K), std::nullopt);
        EXPECT_EQ(q.textBytes(I), std::nullopt);
        EXPECT_EQ(q.textBytes(D), std::nullopt);
        EXPECT_EQ(q.textBytes(DT), std::nullopt); // toText shows it in the date format in force
        EXPECT_EQ(q.textBytes(BL), std::nullopt);
        EXPECT_EQ(q.toBlob(BL), QByteArray("\x89PNG"));
        EXPECT_EQ(q.toInt64(I), 42);
        EXPECT_EQ(q.toDouble(D), 1.5);
        // Row 2: an empty text is a text of no bytes; NULL is no text.
        q.next();
        ASSERT_TRUE(q.textBytes(T).has_value());
        EXPECT_TRUE(q.textBytes(T)->isEmpty());
        EXPECT_EQ(q.textBytes(I), std::nullopt);
        EXPECT_EQ(q.textBytes(DT), std::nullopt);
        // Row 3: a date-time column holding a text that is no date is still left to toText.
        q.next();
        EXPECT_EQ(q.textBytes(T)->toByteArray(), QByteArray("7"));
        EXPECT_EQ(q.textBytes(DT), std::nullopt);
        EXPECT_EQ(q.toBlob(BL), QByteArray());
        q.next();
        EXPECT_TRUE(q.eof());
    }
}

// A Date/Time column read as text under the settings a German and a C system give at start-up:
// a four-digit year, the time without a time-zone name.
TEST(DbQueryValues, DateTimeTextUnderStartUpSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("v.mdb"));
    fs::test::makeSqliteFile(file, {"CREATE TABLE V (dt DATETIME)", "INSERT INTO V VALUES ('2025-06-30 14:07:09')"});
    Connection conn;
    conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
    conn.open();
    Query q(&conn);
    q.setSql(u8("SELECT dt FROM V"));
    q.open();
    {
        fs::ScopedFormatSettings de(fs::FormatSettings::fromLocale(QLocale(u8("de_DE"))));
        EXPECT_EQ(q.toText(0), u8("30.06.2025 14:07:09"));
    }
    {
        fs::ScopedFormatSettings c(fs::FormatSettings::fromLocale(QLocale::c()));
        EXPECT_EQ(q.toText(0), u8("06/30/2025 14:07:09"));
    }
}

// A stored value compared with a number as the engine compares a column of numeric affinity with
// one: every stored kind (NULL, whole, floating, infinite, text, blob) in a DOUBLE and a NUMERIC
// column against whole and floating numbers, near 2^53 and 2^63 too. The engine's own answer for
// each pair (the column against the number bound as a parameter) is the expected one.
TEST(DbQueryValues, StoredValueComparesWithANumberAsTheEngineDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("c.mdb"));
    std::initializer_list<std::string> statements{"CREATE TABLE C (k INTEGER, d DOUBLE, n NUMERIC)",
        "INSERT INTO C VALUES (1, NULL, NULL)", "INSERT INTO C VALUES (2, 5, 5)",
        "INSERT INTO C VALUES (3, 2.5, 2.5)", "INSERT INTO C VALUES (4, -3, -3)",
        "INSERT INTO C VALUES (5, 9007199254740993, 9007199254740993)",
        "INSERT INTO C VALUES (6, 9223372036854775807, 9223372036854775807)",
        "INSERT INTO C VALUES (7, 9e999, -9e999)", "INSERT INTO C VALUES (8, 'unknown', 'unknown')",
        "INSERT INTO C VALUES (9, x'00', x'00')", "INSERT INTO C VALUES (10, 1e300, -9223372036854775808)"};
    fs::test::makeSqliteFile(file, statements);
    Connection conn;
    conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
    conn.open();
    const QVariantList numbers{qlonglong(5), 5.0, 2.5, qlonglong(-3), -2.9999999999999996,
        qlonglong(9007199254740992), 9007199254740992.0, qlonglong(9007199254740993),
        qlonglong(9223372036854775807), 9223372036854775808.0, 9.2233720368547748e18,
        qlonglong(-9223372036854775807 - 1), -9223372036854775808.0, 1e300,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    Query stored(&conn);
    stored.setSql(u8("SELECT d, n FROM C ORDER BY k"));
    stored.open();
    Query engine(&conn);
    engine.setSql(u8("SELECT (d < ?) - (d > ?), (n < ?) - (n > ?) FROM C ORDER BY k"));
    int compared = 0;
    for (const QVariant& number : numbers) {
        engine.close();
        engine.clearBindValues();
        for (int k = 0; k < 4; ++k)
            engine.addBindValue(number);
        engine.open();
        for (stored.first(); !stored.eof(); stored.next(), engine.next()) {
            ASSERT_FALSE(engine.eof());
            for (int column : {0, 1}) {
                // The engine gives -1, 0 or 1 as the number is less than, equal to or greater than
                // the value; NULL when the value is NULL.
                const std::optional<qint64> expected = engine.toInt64(column);
                const std::optional<int> got = stored.compareStoredWithNumber(column, number);
                ASSERT_EQ(got.has_value(), expected.has_value())
                    << "row " << stored.recNo() << " column " << column << " against " << number.toString().toStdString();
                if (got) {
                    EXPECT_EQ(-*got, *expected) << "row " << stored.recNo() << " column " << column << " against "
                                                << number.toString().toStdString();
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, int(numbers.size()) * 9 * 2);
}

} // namespace

TEST(DbStoredDateTime, FractionsOfASecondAreReadToTheMillisecond)
{
    // Date/Time Extended copies keep seven digits of a second; the readers round to the
    // millisecond, carrying into the next second and day.
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return std::optional<QDateTime>(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    const Case cases[] = {
        {"2021-06-14 22:45:12", at(2021, 6, 14, 22, 45, 12, 0)},
        {"2021-06-14 22:45:12.3456789", at(2021, 6, 14, 22, 45, 12, 346)},
        {"0100-06-14 12:45:00.1234567", at(100, 6, 14, 12, 45, 0, 123)},
        {"2021-06-14 22:45:12.5", at(2021, 6, 14, 22, 45, 12, 500)},
        {"2021-06-14T22:45:12.125", at(2021, 6, 14, 22, 45, 12, 125)},
        {"2020-06-17 12:45:00.9999999", at(2020, 6, 17, 12, 45, 1, 0)},
        {"2020-06-17 23:59:59.9995000", at(2020, 6, 18, 0, 0, 0, 0)},
        {"9999-12-31 23:59:59.9999999", at(9999, 12, 31, 23, 59, 59, 999)},
        {"2021-06-14 22:45:12.", std::nullopt},
        {"2021-06-14 22:45:12.1234567890", std::nullopt},
        {"2021-06-14 22:45.5", std::nullopt},
        {"2021-06-14 22:45:12.12a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = fs::db::parseStoredDateTime(QString::fromLatin1(c.text));
        ASSERT_EQ(parts.has_value(), c.expected.has_value());
        if (parts) {
            EXPECT_EQ(QDateTime(parts->date, parts->time), *c.expected);
        }
    }
}
