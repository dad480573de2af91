// Energy ratings worked by hand: the ErP rating of a variant from a curve with the sample
// catalogue's rating table, FEI after AMCA 208 and the NCC target efficiency.
//
// The sample's "ErP_Values" (tools/samplegen, FanPhysics.cpp): category 5 and 8 rows up to
// 0.125 kW with N1 = 0, up to 10 kW with Y = 4.56, Z = 10.5 and up to 500 kW with Y = 1.1,
// Z = 2.6; N1/N2 = 58/62 for category 5 and 47/50 for category 8.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "platform/core/Tolerance.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using A = TKesvanTestAccess;

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
}

void line(TKeSpline& s, float y0, float y1)
{
    // Three colinear, evenly spaced points: the interpolating spline is the straight line.
    s.AddPoint({ 0.0f, y0 });
    s.AddPoint({ 500.0f, (y0 + y1) / 2.0f });
    s.AddPoint({ 1000.0f, y1 });
}

/// A curve whose efficiency rises linearly to maxEta at 1000 m³/h, static pressure 800 -> 400 Pa,
/// total pressure 50 Pa above, constant power and speed 1500 1/min. The best efficiency point
/// lies where the line reaches the rounded maximum, just below 1000 m³/h: there p_stat = 400,
/// p_tot = 450 (3 significant digits) and P = power.
void fillCurve(TKeCurve& c, float maxEta, float power)
{
    c.Clear(true, 0);
    line(c.eta_stat, 0.0f, maxEta);
    line(c.eta_tot, 0.0f, maxEta);
    line(c.pres, 800.0f, 400.0f);
    line(c.pres_Tot, 850.0f, 450.0f);
    line(c.pow, power, power);
    line(c.N, 1500.0f, 1500.0f);
}

struct ErPCase {
    const char* name;
    int typ;
    float maxEta;
    float power;
    int motorID;
    bool belt;
    int state;
    double eta;
    double inputPower;
    int grade;
};

