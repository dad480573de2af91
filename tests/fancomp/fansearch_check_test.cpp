// The selection search's second step on fan types loaded from the generated sample catalogue:
// every variant computed at a duty that the fan reaches (half the largest curve's flow, just below
// its pressure), the hits' data against the catalogue and against the operating point computed
// directly on a second component.
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
    k.SetDensity(1.2);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

/// The search entry of a type (found by a search without duty limits) and the type loaded.
TFanListItem* findAndLoad(TKesvan& k, const QString& vtyp)
{
    EXPECT_TRUE(k.SearchFans(0, 0, false)) << k.SearchError().toStdString();
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        TFanListItem* f = k.SearchResult->GetItem(i);
        if (f->FvTyp == vtyp) {
            k.LoadData(f->FvTyp, f->FFrequency, f->FMotorID);
            return f;
        }
    }
    ADD_FAILURE() << "not found: " << vtyp.toStdString();
    return nullptr;
}

/// Half the largest curve's flow at 98 % of its pressure there.
std::pair<double, double> reachableDuty(TKesvan& k)
{
    const int maxIndex = k.GetMaxCurveIndex();
    EXPECT_GE(maxIndex, 0);
    if (maxIndex < 0)
        return { 0, 0 };
    const TKeCurve* c = k.LineField().Items(maxIndex);
    const double V = 0.5 * c->MaxAirflow();
    T2DResults hits;
    EXPECT_TRUE(c->pres.KnownX(float(V), hits));
    return { V, 0.98 * double(hits.Point[0].Y) };
}

TEST(CheckFans, EveryVariantOfAnECFan)
{
    TKesvan k;
    connectSample(k);
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKE 400-3EC"));
    ASSERT_NE(fan, nullptr);
    ASSERT_TRUE(k.DataLoaded());
    // Released with TAR: 100003 and 100004 (100005 carries DEM only).
    ASSERT_EQ(k.fVarianten->Count(), 2);
    const auto [V, p] = reachableDuty(k);
    ASSERT_TRUE(k.CheckFans(*fan, V, p, 0.0, false)) << k.SearchError().toStdString();
    ASSERT_EQ(k.CheckedFans->Count(), 2);
    EXPECT_EQ(k.VarIndex(), -1) << "the caller's selection stays";
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "the connection state found is restored";

    // The same duty computed directly on a second component.
    TKesvan direct;
    connectSample(direct);
    direct.LoadData(fan->FvTyp, fan->FFrequency, fan->FMotorID);
    const TProcessOPResult r = direct.ProcessOP(V, p, false);
    ASSERT_TRUE(r == popReached || r == popInTolerance);

    const QStringList articles { QStringLiteral("100003"), QStringLiteral("100004") };
    for (int i = 0; i < 2; ++i) {
        const TCheckedFan& hit = *k.CheckedFans->GetItem(i);
        EXPECT_EQ(hit.VarIndex, i);
        EXPECT_EQ(hit.ArtNr, articles[i]);
        EXPECT_EQ(hit.Result, r);
        EXPECT_EQ(hit.FanType, QStringLiteral("RKE 400-3EC"));
        EXPECT_EQ(hit.Caption, QStringLiteral("RKE 400-3EC"));
        EXPECT_EQ(hit.Series, QStringLiteral("EC-Radialventilatoren"));
        EXPECT_EQ(hit.MainCat, 1);
        EXPECT_EQ(hit.Motortyp, QStringLiteral("EC"));
        EXPECT_EQ(hit.ERPState, 8) << "the variant's nominal data (ErP state of the catalogue)";
        EXPECT_FALSE(hit.Voltage.isEmpty());
        EXPECT_DOUBLE_EQ(hit.Section, k.VentiAustritt());
        EXPECT_GT(hit.Section, 0.0);
        EXPECT_DOUBLE_EQ(hit.OPDaten->Vol, direct.MainOP().Vol);
        EXPECT_DOUBLE_EQ(hit.OPDaten->N, direct.MainOP().N);
        EXPECT_DOUBLE_EQ(hit.OPDaten->P, direct.MainOP().P);
        EXPECT_DOUBLE_EQ(hit.OPDaten->dp_Install, 0.0);
        EXPECT_DOUBLE_EQ(hit.SOPDaten->Vol, direct.MainOP().Vol) << "one fan: the single point is the point";
        EXPECT_GT(hit.rOPDaten->N, 0.0);
        EXPECT_EQ(hit.MotData.Baugroesse, QString()) << "no IEC motor";
    }
    EXPECT_EQ(k.CheckedFans->GetItem(1)->FanTitle, QStringLiteral("RKE 400-3EC mit Reparaturschalter"));
}

