#pragma once
// π and the unit factors of the metric system that the formulas of the curves and the fan
// component share, defined once. The factors are exact; the units are in the names.

#include <numbers>

namespace fs {

/// π, the double nearest to it.
inline constexpr double kPi = std::numbers::pi;
/// π² and π⁴ as the fan laws use them (π·π and π²·π², so they are the same doubles the
/// formulas would compute).
inline constexpr double kPi2 = kPi * kPi;
inline constexpr double kPi4 = kPi2 * kPi2;

inline constexpr double kSecondsPerHour = 3600.0;  // s/h: m³/h ÷ 3600 = m³/s
inline constexpr double kSecondsPerMinute = 60.0;  // s/min: 1/min ÷ 60 = 1/s
inline constexpr double kWattsPerKilowatt = 1000.0; // W/kW
inline constexpr double kMmPerMetre = 1000.0;       // mm/m
inline constexpr double kMmPerInch = 25.4;          // mm/in, exact by definition

} // namespace fs
