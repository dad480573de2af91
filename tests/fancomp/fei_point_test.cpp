// The fan energy index at the curve cursor's point and the FEI field, on hand-made curves whose
// readout points are known exactly; figures after AMCA 208 worked by hand.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "platform/core/FloatText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using A = TKesvanTestAccess;

/// Three colinear, evenly spaced points: the interpolating spline is the straight line, and the
/// readout point i of n intervals lies at i/n of the way.
void line(TKeSpline& s, float x1, float y0, float y1)
{
    s.AddPoint({ 0.0f, y0 });
    s.AddPoint({ x1 / 2.0f, (y0 + y1) / 2.0f });
    s.AddPoint({ x1, y1 });
}

/// A curve from (0, p0) to (7200 m³/h, 0) static, 50 Pa more total, with constant power P and
/// shaft power H.
TKeCurve* addCurve(TKesvan& k, double param, float p0, float P, float H)
{
    TKeCurve* c = k.LineField().AddCurve();
    c->CurveParameter = param;
    line(c->pres, 7200.0f, p0, 0.0f);
    line(c->pres_Tot, 7200.0f, p0 + 50.0f, 50.0f);
    line(c->pow, 7200.0f, P, P);
    line(c->Shaftpow, 7200.0f, H, H);
    return c;
}

// Duty 3600 m³/h, 500 Pa static, density 1.2, static category (eta0 0.60):
// Q_ref = (3600 + 424.8) / 3600 = 1.118 m³/s, P_ref = 500 + 100 = 600 Pa,
// H_ref = 1.118 · 600 / 600 = 1.118 kW; eta_trans = 0.96 · (1.118 / 2.758)^0.05 = 0.917622;
// H_t = 1.218366 kW; x = log10 H_t = 0.085778; eta_mtr = 0.860526; FEP_ref = 1.415840 kW.
constexpr double kFEPrefStatic = 1.4158396;
// Total category (eta0 0.66) at 550 Pa total: H_ref = 1.118 · 650 / 660 = 1.101061 kW,
// FEP_ref = 1.396213 kW.
constexpr double kFEPrefTotal = 1.3962133;

TEST(FEIAtPoint, ValuesAtTheCursorsPoint)
{
    TKesvan k;
    k.SetDensity(1.2);
    TVariante* v = addVariant(k, 1);
    v->fND_DB.ERP.Typ = 5;
    v->fMotordaten.factE = 0.9; // constant motor efficiency 90 %
    v->CalcFanCountData();
    ASSERT_TRUE(k.SetVarIndex(0));
    addCurve(k, 1000.0, 1000.0f, 1.0f, 2.0f);
    k.SetCurveIndex(0);
    k.SetCurvePoints(2);
    k.SetPointIndex(1); // (3600 m³/h, 500 Pa)
    ASSERT_NEAR(k.Airflow(), 3600.0, 1e-3);
    ASSERT_NEAR(k.statPressure(), 500.0, 1e-3);

    // Without an IEC motor the actual power is the input power, 1 kW.
    double fei = 0.0, act = 0.0, ref = 0.0;
    k.FEValuesAtPoint(fei, act, ref);
    EXPECT_NEAR(ref, kFEPrefStatic, 1e-5);
    EXPECT_NEAR(act, 1.0, 1e-6);
    EXPECT_NEAR(fei, kFEPrefStatic, 1e-5);
    EXPECT_NEAR(k.FEI(), kFEPrefStatic, 1e-5);
    EXPECT_NEAR(k.FEPAct(), 1.0, 1e-6);
    EXPECT_NEAR(k.FEPref(), kFEPrefStatic, 1e-5);

    // Total-pressure category: the total pressure of the point, 550 Pa.
    v->fNenndaten.ERP.Typ = 7;
    EXPECT_NEAR(k.FEPref(), kFEPrefTotal, 1e-5);
    v->fNenndaten.ERP.Typ = 5;

    // IEC motor: the shaft power 2 kW through the motor (90 %): FEP_act = 2 / 0.9.
    A::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(5);
    EXPECT_NEAR(k.FEPAct(), 2.0 / 0.9, 1e-6);
    EXPECT_NEAR(k.FEI(), kFEPrefStatic / (2.0 / 0.9), 1e-5);
    // In the hp power system the shaft-power curve holds hp: the index is formed in kW all the same.
    k.LineField().Items(0)->Shaftpow.Clear(true);
    line(k.LineField().Items(0)->Shaftpow, 7200.0f, float(2.0 * 1.341), float(2.0 * 1.341));
    k.SetPowerSystem(puHP);
    EXPECT_NEAR(k.FEPAct(), 2.0 / 0.9, 1e-5);

    // Without a curve point (no readout intervals) there is no power: FEI 0.
    k.SetCurvePoints(0);
    k.FEValuesAtPoint(fei, act, ref);
    EXPECT_DOUBLE_EQ(fei, 0.0);
    EXPECT_DOUBLE_EQ(act, 0.0);
}

