// The dimensionless method of fans with an IEC motor, on a characteristic with a known answer:
// psi(phi) = 1.25 - 6.25 phi², lambda = 0.3, impeller 0.5 m, air 1.2 kg/m³.
//
// At n = 1500 1/min the point phi = 0.2, psi = 1.0 maps to (hand calculation)
//   V = 0.2 · π²/4 · 0.5³ · 25 · 3600             = 5551.652 m³/h
//   p = 1.0 · 0.6 · π² · 0.5² · 25²               = 925.2754 Pa
//   P = 0.3 · 1.2/8 · π⁴ · 0.5⁵ · 25³ / 1000      = 2.140336 kW
// and the system parabola through (V, p) is psi = 25 phi², which meets the characteristic at
// 25 phi² = 1.25 - 6.25 phi², phi = 0.2. The efficiency phi·psi/lambda = 66.667 % holds at every
// speed, diameter and density. At speed n the same parabola point scales as V·n/1500,
// p·(n/1500)², P·(n/1500)³.
#include "fancomp/kesvan_test_access.h"
#include "opengine_test_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using A = TOPEngineTestAccess;
using K = TKesvanTestAccess;

constexpr double kV = 5551.652;
constexpr double kP = 925.2754;
constexpr double kPower = 2.140336;
constexpr double kEta = 200.0 / 3.0; // 0.2 · 1.0 / 0.3, in %

void expectRel(double actual, double expected, double rel = 1e-4)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-9);
}

/// The fan's curve at speed n by the fan laws (flows m³/h, Pa), as a curve set holds it.
std::unique_ptr<TKeCurve> speedCurve(double n, int curveType)
{
    auto c = std::make_unique<TKeCurve>();
    const double r = n / 1500.0;
    for (int i = 0; i <= 22; ++i) {
        const double phi = 0.02 * i;
        const double psi = 1.25 - 6.25 * phi * phi;
        c->pres.AddPoint({ float(phi / 0.2 * kV * r), float(psi * kP * r * r) });
    }
    c->CurveParameter = n;
    c->CurveType = curveType;
    return c;
}

struct DLFan : ::testing::Test {
    TKesvan k;
    void SetUp() override
    {
        k.SetDensity(1.2);
        K::motorTyp(k) = QStringLiteral("IEC");
        k.SetMotorID(5);
        A::logFact(k) = 50;
        TDLData& dl = k.DLDaten();
        dl.fdRad = 500;
        dl.fminN = 500;
        dl.fmaxN = 3000;
        dl.DLCurve.CurveDensity = 1.2;
        for (int i = 0; i <= 22; ++i) {
            const float phi = 0.02f * float(i);
            const float psi = 1.25f - 6.25f * phi * phi;
            dl.DLCurve.pres.AddPoint({ phi, psi });
            dl.DLCurve.pow.AddPoint({ phi, 0.3f });
            dl.DLCurve.N.AddPoint({ phi, 1500.0f });
            dl.DLCurve.LwVol.AddPoint({ phi, 80.0f });
            dl.DLCurve.LwDP.AddPoint({ psi, 80.0f });
        }
    }
    TOperatingPoint& op() { return k.MainOP(); }
    TVariante* motor(double maxN, double eta = 0.0)
    {
        TVariante* v = addVariant(k, 1);
        v->fMotordaten.Baugroesse = QStringLiteral("90L");
        v->fMotordaten.maxN = maxN;
        v->fMotordaten.eta = eta;
        v->fMotordaten.f = 50;
        EXPECT_TRUE(k.SetVarIndex(0));
        return v;
    }
};

TEST_F(DLFan, CoefficientsOfTheKnownPoint)
{
    EXPECT_NEAR(k.FlowCoefficient(1500, 0.5, kV), 0.2, 1e-7);
    EXPECT_NEAR(k.SystemParabolaTerm(0.5, 1.2, kP) / k.SystemFlowTerm(kV), 25.0, 1e-5);
    EXPECT_DOUBLE_EQ(k.FlowCoefficient(0, 0.5, kV), 0.0) << "no speed: no coefficient";
    EXPECT_DOUBLE_EQ(k.SystemFlowTerm(0), 0.0);
}

