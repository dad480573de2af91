// Text blocks written to a small text database and read back: every field, texts per language and
// pictures survive the round trip, a write that fails in the middle leaves the stored data as it
// was, and the list cursors walk as the preview expects.
#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "support/TestDb.h"
#include "texts/TenderBlocks.h"

#include "TenderTestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using tendertest::kEnglish;
using tendertest::kGerman;
using tendertest::u8;

// Like the read fixture, but the connection is opened for writing. The PicFile NOT NULL column
// makes a picture without a file name fail its insert. The old picture table stores the position
// as one text column.
class TenderBlocksWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u8("/");
        const std::string t = fs::test::text();
        tendertest::makeLanguageCatalogue(folder);
        // PicFile may not be NULL: a picture without a file name makes its insert fail, which is
        // how the tests break a write in the middle.
        fs::test::makeSqliteFile(folder + u8("TxtTender.mdb"),
            { tendertest::createTextTable(),
                "INSERT INTO TexteA VALUES "
                "('AT_1','Ventilator',0,-1,3,'AText','mk','{\\rtf1 Text}','2024-03-05 14:07','{\\rtf1 Text en}','')",
                "CREATE TABLE PicContainer (Kennung " + t + ", PicLvl INTEGER, PicFile " + t
                    + " NOT NULL, PicHeight INTEGER, PicWidth INTEGER, ShdwSize INTEGER, ShdwOffset INTEGER, "
                      "ShdwLengthOffset INTEGER, ShdwColor INTEGER, ShdwType INTEGER, Shadows "
                    + t + ", PicTop INTEGER, PicLeft INTEGER)",
                "INSERT INTO PicContainer VALUES "
                "('AT_1',1,'eins.png',10,20,0,0,0,0,0,NULL,11,12),"
                "('AT_1',2,'zwei.png',15,25,0,0,0,0,1,'spTop ',30,40)",
                "CREATE TABLE PicContainerOld (Kennung " + t + ", PicLvl INTEGER, PicFile " + t
                    + ", PicHeight INTEGER, PicWidth INTEGER, ShdwSize INTEGER, ShdwOffset INTEGER, "
                      "ShdwLengthOffset INTEGER, ShdwColor INTEGER, ShdwType INTEGER, Shadows "
                    + t + ", PicPos_de " + t + ")",
                tendertest::createProdInfoTable() });
        languages.setSource(folder);
        languages.setCatalog(u8("KFX.mdb"));
        ASSERT_TRUE(languages.LoadFromDB());
        // Copies the database settings and switches them to read-write before opening; every test
        // here writes.
        TDBConn settings = tendertest::textDatabase(folder);
        settings.Mode = dbmReadWrite;
        ASSERT_TRUE(OpenDBConn(&conn, settings));
    }

    TBlock block(const char* picTable = "PicContainer")
    {
        TBlock b;
        b.DBTable = u8("TexteA");
        b.SetPicTable(u8(picTable));
        return b;
    }

    // The load result is ignored. For a key with no row, the tests then check the block's empty
    // fields or use rows() instead.
    TBlock loaded(const char* key, const char* picTable = "PicContainer")
    {
        TBlock b = block(picTable);
        b.LoadFromDB(&conn, u8(key), &languages);
        return b;
    }

    /// Rows of a table holding the key, counted by the database.
    int rows(const char* table, const char* key)
    {
        // Gives -1 when the query does not open or yields no row; COUNT(*) returns a row even for
        // zero matches, so -1 signals a broken query, not an absent key.
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(
            u8("SELECT COUNT(*) AS N FROM ") + u8(table) + u8(" WHERE Kennung=") + QuoteForConnection(u8(key), &conn));
        q.Open();
        return q.isOpen() && q.hasCurrentRow() ? q.AsInteger(u8("N"), -1) : -1;
    }

    // Returns "<NULL>" for a NULL cell and "<no row>" when nothing matches. The order text is
    // appended as is, so with ORDER BY PicLvl the first row is level 1.
    QString cell(const char* table, const char* key, const char* column, const char* order = "")
    {
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(
            u8("SELECT * FROM ") + u8(table) + u8(" WHERE Kennung=") + QuoteForConnection(u8(key), &conn) + u8(order));
        q.Open();
        return q.isOpen() && q.hasCurrentRow() ? q.AsString(u8(column), u8("<NULL>")) : u8("<no row>");
    }

    // Fixed size and shadow values let a round trip compare every picture field, not only the file
    // name and position.
    static TPic pic(const char* file, int left, int top, TShadows sides, TShadowType shape)
    {
        TPic p;
        p.Filename = u8(file);
        p.FLeft = left;
        p.FTop = top;
        p.FWidth = 120;
        p.FHeight = 80;
        p.Shadows = sides;
        p.ShadowType = shape;
        p.ShadowSize = 6;
        p.ShadowOffset = 3;
        p.ShadowLengthOffset = 2;
        p.ShadowColor = 0x336699;
        return p;
    }

    QTemporaryDir dir;
    TWKListOfLanguages languages;
    TADOConnection conn;
};

