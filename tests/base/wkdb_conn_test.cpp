// Connection strings by provider, value quoting, the SELECT column list and the schema routines.
#include "base/WKDBConn.h"
#include "base/WKDBFields.h"
#include "platform/db/DbError.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Only the small catalogue is created; each test builds its own connection record from access().
class WKDBConnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u8("/");
        fs::test::makeSmallCatalogue(folder + u8("KFX.mdb"));
    }
    // This record is used for the Jet cases: read mode, password pw1, and KFX.mdb in the temporary
    // folder. Only the provider varies between callers.
    TDBConn access(const char* provider = "Microsoft.JET.OLEDB.4.0") const
    {
        TDBConn c;
        c.Provider = u8(provider);
        c.Source = folder;
        c.Catalog = u8("KFX.mdb");
        c.Mode = dbmRead;
        c.Password = u8("pw1");
        return c;
    }
    QTemporaryDir dir;
    QString folder;
};

TEST_F(WKDBConnTest, ConnectionStringsByProvider)
{
    // opens is checked twice, as the return of OpenDBConn and as the connection's isOpen()
    // afterwards.
    struct Case {
        const char* name;
        TDBConn conn;
        QString expected; // the string the connection carries afterwards
        bool opens;
    };
    TDBConn folderOnly = access();
    folderOnly.Catalog.clear();
    // A lower-case ACE provider still gets the file-style string. Without a password the security
    // and password parts are left out, Extended Properties is appended, and ReadWrite appears as
    // the mode.
    TDBConn aceLower = access("microsoft.ace.oledb.12.0");
    aceLower.Mode = dbmReadWrite;
    aceLower.Password.clear();
    aceLower.ExtendedProperties = u8("x=1");
    TDBConn server;
    server.Provider = u8("SQLOLEDB");
    server.Source = u8("srv");
    server.Catalog = u8("KFX");
    server.ExtendedProperties = u8("a");
    server.UserName = u8("sa");
    server.Password = u8("pw2");
    // Every part of the string ends in ";". The Data Source is folder + Catalog, and the password
    // part follows Persist Security Info=False.
    const Case cases[] = {
        {"access_with_password", access(),
         u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + folder +
             u8("KFX.mdb;Persist Security Info=False;Jet OLEDB:Database Password=pw1;"),
         true},
        // With Catalog empty the folder must exist, and the string names the folder alone (which
        // is no database file, so opening fails).
        {"folder_only", folderOnly,
         u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + folder +
             u8(";Persist Security Info=False;Jet OLEDB:Database Password=pw1;"),
         false},
        {"ace_lower_case_read_write", aceLower,
         u8("Provider=microsoft.ace.oledb.12.0;Mode=ReadWrite;Data Source=") + folder +
             u8("KFX.mdb;Extended Properties=x=1;"),
         true},
        {"sql_server", server, u8("Provider=SQLOLEDB;Data Source=srv;Initial Catalog=KFX;Extended Properties=a;"),
         false},
    };
    // A fresh connection per case keeps one case's string from carrying over to the next.
    for (const Case& c : cases) {
        TADOConnection conn;
        EXPECT_EQ(OpenDBConn(&conn, c.conn), c.opens) << c.name;
        EXPECT_EQ(conn.connectionString(), c.expected) << c.name;
        EXPECT_EQ(conn.isOpen(), c.opens) << c.name;
    }
    // ReadWrite in the string gives a writable connection.
    TADOConnection rw;
    ASSERT_TRUE(OpenDBConn(&rw, aceLower));
    EXPECT_FALSE(rw.isReadOnly());
    // SQL Server: the login goes to the open call, the mode to the separate property.
    TADOConnection sql;
    // Opening fails here, yet the user name and mode are already set on the connection.
    EXPECT_FALSE(OpenDBConn(&sql, server));
    EXPECT_EQ(sql.userName(), u8("sa"));
    EXPECT_EQ(sql.mode(), fs::db::AccessMode::Read);
}

