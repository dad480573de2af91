// Statements and table layouts kept by a connection between queries: a query run again reads the
// file as it is now, also after another connection changed rows or the schema; the kept table and
// column lists follow schema changes; a read snapshot spans several queries and ends cleanly.
#include "platform/db/AccessSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class DbStatementCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("Cat.mdb"));
        fs::test::makeSqliteFile(file, {"CREATE TABLE T (A INTEGER, B " + fs::test::text() + ")",
                                        "INSERT INTO T VALUES (1,'x'),(2,'y')"});
        reader.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
        reader.open();
        writer.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
        writer.open();
    }
    /// Field names and rows ("a|b|...") of one run of sql on the reader.
    QStringList run(const char* sql)
    {
        Query q(&reader);
        q.setSql(u8(sql));
        q.open();
        QStringList out{q.fieldNames().join(u8(","))};
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << (q.isNull(c) ? u8("null") : q.toText(c).value_or(u8("?")));
            out << cells.join(u8("|"));
        }
        return out;
    }
    QTemporaryDir dir;
    QString file;
    Connection reader;
    Connection writer;
};

TEST_F(DbStatementCache, RunAgainReadsTheFileAsItIsNow)
{
    const char* sql = "SELECT * FROM T ORDER BY A";
    EXPECT_EQ(run(sql), (QStringList{u8("A,B"), u8("1|x"), u8("2|y")}));
    EXPECT_EQ(run(sql), (QStringList{u8("A,B"), u8("1|x"), u8("2|y")}));
    writer.execute(u8("INSERT INTO T VALUES (3,\"z\")"));
    EXPECT_EQ(run(sql), (QStringList{u8("A,B"), u8("1|x"), u8("2|y"), u8("3|z")}));
    // A column added by another connection appears in the result and in the table's layout.
    const QStringList before = reader.columnNames(u8("T"));
    EXPECT_EQ(before, (QStringList{u8("A"), u8("B")}));
    writer.execute(u8("ALTER TABLE T ADD C INTEGER"));
    EXPECT_EQ(run(sql), (QStringList{u8("A,B,C"), u8("1|x|null"), u8("2|y|null"), u8("3|z|null")}));
    EXPECT_EQ(reader.columnNames(u8("t")), (QStringList{u8("A"), u8("B"), u8("C")}));
    EXPECT_TRUE(reader.hasColumn(u8("T"), u8("c")));
    // A table created and one dropped by another connection.
    EXPECT_FALSE(reader.tableNames().contains(u8("U")));
    EXPECT_FALSE(reader.hasTable(u8("U")));
    writer.execute(u8("CREATE TABLE U (K INTEGER)"));
    EXPECT_TRUE(reader.tableNames().contains(u8("U")));
    EXPECT_TRUE(reader.hasTable(u8("u")));
    writer.execute(u8("DROP TABLE T"));
    EXPECT_THROW(run(sql), Error);
    EXPECT_EQ(reader.tableNames(), QStringList{u8("U")});
    EXPECT_FALSE(reader.hasTable(u8("T")));
    EXPECT_TRUE(reader.columnNames(u8("T")).isEmpty());
    // Closing the connection drops what it kept; it opens again on the next query.
    reader.close();
    EXPECT_EQ(run("SELECT * FROM U"), QStringList{u8("K")});
}

// The columns found for a name are kept with the statement for its next runs; when another
// connection rebuilds the table with its columns in another order, the same statement finds them
// where they are now.
TEST_F(DbStatementCache, ColumnsFoundByNameFollowTheTable)
{
    static const QString b = u8("B");
    static const QString a = u8("a");
    const auto columnsOf = [this](const char* sql) {
        Query q(&reader);
        q.setSql(u8(sql));
        q.open();
        return std::make_pair(q.fieldIndex(a), q.fieldIndex(b));
    };
    const char* sql = "SELECT * FROM T WHERE A=1";
    EXPECT_EQ(columnsOf(sql), std::make_pair(0, 1));
    EXPECT_EQ(columnsOf(sql), std::make_pair(0, 1));
    {
        // Two runs of one statement at once share what they found.
        Query first(&reader);
        first.setSql(u8(sql));
        first.open();
        EXPECT_EQ(columnsOf(sql), std::make_pair(0, 1));
        EXPECT_EQ(first.fieldIndex(b), 1);
        EXPECT_EQ(first.toText(first.fieldIndex(b)).value_or(QString()), u8("x"));
    }
    writer.execute(u8("DROP TABLE T"));
    writer.execute(QString::fromStdString("CREATE TABLE T (B " + fs::test::text() + ", C INTEGER, A INTEGER)"));
    writer.execute(u8("INSERT INTO T VALUES ('w', 7, 1)"));
    EXPECT_EQ(columnsOf(sql), std::make_pair(2, 0));
    Query q(&reader);
    q.setSql(u8(sql));
    q.open();
    EXPECT_EQ(q.toText(q.fieldIndex(b)).value_or(QString()), u8("w"));
}

