// Tender-text blocks read from a small text database: load outcomes per key, texts per language,
// pictures in both table layouts, block lists, and the values copied or guarded.
#include "texts/TenderBlocks.h"

#include "base/WKLanguage.h"
#include "support/TestDb.h"
#include "TenderTestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tendertest::kEnglish;
using tendertest::kGerman;
using tendertest::u8;

// 2024-03-05 14:07: 2024-01-01 is day 45292 after 1899-12-30; + 31 + 29 + 4 days = 45356; 847 of
// 1440 minutes.
constexpr double kDate20240305_1407 = 45356.0 + 847.0 / 1440.0;

class TenderBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside SetUp returns from SetUp at once, and gtest then skips the
        // test body, so no test runs against a half-built folder.
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u8("/");
        // The column type for text that the support helper returns; it is spliced into each CREATE
        // TABLE so the schema matches what the helper's own tables use.
        const std::string t = fs::test::text();
        tendertest::makeLanguageCatalogue(folder);
        // The picture rows for AT_1 are inserted in levels 3, 1, 2 so a load must sort by PicLvl.
        // AT_2's single picture checks that pictures are filtered by key. The ProdInfo row names a
        // used key, NOPE, that has no block. The old picture table holds positions as "left/top"
        // text, well formed and malformed.
        fs::test::makeSqliteFile(folder + u8("TxtTender.mdb"),
            {tendertest::createTextTable(),
                "INSERT INTO TexteA VALUES "
                "('AT_1','Ventilator',0,-1,3,'AText','mk','{\\rtf1 Text}','2024-03-05 14:07','{\\rtf1 Text en}',''),"
                "('AT_2','Nur englisch',-1,0,NULL,'atext',NULL,'',NULL,'{\\rtf1 English}','2024-03-05 14:07'),"
                "('q\"1','Mit Anführungszeichen',-1,0,1,'BText',NULL,'{\\rtf1 q}',NULL,NULL,NULL)",
                "CREATE TABLE PicContainer (Kennung " + t + ", PicLvl INTEGER, PicFile " + t
                    + ", PicHeight INTEGER, PicWidth INTEGER, ShdwSize INTEGER, ShdwOffset INTEGER, "
                      "ShdwLengthOffset INTEGER, ShdwColor INTEGER, ShdwType INTEGER, Shadows "
                    + t + ", PicTop INTEGER, PicLeft INTEGER)",
                "INSERT INTO PicContainer VALUES "
                "('AT_1',3,'drei.png',30,40,5,2,1,255,3,'spRight;spBottom',70,80),"
                "('AT_1',1,'eins.png',10,20,0,0,0,NULL,0,'SPTOP',11,12),"
                "('AT_1',2,'zwei.png',15,25,0,0,0,0,1,'spTop spLeft',NULL,NULL),"
                "('AT_2',1,'andere.png',1,1,0,0,0,0,0,'',0,0)",
                tendertest::createProdInfoTable(),
                "INSERT INTO ProdInfo VALUES ('PI_1','Produktinfo',2,'q\"1','AT_2','AT_2 q\"1 NOPE')",
                "CREATE TABLE PicContainerOld (Kennung " + t + ", PicLvl INTEGER, PicFile " + t
                    + ", PicHeight INTEGER, PicWidth INTEGER, PicPos_de " + t + ")",
                "INSERT INTO PicContainerOld VALUES ('AT_1',1,'a.png',1,1,'120/35'),('AT_1',2,'b.png',1,1,'abc'),"
                "('AT_1',3,'c.png',1,1,'35'),('AT_1',4,'d.png',1,1,' 12 / 7 ')"});
        languages.setSource(folder);
        languages.setCatalog(u8("KFX.mdb"));
        // The catalogue must yield exactly two languages; later tests rely on this when they
        // expect Texte.Count() == 2 even where one language's cell is empty.
        ASSERT_TRUE(languages.LoadFromDB());
        ASSERT_EQ(languages.Count(), 2);
        // All tests in the fixture share this one connection; the read-back test closes it to
        // force a fresh read of the changed file.
        ASSERT_TRUE(OpenDBConn(&conn, tendertest::textDatabase(folder)));
    }

    // Sets the pictures' table through SetPicTable rather than a field, so a test can point the
    // same block type at the current or the old picture layout.
    TBlock block(const char* table = "TexteA", const char* picTable = "PicContainer")
    {
        TBlock b;
        b.DBTable = u8(table);
        b.SetPicTable(u8(picTable));
        return b;
    }

    // Members are destroyed in reverse order, so conn and languages go before dir removes the
    // temporary folder and its database files.
    QTemporaryDir dir;
    TWKListOfLanguages languages;
    TADOConnection conn;
};

