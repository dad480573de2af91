// Energy indices at a point: FEI after AMCA 208 and the NCC target efficiency, against hand
// calculations.
#include "fancomp/kesvan_test_access.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using K = TKesvanTestAccess;

TEST(FanEnergyIndex, StaticRatingOfAFanWithoutIECMotor)
{
    // V = 3600 m³/h, p = 500 Pa static, 1.2 kg/m³: Q_ref = (3600 + 424.8)/3600 = 1.118 m³/s,
    // P_ref = 500 + 100 = 600 Pa, H_ref = 1.118 · 600 / (0.60 · 1000) = 1.118 kW,
    // η_trans = 0.96 (1.118/2.758)^0.05 = 0.917622, H_t = 1.218367 kW, x = log10 H_t = 0.085778,
    // η_mtr = 0.860526, FEP_ref = 1.415840 kW; with P = 1 kW, FEI = 1.4158.
    TKesvan k;
    k.SetDensity(1.2);
    TOperatingPoint op(false);
    op.Vol = 3600;
    op.dp = 500;
    op.dp_dyn = 40; // not used for a static rating
    op.P = 1.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 1.415840, 2e-6);
    EXPECT_DOUBLE_EQ(op.FEPact, 1.0);
    EXPECT_NEAR(op.FEI, 1.415840, 2e-6);

    op.P = 0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_DOUBLE_EQ(op.FEI, 0.0) << "no power: no index";

    // The same duty given in cfm and inWG.
    k.SetUnitSystem(usImperial);
    op.Vol = 3600 / 1.6990092;
    op.dp = 500 / 248.84;
    op.P = 1.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 1.415840, 2e-6);
}

TEST(FanEnergyIndex, TotalPressureCategoryAndLargeFan)
{
    // Category 2 rates total pressure (η0 0.66): ρ = 1.15, p_t = 480 + 20 = 500 Pa:
    // P_ref = 500 + 95.8333 Pa, FEP_ref = 1.289686 kW.
    TKesvan k;
    k.SetDensity(1.15);
    K::nominal(k).ERP.Typ = 2;
    TOperatingPoint op(false);
    op.Vol = 3600;
    op.dp = 480;
    op.dp_dyn = 20;
    op.P = 1.0;
    k.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 1.289686, 2e-6);

    // 360000 m³/h at 2000 Pa static, 1.2 kg/m³: H_t = 365.10 kW is above 185 kW, so the reference
    // motor efficiency is 0.962: FEP_ref = 379.52 kW.
    TKesvan big;
    big.SetDensity(1.2);
    op.Vol = 360000;
    op.dp = 2000;
    op.dp_dyn = 0;
    op.P = 400;
    big.CalcFE_Values(op, 0.0);
    EXPECT_NEAR(op.FEPref, 379.52, 0.01);
    EXPECT_NEAR(op.FEI, op.FEPref / 400, 1e-12);

    // A pressure below the negative allowance has no reference fan: 0, never NaN.
    op.dp = -300;
    big.CalcFE_Values(op, 0.0);
    EXPECT_DOUBLE_EQ(op.FEPref, 0.0);
    EXPECT_DOUBLE_EQ(op.FEI, 0.0);
}

TEST(FanEnergyIndex, IECMotorRatesTheShaftPower)
{
    TKesvan k;
    k.SetDensity(1.2);
    K::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(3);
    TOperatingPoint op(false);
    op.Vol = 3600;
    op.dp = 500;
    op.P = 5.0; // not used for an IEC motor
    k.CalcFE_Values(op, 0.0);
    EXPECT_DOUBLE_EQ(op.FEPact, 0.0);
    EXPECT_DOUBLE_EQ(op.FEI, 0.0) << "no shaft power: the index stays 0";
    EXPECT_NEAR(op.FEPref, 1.415840, 2e-6);

    // Motor efficiency 0.8 (no polynomial): FEP_act = 1.0 / 0.8.
    TVariante* v = addVariant(k, 1);
    v->fMotordaten.eta = 0.8;
    ASSERT_TRUE(k.SetVarIndex(0));
    k.CalcFE_Values(op, 1.0);
    EXPECT_DOUBLE_EQ(op.FEPact, 1.25);
    EXPECT_NEAR(op.FEI, 1.415840 / 1.25, 2e-6);
    // With the polynomial: η = factE at log10(1 kW) = 0.
    v->fMotordaten.factE = 0.9;
    v->fMotordaten.factD = 0.1;
    k.CalcFE_Values(op, 1.0);
    EXPECT_NEAR(op.FEPact, 1.0 / 0.9, 1e-12);
}

TEST(NCCEfficiency, LowPressureFormulaAndRecords)
{
    TKesvan k;
    TOperatingPoint op(false);
    struct Case {
        double dp, expected;
    };
    // (0.13 ln p - 0.3) · 100 up to 200 Pa.
    for (const Case c : { Case{ 100, 29.86721 }, Case{ 200, 38.87813 }, Case{ 0, 0 }, Case{ -5, 0 } }) {
        op.dp = c.dp;
        op.etaNCC = 7;
        k.CalcNCCEfficiency(op);
        EXPECT_NEAR(op.etaNCC, c.expected, 1e-5) << c.dp;
    }
    k.SetUnitSystem(usImperial);
    op.dp = 100 / 248.84;
    k.CalcNCCEfficiency(op);
    EXPECT_NEAR(op.etaNCC, 29.86721, 1e-5) << "pressure converted to Pa";

    // Above 200 Pa: the first record (descending minPower) whose minPower the power reaches.
    TKesvan r;
    K::nccValues(r) = { { 5.0, 0.50, 0.02, 0.10, 100 }, { 1.0, 0.40, 0.03, 0.05, 100 } };
    op.dp = 300;
    op.P = 2.0;
    r.CalcNCCEfficiency(op);
    EXPECT_NEAR(op.etaNCC, (0.03 * std::log(2.0) - 0.05 + 0.40) * 100, 1e-9);
    op.P = 6.0;
    r.CalcNCCEfficiency(op);
    EXPECT_NEAR(op.etaNCC, (0.02 * std::log(6.0) - 0.10 + 0.50) * 100, 1e-9);
    op.P = 0.5;
    r.CalcNCCEfficiency(op);
    EXPECT_DOUBLE_EQ(op.etaNCC, 0.0) << "below every record";
    K::nccValues(r).push_back({ 0.0, 0.3, 0.01, 0.0, 100 });
    op.P = 0.0;
    r.CalcNCCEfficiency(op);
    EXPECT_DOUBLE_EQ(op.etaNCC, 0.0) << "no power: no logarithm of 0";
}

} // namespace
