// Editing a result of one table: append, edit, post, remove on a writable file; refusals elsewhere.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Each test gets a fresh temporary file and a read-write connection to it, so edits in one test
// never show in another.
class DbQueryEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("Txt.mdb"));
        // The two identical PicID 1 rows check that an edit changes one row only; row 2 is the
        // only row with a Yes flag and a date.
        fs::test::makeSqliteFile(file, {"CREATE TABLE Pics (PicID INTEGER, PicFile " + fs::test::text() +
                                            ", PicData BLOB, Flag BOOLEAN, Changed DATETIME)",
                                        "INSERT INTO Pics VALUES (1,'a.png',x'01',0,NULL),(1,'a.png',x'01',0,NULL),"
                                        "(2,'B.png',NULL,-1,'2024-01-01 00:00:00')"});
        conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
        conn.open();
    }
    // Rows of Pics as "id|file|flag|changed" read by a fresh query.
    QStringList rows()
    {
        Query q(&conn);
        // Sorting by PicFile after PicID fixes the order of the two PicID 1 rows, so the expected
        // lists can be compared whole.
        q.setSql(u8("SELECT PicID, PicFile, Flag, Changed FROM Pics ORDER BY PicID, PicFile"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out.append(q.toText(0).value_or(u8("?")) + u8("|") + q.toText(1).value_or(u8("?")) + u8("|") +
                       (q.isNull(2) ? u8("null") : QString::number(*q.toInt64(2))) + u8("|") +
                       q.toVariant(3).toDateTime().toString(u8("yyyy-MM-dd HH:mm")));
        return out;
    }
    QTemporaryDir dir;
    QString file;
    Connection conn;
};

TEST_F(DbQueryEdit, AppendEditRemoveWriteThrough)
{
    Query q(&conn);
    q.setSql(u8("SELECT * FROM Pics ORDER BY PicID"));
    q.open();
    // setValue is refused until append() or edit() has opened a buffer.
    EXPECT_THROW(q.setValue(0, 5), Error); // not editing

    q.append();
    q.setValue(0, 3);
    q.setValue(1, u8("c.png"));
    q.setValue(2, QByteArray("\x89PNG"));
    q.setValue(3, true); // Yes is stored as -1
    q.setValue(4, u8("2025-06-30 14:07:09"));
    EXPECT_EQ(q.toText(1), u8("c.png")); // the buffer is the current row while editing
    q.post();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.toText(1), u8("c.png"));

    // Edit one of two identical rows: exactly one changes.
    q.first();
    // The PicID 1 row that first() lands on is edited; the text "Yes" is taken as true and ends up
    // stored as -1.
    q.edit();
    q.setValue(1, u8("a2.png"));
    q.setValue(3, u8("Yes"));
    q.post();
    // Remove row 2 ("B.png").
    ASSERT_TRUE(q.locate(u8("PicFile"), u8("b.PNG")));
    q.remove();
    EXPECT_EQ(q.recordCount(), 3);

    // One duplicate is left untouched, the edited one shows a2.png, B.png is gone, and the
    // appended row keeps its date to the minute.
    EXPECT_EQ(rows(), (QStringList{u8("1|a.png|0|"), u8("1|a2.png|-1|"), u8("3|c.png|-1|2025-06-30 14:07")}));
}

TEST_F(DbQueryEdit, BadValuesStaleRowsJoinsAndReadOnlyFilesAreRefused)
{
    Query q(&conn);
    q.setSql(u8("SELECT * FROM Pics WHERE PicID=2"));
    q.open();
    q.edit();
    EXPECT_THROW(q.setValue(0, u8("abc")), Error);
    EXPECT_THROW(q.setValue(4, u8("31.02.2024")), Error);
    q.setValue(0, 2.5); // rounds half to even
    // While editing, toInt64 reads the buffer, not the stored row.
    EXPECT_EQ(q.toInt64(0), 2);
    q.cancel();

    // The row changed behind the query's back: its update finds nothing and says so.
    conn.execute(u8("UPDATE Pics SET PicFile=\"x.png\" WHERE PicID=2"));
    q.edit();
    q.setValue(1, u8("y.png"));
    // The query still holds PicFile "B.png", so the update finds no matching row.
    EXPECT_THROW(q.post(), Error);
    q.cancel();

    Query join(&conn);
    join.setSql(u8("SELECT a.PicID, b.PicFile FROM Pics a INNER JOIN Pics b ON a.PicID=b.PicID"));
    join.open();
    join.edit();
    join.setValue(1, u8("z"));
    // Only cancel is checked here, after edit and setValue on a join result.
    EXPECT_NO_THROW(join.cancel());
    Query expr(&conn);
    expr.setSql(u8("SELECT count(*) FROM Pics"));
    expr.open();
    expr.append();
    // A count(*) result has no table column to write to, so post throws.
    EXPECT_THROW(expr.post(), Error);
    expr.cancel();

    Connection ro;
    ro.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
    Query r(&ro);
    ro.open();
    r.setSql(u8("SELECT * FROM Pics"));
    r.open();
    r.append();
    r.setValue(0, 9);
    // The connection was opened with Mode=Read, so post throws even though the file itself is
    // writable.
    EXPECT_THROW(r.post(), Error);
    r.cancel();
    // None of the refused writes reached the file: it still has its three rows.
    EXPECT_EQ(rows().size(), 3);
}

} // namespace