void expectSamePics(const TPics& a, const TPics& b)
{
    // ASSERT returns from this helper only; the calling test goes on, but the items are not
    // compared when the counts differ.
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const TPic& x = a.getItem(i);
        const TPic& y = b.getItem(i);
        EXPECT_EQ(x.Filename, y.Filename) << i;
        EXPECT_EQ(QRect(x.FLeft, x.FTop, x.FWidth, x.FHeight), QRect(y.FLeft, y.FTop, y.FWidth, y.FHeight)) << i;
        EXPECT_EQ(x.Shadows, y.Shadows) << i;
        EXPECT_EQ(x.ShadowType, y.ShadowType) << i;
        EXPECT_EQ(x.ShadowSize, y.ShadowSize) << i;
        EXPECT_EQ(x.ShadowOffset, y.ShadowOffset) << i;
        EXPECT_EQ(x.ShadowLengthOffset, y.ShadowLengthOffset) << i;
        EXPECT_EQ(x.ShadowColor, y.ShadowColor) << i;
    }
}

TEST_F(TenderBlocksWrite, NewBlockReadsBackEqual)
{
    TBlock b = block();
    b.Kennung = u8("AT_NEU");
    b.Beschreibung = u8("Neuer Block äö");
    b.dontTranslate = true;
    b.ZubText = true;
    b.Version = 4;
    b.TxtType = ttDesc;
    b.EditBy = u8("jb");
    // The last field marks the entry as changed; only changed entries are written (see the
    // translation test below).
    b.Texte.Add({ u8("{\\rtf1 Neu \\u8804?}"), kGerman, 0, true });
    b.Texte.Add({ u8("{\\rtf1 New}"), kEnglish, 0, true });
    b.Pics.addItem() = pic("LNG_a.png", 300, 20, spTop | spRight, stRechtsfallend);
    b.Pics.addItem() = pic("b.png", 10, 200, TShadows(), stGerade);
    QString error;
    ASSERT_TRUE(b.SaveToDB(&conn, true, &languages, &error)) << error.toStdString();

    const TBlock r = loaded("AT_NEU");
    EXPECT_EQ(r.Beschreibung, b.Beschreibung);
    EXPECT_TRUE(r.dontTranslate);
    EXPECT_TRUE(r.ZubText);
    EXPECT_EQ(r.Version, 4);
    EXPECT_EQ(r.TxtType, ttDesc);
    EXPECT_EQ(r.EditBy, u8("jb"));
    EXPECT_EQ(r.Texte.GetTranslation(kGerman), u8("{\\rtf1 Neu \\u8804?}"));
    EXPECT_EQ(r.Texte.GetTranslation(kEnglish), u8("{\\rtf1 New}"));
    EXPECT_GT(r.Texte.getItem(0).ChangeDate, 45000.0); // stamped with the time of writing
    expectSamePics(r.Pics, b.Pics);
    // Stored forms: sides in the order top, bottom, left, right; levels from 1.
    EXPECT_EQ(cell("PicContainer", "AT_NEU", "Shadows", " ORDER BY PicLvl"), u8("spTop spRight "));
    // Levels are stored from 1 in list order, so the first picture gets level 1.
    EXPECT_EQ(cell("PicContainer", "AT_NEU", "PicLvl", " ORDER BY PicLvl"), u8("1"));
    EXPECT_EQ(cell("TexteA", "AT_NEU", "TextType"), u8("BText"));

    // Saved again with a picture less: the row is edited, not doubled, and the pictures replaced.
    TBlock again = loaded("AT_NEU");
    again.Beschreibung = u8("geändert");
    // Removes the first picture, so the remaining b.png must be stored alone, at level 1.
    again.Pics.Remove(again.Pics.GetItem(0));
    ASSERT_TRUE(again.SaveToDB(&conn, false, &languages, &error)) << error.toStdString();
    // The second save updates the existing row; a second insert would make this count 2.
    EXPECT_EQ(rows("TexteA", "AT_NEU"), 1);
    const TBlock r2 = loaded("AT_NEU");
    EXPECT_EQ(r2.Beschreibung, u8("geändert"));
    ASSERT_EQ(r2.Pics.Count(), 1);
    EXPECT_EQ(r2.Pics.getItem(0).Filename, u8("b.png"));
}

