// Prices of the article lists and variants. The accessory list "ZB_RKE_250" of the sample
// catalogue is read with prices shown; its articles are priced by the generator's table:
// guard grille SG-250 18 + 0.12 · 250 = 48 EUR, mounting kit MS-250 60 + 0.3 · 250 = 135 EUR with
// the parts MR-250 (40 + 0.25 · 250 = 102.5 EUR, count 1) and screws SCH-M8 (0.40 EUR, count 8).
#include "base/WKADOCom.h"
#include "fancomp/Accessories.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FormatSettings.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

struct ListPrices : ::testing::Test {
    TWKADOCom com;
    std::unique_ptr<TAccessoryList> list;
    TAccessory* grille = nullptr;
    TAccessory* frame = nullptr;
    TAccessory* kit = nullptr;

    void SetUp() override
    {
        com.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
        com.setSource(sampletest::smallSample().source());
        com.setCatalog(QStringLiteral("KFX.mdb"));
        com.setPassword(sampletest::samplePassword());
        list = std::make_unique<TAccessoryList>(&com);
        list->SetPreiseAnzeigen(true);
        list->SetDBWaehrung(QString()); // no currency: every price reads 0
        QStringList keys { QStringLiteral("ZB_RKE_250") };
        list->LoadFromDB(keys);
        grille = list->FindByArtNo(QStringLiteral("SG-250"));
        frame = list->FindByArtNo(QStringLiteral("MR-250"));
        kit = list->FindByArtNo(QStringLiteral("MS-250"));
        ASSERT_TRUE(grille && frame && kit && kit->SubAccessories);
        ASSERT_TRUE(frame->Alternative);
        grille->SetAnzahl(2);
        frame->SetAnzahl(1);
        kit->SetAnzahl(1);
    }
};

TEST_F(ListPrices, WithoutCurrencyEverythingIsZero)
{
    EXPECT_DOUBLE_EQ(grille->Price(), 0.0);
    EXPECT_DOUBLE_EQ(list->SumListPrice(), 0.0);
    EXPECT_DOUBLE_EQ(list->SumPrice(), 0.0);
    EXPECT_FALSE(list->AnyOnRequest(true));
}

TEST_F(ListPrices, SumsOfTheCurrencyColumn)
{
    com.StopConn(dcsNew); // the loader left it open
    list->SetDBWaehrung(QStringLiteral("Preis"));
    EXPECT_FALSE(com.Connected()) << "the connection state found is restored";
    EXPECT_DOUBLE_EQ(grille->Price(), 48.0);
    EXPECT_DOUBLE_EQ(kit->MyPrice(), 135.0);
    EXPECT_EQ(kit->SubAccessories->DBWaehrung(), QStringLiteral("Preis")) << "passed to the sub-list";
    // The kit is counted by its parts (sltList): 102.5 + 8 · 0.40 = 105.70.
    EXPECT_DOUBLE_EQ(kit->Price(), 105.7);
    // List sum: 2 · 48 + 105.70; the frame is an alternative and does not count.
    EXPECT_DOUBLE_EQ(list->SumListPrice(), 201.7);

    // 30 % discount: the grille allows 100 % (150 in the catalogue, capped), the kit 40 %:
    // 96 · 0.7 + 105.70 · 0.7 = 67.20 + 73.99.
    list->SetDiscount(30);
    EXPECT_DOUBLE_EQ(kit->SubAccessories->Discount(), 30.0) << "passed to the sub-list";
    EXPECT_NEAR(list->SumPrice(), 141.19, 1e-9);

    // Switching prices off empties the sums, in the sub-lists too.
    list->SetPreiseAnzeigen(false);
    EXPECT_FALSE(kit->SubAccessories->PreiseAnzeigen());
    EXPECT_DOUBLE_EQ(list->SumListPrice(), 0.0);
    EXPECT_DOUBLE_EQ(list->SumPrice(), 0.0);
}

TEST_F(ListPrices, AddListAppliesThePriceFactorOnce)
{
    list->SetDBWaehrung(QStringLiteral("Preis"));
    kit->SubListType = sltAddList;
    kit->PriceFact = 2;
    // (1 · 135 + 105.70) · 2 = 481.40 as total and as unit price of the one kit.
    EXPECT_NEAR(kit->SumPrice(), 481.4, 1e-9);
    EXPECT_NEAR(kit->Price(), 481.4, 1e-9);
    kit->SetAnzahl(2);
    // Two kits: (2 · 135 + 105.70) · 2 = 751.40; one kit 375.70.
    EXPECT_NEAR(kit->SumPrice(), 751.4, 1e-9);
    EXPECT_NEAR(kit->Price(), 375.7, 1e-9);
    kit->SetAnzahl(1);
    kit->PriceFact = 1;
    // Discounted: the parts at the list's 30 % (73.99) plus 135 · 0.7 = 94.50.
    list->SetDiscount(30);
    EXPECT_NEAR(kit->GetSumSalePrice(30), 168.49, 1e-9);
    EXPECT_NEAR(kit->GetMySalePrice(30), 94.5, 1e-9);
    EXPECT_NEAR(kit->SalePrice(50), 240.7 * 0.6, 1e-9) << "limited to the kit's 40 %";
}