// Hand calculation of the first row: e = round2(round3(60.004) - 0.005) = 60.00; c = 1 (no
// IEC motor); Pi = sig3(0.4 / 0.95) = 0.421; e = sig3(0.95 · 60) = 57.0; f1 = 1.088 - 0.03 ln
// 0.421 = 1.11395, f2 = 1 + 0.0812 / sqrt(0.421) = 1.12515; e1 = sig3(63.495) = 63.5, e2 =
// sig3(64.133) = 64.1; target1 = sig3(4.56 ln 0.421 - 10.5 + 58) = 43.6, target2 = 47.6: both
// tiers, eta 64.1; grade round(64.1 - 4.56 ln 0.421 + 10.5) = round(78.545) = 79.
// The other rows follow the same steps (values in the comments).
const ErPCase kErPCases[] = {
    { "both_tiers", 5, 60.004f, 0.4f, 0, false, 8, 64.1, 0.421, 79 },
    { "both_tiers_diagonal", 8, 60.004f, 0.4f, 0, false, 7, 64.1, 0.421, 79 }, // targets 32.6 / 35.6
    { "first_tier_only", 5, 42.534f, 0.4f, 0, false, 5, 45.0, 0.421, 59 },   // e 40.4, e1 45.0, e2 45.5
    { "first_tier_only_diagonal", 8, 33.164f, 0.4f, 0, false, 6, 35.1, 0.421, 50 }, // e 31.5, e1 35.1, e2 35.4
    // No tier: eta stays empty, the grade follows from e1 = 33.4: round(47.845) = 48.
    { "no_tier", 5, 31.584f, 0.4f, 0, false, 2, 0.0, 0.421, 48 },
    // Pi exactly 5 kW: factors 1.04, e1 = e2 = 59.3; targets 54.8 / 58.8; grade round(62.46).
    { "five_kW_constant_factors", 5, 60.004f, 4.75f, 0, false, 8, 59.3, 5.0, 62 },
    // Pi 4.99 kW: logarithmic factors 1.03978 / 1.03635: e2 = 59.1; grade round(62.27).
    { "below_five_kW_log_factors", 5, 60.004f, 4.7405f, 0, false, 8, 59.1, 4.99, 62 },
    // Belt drive: c = 1 and factors 1: e1 = e2 = 57.0; grade round(71.445).
    { "belt_drive_no_factors", 5, 60.004f, 0.4f, 5, true, 8, 57.0, 0.421, 71 },
    // IEC motor, direct drive: c = 0.97: Pi = sig3(0.4 / 0.9215) = 0.434, e = sig3(55.29) = 55.3,
    // f2 = 1.12326, e2 = 62.1; target2 47.7; grade round(76.41).
    { "iec_direct_c097", 5, 60.004f, 0.4f, 5, false, 8, 62.1, 0.434, 76 },
    { "motor_minus_one_keeps_factors", 5, 60.004f, 0.4f, -1, false, 8, 64.1, 0.421, 79 },
    { "motor_below_minus_one_no_factors", 5, 60.004f, 0.4f, -2, false, 8, 57.0, 0.421, 71 },
    // P = 10 kW equals the middle row's limit: the next row (Y 1.1, Z 2.6) rates. Pi 10.5, e 55.9,
    // e1 = sig3(58.136) = 58.1 >= target1 sig3(1.1 ln 10.5 - 2.6 + 58) = 58.0 (the 10 kW row
    // would give 58.2 and no tier); target2 62.0 not reached; grade round(58.11).
    { "limit_takes_next_row", 5, 58.844f, 10.0f, 0, false, 5, 58.1, 10.5, 58 },
    // P = 0.1 kW lies in the row with N1 = 0, which is passed over: the 10 kW row rates.
    // Pi 0.105, e1 65.9, e2 71.3, targets 37.2 / 41.2; grade round(92.08).
    { "zero_grade_row_skipped", 5, 60.004f, 0.1f, 0, false, 8, 71.3, 0.105, 92 },
};

class ErPRating : public ::testing::TestWithParam<ErPCase> {};

TEST_P(ErPRating, HandComputed)
{
    const ErPCase& tc = GetParam();
    TKesvan k;
    connectSample(k);
    A::ventiAustritt(k) = 0.05;
    A::riementrieb(k) = tc.belt;
    k.SetMotorID(tc.motorID);
    TVariante* v = addVariant(k, 1);
    v->fNenndaten.ERP.Typ = tc.typ;
    v->fNenndaten.ERP.State = 99;
    TKeCurve c;
    fillCurve(c, tc.maxEta, tc.power);
    v->CalcErPData(c, k);
    const TERP& e = v->fNenndaten.ERP;
    EXPECT_EQ(e.State, tc.state);
    EXPECT_NEAR(e.eta, tc.eta, 1e-9);
    EXPECT_NEAR(e.InputPower, tc.inputPower, 1e-9);
    EXPECT_EQ(e.Grade_N, tc.grade);
    // Best efficiency point just below 1000 m³/h (3 significant digits: 1000).
    EXPECT_NEAR(e.AirFlow, 1000.0, 1e-9);
    EXPECT_NEAR(e.PressureStat, 400.0, 1e-9);
    EXPECT_NEAR(e.PressureTot, 450.0, 1e-9);
    EXPECT_EQ(e.rpm, 1500) << "no motor frame: the speed of the curve at the point";
    EXPECT_NEAR(e.Velocity, 5.56, 1e-9) << "1000 m³/h / 3600 / 0.05 m² = 5.556 m/s";
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "the rating table is read on a connection opened for it";
}