TEST(CheckFans, LossesRaiseTheDuty)
{
    TKesvan k;
    connectSample(k);
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKE 400-3EC"));
    ASSERT_NE(fan, nullptr);
    const auto [V, p] = reachableDuty(k);
    fan->fFactK4dpI = 0.5;
    // Installation loss 0.5 × the dynamic pressure and an addition of 1 × the dynamic pressure,
    // taken at a lower duty so that the raised one stays on the curves.
    const double duty = 0.8 * p;
    const double install = k.DynPressureTimes(V, 0.5);
    const double addition = k.DynPressureTimes(V, 1.0);
    ASSERT_GT(install, 0.0);
    ASSERT_TRUE(k.CheckFans(*fan, V, duty, 1.0, true));
    ASSERT_GT(k.CheckedFans->Count(), 0);
    const TOperatingPoint& op = *k.CheckedFans->GetItem(0)->OPDaten;
    EXPECT_DOUBLE_EQ(op.dp_Install, install);
    EXPECT_DOUBLE_EQ(op.dp_add, addition);
    EXPECT_NEAR(op.sdp, duty + install + addition, 1e-9);
    // Without WithMLose the factor adds nothing.
    ASSERT_TRUE(k.CheckFans(*fan, V, duty, 0.0, false));
    EXPECT_DOUBLE_EQ(k.CheckedFans->GetItem(0)->OPDaten->dp_Install, 0.0);
}

TEST(CheckFans, UnreachedDutyAndArticleLimit)
{
    TKesvan k;
    connectSample(k);
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKE 400-3EC"));
    ASSERT_NE(fan, nullptr);
    const auto [V, p] = reachableDuty(k);
    ASSERT_TRUE(k.CheckFans(*fan, V, 100.0 * p, 0.0, false));
    EXPECT_EQ(k.CheckedFans->Count(), 0);

    TSearchFilter f;
    f.Clear();
    f.ArtNoLimit = QStringLiteral("100004");
    ASSERT_TRUE(k.SetSearchFilter(f));
    ASSERT_TRUE(k.CheckFans(*fan, V, p, 0.0, false));
    ASSERT_EQ(k.CheckedFans->Count(), 1);
    EXPECT_EQ(k.CheckedFans->GetItem(0)->ArtNr, QStringLiteral("100004"));
}

struct ArticleLimitCase {
    const char* name;
    const char* limit;
    QStringList hits;
};

class CheckFansArticleLimit : public ::testing::TestWithParam<ArticleLimitCase> { };

// The limit names whole article numbers (";" or "," between them), in any letter case: a number
// that merely holds a variant's number, or is held by it, admits nothing.
TEST_P(CheckFansArticleLimit, AdmitsWholeArticleNumbersInAnyCase)
{
    const ArticleLimitCase& c = GetParam();
    // A copy whose second released variant of RKE 400-3EC has letters in its article number.
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy, { R"(UPDATE Varianten SET Artikel_Nr="100004ab" WHERE Artikel_Nr="100004")" });
    TKesvan k;
    connectSample(k);
    k.SetSource(copy->source());
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKE 400-3EC"));
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(k.fVarianten->Count(), 2);
    const auto [V, p] = reachableDuty(k);
    TSearchFilter f;
    f.Clear();
    f.ArtNoLimit = QString::fromUtf8(c.limit);
    ASSERT_TRUE(k.SetSearchFilter(f)) << k.SearchError().toStdString();
    ASSERT_TRUE(k.CheckFans(*fan, V, p, 0.0, false));
    QStringList hits;
    for (int i = 0; i < k.CheckedFans->Count(); ++i)
        hits.append(k.CheckedFans->GetItem(i)->ArtNr);
    EXPECT_EQ(hits, c.hits);
}

