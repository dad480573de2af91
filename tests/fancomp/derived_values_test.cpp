// Values derived at an operating point, checked against hand calculations, the fan laws and the
// dimensionless fan coefficients.
#include "fancomp/kesvan_test_access.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using A = TKesvanTestAccess;

constexpr double kRel = 1e-9;

/// A component with a 0.5 m² outlet and air at 1.2 kg/m³.
struct Fixture : ::testing::Test {
    TKesvan k;
    void SetUp() override
    {
        A::ventiAustritt(k) = 0.5;
        k.SetDensity(1.2);
    }
};

using DerivedValues = Fixture;

TEST_F(DerivedValues, OutletVelocityInEachFlowUnit)
{
    // 1 m³/s through 0.5 m² is 2 m/s = 6.56168 ft/s.
    EXPECT_NEAR(k.OutletVelocity(3600), 2.0, 1e-12);
    k.SetUnitSystem(uslsPA);
    EXPECT_NEAR(k.OutletVelocity(1000), 2.0, 1e-12);
    k.SetUnitSystem(usmsPa);
    EXPECT_NEAR(k.OutletVelocity(1), 2.0, 1e-12);
    k.SetUnitSystem(usImperial);
    EXPECT_NEAR(k.OutletVelocity(2118.88), 6.56168, 1e-4);
    A::ventiAustritt(k) = 0;
    EXPECT_DOUBLE_EQ(k.OutletVelocity(2118.88), 0.0);
}

TEST_F(DerivedValues, DynamicPressureOfOneFan)
{
    // c = 2 m/s: p_dyn = 0.5 · 1.2 · 2² = 2.4 Pa.
    EXPECT_NEAR(k.DynPressure(3600), 2.4, 1e-12);
    EXPECT_NEAR(k.DynPressureTimes(3600, 2), 4.8, 1e-12);
    EXPECT_DOUBLE_EQ(k.DynPressureTimes(0, 2), 0.0);
    EXPECT_DOUBLE_EQ(k.DynPressureTimes(3600, 0), 0.0);

    // Two fans: the arrangement's 7200 m³/h is 3600 m³/h through each outlet.
    k.SetFanCount(2);
    EXPECT_NEAR(k.DynPressure(7200), 2.4, 1e-12);
    k.SetFanCount(1);

    // 1000 cfm = 0.471947 m³/s: c = 0.943894 m/s, p = 0.534562 Pa = 0.00214822 inWG.
    k.SetUnitSystem(usImperial);
    EXPECT_NEAR(k.DynPressure(1000), 0.00214822, 1e-8);

    A::ventiAustritt(k) = 0;
    EXPECT_DOUBLE_EQ(k.DynPressure(0), 0.0);
    EXPECT_DOUBLE_EQ(k.DynPressure(3600), 0.0) << "no area: no value, never inf";
}

TEST_F(DerivedValues, NozzlePressureFromTheNozzleFactor)
{
    EXPECT_DOUBLE_EQ(k.NozzlePressure(3600), 0.0) << "no nozzle factor";
    A::nominal(k).KFactor = 100;
    // V = k · sqrt(2 Δp / rho): Δp = (3600/100)² · 1.2 / 2 = 777.6 Pa.
    EXPECT_NEAR(k.NozzlePressure(3600), 777.6, 777.6 * kRel);
    k.SetUnitSystem(usImperial);
    // 3600 m³/h expressed in cfm gives the same Δp, in inWG.
    EXPECT_NEAR(k.NozzlePressure(3600 / 1.6990092), 777.6 / 248.84, 1e-9);
}

TEST_F(DerivedValues, DensityScalingRoundTrip)
{
    k.SetDensity(1.15);
    EXPECT_NEAR(k.DensityScale(1.2, 100), 95.8333333333, 1e-9);
    for (double x : { 0.3, 12.0, 2500.0 })
        EXPECT_NEAR(k.DensityUnscale(1.2, k.DensityScale(1.2, x)), x, x * kRel);
    EXPECT_DOUBLE_EQ(k.DensityScale(0, 100), 100.0);
    EXPECT_DOUBLE_EQ(k.DensityUnscale(-1, 100), 100.0);
    k.SetDensity(0);
    EXPECT_DOUBLE_EQ(k.DensityScale(1.2, 100), 100.0);
}

TEST_F(DerivedValues, FanEfficiencyAndSpecificFanPower)
{
    // 1 m³/s · 1000 Pa / 2000 W = 50 %.
    EXPECT_NEAR(k.FanEfficiency(3600, 1000, 2), 50.0, 1e-12);
    EXPECT_DOUBLE_EQ(k.FanEfficiency(3600, 3000, 2), 0.0) << "150 % is not an efficiency";
    EXPECT_DOUBLE_EQ(k.FanEfficiency(3600, 1000, 0), 0.0) << "no power";
    EXPECT_NEAR(k.SpecificFanPower(3600, 2), 2000.0, 1e-9);
    EXPECT_DOUBLE_EQ(k.SpecificFanPower(0, 2), 0.0);

    // The same physical point in cfm and inWG.
    k.SetUnitSystem(usImperial);
    EXPECT_NEAR(k.FanEfficiency(3600 / 1.6990092, 1000 / 248.84, 2), 50.0, 1e-9);
}

