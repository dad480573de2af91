// The article search on the generated sample catalogue. Expected hits were read off the sample's
// tables by hand (variant rows, their fan types' release codes, archive flags and makers); the
// comments say why each article is or is not a hit.
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

using sampletest::CatalogueFolder;

void connect(TKesvan& k, const CatalogueFolder& f)
{
    sampletest::connectReadOnly(k, f);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

QStringList articles(const TKesvan& k)
{
    QStringList out;
    for (int i = 0; i < k.DFResults->Count(); ++i)
        out.append(k.DFResults->GetItem(i)->ArtNr);
    out.sort();
    return out;
}

struct ArticleSearch : ::testing::Test {
    TKesvan k;
    void SetUp() override { connect(k, sampletest::smallSample()); }
};

TEST(ArticleSearchPattern, StarsAndTrailingPercent)
{
    EXPECT_EQ(SearchPattern(QStringLiteral("EC*40")), QStringLiteral("EC%40%"));
    EXPECT_EQ(SearchPattern(QString()), QStringLiteral("%"));
    EXPECT_EQ(SearchPattern(QStringLiteral("O'F\"")), QStringLiteral("O'F\"%"));
}

TEST_F(ArticleSearch, FansByNameFindReleasedVariantsOnly)
{
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE"), 0)) << k.SearchError().toStdString();
    // RKE 250: 100001, 100002; RKE 400: 100003, 100004 (100005 has variant code DEM); RKE 355:
    // 100030, 100031 (archived types are found by name); RKE 450 has the type code DEM; the RKE
    // 500 variants are named "Bezeichnung" and "Typanzeige ..."; RKE 310 has no variants.
    EXPECT_EQ(articles(k),
        QStringList({ QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("100003"),
            QStringLiteral("100004"), QStringLiteral("100030"), QStringLiteral("100031") }));
    EXPECT_FALSE(k.MyADOCom()->Connected());

    // Both codes release the special version too (umlaut in the search text).
    k.SetFixedActiveCode(QStringLiteral("TAR DEM"));
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("rke 400-3ec sonderausführ"), 0));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("100005") }));
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE 400-3EC SONDERAUSFÜHR"), 0));
    EXPECT_TRUE(articles(k).isEmpty()) << "variant code DEM is not released by TAR";

    // The star stands for any text.
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKN*6-polig"), 0));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("100014"), QStringLiteral("100017") }));
}

TEST_F(ArticleSearch, QuotesInSearchTextsAreValuesNotSql)
{
    for (const char* text : { "x\" OR \"1\"=\"1", "x' OR '1'='1", "\"", "'", "%\") OR (1=1) OR (\"" }) {
        ASSERT_TRUE(k.FindFansByName(QString::fromUtf8(text), 0)) << text;
        EXPECT_EQ(k.DFResults->Count(), 0) << text;
        ASSERT_TRUE(k.FindAccByName(QString::fromUtf8(text), QStringLiteral("de"), true)) << text;
        EXPECT_EQ(k.DFResults->Count(), 0) << text;
    }
    // Article numbers holding an apostrophe and a double quote are found, and nothing else.
    ASSERT_TRUE(k.FindAccByArtNo(QStringLiteral("O'FLEX"), false));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("O'FLEX-400") }));
    ASSERT_TRUE(k.FindAccByArtNo(QStringLiteral("FS-400\""), false));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("FS-400\"") }));
    ASSERT_TRUE(k.FindAccs(QStringLiteral("O'F*400"), QString(), QString()));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("O'FLEX-400") }));
}

TEST_F(ArticleSearch, AccessoriesByTranslatedName)
{
    // "Türkontakt" is the German text of TLS-TK, "Door contact" its English one; letter case and
    // umlauts compare as the catalogue does.
    ASSERT_TRUE(k.FindAccByName(QStringLiteral("TÜRKONT"), QString(), false)) << k.SearchError().toStdString();
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("TLS-TK") }));
    ASSERT_TRUE(k.FindAccByName(QStringLiteral("door"), QStringLiteral("en"), false));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("TLS-TK") }));
    ASSERT_TRUE(k.FindAccByName(QStringLiteral("door"), QStringLiteral("de"), false));
    EXPECT_TRUE(articles(k).isEmpty());
    // The text key itself matches too.
    ASSERT_TRUE(k.FindAccByName(QStringLiteral("$T_Acc_TLSTK"), QStringLiteral("de"), false));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("TLS-TK") }));

    ASSERT_TRUE(k.FindAccs(QStringLiteral("SG-4"), QStringLiteral("schutz"), QStringLiteral("de")));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("SG-400"), QStringLiteral("SG-450") }));
    const TDFResult* sg = k.DFResults->GetItem(0);
    EXPECT_EQ(sg->maxOrderCount, 50);
    EXPECT_TRUE(sg->CanDiscount);
    // The sample gives these grilles 150 %; the search passes the catalogue value on unchanged.
    EXPECT_DOUBLE_EQ(sg->maxDiscount, 150.0);
    EXPECT_EQ(sg->ShortDes, QStringLiteral("KB_ACC_SG"));
    EXPECT_EQ(sg->CatPic, QStringLiteral("acc_sg.png"));
    EXPECT_DOUBLE_EQ(sg->Preis, 0.0) << "no currency: no price";
    // The guard grilles' documents, in "Show_Pos" order.
    ASSERT_EQ(sg->AddFiles.Count(), 2);
    EXPECT_EQ(sg->AddFiles.GetItem(0)->FileName, QStringLiteral("SG_Datenblatt.pdf"));
    EXPECT_EQ(sg->AddFiles.GetItem(1)->FileName, QStringLiteral("SG_Zertifikat.pdf"));

    ASSERT_TRUE(k.FindAccs(QString(), QString(), QString()));
    EXPECT_EQ(k.DFResults->Count(), 0);
}