TEST_F(DLFan, DutyWithinTheSpeedRange)
{
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popReached);
    EXPECT_DOUBLE_EQ(op().Vol, kV);
    EXPECT_DOUBLE_EQ(op().dp, kP);
    EXPECT_DOUBLE_EQ(op().AnlParabel, kP / (kV * kV));
    EXPECT_DOUBLE_EQ(op().N, 1500);
    EXPECT_DOUBLE_EQ(op().Param, 1500);
    expectRel(op().P, kPower);
    expectRel(op().PShaft, kPower);
    expectRel(op().PShaftVent, kPower);
    expectRel(op().eta_stat, kEta);
    EXPECT_DOUBLE_EQ(op().eta_Mot, 100.0) << "no variant: the motor record's efficiency 1";
    EXPECT_DOUBLE_EQ(op().eta_BD, 0.0);
    EXPECT_DOUBLE_EQ(op().I, 0.0);
    EXPECT_DOUBLE_EQ(op().LoadFactor, 50.0) << "1500 of 3000 1/min";
    EXPECT_DOUBLE_EQ(op().Lw, 80.0) << "at the sound data's own speed";
    EXPECT_DOUBLE_EQ(op().LFP, 100.0);

    // The point's own curve: 11 points from the shut-off (phi 0) to the characteristic's end.
    const TKeCurve& c = *op().MyCurve;
    ASSERT_EQ(c.pres.NumberOfPoints(), 11);
    EXPECT_DOUBLE_EQ(c.CurveParameter, 1500);
    EXPECT_NEAR(c.pres.PointX(1), 0.0, 1e-6);
    expectRel(c.pres.PointY(1), 1.25 * kP);
    T2DResults hits;
    ASSERT_TRUE(c.pres.KnownX(float(kV), hits));
    expectRel(hits.Point[0].Y, kP, 1e-3);
    for (int i = 1; i <= 11; ++i) {
        expectRel(c.pow.PointY(i), kPower);
        EXPECT_FLOAT_EQ(c.N.PointY(i), 1500.0f);
        EXPECT_FLOAT_EQ(c.LwVol.PointY(i), 80.0f);
    }
    ASSERT_TRUE(c.eta_stat.KnownX(float(kV), hits));
    expectRel(hits.Point[0].Y, kEta, 1e-3);
}

TEST_F(DLFan, EfficiencyIsTheSameAtAnotherDensityAndTheArrangementScales)
{
    // At 1.15 kg/m³ the same fan point needs p × 1.15/1.2; power scales alike, efficiency stays.
    k.SetDensity(1.15);
    EXPECT_EQ(k.ProcessOP(kV, kP * 1.15 / 1.2, false), popReached);
    EXPECT_DOUBLE_EQ(op().N, 1500);
    expectRel(op().P, kPower * 1.15 / 1.2);
    expectRel(op().eta_stat, kEta);

    // Two fans: twice the flow at the same pressure, twice the power, +3 dB.
    k.SetDensity(1.2);
    k.SetFanCount(2);
    EXPECT_EQ(k.ProcessOP(2 * kV, kP, false), popReached);
    EXPECT_DOUBLE_EQ(op().N, 1500);
    expectRel(op().P, 2 * kPower);
    EXPECT_DOUBLE_EQ(op().Lw, 83.0) << "80 + 10 log10 2 = 83.01 to 1 decimal";
}

TEST_F(DLFan, SoundAndPowerFollowTheSpeed)
{
    // n = 3000 on the same parabola: flow × 2, pressure × 4, power × 8, sound + 50 log10 2.
    EXPECT_EQ(k.ProcessOP(2 * kV, 4 * kP, false), popReached);
    EXPECT_DOUBLE_EQ(op().N, 3000);
    expectRel(op().P, 8 * kPower);
    EXPECT_DOUBLE_EQ(op().Lw, 95.1) << "80 + 15.05";
    EXPECT_DOUBLE_EQ(op().LoadFactor, 100.0);

    // A speed correction x = 1.1 of the power.
    k.DLDaten().fxFact0 = 1.1;
    k.ProcessOP(kV, kP, false);
    expectRel(op().P, 1.1 * kPower);
}

// The characteristic ends at phi 0.44, psi = 1.25 - 6.25 · 0.44² = 0.04 (psi/phi² = 0.2066); at
// 1500 1/min that end lies at 2.2 kV = 12,213.63 m³/h, 0.04 kP = 37.011 Pa. The duty
// (14,000 m³/h, 20 Pa) has psi/phi² = 25 · (20 / 14,000²) / (kP / kV²) = 0.0850: its parabola passes
// below the end and would meet the characteristic only beyond it.
constexpr double kRightV = 14000.0;
constexpr double kRightP = 20.0;

