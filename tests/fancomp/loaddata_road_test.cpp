// The whole road of a fan selection on the generated sample catalogue, without a window: load a
// fan type of each kind, select its first variant, compute an operating point and check the
// derived values against the physics (efficiency = V·p / P) and the catalogue.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
    k.SetDensity(1.2);
}

struct RoadCase {
    const char* name;
    const char* vtyp;
    const char* freq;
    int motorID;
    bool variants; ///< the type has variants for the viewer's settings (belt drives have none)
};

const RoadCase kRoadCases[] = {
    { "ec", "RKE 250-1EC", "50/60Hz", 0, true },
    { "ac", "RKA 200-4E", "50Hz", 0, true },
    { "iec_dimensionless", "RKN 400", "50Hz", 12, true },
    { "fan_grid", "FWR 450-3EC", "50/60Hz", 0, true },
    { "belt_drive", "RKR 500", "50Hz", 12, false },
};

class SelectionRoad : public ::testing::TestWithParam<RoadCase> {};

TEST_P(SelectionRoad, LoadSelectAndCompute)
{
    const RoadCase& tc = GetParam();
    TKesvan k;
    connectSample(k);
    k.LoadData(QString::fromUtf8(tc.vtyp), QString::fromUtf8(tc.freq), tc.motorID);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "the load closes what it opened";
    EXPECT_GT(k.LineField().Count(), 0) << "curves (measured or from the dimensionless data)";
    EXPECT_GE(k.AddFileList.Count(), 2) << "the family's data sheet and CAD file";
    if (!tc.variants) {
        EXPECT_EQ(k.fVarianten->Count(), 0) << "belt drive without belt speed and power";
        return;
    }
    ASSERT_GT(k.fVarianten->Count(), 0);
    ASSERT_TRUE(k.SetVarIndex(0));

    // A duty on the largest curve at half its largest flow: reached by every kind of fan.
    const int maxIndex = k.GetMaxCurveIndex();
    ASSERT_GE(maxIndex, 0);
    const TKeCurve* maxCurve = k.LineField().Items(maxIndex);
    const double V = 0.5 * maxCurve->MaxAirflow();
    T2DResults hits;
    ASSERT_TRUE(maxCurve->pres.KnownX(float(V), hits));
    const double p = 0.98 * double(hits.Point[0].Y);
    ASSERT_GT(V, 0.0);
    ASSERT_GT(p, 0.0);
    const TProcessOPResult r = k.ProcessOP(V, p, false);
    ASSERT_TRUE(r == popReached || r == popInTolerance) << int(r);
    const TOperatingPoint& op = k.MainOP();
    EXPECT_GT(op.Vol, 0.0);
    EXPECT_GT(op.dp, 0.0);
    EXPECT_GT(op.P, 0.0);
    EXPECT_GT(op.N, 0.0);
    // The static efficiency in % is the air power over the input power: V·p / (3600·1000·P)·100.
    const double airPower_kW = op.Vol / 3600.0 * op.dp / 1000.0;
    EXPECT_NEAR(op.eta_stat, airPower_kW / op.P * 100.0, 0.02 * op.eta_stat + 0.1);
    EXPECT_GT(op.eta_stat, 5.0);
    EXPECT_LT(op.eta_stat, 90.0);
    // Energy indices at the point: FEI from the reference power and the actual power, NCC target.
    EXPECT_GT(op.FEPref, 0.0);
    EXPECT_GT(op.FEI, 0.0);
    EXPECT_NEAR(op.FEI, op.FEPref / op.FEPact, 1e-9);
    if (k.NCCType() != nctNR) {
        EXPECT_GT(op.etaNCC, 0.0);
    }
    EXPECT_EQ(k.NCCResult() == 0, k.NCCType() == nctNR);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SelectionRoad, ::testing::ValuesIn(kRoadCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionRoadErP, IECVariantsAreRatedAtLoad)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKN 400"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    ASSERT_GT(k.fVarianten->Count(), 0);
    // The catalogue asks for a rating (state 99); every variant, the first one included, is rated
    // on its ErP curve at load.
    for (int i = 0; i < k.fVarianten->Count(); ++i) {
        const TVariante* v = k.fVarianten->GetItem(i);
        const TERP& e = v->fNenndaten.ERP;
        EXPECT_EQ(e.Typ, 5);
        EXPECT_NE(e.State, 99) << "variant " << i;
        EXPECT_GT(v->ErPCurve->pres.NumberOfPoints(), 0) << "variant " << i;
        if (e.State != 2) {
            EXPECT_GT(e.eta, 0.0);
            EXPECT_GT(e.InputPower, 0.0);
            EXPECT_GT(e.AirFlow, 0.0);
        }
    }
}

TEST(SelectionRoadErP, LoadingAnotherTypeLeavesNothingBehind)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    ASSERT_TRUE(k.SecDataSet().HasData);
    ASSERT_GT(k.fVarianten->Count(), 0);
    const int filesA = k.AddFileList.Count();
    ASSERT_GT(filesA, 0);

    k.LoadData(QStringLiteral("RKE 400-3EC"), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_FALSE(k.SecDataSet().HasData);
    EXPECT_TRUE(k.SecDataSet().NominalData.f.isEmpty());
    EXPECT_EQ(k.SecDataSet().NomCurves->Count(), 0);
    EXPECT_EQ(k.MotorTyp(), QStringLiteral("EC"));
    EXPECT_EQ(k.VarIndex(), -1);
    // RKE 400-3EC: its key "zusätze_rke400" names three rows stored in capitals (ordered by
    // Show_Pos), then the inline entry of "ZusatzDL2".
    ASSERT_EQ(k.AddFileList.Count(), 4);
    EXPECT_EQ(k.AddFileList.GetItem(0)->FileName, QStringLiteral("RKE400-3EC_Montage.pdf"));
    EXPECT_EQ(k.AddFileList.GetItem(1)->FileName, QStringLiteral("Zertifikat_Lüftung.pdf"));
    EXPECT_EQ(k.AddFileList.GetItem(2)->FileName, QStringLiteral("RKE400-3EC.stp"));
    EXPECT_EQ(k.AddFileList.GetItem(3)->FileName, QStringLiteral("RKE400_Montage.pdf"));
    EXPECT_EQ(k.AddFileList.GetItem(3)->Folder, QStringLiteral("PDF/"));
}

TEST(SelectionRoadErP, VariantsOnlyLoadLeavesCurvesEmpty)
{
    TKesvan k;
    connectSample(k);
    k.SetLoadOptions(loVariants);
    k.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_GT(k.fVarianten->Count(), 0);
    EXPECT_EQ(k.LineField().Count(), 0);
    EXPECT_EQ(k.FixedLF().Count(), 0);
    EXPECT_EQ(k.OPList().Count(), 0);
    EXPECT_EQ(k.DefinedAreas().Count(), 0);
}

} // namespace
