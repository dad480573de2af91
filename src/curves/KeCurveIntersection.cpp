// TKeCurve: the operating point where a system parabola dp = k * vol² meets the curve.
#include "curves/KeCurve.h"

#include "curves/SplineShape.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

namespace {

constexpr int kMaxBisectionSteps = 101;
constexpr double kParabolaTolerance = 1e-4; // relative gap between curve and parabola at a crossing
constexpr float kSameY = 2e-6f;             // hits of one X whose Y differ less are one point

// Converts m³/h · Pa / kW to the static efficiency in %:
//   eta = (Vol / 3600 [m³/s]) * dp [Pa] / (P [kW] * 1000 [W/kW]) * 100 %.
double staticEfficiency(double Vol, double dp, double P)
{
    if (fs::exactlyEqual(P, 0.0))
        return 0.0;
    return Vol / fs::kSecondsPerHour * dp / (P * fs::kWattsPerKilowatt) * 100.0;
}

// Coefficient k of the system parabola through a point of the curve; a point at zero flow lies on
// the vertical system line, for which the program uses the largest coefficient.
double parabolaThrough(double Vol, double dp)
{
    if (fs::exactlyEqual(Vol, 0.0))
        return TKeCurve::kMaxParabola;
    return dp / (Vol * Vol);
}

// The box of the spline's own points (not widened from the origin).
bool pointBox(const TKeSpline& s, TVertex& lo, TVertex& hi)
{
    if (s.NumberOfPoints() < 2)
        return false;
    lo = hi = s.FGetPoint(1);
    s.Extents(lo, hi);
    return true;
}

// What one probe of a bisection finds: the crossing lies beyond mid (Up) or before it (Down), the
// gap has closed at mid (Met), or the curve has no point at mid (Lost).
enum class Probed { Up, Down, Met, Lost };

// Bisection between lo and hi for the crossing of a curve with a system parabola. Probe(mid, last)
// puts the curve's point at mid into last and says what it found: Up moves lo up to mid, Down
// moves hi down to mid, Met (the gap closed below the tolerance) gives last, Lost gives nothing.
// When the steps run out, last counts only if probes on both sides have pinned the crossing down
// to the resolution of the search.
template <class ProbeFn>
std::optional<T2DResult> bisectCrossing(double lo, double hi, ProbeFn Probe)
{
    bool above = false;
    bool below = false;
    T2DResult last;
    for (int step = 1; step <= kMaxBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2.0;
        switch (Probe(mid, last)) {
        case Probed::Lost:
            return std::nullopt;
        case Probed::Met:
            return last;
        case Probed::Up:
            lo = mid;
            above = true;
            break;
        case Probed::Down:
            hi = mid;
            below = true;
            break;
        }
    }
    if (above && below)
        return last;
    return std::nullopt;
}

// The ends of the curve that a parabola coefficient outside the search gives: k >= the largest
// coefficient (or NaN) the start, k <= 0 the end; nothing for a k the bisection searches.
std::optional<T2DResult> curveEndForParabola(const TKeSpline& MySpline, double k)
{
    if (!(k < TKeCurve::kMaxParabola))
        return T2DResult{0.0f, MySpline.Value(0.0)};
    if (k <= 0.0)
        return T2DResult{1.0f, MySpline.Value(1.0)};
    return std::nullopt;
}

// The last crossings found on this thread, for curves met again with the same parabola: an
// operating point between two curves meets both again after the intersections of the whole curve
// set, and the selection search computes a fan type's point when it decides to load the type and
// again for its variants. A crossing depends only on the parabola and on the spline's points and
// built vertices, so an entry whose parabola, points and vertices are the same bit for bit gives
// the crossing the search would find.
class TCrossingMemo {
public:
    const std::optional<T2DResult>* Find(double k, std::span<const TVertex> points, std::span<const TVertex> vertices) const
    {
        for (const Entry& e : FEntries)
            if (e.used && std::bit_cast<std::uint64_t>(e.k) == std::bit_cast<std::uint64_t>(k)
                && e.shape.Matches(points, vertices))
                return &e.result;
        return nullptr;
    }

