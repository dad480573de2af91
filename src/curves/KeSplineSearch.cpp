// TKeSpline: value searches (KnownX, KnownY), drawing and copying the points.
#include "curves/KeSpline.h"

#include "curves/CurveErrors.h"
#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kSamples = 150;             // brackets scanned over 0 <= t <= 1
constexpr int kMaxRefineSteps = 81;       // regula-falsi steps per bracket
constexpr double kFlatBracket = 1e-6;     // bracket narrower than this in the searched coordinate: bisect
constexpr double kSearchTolerance = 1e-5; // relative error of a hit (absolute when the value is 0)

float coordinate(const TVertex& p, bool searchY)
{
    return searchY ? p.Y : p.X;
}

int toCanvas(float v)
{
    const auto r = fs::roundHalfEven(double(v));
    if (!r)
        return std::isnan(v) ? 0 : (v > 0 ? INT_MAX : INT_MIN);
    return int(std::clamp<std::int64_t>(*r, INT_MIN, INT_MAX));
}

} // namespace

const std::vector<TVertex>& TKeSpline::Samples() const
{
    if (!FBuild)
        Rebuild();
    if (FSamples.empty()) {
        FSamples.resize(kSamples + 1);
        for (int i = 0; i <= kSamples; ++i)
            FSamples[std::size_t(i)] = Value(double(i) / kSamples);
    }
    return FSamples;
}

void TKeSpline::ClearSamples() const
{
    FSamples.clear();
    for (TSampleRuns& r : FSampleRuns) {
        r.built = false;
        r.runs.clear();
    }
}

const TKeSpline::TSampleRuns& TKeSpline::SampleRuns(bool searchY) const
{
    TSampleRuns& r = FSampleRuns[searchY ? 1 : 0];
    if (r.built)
        return r;
    const std::vector<TVertex>& samples = Samples();
    r.built = true;
    r.runs.clear();
    for (const TVertex& p : samples)
        if (std::isnan(coordinate(p, searchY)))
            return r; // no order to search by: every bracket is scanned
    int i = 1;
    while (i <= kSamples) {
        const int first = i;
        int direction = 0; // 0 while the run is flat so far
        for (; i <= kSamples; ++i) {
            const float a = coordinate(samples[std::size_t(i - 1)], searchY);
            const float b = coordinate(samples[std::size_t(i)], searchY);
            const int d = a < b ? 1 : (b < a ? -1 : 0);
            if (d != 0 && direction != 0 && d != direction)
                break;
            if (d != 0)
                direction = d;
        }
        r.runs.push_back(TSampleRun{first, i - 1, direction >= 0});
    }
    return r;
}