TEST_F(ArticleSearch, LanguageColumnMustBeOneOfTheTable)
{
    ASSERT_TRUE(k.FindAccByName(QStringLiteral("Schutz"), QStringLiteral("de"), false));
    ASSERT_GT(k.DFResults->Count(), 0);
    for (const char* lang : { "fr", "de] OR 1=1 OR [de", "de) OR (1=1", "Artikelnummer" }) {
        EXPECT_FALSE(k.FindAccByName(QStringLiteral("Schutz"), QString::fromUtf8(lang), false)) << lang;
        EXPECT_EQ(k.DFResults->Count(), 0) << lang;
        EXPECT_FALSE(k.SearchError().isEmpty());
        EXPECT_FALSE(k.FindAccs(QString(), QStringLiteral("Schutz"), QString::fromUtf8(lang))) << lang;
    }
    // Without a name the language column is not used.
    EXPECT_TRUE(k.FindAccs(QStringLiteral("SG-2"), QString(), QStringLiteral("fr")));
}

TEST_F(ArticleSearch, FanHitFields)
{
    ASSERT_TRUE(k.FindFansByArtNo(QStringLiteral("100012"), 0));
    ASSERT_EQ(k.DFResults->Count(), 1);
    const TDFResult* r = k.DFResults->GetItem(0);
    EXPECT_EQ(r->vTyp, QStringLiteral("RKN 400"));
    EXPECT_EQ(r->Frequency, QStringLiteral("50Hz"));
    EXPECT_EQ(r->MotorID, 12);
    EXPECT_EQ(r->MainCat, 4);
    EXPECT_EQ(r->SubCat, 1);
    EXPECT_EQ(r->SerieID, 1);
    EXPECT_EQ(r->Bezeichnung, QStringLiteral("RKN 400 0.37 kW 4-polig"));
    EXPECT_EQ(r->LangID, QStringLiteral("$T_Var_RKN"));
    EXPECT_EQ(r->FanSeries, QStringLiteral("Radialventilatoren mit Normmotor"));
    EXPECT_EQ(r->MotorType, QStringLiteral("IEC"));
    EXPECT_EQ(r->MotNennleistung.toDouble(), 0.37);
    EXPECT_EQ(r->AccType, QStringLiteral("Ventilator"));
    EXPECT_EQ(r->ProduktInfo, QStringLiteral("PI_RKN"));
    EXPECT_TRUE(r->BAPDF.isEmpty()) << "only the search by name reads the documents";
    // The generator's sizes for a 400 mm fan: weight 20 kg × (400/400)^2.5 = 20 kg; article
    // width 1.3 × 400 = 520 mm, depth 0.6 × 400 = 240 mm.
    EXPECT_DOUBLE_EQ(r->Gewicht, 20.0);
    EXPECT_DOUBLE_EQ(r->Breite, 520.0);
    EXPECT_DOUBLE_EQ(r->Tiefe, 240.0);
    EXPECT_EQ(r->maxOrderCount, 20);
    EXPECT_DOUBLE_EQ(r->maxDiscount, 35.0);
    EXPECT_DOUBLE_EQ(r->Preis, 0.0);
    // Type files "AF_RKN" (two rows of "Add_Files") come first, then the five documents of the
    // second key "AFD_DOKU" that the sample gives every type without one of its own.
    ASSERT_EQ(r->AddFiles.Count(), 7);
    EXPECT_EQ(r->AddFiles.GetItem(0)->FileName, QStringLiteral("DB_RKN.pdf"));

    // With a currency the hit carries the article's price.
    k.CreateCurrencies();
    ASSERT_TRUE(k.FindFansByArtNo(QStringLiteral("100012"), 0));
    const auto price = sampletest::rows(sampletest::smallSample(),
        "SELECT Preis FROM Artikel WHERE Artikelnummer=\"100012\"", { QStringLiteral("Preis") });
    ASSERT_EQ(price.size(), 1u);
    EXPECT_DOUBLE_EQ(k.DFResults->GetItem(0)->Preis, price[0][0].toDouble());
    EXPECT_GT(k.DFResults->GetItem(0)->Preis, 0.0);
}

