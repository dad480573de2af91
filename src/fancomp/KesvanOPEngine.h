#pragma once
// Checked arithmetic of the operating-point engine. Where the engine's rules say that a step
// which divides by zero (or overflows) gives up, the step uses these operations and catches
// TFloatFault at the place where giving up is decided; nothing else throws it.

#include "platform/core/Tolerance.h"

#include <cmath>
#include <stdexcept>

namespace fs::opengine {

/// A division by zero, or a result that is not a finite number, in a checked operation.
class TFloatFault : public std::runtime_error {
public:
    TFloatFault()
        : std::runtime_error("floating-point fault")
    {
    }
};

/// a / b; throws TFloatFault when b is 0 or the quotient is not finite.
inline double checkedDiv(double a, double b)
{
    if (fs::exactlyEqual(b, 0.0))
        throw TFloatFault();
    const double q = a / b;
    if (!std::isfinite(q))
        throw TFloatFault();
    return q;
}

/// a / b, or fallback where checkedDiv would throw.
inline double checkedRatioOr(double a, double b, double fallback)
{
    if (fs::exactlyEqual(b, 0.0))
        return fallback;
    const double q = a / b;
    return std::isfinite(q) ? q : fallback;
}

} // namespace fs::opengine

#include "curves/KeCurve.h"

#include <optional>

namespace fs::opengine {

/// Where the system parabola through the duty (vol, dp) meets the spline: its crossing, or, when
/// the parabola passes below the spline's last point (it would meet the curve only beyond its
/// flow range), that last point. Empty when neither applies.
inline std::optional<TVertex> parabolaPointOrEnd(const TKeSpline& spline, double vol, double dp)
{
    if (const auto r = TKeCurve::GetInterSection(spline, vol, dp))
        return r->Point;
    if (!(vol > 0.0 && dp > 0.0) || spline.NumberOfPoints() < 2)
        return std::nullopt;
    const TVertex end = spline.Value(1.0);
    const double k = dp / (vol * vol);
    if (end.Y > k * double(end.X) * end.X)
        return end;
    return std::nullopt;
}

/// After the curve's intersection with the duty's system parabola: a curve that the parabola does
/// not meet because it passes below the curve's last point takes that last point as its
/// intersection, the point of the curve nearest to the parabola.
inline void intersectAtCurveEnd(TKeCurve& c, double vol, double dp)
{
    if (c.HasIntersection || !(vol > 0.0 && dp > 0.0) || c.pres.NumberOfPoints() < 2)
        return;
    const TVertex end = c.pres.Value(1.0);
    const double k = dp / (vol * vol);
    if (k <= TKeCurve::kMaxParabola && end.Y > k * double(end.X) * end.X)
        c.SetIntersectionData(1.0f);
}

} // namespace fs::opengine
