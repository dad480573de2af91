#pragma once
// Named tolerances and the one floating-point comparison of the program. No numeric code compares
// doubles with ==; it asks nearlyEqual with one of these tolerances.

#include <algorithm>
#include <cmath>

namespace fs {

/// Relative tolerance for values that went through the same double arithmetic.
inline constexpr double kRelTolerance = 1e-12;
/// Absolute tolerance under which a value counts as zero.
inline constexpr double kAbsTolerance = 1e-12;
/// Tolerance for values that passed through single precision (spline storage).
inline constexpr double kSingleTolerance = 1e-6;

/// True when a and b differ by at most absTol, or by at most relTol of the larger magnitude.
inline bool nearlyEqual(double a, double b, double relTol = kRelTolerance, double absTol = kAbsTolerance)
{
    const double diff = std::fabs(a - b);
    if (diff <= absTol)
        return true;
    return diff <= relTol * std::max(std::fabs(a), std::fabs(b));
}

/// True when x is zero within absTol.
inline bool nearlyZero(double x, double absTol = kAbsTolerance)
{
    return std::fabs(x) <= absTol;
}

/// Exact comparison, for the few places where the program's rules ask for it (a value that is a
/// whole number, a sentinel such as -1000 stored and read back unchanged).
inline bool exactlyEqual(double a, double b)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}

} // namespace fs