TEST_F(WKDBConnTest, ExistenceTestsOtherProvidersAndOpenConnections)
{
    // A missing file: false, and the connection is not touched.
    TDBConn missing = access();
    // The file is checked before anything is written: on failure the connection keeps its previous
    // string.
    missing.Catalog = u8("Nope.mdb");
    TADOConnection conn;
    conn.setConnectionString(u8("untouched"));
    EXPECT_FALSE(OpenDBConn(&conn, missing));
    EXPECT_EQ(conn.connectionString(), u8("untouched"));
    // A null connection gives false instead of failing.
    EXPECT_FALSE(OpenDBConn(nullptr, access()));

    // Source empty and Catalog a file of the current folder: the test passes, the string has no
    // "Data Source=" part.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TDBConn relative = access();
    relative.Source.clear();
    TADOConnection rel;
    // Opening fails even though the file is found, and the string leaves out Data Source entirely.
    EXPECT_FALSE(OpenDBConn(&rel, relative));
    EXPECT_EQ(rel.connectionString(),
              u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Persist Security Info=False;"
                 "Jet OLEDB:Database Password=pw1;"));
    // The working directory is restored so later tests resolve relative paths as before.
    QDir::setCurrent(previous);

    // Any other provider only connects with the string the connection already carries.
    TDBConn other = access("MSDASQL");
    TADOConnection pre;
    const QString carried = u8("Provider=Microsoft.ACE.OLEDB.16.0;Mode=Read;Data Source=") + folder + u8("KFX.mdb");
    pre.setConnectionString(carried);
    // The carried string is used unchanged, although the record names MSDASQL.
    EXPECT_TRUE(OpenDBConn(&pre, other));
    EXPECT_EQ(pre.connectionString(), carried);

    // Already open: true at once, even when the record names another database.
    fs::test::makeSmallCatalogue(folder + u8("Other.mdb"));
    TDBConn another = access();
    another.Catalog = u8("Other.mdb");
    // An open connection is reported as success without reopening, so it still points at KFX.mdb
    // rather than Other.mdb.
    EXPECT_TRUE(OpenDBConn(&pre, another));
    EXPECT_EQ(pre.databaseFile(), folder + u8("KFX.mdb"));
    // TryConnect succeeds on an open connection. On an unopenable one it returns false and leaves
    // the connection closed, rather than throwing.
    EXPECT_TRUE(TryConnect(&pre));
    TADOConnection bad;
    bad.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Data Source=/no/such/file.mdb"));
    EXPECT_FALSE(TryConnect(&bad));
    EXPECT_FALSE(bad.isOpen());
}

TEST_F(WKDBConnTest, QuotingDoublesTheQuoteCharacter)
{
    struct Case {
        const char* value;
        const char* provider;
        const char* quoted;
    };
    // Providers starting with SQLOLEDB, in any case and with or without ".1", get single quotes.
    // Every other provider, including an empty one and MSDASQL, gets double quotes. Only the
    // chosen quote character is doubled, so "a'b" under MSDASQL stays "\"a'b\"".
    for (const Case& c : {Case{"a'b", "SQLOLEDB", "'a''b'"}, Case{"abc", "sqloledb.1", "'abc'"},
                          Case{"abc", "Microsoft.JET.OLEDB.4.0", "\"abc\""}, Case{"abc", "", "\"abc\""},
                          Case{"a\"b", "Microsoft.ACE.OLEDB.12.0", "\"a\"\"b\""}, Case{"a'b", "MSDASQL", "\"a'b\""},
                          Case{"", "SQLOLEDB", "''"}})
        EXPECT_EQ(QuoteForProvider(u8(c.value), u8(c.provider)), u8(c.quoted)) << c.value << " " << c.provider;

    // The provider the connection reports, in another letter case, still gets double quotes.
    TADOConnection conn;
    conn.setConnectionString(u8("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x"));
    EXPECT_EQ(QuoteForConnection(u8("v"), &conn), u8("\"v\""));
    // The provider is read from the connection string, so SQLOLEDB.1 switches to single quotes.
    conn.setConnectionString(u8("Provider=SQLOLEDB.1"));
    EXPECT_EQ(QuoteForConnection(u8("v"), &conn), u8("'v'"));
}