TEST_F(TenderBlocks, LoadOutcomesPerKey)
{
    struct Case {
        const char* name;
        const char* table;
        const char* key;
        bool found;
        const char* kennungAfter;
    };
    // Kennung after a load is the key passed in, except for a missing table or an empty key, where
    // it stays empty. Keys named after columns ("Kennung", "Version") must be compared as values
    // and find no row.
    const Case cases[] = {
        {"existing_key", "TexteA", "AT_1", true, "AT_1"},
        {"key_in_other_case", "TexteA", "at_1", true, "at_1"}, // keys ignore letter case, as in Access
        {"missing_key", "TexteA", "NOPE", false, "NOPE"},
        {"missing_table", "TexteX", "AT_1", false, ""},
        {"empty_key", "TexteA", "", false, ""},
        {"key_equal_to_a_column", "TexteA", "Kennung", false, "Kennung"},
        {"key_equal_to_another_column", "TexteA", "Version", false, "Version"},
        {"key_with_quote_not_in_table", "TexteA", "a\"b", false, "a\"b"},
        {"key_with_quote_in_table", "TexteA", "q\"1", true, "q\"1"},
    };
    for (const Case& c : cases) {
        TBlock b = block(c.table);
        bool found = false;
        // EXPECT_NO_THROW reports a throwing load against its case name and lets the loop go on
        // with the remaining cases.
        EXPECT_NO_THROW(found = b.LoadFromDB(&conn, u8(c.key), &languages)) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(b.Kennung, u8(c.kennungAfter)) << c.name;
        // A load that finds nothing must leave no partial data behind: no texts, no pictures, no
        // description.
        if (!c.found) {
            EXPECT_EQ(b.Texte.Count(), 0) << c.name;
            EXPECT_EQ(b.Pics.Count(), 0) << c.name;
            EXPECT_EQ(b.Beschreibung, QString()) << c.name;
        }
    }
}

TEST_F(TenderBlocks, FieldsTextsPerLanguageAndDates)
{
    TBlock b = block();
    ASSERT_TRUE(b.LoadFromDB(&conn, u8("AT_1"), &languages));
    EXPECT_EQ(b.Beschreibung, u8("Ventilator"));
    EXPECT_FALSE(b.dontTranslate);
    EXPECT_TRUE(b.ZubText);
    EXPECT_EQ(b.Version, 3);
    EXPECT_EQ(b.TxtType, ttTender);
    EXPECT_EQ(b.EditBy, u8("mk"));
    // One entry for each of the two catalogue languages.
    ASSERT_EQ(b.Texte.Count(), 2);
    EXPECT_EQ(b.Texte.getItem(0).Language, kGerman);
    // The text's change time is read as a day count with the time of day as a fraction; an empty
    // cell reads 0.0 rather than failing.
    EXPECT_DOUBLE_EQ(b.Texte.getItem(0).ChangeDate, kDate20240305_1407);
    EXPECT_DOUBLE_EQ(b.Texte.getItem(1).ChangeDate, 0.0); // empty date cell
    EXPECT_EQ(b.Texte.GetTranslation(kEnglish), u8("{\\rtf1 Text en}"));

    // German empty, English filled: one entry per language all the same; "atext" is no type;
    // a NULL version reads 0.
    TBlock en = block();
    ASSERT_TRUE(en.LoadFromDB(&conn, u8("AT_2"), &languages));
    ASSERT_EQ(en.Texte.Count(), 2);
    EXPECT_EQ(en.Texte.GetTranslation(kGerman), QString());
    EXPECT_EQ(en.Texte.GetTranslation(kEnglish), u8("{\\rtf1 English}"));
    EXPECT_EQ(en.TxtType, ttNone);
    EXPECT_EQ(en.Version, 0);
    EXPECT_EQ(en.EditBy, QString());
}