TEST_F(DLFan, DutyRightOfTheFreeBlowingEndIsServedAtTheEnd)
{
    // The end's phi serves the duty: n = 1500 · 14,000 / 12,213.63 = 1719.39 → 1719 1/min, reached
    // at the duty. Power at the end (lambda 0.3): 2.140336 · (1719/1500)³ = 3.221334 kW.
    EXPECT_EQ(k.ProcessOP(kRightV, kRightP, false), popReached);
    EXPECT_DOUBLE_EQ(op().N, 1719);
    EXPECT_DOUBLE_EQ(op().Vol, kRightV);
    EXPECT_DOUBLE_EQ(op().dp, kRightP);
    expectRel(op().PShaftVent, 3.221334);
    expectRel(op().P, 3.221334);
    // η = 14,000/3600 · 20 / 3221.334 W = 2.4145 %; load 1719/3000; sound 80 + 50 log10(1719/1500).
    expectRel(op().eta_stat, 2.414458);
    EXPECT_DOUBLE_EQ(op().LoadFactor, 57.3);
    EXPECT_DOUBLE_EQ(op().Lw, 83.0);
    // The point's own curve ends at the end of the characteristic at 1719 1/min.
    const TKeCurve& c = *op().MyCurve;
    ASSERT_EQ(c.pres.NumberOfPoints(), 11);
    expectRel(c.pres.PointX(11), 12213.634 * 1719 / 1500);
    expectRel(c.pres.PointY(11), 37.0110 * (1719.0 / 1500) * (1719.0 / 1500), 2e-4);

    // The speed at which this duty needs a motor power of 2.140336 · (1800.5/1500)³ kW: 1801.
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(kRightV, kRightP, 0, kPower * std::pow(1800.5 / 1500, 3)), 1801);

    // The system parabola drawn to the maximum curve (3000 1/min) ends at that curve's end,
    // (24,427.27 m³/h, 148.044 Pa); the parabola itself gives only 60.9 Pa there.
    k.LineField().AddCurve(speedCurve(3000, 0));
    k.SetOPVol(kRightV);
    k.SetOPdp(kRightP);
    const TVertex end = k.maxBPIntersection();
    EXPECT_NEAR(end.X, 24427.27, 0.05);
    EXPECT_NEAR(end.Y, 148.044, 0.005);
}

