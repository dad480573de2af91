#pragma once
// Motor data of the sample catalogue: speeds of EC and AC motors, and a table of IEC standard
// motors (50 Hz, 400 V) with frame sizes, efficiencies after an IE3-like polynomial, currents and
// weights.

#include <array>
#include <vector>

namespace fs::samplegen {

inline constexpr double kEcSpeedCap_rpm = 4500.0; // highest speed of the EC motors, 1/min
inline constexpr double kEcMaxControl_v = 10.0;   // control signal of an EC motor at nominal speed, V (0-10 V)
inline constexpr double kAcRatedSlip = 0.07;      // slip of external-rotor AC motors at rated load, –
inline constexpr double kAcCurveSlip = 0.05;      // extra slip from zero to full flow along a curve, –
inline constexpr double kEcPowerFactor = 0.95;    // – (active power-factor correction)
inline constexpr double kAcPowerFactor = 0.88;    // –
inline constexpr double kMotorVoltage = 400.0;    // V, IEC motors

/// Efficiency polynomial of a motor class: eta = A·x⁴ + B·x³ + C·x² + D·x + E, x = lg(P/kW),
/// eta as a fraction (the form of table Motor_HtDef).
struct EfficiencyPolynomial {
    const char* id;
    double a, b, c, d, e;
    double at(double power_kw) const;
};
const std::array<EfficiencyPolynomial, 2>& efficiencyPolynomials(); // "IE3", "IE2"

struct IecMotor {
    double power_kw;
    int poles;
    const char* frame;   // frame size, e.g. "90L"
    double speed_rpm;    // rated speed at 50 Hz
    double maxSpeed_rpm; // highest speed with a frequency converter
    double efficiency;   // fraction at rated power
    double cosPhi;       // –
    double current_a;    // rated current at 400 V
    double weight_kg;
    double shaft_mm;
};

/// Every motor of the table, ordered by poles, then power.
const std::vector<IecMotor>& iecMotors();

/// The smallest motor with that pole number whose rated power covers power_kw; null when none.
const IecMotor* smallestMotorFor(double power_kw, int poles);

/// Synchronous speed, 1/min.
inline double synchronousSpeed_rpm(int poles, double mainsHz) { return 120.0 * mainsHz / poles; }

} // namespace fs::samplegen