TEST_F(TenderBlocks, PicturesInLevelOrderWithShadows)
{
    TBlock b = block();
    ASSERT_TRUE(b.LoadFromDB(&conn, u8("AT_1"), &languages));
    // Three, not four: the fourth row belongs to AT_2.
    ASSERT_EQ(b.Pics.Count(), 3);
    const TPic& first = b.Pics.getItem(0);
    const TPic& second = b.Pics.getItem(1);
    const TPic& third = b.Pics.getItem(2);
    EXPECT_EQ(first.Filename, u8("eins.png"));
    EXPECT_EQ(second.Filename, u8("zwei.png"));
    EXPECT_EQ(third.Filename, u8("drei.png"));
    // Bits: left 1, right 2, top 4, bottom 8; the side names are matched with their case.
    EXPECT_EQ(first.Shadows, TShadows());       // "SPTOP"
    EXPECT_EQ(second.Shadows, spTop | spLeft);  // "spTop spLeft"
    EXPECT_EQ(third.Shadows, spRight | spBottom); // "spRight;spBottom"
    // The integer 3 from ShdwType is mapped to this enum value; see ShadowTypeFromInt in the write
    // tests for the other numbers.
    EXPECT_EQ(third.ShadowType, stLinksfallend);  // 3
    EXPECT_EQ(third.ShadowColor, 255);
    EXPECT_EQ(first.ShadowColor, 0);      // NULL colour reads 0 (black), not "no colour"
    EXPECT_EQ(third.FHeight, 30);
    EXPECT_EQ(third.FWidth, 40);
    EXPECT_EQ(third.FTop, 70);
    EXPECT_EQ(third.FLeft, 80);
    EXPECT_EQ(second.FTop, 0);            // NULL position
    EXPECT_EQ(third.ShadowSize, 5);
    EXPECT_EQ(third.ShadowOffset, 2);
    EXPECT_EQ(third.ShadowLengthOffset, 1);
}

TEST_F(TenderBlocks, LegacyPicturePositions)
{
    TBlock b = block("TexteA", "PicContainerOld");
    ASSERT_TRUE(b.LoadFromDB(&conn, u8("AT_1"), &languages));
    ASSERT_EQ(b.Pics.Count(), 4);
    // Text positions from PicPos_de read as follows. "120/35" gives (120, 35). "abc" gives (0, 0).
    // A lone "35" is taken as the top with left 0. " 12 / 7 " has its blanks around both parts
    // ignored.
    const std::pair<int, int> expected[] = {{120, 35}, {0, 0}, {0, 35}, {12, 7}}; // (left, top)
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.Pics.getItem(i).FLeft, expected[i].first) << i;
        EXPECT_EQ(b.Pics.getItem(i).FTop, expected[i].second) << i;
    }
}

