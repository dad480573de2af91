// A variant's data in memory: copies, clearing, file names, the air-curtain distance and the
// custom-motor lookup.
#include "fancomp/KesvanVariants.h"

#include "fancomp/Kesvan_Comp.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Gives each field the tests check a value that differs from its default, and one item in each
// list, so Assign and Clear show what they copy, reset or keep. For example, FanWeight 40 against
// FanWeightDB 20 shows when only one of the two is reset.
void fill(TVariante& v)
{
    v.unloaded = false;
    v.Position = 3;
    v.FanCount = 2;
    v.ArtNr = QStringLiteral("100003");
    v.LangID = QStringLiteral("$T_V");
    v.DrawingFile = QStringLiteral("MB_X");
    v.SchaltBild = QStringLiteral("SB.pdf");
    v.FanWeightDB = 20;
    v.FanWeight = 40;
    v.AccBasic = QStringLiteral("ZB");
    v.MotInArtNo = true;
    v.Breite = 520;
    v.maxOrderCount = 7;
    v.CustomMotor = true;
    v.DrawingPath = QStringLiteral("/d/");
    v.WDPath = QStringLiteral("/w/");
    v.fMotordaten.Baugroesse = QStringLiteral("80");
    v.fND_DB.I1 = 1.5;
    v.fNenndaten.I1 = 3.0;
    v.DrawDatas.DrawingID = QStringLiteral("MB_X");
    v.DrawDatas.List.push_back(TDrawItem {});
    v.TLSDaten.NoiseDistance = 3;
    v.TLSDaten.TSteps.push_back(TTLSStep {});
    v.AddFiles.AddItem()->FileName = QStringLiteral("a.pdf");
    v.fAccessories->AddItem()->ArtNo = QStringLiteral("SG");
    v.fFans->AddItem()->ArtNo = QStringLiteral("FM");
}

TEST(Variant, AssignCopiesTheCatalogueDataButNotStateAndPaths)
{
    TVariante source(static_cast<TWKADOCom*>(nullptr));
    fill(source);
    TVariante copy(static_cast<TWKADOCom*>(nullptr));
    // The copy gets its own path before Assign so the test can show that Assign leaves DrawingPath
    // alone instead of taking "/d/" from the source.
    copy.DrawingPath = QStringLiteral("/own/");
    copy.Assign(source);
    EXPECT_TRUE(copy.unloaded);
    EXPECT_EQ(copy.Position, 3);
    EXPECT_EQ(copy.FanCount, 2);
    EXPECT_EQ(copy.ArtNr, QStringLiteral("100003"));
    EXPECT_DOUBLE_EQ(copy.FanWeightDB, 20.0);
    // FanWeightDB comes across as 20, but FanWeight drops to 0 instead of taking the source's 40.
    EXPECT_DOUBLE_EQ(copy.FanWeight, 0.0);
    EXPECT_TRUE(copy.MotInArtNo);
    EXPECT_EQ(copy.maxOrderCount, 7);
    // CustomMotor is not copied, so a copy never inherits the list's custom-motor role from its
    // source.
    EXPECT_FALSE(copy.CustomMotor);
    EXPECT_EQ(copy.DrawingPath, QStringLiteral("/own/"));
    EXPECT_TRUE(copy.WDPath.isEmpty());
    EXPECT_TRUE(copy.DrawDatas.List.empty());
    EXPECT_TRUE(copy.DrawDatas.DrawingID.isEmpty());
    EXPECT_EQ(copy.fMotordaten.Baugroesse, QStringLiteral("80"));
    EXPECT_DOUBLE_EQ(copy.fND_DB.I1, 1.5);
    EXPECT_DOUBLE_EQ(copy.fNenndaten.I1, 3.0);
    EXPECT_EQ(copy.TLSDaten.TSteps.size(), 1u);
    ASSERT_EQ(copy.AddFiles.Count(), 1);
    ASSERT_EQ(copy.Accessories().Count(), 1);
    // The accessory pointers differ, so Assign builds new items rather than sharing the source's.
    EXPECT_NE(copy.Accessories().GetItem(0), source.Accessories().GetItem(0));
    EXPECT_EQ(copy.Fans().GetItem(0)->ArtNo, QStringLiteral("FM"));
    // DrawingFileName joins the kept path with the copied file: "/own/" + "MB_X".
    EXPECT_EQ(copy.DrawingFileName(), QStringLiteral("/own/MB_X"));
    // WDFileName joins WDPath with SchaltBild: "/w/" + "SB.pdf".
    EXPECT_EQ(source.WDFileName(), QStringLiteral("/w/SB.pdf"));
}

