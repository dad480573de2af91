#pragma once
// Rounding primitives with the rule spelled out in code, independent of the floating-point
// environment's current rounding mode.

#include <cmath>
#include <cstdint>
#include <optional>

namespace fs {

/// Nearest whole number with halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2) as a 64-bit integer;
/// empty for NaN, infinity and values outside the 64-bit range.
inline std::optional<std::int64_t> roundHalfEven(double x)
{
    if (!std::isfinite(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0)
        return std::nullopt;
    const double f = std::floor(x);
    const double diff = x - f;
    double r = f;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    if (diff > 0.5)
        r = f + 1.0;
    else if (diff == 0.5)
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
#pragma GCC diagnostic pop
    if (r >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

/// Whole part toward zero as a 64-bit integer; empty outside the 64-bit range.
inline std::optional<std::int64_t> truncToInt64(double x)
{
    if (!std::isfinite(x) || x >= 9223372036854775808.0 || x <= -9223372036854777856.0)
        return std::nullopt;
    return static_cast<std::int64_t>(x);
}

} // namespace fs