    void Keep(double k, std::span<const TVertex> points, std::span<const TVertex> vertices,
              const std::optional<T2DResult>& result)
    {
        Entry& e = FEntries[FNext];
        FNext = (FNext + 1) % FEntries.size();
        e.used = true;
        e.k = k;
        e.shape.Assign(points, vertices);
        e.result = result;
    }

private:
    struct Entry {
        bool used = false;
        double k = 0.0;
        TSplineShape shape;
        std::optional<T2DResult> result;
    };
    std::array<Entry, 16> FEntries;
    std::size_t FNext = 0;
};

thread_local TCrossingMemo crossingMemo;

// The bisection of GetInterSection between the ends of the spline's own X range.
std::optional<T2DResult> searchCrossing(const TKeSpline& MySpline, double k, TVertex boxMin, TVertex boxMax)
{
    // Left of the crossing the curve lies above the parabola. The search stays within the curve's
    // own flows. A flow at which the curve takes several pressures hands the search to the
    // bisection along the pressure.
    bool severalPressures = false;
    T2DResults hits;
    const std::optional<T2DResult> crossing =
        bisectCrossing(boxMin.X, boxMax.X, [&](double mid, T2DResult& last) {
            if (!MySpline.KnownX(float(mid), hits))
                return Probed::Lost;
            if (hits.NumberOfHits > 1 && !TKeCurve::CheckYValues(hits)) {
                severalPressures = true;
                return Probed::Lost;
            }
            const double y = hits.Point[0].Y;
            last = T2DResult{hits.Parameter[0], TVertex{float(mid), float(y)}};
            const double p = k * mid * mid;
            const double d = y - p;
            const double q = d / p;
            if (std::fabs(q) < kParabolaTolerance || (fs::exactlyEqual(d, 0.0) && fs::exactlyEqual(p, 0.0)))
                return Probed::Met;
            return d > 0.0 || std::isnan(d) ? Probed::Up : Probed::Down;
        });
    if (severalPressures)
        return TKeCurve::GetYIntersection(MySpline, k, boxMin, boxMax);
    return crossing;
}

} // namespace

// --- searches --------------------------------------------------------------------------------

std::optional<T2DResult> TKeCurve::GetInterSection(const TKeSpline& MySpline, double AnlParaM)
{
    TVertex boxMin, boxMax;
    if (!pointBox(MySpline, boxMin, boxMax))
        return std::nullopt;
    const double k = AnlParaM;
    if (const std::optional<T2DResult> end = curveEndForParabola(MySpline, k))
        return end;
    const std::span<const TVertex> points = MySpline.PointData();
    const std::span<const TVertex> vertices = MySpline.VertexData();
    if (const std::optional<T2DResult>* known = crossingMemo.Find(k, points, vertices))
        return *known;
    const std::optional<T2DResult> found = searchCrossing(MySpline, k, boxMin, boxMax);
    crossingMemo.Keep(k, points, vertices, found);
    return found;
}

std::optional<T2DResult> TKeCurve::GetInterSection(const TKeSpline& MySpline, double vol, double dp)
{
    const double k = vol > 0.0 && dp > 0.0 ? dp / (vol * vol) : 0.0;
    return GetInterSection(MySpline, k);
}

std::optional<T2DResult> TKeCurve::GetYIntersection(const TKeSpline& MySpline, double AnlParaM, TVertex Min,
                                                    TVertex Max)
{
    if (MySpline.NumberOfPoints() < 2)
        return std::nullopt;
    const double k = AnlParaM;
    if (const std::optional<T2DResult> end = curveEndForParabola(MySpline, k))
        return end;

    // Below the crossing the curve lies right of the parabola.
    T2DResults hits;
    return bisectCrossing(Min.Y, Max.Y, [&](double mid, T2DResult& last) {
        if (!MySpline.KnownY(float(mid), hits))
            return Probed::Lost;
        const double x = hits.Point[0].X;
        last = T2DResult{hits.Parameter[0], TVertex{float(x), float(mid)}};
        const double c = std::sqrt(mid / k); // the parabola's flow at this pressure
        const double d = x - c;
        if (std::fabs(d / c) < kParabolaTolerance)
            return Probed::Met;
        return d > 0.0 || std::isnan(d) ? Probed::Up : Probed::Down;
    });
}

std::optional<T2DResult> TKeCurve::GetInterSection4N(const TKeSpline& MySpline, double Vol, double /*Speed*/)
{
    TVertex boxMin, boxMax;
    if (!pointBox(MySpline, boxMin, boxMax))
        return std::nullopt;
    if (Vol >= boxMax.X)
        return T2DResult{1.0f, MySpline.Value(1.0)};
    T2DResults hits;
    if (MySpline.KnownX(float(Vol), hits))
        return T2DResult{hits.Parameter[0], hits.Point[0]};
    return std::nullopt;
}

bool TKeCurve::CheckYValues(const T2DResults& Results)
{
    const int n = Results.NumberOfHits;
    if (n <= 1)
        return true;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += Results.Point[std::size_t(i)].Y;
    const double mean = sum / n;
    for (int i = 0; i < n; ++i)
        if (std::fabs(Results.Point[std::size_t(i)].Y - mean) > kSameY) // a NaN counts as equal
            return false;
    return true;
}