TEST_F(DLFan, DutyAtZeroFlowLiesOnTheShutOffPoint)
{
    // A duty at zero flow lies on the vertical system line: it needs no speed, so the fan runs at
    // its lowest, 500 1/min, at its shut-off point: 1.25 kP (500/1500)² = 128.510 Pa, with the power
    // 2.140336 / 27 = 0.079272 kW. It is not the duty.
    EXPECT_EQ(k.ProcessOP(0, 300, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 500);
    EXPECT_NEAR(op().Vol, 0.0, 1e-3);
    expectRel(op().dp, 128.5105);
    expectRel(op().PShaftVent, 0.0792717);
    EXPECT_DOUBLE_EQ(op().AnlParabel, TKeCurve::kMaxParabola);
    // The drawn parabola (vertical) meets the maximum curve at its shut-off: 1.25 kP · 4.
    k.LineField().AddCurve(speedCurve(3000, 0));
    k.SetOPVol(0);
    k.SetOPdp(300);
    const TVertex v = k.maxBPIntersection();
    EXPECT_NEAR(v.X, 0.0, 1e-3);
    EXPECT_NEAR(v.Y, 1.25 * kP * 4, 0.01);
}

TEST_F(DLFan, DutyAboveTheHighestSpeedMovesDownItsParabola)
{
    k.DLDaten().fmaxN = 2000;
    // The duty needs 3000 1/min; at 2000 the parabola meets the curve at V·4/3, p·16/9.
    const double V = 2 * kV, p = 4 * kP;
    EXPECT_EQ(k.ProcessOP(V, p, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 2000);
    expectRel(op().Vol, kV * 4 / 3);
    expectRel(op().dp, kP * 16 / 9);
    expectRel(op().P, kPower * 64 / 27);
    EXPECT_DOUBLE_EQ(op().AnlParabel, p / (V * V)) << "the duty's parabola";
    EXPECT_EQ(k.ProcessOP(V, p, true), popReached) << "IgnoreOvermax";

    TToleranz t;
    t.used = true;
    t.plus = 50;
    t.minus = 50;
    k.SetTolerances(t);
    EXPECT_EQ(k.ProcessOP(V, p, false), popInTolerance) << "2000 within 1500 .. 4500";
    t.plus = t.minus = 20;
    k.SetTolerances(t);
    EXPECT_EQ(k.ProcessOP(V, p, true), popNotReached) << "2000 below 2400 .. 3600";
}

TEST_F(DLFan, DutyBelowTheLowestSpeedMovesUpItsParabola)
{
    k.DLDaten().fminN = 2000;
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 2000);
    expectRel(op().Vol, kV * 4 / 3);
    expectRel(op().dp, kP * 16 / 9);
}

TEST_F(DLFan, NoUsableCharacteristicOrNoDuty)
{
    k.DLDaten().fmaxN = 0;
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().Vol, 0.0);
    EXPECT_DOUBLE_EQ(op().N, 0.0);
    k.DLDaten().fmaxN = 3000;
    EXPECT_EQ(k.ProcessOP(0, 0, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().AnlParabel, 0.0);
}

TEST_F(DLFan, ValuesNoCalculationCanUseGiveNoPoint)
{
    // One point of the characteristic changed in the catalogue: a power coefficient of -1e276,
    // which as a float is infinite, or no number at all; a sound point of no number. The duty's
    // flow coefficient 0.2 lies beside the changed point (0.2, its 11th), so the values near the
    // duty are computed from it: without a check the point is "reached" with no power and no
    // efficiency to show.
    const float huge = float(-1e276);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        TKeSpline TKeCurve::*spline;
        float value;
    } cases[] = {
        {"power coefficient beyond a float", &TKeCurve::pow, huge},
        {"power coefficient no number", &TKeCurve::pow, nan},
        {"sound power no number", &TKeCurve::LwVol, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKeSpline& spline = k.DLDaten().DLCurve.*c.spline;
        const float kept = spline.PointY(11);
        spline.SetPointY(11, c.value);
        EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
        for (double x : {op().Vol, op().dp, op().N, op().P, op().PShaft, op().eta_stat, op().eta_tot, op().Lw,
                         op().SFP, op().FEI, op().OctavesIN.Total})
            EXPECT_DOUBLE_EQ(x, 0.0);
        EXPECT_DOUBLE_EQ(op().LFP, 100.0);
        // A further point computed the same way fails the same way.
        TOperatingPoint other(true);
        other.sVol = kV;
        other.sdp = kP;
        EXPECT_EQ(k.CalcOP(&other), popNotReached);
        EXPECT_TRUE(other.ResultsFinite());
        spline.SetPointY(11, kept);
        EXPECT_EQ(k.ProcessOP(kV, kP, false), popReached);
    }
}

TEST_F(DLFan, RefusedDutyKeepsOnlyItsParabola)
{
    ASSERT_EQ(k.ProcessOP(kV, kP, false), popReached);
    TDefArea* a = k.DefinedAreas().AddItem();
    a->Variante = QStringLiteral("BP");
    a->Definition = QStringLiteral("LEFT");
    a->Points = { { 2 * kV, kP } };
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotAllowed);
    EXPECT_DOUBLE_EQ(op().AnlParabel, kP / (kV * kV));
    for (double x : { op().Vol, op().dp, op().dp_tot, op().N, op().P, op().etaNCC, op().FEPref })
        EXPECT_DOUBLE_EQ(x, 0.0);
}

TEST_F(DLFan, MotorSpeedToleranceEfficiencyAndBelt)
{
    TToleranz t;
    t.used = true;
    t.plus = t.minus = 10;
    k.SetTolerances(t);
    TVariante* v = motor(1800, 0.85);
    // With tolerances the fan runs at its motor's 1800 1/min, outside 1350 .. 1650.
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 1500) << "the point itself is still computed at the duty";
    v->fMotordaten.maxN = 1600;
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popReached);
    // Motor efficiency 0.85: P = 2.140336 / 0.85.
    expectRel(op().P, kPower / 0.85);
    expectRel(op().PShaft, kPower);
    EXPECT_DOUBLE_EQ(op().eta_Mot, 85.0);

    // Belt drive: 0.0175 · 2.140336 + 0.8725 = 0.909956.
    K::riementrieb(k) = true;
    k.ProcessOP(kV, kP, false);
    const double etaBD = 0.0175 * kPower + 0.8725;
    expectRel(op().eta_BD, 100 * etaBD);
    expectRel(op().PShaft, kPower / etaBD);
    expectRel(op().PShaftVent, kPower);
    expectRel(op().P, kPower / etaBD / 0.85);
    k.SetIgnoreEtaRT(true);
    k.ProcessOP(kV, kP, false);
    EXPECT_DOUBLE_EQ(op().eta_BD, 0.0);
    expectRel(op().PShaft, kPower);
}

