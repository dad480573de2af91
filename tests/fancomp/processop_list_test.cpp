// The further operating points, the point of one fan of the arrangement, the rounded display copy
// and the system parabola's end on the maximum curve.
#include "fancomp/kesvan_test_access.h"
#include "processop_support.h"

#include <gtest/gtest.h>

namespace {

using namespace optest;
using K = TKesvanTestAccess;

// Each test gets a fresh component with two reference-fan curves, at 1000 and 2000 1/min. By the
// fan laws the 2000 curve has a 2000 Pa shut-off and reaches 4000 m³/h.
struct TwoCurves : ::testing::Test {
    TKesvan k;
    void SetUp() override
    {
        // The 1000 1/min curve is added first and is the curve index 0 that later tests compute
        // on, so the order of these two calls matters.
        k.LineField().AddCurve(fanCurve(1000));
        k.LineField().AddCurve(fanCurve(2000));
    }
};

TEST_F(TwoCurves, StandardListFromAClearedMainPoint)
{
    // The main point has no set points here, so both standard points come out with zero set points
    // and are not reached (Vol 0). They still get a curve and their load captions.
    k.SetStdOPList();
    ASSERT_EQ(k.OPList().Count(), 2);
    const double loads[] = { 80, 60 };
    for (int i = 0; i < 2; ++i) {
        const TOperatingPoint& p = *k.OPList().GetItem(i);
        EXPECT_EQ(p.PointSet, psLFP);
        EXPECT_DOUBLE_EQ(p.sLFP, loads[i]);
        EXPECT_EQ(p.Caption(), QStringLiteral("%1 %").arg(loads[i]));
        EXPECT_DOUBLE_EQ(p.sVol, 0.0);
        EXPECT_DOUBLE_EQ(p.sdp, 0.0);
        EXPECT_DOUBLE_EQ(p.Vol, 0.0) << "set point 0: not reached";
        EXPECT_NE(p.MyCurve, nullptr);
    }
    EXPECT_FALSE(k.CustomOPEdit);
}

TEST_F(TwoCurves, ListPointsMoveAlongTheMainPointsParabola)
{
    // The main point on the 1500 1/min curve. Along its system parabola the fan laws put the
    // 80 % point at 1200 1/min; the 60 % point (900 1/min) lies below curve 0 and is computed on
    // it, at 1000 m³/h of the parabola (66.67 % of the main flow).
    ASSERT_EQ(k.ProcessOP(1500, 843.75, false), popReached);
    // Set beforehand so that the next line shows SetStdOPList resets the custom-edit flag.
    k.CustomOPEdit = true;
    k.SetStdOPList();
    EXPECT_FALSE(k.CustomOPEdit);
    // Set points from the main point to 4 significant digits: 843.75 Pa -> 843.8 Pa.
    const TOperatingPoint& p80 = *k.OPList().GetItem(0);
    // Fan laws at 80 %: the flow scales by 0.8 and the pressure by 0.64. The pressure starts from
    // the set point rounded to 843.8, not from 843.75.
    EXPECT_DOUBLE_EQ(p80.sVol, 1200);
    EXPECT_DOUBLE_EQ(p80.sdp, 0.64 * 843.8);
    EXPECT_NEAR(p80.N, 1200, 1200 * 1e-3);
    EXPECT_NEAR(p80.Vol, 1200, 1e-9);
    EXPECT_DOUBLE_EQ(p80.LFP, 80);
    const TOperatingPoint& p60 = *k.OPList().GetItem(1);
    EXPECT_DOUBLE_EQ(p60.sVol, 900);
    EXPECT_DOUBLE_EQ(p60.sdp, 0.36 * 843.8);
    // At 60 % the speed would be 900 1/min, below the lowest curve, so the point sits on curve 0.
    // There k' ≈ 3.75e-4 gives V² = 500 / 5e-4, so V = 1000 m³/h, and LFP is 1000/1500 rounded to
    // 67.
    EXPECT_NEAR(p60.N, 1000, 1e-3);
    EXPECT_NEAR(p60.Vol, parabolaFlow(1000, 0.36 * 843.8 / (900.0 * 900.0)), 0.1);
    EXPECT_DOUBLE_EQ(p60.LFP, 67);
    // A point given by flow and pressure keeps its set point.
    TOperatingPoint* fixed = k.OPList().AddItem();
    // On the 1200 curve at 1000 m³/h the pressure is 500 · 1.44 − 125 = 595 Pa, so the
    // recalculation should find 1200 1/min.
    fixed->PointSet = psPoint;
    fixed->sVol = 1000;
    fixed->sdp = fanPressure(1200, 1000);
    k.RecalcOPList();
    EXPECT_DOUBLE_EQ(fixed->sVol, 1000);
    EXPECT_NEAR(fixed->N, 1200, 1200 * 1e-4);
    EXPECT_DOUBLE_EQ(fixed->LFP, 67) << "1000/1500 = 66.67 % to 2 significant digits";
    EXPECT_DOUBLE_EQ(k.MainOP().N, k.MainOP().N);
    // Recalculating the list must not disturb the main point's 1500 1/min.
    EXPECT_NEAR(k.MainOP().N, 1500, 1500 * 1e-4) << "the list leaves the main point";
}

TEST_F(TwoCurves, CalcOPCheckOptPointAndCaptions)
{
    // Without a point to compute there is nothing to reach.
    EXPECT_EQ(k.CalcOP(nullptr), popNotReached);
    ASSERT_EQ(k.ProcessOP(1500, 843.75, false), popReached);
    const double mainN = k.MainOP().N;
    EXPECT_EQ(k.CheckOptPoint(1200, fanPressure(1500, 1200)), popReached);
    // 500 m³/h at 10 Pa gives k = 4e-5. Curve 0 meets that parabola only near 1741 m³/h, well past
    // the requested duty.
    EXPECT_EQ(k.CheckOptPoint(500, 10), popNotReached) << "below every curve";
    EXPECT_EQ(k.CheckOptPoint(-5, -5), popNotReached) << "negative duty as zeros";
    EXPECT_DOUBLE_EQ(k.MainOP().N, mainN);
    EXPECT_DOUBLE_EQ(k.MainOP().sVol, 1500);

    k.SetStdOPList();
    k.OPCap(1, QStringLiteral("Teillast"));
    EXPECT_EQ(k.OPList().GetItem(1)->Caption(), QStringLiteral("Teillast"));
    k.OPCap(2, QStringLiteral("x"));
    k.OPCap(-1, QStringLiteral("x"));
    EXPECT_EQ(k.OPList().GetItem(0)->Caption(), QStringLiteral("80 %"));
}

TEST_F(TwoCurves, ProcessOPOverloadsClampNegativeSetPoints)
{
    // sLFP is given a value first, to prove that the four-argument ProcessOP clears the old set
    // points before it clamps the negative inputs to zero.
    k.MainOP().Caption();
    k.MainOP().sLFP = 50;
    EXPECT_EQ(k.ProcessOP(-1, -1, -5, false), popNotReached);
    EXPECT_DOUBLE_EQ(k.OPVol(), 0.0);
    EXPECT_DOUBLE_EQ(k.OPdp(), 0.0);
    EXPECT_EQ(k.OPSpeed(), 0);
    EXPECT_DOUBLE_EQ(k.MainOP().sLFP, 0.0) << "the set points are cleared first";
    EXPECT_DOUBLE_EQ(k.MainOP().LFP, 100.0);

    // The stored set points feed the one-argument ProcessOP overload.
    k.SetOPVol(1500);
    k.SetOPdp(843.75);
    EXPECT_EQ(k.ProcessOP(false), popReached);
}

TEST_F(TwoCurves, MaxBPIntersectionOnTheNormalSetsMaximumCurve)
{
    // A component without curves has no maximum curve, so the intersection falls back to the
    // origin.
    TKesvan empty;
    empty.SetOPVol(1500);
    empty.SetOPdp(843.75);
    EXPECT_FLOAT_EQ(empty.maxBPIntersection().X, 0.0f);
    EXPECT_FLOAT_EQ(empty.maxBPIntersection().Y, 0.0f);

    // k = 843.75/1500² = 3.75e-4 meets the 2000 1/min curve at V² = 2000 / 5e-4: (2000, 1500).
    k.SetOPVol(1500);
    k.SetOPdp(843.75);
    const TVertex v = k.maxBPIntersection();
    EXPECT_NEAR(v.X, 2000, 0.2);
    EXPECT_NEAR(v.Y, 1500, 0.3);
}

TEST(SingleOP, OneFanOfTheArrangement)
{
    TKesvan k;
    // With four fans and pressure factor 2, flows, powers and current are divided by 4, while
    // pressures are divided by 2. Speed, curve parameter, efficiencies and load factor carry over
    // unchanged.
    k.SetFanCount(4);
    k.SetPresFact(2);
    TOperatingPoint& m = k.MainOP();
    m.Vol = 4000;
    m.dp = 600;
    m.dp_dyn = 10;
    m.Param = 1400;
    m.P = 2;
    m.PShaft = 1.6;
    m.PShaftVent = 1.2;
    m.I = 8;
    m.N = 1400;
    m.eta_stat = 55;
    m.eta_tot = 56;
    m.eta_Mot = 85;
    m.LoadFactor = 70;
    m.Lw = 80;
    m.OctavesIN.Oct1kHz = 70;
    m.OctavesIN.Total = 78;
    m.OctavesOUT.Total = 79; // no band data
    k.SingleOP().FEI = 3;
    k.CalcSingleOP();
    const TOperatingPoint& s = k.SingleOP();
    EXPECT_DOUBLE_EQ(s.Vol, 1000);
    EXPECT_DOUBLE_EQ(s.dp, 300);
    EXPECT_DOUBLE_EQ(s.dp_dyn, 5);
    EXPECT_DOUBLE_EQ(s.P, 0.5);
    EXPECT_DOUBLE_EQ(s.PShaft, 0.4);
    EXPECT_DOUBLE_EQ(s.PShaftVent, 0.3);
    EXPECT_DOUBLE_EQ(s.I, 2);
    EXPECT_DOUBLE_EQ(s.N, 1400);
    EXPECT_DOUBLE_EQ(s.Param, 1400);
    EXPECT_DOUBLE_EQ(s.eta_Mot, 85);
    EXPECT_DOUBLE_EQ(s.LoadFactor, 70);
    // Four equal sources: 10 log10 4 = 6.0206 dB.
    EXPECT_NEAR(s.Lw, 80 - 6.0206, 1e-4);
    EXPECT_NEAR(s.OctavesIN.Total, 78 - 6.0206, 1e-4);
    EXPECT_DOUBLE_EQ(s.OctavesIN.Oct1kHz, 0.0) << "bands are not copied";
    EXPECT_DOUBLE_EQ(s.OctavesOUT.Total, 0.0) << "a spectrum without data";
    EXPECT_DOUBLE_EQ(s.FEI, 0.0) << "the single point is cleared first";
}

TEST(RoundOP, DisplayRoundingTable)
{
    struct Row {
        const char* name;
        // A pointer to member lets one loop set and check any double field of the point.
        double TOperatingPoint::*field;
        double value, rounded;
    };
    // Values away from exact halves, so that the rounding direction is not a matter of the last bit.
    const Row rows[] = {
        { "flow 3 digits", &TOperatingPoint::Vol, 1234.5678, 1235 },
        { "flow below 1", &TOperatingPoint::Vol, 0.123456, 0.123 },
        { "pressure up to 10: 2 digits", &TOperatingPoint::dp, 9.94, 9.9 },
        { "pressure 9.96 becomes 10", &TOperatingPoint::dp, 9.96, 10 },
        { "pressure 10 stays", &TOperatingPoint::dp, 10, 10 },
        { "pressure up to 50: 3 digits", &TOperatingPoint::dp, 23.44, 23.4 },
        { "pressure 50 stays", &TOperatingPoint::dp, 50, 50 },
        { "pressure above 50: whole", &TOperatingPoint::dp, 50.1, 50 },
        { "pressure 345.6", &TOperatingPoint::dp, 345.6, 346 },
        { "dynamic pressure", &TOperatingPoint::dp_dyn, 4.567, 4.6 },
        { "nozzle pressure", &TOperatingPoint::dp_Inlet, 33.333, 33.3 },
        { "total pressure", &TOperatingPoint::dp_tot, 777.7, 778 },
        { "current below 10: 2 digits", &TOperatingPoint::I, 9.87, 9.9 },
        { "current 10: 3 digits", &TOperatingPoint::I, 10, 10 },
        { "current below 50", &TOperatingPoint::I, 49.96, 50.0 },
        { "current from 50: whole", &TOperatingPoint::I, 50.4, 50 },
        { "power below 1 kW: 2 digits", &TOperatingPoint::P, 0.987, 0.99 },
        { "power from 1 kW: 3 digits", &TOperatingPoint::P, 1.234, 1.23 },
        { "shaft power 3 digits", &TOperatingPoint::PShaft, 2.3456, 2.35 },
        { "fan shaft power 3 digits", &TOperatingPoint::PShaftVent, 0.012345, 0.0123 },
        { "speed whole", &TOperatingPoint::N, 1449.6, 1450 },
        { "sound power whole", &TOperatingPoint::Lw, 56.949, 57 },
        { "motor efficiency whole", &TOperatingPoint::eta_Mot, 84.7, 85 },
        { "static efficiency 1 decimal", &TOperatingPoint::eta_stat, 55.56, 55.6 },
        { "total efficiency 1 decimal", &TOperatingPoint::eta_tot, 61.04, 61.0 },
        { "NCC efficiency 1 decimal", &TOperatingPoint::etaNCC, 29.867, 29.9 },
        { "load factor 1 decimal", &TOperatingPoint::LoadFactor, 74.98, 75.0 },
        { "SFP 2 digits", &TOperatingPoint::SFP, 1234.6, 1235 },
        { "SFP below 10", &TOperatingPoint::SFP, 0.4567, 0.46 },
        { "FEI 2 decimals", &TOperatingPoint::FEI, 1.41584, 1.42 },
        { "LFP 2 decimals", &TOperatingPoint::LFP, 79.876, 79.88 },
        { "velocity unchanged", &TOperatingPoint::Velocity, 3.14159, 3.14159 },
        { "FEPref unchanged", &TOperatingPoint::FEPref, 1.41584, 1.41584 },
        { "medium temperature up to the next whole degree", &TOperatingPoint::FMT, 54.35, 55 },
        { "medium temperature with 15 digits", &TOperatingPoint::FMT, 57.3333333333333, 58 },
        { "whole medium temperature stays", &TOperatingPoint::FMT, 60, 60 },
        { "no medium temperature stays 0", &TOperatingPoint::FMT, 0, 0 },
        { "control (not IEC) 2 digits", &TOperatingPoint::Control, 7.456, 7.5 },
        { "no control value stays", &TOperatingPoint::Control, -3.456, -3.456 },
    };
    // The component uses its default unit system here, so the pressure rules are the metric ones:
    // 2 significant digits up to 10, 3 up to 50, whole numbers above.
    TKesvan k;
    for (const Row& r : rows) {
        TOperatingPoint op(false);
        op.*r.field = r.value;
        std::unique_ptr<TOperatingPoint> rounded;
        k.RoundOP(op, rounded);
        ASSERT_NE(rounded, nullptr);
        EXPECT_NEAR(rounded.get()->*r.field, r.rounded, 1e-12) << r.name;
        EXPECT_DOUBLE_EQ(op.*r.field, r.value) << r.name << ": the source stays";
    }

    // IEC motor: control with 3 digits (49.1525 Hz -> 49.2).
    K::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(7);
    TOperatingPoint op(true);
    op.Control = 49.1525;
    k.RoundOP(op);
    EXPECT_DOUBLE_EQ(op.Control, 49.2);

    // Imperial: dp 3 digits, dp_dyn and dp_Inlet 2, dp_tot unchanged.
    TKesvan imp;
    // Imperial pressures in inWG use their own digit counts, and the total pressure is not rounded
    // there.
    imp.SetUnitSystem(usImperial);
    TOperatingPoint inwg(false);
    inwg.dp = 1.2345;
    inwg.dp_dyn = 0.012345;
    inwg.dp_Inlet = 0.5678;
    inwg.dp_tot = 1.2468;
    imp.RoundOP(inwg);
    EXPECT_DOUBLE_EQ(inwg.dp, 1.23);
    EXPECT_DOUBLE_EQ(inwg.dp_dyn, 0.012);
    EXPECT_DOUBLE_EQ(inwg.dp_Inlet, 0.57);
    EXPECT_DOUBLE_EQ(inwg.dp_tot, 1.2468);
}

TEST_F(TwoCurves, RoundedMainPointAtEveryRead)
{
    ASSERT_EQ(k.ProcessOP(1500, 843.75, false), popReached);
    // rMainOP returns a rounded copy of the main point: 843.75 Pa reads 844 while the main point
    // keeps its exact value.
    const TOperatingPoint& r = k.rMainOP();
    EXPECT_DOUBLE_EQ(r.Vol, 1500);
    EXPECT_DOUBLE_EQ(r.dp, 844);
    EXPECT_DOUBLE_EQ(r.N, 1500);
    EXPECT_DOUBLE_EQ(r.P, 0.45);
    EXPECT_DOUBLE_EQ(r.eta_stat, 78.1);
    EXPECT_DOUBLE_EQ(k.MainOP().dp, 843.75) << "the main point keeps its values";
    ASSERT_NE(r.MyCurve, nullptr);
    // 21 is fanCurve's default number of points, which shows the copy refers to the point's own
    // curve.
    EXPECT_EQ(r.MyCurve->pres.NumberOfPoints(), 21) << "the copy carries the point's curve";

    ASSERT_EQ(k.ProcessOP(500, 10, false), popNotReached);
    // The same object comes back and is rounded again after each ProcessOP. A reference taken
    // earlier therefore sees the new values.
    EXPECT_EQ(&k.rMainOP(), &r) << "one copy, rounded again";
    EXPECT_DOUBLE_EQ(k.rMainOP().N, 1000);
    // Worked: k = 10/500² = 4e-5, so V² = 500 / 1.65e-4 ≈ 3.0303e6 and p = 4e-5 · V² ≈ 121.21 Pa,
    // rounded to 121.
    EXPECT_DOUBLE_EQ(k.rMainOP().dp, 121) << "121.21 Pa on curve 0";

    k.CalcSingleOP();
    EXPECT_DOUBLE_EQ(k.rSingleOP().N, 1000);
}

} // namespace
