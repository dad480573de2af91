// The curve-set method: which curve or pair of curves a duty lies on, the point interpolated
// between two curves, the results by tolerance, and the failures that leave a cleared point.
#include "fancomp/kesvan_test_access.h"
#include "opengine_test_access.h"
#include "processop_support.h"

#include <gtest/gtest.h>

namespace {

using namespace optest;
using A = TOPEngineTestAccess;
using K = TKesvanTestAccess;

constexpr double kSpline = 1e-4; // relative tolerance of values that passed through spline points

void expectRel(double actual, double expected, double rel = kSpline)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-9);
}

/// A component with the reference fan at 1000 and 2000 1/min as its normal curve set.
struct CurveSet : ::testing::Test {
    TKesvan k;
    void SetUp() override
    {
        k.SetDensity(1.2);
        k.LineField().AddCurve(fanCurve(1000));
        k.LineField().AddCurve(fanCurve(2000));
    }
    TOperatingPoint& op() { return k.MainOP(); }
};

TEST_F(CurveSet, DutyBetweenTwoCurvesIsInterpolated)
{
    // The duty on the 1500 1/min curve at 1500 m³/h: p = 500·2.25 - 1.25e-4·1500² = 843.75 Pa.
    const double V = 1500, p = fanPressure(1500, V);
    ASSERT_DOUBLE_EQ(p, 843.75);
    EXPECT_EQ(k.ProcessOP(V, p, false), popReached);
    EXPECT_DOUBLE_EQ(op().Vol, V);
    EXPECT_DOUBLE_EQ(op().dp, p);
    EXPECT_DOUBLE_EQ(op().AnlParabel, p / (V * V));
    expectRel(op().Param, 1500);
    expectRel(op().N, 1500);
    // Power and current interpolate linearly in the fraction f = 0.5: 0.1 + 0.5·(0.8 - 0.1), not
    // the fan law's 0.1·1.5³ = 0.3375.
    expectRel(op().P, 0.45);
    expectRel(op().I, 1.5);
    // η = (1500/3600 m³/s · 843.75 Pa) / 450 W = 78.125 % → 78.1 (1 decimal).
    EXPECT_DOUBLE_EQ(op().eta_stat, 78.1);
    // Load factor: 1500 m³/h of the 2000 m³/h the maximum curve gives on this parabola.
    expectRel(op().LoadFactor, 75.0);
    EXPECT_DOUBLE_EQ(op().dp_tot, p) << "no outlet area: no dynamic pressure";
    EXPECT_DOUBLE_EQ(op().Control, op().Param) << "a fan without control data reports its speed";
    EXPECT_DOUBLE_EQ(op().LFP, 100.0);
    EXPECT_EQ(k.CurveIndex(), -1) << "an interpolated point leaves the current curve";

    // The point's own curve is the 1500 1/min curve, point by point; only its first point is the
    // straight blend of the two shut-off pressures, 500 + 0.5 · (2000 - 500) = 1250 Pa.
    const TKeCurve& my = *op().MyCurve;
    ASSERT_EQ(my.pres.NumberOfPoints(), 21);
    EXPECT_NEAR(my.pres.PointY(1), 1250, 1e-3);
    for (int i = 1; i <= 21; ++i) {
        const double Vi = 3000.0 * (i - 1) / 20.0;
        // Partners on the lower curve are found by a search to 1e-4 of the pressure.
        EXPECT_NEAR(my.pres.PointX(i), Vi, 1e-4 * Vi + 1e-3) << i;
        if (i > 1) {
            EXPECT_NEAR(my.pres.PointY(i), fanPressure(1500, Vi), 1e-4 * 1125) << i;
        }
        EXPECT_NEAR(my.pow.PointY(i), 0.45, 1e-6) << i;
        EXPECT_NEAR(my.N.PointY(i), 1500, 1e-3) << i;
    }
    // Sound splines: the lower and upper curve's points blended at f = 0.5 in both coordinates.
    ASSERT_EQ(my.LwVol.NumberOfPoints(), 3);
    EXPECT_NEAR(my.LwVol.PointX(2), (1000 + 2000) / 2.0, 1e-3);
    EXPECT_NEAR(my.LwVol.PointY(2), (72 + 72 + 50 * std::log10(2.0)) / 2, 1e-4);
}

