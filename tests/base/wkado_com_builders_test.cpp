// TWKADOCom's SQL builders and table copies on a writable catalogue file.
#include "base/WKADOCom.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DbError.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class WKADOComBuildersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string t = fs::test::text();
        for (const char* name : {"A.mdb", "B.mdb"})
            fs::test::makeSqliteFile(dir.filePath(u8(name)),
                                     {"CREATE TABLE Texte (Kennung " + t + ", de " + t + ", n INTEGER, d DOUBLE)",
                                      "CREATE TABLE Archiv (Kennung " + t + ", de " + t + ", n INTEGER, d DOUBLE)"});
        fs::test::makeSqliteFile(dir.filePath(u8("A.mdb")),
                                 {"INSERT INTO Texte VALUES ('K1','Eins',1,1.5),('K2','Zwei',2,2.5),('K3','Drei',3,NULL)"});
        fs::test::makeSqliteFile(dir.filePath(u8("B.mdb")),
                                 {"INSERT INTO Texte VALUES ('K2','alt',0,0),('K9','weg',9,9)"});
        for (auto* c : {&a, &b}) {
            c->setProvider(u8("Microsoft.JET.OLEDB.4.0"));
            c->setSource(dir.path() + u8("/"));
            c->setMode(dbmReadWrite);
        }
        a.setCatalog(u8("A.mdb"));
        b.setCatalog(u8("B.mdb"));
        a.setTable(u8("Texte"));
    }
    // "Kennung:de:n:d" of every row of a table, ordered by Kennung and de.
    static QStringList rows(TWKADOCom& c, const char* table)
    {
        TWKADOQuery* q = c.NewQuery();
        q->setSql(u8("SELECT * FROM ") + u8(table) + u8(" ORDER BY Kennung, de"));
        q->Open();
        QStringList out;
        for (; !q->eof(); q->next())
            out.append(q->AsString(u8("Kennung"), u8("-")) + u8(":") + q->AsString(u8("de"), u8("-")) + u8(":") +
                       q->AsString(u8("n"), u8("-")) + u8(":") + q->AsString(u8("d"), u8("-")));
        c.KillQuery(q);
        return out;
    }
    QTemporaryDir dir;
    TWKADOCom a, b;
};

TEST_F(WKADOComBuildersTest, UpdatesDeletesAndInserts)
{
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    EXPECT_TRUE(a.UpdateData(u8("Texte"), u8("de"), u8("Ein\"s"), u8("Kennung=\"K1\"")));
    EXPECT_TRUE(a.UpdateData(u8("Texte"), u8("d"), 0.25, u8("n=2")));
    EXPECT_TRUE(a.UpdateData(u8("Texte"), u8("de"), QString(), u8("n=3"))); // NULL
    EXPECT_FALSE(a.UpdateData(u8("Texte"), u8("nope"), 1, u8("n=1")));
    EXPECT_FALSE(a.UpdateData(u8("Nope"), u8("n"), 1));
    EXPECT_FALSE(a.UpdateData(u8("Texte"), u8("n"), 1, QString()));
    EXPECT_EQ(rows(a, "Texte"), (QStringList{u8("K1:Ein\"s:1:1.5"), u8("K2:Zwei:2:0.25"), u8("K3:-:3:-")}));

    EXPECT_TRUE(a.InsertInto(u8("Texte"), u8("Kennung,n"), u8("\"K4\",4")));
    EXPECT_TRUE(a.InsertInto(u8("Texte"), QStringList{u8("Kennung"), u8("d")}, QVariantList{u8("K5"), 5.5}));
    EXPECT_FALSE(a.InsertInto(u8("Texte"), QStringList{u8("Kennung")}, QVariantList{}));
    a.DeleteData(u8("Texte"), u8("n=1"));
    EXPECT_EQ(rows(a, "Texte"),
              (QStringList{u8("K2:Zwei:2:0.25"), u8("K3:-:3:-"), u8("K4:-:4:-"), u8("K5:-:-:5.5")}));
    // A failing statement reaches the caller, and its query is freed all the same.
    EXPECT_THROW(a.DeleteData(u8("Texte"), u8("no_column=1")), fs::db::Error);
    EXPECT_EQ(a.Querys()->Count(), 0);
    EXPECT_THROW(a.RemoveDuplicates(u8("Texte"), {u8("Kennung")}), fs::db::Error); // SQL Server syntax
    EXPECT_EQ(a.Querys()->Count(), 0);
    a.ClearTable(u8("Texte"));
    EXPECT_TRUE(rows(a, "Texte").isEmpty());
    EXPECT_FALSE(a.CreateNewMDB());
}

TEST_F(WKADOComBuildersTest, CopiesWithinAndBetweenTables)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    // Copy K1 under the new key K7 (twice, the second time replacing the first copy).
    EXPECT_TRUE(a.CopyData(u8("Texte"), u8("Kennung"), u8("K7"), u8("Kennung=\"K1\""), false));
    EXPECT_TRUE(a.CopyData(u8("Texte"), u8("Kennung"), u8("K7"), u8("Kennung=\"K1\""), true));
    // Copy K2 with other values for de and n.
    EXPECT_TRUE(a.CopyData(u8("Texte"), {u8("Kennung=K8"), u8("n=8")}, u8("Kennung=\"K2\""), false));
    EXPECT_EQ(rows(a, "Texte"), (QStringList{u8("K1:Eins:1:1,5"), u8("K2:Zwei:2:2,5"), u8("K3:Drei:3:-"),
                                             u8("K7:Eins:1:1,5"), u8("K8:Zwei:8:2,5")}));

    // Into another table: a text key, then an Integer key with a column left out.
    EXPECT_TRUE(a.CopyDataTo(u8("Texte"), u8("Archiv"), u8("Kennung"), u8("A1"), u8("Kennung=\"K1\""), false));
    EXPECT_TRUE(a.CopyDataTo(u8("Texte"), u8("Archiv"), u8("n"), 0, u8("Kennung=\"K3\""), u8("de"), false));
    EXPECT_EQ(rows(a, "Archiv"), (QStringList{u8("A1:Eins:1:1,5"), u8("K3:-:0:-")}));
    EXPECT_TRUE(a.MoveData(u8("Texte"), u8("Archiv"), u8("n=8")));
    EXPECT_EQ(rows(a, "Archiv").size(), 3);
    EXPECT_EQ(rows(a, "Texte").size(), 5); // the source rows are kept
    EXPECT_FALSE(a.MoveData(u8("Texte"), u8("texte"), u8("n=8")));

    // Table copies to another database: by key (update K2, add K1/K3/K7/K8, drop K9) ...
    a.StopConn(dcsNew);
    b.StopConn(dcsNew);
    EXPECT_TRUE(a.CopyTable(&b, u8("Kennung")));
    EXPECT_FALSE(a.Connected()); // both restored to closed
    EXPECT_FALSE(b.Connected());
    EXPECT_EQ(rows(b, "Texte"), rows(a, "Texte"));
    // ... and without key (replace everything), and partially.
    b.UpdateData(u8("Texte"), u8("de"), u8("x"));
    EXPECT_TRUE(a.CopyTable(u8("Texte"), &b, QString()));
    EXPECT_EQ(rows(b, "Texte"), rows(a, "Texte"));
    EXPECT_TRUE(a.CopyTablePartial(u8("Texte"), u8("Archiv"), u8("n=2"), true));
    EXPECT_EQ(rows(a, "Archiv"),
              (QStringList{u8("A1:Eins:1:1,5"), u8("K2:Zwei:2:2,5"), u8("K3:-:0:-"), u8("K8:Zwei:8:2,5")}));
}

} // namespace