TEST_F(DbStatementCache, ReadSnapshotSpansQueriesAndEnds)
{
    {
        const ReadSnapshot snapshot(&reader);
        EXPECT_TRUE(snapshot.active());
        EXPECT_EQ(run("SELECT A FROM T ORDER BY A"), (QStringList{u8("A"), u8("1"), u8("2")}));
        // A nested snapshot leaves the outer one in charge.
        const ReadSnapshot inner(&reader);
        EXPECT_FALSE(inner.active());
        // Its reads still see the one state of the outer transaction.
        EXPECT_TRUE(inner.consistent());
        EXPECT_TRUE(snapshot.consistent());
        EXPECT_EQ(run("SELECT B FROM T WHERE A=2"), (QStringList{u8("B"), u8("y")}));
    }
    // Ended: another connection can write, and the reader sees it.
    writer.execute(u8("INSERT INTO T VALUES (3,\"z\")"));
    EXPECT_EQ(run("SELECT A FROM T ORDER BY A"), (QStringList{u8("A"), u8("1"), u8("2"), u8("3")}));
    // Closed connections and connections closed inside the snapshot.
    Connection closed;
    EXPECT_FALSE(ReadSnapshot(&closed).active());
    EXPECT_FALSE(ReadSnapshot(&closed).consistent());
    EXPECT_FALSE(ReadSnapshot(nullptr).active());
    {
        const ReadSnapshot snapshot(&reader);
        EXPECT_TRUE(snapshot.active());
        reader.close();
        reader.open();
    }
    EXPECT_EQ(run("SELECT A FROM T WHERE A=3"), (QStringList{u8("A"), u8("3")}));
}