TEST_F(CurveSet, TotalPressureDutyIsComputedAsStatic)
{
    // 0.5 m² outlet, 1.2 kg/m³: at 1500 m³/h c = 0.8333 m/s, p_dyn = 0.6 · 0.8333² = 0.416667 Pa.
    K::ventiAustritt(k) = 0.5;
    k.SetPressureMode(pmTotal);
    const double V = 1500, pStat = fanPressure(1500, V), pDyn = 0.6 * (V / 3600 / 0.5) * (V / 3600 / 0.5);
    EXPECT_EQ(k.ProcessOP(V, pStat + pDyn, false), popReached);
    EXPECT_NEAR(op().dp, pStat, 1e-9);
    EXPECT_NEAR(op().dp_dyn, pDyn, 1e-9);
    EXPECT_NEAR(op().dp_tot, pStat + pDyn, 1e-9);
    EXPECT_NEAR(op().Velocity, V / 3600 / 0.5, 1e-12);
    expectRel(op().N, 1500);
}

TEST_F(CurveSet, DutyBelowAllCurvesLiesOnCurveZero)
{
    // k = 10/500² = 4e-5: curve 0 meets it at V² = 500 / 1.65e-4, above the requested pressure.
    EXPECT_EQ(k.ProcessOP(500, 10, false), popNotReached);
    EXPECT_EQ(k.CurveIndex(), 0);
    EXPECT_EQ(k.CurCurve(), k.LineField().Items(0));
    const double Vx = parabolaFlow(1000, 4e-5);
    expectRel(op().Vol, Vx);
    expectRel(op().dp, 4e-5 * Vx * Vx);
    EXPECT_DOUBLE_EQ(op().Param, 1000);
    expectRel(op().N, 1000);
    expectRel(op().P, 0.1);
    // Load factor of the requested flow against the maximum curve's flow on the parabola.
    expectRel(op().LoadFactor, 500 / parabolaFlow(2000, 4e-5) * 100);
    EXPECT_EQ(op().MyCurve->pres.NumberOfPoints(), 21) << "the curve is copied into the point";
}

TEST_F(CurveSet, DutyAboveAllCurvesLiesOnTheNominalElseTheMaximumCurve)
{
    const double k3 = 3000.0 / (3000.0 * 3000.0);
    k.LineField().Items(0)->CurveType = 2; // the nominal curve
    EXPECT_EQ(k.ProcessOP(3000, 3000, false), popNotReached);
    EXPECT_EQ(k.CurveIndex(), 0);
    expectRel(op().Vol, parabolaFlow(1000, k3));
    expectRel(op().LoadFactor, 3000 / parabolaFlow(2000, k3) * 100);

    k.LineField().Items(0)->CurveType = 0;
    EXPECT_EQ(k.ProcessOP(3000, 3000, false), popNotReached);
    EXPECT_EQ(k.CurveIndex(), 1);
    expectRel(op().Vol, parabolaFlow(2000, k3));
    EXPECT_DOUBLE_EQ(op().LoadFactor, 100.0) << "the maximum curve itself";
}

TEST_F(CurveSet, ToleranceLimitsDecideTheResult)
{
    TToleranz t;
    t.used = true;
    t.minAF = 1400;
    t.maxAF = 1600;
    t.mindp = 800;
    t.maxdp = 900;
    k.SetTolerances(t);
    const double p = fanPressure(1500, 1500);
    EXPECT_EQ(k.ProcessOP(1500, p, false), popReached);
    t.maxdp = 840;
    k.SetTolerances(t);
    EXPECT_EQ(k.ProcessOP(1500, p, false), popNotReached);
    // On one curve the tolerances give popInTolerance.
    t = TToleranz();
    t.used = true;
    t.minAF = 1700;
    t.maxAF = 1800;
    t.mindp = 100;
    t.maxdp = 150;
    k.SetTolerances(t);
    EXPECT_EQ(k.ProcessOP(500, 10, false), popInTolerance) << "curve 0 at 1740.8 m³/h, 121.2 Pa";
}

TEST(CurveSetSingle, OneCurveGivesInToleranceAboveNinetyFivePercentOfTheFlow)
{
    TKesvan k;
    k.LineField().AddCurve(fanCurve(1000));
    // On the curve: (1000, 375).
    EXPECT_EQ(k.ProcessOP(1000, fanPressure(1000, 1000), false), popInTolerance);
    expectRel(k.MainOP().Vol, 1000);
    EXPECT_EQ(k.CurveIndex(), 0);
    // Above it: k = 6e-4 meets the curve at 830.5 m³/h, less than 95 % of 1000.
    EXPECT_EQ(k.ProcessOP(1000, 600, false), popNotReached);
    expectRel(k.MainOP().Vol, parabolaFlow(1000, 6e-4));
    // Below it, with a parabola so flat that it passes under the curve's last point: the point
    // lies at the curve's end (2000 m³/h, 0 Pa), above 95 % of the flow.
    EXPECT_EQ(k.ProcessOP(1900, 1e-3, false), popInTolerance);
    expectRel(k.MainOP().Vol, 2000);
}