TEST(Variant, ClearKeepsWeightAndPaths)
{
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    fill(v);
    v.Clear();
    EXPECT_TRUE(v.unloaded);
    // Clear resets Position to -1 and FanCount to 1, not to 0.
    EXPECT_EQ(v.Position, -1);
    EXPECT_EQ(v.FanCount, 1);
    EXPECT_TRUE(v.ArtNr.isEmpty());
    EXPECT_DOUBLE_EQ(v.FanWeight, 0.0);
    EXPECT_FALSE(v.CustomMotor);
    EXPECT_EQ(v.Accessories().Count(), 0);
    EXPECT_EQ(v.Fans().Count(), 0);
    EXPECT_EQ(v.AddFiles.Count(), 0);
    EXPECT_TRUE(v.DrawDatas.List.empty());
    EXPECT_TRUE(v.TLSDaten.TSteps.empty());
    EXPECT_TRUE(v.fMotordaten.Baugroesse.isEmpty());
    // FanWeightDB and both paths survive Clear, while FanWeight above is reset to 0.
    EXPECT_DOUBLE_EQ(v.FanWeightDB, 20.0);
    EXPECT_EQ(v.DrawingPath, QStringLiteral("/d/"));
    EXPECT_EQ(v.WDPath, QStringLiteral("/w/"));
    // DrawingPath is still "/d/" here, yet the name is empty, so an empty DrawingFile gives no
    // name rather than the bare path.
    EXPECT_TRUE(v.DrawingFileName().isEmpty());
}

TEST(Variants, AssignAppendsCopiesAndPathsFollowTheList)
{
    TVarianten source(nullptr);
    // The discount is copied by the list's Assign along with the items.
    source.SetDiscount(10);
    fill(*source.AddItem());
    source.AddItem()->ArtNr = QStringLiteral("100004");
    TVarianten target(nullptr);
    target.SetDrawingPath(QStringLiteral("/t/"));
    target.AddItem()->ArtNr = QStringLiteral("OWN");
    target.Assign(source);
    EXPECT_DOUBLE_EQ(target.Discount(), 10.0);
    ASSERT_EQ(target.Count(), 3); // not emptied first
    EXPECT_EQ(target.GetItem(0)->ArtNr, QStringLiteral("OWN"));
    EXPECT_EQ(target.GetItem(1)->ArtNr, QStringLiteral("100003"));
    // The appended copy takes the target's DrawingPath, and its fParent is the target, not the
    // source.
    EXPECT_EQ(target.GetItem(1)->DrawingPath, QStringLiteral("/t/"));
    EXPECT_EQ(target.GetItem(1)->fParent, &target);
    // The cursor ends on the last appended item: one own item plus two copies puts it at 2.
    EXPECT_EQ(target.Index, 2);

    // The source's first item had CustomMotor set by fill, but the variant Assign drops that flag,
    // so no variant in the target carries it.
    EXPECT_EQ(target.GetCMVariante(), nullptr);
    target.GetItem(2)->CustomMotor = true;
    EXPECT_EQ(target.GetCMVariante(), target.GetItem(2));
}

TEST(Variants, InsertMovesTheCursorToTheNewVariant)
{
    TVarianten list(nullptr);
    list.AddItem()->ArtNr = QStringLiteral("A");
    list.AddItem()->ArtNr = QStringLiteral("C");
    // Each AddItem moves the cursor to the new item, so after two it stands at 1.
    ASSERT_EQ(list.Index, 1);
    auto b = std::make_unique<TVariante>(&list);
    b->ArtNr = QStringLiteral("B");
    // Inserting at 1 shifts "C" to index 2 and puts the cursor on "B".
    list.Insert(1, std::move(b));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(1)->ArtNr, QStringLiteral("B"));
    EXPECT_EQ(list.GetItem(2)->ArtNr, QStringLiteral("C"));
    EXPECT_EQ(list.Index, 1);
    // First moves the cursor away, so the Index of 3 checked below comes from Insert itself.
    list.First();
    // An index equal to Count is valid and appends.
    list.Insert(3, std::make_unique<TVariante>(&list)); // at the end
    EXPECT_EQ(list.Index, 3);
    // An index outside 0..Count raises and leaves list and cursor as they were.
    EXPECT_THROW(list.Insert(5, std::make_unique<TVariante>(&list)), ECurveError);
    EXPECT_THROW(list.Insert(-1, std::make_unique<TVariante>(&list)), ECurveError);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Index, 3);
}