TEST_F(WKDBConnTest, QuotedValuesCannotLeaveTheirLiteral)
{
    TADOConnection conn;
    ASSERT_TRUE(OpenDBConn(&conn, access()));
    struct Case {
        const char* value;
        const char* provider;
        QStringList kennungen;
    };
    // Values containing the quote character find T4 by their literal text. Attempts to close the
    // literal and add an OR clause find no row. "vtyp" is compared as a string, matching T1, whose
    // Info holds "vtyp", not the column itself.
    const Case cases[] = {
        {"12\" Rohr", "Microsoft.JET.OLEDB.4.0", {u8("T4")}},
        {"O'Neil", "Microsoft.JET.OLEDB.4.0", {u8("T4")}},
        {"O'Neil", "SQLOLEDB", {u8("T4")}}, // single quotes with '' are SQL as well
        {"x\" OR \"\"=\"", "Microsoft.JET.OLEDB.4.0", {}},
        {"x' OR ''='", "SQLOLEDB", {}},
        {"vtyp", "Microsoft.JET.OLEDB.4.0", {u8("T1")}}, // equal to a column name
    };
    for (const Case& c : cases) {
        const QString quoted = QuoteForProvider(u8(c.value), u8(c.provider));
        fs::db::Query q(&conn);
        // The same quoted value goes into both conditions, so a value that escaped its literal
        // would change the WHERE clause twice.
        q.setSql(u8("SELECT Kennung FROM Typdaten WHERE Info=") + quoted + u8(" OR vtyp=") + quoted);
        q.open();
        QStringList found;
        for (; !q.eof(); q.next())
            found.append(FieldAsString(&q, u8("Kennung"), QString()));
        EXPECT_EQ(found, c.kennungen) << c.value;
    }
}

TEST_F(WKDBConnTest, SelectFieldList)
{
    TADOConnection conn;
    ASSERT_TRUE(OpenDBConn(&conn, access()));
    EXPECT_EQ(BuildSelectFieldList(&conn, u8("Typdaten")), u8("Typdaten.* "));
    EXPECT_EQ(BuildSelectFieldList(&conn, QString()), u8(" "));
    EXPECT_EQ(BuildSelectFieldList(&conn, u8("Kennlinien,KennlinienPkte")), u8("Kennlinien.*, KennlinienPkte.* "));
    EXPECT_EQ(BuildSelectFieldList(&conn, u8("Typdaten,Nenndaten,Kategorien")),
              u8("Typdaten.*, Nenndaten.*, Kategorien.* "));

    // SQL Server aliases repeated names; without a repeated name it keeps the star form.
    auto columns = [](const QString& t) {
        if (t == u8("T1"))
            return QStringList{u8("Kennung"), u8("A")};
        if (t == u8("T2"))
            return QStringList{u8("kennung"), u8("B")};
        return QStringList{u8("C")};
    };
    // Kennung and kennung count as repeated. Each such column becomes "Table.Column AS
    // 'Table.Column'" and the other columns are listed bare. Without a repeat, or with the flag
    // false, the star form is kept.
    EXPECT_EQ(BuildSelectFieldListFrom(u8("T1,T2"), true, columns),
              u8("T1.Kennung AS 'T1.Kennung',A,T2.kennung AS 'T2.kennung',B "));
    EXPECT_EQ(BuildSelectFieldListFrom(u8("T1,T3"), true, columns), u8("T1.*, T3.* "));
    EXPECT_EQ(BuildSelectFieldListFrom(u8("T1,T2"), false, columns), u8("T1.*, T2.* "));

    // The star form through the engine: repeated names as "Table.Field", as the readers expect.
    fs::db::Query q(&conn);
    q.setSql(u8("SELECT ") + BuildSelectFieldList(&conn, u8("Typdaten,Nenndaten")) +
             u8("FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung WHERE "
                "Typdaten.Kennung=\"T2\""));
    q.open();
    EXPECT_EQ(FieldAsString(&q, u8("Nenndaten.Spannung"), QString()), u8("400V"));
    EXPECT_EQ(FieldAsString(&q, u8("Typdaten.vtyp"), QString()), u8("LÜFTER-2"));
    EXPECT_EQ(FieldAsDouble(&q, u8("Typdaten.Gewicht"), -1), 20.0);
    EXPECT_EQ(FieldAsDouble(&q, u8("Nenndaten.Gewicht"), -1), 2.5);
    EXPECT_EQ(FieldAsDouble(&q, u8("Gewicht"), -1), -1.0); // repeated: never found bare
}