INSTANTIATE_TEST_SUITE_P(Cases, ErPRating, ::testing::ValuesIn(kErPCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErPRatingState, UnratedVariantsAndCategoriesAreUntouched)
{
    TKesvan k;
    connectSample(k);
    TVariante* v = addVariant(k, 1);
    TKeCurve c;
    fillCurve(c, 60.004f, 0.4f);
    for (auto [typ, state] : { std::pair{ 0, 99 }, std::pair{ 5, 0 } }) {
        v->fNenndaten.ERP.Typ = typ;
        v->fNenndaten.ERP.State = state;
        v->fNenndaten.ERP.eta = 12.5;
        v->CalcErPData(c, k);
        EXPECT_EQ(v->fNenndaten.ERP.State, state);
        EXPECT_DOUBLE_EQ(v->fNenndaten.ERP.eta, 12.5);
    }
}

TEST(ErPRatingState, NothingOfAnEarlierPointSurvives)
{
    TKesvan k;
    connectSample(k);
    TVariante* v = addVariant(k, 1);
    v->fNenndaten.ERP.Typ = 5;
    v->fNenndaten.ERP.State = 99;
    TKeCurve c;
    fillCurve(c, 60.004f, 0.4f);
    v->CalcErPData(c, k);
    ASSERT_EQ(v->fNenndaten.ERP.State, 8);

    // A curve without power: no best efficiency point to rate.
    c.pow.Clear(true);
    v->CalcErPData(c, k);
    const TERP& e = v->fNenndaten.ERP;
    EXPECT_EQ(e.State, 2);
    EXPECT_EQ(e.Typ, 5);
    for (double x : { e.AirFlow, e.PressureStat, e.PressureTot, e.eta, e.InputPower, e.Velocity })
        EXPECT_DOUBLE_EQ(x, 0.0);
    EXPECT_EQ(e.rpm, 0);
    EXPECT_EQ(e.Grade_N, 0);

    // A power beyond every row (600 kW): the point is found, the rating is not.
    fillCurve(c, 60.004f, 600.0f);
    v->CalcErPData(c, k);
    EXPECT_EQ(e.State, 2);
    EXPECT_DOUBLE_EQ(e.eta, 0.0);
    EXPECT_DOUBLE_EQ(e.AirFlow, 0.0);
}

TEST(ErPRatingState, FixedVoltageCurvesAndMotorFrameSpeed)
{
    TKesvan k;
    connectSample(k);
    A::ventiAustritt(k) = 0.05;
    A::curveType(k) = ctFixedVoltage;
    k.SetMotorID(5);
    TVariante* v = addVariant(k, 1);
    v->fNenndaten.ERP.Typ = 5;
    v->fNenndaten.ERP.State = 99;
    v->fMotordaten.Baugroesse = QStringLiteral("100L");
    TKeCurve c;
    fillCurve(c, 60.004f, 0.4f);
    c.CurveParameter = 2870.4;
    v->CalcErPData(c, k);
    // Fixed-voltage curves: c = 1 and factors 1, as for a belt drive.
    EXPECT_EQ(v->fNenndaten.ERP.State, 8);
    EXPECT_NEAR(v->fNenndaten.ERP.eta, 57.0, 1e-9);
    EXPECT_EQ(v->fNenndaten.ERP.rpm, 2870) << "a variant with a motor is rated at the curve's speed";
}

// ---- FEI -------------------------------------------------------------------------------------

// AMCA 208 by hand for 3600 m³/h at 500 Pa static, 1.2 kg/m³, static rating (eta0 0.60):
// Q_ref = (3600 + 424.8) / 3600 = 1.118 m³/s, P_ref = 500 + 100 = 600 Pa, H_ref = 1.118 kW,
// eta_trans = 0.96 (1.118 / 2.758)^0.05 = 0.917622, H_t = 1.218367 kW, x = log10 H_t = 0.085779,
// eta_mtr = 0.860526, FEP_ref = 1.418367 / ... = 1.415840 kW.
constexpr double kFEPrefStatic = 1.4158396;

TEST(FEI, ReferencePowerAndIndexOfAFanWithoutIECMotor)
{
    TKesvan k;
    k.SetDensity(1.2);
    TVariante* v = addVariant(k, 1);
    v->fND_DB.ERP.Typ = 5;
    v->CalcFanCountData();
    ASSERT_TRUE(k.SetVarIndex(0));
    TOperatingPoint op(false);
    op.Vol = 3600.0;
    op.dp = 500.0;
    op.dp_dyn = 50.0;
    op.P = 1.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, kFEPrefStatic, 1e-6);
    EXPECT_NEAR(op.FEPact, 1.0, 1e-12) << "the point's power";
    EXPECT_NEAR(op.FEI, kFEPrefStatic, 1e-6);

    // Total-pressure category: p = 550 Pa, eta0 0.66: H_ref = 1.118 · 650 / 660 = 1.101061,
    // FEP_ref = 1.396213.
    v->fNenndaten.ERP.Typ = 7;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 1.3962133, 1e-6);

    // Density 1.15: P_ref = 500 + 95.83 Pa: FEP_ref = 1.406846.
    v->fNenndaten.ERP.Typ = 5;
    k.SetDensity(1.15);
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 1.4068457, 1e-6);

    // No power: FEI stays 0 (no division by zero).
    op.P = 0.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_DOUBLE_EQ(op.FEI, 0.0);
    EXPECT_GT(op.FEPref, 0.0);
}

