// Prices: the discount rule, the currency and motor lists read from the sample catalogue, the
// component's current currency and the two list prices of the selection search.
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/Prices.h"
#include "sample_catalogue.h"
#include "samplegen/CataloguePlan.h"

#include <gtest/gtest.h>

namespace {

using sampletest::CatalogueFolder;

// Every list and component in these tests is opened read-only on a catalogue folder through this
// one helper. Tests that change data run on a copy of the sample, so the shared sample stays
// unchanged.
template<class T> void connect(T& target, const CatalogueFolder& f)
{
    sampletest::connectReadOnly(target, f);
}

double priceOf(const CatalogueFolder& f, const QString& article)
{
    const auto rows = sampletest::rows(
        f, "SELECT Artikelnummer, Preis FROM Artikel", { QStringLiteral("Artikelnummer"), QStringLiteral("Preis") });
    for (const QStringList& r : rows)
        if (r[0] == article)
            return r[1].toDouble();
    ADD_FAILURE() << "no article " << article.toStdString();
    return -1;
}

// discount is the percentage asked for and value is the price before discount. maxDiscount is the
// highest percentage the article allows, and it only takes effect when discountable is true.
struct DiscountCase {
    const char* name;
    double discount, value;
    bool discountable;
    double maxDiscount;
    double expected;
};

class Discount : public ::testing::TestWithParam<DiscountCase> { };

// One case checks two paths: ApplyDiscount directly, and TMotorDaten::SalePrice after mapping
// value, discountable and maxDiscount onto HK_Preis, Rabattfaehig and max_Rabatt.
TEST_P(Discount, AppliesTheLimitAndRoundsToCents)
{
    const DiscountCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ApplyDiscount(c.discount, c.value, c.discountable, c.maxDiscount), c.expected);
    // The motor's sale price follows the same rule.
    TMotorDaten m;
    m.HK_Preis = c.value;
    m.Rabattfaehig = c.discountable;
    m.max_Rabatt = c.maxDiscount;
    EXPECT_DOUBLE_EQ(m.SalePrice(c.discount), c.expected);
}

// The lambda turns each case's name into its test name. Zero and negative discounts both leave the
// value unchanged.
INSTANTIATE_TEST_SUITE_P(Prices, Discount,
    ::testing::Values(
        // 30 % asked, 20 % allowed: 100 × 0.8.
        DiscountCase { "limited_to_max", 30, 100, true, 20, 80 },
        DiscountCase { "not_discountable", 30, 100, false, 20, 100 },
        DiscountCase { "no_discount", 0, 100, true, 20, 100 },
        DiscountCase { "negative_discount", -5, 100, true, 20, 100 },
        // 99.99 × 0.9 = 89.991 -> 89.99.
        DiscountCase { "rounded_to_cents", 10, 99.99, true, 100, 89.99 },
        // 80.40 × (100 - 12.5) / 100 = 70.35.
        DiscountCase { "fractional_percent", 12.5, 80.40, true, 100, 70.35 }),
    [](const auto& info) { return std::string(info.param.name); });

// A price of 0 and the on-request marker -1 both come back unchanged, even at 30 % with discount
// allowed.
TEST(Prices, MotorWithoutPriceKeepsItsPrice)
{
    TMotorDaten m;
    m.Rabattfaehig = true;
    m.HK_Preis = 0;
    EXPECT_DOUBLE_EQ(m.SalePrice(30), 0.0);
    m.HK_Preis = -1; // on request
    EXPECT_DOUBLE_EQ(m.SalePrice(30), -1.0);
}

TEST(Currencies, LoadsReleasedAndUnreleasedEntries)
{
    TCurrencies list;
    connect(list, sampletest::smallSample());
    list.SetTable(QStringLiteral("currency_data")); // the catalogue's table, other letter case
    list.LoadFromDB();
    // The table holds two currencies: EUR (ID 1, released) and an unreleased second entry with
    // factor 0.96.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->ID, 1);
    EXPECT_EQ(list.GetItem(0)->Code, QStringLiteral("EUR"));
    EXPECT_EQ(list.GetItem(0)->Name, QStringLiteral("Euro"));
    EXPECT_TRUE(list.GetItem(0)->Release);
    EXPECT_EQ(list.GetItem(0)->Symbol, QStringLiteral("€"));
    EXPECT_EQ(list.GetItem(0)->DBColumn, QStringLiteral("Preis"));
    EXPECT_DOUBLE_EQ(list.GetItem(1)->CalcFact, 0.96);
    EXPECT_FALSE(list.GetItem(1)->Release);

    // FindByID skips unreleased entries, so ID 2 is not found even though it is loaded as item 1.
    EXPECT_EQ(list.FindByID(1), list.GetItem(0));
    EXPECT_EQ(list.FindByID(2), nullptr) << "CHF is not released";
    EXPECT_EQ(list.FindByID(7), nullptr);
    EXPECT_EQ(list.GetEURID(), 1);
    EXPECT_EQ(list.GetEUR(), list.GetItem(0));
    EXPECT_FALSE(list.DBCom->Connected()) << "the connection is closed after loading";

    // Not emptied first.
    list.LoadFromDB();
    // A second load appends, so the count goes from 2 to 4. Callers that reload must clear the
    // list first.
    EXPECT_EQ(list.Count(), 4);
}