TEST_F(DLFan, BeltDrivenFEIIsTheElectricalInputThroughTheTransmission)
{
    // FEI after AMCA 208 rates the electrical input: the impeller power (2.140336 kW) through the
    // reference belt transmission 0.96 (2.140336 / 3.780336)^0.05 = 0.933080 (2.293840 kW at the
    // motor shaft), then through the motor's 85 %: FEP_act = 2.698635 kW. (The program's own belt
    // efficiency, 0.909956, gives the point's shaft power; it does not enter FEI.)
    // FEP_ref at (5551.652 m³/h, 925.2754 Pa static, 1.2 kg/m³): Q_ref = 1.660126 m³/s,
    // P_ref = 1025.2754 Pa, H_ref = 2.836810 kW, eta_trans = 0.938349, H_t = 3.023193 kW,
    // eta_mtr = 0.896509: FEP_ref = 3.372185 kW.
    motor(1600, 0.85);
    K::riementrieb(k) = true;
    ASSERT_EQ(k.ProcessOP(kV, kP, false), popReached);
    expectRel(op().PShaftVent, kPower);
    expectRel(op().FEPact, 2.698635);
    expectRel(op().FEPref, 3.372185);
    expectRel(op().FEI, 3.372185 / 2.698635);
}

TEST_F(DLFan, MotorMaximumSpeedMovesThePointOntoTheMotorCurve)
{
    motor(1200);
    // Without a motor curve in the set the duty stays where it is, at the motor's speed.
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 1200);
    EXPECT_DOUBLE_EQ(op().Vol, kV);
    // With the motor's maximum-speed curve (type 10) it moves down its parabola onto it.
    k.LineField().AddCurve(speedCurve(1200, 10));
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 1200);
    expectRel(op().Vol, kV * 0.8);
    expectRel(op().dp, kP * 0.64);
    expectRel(op().P, kPower * 0.512);
    EXPECT_EQ(k.ProcessOP(kV, kP, true), popReached);
}

TEST_F(DLFan, FixedVoltageWithAMotorLiesOnTheNominalCurve)
{
    motor(3000);
    k.FixedLF().AddCurve(speedCurve(1450, 2));
    A::useCurveSet(k, ctFixedVoltage);
    EXPECT_EQ(k.ProcessOP(kV, kP, false), popNotReached);
    EXPECT_DOUBLE_EQ(op().N, 1450);
    EXPECT_DOUBLE_EQ(op().Control, 50.0) << "the motor's frequency";
    expectRel(op().Vol, kV * 1450 / 1500);
    EXPECT_EQ(k.ProcessOP(kV, kP, true), popReached);
}

TEST_F(DLFan, SpeedAtWhichTheMotorPowerIsReached)
{
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(kV, kP, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(0, 0, 0, 5), 0.0);
    // P(n) = 2.140336 (n/1500)³ passes P(1800.5) between 1800 and 1801.
    const double motPower = kPower * std::pow(1800.5 / 1500, 3);
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(kV, kP, 0, motPower), 1801);
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(kV, kP, 1700, motPower), 1801);
    EXPECT_DOUBLE_EQ(k.GetmaxNatOP(kV, kP, 0, 1e6), 3000) << "never exceeded: the top speed";
}

TEST_F(DLFan, HighestSpeedAlongTheMainPointsParabola)
{
    TVariante* v = motor(2500);
    v->fMotordaten.PNenn = kPower * std::pow(1800.5 / 1500, 3);
    ASSERT_EQ(k.ProcessOP(kV, kP, false), popReached);
    // Steps of 20 m³/h raise the speed by 1500·20/5551.652 = 5.40 1/min; the last step at or
    // below 1801 1/min is the 55th: 1500 + 297.2 = 1797.
    EXPECT_NEAR(k.GetMaxN4OP(), 1797, 1);
    EXPECT_DOUBLE_EQ(op().N, 1500) << "the main point stays";

    // A motor slower than its power limit: the walk stops at the motor speed.
    v->fMotordaten.maxN = 1700;
    EXPECT_DOUBLE_EQ(k.GetMaxN4OP(), 1700);
}

} // namespace
