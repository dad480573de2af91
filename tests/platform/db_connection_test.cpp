// Opening catalogue files by provider and file kind, access modes, schema reads and statements.
#include "platform/db/AccessFile.h"
#include "platform/db/CatalogueFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <sqlite3.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QString accessString(const QString& file, const char* mode = "Read", const char* password = "secret-pw")
{
    return u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=") + u8(mode) + u8(";Data Source=") + file +
        u8(";Persist Security Info=False;Jet OLEDB:Database Password=") + u8(password) + u8(";");
}

// The message of the Error that open() throws; empty when it opens.
QString openError(Connection& c)
{
    try {
        c.open();
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

class DbConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("KFX.mdb"));
        fs::test::makeSmallCatalogue(file);
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(DbConnection, ReadModeOpensReadOnlyAndReadWriteWrites)
{
    Connection c;
    c.setConnectionString(accessString(file));
    c.open();
    ASSERT_TRUE(c.isOpen());
    EXPECT_TRUE(c.isReadOnly());
    EXPECT_EQ(c.databaseFile(), file);
    EXPECT_THROW(c.execute(u8("DELETE FROM Typdaten")), Error);

    Connection w;
    w.setConnectionString(accessString(file, "ReadWrite"));
    w.open();
    EXPECT_FALSE(w.isReadOnly());
    EXPECT_EQ(w.execute(u8("UPDATE Typdaten SET Gewicht = 1 WHERE Frequenz = 50")), 3);

    // Without a Mode in the string the separate mode property decides.
    Connection p;
    p.setConnectionString(u8("Provider=Microsoft.ACE.OLEDB.16.0;Data Source=") + file);
    p.setMode(AccessMode::Read);
    p.open();
    EXPECT_TRUE(p.isReadOnly());
    // Several connections to one file at once.
    EXPECT_TRUE(c.isOpen() && w.isOpen() && p.isOpen());
}

TEST_F(DbConnection, EngineKeepsNoMemoryStatisticsThatWouldSerialiseThreads)
{
    // Every allocation takes the statistics' one process-wide lock while they are kept; the
    // engine must be set up without them before its first connection.
    Connection c;
    c.setConnectionString(accessString(file));
    c.open();
    Query q(&c);
    q.setSql(u8("SELECT * FROM sqlite_master"));
    q.open();
    EXPECT_FALSE(q.eof());
    int current = -1;
    int highest = -1;
    ASSERT_EQ(sqlite3_status(SQLITE_STATUS_MALLOC_COUNT, &current, &highest, 0), SQLITE_OK);
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

// The value of a one-value statement run on the connection's engine directly.
qint64 engineValue(const Connection& c, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(c.handle(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

TEST_F(DbConnection, ReadOnlyConnectionsMapTheirFileAndKeepItWhenItIsReplaced)
{
    Connection reader;
    reader.setConnectionString(accessString(file));
    EXPECT_FALSE(reader.mapFileForReading()); // closed
    reader.open();
    EXPECT_EQ(engineValue(reader, "PRAGMA mmap_size"), 0);
    EXPECT_TRUE(reader.mapFileForReading());
    EXPECT_GT(engineValue(reader, "PRAGMA mmap_size"), 0);
    Connection writer;
    writer.setConnectionString(accessString(file, "ReadWrite"));
    writer.open();
    EXPECT_FALSE(writer.mapFileForReading());
    EXPECT_EQ(engineValue(writer, "PRAGMA mmap_size"), 0);
    writer.close();
    // Opened again, the file is read through the cache until it is mapped again.
    reader.close();
    reader.open();
    EXPECT_EQ(engineValue(reader, "PRAGMA mmap_size"), 0);
    EXPECT_TRUE(reader.mapFileForReading());
    EXPECT_GT(engineValue(reader, "PRAGMA mmap_size"), 0);

    Query before(&reader);
    before.setSql(u8("SELECT vtyp FROM Typdaten ORDER BY Kennung"));
    before.open();
    ASSERT_EQ(before.recordCount(), 5);

    // A new catalogue renamed over the file, as an update replaces it: the reader keeps reading
    // the file it opened, whole and unchanged; a connection opened now reads the new one.
    const QString fresh = dir.filePath(u8("fresh.mdb"));
    fs::test::makeSqliteFile(fresh, {"CREATE TABLE Typdaten (Kennung TEXT, vtyp TEXT)", "INSERT INTO Typdaten VALUES ('X1','neu')"});
    ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()), 0);
    Query after(&reader);
    after.setSql(u8("SELECT vtyp FROM Typdaten ORDER BY Kennung"));
    after.open();
    ASSERT_EQ(after.recordCount(), 5);
    EXPECT_EQ(after.toText(0), u8("Lüfter"));
    after.last();
    EXPECT_EQ(after.toText(0), u8("Zubehör"));
    Connection later;
    later.setConnectionString(accessString(file));
    later.open();
    EXPECT_EQ(engineValue(later, "SELECT count(*) FROM Typdaten"), 1);
}

TEST_F(DbConnection, OpenFailuresNameTheFileOrProviderButNeverThePassword)
{
    QFile jet(dir.filePath(u8("Jet.mdb")));
    ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    jet.write(QByteArray(2048, '\0'));
    jet.close();
    QFile other(dir.filePath(u8("Other.mdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("PK\x03\x04 not a database at all");
    other.close();

    struct Case {
        QString connectionString;
        QString expected;
    };
    const QString missing = dir.filePath(u8("Missing.mdb"));
    const QString empty = dir.filePath(u8("Empty.mdb"));
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const Case cases[] = {
        {accessString(missing), u8("Database file not found: ") + missing},
        // Read-only, an empty file holds no table: refused at open, not at the first read.
        {accessString(empty), u8("Empty database file: ") + empty},
        {accessString(dir.path()), u8("Not a database file: ") + dir.path()},
        // A header of zeros reads as a Jet 3 file whose password is the header mask.
        {accessString(jet.fileName()), u8("Access file \"") + jet.fileName() + u8("\": the password is not correct")},
        {accessString(other.fileName()), u8("Unrecognised database file format: ") + other.fileName()},
        {u8("Provider=SQLOLEDB;Data Source=server;Initial Catalog=KFX;"),
         u8("The database provider SQLOLEDB is not available on this system")},
        {u8("Provider=MSDASQL;Data Source=") + file, u8("The database provider MSDASQL is not available on this system")},
        {u8("Data Source=") + file, u8("The connection string names no database provider")},
        {u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;"), u8("The connection string names no database file")},
    };
    for (const Case& k : cases) {
        Connection c;
        c.setConnectionString(k.connectionString);
        const QString message = openError(c);
        EXPECT_EQ(message, k.expected);
        EXPECT_FALSE(message.contains(u8("secret-pw")));
        EXPECT_FALSE(c.isOpen());
    }
    // A connection that may write makes the empty file a new database.
    Connection w;
    w.setConnectionString(accessString(empty, "ReadWrite"));
    EXPECT_EQ(openError(w), QString());
}

TEST(DbConnectionAccessFiles, RealJetAndAceFilesOpenThroughTheImport)
{
    const QString folder = QString::fromUtf8(FS_FIXTURES_DIR) + u8("/access/");
    if (!QFileInfo(folder).isDir())
        GTEST_SKIP() << "no Access fixtures in " << FS_FIXTURES_DIR;
    // The SQLite copies go to the test cache folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    const QString locked = folder + u8("jet4-with-password.mdb");
    const QString encrypted = folder + u8("ace-encrypted.accdb");
    for (const QString& file : {locked, folder + u8("jet4-no-password.mdb"), encrypted})
        EXPECT_EQ(detectDatabaseFile(file), DatabaseFileKind::Jet) << file.toStdString();

    struct Case {
        QString file;
        const char* password;
        QString error; // empty: opens
    };
    const Case cases[] = {
        {locked, "password", QString()},
        {locked, "secret-pw", u8("Access file \"") + locked + u8("\": the password is not correct")},
        {locked, "", u8("Access file \"") + locked + u8("\": the password is not correct")},
        {folder + u8("jet4-no-password.mdb"), "secret-pw", QString()},
        {encrypted, "secret-pw",
         u8("Access file \"") + encrypted +
             u8("\": the file is an encrypted Access 2007 (or later) database, which cannot be read on this system")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.toStdString() + " / " + k.password);
        Connection c;
        c.setConnectionString(accessString(k.file, "Read", k.password));
        EXPECT_EQ(openError(c), k.error);
        EXPECT_EQ(c.isOpen(), k.error.isEmpty());
    }

    // Read through the engine in the Access dialect: a double-quoted literal compared without
    // regard to case. ID, Data: 1 One, 2 Two, 3 Three.
    Connection c;
    c.setConnectionString(accessString(locked, "ReadWrite", "password"));
    c.open();
    EXPECT_TRUE(c.isReadOnly()); // the copy is a cache
    EXPECT_EQ(c.tableNames(), QStringList{u8("Table1")});
    Query q(&c);
    q.setSql(u8("SELECT ID, Data FROM Table1 WHERE Data = \"three\" OR ID = 1 ORDER BY ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.toInt64(0), 1);
    q.next();
    EXPECT_EQ(q.toInt64(0), 3);
    EXPECT_EQ(q.toText(1), u8("Three"));
    c.close();

    QDir(fs::db::accessCacheFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(DbConnection, SchemaReadsOpenAClosedConnectionAndLeaveItOpen)
{
    fs::test::makeSqliteFile(file, {"CREATE TABLE Seq (id INTEGER PRIMARY KEY AUTOINCREMENT, x INTEGER)",
                                    "INSERT INTO Seq (x) VALUES (1)", "CREATE VIEW Vw AS SELECT vtyp FROM Typdaten"});
    Connection c;
    c.setConnectionString(accessString(file));
    const QStringList user = c.tableNames();
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(user, (QStringList{u8("Kategorien"), u8("Kennlinien"), u8("KennlinienPkte"), u8("Nenndaten"),
                                 u8("Seq"), u8("Typdaten"), u8("Version"), u8("Vw")}));
    EXPECT_TRUE(c.tableNames(true).contains(u8("sqlite_sequence")));
    // The same answers without the lists: names without regard to case, whole names only, system
    // tables not counted.
    EXPECT_TRUE(c.hasTable(u8("typdaten")));
    EXPECT_TRUE(c.hasTable(u8("VW")));
    EXPECT_FALSE(c.hasTable(u8("Typ")));
    EXPECT_FALSE(c.hasTable(u8("sqlite_sequence")));
    EXPECT_TRUE(c.hasColumn(u8("TYPDATEN"), u8("VTYP")));
    EXPECT_FALSE(c.hasColumn(u8("Typdaten"), u8("vty")));
    EXPECT_FALSE(c.hasColumn(u8("NoSuchTable"), u8("vtyp")));

    c.close();
    const QList<ColumnInfo> cols = c.columns(u8("typdaten"));
    EXPECT_TRUE(c.isOpen());
    ASSERT_EQ(cols.size(), 8);
    EXPECT_EQ(cols[1].name, u8("vtyp"));
    EXPECT_EQ(cols[1].type, ColumnType::Text);
    EXPECT_EQ(cols[6].type, ColumnType::Boolean);
    EXPECT_EQ(cols[7].type, ColumnType::Double);
    EXPECT_EQ(c.columnNames(u8("Version")), (QStringList{u8("OrderPos"), u8("Version"), u8("Datum")}));
    EXPECT_TRUE(c.columns(u8("NoSuchTable")).isEmpty());
}

TEST_F(DbConnection, StatementsAreRefusedWhenASecondFollows)
{
    Connection c;
    c.setConnectionString(accessString(file, "ReadWrite"));
    // A statement opens a closed connection with the string it carries.
    EXPECT_EQ(c.execute(u8("DELETE FROM Version WHERE OrderPos=99")), 0);
    EXPECT_TRUE(c.isOpen());
    // A trailing ";", blanks and comments are no second statement.
    EXPECT_EQ(c.execute(u8("UPDATE Version SET Version=\"x\" WHERE OrderPos=1; -- done\n")), 1);
    try {
        c.execute(u8("UPDATE Version SET Version=\"y\" WHERE OrderPos=1; DELETE FROM Version"));
        ADD_FAILURE() << "a second statement ran";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u8("The SQL text holds more than one statement"));
    }
    // Nothing of the refused text ran.
    EXPECT_EQ(c.execute(u8("UPDATE Version SET OrderPos=OrderPos WHERE Version=\"x\"")), 1);
    EXPECT_THROW(c.execute(u8("  -- nothing\n")), Error);
    EXPECT_THROW(c.execute(u8("SELEKT 1")), Error);
    // Closing and opening again uses the same string.
    c.close();
    EXPECT_FALSE(c.isOpen());
    c.open();
    EXPECT_TRUE(c.isOpen());
}

} // namespace
