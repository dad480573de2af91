// Per-variant loaders on the sample catalogue: accessory keys and the motor accessory, a fan
// grid's accessories with its kits, fan articles, drawing texts; the component's first selection
// reading them once, and the motor preselection during the list load.
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "variant_context.h"

#include <gtest/gtest.h>

namespace {

QStringList artNos(const TAccessoryList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.GetItem(i)->ArtNo);
    return out;
}

TEST(VariantLoaders, AccessoryKeysOfRasterFanCountAndPlain)
{
    auto copy = samplehold::changedCopy({
        "INSERT INTO Zubehoer (AccID, AccArtNr, SortPos, Std_Count) VALUES ('B', 'MR-250', 1, 0)",
        "INSERT INTO Zubehoer (AccID, AccArtNr, SortPos, Std_Count) VALUES ('B_4', 'ED-250', 1, 0)",
        "INSERT INTO Zubehoer (AccID, AccArtNr, SortPos, Std_Count) VALUES ('B_2x2', 'SG-250', 1, 0)",
        "INSERT INTO Zubehoer (AccID, AccArtNr, SortPos, Std_Count) VALUES ('B_1', 'FMS-250', 1, 0)",
    });
    auto s = samplehold::variantSetup(*copy, "RKE 250-1EC", "50/60Hz");
    s->ctx.Raster = QStringLiteral("2x2");
    s->ctx.Discount = 7.5;
    TVarianten list(nullptr);
    TVariante v(s->com.get());
    v.AccBasic = QStringLiteral("B");
    v.FanCount = 4;
    v.fAccessories->AddItem()->ArtNo = QStringLiteral("STALE");
    list.LoadAccessorie(v, s->ctx);
    EXPECT_EQ(artNos(*v.fAccessories),
        (QStringList { QStringLiteral("SG-250"), QStringLiteral("ED-250"), QStringLiteral("MR-250") }));
    EXPECT_TRUE(v.fAccessories->PreiseAnzeigen());
    EXPECT_DOUBLE_EQ(v.fAccessories->Discount(), 7.5);

    s->ctx.LoadOptions = loVariants;
    list.LoadAccessorie(v, s->ctx);
    EXPECT_EQ(v.fAccessories->Count(), 0);
}

TEST(VariantLoaders, MotorAccessoryComesFirst)
{
    auto s = samplehold::variantSetup("RKN 400", "50Hz", 12, "IEC");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_EQ(list.Count(), 3);
    TVariante& v = *list.GetItem(1); // 0.37 kW 4-pole, motor in the article
    list.LoadAccessorie(v, s->ctx);
    // Motor, then ZB_RKN_400 (5 articles) and ZA_IEC (2); no lists under "_1".
    EXPECT_EQ(artNos(v.Accessories()),
        (QStringList { QStringLiteral("M12-71-4P-0.37"), QStringLiteral("SG-400"), QStringLiteral("ED-400"),
            QStringLiteral("MR-400"), QStringLiteral("FMS-400"), QStringLiteral("MS-400"), QStringLiteral("FU"),
            QStringLiteral("RS6") }));
    const TAccessory& motor = *v.Accessories().GetItem(0);
    EXPECT_EQ(motor.AccType, QStringLiteral("MUSTFANCOUNT"));
    EXPECT_EQ(motor.ArtType, atMot);
    EXPECT_EQ(motor.LangID, QStringLiteral("IEC Motor"));
    EXPECT_EQ(motor.Bezeichnung, QStringLiteral("Motorenwerk A 71-4"));
    EXPECT_DOUBLE_EQ(motor.Anzahl(), 1.0);
    EXPECT_TRUE(motor.AccIncluded);
    EXPECT_EQ(v.AccessorieCount(), 1); // the list articles have the standard count 0
}

/// A wall of 2400 × 2300 mm for FWE 450-3EC with raster 2x3 and both rails.
void fweGrid(TVariantLoadContext& c)
{
    c.Raster = QStringLiteral("2x3");
    c.Grid.FreeWidth = 2400;
    c.Grid.FreeHeight = 2300;
    c.Grid.minWidth = 2300;
    c.Grid.minHeight = 2280;
    c.Grid.useTopRail = c.Grid.useBottomRail = true;
    c.Grid.MainCat = 9;
    c.Grid.SubCat = 1;
    c.Grid.SerieID = 2;
    c.Grid.vTyp = c.vTyp;
    c.Grid.RHoriCount = 2;
    c.Grid.RVertCount = 3;
}