double TKeCurve::GetNoiseInterSection(double Vol, double dp) const
{
    T2DResults hits;
    if (LwVol.KnownX(float(Vol), hits) && hits.NumberOfHits == 1)
        return hits.Point[0].Y;
    if (LwDP.KnownX(float(std::max(dp, 0.0)), hits))
        return hits.Point[0].Y;
    return 0.0;
}

// --- the intersection point ----------------------------------------------------------------------

void TKeCurve::ClearIntersection()
{
    IntersectionData.ClearData(true);
    HasIntersection = false;
}

void TKeCurve::SetLoadPercentage(double vol)
{
    TOperatingPoint& op = IntersectionData;
    op.LFP = op.PointSet == psLFP && vol > 0.0 ? 100.0 / vol * op.Vol : 0.0;
}

void TKeCurve::SetIntersectionData(float Param)
{
    if (pres.NumberOfPoints() < 2) {
        ClearIntersection();
        return;
    }
    TOperatingPoint& op = IntersectionData;
    const double t = Param;
    const TVertex p = pres.Value(t);
    op.sVol = op.Vol = p.X;
    op.sdp = op.dp = p.Y;
    op.dp_tot = pres_Tot.Value(t).Y;
    op.P = pow.Value(t).Y;
    op.PShaft = Shaftpow.Value(t).Y;
    op.I = I.Value(t).Y;
    op.N = N.Value(t).Y;
    op.eta_stat = staticEfficiency(op.Vol, op.dp, op.P);
    op.Lw = LwVol.Value(t).Y;
    // The parabola fields describe this point, not the previous computation.
    op.AnlParabel = op.Param = parabolaThrough(op.Vol, op.dp);
    op.LFP = 0.0;
    HasIntersection = true;
}

bool TKeCurve::SetIntersectionAtCurveEnd(double vol, double Other)
{
    if (vol <= 0.0 && Other > 0.0) {
        SetIntersectionData(0.0f);
        return true;
    }
    if (vol > 0.0 && Other <= 0.0) {
        SetIntersectionData(1.0f);
        if (HasIntersection)
            SetLoadPercentage(vol);
        return true;
    }
    return false;
}

void TKeCurve::CompleteIntersection(double t, double vol)
{
    TOperatingPoint& op = IntersectionData;
    op.AnlParabel = op.Param = parabolaThrough(op.Vol, op.dp);
    op.P = pow.Value(t).Y;
    op.PShaft = Shaftpow.Value(t).Y;
    op.I = I.Value(t).Y;
    op.dp_tot = pres_Tot.Value(t).Y;
    op.eta_stat = staticEfficiency(op.Vol, op.dp, op.P);
    op.Lw = GetNoiseInterSection(op.Vol, op.dp);
    SetLoadPercentage(vol);
    HasIntersection = true;
}

void TKeCurve::CalcIntersectionData(double vol, double dp)
{
    if (SetIntersectionAtCurveEnd(vol, dp))
        return;
    const double k = vol > 0.0 && dp > 0.0 ? dp / (vol * vol) : 0.0;
    if (!(k > 0.0 && k <= kMaxParabola)) {
        ClearIntersection();
        return;
    }
    const std::optional<T2DResult> r = GetInterSection(pres, vol, dp);
    if (!r) {
        ClearIntersection();
        return;
    }
    TOperatingPoint& op = IntersectionData;
    const double t = r->Parameter;
    op.Vol = r->Point.X;
    op.dp = r->Point.Y;
    op.N = N.Value(t).Y;
    CompleteIntersection(t, vol);
}

void TKeCurve::CalcIntersectionDataN(double vol, double Speed)
{
    if (SetIntersectionAtCurveEnd(vol, Speed))
        return;
    const std::optional<T2DResult> r = pres.NumberOfPoints() < 2 ? std::nullopt : GetInterSection4N(N, vol, Speed);
    if (!r) {
        ClearIntersection();
        return;
    }
    TOperatingPoint& op = IntersectionData;
    const double t = r->Parameter;
    op.Vol = r->Point.X;
    op.N = r->Point.Y;
    op.dp = pres.Value(t).Y;
    CompleteIntersection(t, vol);
}

double TKeCurve::GetOPSpeed(double vol, double dp)
{
    CalcIntersectionData(vol, dp);
    const TOperatingPoint& op = IntersectionData;
    if (!HasIntersection || fs::exactlyEqual(op.Vol, 0.0) || fs::exactlyEqual(vol, 0.0))
        return 0.0;
    return op.N / (op.Vol / vol);
}
