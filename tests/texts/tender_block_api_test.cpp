// The block editing calls on the sample's tender-text database: reloading by the kept key, setting
// and marking translations, and the list setters that hand a table to every block, with a save
// that fails half way leaving the database as it was.
#include "texts/TenderBlocks.h"

#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "samplegen/SampleGen.h"
#include "support/AccessConnection.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

constexpr quint16 kGerman = 1031;
constexpr quint16 kEnglish = 1033;

class SampleBlockApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error)) << error.toStdString();
        const QString source = dir.path() + u8("/Source/");
        languages.setSource(source);
        languages.setCatalog(u8("KFX.mdb"));
        ASSERT_TRUE(languages.LoadFromDB());
        TDBConn settings = fs::test::accessConnection(source, "TxtTender.mdb");
        settings.Mode = dbmReadWrite;
        ASSERT_TRUE(OpenDBConn(&conn, settings));
    }

    QString cell(const char* key, const char* column)
    {
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(u8("SELECT * FROM TexteA WHERE Kennung=") + QuoteForConnection(u8(key), &conn));
        q.Open();
        return q.isOpen() && q.hasCurrentRow() ? q.AsString(u8(column), u8("<NULL>")) : u8("<no row>");
    }

    int pictureRows(const char* key)
    {
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(u8("SELECT COUNT(*) AS N FROM PicContainer WHERE Kennung=") + QuoteForConnection(u8(key), &conn));
        q.Open();
        return q.isOpen() && q.hasCurrentRow() ? q.AsInteger(u8("N"), -1) : -1;
    }

    QTemporaryDir dir;
    TWKListOfLanguages languages;
    TADOConnection conn;
};

TEST_F(SampleBlockApi, TranslationCallsAndReload)
{
    TBlock block;
    block.DBTable = u8("TexteA");
    block.SetPicTable(u8("PicContainer"));
    ASSERT_TRUE(block.LoadFromDB(&conn, u8("AT_NUR_EN"), &languages));
    // One entry per known language, the German one empty.
    EXPECT_TRUE(block.Texte.LanguageExists(kGerman));
    EXPECT_TRUE(block.Texte.LanguageExists(kEnglish));
    EXPECT_FALSE(block.Texte.LanguageExists(1036));
    ASSERT_EQ(block.Texte.Count(), 2);

    // The existing entry takes the text; a new language gets a new entry.
    const fs::TDateTime before = fs::toDateTimeNumber(QDateTime::currentDateTime().addSecs(-1));
    block.Texte.SetTranslation(u8("{\\rtf1 Nur deutsch}"), kGerman);
    block.Texte.SetTranslation(u8("{\\rtf1 Fran\\'e7ais}"), 1036);
    ASSERT_EQ(block.Texte.Count(), 3);
    EXPECT_EQ(block.Texte.FIndex, 2);
    EXPECT_EQ(block.Texte.GetTranslation(kGerman), u8("{\\rtf1 Nur deutsch}"));
    EXPECT_TRUE(block.Texte.LanguageExists(1036));
    for (int i = 0; i < block.Texte.Count(); ++i) {
        const TPITranslate& t = block.Texte.getItem(i);
        EXPECT_EQ(t.Changed, t.Language != kEnglish) << t.Language;
        if (t.Changed) {
            EXPECT_GE(t.ChangeDate, before) << t.Language;
        }
    }
    // Every entry with a text becomes changed; an empty one stays as it is.
    block.Texte.SetTranslation(QString(), 1036);
    block.Texte.getItem(2).Changed = false;
    block.Texte.SetAllChanged();
    EXPECT_TRUE(block.Texte.getItem(0).Changed);
    EXPECT_TRUE(block.Texte.getItem(1).Changed);
    EXPECT_FALSE(block.Texte.getItem(2).Changed);

    // Reloading reads the stored block again by the key it holds: the edits are gone.
    block.Beschreibung = u8("bearbeitet");
    ASSERT_TRUE(block.ReloadFromDB(&conn, &languages));
    EXPECT_EQ(block.Kennung, u8("AT_NUR_EN"));
    EXPECT_EQ(block.Beschreibung, u8("Nur englisch"));
    EXPECT_EQ(block.Texte.Count(), 2);
    EXPECT_EQ(block.Texte.GetTranslation(kGerman), QString());
    EXPECT_FALSE(block.Texte.getItem(1).Changed);
    // Without a key there is nothing to reload.
    TBlock empty;
    empty.DBTable = u8("TexteA");
    EXPECT_FALSE(empty.ReloadFromDB(&conn, &languages));
}

