// TWKADOCom: connection state, settings, the query list, catalogue information and the builders.
#include "base/WKADOCom.h"
#include "platform/db/DbError.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every literal goes through fromUtf8, so non-ASCII values such as "Lüfter" compare equal to what
// the catalogue returns.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Each test gets its own temporary folder holding the small catalogue plus a Varianten table, and
// a holder pointed at it with the Jet provider.
class WKADOComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u8("/");
        // The catalogue is created first and Varianten is then added to the same file, so both
        // tables exist together. The Version and Typdaten tables come from the catalogue, and
        // Varianten comes from the second call.
        fs::test::makeSmallCatalogue(folder + u8("KFX.mdb"));
        // The column names with a blank, a comma and an embedded double quote are the cases that
        // GetFieldList must quote.
        fs::test::makeSqliteFile(folder + u8("KFX.mdb"),
                                 {"CREATE TABLE Varianten (ArtNo " + fs::test::text() + ", Var_FreigabeCodesAlt " +
                                  fs::test::text() + ", \"Spalte mit Blank\" INTEGER, \"a,b\" INTEGER, \"q\"\"t\" INTEGER)"});
        // Only settings are stored here; nothing opens, so each test starts with Connected()
        // false.
        configure(com);
    }
    void configure(TWKADOCom& c, const char* catalog = "KFX.mdb") const
    {
        c.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
        c.setSource(folder);
        c.setCatalog(u8(catalog));
    }
    QTemporaryDir dir;
    QString folder;
    TWKADOCom com;
};

// StartConn2 reports whether it opened the connection (dcsNew) or found it open (dcsExists), and
// StopConn given that state restores what was found. dcsNone closes whatever is open.
TEST_F(WKADOComTest, StartAndStopRestoreTheStateFound)
{
    EXPECT_FALSE(com.Connected());
    EXPECT_EQ(com.StartConn2(), dcsNew);
    EXPECT_EQ(com.StartConn2(), dcsExists);
    com.StopConn(dcsExists);
    EXPECT_TRUE(com.Connected());
    com.StopConn(dcsNew);
    EXPECT_FALSE(com.Connected());
    com.StopConn(dcsNone); // nothing open: nothing happens
    EXPECT_TRUE(com.StartConn());
    com.StopConn(dcsNone); // closes an open one
    EXPECT_FALSE(com.Connected());

    EXPECT_TRUE(com.ReConn());
    EXPECT_TRUE(com.Connected());
    EXPECT_TRUE(com.CheckConn());

    // With a missing catalogue, every way of opening fails: StartConn2 gives dcsNone and the
    // boolean variants give false.
    TWKADOCom missing;
    configure(missing, "Missing.mdb");
    EXPECT_EQ(missing.StartConn2(), dcsNone);
    EXPECT_FALSE(missing.StartConn());
    EXPECT_FALSE(missing.ReConn());
    EXPECT_FALSE(missing.CheckConn()); // a connection without a usable string

    // A new holder tries SQL Server, which is not available here.
    TWKADOCom fresh;
    EXPECT_EQ(fresh.Provider(), u8("SQLOLEDB"));
    EXPECT_EQ(fresh.Mode(), dbmRead);
    EXPECT_EQ(fresh.StartConn2(), dcsNone);
    // Settings are copied, and take effect at the next opening.
    fresh.AssignConn(&com);
    EXPECT_EQ(fresh.StartConn2(), dcsNew);
    EXPECT_EQ(fresh.ADOConnection()->databaseFile(), folder + u8("KFX.mdb"));
}

// setProvider keeps the previous value when the name is not an exact match. Lower-case Jet and
// MSDASQL are both ignored here.
TEST_F(WKADOComTest, ProviderSetterTakesOnlyExactNames)
{
    TWKADOCom c;
    c.setProvider(u8("microsoft.jet.oledb.4.0"));
    EXPECT_EQ(c.Provider(), u8("SQLOLEDB"));
    c.setProvider(u8("Microsoft.ACE.OLEDB.16.0"));
    EXPECT_EQ(c.Provider(), u8("Microsoft.ACE.OLEDB.16.0"));
    c.setProvider(u8("MSDASQL"));
    EXPECT_EQ(c.Provider(), u8("Microsoft.ACE.OLEDB.16.0"));
    c.setProvider(u8("SQLOLEDB.1"));
    EXPECT_EQ(c.Provider(), u8("SQLOLEDB.1"));
    // With an SQLOLEDB provider the value is wrapped in single quotes, and an embedded single
    // quote is doubled.
    EXPECT_EQ(c.QuotedStr(u8("a'b")), u8("'a''b'"));
    c.setLoginPrompt(true);
    EXPECT_TRUE(c.LoginPrompt());
    EXPECT_TRUE(c.ADOConnection()->loginPrompt());
}