TEST(CurveSetSingle, FreeBlowingDutyLiesAtTheCurvesEnd)
{
    TKesvan k;
    k.LineField().AddCurve(fanCurve(1000));
    EXPECT_EQ(k.ProcessOP(1900, 0, false), popInTolerance) << "the curve's end at 2000 m³/h";
    const TOperatingPoint& op = k.MainOP();
    expectRel(op.Vol, 2000);
    EXPECT_NEAR(op.dp, 0, 1e-3);
    for (double x : { op.eta_stat, op.eta_tot, op.FEI, op.FEPref, op.SFP, op.LoadFactor, op.etaNCC })
        EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(k.ProcessOP(2500, 0, false), popNotReached) << "the end is below 95 % of 2500";
}

TEST(CurveSetFixed, TheNearerOfTheTwoNeighbouringCurves)
{
    TKesvan k;
    k.FixedLF().AddCurve(fanCurve(1000));
    k.FixedLF().AddCurve(fanCurve(2000));
    A::useCurveSet(k, ctFixedVoltage);
    // (1000, 400): curve 0 meets k = 4e-4 at 975.9 m³/h / 381 Pa, curve 1 at 1951.8 / 1523.8.
    EXPECT_EQ(k.ProcessOP(1000, 400, false), popInTolerance);
    EXPECT_EQ(k.CurveIndex(), 0);
    expectRel(k.MainOP().Vol, parabolaFlow(1000, 4e-4));
    // (1900, 1600) is nearer to curve 1.
    EXPECT_EQ(k.ProcessOP(1900, 1600, false), popInTolerance);
    EXPECT_EQ(k.CurveIndex(), 1);
    // Below both curves and above both: the two lowest, the two highest.
    EXPECT_EQ(k.ProcessOP(500, 10, false), popInTolerance);
    EXPECT_EQ(k.CurveIndex(), 0);
    EXPECT_EQ(k.ProcessOP(3000, 3000, false), popNotReached) << "2088.9 m³/h of 3000";
    EXPECT_EQ(k.CurveIndex(), 1);
    EXPECT_TRUE(k.LineField().Count() == 0);
}

TEST(CurveSetSpeed, RequestedSpeedFindsThePressureWithoutTouchingTheMainPoint)
{
    TKesvan k;
    k.LineField().AddCurve(fanCurve(1000));
    k.LineField().AddCurve(fanCurve(2000));
    // 1500 1/min at 1500 m³/h is the duty (1500, 843.75); the search ends within 1 1/min, and
    // the pressure changes by 2·1.5·500/1000 = 1.5 Pa per 1/min there.
    EXPECT_EQ(k.ProcessOP(1500, 0, 1500, false), popReached);
    EXPECT_NEAR(k.MainOP().N, 1500, 1.0);
    EXPECT_NEAR(k.MainOP().dp, 843.75, 1.6);
    EXPECT_EQ(k.MainOP().sSpeed, 1500);

    // A list point by speed leaves the main point as it is.
    k.ProcessOP(1500, fanPressure(1500, 1500), false);
    const double mainN = k.MainOP().N, mainSdp = k.MainOP().sdp;
    TOperatingPoint point(true);
    point.sVol = 1200;
    point.sSpeed = 1800;
    EXPECT_EQ(k.CalcOP(&point), popReached);
    EXPECT_NEAR(point.N, 1800, 1.0);
    EXPECT_NEAR(point.dp, fanPressure(1800, 1200), 2.0);
    EXPECT_DOUBLE_EQ(k.MainOP().N, mainN);
    EXPECT_DOUBLE_EQ(k.MainOP().sdp, mainSdp);
    EXPECT_EQ(k.MainOP().sSpeed, 0);
}

