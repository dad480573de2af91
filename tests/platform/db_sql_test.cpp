// Connection-string parsing, provider kinds and the Access dialect rewrite.
#include "platform/db/AccessSql.h"
#include "platform/db/ConnectionString.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(DbConnectionString, HandBuiltStringOfTheTextDatabases)
{
    // The shape the main window writes for its three text databases, with odd blanks and case.
    const auto cs = ConnectionString::parse(
        u8("Provider=Microsoft.ACE.OLEDB.12.0; data source = /data/Source/TxtBS.mdb ;Mode=Read;"
           "Persist Security Info=False;Jet OLEDB:Database Password=p;w=d;"));
    EXPECT_EQ(cs.provider(), u8("Microsoft.ACE.OLEDB.12.0"));
    EXPECT_EQ(cs.dataSource(), u8("/data/Source/TxtBS.mdb"));
    EXPECT_EQ(cs.value(u"MODE"), u8("Read"));
    EXPECT_EQ(cs.value(keys::kPersistSecurityInfo), u8("False"));
    // An unquoted value ends at the next ";".
    EXPECT_EQ(cs.password(), u8("p"));
    EXPECT_EQ(cs.value(u"w"), u8("d"));
    EXPECT_FALSE(cs.contains(keys::kInitialCatalog));
    EXPECT_EQ(cs.value(keys::kInitialCatalog), QString());
}

TEST(DbConnectionString, QuotedValuesDoubledQuotesAndRepeatedKeys)
{
    const auto cs = ConnectionString::parse(
        u8("Provider=SQLOLEDB;Jet OLEDB:Database Password=\"a;b\"\"c\";Extended Properties='x=1;y=''2''';"
           "Mode=ReadWrite;mode=Read;Key==Name=v;junk;"));
    EXPECT_EQ(cs.password(), u8("a;b\"c"));
    EXPECT_EQ(cs.value(keys::kExtendedProperties), u8("x=1;y='2'"));
    EXPECT_EQ(cs.value(keys::kMode), u8("Read")); // the last of two counts
    EXPECT_EQ(cs.value(u"Key=Name"), u8("v"));
    EXPECT_EQ(cs.entries().size(), 5);
}

TEST(DbConnectionString, ProviderKinds)
{
    struct Case {
        const char* name;
        ProviderKind kind;
    };
    for (const Case& c : {Case{"SQLOLEDB", ProviderKind::SqlServer}, Case{"sqloledb.1", ProviderKind::SqlServer},
                          Case{"Microsoft.JET.OLEDB.4.0", ProviderKind::Access},
                          Case{"microsoft.ace.oledb.12.0", ProviderKind::Access},
                          Case{"Microsoft.ACE.OLEDB.16.0", ProviderKind::Access},
                          Case{"Microsoft.ACE.OLEDB.15.0", ProviderKind::Other}, Case{"MSDASQL", ProviderKind::Other},
                          Case{"", ProviderKind::Other}})
        EXPECT_EQ(providerKind(u8(c.name)), c.kind) << c.name;
}

TEST(DbAccessSql, RewritesDoubleQuotedLiteralsOnly)
{
    struct Case {
        const char* access;
        const char* sqlite;
    };
    for (const Case& c : {
             Case{"SELECT * FROM T WHERE vtyp=\"abc\"", "SELECT * FROM T WHERE vtyp='abc'"},
             // "" inside is one double quote; an apostrophe is doubled for SQLite.
             Case{"WHERE a=\"12\"\" Rohr\" AND b=\"O'Neil\"", "WHERE a='12\" Rohr' AND b='O''Neil'"},
             Case{"WHERE a=\"\"", "WHERE a=''"},
             // Single-quoted literals keep their '' escapes and may hold double quotes.
             Case{"WHERE a='it''s \"x\"' OR b=\"y\"", "WHERE a='it''s \"x\"' OR b='y'"},
             // Bracketed names, comments and numbers stay.
             Case{"SELECT [Typ \"A\"], 1.5 FROM T -- \"c\"\nWHERE x=\"1\"",
                  "SELECT [Typ \"A\"], 1.5 FROM T -- \"c\"\nWHERE x='1'"},
             Case{"SELECT /* \"k\" */ a FROM T", "SELECT /* \"k\" */ a FROM T"},
             // An unterminated literal is left for SQLite to report.
             Case{"WHERE a=\"abc", "WHERE a=\"abc"},
             Case{"SELECT TOP 1 * FROM Pics", "SELECT * FROM Pics LIMIT 1"},
             Case{"select distinct top 25 a FROM T ORDER BY a;", "select distinct a FROM T ORDER BY a LIMIT 25;"},
             Case{"SELECT Top, b FROM T", "SELECT Top, b FROM T"},
             Case{"SELECT TOP 10 PERCENT a FROM T", "SELECT TOP 10 PERCENT a FROM T"},
         })
        EXPECT_EQ(rewriteAccessSql(u8(c.access)), u8(c.sqlite)) << c.access;
}

} // namespace