TEST(Variants, AirCurtainDistance)
{
    TVarianten list(nullptr);
    TVariante* v = list.AddItem();
    v->TLSDaten.NoiseDistance = 3.0;
    // NoiseDistance is the catalogue distance, and each step's level 50 or 56 is its NoiseAtX at
    // that distance.
    v->TLSDaten.TSteps
        = { TTLSStep { 1, 1000, 50.0, 0, {}, {}, {}, {} }, TTLSStep { 2, 1500, 56.0, 0, {}, {}, {}, {} } };
    TVariante* zero = list.AddItem(); // a row without distance
    zero->TLSDaten.TSteps = { TTLSStep { 1, 1000, 48.0, 0, {}, {}, {}, {} } };

    // At the catalogue's own distance, MyDistance records 3 and the levels stay as stored.
    list.SetTLSDistance(3.0); // the catalogue's own distance
    EXPECT_DOUBLE_EQ(v->TLSDaten.MyDistance, 3.0);
    EXPECT_DOUBLE_EQ(v->TLSDaten.TSteps[0].NoiseAtX, 50.0);
    EXPECT_DOUBLE_EQ(v->TLSDaten.TSteps[1].NoiseAtX, 56.0);

    list.SetTLSDistance(6.0); // twice the distance: 5 dB less by the rule 5·(10/3)·log10(2) = 5.017 dB
    const double drop = 5.0 * (10.0 / 3.0) * std::log10(2.0);
    EXPECT_NEAR(v->TLSDaten.TSteps[0].NoiseAtX, 50.0 - drop, 1e-12);
    EXPECT_NEAR(v->TLSDaten.TSteps[1].NoiseAtX, 56.0 - drop, 1e-12);
    // A row with NoiseDistance 0 still records the new distance, but its level is left as it is,
    // with no infinite or NaN value from the ratio.
    EXPECT_DOUBLE_EQ(zero->TLSDaten.MyDistance, 6.0);
    EXPECT_DOUBLE_EQ(zero->TLSDaten.TSteps[0].NoiseAtX, 48.0); // nothing to move from
    EXPECT_TRUE(std::isfinite(zero->TLSDaten.TSteps[0].NoiseAtX));

    list.SetTLSDistance(0.05); // below 0.1 m: unchanged
    // The expected 50.0, not the 6 m value of about 44.98, shows that the level falls back to the
    // catalogue figure.
    EXPECT_DOUBLE_EQ(v->TLSDaten.TSteps[0].NoiseAtX, 50.0);
}

TEST(Variants, ComponentNoiseDistanceReachesTheAirCurtainSteps)
{
    TKesvan k;
    TVariante* v = k.fVarianten->AddItem();
    v->TLSDaten.NoiseDistance = 3.0;
    v->TLSDaten.TSteps = {TTLSStep{1, 1000, 50.0, 0, {}, {}, {}, {}}};
    // SetNoiseDistance on the component reaches its variant list and gives the same 5.017 dB drop
    // as SetTLSDistance(6.0).
    k.SetNoiseDistance(6.0);
    EXPECT_DOUBLE_EQ(v->TLSDaten.MyDistance, 6.0);
    EXPECT_NEAR(v->TLSDaten.TSteps[0].NoiseAtX, 50.0 - 5.0 * (10.0 / 3.0) * std::log10(2.0), 1e-12);
}

TEST(Variant, CountsAndCustomArticles)
{
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    v.FanCount = 3;
    v.ArtNr = QStringLiteral("100001");
    v.Preis = 12.5;
    v.Bezeichnung = QStringLiteral("RKE 250");
    // With no accessories there is no custom article, and with no fans SelFan gives null.
    EXPECT_FALSE(v.HaveCustomArticle());
    EXPECT_EQ(v.SelFan(), nullptr);
    TAccessory* a = v.Accessories().AddItem();
    a->SetAnzahl(2);
    v.Accessories().AddItem()->ArtType = atSAcc;
    EXPECT_TRUE(v.HaveCustomArticle());
    // Two accessories are in the list, yet the count is 1, so AccessorieCount is not the number of
    // items.
    EXPECT_EQ(v.AccessorieCount(), 1);
    // SetSpecialFans builds one fan entry from the variant itself. FanCount 3 becomes Anzahl,
    // ArtNr and Preis carry over, and Bezeichnung becomes LangID; SelFan then returns that entry.
    v.SetSpecialFans();
    ASSERT_EQ(v.Fans().Count(), 1);
    const TAccessory& fan = *v.Fans().GetItem(0);
    EXPECT_EQ(fan.ArtType, atFan);
    EXPECT_DOUBLE_EQ(fan.Anzahl(), 3.0);
    EXPECT_TRUE(fan.Standard);
    EXPECT_EQ(fan.ArtNo, QStringLiteral("100001"));
    EXPECT_DOUBLE_EQ(fan.MyPrice(), 12.5);
    EXPECT_EQ(fan.LangID, QStringLiteral("RKE 250"));
    EXPECT_EQ(v.SelFan(), v.Fans().GetItem(0));
}

} // namespace