TEST(DbConditionLiterals, BecomeParametersAfterTheFirstWhere)
{
    struct Case {
        const char* sql;
        const char* expected;
        QStringList values;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A='x' AND B='it''s'", "SELECT * FROM T WHERE A=?1 AND B=?2", {u8("x"), u8("it's")}},
        // The select list names the columns: its literals stay.
        {"SELECT 'k' AS c, 'v' FROM T WHERE B LIKE 'a%' ORDER BY 'z'", "SELECT 'k' AS c, 'v' FROM T WHERE B LIKE ?1 ORDER BY ?2",
         {u8("a%"), u8("z")}},
        {"SELECT * FROM T", "SELECT * FROM T", {}},
        {"SELECT * FROM [T where] WHERE \"where\"='1' -- 'c'\n", "SELECT * FROM [T where] WHERE \"where\"=?1 -- 'c'\n", {u8("1")}},
        {"SELECT * FROM T WHERE A IN (SELECT A FROM U WHERE K='ü')", "SELECT * FROM T WHERE A IN (SELECT A FROM U WHERE K=?1)",
         {u8("ü")}},
        {"SELECT * FROM T WHERE A=''", "SELECT * FROM T WHERE A=?1", {u8("")}},
        // Own parameters and unterminated literals: unchanged.
        {"SELECT * FROM T WHERE A=? AND B='x'", "SELECT * FROM T WHERE A=? AND B='x'", {}},
        {"SELECT * FROM T WHERE A=:a AND B='x'", "SELECT * FROM T WHERE A=:a AND B='x'", {}},
        {"SELECT * FROM T WHERE A='x", "SELECT * FROM T WHERE A='x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList values{u8("stale")};
        EXPECT_EQ(parameterizeConditionLiterals(u8(c.sql), values), u8(c.expected));
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(DbStatementCache, ConditionValuesOfOneStatementShape)
{
    writer.execute(u8("INSERT INTO T VALUES (3,\"it's\"),(4,\"X\")"));
    EXPECT_EQ(run("SELECT A FROM T WHERE B=\"x\" ORDER BY A"), (QStringList{u8("A"), u8("1"), u8("4")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE B=\"y\" ORDER BY A"), (QStringList{u8("A"), u8("2")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE B='it''s' ORDER BY A"), (QStringList{u8("A"), u8("3")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE B=\"none\" ORDER BY A"), QStringList{u8("A")});
    // A text compared with a number column converts as a literal would.
    EXPECT_EQ(run("SELECT B FROM T WHERE A=\"2\""), (QStringList{u8("B"), u8("y")}));
    EXPECT_EQ(run("SELECT B FROM T WHERE A=\"02\""), (QStringList{u8("B"), u8("y")}));
    EXPECT_EQ(run("SELECT B FROM T WHERE A LIKE \"2%\""), (QStringList{u8("B"), u8("y")}));
    // Whole numbers in conditions, which become parameters: against the number column, against
    // the text column (compared as the text "1", as the written number would be), with other
    // operators, and numbers that stay as written (a decimal, a negative one, an ORDER BY position).
    writer.execute(u8("INSERT INTO T VALUES (5,'1'),(6,'07')"));
    EXPECT_EQ(run("SELECT B FROM T WHERE A=3"), (QStringList{u8("B"), u8("it's")}));
    EXPECT_EQ(run("SELECT B FROM T WHERE A=4"), (QStringList{u8("B"), u8("X")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE B=1"), (QStringList{u8("A"), u8("5")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE B=07"), QStringList{u8("A")}); // the number 7 is the text "7"
    EXPECT_EQ(run("SELECT A FROM T WHERE A >= 4 AND A<>5 ORDER BY 1"), (QStringList{u8("A"), u8("4"), u8("6")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE A<2.5 ORDER BY A"), (QStringList{u8("A"), u8("1"), u8("2")}));
    EXPECT_EQ(run("SELECT A FROM T WHERE A>-1 AND A<=2 ORDER BY 1 DESC"), (QStringList{u8("A"), u8("2"), u8("1")}));
}

TEST(DbConditionLiterals, WholeNumbersAfterComparisonsBecomeParameters)
{
    struct Case {
        const char* sql;
        const char* expected;
        QStringList values;
        std::vector<bool> integers;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE VarID=781", "SELECT * FROM T WHERE VarID=?1", {u8("781")}, {true}},
        {"SELECT * FROM T WHERE A = 'x' AND B<> 12 AND C>=0 AND D<3", "SELECT * FROM T WHERE A = ?1 AND B<> ?2 AND C>=?3 AND D<?4",
         {u8("x"), u8("12"), u8("0"), u8("3")}, {false, true, true, true}},
        // Not after a comparison, not whole, signed, too long, before the WHERE: as written.
        {"SELECT 1=1 AS k FROM T WHERE A IN (1,2) AND B=1.5 AND C=-2 AND D=1e3 ORDER BY 2 LIMIT 5",
         "SELECT 1=1 AS k FROM T WHERE A IN (1,2) AND B=1.5 AND C=-2 AND D=1e3 ORDER BY 2 LIMIT 5", {}, {}},
        {"SELECT * FROM T WHERE A=1234567890123456789", "SELECT * FROM T WHERE A=1234567890123456789", {}, {}},
        {"SELECT * FROM T WHERE A=[5] AND B=\"7\"", "SELECT * FROM T WHERE A=[5] AND B=\"7\"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList values{u8("stale")};
        QList<bool> integers{false};
        EXPECT_EQ(parameterizeConditionLiterals(u8(c.sql), values, &integers), u8(c.expected));
        EXPECT_EQ(values, c.values);
        // (Compared as a standard vector: Qt's comparison of two empty bool lists trips the
        // undefined-behaviour checker.)
        EXPECT_EQ(std::vector<bool>(integers.begin(), integers.end()), c.integers);
        // Without the integer list only texts become parameters.
        QStringList texts;
        EXPECT_EQ(parameterizeConditionLiterals(u8(c.sql), texts).contains(u8("?2")),
                  c.values.size() > 1 && !c.integers.at(1));
    }
}

} // namespace
