// Rows kept by a result memo: a query on a read-only connection that uses the memo takes the rows
// of a statement run before with the same text and values (on any connection of the memo) instead
// of running it, bit for bit and with its field names; a different value, a forward-only query, a
// writable connection and a connection without the memo read the file.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ResultMemo.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class DbResultMemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("Cat.mdb"));
        fs::test::makeSqliteFile(file, {"CREATE TABLE T (K INTEGER, Name " + fs::test::text() + ", X REAL, Note "
                                            + fs::test::text() + ")",
                                        "INSERT INTO T VALUES (1,'one',0.1,NULL),(2,'two',0.30000000000000004,'b'),"
                                        "(3,'Drei',1e-300,'c')"});
        writer.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
        writer.open();
    }
    void openReader(Connection& c)
    {
        c.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
        c.open();
    }
    /// Field names, then every row: the cells' kinds and exact values ("null", "i:", "d:" with the
    /// bits of the number, "t:").
    static QStringList rows(Connection& c, const QString& sql, const QVariantList& values = {}, bool forwardOnly = false)
    {
        Query q(&c);
        q.setSql(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.setForwardOnly(forwardOnly);
        q.open();
        QStringList out{q.fieldNames().join(u8(","))};
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int col = 0; col < q.fieldCount(); ++col) {
                const QVariant v = q.toVariant(col);
                if (q.isNull(col))
                    cells << u8("null");
                else if (v.typeId() == QMetaType::Double)
                    cells << u8("d:") + QString::number(std::bit_cast<std::uint64_t>(v.toDouble()), 16);
                else if (v.typeId() == QMetaType::QString)
                    cells << u8("t:") + v.toString();
                else
                    cells << u8("i:") + QString::number(v.toLongLong());
            }
            // Lookup by name on a kept result as on a read one.
            cells << QString::number(q.fieldIndex(u8("name")));
            out << cells.join(u8("|"));
        }
        return out;
    }
    void changeEveryRow() { writer.execute(u8("UPDATE T SET Name='changed', X=X+1, Note='n'")); }

    QTemporaryDir dir;
    QString file;
    Connection writer;
};

TEST_F(DbResultMemo, KeptRowsServeEveryConnectionOfTheMemoExactlyUntilAValueDiffers)
{
    const auto memo = std::make_shared<ResultMemo>(std::size_t(1) << 20);
    Connection first, second, plain;
    openReader(first);
    openReader(second);
    openReader(plain);
    ASSERT_TRUE(first.useResultMemo(memo));
    ASSERT_TRUE(second.useResultMemo(memo));

    struct Case {
        const char* sql;
        QVariantList values;
    };
    const double x = 0.30000000000000004;
    const std::vector<Case> cases = {
        {"SELECT * FROM T ORDER BY K", {}},
        {"SELECT * FROM T WHERE K>=? ORDER BY K", {2}},
        {"SELECT * FROM T WHERE X=?", {x}},
        {"SELECT * FROM T WHERE Name=? OR Note IS ?", {u8("drei"), QVariant()}},
        {"SELECT K, Name AS N2, X*2 AS Twice FROM T WHERE Name LIKE 'T%'", {}},
    };
    std::vector<QStringList> before;
    for (const Case& c : cases)
        before.push_back(rows(first, u8(c.sql), c.values));
    EXPECT_EQ(memo->results(), cases.size());
    EXPECT_GT(memo->bytes(), 0u);

    changeEveryRow();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows(second, u8(cases[i].sql), cases[i].values), before[i]) << cases[i].sql;
        EXPECT_EQ(rows(first, u8(cases[i].sql), cases[i].values), before[i]) << cases[i].sql;
        EXPECT_NE(rows(plain, u8(cases[i].sql), cases[i].values), before[i])
            << cases[i].sql << ": a connection without the memo reads the file";
    }
    EXPECT_EQ(memo->results(), cases.size());

    // Another value, also one that differs in the last bit of a number or only in its kind, and a
    // forward-only query read the file.
    EXPECT_EQ(rows(second, u8("SELECT * FROM T WHERE K>=? ORDER BY K"), {3}).size(), 2) << "field names, one row";
    EXPECT_EQ(rows(second, u8("SELECT * FROM T WHERE X=?"), {std::nextafter(x, 1.0)}).size(), 1) << "no row";
    EXPECT_EQ(rows(second, u8("SELECT * FROM T WHERE K>=? ORDER BY K"), {u8("2")}),
        rows(plain, u8("SELECT * FROM T WHERE K>=? ORDER BY K"), {u8("2")}));
    EXPECT_EQ(rows(second, u8("SELECT * FROM T ORDER BY K"), {}, true), rows(plain, u8("SELECT * FROM T ORDER BY K")));
    EXPECT_EQ(memo->results(), cases.size() + 3) << "the forward-only query kept nothing";

    // A connection that closes lets the memo go; opened again it reads the file.
    first.close();
    openReader(first);
    EXPECT_EQ(rows(first, u8(cases[0].sql)), rows(plain, u8(cases[0].sql)));
    // Another memo in place of the first: its lookups do not carry over.
    ASSERT_TRUE(second.useResultMemo(std::make_shared<ResultMemo>(std::size_t(1) << 20)));
    EXPECT_EQ(rows(second, u8(cases[4].sql)), rows(plain, u8(cases[4].sql)));
    ASSERT_TRUE(second.useResultMemo(memo));
    EXPECT_EQ(rows(second, u8(cases[4].sql)), before[4]);
}