class FEIField : public ::testing::Test {
protected:
    void SetUp() override
    {
        k.SetDensity(1.2);
        // Bottom curve to 500 Pa, top curve to 1000 Pa; the fan takes 1 kW everywhere.
        addCurve(k, 1000.0, 500.0f, 1.0f, 1.0f);
        addCurve(k, 2000.0, 1000.0f, 1.0f, 1.0f);
        k.SetCurvePoints(27);
    }
    TKesvan k;
};

TEST_F(FEIField, OutlineOfTheWholeRegionWhenEveryPointReachesTheLimit)
{
    // At the top curve's last readout point (199 of 200: 7164 m³/h, 5 Pa) FEI is
    // H_ref = 2.108 · 105 / 600 = 0.3689 kW, far above 0.001; every point qualifies.
    k.GenerateFEIField(0.001);
    EXPECT_EQ(k.CurvePoints(), 27) << "restored";
    ASSERT_EQ(k.DefinedAreas().Count(), 1);
    const TDefArea& a = *k.DefinedAreas().Items(0);
    EXPECT_EQ(a.Info, QStringLiteral("FEI_FIELD"));
    EXPECT_EQ(a.Variante, QStringLiteral("FIELD"));
    EXPECT_EQ(a.Definition, QStringLiteral("FREE"));
    EXPECT_EQ(a.FieldColor, 16774636);
    EXPECT_EQ(a.LabelColor, 16756068);
    EXPECT_EQ(a.LabelStyle, 1);
    EXPECT_EQ(a.FieldLabel, QStringLiteral("FEI>=") + fs::floatToStr(0.001));
    // Top curve backwards (200 points), no middle curves, bottom curve forwards (200), then the
    // right end of the top curve again (1): 401 points.
    ASSERT_EQ(a.Points.size(), 401u);
    EXPECT_NEAR(a.Points[0].vol, 7200.0 * 199 / 200, 1e-2);
    EXPECT_NEAR(a.Points[0].dp, 1000.0 / 200, 1e-3);
    EXPECT_NEAR(a.Points[199].vol, 0.0, 1e-9);
    EXPECT_NEAR(a.Points[199].dp, 1000.0, 1e-3);
    EXPECT_NEAR(a.Points[200].dp, 500.0, 1e-3) << "bottom curve from its start";
    EXPECT_NEAR(a.Points[399].dp, 500.0 / 200, 1e-3);
    EXPECT_NEAR(a.Points[400].dp, a.Points[0].dp, 1e-9) << "closed at the top curve's right end";

    // A new limit renews the same area.
    k.GenerateFEIField(1000.0);
    ASSERT_EQ(k.DefinedAreas().Count(), 1);
    EXPECT_TRUE(k.DefinedAreas().Items(0)->Points.empty()) << "no point reaches FEI 1000";
    EXPECT_EQ(k.DefinedAreas().Items(0)->FieldLabel, QStringLiteral("FEI>=1000"));

    // A limit of 0 does nothing; DeleteFEIField removes only the FEI field.
    TDefArea* other = k.DefinedAreas().AddItem();
    other->Info = QStringLiteral("other");
    k.GenerateFEIField(0.0);
    EXPECT_EQ(k.DefinedAreas().Items(0)->FieldLabel, QStringLiteral("FEI>=1000"));
    k.DeleteFEIField();
    ASSERT_EQ(k.DefinedAreas().Count(), 1);
    EXPECT_EQ(k.DefinedAreas().Items(0)->Info, QStringLiteral("other"));
}

TEST_F(FEIField, ExtremePointsOfTheRegion)
{
    double volAF = -1, voldp = -1, dpAF = -1, dpdp = -1;
    // Nothing reaches the limit: the outputs are left as they were.
    k.GetmaxFEIData(1000.0, volAF, voldp, dpAF, dpdp);
    EXPECT_DOUBLE_EQ(volAF, -1.0);
    EXPECT_DOUBLE_EQ(dpdp, -1.0);
    k.GetmaxFEIData(0.0, volAF, voldp, dpAF, dpdp);
    EXPECT_DOUBLE_EQ(volAF, -1.0);

    // Every point qualifies (500 intervals): the largest flow 7200 · 499/500 = 7185.6 m³/h is
    // reached on both curves; the later point (the top curve's, read last) wins: 1000/500 = 2 Pa.
    // The largest pressure is the top curve's start, (0, 1000 Pa).
    k.GetmaxFEIData(0.001, volAF, voldp, dpAF, dpdp);
    EXPECT_NEAR(volAF, 7185.6, 1e-2);
    EXPECT_NEAR(voldp, 2.0, 1e-3);
    EXPECT_NEAR(dpAF, 0.0, 1e-9);
    EXPECT_NEAR(dpdp, 1000.0, 1e-3);
    EXPECT_EQ(k.DefinedAreas().Count(), 0) << "the outline is temporary";
}

} // namespace