TEST_F(SampleBlockApi, ListSettersReachEveryBlockAndAFailedSaveChangesNothing)
{
    TBlocks list;
    list.SetDBTable(u8("TexteA"));
    list.SetPicTable(u8("PicContainer"));
    ASSERT_TRUE(list.LoadFromDB(&conn, u8("AT_RKE AT_TLS"), &languages));
    ASSERT_EQ(list.Count(), 2);
    const QString storedRke = cell("AT_RKE", "DE");
    const QString storedTls = cell("AT_TLS", "DE");
    const QString storedTlsDate = cell("AT_TLS", "DE_Date");
    const QString storedRkeFlag = cell("AT_RKE", "dontTranslate");
    ASSERT_FALSE(storedRke.isEmpty());

    // The cursor stands on the second block; the setters keep it there.
    list.First();
    list.Next();
    ASSERT_EQ(list.Index, 1);
    list.SetdontTranslate(true);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_TRUE(list.getItem(i).dontTranslate) << i;

    // Both texts edited; then a picture table that does not exist is handed to every block: the
    // first block's row is written before its pictures fail, so the save stops half way.
    list.getItem(0).Texte.SetTranslation(u8("{\\rtf1 RKE neu}"), kGerman);
    list.getItem(1).Texte.SetTranslation(u8("{\\rtf1 TLS neu}"), kGerman);
    list.SetPicTable(u8("PicContainerFehlt"));
    EXPECT_EQ(list.Index, 1);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.getItem(i).PicTable(), u8("PicContainerFehlt")) << i;
    QString error;
    EXPECT_EQ(list.SaveToDB(&conn, false, &languages, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(cell("AT_RKE", "DE"), storedRke);
    EXPECT_EQ(cell("AT_TLS", "DE"), storedTls);
    EXPECT_EQ(cell("AT_RKE", "dontTranslate"), storedRkeFlag);
    EXPECT_EQ(pictureRows("AT_RKE"), 3);
    EXPECT_EQ(pictureRows("AT_TLS"), 1);

    // The right picture table handed back: the save goes through, the pictures stay.
    list.SetPicTable(u8("PicContainer"));
    ASSERT_EQ(list.SaveToDB(&conn, false, &languages, &error), u8("AT_RKE AT_TLS")) << error.toStdString();
    EXPECT_EQ(cell("AT_RKE", "DE"), u8("{\\rtf1 RKE neu}"));
    EXPECT_EQ(cell("AT_TLS", "DE"), u8("{\\rtf1 TLS neu}"));
    EXPECT_NE(cell("AT_TLS", "DE_Date"), storedTlsDate);
    EXPECT_EQ(pictureRows("AT_RKE"), 3);

    // A text table handed to the list reaches every block: with a missing one nothing is written.
    list.getItem(0).Texte.SetTranslation(u8("{\\rtf1 noch einmal}"), kGerman);
    list.SetDBTable(u8("TexteFehlt"));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.getItem(i).DBTable, u8("TexteFehlt")) << i;
    EXPECT_EQ(list.SaveToDB(&conn, false, &languages, &error), QString());
    EXPECT_EQ(cell("AT_RKE", "DE"), u8("{\\rtf1 RKE neu}"));
}

TEST(BlockListSetters, ProductInformationHandsItsTablesAndFlagOn)
{
    TProductInfo pi;
    TBlock& used = pi.UsedBlocks.addBlock();
    pi.SetBlockTable(u8("TexteB"));
    pi.SetPicTable(u8("PicB"));
    pi.SetdontTranslate(true);
    for (const TBlock* b : {&pi.TitleBlock, &pi.ContentBlock, &used}) {
        EXPECT_EQ(b->DBTable, u8("TexteB"));
        EXPECT_EQ(b->PicTable(), u8("PicB"));
        EXPECT_TRUE(b->dontTranslate);
    }
    EXPECT_EQ(pi.UsedBlocks.DBTable, u8("TexteB"));
    EXPECT_TRUE(pi.UsedBlocks.dontTranslate);
}

} // namespace
