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
#include <utility>
#include <vector>

namespace fs::opengine {

/// A point of the upper curve of an interpolation and its partner on the lower curve on the same
/// system parabola, with the values of the interpolated splines (total pressure, power, current,
/// speed) at the lower (tS) and the upper point (vS).
struct TBlendPartner {
    static constexpr int kSplines = 4;
    double u = 0.0, v = 0.0; ///< upper curve: flow, pressure
    double o = 0.0, t = 0.0; ///< lower curve: flow, pressure
    double tS[kSplines] = {};
    double vS[kSplines] = {};
};

/// The partners of one pair of curves, with the signature of the two curves' splines they were
/// computed from (they depend on the curves only, not on the duty).
struct TBlendPair {
    std::vector<float> Key;
    std::vector<TBlendPartner> Partners;
};

/// The partners of the pairs of curves interpolated between most recently: a fan type's curve
/// set has a handful of neighbouring pairs, and a pair found here is reused while both curves
/// keep exactly the points it was computed from.
class TBlendCache {
public:
    static constexpr std::size_t kMaxPairs = 16;

    /// The partners stored under Key, or nullptr.
    const std::vector<TBlendPartner>* Find(const std::vector<float>& Key) const
    {
        for (const TBlendPair& p : Pairs)
            if (p.Key == Key)
                return &p.Partners;
        return nullptr;
    }
    /// Stores Partners under Key (the oldest pair goes when the cache is full) and returns them.
    const std::vector<TBlendPartner>& Add(std::vector<float> Key, std::vector<TBlendPartner> Partners)
    {
        if (Pairs.size() >= kMaxPairs)
            Pairs.erase(Pairs.begin());
        Pairs.push_back({ std::move(Key), std::move(Partners) });
        return Pairs.back().Partners;
    }
    void Clear() { Pairs.clear(); }

private:
    std::vector<TBlendPair> Pairs;
};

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