TEST(CurveSetFailures, InterpolationThatCannotBeFormedGivesAClearedPoint)
{
    struct Case {
        const char* name;
        double lowerParameter, upperParameter;
        int lowerNoisePoints;
        bool shiftedUpper; // an upper curve that is no fan-law copy of the lower one
        double V, p;
    };
    const Case cases[] = {
        { "equal curve parameters (the fraction divides by zero)", 1000, 1000, 3, true, 1000, 900 },
        { "lower curve with fewer sound points", 1000, 2000, 2, false, 1500, 843.75 },
        { "zero flow between the shut-off pressures", 1000, 2000, 3, false, 0, 1000 },
        { "free blowing beyond the lower curve (pressure error divides by zero)", 1000, 2000, 3, false, 3000, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKesvan k;
        k.LineField().AddCurve(fanCurve(c.lowerParameter, 0.1, 21, c.lowerNoisePoints));
        if (c.shiftedUpper) {
            // Five points only: the curve built between it and curve 0 misses the duty at the
            // start fraction, so the fraction has to be corrected.
            auto u = std::make_unique<TKeCurve>();
            for (int i = 0; i <= 4; ++i) {
                const double V = 500.0 * i;
                u->pres.AddPoint({ float(V), float(fanPressure(1000, V) + 1000) });
                for (TKeSpline* s : { &u->pres_Tot, &u->pow, &u->I, &u->N })
                    s->AddPoint({ float(V), 1.0f });
            }
            u->CurveParameter = c.upperParameter;
            k.LineField().AddCurve(std::move(u));
        } else {
            k.LineField().AddCurve(fanCurve(c.upperParameter));
        }
        // A computed point first (on curve 0): the failure must not leave any of its results.
        k.ProcessOP(500, 10, false);
        ASSERT_GT(k.MainOP().dp_tot, 0);
        ASSERT_GT(k.MainOP().etaNCC, 0);
        EXPECT_EQ(k.ProcessOP(c.V, c.p, false), popNotReached);
        const TOperatingPoint& op = k.MainOP();
        EXPECT_DOUBLE_EQ(op.sVol, c.V);
        EXPECT_DOUBLE_EQ(op.sdp, c.p);
        for (double x : { op.Vol, op.dp, op.dp_tot, op.etaNCC, op.P, op.N, op.Param, op.eta_stat })
            EXPECT_DOUBLE_EQ(x, 0.0);
    }
}

TEST(CurveSetFailures, TheSameCurvesWithDistinctParametersInterpolate)
{
    // The same shifted upper curve with a proper parameter gives a point: the failure above comes
    // from the equal parameters alone.
    TKesvan k;
    k.LineField().AddCurve(fanCurve(1000));
    auto u = std::make_unique<TKeCurve>();
    for (int i = 0; i <= 4; ++i) {
        const double V = 500.0 * i;
        u->pres.AddPoint({ float(V), float(fanPressure(1000, V) + 1000) });
        for (TKeSpline* s : { &u->pres_Tot, &u->pow, &u->I, &u->N })
            s->AddPoint({ float(V), 1.0f });
    }
    u->CurveParameter = 2000;
    k.LineField().AddCurve(std::move(u));
    EXPECT_EQ(k.ProcessOP(1000, 900, false), popReached);
    EXPECT_GT(k.MainOP().Param, 1000);
    EXPECT_LT(k.MainOP().Param, 2000);
}

TEST(CurveSetFailures, NoCurvesDutyOfZerosAndRefusedDuty)
{
    TKesvan k;
    EXPECT_EQ(k.ProcessOP(1000, 100, false), popNotReached) << "no curves";
    k.LineField().AddCurve(fanCurve(1000));
    k.LineField().AddCurve(fanCurve(2000));
    EXPECT_EQ(k.ProcessOP(0, 0, false), popNotReached);
    EXPECT_DOUBLE_EQ(k.MainOP().AnlParabel, 0.0);

    ASSERT_EQ(k.ProcessOP(1500, 843.75, false), popReached);
    // A left limit through (2000 m³/h, 100 Pa) refuses the steeper duty.
    TDefArea* a = k.DefinedAreas().AddItem();
    a->Variante = QStringLiteral("BP");
    a->Definition = QStringLiteral("LEFT");
    a->Points = { { 2000, 100 } };
    EXPECT_EQ(k.ProcessOP(1500, 843.75, false), popNotAllowed);
    const TOperatingPoint& op = k.MainOP();
    EXPECT_DOUBLE_EQ(op.sVol, 1500);
    for (double x : { op.Vol, op.dp, op.dp_tot, op.etaNCC, op.N, op.AnlParabel })
        EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_EQ(k.ProcessOP(2000, 100, false), popReached) << "on the limit";
}

TEST(CurveSetFailures, ZeroFlowWithPressureUsesTheSteepestParabola)
{
    TKesvan k;
    k.LineField().AddCurve(fanCurve(1000));
    EXPECT_EQ(k.ProcessOP(0, 300, false), popNotReached);
    EXPECT_DOUBLE_EQ(k.MainOP().AnlParabel, 1e7);
    EXPECT_NEAR(k.MainOP().dp, 500, 1e-3) << "the curve's shut-off point";
}

} // namespace