bool TKeSpline::KnownValue(bool searchY, float value, T2DResults& Results) const
{
    if (!FBuild)
        Rebuild();
    Results.NumberOfHits = 0;
    // Without two points there is no curve (Value gives (0, 0)), so there is nothing to find.
    if (FNoPoints < 2)
        return false;
    const double v = value;

    auto store = [&](double t) {
        const float tf = float(t);
        const int n = Results.NumberOfHits;
        if (n > 0 && std::fabs(tf - Results.Parameter[std::size_t(n - 1)]) <= kSameHitParameter)
            return; // the same crossing, met again by the bracket that starts at it
        if (n == T2DResults::kMaxHits)
            throw ECurveError(searchY ? QStringLiteral("Max. number of results exceeded in TBSpline.KnownY")
                                      : QStringLiteral("Max. number of results exceeded in TBSpline.KnownX"));
        const TVertex c = Value(t);
        Results.Parameter[std::size_t(n)] = tf;
        Results.Point[std::size_t(n)] = searchY ? TVertex{c.X, value} : TVertex{value, c.Y};
        Results.NumberOfHits = n + 1;
    };

    if (FNoPoints == 2) {
        // The straight segment from the first to the last point, linear in t; t is measured from
        // the first point whatever the direction of the segment.
        const double a = coordinate(FPointList[0], searchY);
        const double b = coordinate(FPointList[1], searchY);
        if (std::min(a, b) <= v && v <= std::max(a, b))
            store(std::fabs(a - b) < kFlatBracket ? 0.5 : (v - a) / (b - a));
        return Results.NumberOfHits > 0;
    }

    const std::vector<TVertex>& samples = Samples();
    // Refines the crossing inside the bracket of samples i-1 and i when the value lies in it.
    const auto searchBracket = [&](int i) {
        const TVertex& A = samples[std::size_t(i - 1)];
        const TVertex& B = samples[std::size_t(i)];
        const double a = coordinate(A, searchY);
        const double b = coordinate(B, searchY);
        const bool rising = a <= v && v <= b;
        const bool falling = b <= v && v <= a;
        if (!rising && !falling)
            return;

        // Regula falsi inside the bracket [tA, tB].
        double tA = double(i - 1) / kSamples;
        double tB = double(i) / kSamples;
        double cA = a;
        double cB = b;
        double t = tA;
        for (int step = 1; step <= kMaxRefineSteps; ++step) {
            if (std::fabs(cA - cB) < kFlatBracket)
                t = (tA + tB) / 2.0;
            else
                t = tA + (tB - tA) * (v - cA) / (cB - cA);
            t = std::clamp(t, tA, tB);
            const double c = coordinate(Value(t), searchY);
            const double err = fs::exactlyEqual(v, 0.0) ? std::fabs(c - v) : std::fabs((v - c) / v);
            // The end on the same side of the value as C moves to C.
            if ((c > v) == rising) {
                tB = t;
                cB = c;
            } else {
                tA = t;
                cA = c;
            }
            if (!(err >= kSearchTolerance))
                break;
        }
        store(t);
    };

    // The brackets holding the value, in the order of the samples: along a run that never falls
    // they are those from the first sample at or above the value on while the bracket starts at
    // or below it (mirrored for a run that never rises), found by bisection.
    const TSampleRuns& index = SampleRuns(searchY);
    if (index.runs.empty()) {
        for (int i = 1; i <= kSamples; ++i)
            searchBracket(i);
        return Results.NumberOfHits > 0;
    }
    if (std::isnan(v))
        return false;
    const auto at = [&](int i) { return double(coordinate(samples[std::size_t(i)], searchY)); };
    for (const TSampleRun& run : index.runs) {
        int lo = run.first;
        int hi = run.last + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (run.rising ? at(mid) < v : at(mid) > v)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int i = lo; i <= run.last && (run.rising ? at(i - 1) <= v : at(i - 1) >= v); ++i)
            searchBracket(i);
    }
    return Results.NumberOfHits > 0;
}

bool TKeSpline::KnownX(float XValue, T2DResults& Results) const
{
    return KnownValue(false, XValue, Results);
}

bool TKeSpline::KnownY(float YValue, T2DResults& Results) const
{
    return KnownValue(true, YValue, Results);
}

void TKeSpline::Draw(TSplineCanvas& Canvas) const
{
    Canvas.SetPenColor(FColor);
    for (int i = 0; i <= FFragments; ++i) {
        const float t = FFragments > 0 ? float(i) / float(FFragments) : 0.0f;
        const TVertex p = Value(double(t));
        if (i == 0)
            Canvas.MoveTo(toCanvas(p.X), toCanvas(p.Y));
        else
            Canvas.LineTo(toCanvas(p.X), toCanvas(p.Y));
    }
    if (FShowVertices) {
        Canvas.SetPenColor(255); // pure red in blue-green-red order
        for (int i = 0; i < FNoPoints; ++i) {
            const int x = toCanvas(FPointList[std::size_t(i)].X);
            const int y = toCanvas(FPointList[std::size_t(i)].Y);
            Canvas.Rectangle(x - 2, y - 2, x + 2, y + 2);
        }
    }
}

void CopySplinePoints(const TKeSpline& Source, TKeSpline& Dest)
{
    if (&Source == &Dest)
        return;
    Dest.Clear(true);
    for (int i = 1; i <= Source.NumberOfPoints(); ++i)
        Dest.AddPoint(Source.FGetPoint(i));
}