TEST_F(ArticleSearch, FanFilesByNameWithDocuments)
{
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE 400-3EC mit"), 0));
    ASSERT_EQ(k.DFResults->Count(), 1);
    const TDFResult* r = k.DFResults->GetItem(0);
    EXPECT_FALSE(r->BAPDF.isEmpty());
    // "zusätze_rke400" names the rows keyed "ZUSÄTZE_RKE400" (letter case ignored): three in
    // "Show_Pos" order; then the inline file of ZusatzDL2.
    ASSERT_EQ(r->AddFiles.Count(), 4);
    EXPECT_EQ(r->AddFiles.GetItem(0)->FileName, QStringLiteral("RKE400-3EC_Montage.pdf"));
    EXPECT_EQ(r->AddFiles.GetItem(1)->FileName, QStringLiteral("Zertifikat_Lüftung.pdf"));
    EXPECT_EQ(r->AddFiles.GetItem(2)->FileName, QStringLiteral("RKE400-3EC.stp"));
    EXPECT_EQ(r->AddFiles.GetItem(3)->FileName, QStringLiteral("RKE400_Montage.pdf"));
}

TEST_F(ArticleSearch, FindFansLeavesArchivedTypesOut)
{
    // 100030 and 100031 belong to the archived RKE 355, 100034 and 100035 to RKE 500 (100032
    // and 100033 to RKE 450, whose type code is DEM).
    ASSERT_TRUE(k.FindFansByArtNo(QStringLiteral("10003"), 0));
    EXPECT_EQ(articles(k),
        QStringList({ QStringLiteral("100030"), QStringLiteral("100031"), QStringLiteral("100034"),
            QStringLiteral("100035") }));
    ASSERT_TRUE(k.FindFans(QStringLiteral("10003"), QString()));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("100034"), QStringLiteral("100035") }));
    ASSERT_TRUE(k.FindFans(QStringLiteral("1000"), QStringLiteral("RKN 315")));
    EXPECT_EQ(
        articles(k), QStringList({ QStringLiteral("100015"), QStringLiteral("100016"), QStringLiteral("100017") }));
    k.DFResults->AddItem();
    ASSERT_TRUE(k.FindFans(QString(), QString()));
    EXPECT_EQ(k.DFResults->Count(), 0);
}

TEST_F(ArticleSearch, ContainmentAmcaAndExcludedCategories)
{
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("AXA"), 2));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("100010"), QStringLiteral("100011") }));
    EXPECT_TRUE(k.DFResults->GetItem(0)->ExFan);
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE"), 2));
    EXPECT_TRUE(articles(k).isEmpty());

    k.SetExcludedCats(QStringLiteral("4.1"));
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RK*0"), 0));
    for (const QString& a : articles(k))
        EXPECT_FALSE(a >= QStringLiteral("100012") && a <= QStringLiteral("100017")) << a.toStdString();
    EXPECT_TRUE(articles(k).contains(QStringLiteral("100018"))) << "the belt drive lies in 4.2";
}

TEST(ArticleSearchEdited, ErPStateAndMakerRelease)
{
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy,
        { "UPDATE Nenndaten SET ERP_Status=2 WHERE Kennung=\"ND_RKE 250-1EC_5060\"",
            "UPDATE Motor_Kennungen SET Freigabe=0 WHERE Herst_Kennung=12",
            "UPDATE ZubDoku SET KBText_Kennung=NULL, Breite=0.5 WHERE ArtNo=\"O'FLEX-400\"" });
    TKesvan k;
    connect(k, *copy);
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE 250"), 0));
    EXPECT_EQ(k.DFResults->Count(), 2);
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKE 250"), 1));
    EXPECT_EQ(k.DFResults->Count(), 0) << "ErP state 2 with containment 1";
    // Maker 12 is no longer released; maker 105 still is.
    ASSERT_TRUE(k.FindFansByName(QStringLiteral("RKN"), 0));
    EXPECT_EQ(
        articles(k), QStringList({ QStringLiteral("100015"), QStringLiteral("100016"), QStringLiteral("100017") }));

    // An accessory without short text and files: only with InclEmpty; its 0.5 mm width reads 0.
    ASSERT_TRUE(k.FindAccByArtNo(QStringLiteral("O'FLEX"), false));
    EXPECT_EQ(k.DFResults->Count(), 0);
    ASSERT_TRUE(k.FindAccByArtNo(QStringLiteral("O'FLEX"), true));
    ASSERT_EQ(k.DFResults->Count(), 1);
    EXPECT_DOUBLE_EQ(k.DFResults->GetItem(0)->Breite, 0.0);
    ASSERT_TRUE(k.FindAccs(QStringLiteral("O'FLEX"), QString(), QString()));
    EXPECT_EQ(k.DFResults->Count(), 0);
}