TEST(VariantLoaders, FanGridAccessoriesWithTheirKits)
{
    auto s = samplehold::variantSetup("FWE 450-3EC", "50/60Hz");
    fweGrid(s->ctx);
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    TVariante& v = *list.GetItem(0);
    list.LoadAccessorie(v, s->ctx);
    // The series kit first (width 4000: rails 3000 and fillers), then ZB_FWE_450 and ZA_EC.
    EXPECT_EQ(artNos(v.Accessories()),
        (QStringList { QStringLiteral("FG-RAIL-3000"), QStringLiteral("FG-FILL-50"), QStringLiteral("FG-RK"),
            QStringLiteral("FG-TK"), QStringLiteral("FG-SK"), QStringLiteral("SG-450"), QStringLiteral("PT"),
            QStringLiteral("RS3") }));
    const TAccessoryList& acc = v.Accessories();
    EXPECT_DOUBLE_EQ(acc.GetItem(0)->Anzahl(), 6.0); // 2 per unit × (2 rails + 1 support rail)
    EXPECT_DOUBLE_EQ(acc.GetItem(1)->Anzahl(), 6.0);
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(acc.GetItem(i)->Anzahl(), 1.0);
        ASSERT_TRUE(acc.GetItem(i)->SubAccessories);
    }
    EXPECT_EQ(artNos(*acc.GetItem(2)->SubAccessories),
        (QStringList { QStringLiteral("FG-RAIL-3000"), QStringLiteral("FG-CLAMP") }));
    EXPECT_EQ(artNos(*acc.GetItem(3)->SubAccessories),
        (QStringList { QStringLiteral("FG-ANGLE"), QStringLiteral("FG-PLATE-T") }));
    EXPECT_EQ(acc.GetItem(4)->SubAccessories->Count(), 5);
}

TEST(VariantLoaders, FanArticlesAndTheirStandardFan)
{
    auto s = samplehold::variantSetup("FWE 450-3EC", "50/60Hz");
    TVarianten list(nullptr);
    TVariante v(s->com.get());
    v.FanCount = 6;

    v.VentID = QStringLiteral("VL_FWE450-3EC"); // first row marked standard
    list.LoadFans(v, s->ctx);
    ASSERT_EQ(v.Fans().Count(), 2);
    EXPECT_TRUE(v.Fans().GetItem(0)->Standard);
    EXPECT_DOUBLE_EQ(v.Fans().GetItem(0)->Anzahl(), 6.0);
    EXPECT_DOUBLE_EQ(v.Fans().GetItem(1)->Anzahl(), 0.0);
    EXPECT_EQ(v.SelFan(), v.Fans().GetItem(0));

    // No row marked standard: the article with the variant's own number becomes the standard fan.
    v.VentID = QStringLiteral("VL2_FWE450-3EC");
    v.ArtNr = QStringLiteral("FM-FWE450-3EC-L");
    list.LoadFans(v, s->ctx);
    ASSERT_EQ(v.Fans().Count(), 2);
    EXPECT_FALSE(v.Fans().GetItem(0)->Standard);
    EXPECT_DOUBLE_EQ(v.Fans().GetItem(0)->Anzahl(), 1.0); // its Std_Count
    EXPECT_TRUE(v.Fans().GetItem(1)->Standard);
    EXPECT_DOUBLE_EQ(v.Fans().GetItem(1)->Anzahl(), 6.0);

    // Without fan list: the variant's own article.
    v.VentID.clear();
    v.ArtNr = QStringLiteral("100027");
    list.LoadFans(v, s->ctx);
    ASSERT_EQ(v.Fans().Count(), 1);
    EXPECT_TRUE(v.Fans().GetItem(0)->Standard);
    EXPECT_DOUBLE_EQ(v.Fans().GetItem(0)->Anzahl(), 6.0);

    s->ctx.LoadOptions = loVariants;
    list.LoadFans(v, s->ctx);
    EXPECT_EQ(v.Fans().Count(), 0);
}

TEST(VariantLoaders, DrawingTextsReadOnceAndNotForPictures)
{
    auto s = samplehold::variantSetup("RKE 400-3EC", "50/60Hz");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    TVariante& own = *list.GetItem(0);
    TVariante& linked = *list.GetItem(1);
    ASSERT_EQ(linked.DrawDatas.List.size(), 4u);
    list.LoadDrawingDatas(linked, s->ctx); // its first selection: not appended a second time
    EXPECT_EQ(linked.DrawDatas.List.size(), 4u);
    list.LoadDrawingDatas(own, s->ctx);
    EXPECT_EQ(own.DrawDatas.List.size(), 4u);

    for (const char* picture : { "MB_RKE400-3EC.png", "MB_RKE400-3EC.PNG" }) {
        TVariante v(s->com.get());
        v.DrawingFile = QString::fromUtf8(picture);
        list.LoadDrawingDatas(v, s->ctx);
        EXPECT_TRUE(v.DrawDatas.List.empty()) << picture;
        EXPECT_TRUE(v.DrawDatas.DrawingID.isEmpty());
    }
}

