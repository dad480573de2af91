// The control voltage of EC fans at operating points of the generated sample catalogue, against
// values worked out by hand from the generator's base design of its EC plug fans.
//
// Backward-curved EC design: psi(x) = 1.10 · (1 − 0.10·x − 0.90·x²), phi(x) = 0.26·x. At density
// rho and impeller diameter D (m) a duty (Q m³/h, p Pa) lies on the system parabola p/Q², and every
// point of the fan-law family on it has the same x:
//     psi(x)/phi(x)² = p/Q² · pi²·D⁴·3600² / (8·rho)
// (solved for x by bisection); the speed then follows from the flow:
//     n = Q/3600 · 60 / (phi(x) · pi²/4 · D³)
// The catalogue gives every EC fan a 0-10 V signal with ECNomSpeed at 10 V (the speed at the tip
// speed limit of 48 m/s, floored to 10 1/min: 2290 for D 400 mm, 3660 for D 250 mm), so the control
// voltage is 10 · n / ECNomSpeed, to three significant digits. "RKE 250-1EC" stores ECmaxControl 0,
// which the load turns into 9.5 V: its control voltage is 9.5 · n / ECNomSpeed.
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

struct EcCase {
    const char* name;
    const char* vtyp;
    double q_m3h, p_pa;
    double speed_rpm; ///< hand value, see above
    double control_v; ///< hand value to three significant digits, see above
    TProcessOPResult result;
};

// RKE 400-3EC (D 0.400 m, ECNomSpeed 2290):
//   3000 m³/h, 600 Pa: x = 0.6383, n = 1907.8, control 10 · 1907.8/2290 = 8.331
//   2000 m³/h, 300 Pa: x = 0.6161, n = 1317.7, control 5.754
//   3000 m³/h, 1500 Pa lies above the 10 V curve: the nominal curve (n = 2290) is taken, 10 V.
// RKE 250-1EC (D 0.250 m, ECNomSpeed 3660, ECmaxControl 0 → 9.5):
//   1200 m³/h, 600 Pa: x = 0.6472, n = 3082.8, control 9.5 · 3082.8/3660 = 8.002
//   1500 m³/h, 700 Pa: x = 0.7005, n = 3560.3, control 9.241
const EcCase kCases[] = {
    { "rke400_between_8_and_10_volt", "RKE 400-3EC", 3000, 600, 1907.8, 8.33, popReached },
    { "rke400_between_lower_curves", "RKE 400-3EC", 2000, 300, 1317.7, 5.75, popReached },
    { "rke400_above_the_top_curve", "RKE 400-3EC", 3000, 1500, 2290.0, 10.0, popNotReached },
    { "rke250_signal_up_to_9_5_volt", "RKE 250-1EC", 1200, 600, 3082.8, 8.00, popReached },
    { "rke250_near_the_top_curve", "RKE 250-1EC", 1500, 700, 3560.3, 9.24, popReached },
};

class EcControlVoltage : public ::testing::TestWithParam<EcCase> { };

TEST_P(EcControlVoltage, FollowsTheSpeedOnTheZeroToTenVoltSignal)
{
    const EcCase& c = GetParam();
    TKesvan k;
    sampletest::connectTo(k);
    k.SetDensity(1.2);
    k.LoadData(QString::fromUtf8(c.vtyp), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());

    EXPECT_EQ(k.ProcessOP(c.q_m3h, c.p_pa, false), c.result);
    const TOperatingPoint& op = k.MainOP();
    // The curves are splines through measured points rounded to 0.1 m³/h and 0.1 Pa, and the
    // interpolation stops within 0.05 % of the duty: the speed agrees within 0.2 %, which keeps
    // the three significant digits of the control voltage (no hand value lies near a rounding edge).
    EXPECT_NEAR(op.N, c.speed_rpm, 0.002 * c.speed_rpm);
    EXPECT_NEAR(op.Param, c.speed_rpm, 0.002 * c.speed_rpm) << "the curve parameter is the speed";
    EXPECT_NEAR(op.Control, c.control_v, 1e-9);
    EXPECT_GE(op.Control, 0.0);
    EXPECT_LE(op.Control, 10.0);
}

INSTANTIATE_TEST_SUITE_P(SampleDuties, EcControlVoltage, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