// Fan laws: flow ~ n, pressure ~ n², power ~ n³ leave the efficiency unchanged.
TEST_F(DerivedValues, EfficiencyIsInvariantUnderTheFanLaws)
{
    const double V1 = 5400, p1 = 620, P1 = 1.45;
    const double eta1 = k.FanEfficiency(V1, p1, P1);
    ASSERT_GT(eta1, 0.0);
    for (double r : { 0.4, 0.75, 1.3, 1.6 }) {
        const double eta = k.FanEfficiency(V1 * r, p1 * r * r, P1 * r * r * r);
        EXPECT_NEAR(eta, eta1, eta1 * kRel) << r;
    }
}

// With impeller diameter D and tip speed u = π D n / 60: flow coefficient φ = V / (A u),
// pressure coefficient ψ = 2 p / (ρ u²), power coefficient λ = 2 P / (ρ A u³), A = π D² / 4.
// The efficiency is φ ψ / λ.
TEST_F(DerivedValues, EfficiencyFromDimensionlessCoefficients)
{
    const double pi = std::numbers::pi;
    const double rho = 1.2, D = 0.45, n = 1400;
    const double u = pi * D * n / 60.0;
    const double area = pi * D * D / 4.0;
    struct Point {
        double phi, psi, lambda;
    };
    for (const Point& pt : { Point { 0.20, 0.90, 0.30 }, Point { 0.12, 1.05, 0.19 }, Point { 0.30, 0.55, 0.28 } }) {
        const double V_m3s = pt.phi * area * u;
        const double p_Pa = pt.psi * rho * u * u / 2.0;
        const double P_kW = pt.lambda * rho * area * u * u * u / 2.0 / 1000.0;
        const double expected = pt.phi * pt.psi / pt.lambda * 100.0;
        EXPECT_NEAR(k.FanEfficiency(V_m3s * 3600.0, p_Pa, P_kW), expected, expected * kRel);
    }
}

TEST_F(DerivedValues, ParabolaCoefficientInDisplayUnits)
{
    // dp = k V² must hold in SI units and in the display units with the converted coefficient.
    const double k_si = 2e-5; // Pa per (m³/h)²
    k.SetUnitSystem(usImperial);
    const double V_cfm = 1000;
    const double dp_inWG = k_si * std::pow(V_cfm * 1.6990092, 2) / 248.84;
    EXPECT_NEAR(k.ParabolaCoefToUnit(k_si) * V_cfm * V_cfm, dp_inWG, dp_inWG * kRel);
    k.SetUnitSystem(usMetric);
    EXPECT_DOUBLE_EQ(k.ParabolaCoefToUnit(k_si), k_si);
}

TEST_F(DerivedValues, BeltDriveEfficiencyPerFan)
{
    const struct {
        double P, expected;
    } cases[] = { { 0.5, 0.89 }, { 1.0, 0.89 }, { 3.0, 0.925 }, { 5.0, 0.96 }, { 8.0, 0.96 } };
    for (const auto& c : cases)
        EXPECT_NEAR(k.BeltDriveEfficiency(c.P), c.expected, 1e-12) << c.P;
    k.SetFanCount(2);
    EXPECT_NEAR(k.BeltDriveEfficiency(6.0), 0.925, 1e-12) << "3 kW a fan";
}

TEST_F(DerivedValues, MotorEfficiencyPolynomial)
{
    EXPECT_DOUBLE_EQ(k.MotorEfficiency(10), 0.0) << "no variant: a cleared motor";
    TVariante* v = addVariant(k, 1);
    v->fMotordaten.factD = 0.05;
    v->fMotordaten.factE = 0.8;
    k.SetVarIndex(0);
    // η = 0.05 · log10(P) + 0.8
    EXPECT_NEAR(k.MotorEfficiency(10), 0.85, 1e-12);
    EXPECT_NEAR(k.MotorEfficiency(1), 0.80, 1e-12);
    EXPECT_DOUBLE_EQ(k.MotorEfficiency(0), 0.0);
    EXPECT_DOUBLE_EQ(k.MotorEfficiency(-2), 0.0);
    k.SetPowerSystem(puHP);
    EXPECT_NEAR(k.MotorEfficiencyHP(13.41), 0.85, 1e-12) << "13.41 hp = 10 kW";
    k.SetPowerSystem(puKW);
    EXPECT_NEAR(k.MotorEfficiencyHP(10), 0.85, 1e-12);
    EXPECT_DOUBLE_EQ(k.MotorEfficiencyHP(0), 0.0);

    v->fMotordaten.factE = 150;
    EXPECT_DOUBLE_EQ(k.MotorEfficiency(1), 0.0) << "above 100 is invalid";
    v->fMotordaten.factE = 1.5;
    EXPECT_DOUBLE_EQ(k.MotorEfficiency(1), 1.5) << "the limit is 100, whatever the unit";
}