TEST(ArticleSearchEdited, CatalogueWithoutVariantReleaseCodes)
{
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy, { "ALTER TABLE Varianten DROP COLUMN Var_FreigabeCodes" });
    TKesvan k;
    connect(k, *copy);
    ASSERT_TRUE(k.FindFansByArtNo(QStringLiteral("10000"), 0)) << k.SearchError().toStdString();
    // Without the variant codes the special version 100005 is found as well.
    EXPECT_TRUE(articles(k).contains(QStringLiteral("100005")));
}

TEST_F(ArticleSearch, WiringDiagrams)
{
    // The sample's wiring diagrams have neither short text nor files.
    ASSERT_TRUE(k.FindWDByNo(QStringLiteral("SB-EC"), true));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("SB-EC1"), QStringLiteral("SB-EC3") }));
    for (int i = 0; i < k.DFResults->Count(); ++i)
        EXPECT_EQ(k.DFResults->GetItem(i)->maxOrderCount, -1);
    ASSERT_TRUE(k.FindWDByNo(QStringLiteral("SB-EC"), false));
    EXPECT_EQ(k.DFResults->Count(), 0);
    ASSERT_TRUE(k.FindWDByMot(QStringLiteral("ac*~"), true));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("SB-AC1"), QStringLiteral("SB-AC3") }));
    ASSERT_TRUE(k.FindWDByNo(QStringLiteral("SG-"), true));
    EXPECT_EQ(k.DFResults->Count(), 0) << "accessories are no wiring diagrams";
    ASSERT_TRUE(k.FindWDs(QStringLiteral("SB"), QString()));
    EXPECT_EQ(k.DFResults->Count(), 0);
}

TEST(ArticleSearchEdited, WiringDiagramsWithShortText)
{
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy, { "UPDATE ZubDoku SET KBText_Kennung=\"KB_SB\" WHERE ArtNo LIKE \"SB-%\"" });
    TKesvan k;
    connect(k, *copy);
    ASSERT_TRUE(k.FindWDs(QStringLiteral("SB"), QStringLiteral("IEC")));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("SB-IEC") }));
    ASSERT_TRUE(k.FindWDs(QString(), QStringLiteral("EC")));
    EXPECT_EQ(articles(k), QStringList({ QStringLiteral("SB-EC1"), QStringLiteral("SB-EC3") }));
}

TEST(ArticleSearchFailure, ClosedCatalogueAndBadReleaseCode)
{
    TKesvan closed;
    closed.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    closed.SetSource(QStringLiteral("/nonexistent/"));
    closed.SetCatalog(QStringLiteral("KFX.mdb"));
    closed.DFResults->AddItem();
    EXPECT_FALSE(closed.FindFansByName(QStringLiteral("RKE"), 0));
    EXPECT_EQ(closed.DFResults->Count(), 0);
    EXPECT_FALSE(closed.SearchError().isEmpty());

    TKesvan k;
    connect(k, sampletest::smallSample());
    k.SetFixedActiveCode(QStringLiteral("TAR\" OR \"\"=\""));
    EXPECT_FALSE(k.FindAccByArtNo(QStringLiteral("SG"), true));
    EXPECT_FALSE(k.FindFans(QStringLiteral("1"), QString()));
}

TEST(ArticleSearchResults, CopiesAreComplete)
{
    TDFResults a;
    TDFResult* r = a.AddItem();
    r->ArtNr = QStringLiteral("100010");
    r->ExFan = true;
    r->CanDiscount = true;
    r->maxDiscount = 35;
    r->Breite = 520;
    r->AddFiles.AddItem()->FileName = QStringLiteral("DB.pdf");
    TDFResults b;
    b.AddItem();
    b.AddItem();
    b.Assign(a);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetItem(0)->ArtNr, QStringLiteral("100010"));
    EXPECT_TRUE(b.GetItem(0)->ExFan);
    EXPECT_TRUE(b.GetItem(0)->CanDiscount);
    EXPECT_DOUBLE_EQ(b.GetItem(0)->maxDiscount, 35.0);
    ASSERT_EQ(b.GetItem(0)->AddFiles.Count(), 1);
    EXPECT_NE(b.GetItem(0)->AddFiles.GetItem(0), r->AddFiles.GetItem(0)) << "deep copy";
}

} // namespace
