// Values bound to a query's own "?" parameters: rows are found by the values as they stand (quotes
// and SQL-looking text included), one text serves changing values, the Access dialect of the text
// is still read, and a wrong number or kind of values is a clear error.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class DbBindValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(u8("Cat.mdb"));
        fs::test::makeSqliteFile(file, {"CREATE TABLE T (A INTEGER, B " + fs::test::text() + ", C DOUBLE)",
                                        "INSERT INTO T VALUES (1,'x',0.5),(2,'it''s \"q\"',1.25),(3,NULL,2.0),"
                                        "(4,'y',NULL)"});
        db.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
        db.open();
    }
    /// The column A of every row the open query holds, joined by ",".
    static QString keys(Query& q)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.toText(0).value_or(u8("?"));
        return out.join(u8(","));
    }
    /// Opens sql with the values bound and gives keys() of its rows.
    QString find(const char* sql, const QVariantList& values)
    {
        Query q(&db);
        q.setSql(u8(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.open();
        return keys(q);
    }
    QTemporaryDir dir;
    Connection db;
};

TEST_F(DbBindValues, RowsAreFoundByTheValuesAsTheyStand)
{
    struct Case {
        const char* sql;
        QVariantList values;
        const char* keys;
    };
    const Case cases[] = {
        {"SELECT A FROM T WHERE B=? ORDER BY A", {u8("it's \"q\"")}, "2"},
        // Text that would change a statement built by pasting finds nothing.
        {"SELECT A FROM T WHERE B=? ORDER BY A", {u8("x' OR '1'='1")}, ""},
        // The column's collation applies to a bound text as to a literal: Access text ignores case.
        {"SELECT A FROM T WHERE B=? ORDER BY A", {u8("X")}, "1"},
        {"SELECT A FROM T WHERE A=? ORDER BY A", {4}, "4"},
        {"SELECT A FROM T WHERE A=? ORDER BY A", {qint64(3)}, "3"},
        // A text compared with a whole-number column takes the column's affinity, as a literal does.
        {"SELECT A FROM T WHERE A=? ORDER BY A", {u8("2")}, "2"},
        {"SELECT A FROM T WHERE A=? ORDER BY A", {true}, "1"},
        {"SELECT A FROM T WHERE C=? ORDER BY A", {1.25}, "2"},
        {"SELECT A FROM T WHERE C>? AND A<? ORDER BY A", {0.75, 4}, "2,3"},
        // NULL: never equal, but IS finds it.
        {"SELECT A FROM T WHERE B=? ORDER BY A", {QVariant()}, ""},
        {"SELECT A FROM T WHERE B IS ? ORDER BY A", {QVariant()}, "3"},
        // The Access dialect around the parameters is still translated.
        {"SELECT A FROM T WHERE B<>\"x\" AND A>? ORDER BY A", {1}, "2,4"},
        {"SELECT TOP 1 A FROM T WHERE A>=? ORDER BY A DESC", {2}, "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.sql, c.values), u8(c.keys)) << c.sql << " " << c.values.value(0).toString().toStdString();
}

TEST_F(DbBindValues, OneTextServesChangingValues)
{
    // The same text prepared once and run with new values reads the new values' rows, whether the
    // query is opened again or a fresh query takes the kept statement.
    Query q(&db);
    const QString sql = u8("SELECT A FROM T WHERE A>=? AND A<=? ORDER BY A");
    const struct {
        int low, high;
        const char* keys;
    } runs[] = {{1, 2, "1,2"}, {3, 4, "3,4"}, {2, 2, "2"}, {5, 9, ""}, {1, 4, "1,2,3,4"}};
    for (const auto& r : runs) {
        q.setSql(sql);
        q.addBindValue(r.low);
        q.addBindValue(r.high);
        q.open();
        EXPECT_EQ(keys(q), u8(r.keys)) << r.low << ".." << r.high;
        Query other(&db);
        other.setSql(sql);
        other.addBindValue(r.low);
        other.addBindValue(r.high);
        other.open();
        EXPECT_EQ(keys(other), u8(r.keys)) << r.low << ".." << r.high;
    }
    // Setting the text again drops the values; clearBindValues as well.
    q.setSql(u8("SELECT A FROM T ORDER BY A"));
    q.open();
    EXPECT_EQ(keys(q), u8("1,2,3,4"));
    q.addBindValue(1);
    EXPECT_FALSE(q.isOpen());
    q.clearBindValues();
    q.open();
    EXPECT_EQ(keys(q), u8("1,2,3,4"));
}

TEST_F(DbBindValues, WrongValuesAreClearErrors)
{
    Query q(&db);
    // Too few, too many, values for a text without parameters.
    q.setSql(u8("SELECT A FROM T WHERE A=? AND B=?"));
    q.addBindValue(1);
    EXPECT_THROW(q.open(), Error);
    EXPECT_FALSE(q.isOpen());
    q.addBindValue(u8("x"));
    q.addBindValue(3);
    EXPECT_THROW(q.open(), Error);
    q.setSql(u8("SELECT A FROM T WHERE B='x'"));
    q.addBindValue(1);
    EXPECT_THROW(q.open(), Error);
    // A kind of value with no SQL counterpart here.
    q.setSql(u8("SELECT A FROM T WHERE A=?"));
    q.addBindValue(QDate(2020, 1, 1));
    EXPECT_THROW(q.open(), Error);
    EXPECT_FALSE(q.isOpen());
    // Running a statement does not read bound values: refused rather than run with NULLs.
    q.setSql(u8("DELETE FROM T WHERE A=?"));
    q.addBindValue(1);
    EXPECT_THROW(q.execSql(), Error);
    // The connection serves the same text with the right values afterwards.
    q.setSql(u8("SELECT A FROM T WHERE A=? AND B=?"));
    q.addBindValue(1);
    q.addBindValue(u8("x"));
    q.open();
    EXPECT_EQ(keys(q), u8("1"));
}

} // namespace