TEST_F(WKADOComTest, QueryListAndCurrentQuery)
{
    // Each NewQuery is appended to the list and becomes the current query, so after two calls
    // Index() is 1.
    TWKADOQuery* first = com.NewQuery();
    TWKADOQuery* second = com.NewQuery();
    EXPECT_EQ(com.Query(), second);
    EXPECT_EQ(com.Index(), 1);
    EXPECT_EQ(first->ADOCom(), &com);
    EXPECT_EQ(first->connection(), com.ADOConnection());

    // Removing a query other than the current one keeps the current query; its position drops from
    // 1 to 0.
    com.KillQuery(first);
    EXPECT_EQ(com.Query(), second);
    EXPECT_EQ(com.Index(), 0);
    EXPECT_EQ(com.Querys()->Count(), 1);

    TWKADOQuery stranger;
    com.KillQuery(&stranger); // not in the list: nothing happens
    EXPECT_EQ(com.Querys()->Count(), 1);

    com.KillQuery(nullptr); // the current one
    EXPECT_EQ(com.Index(), -1);
    EXPECT_EQ(com.Query(), nullptr);
    EXPECT_EQ(com.Querys()->Count(), 0);
    com.KillQuery(nullptr); // no current query: nothing happens
    EXPECT_EQ(com.Querys()->Count(), 0);

    TWKADOQuery* a = com.NewQuery();
    TWKADOQuery* b = com.NewQuery();
    com.setIndex(0);
    EXPECT_EQ(com.Query(), a);
    com.setQuery(b);
    EXPECT_EQ(com.Index(), 1);
    // A query that is not in the list cannot be current: Index() becomes -1 and Query() becomes
    // null.
    com.setQuery(&stranger);
    EXPECT_EQ(com.Index(), -1);
    EXPECT_EQ(com.Query(), nullptr);
    // An index past the end also leaves no current query.
    com.setIndex(5);
    EXPECT_EQ(com.Query(), nullptr);

    // Destroying a holder with open queries does not throw.
    auto holder = std::make_unique<TWKADOCom>();
    configure(*holder);
    for (int i = 0; i < 3; ++i) {
        TWKADOQuery* q = holder->NewQuery();
        q->setSql(u8("SELECT * FROM Typdaten"));
        q->Open();
        EXPECT_TRUE(q->isOpen());
    }
    EXPECT_NO_THROW(holder.reset());
}

TEST_F(WKADOComTest, CatalogueInformation)
{
    // The Table setting is the default table for GetInfo, GetVersion and GetFieldList with an
    // empty name.
    com.setTable(u8("Version"));
    QString version, date;
    com.GetInfo(version, date, u8("Version"), u8("Datum"));
    EXPECT_EQ(version, u8("2025.2"));
    EXPECT_EQ(com.GetVersion(u8("OrderPos")), u8("2"));
    // GetInfo and GetVersion open the connection themselves and leave it closed, as they found it.
    EXPECT_FALSE(com.Connected());

    // Table names match regardless of letter case; an empty name never exists.
    EXPECT_TRUE(com.TableExists(u8("typdaten")));
    EXPECT_FALSE(com.TableExists(QString()));
    EXPECT_FALSE(com.Connected()); // restored
    TWKADOCom missing;
    configure(missing, "Missing.mdb");
    EXPECT_FALSE(missing.TableExists(u8("Typdaten")));

    // Names are joined by commas. A name with a blank, comma or quote is wrapped in double quotes,
    // with inner quotes doubled.
    EXPECT_EQ(com.GetFieldList(u8("Varianten")),
              u8("ArtNo,Var_FreigabeCodesAlt,\"Spalte mit Blank\",\"a,b\",\"q\"\"t\""));
    EXPECT_EQ(com.GetFieldList(QString()), u8("OrderPos,Version,Datum")); // the Table setting
    EXPECT_TRUE(com.GetFieldList(u8("NoSuchTable")).isEmpty());
    // Exact names only: a longer column does not make a shorter name exist.
    EXPECT_FALSE(com.FieldExists(u8("Varianten"), u8("Var_FreigabeCodes")));
    EXPECT_TRUE(com.FieldExists(u8("varianten"), u8("var_freigabecodesalt")));
    EXPECT_FALSE(com.FieldExists(u8("NoSuchTable"), u8("ArtNo")));
    // The first call passes entries with "=value" suffixes and they still count as existing. The
    // second fails because "Art" is only a prefix of "ArtNo".
    EXPECT_TRUE(com.FieldsExists(u8("Varianten"), {u8("ArtNo=5"), u8("a,b=x")}, true));
    EXPECT_FALSE(com.FieldsExists(u8("Varianten"), {u8("ArtNo"), u8("Art")}, false));
    // True for a text column (vtyp holds "Lüfter"), false for a numeric one and for an unknown
    // column.
    EXPECT_TRUE(com.MustBeQuoted(u8("Typdaten"), u8("vtyp")));
    EXPECT_FALSE(com.MustBeQuoted(u8("Typdaten"), u8("Frequenz")));
    EXPECT_FALSE(com.MustBeQuoted(u8("Typdaten"), u8("nope")));

    QStringList tables;
    // The list is replaced, not appended to, and the prefix filter is case-sensitive, so "kenn"
    // matches nothing.
    com.GetTables(tables, false, u8("Kenn"));
    EXPECT_EQ(tables, (QStringList{u8("Kennlinien"), u8("KennlinienPkte")}));
    com.GetTables(tables, false, u8("kenn"));
    EXPECT_TRUE(tables.isEmpty());
}

} // namespace