/// A component on the small catalogue with the fan type's keys as its loader would set them.
class ComponentVariants : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto cfg = samplehold::smallHolder(); // the configured settings of the data set
        k.SetProvider(cfg->Provider());
        k.SetDBPW(cfg->Password());
        k.SetSource(cfg->Source());
        k.SetCatalog(cfg->Catalog());
        k.SetDBMode(dbmRead);
        ASSERT_TRUE(k.StartKesvanConn());
        k.SetFixedActiveCode(QStringLiteral("TAR"));
    }
    void TearDown() override { k.StopKesvanConn(); }

    void setType(const char* vTyp, const char* frequenz, const char* motorTyp, int mainCat, int subCat, int serie)
    {
        TKesvanTestAccess::vTyp(k) = QString::fromUtf8(vTyp);
        TKesvanTestAccess::frequenz(k) = QString::fromUtf8(frequenz);
        TKesvanTestAccess::motorTyp(k) = QString::fromUtf8(motorTyp);
        TKesvanTestAccess::mainCat(k) = mainCat;
        TKesvanTestAccess::subCat(k) = subCat;
        TKesvanTestAccess::serieID(k) = serie;
    }

    TKesvan k;
};

TEST_F(ComponentVariants, FirstSelectionReadsOnceAndKeepsTheData)
{
    setType("FWE 450-3EC", "50/60Hz", "EC", 9, 1, 2);
    k.SetFreeWidth(2400);
    k.SetFreeHeight(2300);
    k.SetminWidth(2300);
    k.SetminHeight(2280);
    k.SetuseTopRail(true);
    k.SetuseBottomRail(true);
    k.SetRaster(QStringLiteral("2x3"));
    EXPECT_EQ(k.RHoriCount(), 2);
    EXPECT_EQ(k.RVertCount(), 3);
    ASSERT_TRUE(k.fVarianten->LoadFromDB());
    ASSERT_EQ(k.fVarianten->Count(), 2);
    TVariante* first = k.fVarianten->GetItem(0);
    EXPECT_TRUE(first->unloaded);
    EXPECT_EQ(first->Accessories().Count(), 0);

    ASSERT_TRUE(k.SetVarIndex(0));
    EXPECT_EQ(k.SelVar(), first);
    EXPECT_FALSE(first->unloaded);
    EXPECT_EQ(first->Fans().Count(), 2);
    ASSERT_EQ(first->Accessories().Count(), 8); // as the kit test above: series kit, lists, kits
    EXPECT_DOUBLE_EQ(first->Accessories().GetItem(0)->Anzahl(), 6.0);

    // The user changes a count; selecting another variant and coming back reads nothing again.
    first->Accessories().GetItem(5)->SetAnzahl(4);
    ASSERT_TRUE(k.SetVarIndex(1));
    EXPECT_FALSE(k.fVarianten->GetItem(1)->unloaded);
    ASSERT_TRUE(k.SetVarIndex(0));
    EXPECT_DOUBLE_EQ(first->Accessories().GetItem(5)->Anzahl(), 4.0);
    EXPECT_EQ(first->Accessories().Count(), 8);

    // With loVariants a selection reads nothing and the variant stays unloaded.
    ASSERT_TRUE(k.fVarianten->LoadFromDB());
    k.SetLoadOptions(loVariants);
    ASSERT_TRUE(k.SetVarIndex(0));
    EXPECT_TRUE(k.fVarianten->GetItem(0)->unloaded);
    EXPECT_EQ(k.fVarianten->GetItem(0)->Accessories().Count(), 0);
}

TEST_F(ComponentVariants, MotorFilterPreselectsDuringTheLoad)
{
    setType("RKN 400", "50Hz", "IEC", 4, 1, 1);
    k.SetMotorID(12);
    k.SetMotSize(QStringLiteral("100L"));
    k.SetMotPoles(QStringLiteral("2"));
    k.SetMotBauform(QStringLiteral("B3"));
    k.SetMotPower(3.0);
    ASSERT_TRUE(k.fVarianten->LoadFromDB());
    ASSERT_EQ(k.fVarianten->Count(), 1);
    EXPECT_EQ(k.VarIndex(), 0);
    ASSERT_NE(k.SelVar(), nullptr);
    EXPECT_FALSE(k.SelVar()->unloaded);
    ASSERT_GE(k.SelVar()->Accessories().Count(), 1);
    EXPECT_EQ(k.SelVar()->Accessories().GetItem(0)->ArtNo, QStringLiteral("M12-100L-2P-3"));
    EXPECT_EQ(k.SelVar()->fMotordaten.PwrSystem, puKW);

    // The statement ignores letter case, the preselection compares exactly.
    k.SetVarIndex(-1);
    k.SetMotSize(QStringLiteral("100l"));
    ASSERT_TRUE(k.fVarianten->LoadFromDB());
    ASSERT_EQ(k.fVarianten->Count(), 1);
    EXPECT_EQ(k.VarIndex(), -1);
    EXPECT_TRUE(k.fVarianten->GetItem(0)->unloaded);
}

} // namespace