TEST(FEI, ReferenceMotorEfficiencySwitchesAt185kW)
{
    TKesvan k;
    k.SetDensity(1.2);
    TOperatingPoint op(false);
    op.dp = 500.0;
    op.P = 100.0;
    // 600,000 m³/h: H_ref 166.785 kW, H_t 173.819 kW < 185: polynomial 0.961753, FEP_ref 180.7315.
    op.Vol = 600000.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 180.731535, 1e-4);
    // 700,000 m³/h: H_ref 194.562 kW, H_t 202.754 kW >= 185: 0.962, FEP_ref 210.7633.
    op.Vol = 700000.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 210.763295, 1e-4);
}

TEST(FEI, IECMotorFanUsesShaftPowerThroughBeltAndMotor)
{
    TKesvan k;
    k.SetDensity(1.2);
    A::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(5);
    TVariante* v = addVariant(k, 1);
    v->fND_DB.ERP.Typ = 5;
    v->fMotordaten.factE = 0.9; // constant motor efficiency 90 %
    v->CalcFanCountData();
    ASSERT_TRUE(k.SetVarIndex(0));
    TOperatingPoint op(false);
    op.Vol = 3600.0;
    op.dp = 500.0;
    op.P = 99.0; // not used for IEC motors

    // Direct drive: FEP_act = 2.0 / 0.9.
    k.CalcFE_Values(op, 2.0);
    EXPECT_NEAR(op.FEPact, 2.0 / 0.9, 1e-12);
    EXPECT_NEAR(op.FEI, kFEPrefStatic / (2.0 / 0.9), 1e-6);

    // Belt drive: H_t,act = 2 / (0.96 (2 / 3.64)^0.05) = 2.146655 kW; FEP_act = H_t,act / 0.9 =
    // 2.385173 kW (the transmission loss counts, as AMCA 208 gives it).
    A::riementrieb(k) = true;
    k.CalcFE_Values(op, 2.0);
    EXPECT_NEAR(op.FEPact, 2.3851727, 1e-6);

    // No shaft power (the point is off the power curve): FEI and FEP_act stay 0.
    k.CalcFE_Values(op, 0.0);
    EXPECT_DOUBLE_EQ(op.FEPact, 0.0);
    EXPECT_DOUBLE_EQ(op.FEI, 0.0);
    EXPECT_TRUE(std::isfinite(op.FEPref));

    // A motor without polynomial uses its stored efficiency.
    v->fMotordaten.factE = 0.0;
    v->fMotordaten.eta = 0.8;
    A::riementrieb(k) = false;
    k.CalcFE_Values(op, 2.0);
    EXPECT_NEAR(op.FEPact, 2.5, 1e-12);
}