TEST(Currencies, EuroFoundWhetherReleasedOrNot)
{
    const auto copy = sampletest::copyOfSmallSample();
    // With EUR unreleased, GetEURID still returns its ID, but GetEUR returns null. The ID lookup
    // ignores the release flag and the object lookup does not.
    sampletest::execute(*copy, { "UPDATE Currency_Data SET Freigabe=0 WHERE Code=\"EUR\"" });
    TCurrencies list;
    connect(list, *copy);
    list.SetTable(QStringLiteral("Currency_Data"));
    list.LoadFromDB();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetEURID(), 1);
    EXPECT_EQ(list.GetEUR(), nullptr);
}

TEST(Currencies, TableNameOutsideTheCatalogueReadsNothing)
{
    // A table name that carries extra SQL, names no existing table or is empty reads no rows, so
    // it adds nothing to the query.
    for (const char* table : { "Currency_Data ORDER BY ID; --", "Currency_Data WHERE 1=1", "NoSuchTable", "" }) {
        TCurrencies list;
        connect(list, sampletest::smallSample());
        list.SetTable(QString::fromUtf8(table));
        list.LoadFromDB();
        EXPECT_EQ(list.Count(), 0) << table;
    }
    // A source folder that does not exist also leaves the list empty.
    TCurrencies closed;
    closed.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    closed.SetSource(QStringLiteral("/nonexistent/"));
    closed.SetCatalog(QStringLiteral("KFX.mdb"));
    closed.SetTable(QStringLiteral("Currency_Data"));
    closed.LoadFromDB();
    EXPECT_EQ(closed.Count(), 0);
}

TEST(MotorList, LoadsMakersInOrder)
{
    TMotorList list;
    connect(list, sampletest::smallSample());
    list.SetTable(QStringLiteral("Motor_Kennungen"));
    ASSERT_TRUE(list.LoadFromDB());
    // The sample's three makers, OrderID 1..3: 12 (released, standard), 105, 13 (Ex, not released).
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->MotID, fs::samplegen::kMotorMakerJoined);
    EXPECT_EQ(list.GetItem(1)->MotID, fs::samplegen::kMotorMakerPlain);
    EXPECT_EQ(list.GetItem(2)->MotID, 13);
    EXPECT_EQ(list.GetItem(0)->DS_ID, 1);
    EXPECT_EQ(list.GetItem(0)->Hersteller, QStringLiteral("Motorenwerk A"));
    EXPECT_EQ(list.GetItem(0)->Caption, QStringLiteral("Normmotor IE3"));
    EXPECT_TRUE(list.GetItem(0)->StdMotor);
    EXPECT_TRUE(list.GetItem(0)->Release);
    EXPECT_EQ(list.GetItem(0)->PowerUnit, puKW);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Frequenz, 50.0);
    EXPECT_TRUE(list.GetItem(2)->ExMotor);
    EXPECT_FALSE(list.GetItem(2)->Release);
    // Unlike the currency list, the motor list's FindByID also returns an unreleased maker.
    EXPECT_EQ(list.FindByID(13), list.GetItem(2)) << "no release test";

    TMotorList bad;
    connect(bad, sampletest::smallSample());
    // A table name with a second statement makes LoadFromDB return false and leaves the list
    // empty.
    bad.SetTable(QStringLiteral("Motor_Kennungen; DELETE FROM Motor_Kennungen"));
    EXPECT_FALSE(bad.LoadFromDB());
    EXPECT_EQ(bad.Count(), 0);
}