TEST_F(ListPrices, DiscountRangeOfTheParts)
{
    list->SetDiscount(30);
    EXPECT_EQ(kit->DiscountRange(), QStringLiteral("30"));
    EXPECT_EQ(grille->DiscountRange(), QString()) << "no sub-list";
    const fs::FormatSettings saved = fs::formatSettings();
    fs::setFormatSettings(fs::FormatSettings::german());
    kit->SubAccessories->GetItem(1)->max_Rabatt = 2.5;
    EXPECT_EQ(kit->DiscountRange(), QStringLiteral("2,5-30"));
    fs::setFormatSettings(saved);
}

TEST_F(ListPrices, PricesOnRequest)
{
    list->SetDBWaehrung(QStringLiteral("Preis"));
    EXPECT_FALSE(list->AnyOnRequest(true));
    frame->SetMyPrice(-1); // the alternative frame on request
    EXPECT_FALSE(list->AnyOnRequest(false));
    EXPECT_TRUE(list->AnyOnRequest(true));
    frame->SetAnzahl(0);
    EXPECT_FALSE(list->AnyOnRequest(true)) << "not ordered";
    grille->SetMyPrice(-1);
    EXPECT_TRUE(list->AnyOnRequest(false));
    // Articles on request are left out of the sums.
    EXPECT_DOUBLE_EQ(list->SumListPrice(), 105.7);
}

TEST(VariantPrices, SumsAndSalePrice)
{
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    v.Preis = 1000;
    EXPECT_DOUBLE_EQ(v.SalePrice(12.5), 875.0);
    for (TAccessoryList* l : { &v.Fans(), &v.Accessories() })
        l->SetPreiseAnzeigen(true);
    TAccessory* fan = v.Fans().AddItem();
    fan->SetMyPrice(1461.6);
    fan->SetAnzahl(2);
    TAccessory* acc = v.Accessories().AddItem();
    acc->SetMyPrice(48);
    acc->SetAnzahl(1);
    acc->max_Rabatt = 10;
    EXPECT_DOUBLE_EQ(v.SumListPrice(), 2923.2 + 48);
    v.Fans().SetDiscount(20);
    v.Accessories().SetDiscount(20);
    // 2923.20 · 0.8 + 48 · 0.9 (limited to 10 %).
    EXPECT_NEAR(v.SumPrice(), 2338.56 + 43.2, 1e-9);
    EXPECT_FALSE(v.AnyOnRequest(false));
    fan->SetMyPrice(-1);
    EXPECT_TRUE(v.AnyOnRequest(false));
    // A sum below 0 with an alternative fan only counts with IncAlternatives.
    fan->Alternative = true;
    fan->SetMyPrice(10);
    acc->SetMyPrice(-100);
    acc->Alternative = true;
    EXPECT_FALSE(v.AnyOnRequest(false));
    EXPECT_TRUE(v.AnyOnRequest(true));
}

TEST(VariantPrices, DiscountReachesEveryList)
{
    TVarianten list(nullptr);
    TVariante* a = list.AddItem();
    TVariante* b = list.AddItem();
    a->fCalculated = b->fCalculated = true;
    list.SetDiscount(25);
    EXPECT_DOUBLE_EQ(a->Fans().Discount(), 25.0);
    EXPECT_DOUBLE_EQ(b->Accessories().Discount(), 25.0);
    EXPECT_FALSE(a->fCalculated);
}

TEST(VariantPrices, CurrencyChangeReadsTheMotorPrices)
{
    TKesvan k;
    sampletest::connectTo(k);
    ASSERT_TRUE(k.StartKesvanConn());
    TVariante* v = k.fVarianten->AddItem();
    // Motor of the generator's table: 150 EUR + 95 EUR/kW · 0.25 kW = 173.75 EUR.
    v->fMotordaten.ArtNr = QStringLiteral("M12-63-2P-0.25");
    k.CreateCurrencies();
    EXPECT_EQ(k.CurrencyID(), 1);
    EXPECT_DOUBLE_EQ(v->fMotordaten.HK_Preis, 173.75);
    EXPECT_EQ(v->Fans().DBWaehrung(), QStringLiteral("Preis"));
    k.StopKesvanConn();
}

} // namespace