TEST_F(TenderBlocksWrite, FailureInTheMiddleLeavesTheStoredDataUnchanged)
{
    // One block: the row is written, then a picture insert fails.
    TBlock b = loaded("AT_1");
    ASSERT_EQ(b.Pics.Count(), 2);
    b.Beschreibung = u8("geändert");
    b.Pics.addItem() = pic("", 0, 0, TShadows(), stGerade); // no file name: refused by the table
    QString error;
    EXPECT_FALSE(b.SaveToDB(&conn, true, &languages, &error));
    EXPECT_FALSE(error.isEmpty());
    const TBlock after = loaded("AT_1");
    // The row update ran before the failing picture insert, yet the old description is back. The
    // whole save is undone, not just the pictures.
    EXPECT_EQ(after.Beschreibung, u8("Ventilator"));
    EXPECT_EQ(after.Texte.GetTranslation(kGerman), u8("{\\rtf1 Text}"));
    ASSERT_EQ(after.Pics.Count(), 2);
    // The two original pictures survive, so the old picture rows were not deleted before the
    // failed insert.
    EXPECT_EQ(after.Pics.getItem(1).Filename, u8("zwei.png"));

    // A list of blocks: the first is new and fine, the second fails; neither is stored.
    TBlocks list;
    list.DBTable = u8("TexteA");
    list.PicTable = u8("PicContainer");
    TBlock& first = list.addBlock();
    first.Kennung = u8("AT_A");
    first.Texte.Add({ u8("{\\rtf1 A}"), kGerman, 0, true });
    TBlock& second = list.addBlock();
    second.Kennung = u8("AT_1");
    second.Pics.addItem() = pic("", 0, 0, TShadows(), stGerade);
    // For this save, where the second block fails, the returned string is empty.
    EXPECT_EQ(list.SaveToDB(&conn, true, &languages, &error), QString());
    // AT_A was written without error as the first block, yet it is gone: the list is saved as one
    // unit.
    EXPECT_EQ(rows("TexteA", "AT_A"), 0);
    EXPECT_EQ(rows("PicContainer", "AT_1"), 2);

    // Pictures alone: the old ones stay when the new set cannot be written.
    TPics pics;
    pics.PicTable = u8("PicContainer");
    pics.addItem() = pic("neu.png", 1, 2, spLeft, stGerade);
    pics.addItem() = pic("", 0, 0, TShadows(), stGerade);
    // Writing a picture set replaces the key's pictures. Because the second insert fails, eins.png
    // and zwei.png must still be stored.
    EXPECT_FALSE(pics.SaveToDB(&conn, u8("AT_1"), &error));
    EXPECT_EQ(cell("PicContainer", "AT_1", "PicFile", " ORDER BY PicLvl"), u8("eins.png"));
    EXPECT_EQ(rows("PicContainer", "AT_1"), 2);
}

TEST_F(TenderBlocksWrite, OlderPictureTableKeepsPositionsAsText)
{
    TBlock b = block("PicContainerOld");
    b.Kennung = u8("AT_ALT");
    b.Pics.addItem() = pic("alt.png", 120, 35, spBottom, stVerkleinern);
    QString error;
    ASSERT_TRUE(b.SaveToDB(&conn, true, &languages, &error)) << error.toStdString();
    // In the old layout, the left and top positions are written together into PicPos_de as
    // "left/top".
    EXPECT_EQ(cell("PicContainerOld", "AT_ALT", "PicPos_de"), u8("120/35"));
    // Reading the old layout back must give the same shadows and sizes as the current layout does.
    expectSamePics(loaded("AT_ALT", "PicContainerOld").Pics, b.Pics);
}