INSTANTIATE_TEST_SUITE_P(Limits, CheckFansArticleLimit,
    ::testing::Values(ArticleLimitCase { "one_number", "100003", { QStringLiteral("100003") } },
        ArticleLimitCase { "longer_number_holds_a_variant", "1000030;100004AB", { QStringLiteral("100004ab") } },
        ArticleLimitCase { "shorter_number_held_by_a_variant", "100004", {} },
        ArticleLimitCase {
            "blanks_commas_and_case", " 100003 , 100004Ab ", { QStringLiteral("100003"), QStringLiteral("100004ab") } },
        ArticleLimitCase { "separators_only", ";;", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckFans, IECFanComputesEachMotor)
{
    TKesvan k;
    connectSample(k);
    k.SetSelectMotor(true);
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKN 400"));
    ASSERT_NE(fan, nullptr);
    ASSERT_EQ(k.fVarianten->Count(), 3);
    ASSERT_TRUE(k.SetVarIndex(1));
    const auto [V, p] = reachableDuty(k);
    // A small duty that the three motors (0.37, 3 and 0.25 kW) all drive.
    ASSERT_TRUE(k.CheckFans(*fan, 0.3 * V, 0.3 * p, 0.0, false));
    EXPECT_EQ(k.VarIndex(), 1) << "the caller's selection stays";
    ASSERT_GT(k.CheckedFans->Count(), 0);
    for (int i = 0; i < k.CheckedFans->Count(); ++i) {
        const TCheckedFan& hit = *k.CheckedFans->GetItem(i);
        SCOPED_TRACE(hit.ArtNr.toStdString());
        EXPECT_EQ(hit.MotData.Baugroesse, k.fVarianten->GetItem(hit.VarIndex)->fMotordaten.Baugroesse);
        EXPECT_FALSE(hit.MotData.Baugroesse.isEmpty());
        EXPECT_EQ(hit.MotorID, 12);
    }
}

TEST(CheckFans, BeltDriveTakesItsSpeedFromTheDuty)
{
    TKesvan k;
    connectSample(k);
    k.SetDataPrefix(QStringLiteral("LG90"));
    TFanListItem* fan = findAndLoad(k, QStringLiteral("RKR 500"));
    ASSERT_NE(fan, nullptr);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_EQ(k.fVarianten->Count(), 0) << "no belt speed and power yet";
    const auto [V, p] = reachableDuty(k);
    ASSERT_TRUE(k.CheckFans(*fan, 0.5 * V, 0.5 * p, 0.0, false));
    EXPECT_GT(k.BDSpeed(), 0.0);
    EXPECT_GT(k.BDPower(), 0.0);
    EXPECT_GT(k.fVarianten->Count(), 0) << "variants for the belt speed";
    ASSERT_GT(k.CheckedFans->Count(), 0);
    // The belt-drive set "RT-500" of the list "LG90_RKR_500": 180 + 0.6 · 500 = 480 EUR.
    EXPECT_DOUBLE_EQ(k.CheckedFans->GetItem(0)->RTPrice, 480.0);
}

TEST(CheckFans, NeedsALoadedFanType)
{
    TKesvan k;
    TFanListItem fan(nullptr);
    k.CheckedFans->AddItem();
    EXPECT_FALSE(k.CheckFans(fan, 1000, 100, 0.0, false));
    EXPECT_EQ(k.CheckedFans->Count(), 0);
    EXPECT_FALSE(k.SearchError().isEmpty());
}

} // namespace