// Until CreateCurrencies runs, there is no list: the ID reads -1, the symbol and column texts are
// empty, and setting an ID is refused.
TEST(KesvanCurrency, EmptyUntilAListIsCreated)
{
    TKesvan k;
    connect(k, sampletest::smallSample());
    EXPECT_EQ(k.CurrencyID(), -1);
    EXPECT_TRUE(k.GCS().isEmpty());
    EXPECT_TRUE(k.GCC().isEmpty());
    EXPECT_FALSE(k.SetCurrencyID(1)) << "no currency list";
    EXPECT_EQ(k.CurrencyID(), -1);

    k.CreateCurrencies();
    ASSERT_NE(k.Currencies, nullptr);
    // Creating the list selects ID 1, the released EUR entry, and takes its symbol and its price
    // column "Preis".
    EXPECT_EQ(k.CurrencyID(), 1);
    EXPECT_EQ(k.GCS(), QStringLiteral("€"));
    EXPECT_EQ(k.GCC(), QStringLiteral("Preis"));
    // An unreleased or unknown currency keeps the current one.
    EXPECT_FALSE(k.SetCurrencyID(2));
    EXPECT_FALSE(k.SetCurrencyID(42));
    EXPECT_EQ(k.CurrencyID(), 1);
    EXPECT_EQ(k.GCC(), QStringLiteral("Preis"));

    // A second call keeps the list.
    TCurrencies* first = k.Currencies;
    // Calling it again keeps the same list object and does not reload it; the count stays 2, where
    // a second LoadFromDB would have appended.
    k.CreateCurrencies();
    EXPECT_EQ(k.Currencies, first);
    EXPECT_EQ(first->Count(), 2);
}

TEST(KesvanListPrices, BeltDriveSetOfTheAccessoryLists)
{
    TKesvan k;
    connect(k, sampletest::smallSample());
    // The belt-drive type's list holds "RT-500", a belt-drive set of the generator's price table:
    // 180 EUR + 0.6 EUR/mm × 500 mm = 480 EUR.
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral("LG90_RKR_500")), 480.0);
    // Keys are separated by ";;". The belt-drive set is found in the second list as well, after
    // one without a set.
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral("ZB_RKN_400;;LG90_RKR_500")), 480.0);
    // Lists without a belt-drive set, no key at all, keys with quotes.
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral("ZB_RKN_400")), 0.0);
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QString()), 0.0);
    // Empty segments and keys containing quotes give 0 instead of an error.
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral(";;")), 0.0);
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral("x\" OR \"1\"=\"1")), 0.0);
    EXPECT_DOUBLE_EQ(k.GetRTPrice(QStringLiteral("x' OR '1'='1")), 0.0);
    // GetRTPrice opens the connection only for its own read and leaves it as it found it.
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "the connection state found is restored";
}

TEST(KesvanListPrices, FanListTakesTheLastStandardArticle)
{
    const auto copy = sampletest::copyOfSmallSample();
    // Mark the second module of one list standard too: the last standard article wins.
    sampletest::execute(*copy, { "UPDATE Ventilatoren SET Standard=-1 WHERE VentID=\"VL_FWE450-3EC\"" });
    TKesvan k;
    connect(k, *copy);
    EXPECT_DOUBLE_EQ(
        k.GetVentListPrice(QStringLiteral("VL_FWR450-3EC")), priceOf(*copy, QStringLiteral("FM-FWR450-3EC")));
    EXPECT_DOUBLE_EQ(
        k.GetVentListPrice(QStringLiteral("VL_FWE450-3EC")), priceOf(*copy, QStringLiteral("FM-FWE450-3EC-L")));
    // No standard article: the first one.
    EXPECT_DOUBLE_EQ(k.GetVentListPrice(QStringLiteral("VL2_FWN500")), priceOf(*copy, QStringLiteral("FM-FWN500")));
    EXPECT_DOUBLE_EQ(k.GetVentListPrice(QString()), 0.0);
    // An empty key or a key with quotes gives 0.
    EXPECT_DOUBLE_EQ(k.GetVentListPrice(QStringLiteral("none\"'")), 0.0);

    // Without a reachable catalogue, both list-price readers return 0.
    TKesvan closed;
    closed.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    closed.SetSource(QStringLiteral("/nonexistent/"));
    closed.SetCatalog(QStringLiteral("KFX.mdb"));
    EXPECT_DOUBLE_EQ(closed.GetVentListPrice(QStringLiteral("VL_FWR450-3EC")), 0.0);
    EXPECT_DOUBLE_EQ(closed.GetRTPrice(QStringLiteral("LG90_RKR_500")), 0.0);
}

} // namespace