TEST_F(TenderBlocksWrite, ProductInformationWithItsBlocks)
{
    TProductInfo pi;
    pi.PITable = u8("ProdInfo");
    pi.SetBlockTable(u8("TexteA"));
    pi.SetPicTable(u8("PicContainer"));
    pi.Kennung = u8("PI_NEU");
    pi.Beschreibung = u8("Produktinfo");
    pi.Version = 2;
    pi.TitleBlock.Kennung = u8("T_1");
    pi.TitleBlock.Texte.Add({ u8("{\\rtf1 Titel}"), kGerman, 0, true });
    pi.ContentBlock.Kennung = u8("C_1");
    pi.ContentBlock.Texte.Add({ u8("{\\rtf1 Inhalt}"), kGerman, 0, true });
    for (const char* key : { "U_1", "U_2" }) {
        TBlock& u = pi.UsedBlocks.addBlock();
        u.Kennung = u8(key);
        u.Texte.Add({ u8("{\\rtf1 ") + u8(key) + u8("}"), kGerman, 0, true });
    }
    pi.UsedBlocks.getItem(1).Pics.addItem() = pic("u2.png", 5, 6, spRight, stLinksfallend);
    QString error;
    // Title, content and every used block are written with the product row in this one call.
    ASSERT_TRUE(pi.SaveToDB(&conn, false, true, &languages, &error)) << error.toStdString();

    TProductInfo r;
    r.PITable = u8("ProdInfo");
    r.SetBlockTable(u8("TexteA"));
    r.SetPicTable(u8("PicContainer"));
    ASSERT_TRUE(r.LoadFromDB(&conn, u8("PI_NEU"), &languages));
    EXPECT_EQ(r.Beschreibung, u8("Produktinfo"));
    EXPECT_EQ(r.Version, 2);
    EXPECT_EQ(r.TitleBlock.Texte.GetTranslation(kGerman), u8("{\\rtf1 Titel}"));
    EXPECT_EQ(r.ContentBlock.Texte.GetTranslation(kGerman), u8("{\\rtf1 Inhalt}"));
    EXPECT_EQ(r.UsedBlocks.GetKennungList(), u8("U_1 U_2"));
    ASSERT_EQ(r.UsedBlocks.Count(), 2);
    expectSamePics(r.UsedBlocks.getItem(1).Pics, pi.UsedBlocks.getItem(1).Pics);

    // Removing it removes the row and every block it names.
    ASSERT_TRUE(r.RemoveFromDB(&conn, &error)) << error.toStdString();
    for (const char* key : { "T_1", "C_1", "U_1", "U_2" })
        EXPECT_EQ(rows("TexteA", key), 0) << key;
    // U_2's picture goes with its block.
    EXPECT_EQ(rows("PicContainer", "U_2"), 0);
    EXPECT_EQ(rows("ProdInfo", "PI_NEU"), 0);
}

TEST_F(TenderBlocksWrite, TranslationsWriteOnlyChangedEntries)
{
    TPITranslations texts;
    texts.Add({ u8("{\\rtf1 neu}"), kGerman, 0, true });
    texts.Add({ u8("{\\rtf1 im Speicher}"), kEnglish, 0, false }); // not changed: the stored text stays
    QString error;
    ASSERT_TRUE(texts.SaveToDB(&conn, u8("TexteA"), u8("Kennung"), u8("AT_1"), &languages, &error))
        << error.toStdString();
    // After the save, FTransID holds the key that was written.
    EXPECT_EQ(texts.FTransID, u8("AT_1"));
    EXPECT_EQ(cell("TexteA", "AT_1", "DE"), u8("{\\rtf1 neu}"));
    // The English entry was not marked changed, so the stored English text stays and the in-memory
    // one is not written.
    EXPECT_EQ(cell("TexteA", "AT_1", "EN"), u8("{\\rtf1 Text en}"));
    // A key without a row gets one.
    ASSERT_TRUE(texts.SaveToDB(&conn, u8("TexteA"), u8("Kennung"), u8("AT_X"), &languages, &error));
    EXPECT_EQ(cell("TexteA", "AT_X", "DE"), u8("{\\rtf1 neu}"));
    // An empty key is refused instead of creating a row without a key.
    EXPECT_FALSE(texts.SaveToDB(&conn, u8("TexteA"), u8("Kennung"), QString(), &languages, &error));
}

