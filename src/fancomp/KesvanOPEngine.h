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

#include <algorithm>
#include <cmath>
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

/// The distance, relative to the larger of the spline's two end X, within which an X counts as the
/// X of the spline's first or last point. Far above the rounding of a spline evaluation (a few
/// units in the last place of a single), far below any flow or coefficient the program tells apart.
constexpr double kEndPointSnap = 1e-5;

/// Without tolerances, a point on the only curve (or on a fixed-voltage curve) counts as reached
/// when its flow exceeds this share of the duty's flow.
constexpr double kReachedFlowShare = 0.95;

/// The spline's Y at x (the first hit of KnownX), with its two end points taken explicitly: an
/// x within kEndPointSnap of the first or the last point's X gives that point's Y. Whether a
/// search at exactly an end finds that end depends on the last bit of the spline's value there,
/// which changes with the compiler's optimisation; the stored point does not. Empty when the
/// spline does not take x.
inline std::optional<double> splineYAt(const TKeSpline& s, double x)
{
    const int n = s.NumberOfPoints();
    if (n >= 2) {
        const TVertex first = s.FGetPoint(1);
        const TVertex last = s.FGetPoint(n);
        const double snap = kEndPointSnap * std::max(std::fabs(double(first.X)), std::fabs(double(last.X)));
        if (std::fabs(x - double(first.X)) <= snap)
            return double(first.Y);
        if (std::fabs(x - double(last.X)) <= snap)
            return double(last.Y);
    }
    T2DResults hits;
    if (!s.KnownX(float(x), hits))
        return std::nullopt;
    return double(hits.Point[0].Y);
}

/// Where the system parabola y = k·x² meets the spline: its crossing (TKeCurve::GetInterSection),
/// or, when the parabola passes below the spline's last point, so that it would meet the curve
/// only beyond its flow range, that last point (parameter 1). The search converges to the last
/// point there, and a duty right of a characteristic's free-blowing end is served by that end.
/// Empty when neither applies.
inline std::optional<T2DResult> intersectionOrEnd(const TKeSpline& spline, double k)
{
    if (const auto r = TKeCurve::GetInterSection(spline, k))
        return r;
    if (!(k > 0.0 && k < TKeCurve::kMaxParabola) || spline.NumberOfPoints() < 2)
        return std::nullopt;
    const TVertex end = spline.Value(1.0);
    if (end.Y > k * double(end.X) * end.X)
        return T2DResult{ 1.0f, end };
    return std::nullopt;
}

/// Where the system parabola through the duty (vol, dp) meets the spline: intersectionOrEnd. A duty
/// at zero flow with a pressure lies on the vertical system line, which meets the curve at its
/// first point (the shut-off point). Empty when none of these applies.
inline std::optional<TVertex> parabolaPointOrEnd(const TKeSpline& spline, double vol, double dp)
{
    if (vol <= 0.0 && dp > 0.0)
        return spline.NumberOfPoints() >= 2 ? std::optional<TVertex>(spline.Value(0.0)) : std::nullopt;
    if (!(vol > 0.0 && dp > 0.0)) {
        const auto r = TKeCurve::GetInterSection(spline, vol, dp);
        return r ? std::optional<TVertex>(r->Point) : std::nullopt;
    }
    const auto r = intersectionOrEnd(spline, dp / (vol * vol));
    return r ? std::optional<TVertex>(r->Point) : std::nullopt;
}

/// After the curve's intersection with the duty's system parabola (V, p): whether the curve lies
/// below the duty. It does not reach the flow, or it meets the parabola below the duty's pressure
/// (a curve without intersection holds pressure 0).
inline bool curveBelowDuty(const TKeCurve& c, double V, double p)
{
    return c.MaxAirflow() < V || c.IntersectionData.dp < p;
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
