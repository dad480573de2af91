// TWKADOQuery: the reconnecting Open, the readers by name and index, writers and the helpers.
#include "base/WKADOCom.h"
#include "base/WKADOQuery.h"
#include "platform/db/DbError.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class WKADOQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u8("/");
        fs::test::makeSmallCatalogue(folder + u8("KFX.mdb"));
        com.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
        com.setSource(folder);
        com.setCatalog(u8("KFX.mdb"));
    }
    QTemporaryDir dir;
    QString folder;
    TWKADOCom com;
};

TEST_F(WKADOQueryTest, OpenReconnectsItsHolderOnce)
{
    ASSERT_EQ(com.StartConn2(), dcsNew);
    // The catalogue is replaced behind the open connection (as a data update does): the old
    // connection still reads the old file, which lacks the new table.
    const QString path = folder + u8("KFX.mdb");
    ASSERT_TRUE(QFile::remove(path));
    fs::test::makeSmallCatalogue(path);
    fs::test::makeSqliteFile(path, {"CREATE TABLE Neu (x INTEGER)", "INSERT INTO Neu VALUES (42)"});

    TWKADOQuery* q = com.NewQuery();
    q->setSql(u8("SELECT x FROM Neu"));
    q->Open();
    ASSERT_TRUE(q->isOpen());
    EXPECT_EQ(q->AsInteger(u8("x"), 0), 42);
    EXPECT_TRUE(com.Connected());

    // A query that fails again after the reconnect throws.
    TWKADOQuery* bad = com.NewQuery();
    bad->setSql(u8("SELECT * FROM NoSuchTable"));
    EXPECT_THROW(bad->Open(), fs::db::Error);
    // With the file gone the reconnect fails and so does the second open.
    ASSERT_TRUE(QFile::remove(path));
    q->setSql(u8("SELECT * FROM Neu2"));
    EXPECT_THROW(q->Open(), fs::db::Error);
    EXPECT_FALSE(com.Connected());
}

TEST_F(WKADOQueryTest, OpenWithoutHolderSwallowsTheFailure)
{
    ASSERT_TRUE(com.StartConn());
    TWKADOQuery q;
    q.setConnection(com.ADOConnection());
    q.setSql(u8("SELECT * FROM NoSuchTable"));
    EXPECT_NO_THROW(q.Open());
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.AsString(u8("x"), u8("def")), u8("def"));
    EXPECT_THROW(q.next(), fs::db::Error); // stepping on the closed query raises
    // Binding a holder binds its connection; unbinding leaves the connection.
    TWKADOQuery bound;
    bound.setADOCom(&com);
    EXPECT_EQ(bound.connection(), com.ADOConnection());
    bound.setADOCom(nullptr);
    EXPECT_EQ(bound.ADOCom(), nullptr);
    EXPECT_EQ(bound.connection(), com.ADOConnection());
}

TEST_F(WKADOQueryTest, ReadersByNameAndIndex)
{
    TWKADOQuery* q = com.NewQuery();
    q->setSql(u8("SELECT Typdaten.*, Nenndaten.* FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = "
                 "Nenndaten.Kennung WHERE Typdaten.Kennung=\"T1\""));
    q->Open();
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->AsString(u8("Typdaten.vtyp"), QString()), u8("Lüfter"));
    EXPECT_EQ(q->AsInteger(u8("TYPDATEN.FREQUENZ"), 0), 50);
    EXPECT_EQ(q->AsBoolean(u8("Riementrieb"), false), true);
    EXPECT_EQ(q->AsDouble(u8("Nenndaten.Gewicht"), 0), 1.5);
    EXPECT_FALSE(q->FieldExists(u8("Typdaten.vtyp"))); // no prefix retry
    EXPECT_TRUE(q->FieldExists(u8("VTYP")));
    EXPECT_FALSE(q->FieldExists(QString()));
    EXPECT_EQ(q->QuotedStr(u8("a\"b")), u8("\"a\"\"b\""));

    QString s;
    qint32 i = 0;
    double d = 0;
    bool b = false;
    q->GetValue(u8("Spannung"), s, QString());
    q->GetValue(u8("Nenndaten.Frequenz"), i, -1);
    q->GetValue(u8("Typdaten.Gewicht"), d, -1);
    q->GetValue(u8("Riementrieb"), b, false);
    EXPECT_EQ(s, u8("230V"));
    EXPECT_EQ(i, 50);
    EXPECT_EQ(d, 12.5);
    EXPECT_TRUE(b);

    // By index: the reader by that field's name; a bad index gives the default ("" for a variant).
    EXPECT_EQ(q->AsString(1, QString()), u8("Lüfter"));
    EXPECT_EQ(q->AsString(99, u8("def")), u8("def"));
    EXPECT_EQ(q->AsInteger(-1, 7), 7);
    EXPECT_EQ(q->AsVariant(99), QVariant(QString()));
    EXPECT_TRUE(q->AsVariant(u8("nope")).isNull());
    EXPECT_EQ(q->AsNotEmptyString(u8("Info"), u8("def")), u8("vtyp"));

    q->setSql(u8("SELECT Info FROM Typdaten WHERE Kennung=\"T5\""));
    q->Open();
    EXPECT_EQ(q->AsNotEmptyString(u8("Info"), u8("def")), u8("def")); // NULL
    EXPECT_TRUE(q->EmptyField(u8("Info")));
}