// ---- NCC -------------------------------------------------------------------------------------

struct NCCCase {
    const char* name;
    TUnitSystem units;
    double dp;
    double P;
    double expected;
};

// Backward-curved rows of the sample: from 10 kW N 62, A 1.1, B 2.6; from 0 kW N 62, A 4.56,
// B 10.5; X 1.
const NCCCase kNCCCases[] = {
    { "low_pressure_200", usMetric, 200.0, 2.0, 38.87813 }, // (0.13 ln 200 - 0.3) · 100
    { "low_pressure_50", usMetric, 50.0, 2.0, 20.85630 },   // (0.13 ln 50 - 0.3) · 100
    { "small_power_row", usMetric, 500.0, 2.0, 54.66075 }, // 4.56 ln 2 - 10.5 + 62
    { "large_power_row", usMetric, 500.0, 20.0, 62.69531 }, // 1.1 ln 20 - 2.6 + 62
    { "row_limit_inclusive", usMetric, 500.0, 10.0, 61.93284 }, // 1.1 ln 10 - 2.6 + 62
    { "free_blowing", usMetric, 0.0, 2.0, 0.0 },
    { "negative_pressure", usMetric, -20.0, 2.0, 0.0 },
    { "no_power", usMetric, 500.0, 0.0, 0.0 },
    // 1 inWG = 248.84 Pa: above 200 Pa, so the table rates.
    { "inch_water_gauge", usImperial, 1.0, 2.0, 54.66075 },
    // 0.5 inWG = 124.42 Pa: (0.13 ln 124.42 - 0.3) · 100.
    { "inch_water_gauge_low", usImperial, 0.5, 2.0, 32.70762 },
};

class NCCEfficiency : public ::testing::TestWithParam<NCCCase> {};

TEST_P(NCCEfficiency, HandComputed)
{
    const NCCCase& tc = GetParam();
    TKesvan k;
    k.SetUnitSystem(tc.units);
    A::nccValues(k) = { { 10.0, 62.0, 1.1, 2.6, 1.0 }, { 0.0, 62.0, 4.56, 10.5, 1.0 } };
    TOperatingPoint op(false);
    op.dp = tc.dp;
    op.P = tc.P;
    op.etaNCC = 99.0;
    k.CalcNCCEfficiency(op);
    EXPECT_NEAR(op.etaNCC, tc.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, NCCEfficiency, ::testing::ValuesIn(kNCCCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NCCEfficiencyRows, PowerBelowEveryRowGivesZero)
{
    TKesvan k;
    A::nccValues(k) = { { 10.0, 62.0, 1.1, 2.6, 1.0 } };
    TOperatingPoint op(false);
    op.dp = 500.0;
    op.P = 5.0;
    k.CalcNCCEfficiency(op);
    EXPECT_DOUBLE_EQ(op.etaNCC, 0.0);
}

TEST(NCCEfficiencyRows, ResultComparesTheMainPoint)
{
    TKesvan k;
    TOperatingPoint& op = k.MainOP();
    op.etaNCC = 50.0;
    op.eta_stat = 45.0;
    op.eta_tot = 55.0;
    EXPECT_EQ(k.NCCResult(), 0) << "no NCC category";
    A::nccType(k) = nctBackwAC;
    EXPECT_EQ(k.NCCResult(), 2) << "static 45 % short of 50 %";
    A::nccType(k) = nctBackwBD;
    EXPECT_EQ(k.NCCResult(), 1) << "belt drives compare the total 55 %";
    op.eta_tot = 50.0;
    EXPECT_EQ(k.NCCResult(), 1) << "equal reaches";
}

} // namespace