TEST_F(TenderBlocksWrite, RemovingABlockRemovesItsPictures)
{
    TBlock b = loaded("AT_1");
    QString error;
    ASSERT_TRUE(b.RemoveFromDB(&conn, &error)) << error.toStdString();
    // After removal the block's key is cleared as well as its rows.
    EXPECT_EQ(b.Kennung, QString());
    EXPECT_EQ(rows("TexteA", "AT_1"), 0);
    EXPECT_EQ(rows("PicContainer", "AT_1"), 0);
}

TEST(TextBlockCursors, WalksAsTable)
{
    TPics pics;
    EXPECT_EQ(pics.First(), nullptr);
    // An empty list has no current item: First returns nullptr and the cursor is -1.
    EXPECT_EQ(pics.Index, -1);
    for (const char* f : { "a", "b", "c" })
        pics.addItem().Filename = QString::fromUtf8(f);
    // Each step: the file under the cursor after the step ("" for none) and the cursor.
    struct Step {
        const char* op;
        const char* file;
        int index;
    };
    // TPics' cursor stops at Count (3) after the last item and at -1 before the first. Previous
    // from 3 returns the last item again.
    const Step steps[] = { { "first", "a", 0 }, { "next", "b", 1 }, { "next", "c", 2 }, { "next", "", 3 },
        { "next", "", 3 }, { "previous", "c", 2 }, { "first", "a", 0 }, { "previous", "", -1 }, { "previous", "", -1 },
        { "last", "c", 2 } };
    for (const Step& s : steps) {
        const std::string op = s.op;
        TPic* p = op == "first" ? pics.First()
            : op == "last"      ? pics.Last()
            : op == "next"      ? pics.Next()
                                : pics.Previous();
        EXPECT_EQ(p ? p->Filename : QString(), QString::fromUtf8(s.file)) << op;
        EXPECT_EQ(pics.Index, s.index) << op;
    }

    // The texts' cursor: Add moves it, and stepping out at either end sets -1.
    TPITranslations texts;
    texts.Add({ QString::fromUtf8("x"), 1031, 0, false });
    EXPECT_EQ(texts.FIndex, 0);
    texts.Add({ QString::fromUtf8("y"), 1033, 0, false });
    EXPECT_EQ(texts.FIndex, 1);
    // Unlike TPics, stepping past the end of the texts sets the cursor to -1, not to Count.
    EXPECT_EQ(texts.Next(), nullptr);
    EXPECT_EQ(texts.FIndex, -1);
    EXPECT_EQ(texts.Last()->Text, QString::fromUtf8("y"));
    EXPECT_EQ(texts.First()->Text, QString::fromUtf8("x"));
    // First sets the cursor to 0; Previous from there sets it to -1 and returns nullptr.
    EXPECT_EQ(texts.Previous(), nullptr);
    EXPECT_EQ(texts.FIndex, -1);

    // Separator frames keep their rectangles.
    TShapeList shapes;
    // AddItem returns a reference to the new rectangle, which is assigned in place.
    shapes.AddItem() = QRect(0, 120, 700, 2);
    EXPECT_EQ(shapes.getItem(0), QRect(0, 120, 700, 2));
    EXPECT_EQ(*shapes.First(), QRect(0, 120, 700, 2));
}

TEST(TextBlockShadows, StoredFormsAsTable)
{
    const struct {
        TShadows sides;
        const char* text;
    } cases[] = { { TShadows(), "" }, { spLeft | spRight | spTop | spBottom, "spTop spBottom spLeft spRight " },
        { spRight | spBottom, "spBottom spRight " } };
    for (const auto& c : cases)
        EXPECT_EQ(ShadowsText(c.sides), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(ShadowTypeFromInt(3), stLinksfallend);
    EXPECT_EQ(ShadowTypeFromInt(4), stRechtsfallend);
    // Any number other than the known ones, such as 5 or -1, maps to stVergrößern.
    EXPECT_EQ(ShadowTypeFromInt(5), stVergrößern);
    EXPECT_EQ(ShadowTypeFromInt(-1), stVergrößern);
}

} // namespace
