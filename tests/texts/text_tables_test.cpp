// One text read by its key from each table of the text databases: every reader reads its own
// table, and the language and key rules hold alike for all three.
#include "texts/TextTables.h"

#include "base/WKLanguage.h"
#include "support/TestDb.h"
#include "TenderTestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tendertest::kEnglish;
using tendertest::kGerman;
using tendertest::u8;

using Reader = QString (*)(TADOConnection*, const QString&, int);

// One file holds all three tables, each with the same keys and texts that name their table, so a
// reader that asked another table gives the wrong name.
class TextTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u8("/");
        const std::string t = fs::test::text();
        tendertest::makeLanguageCatalogue(folder);
        std::vector<std::string> sql;
        for (const char* table : { "TexteKB", "TexteA", "TextBausteine" }) {
            const std::string name = table;
            sql.push_back("CREATE TABLE " + name + " (Kennung " + t + ", DE " + t + ", EN " + t + ")");
            sql.push_back("INSERT INTO " + name + " VALUES ('K_Lüfter','de " + name + "','en " + name + "'),"
                + "('q\"1','de quote " + name + "',NULL),('EN','de EN-key " + name + "','en EN-key " + name + "')");
        }
        fs::test::makeSqliteFile(folder + u8("TxtTender.mdb"), { sql[0], sql[1], sql[2], sql[3], sql[4], sql[5] });
        GlobalLanguages = std::make_unique<TWKListOfLanguages>();
        GlobalLanguages->setSource(folder);
        GlobalLanguages->setCatalog(u8("KFX.mdb"));
        ASSERT_TRUE(GlobalLanguages->LoadFromDB());
        ASSERT_TRUE(OpenDBConn(&conn, tendertest::textDatabase(folder)));
    }
    void TearDown() override { GlobalLanguages.reset(); }

    QTemporaryDir dir;
    TADOConnection conn;
};

TEST_F(TextTables, EachReaderReadsItsOwnTable)
{
    struct Case {
        const char* table;
        Reader read;
    };
    for (const Case& c : { Case { "TexteKB", &ReadShortDescription }, Case { "TexteA", &ReadTenderText },
             Case { "TextBausteine", &ReadTextModule } }) {
        SCOPED_TRACE(c.table);
        const QString table = u8(c.table);
        EXPECT_EQ(c.read(&conn, u8("K_Lüfter"), kGerman), u8("de ") + table);
        EXPECT_EQ(c.read(&conn, u8("K_Lüfter"), kEnglish), u8("en ") + table);
        // Keys compare without regard to letter case, umlauts included, as in Access.
        EXPECT_EQ(c.read(&conn, u8("k_lÜfter"), kEnglish), u8("en ") + table);
        // A key with a quote is a value that matches only itself; a key that names a column is
        // compared as a value too.
        EXPECT_EQ(c.read(&conn, u8("q\"1"), kGerman), u8("de quote ") + table);
        EXPECT_EQ(c.read(&conn, u8("EN"), kGerman), u8("de EN-key ") + table);
        EXPECT_EQ(c.read(&conn, u8("\" OR \"\"=\""), kGerman), QString());
    }
}

TEST_F(TextTables, NoTextWithoutConnectionRowColumnOrLanguage)
{
    for (Reader read : { &ReadShortDescription, &ReadTenderText, &ReadTextModule }) {
        EXPECT_EQ(read(nullptr, u8("K_Lüfter"), kGerman), QString());
        EXPECT_EQ(read(&conn, QString(), kGerman), QString());
        EXPECT_EQ(read(&conn, u8("K_FEHLT"), kGerman), QString());
        EXPECT_EQ(read(&conn, u8("q\"1"), kEnglish), QString()); // NULL in the English column
        EXPECT_EQ(read(&conn, u8("K_Lüfter"), 1036), QString());  // no language of the catalogue
        // Language numbers outside 1…65535 have no column; 65536 + 1031 is not German.
        for (int lang : { 0, -1, -kGerman, 0x10000 + kGerman })
            EXPECT_EQ(read(&conn, u8("K_Lüfter"), lang), QString()) << lang;
    }
}

} // namespace