TEST_F(DerivedValues, ControlValueOfAnECFan)
{
    A::motorTyp(k) = QStringLiteral("EC");
    TNominalData& nd = A::nominal(k);
    nd.ECminControl = 0;
    nd.ECmaxControl = 10;
    nd.ECNomSpeed = 3000;
    const TOperatingPoint& op = k.MainOP();
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1500, op), 5.0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(3000, op), 10.0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(3300, op), 10.0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1000, op), 3.33) << "three significant digits";
    EXPECT_DOUBLE_EQ(k.ControlAtOP(0, op), 0.0);
    nd.ECminControl = 2;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1500, op), 6.0);
    nd.ECNomSpeed = 0;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1500, op), 0.0) << "no nominal speed: 0, never inf";
}

TEST_F(DerivedValues, ControlValueOfAnIECFanOnAConverter)
{
    A::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(3);
    TVariante* v = addVariant(k, 1);
    v->fMotordaten.f = 50;
    v->fMotordaten.Polzahl = QStringLiteral("4");
    v->fMotordaten.PNenn = 1.5;
    v->fMotordaten.NNenn = 1450;
    k.SetVarIndex(0);
    A::nominal(k).ControlTyp = ctUnknown;

    TOperatingPoint op(false);
    op.PShaft = 1.5; // rated load: the motor runs at NNenn
    EXPECT_NEAR(k.ControlAtOP(1450, op), 50.0, 1e-12);
    EXPECT_EQ(k.GlobaleND().ControlTyp, ctFUFreq) << "an unknown control type of an IEC fan becomes a converter";

    // Half load: n_load = 1500 - 0.5 · 50 = 1475 1/min, f = 50 · 1450 / 1475.
    k.MainOP().PShaft = 1.5;
    op.PShaft = 0.75;
    EXPECT_NEAR(k.ControlAtOP(1450, op), 49.152542372881, 1e-9) << "the point's own shaft power counts";

    v->fMotordaten.PNenn = 0;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1450, op), 0.0);
    v->fMotordaten.NNenn = 0;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1450, op), 0.0);
}

TEST_F(DerivedValues, ControlValueOfVoltageControlledFans)
{
    TNominalData& nd = A::nominal(k);
    nd.ECminControl = 0;
    nd.ECmaxControl = 10;
    const TOperatingPoint& op = k.MainOP();

    // IEC motor on voltage control: scale on the variant motor's maximum speed, capped at 10.
    A::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(3);
    nd.ControlTyp = ctVoltage;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(750, op), 750.0) << "no variant: the speed itself";
    TVariante* v = addVariant(k, 1);
    v->fMotordaten.maxN = 1500;
    k.SetVarIndex(0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(750, op), 5.0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1600, op), 10.0);

    // Any other fan: no cap; a plain voltage control keeps the speed.
    A::motorTyp(k) = QStringLiteral("AC");
    nd.ControlTyp = ctConVolt;
    nd.ECNomSpeed = 1400;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(700, op), 5.0);
    EXPECT_DOUBLE_EQ(k.ControlAtOP(1540, op), 11.0);
    nd.ControlTyp = ctVoltage;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(700, op), 700.0);
    nd.ControlTyp = ctConVolt;
    nd.ECNomSpeed = 0;
    EXPECT_DOUBLE_EQ(k.ControlAtOP(700, op), 700.0) << "no nominal speed: the speed itself";
}

TEST_F(DerivedValues, MaxMediumTemperatureOfAnECFan)
{
    TNominalData& nd = A::nominal(k);
    nd.P1 = 1.0;
    nd.FMT1 = 40;
    nd.maxTdRate = 60;
    nd.maxT = 55;
    EXPECT_DOUBLE_EQ(k.MaxMediumTempAtOP(0.5), 0.0) << "not an EC fan";
    A::motorTyp(k) = QStringLiteral("EC");
    // T = 40 + (1 - P/1.0) · 20, rounded up to whole degrees, at most 55.
    const struct {
        double P, expected;
    } cases[] = { { 1.0, 40 }, { 1.2, 40 }, { 0.9, 42 }, { 0.87, 43 }, { 0.5, 50 }, { 0.2, 55 }, { 0.0, 55 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(k.MaxMediumTempAtOP(c.P), c.expected) << c.P;

    // Data at 1.2 kg/m³ are referred to 1.15 kg/m³: Pref = 1.0 / 1.2 · 1.15 = 0.958333.
    // With a slope of 100 K: T = 40 + (1 - 0.5 / 0.958333) · 100 = 87.83 -> 88, against 90 for
    // data at any other density.
    nd.maxTdRate = 140;
    nd.maxT = 200;
    nd.Density = 1.15;
    EXPECT_DOUBLE_EQ(k.MaxMediumTempAtOP(0.5), 90.0);
    nd.Density = 1.2;
    EXPECT_DOUBLE_EQ(k.MaxMediumTempAtOP(0.5), 88.0);
    nd.P1 = 0;
    EXPECT_DOUBLE_EQ(k.MaxMediumTempAtOP(0.5), 40.0) << "no rated power: the rated temperature";
}

} // namespace