TEST_F(WKDBConnTest, TableExistsAndAddTextColumn)
{
    TADOConnection conn;
    conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + folder +
                             u8("KFX.mdb"));
    // Matching ignores case but needs the whole name, so "Typ" is not found.
    EXPECT_TRUE(TableExists(&conn, u8("typdaten")));
    EXPECT_TRUE(conn.isOpen()); // opened by the table list and left open
    EXPECT_FALSE(TableExists(&conn, u8("Typ")));
    EXPECT_FALSE(TableExists(&conn, QString()));
    EXPECT_FALSE(TableExists(nullptr, u8("Typdaten")));
    TADOConnection broken;
    broken.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Data Source=/no/such.mdb"));
    // A connection that cannot open makes TableExists throw instead of returning false.
    EXPECT_THROW(TableExists(&broken, u8("Typdaten")), fs::db::Error);

    // A new column is added once; adding it again throws. An empty name or a null connection gives
    // false, and a read-only connection throws.
    EXPECT_TRUE(AddTextColumn(&conn, u8("Typdaten"), u8("En_Txt")));
    EXPECT_TRUE(conn.columnNames(u8("Typdaten")).contains(u8("En_Txt")));
    EXPECT_THROW(AddTextColumn(&conn, u8("Typdaten"), u8("En_Txt")), fs::db::Error); // exists
    EXPECT_FALSE(AddTextColumn(&conn, u8("Typdaten"), QString()));
    EXPECT_FALSE(AddTextColumn(nullptr, u8("Typdaten"), u8("x")));
    TADOConnection ro;
    ASSERT_TRUE(OpenDBConn(&ro, access()));
    EXPECT_THROW(AddTextColumn(&ro, u8("Typdaten"), u8("Fr_Txt")), fs::db::Error);
    EXPECT_FALSE(CompactAccessDB(folder + u8("KFX.mdb"), u8("Microsoft.JET.OLEDB.4.0"), QString()));
}

// A default record has SQLOLEDB and read mode. Assign copies every field, and Clear returns to
// those defaults with all strings empty.
TEST(WKDBConnRecord, ClearAndAssign)
{
    TDBConn a;
    EXPECT_EQ(a.Provider, u8("SQLOLEDB"));
    EXPECT_EQ(a.Mode, dbmRead);
    a.Provider = u8("Microsoft.JET.OLEDB.4.0");
    a.Source = u8("s");
    a.Catalog = u8("c");
    a.Table = u8("t");
    a.Mode = dbmReadWrite;
    a.UserName = u8("u");
    a.Password = u8("p");
    a.ExtendedProperties = u8("e");
    TDBConn b;
    b.Assign(a);
    EXPECT_EQ(b.Provider, a.Provider);
    // Concatenating the six strings checks that each one was copied; "sctupe" is their initials in
    // order.
    EXPECT_EQ(b.Source + b.Catalog + b.Table + b.UserName + b.Password + b.ExtendedProperties, u8("sctupe"));
    EXPECT_EQ(b.Mode, dbmReadWrite);
    b.Clear();
    EXPECT_EQ(b.Provider, u8("SQLOLEDB"));
    EXPECT_EQ(b.Mode, dbmRead);
    EXPECT_TRUE((b.Source + b.Catalog + b.Table + b.UserName + b.Password + b.ExtendedProperties).isEmpty());
}

} // namespace