TEST_F(TenderBlocks, BlockListReadsEveryFieldAndSkipsMissingKeys)
{
    TBlocks list;
    list.DBTable = u8("TexteA");
    list.PicTable = u8("PicContainer");
    // Two blanks give an empty key, which finds nothing, like "NOPE".
    ASSERT_TRUE(list.LoadFromDB(&conn, u8("AT_1  NOPE q\"1"), &languages));
    ASSERT_EQ(list.Count(), 2);
    // Only the loaded keys, joined by one blank each in load order.
    EXPECT_EQ(list.GetKennungList(), u8("AT_1 q\"1"));
    TBlock* first = list.FindItem(u8("AT_1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ZubText);          // read like a single block
    EXPECT_EQ(first->TxtType, ttTender);
    EXPECT_EQ(first->Pics.Count(), 3);
    // The second block's TextType cell "BText" maps to ttDesc; TextTypeText at the end of the
    // value test maps it back.
    EXPECT_EQ(list.getItem(1).TxtType, ttDesc);
    // Not every block is "dontTranslate": the list's flag is False and handed to all.
    EXPECT_FALSE(list.dontTranslate);
    EXPECT_FALSE(list.getItem(1).dontTranslate);

    TBlocks none;
    none.DBTable = u8("TexteA");
    ASSERT_TRUE(none.LoadFromDB(&conn, u8("NOPE"), &languages));
    EXPECT_EQ(none.Count(), 0);
    // With nothing appended, the list's flag keeps its starting value true.
    EXPECT_TRUE(none.dontTranslate); // true when no block was appended
}

TEST_F(TenderBlocks, ProductInformationWithItsBlocks)
{
    TProductInfo info;
    info.PITable = u8("ProdInfo");
    info.SetBlockTable(u8("TexteA"));
    info.SetPicTable(u8("PicContainer"));
    // The lower-case key still finds the row, as block keys do.
    ASSERT_TRUE(info.LoadFromDB(&conn, u8("pi_1"), &languages));
    EXPECT_EQ(info.Kennung, u8("PI_1")); // the key as the row holds it
    EXPECT_EQ(info.Beschreibung, u8("Produktinfo"));
    EXPECT_EQ(info.Version, 2);
    EXPECT_EQ(info.TitleBlock.Kennung, u8("q\"1"));
    EXPECT_EQ(info.ContentBlock.Texte.GetTranslation(kEnglish), u8("{\\rtf1 English}"));
    // The ProdInfo row lists "AT_2 q\"1 NOPE"; NOPE has no block and is dropped.
    EXPECT_EQ(info.UsedBlocks.GetKennungList(), u8("AT_2 q\"1"));
    // Title, content and every used block are marked "dontTranslate".
    EXPECT_TRUE(info.dontTranslate);

    // A failed load empties UsedBlocks rather than keeping the earlier product's blocks.
    EXPECT_FALSE(info.LoadFromDB(&conn, u8("PI_X"), &languages));
    EXPECT_EQ(info.UsedBlocks.Count(), 0);
    info.PITable = u8("Missing");
    // A missing table is reported as false, not thrown.
    EXPECT_FALSE(info.LoadFromDB(&conn, u8("PI_1"), &languages));
}

TEST_F(TenderBlocks, TranslationsLoadedTwiceHoldCurrentTextsOnce)
{
    TPITranslations texts;
    ASSERT_TRUE(texts.LoadFromDB(&conn, u8("TexteA"), u8("Kennung"), u8("AT_1"), &languages));
    ASSERT_EQ(texts.Count(), 2);
    // Calling the helper on an existing file only runs the statements given, here one UPDATE on
    // AT_1's German text.
    fs::test::makeSqliteFile(dir.path() + u8("/TxtTender.mdb"), {"UPDATE TexteA SET DE='{\\rtf1 Neu}' WHERE Kennung='AT_1'"});
    conn.close(); // read the changed file afresh
    ASSERT_TRUE(texts.LoadFromDB(&conn, u8("TexteA"), u8("Kennung"), u8("AT_1"), &languages));
    // Still two after the second load: loading replaces the entries instead of appending to them.
    EXPECT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts.GetTranslation(kGerman), u8("{\\rtf1 Neu}"));
    // A key equal to a column name matches no row, as in the block load cases.
    EXPECT_FALSE(texts.LoadFromDB(&conn, u8("TexteA"), u8("Kennung"), u8("Kennung"), &languages));
}

TEST(TenderBlockValues, AssignKeepsVersionAndRatioGuardsZeroWidth)
{
    TBlock source;
    source.Kennung = u8("K");
    source.Version = 7;
    source.TxtType = ttNoti;
    source.Pics.addItem().Filename = u8("x.png");
    TBlock copy;
    copy.SetPicTable(u8("PicContainer"));
    // Assign copies version, text type and pictures, but not the picture table that was set on the
    // target before.
    copy.Assign(source);
    EXPECT_EQ(copy.Version, 7);
    EXPECT_EQ(copy.TxtType, ttNoti);
    ASSERT_EQ(copy.Pics.Count(), 1);
    EXPECT_EQ(copy.PicTable(), u8("PicContainer")); // the copy keeps its own table

    TPic zero;
    zero.SetHeight(50);
    zero.SetRatio(true);
    // With width 0 the ratio cannot be derived from the sides, so it is set to 1.0 instead of
    // dividing by zero.
    EXPECT_DOUBLE_EQ(zero.FRatio, 1.0);
    TPic pic;
    pic.SetHeight(30);
    pic.SetWidth(60);
    pic.SetRatio(true); // ratio 0.5
    // The ratio is height over width (30 / 60). SetWidth then recomputes the height as width ×
    // ratio: 25 × 0.5 = 12.5.
    pic.SetWidth(25);   // height 12.5 rounds to even: 12
    EXPECT_EQ(pic.FHeight, 12);
    // SetHeight recomputes the width as height / ratio: 7 / 0.5 = 14.
    pic.SetHeight(7);   // width 14
    EXPECT_EQ(pic.FWidth, 14);

    EXPECT_EQ(TextTypeFromText(u8("AText")), ttTender);
    EXPECT_EQ(TextTypeFromText(u8("KBText")), ttSDesc);
    // The type names are matched with their case, so lower-case "atext" maps to ttNone.
    EXPECT_EQ(TextTypeFromText(u8("atext")), ttNone);
    EXPECT_EQ(TextTypeText(ttDesc), u8("BText"));
}

} // namespace