TEST_F(DbResultMemo, WritableOrClosedConnectionUsesNoMemo)
{
    const auto memo = std::make_shared<ResultMemo>(std::size_t(1) << 20);
    Connection closed;
    EXPECT_FALSE(closed.useResultMemo(memo));
    EXPECT_FALSE(writer.useResultMemo(memo));
    const QStringList before = rows(writer, u8("SELECT * FROM T ORDER BY K"));
    EXPECT_EQ(memo->results(), 0u);
    changeEveryRow();
    EXPECT_NE(rows(writer, u8("SELECT * FROM T ORDER BY K")), before);
}

TEST_F(DbResultMemo, FullMemoKeepsWhatItHasAndReadsTheRest)
{
    Connection reader;
    openReader(reader);
    // Room for the small result only.
    const auto memo = std::make_shared<ResultMemo>(1000);
    ASSERT_TRUE(reader.useResultMemo(memo));
    const QStringList small = rows(reader, u8("SELECT K FROM T WHERE K=1"));
    ASSERT_EQ(memo->results(), 1u);
    const std::size_t bytes = memo->bytes();
    EXPECT_LE(bytes, 1000u);
    const QStringList all = rows(reader, u8("SELECT T.*, 'a long text that takes room' AS Pad FROM T, T AS U, T AS V"));
    EXPECT_EQ(all.size(), 28) << "field names and 27 rows";
    EXPECT_EQ(memo->results(), 1u);
    EXPECT_EQ(memo->bytes(), bytes);
    changeEveryRow();
    EXPECT_EQ(rows(reader, u8("SELECT K FROM T WHERE K=1")), small);
    EXPECT_NE(rows(reader, u8("SELECT T.*, 'a long text that takes room' AS Pad FROM T, T AS U, T AS V")), all);
}

// Threads with connections of their own run the same statements at once through one memo: each
// gets the rows of the file, whichever thread read them first.
TEST_F(DbResultMemo, ThreadsShareTheMemo)
{
    const auto memo = std::make_shared<ResultMemo>(std::size_t(4) << 20);
    Connection plain;
    openReader(plain);
    std::vector<QStringList> expected;
    for (int k = 0; k < 4; ++k)
        expected.push_back(rows(plain, u8("SELECT * FROM T WHERE K<=? ORDER BY K DESC"), {k}));
    constexpr int kThreads = 4;
    std::vector<std::vector<QStringList>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Connection c;
            openReader(c);
            c.useResultMemo(memo);
            for (int round = 0; round < 50; ++round)
                for (int k = 0; k < 4; ++k)
                    got[std::size_t(t)].push_back(rows(c, u8("SELECT * FROM T WHERE K<=? ORDER BY K DESC"), {(k + t) % 4}));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < got[std::size_t(t)].size(); ++i)
            ASSERT_EQ(got[std::size_t(t)][i], expected[(i % 4 + std::size_t(t)) % 4]) << "thread " << t << ", query " << i;
    EXPECT_EQ(memo->results(), 4u);
}

} // namespace