TEST_F(WKADOQueryTest, WritersEntryTestsPicturesAndStreams)
{
    com.setMode(dbmReadWrite);
    fs::test::makeSqliteFile(folder + u8("KFX.mdb"),
                             {"CREATE TABLE Pics (PicID INTEGER, PicFile " + fs::test::text() + ", PicData BLOB)",
                              "INSERT INTO Pics VALUES (1,'a.png',x'01'),(2,'b.png',x'02'),(4,'d.png',x'04')",
                              "CREATE TABLE W (n INTEGER, t " + fs::test::text() + ", d DOUBLE, b BOOLEAN)"});
    TWKADOQuery* q = com.NewQuery();
    q->setSql(u8("SELECT * FROM W"));
    q->Open();
    q->append();
    EXPECT_TRUE(q->Value(u8("n"), 0)); // 0 without AllowZero: NULL
    EXPECT_TRUE(q->Value(u8("t"), QString()));
    EXPECT_TRUE(q->Value(u8("d"), 0.0, true)); // 0 allowed
    EXPECT_TRUE(q->Value(u8("b"), false)); // Booleans are always written
    EXPECT_TRUE(q->Value(u8("missing"), 5)); // nothing to write, no error
    q->post();
    EXPECT_TRUE(q->EmptyField(u8("n")));
    EXPECT_TRUE(q->EmptyField(u8("t")));
    EXPECT_FALSE(q->EmptyField(u8("d")));
    EXPECT_FALSE(q->EmptyField(u8("b")));
    q->edit();
    EXPECT_TRUE(q->Value(u8("n"), 3));
    EXPECT_TRUE(q->Value(u8("t"), u8("x\"y")));
    EXPECT_TRUE(q->Clear(u8("d")));
    q->post();

    EXPECT_TRUE(q->EntryExists(u8("W"), u8("t"), u8("X\"Y")));
    EXPECT_FALSE(q->EntryExists(u8("W"), u8("t"), u8("x")));
    EXPECT_FALSE(q->EntryExists(u8("W"), u8("t"), QString()));
    EXPECT_TRUE(q->EntryExists(u8("W"), u8("n"), 3));
    EXPECT_TRUE(q->EntryExists(u8("W"), u8("b"), false));
    EXPECT_FALSE(q->EntryExists(u8("W"), u8("b"), true));
    EXPECT_TRUE(q->EntryExists(u8("Typdaten"), u8("Gewicht"), 7.25));
    // The holder's query reconnects once and then lets the engine's error out.
    EXPECT_THROW(q->EntryExists(u8("NoTable"), u8("n"), 3), fs::db::Error);

    // Pictures go under the first free PicID counting from 1 (1, 2 and 4 are taken).
    const QString picture = folder + u8("pic.png");
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNGDATA");
    }
    EXPECT_EQ(q->SaveFileToPics(picture), 3);
    EXPECT_EQ(q->SaveFileToPics(picture), 5);
    EXPECT_EQ(q->SaveFileToPics(QString()), 0);
    EXPECT_EQ(q->SaveFileToPics(folder + u8("none.png")), 0);

    q->setSql(u8("SELECT * FROM Pics WHERE PicID=3"));
    q->Open();
    EXPECT_EQ(q->AsString(u8("PicFile"), QString()), u8("pic.png"));
    QByteArray stream("old");
    q->AsMemStream(u8("PicData"), stream);
    EXPECT_EQ(stream, QByteArray("PNGDATA"));
    q->AsMemStream(u8("missing"), stream);
    EXPECT_TRUE(stream.isEmpty());
    q->edit();
    q->SaveMemStream(u8("PicData"), QByteArray("NEW"));
    q->post();
    q->close();
    q->Open();
    q->AsMemStream(u8("PicData"), stream);
    EXPECT_EQ(stream, QByteArray("NEW"));
}

} // namespace
