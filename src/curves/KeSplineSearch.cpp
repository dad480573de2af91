// TKeSpline: value searches (KnownX, KnownY), drawing and copying the points.
#include "curves/KeSpline.h"

#include "curves/CurveErrors.h"
#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr int kSamples = 150;             // brackets scanned over 0 <= t <= 1
constexpr int kMaxRefineSteps = 81;       // regula-falsi steps per bracket
constexpr double kFlatBracket = 1e-6;     // bracket narrower than this in the searched coordinate: bisect
constexpr double kSearchTolerance = 1e-5; // relative error of a hit (absolute when the value is 0)
// Pieces of the curve bounding the samples: a segment between two knots is halved while its
// pieces keep this many samples, and no more than kMaxPieceLevels times.
constexpr int kSamplesPerPiece = 4;
constexpr int kMaxPieceLevels = 5;
// A sample is the weighted sum (non-negative weights, summing to 1) of the four vertices of its
// segment, summed in single precision: it differs from the exact curve by a few units in the last
// place of the largest of them. The bounds are widened by far more than that.
constexpr double kBoundPad = 1e-5;
// Vertices up to half the largest float keep every partial sum of a sample finite.
constexpr double kLargestBounded = double(std::numeric_limits<float>::max()) / 2.0;
constexpr double kThird = 1.0 / 3.0;
constexpr double kSixth = 1.0 / 6.0;

float coordinate(const TVertex& p, bool searchY)
{
    return searchY ? p.Y : p.X;
}

// Segment d of the curve (u from d + 1 to d + 2, vertices d..d+3) as a cubic Bezier curve over
// s = u - d - 1: the control points.
std::array<double, 4> bezierPoints(double v0, double v1, double v2, double v3)
{
    return {(v0 + 4.0 * v1 + v2) * kSixth, (2.0 * v1 + v2) * kThird, (v1 + 2.0 * v2) * kThird,
            (v1 + 4.0 * v2 + v3) * kSixth};
}

// How far a sample of a segment may lie outside the hull of the segment's control points.
double boundPad(double v0, double v1, double v2, double v3)
{
    return kBoundPad * std::max(std::max(std::fabs(v0), std::fabs(v1)), std::max(std::fabs(v2), std::fabs(v3)))
           + double(std::numeric_limits<float>::min());
}

// Appends the bounds of the 2^levels pieces of the cubic Bezier curve with control points b (over
// equal parts of its parameter, in order): each piece lies in the hull of its own control points,
// found by halving at the middle.
template <class Append>
void appendPieceBounds(const std::array<double, 4>& b, int levels, double pad, const Append& out)
{
    if (levels == 0) {
        out(std::min(std::min(b[0], b[1]), std::min(b[2], b[3])) - pad,
            std::max(std::max(b[0], b[1]), std::max(b[2], b[3])) + pad);
        return;
    }
    const double l1 = (b[0] + b[1]) / 2.0;
    const double m = (b[1] + b[2]) / 2.0;
    const double r2 = (b[2] + b[3]) / 2.0;
    const double l2 = (l1 + m) / 2.0;
    const double r1 = (m + r2) / 2.0;
    const double mid = (l2 + r1) / 2.0;
    appendPieceBounds({b[0], l1, l2, mid}, levels - 1, pad, out);
    appendPieceBounds({mid, r1, r2, b[3]}, levels - 1, pad, out);
}

int toCanvas(float v)
{
    const auto r = fs::roundHalfEven(double(v));
    if (!r)
        return std::isnan(v) ? 0 : (v > 0 ? INT_MAX : INT_MIN);
    return int(std::clamp<std::int64_t>(*r, INT_MIN, INT_MAX));
}

} // namespace

const TVertex& TKeSpline::EvaluateSample(int i) const
{
    static_assert(kSamples == kSearchSamples);
    const auto k = std::size_t(i);
    if (FSamples.empty())
        FSamples.resize(kSamples + 1);
    FSamples[k] = Value(double(i) / kSamples);
    FSampleKnown.set(k);
    FSearchCached = true;
    return FSamples[k];
}

void TKeSpline::ClearSamples() const
{
    // Called with every change of the points: nothing to do while no search has run since.
    if (!FSearchCached)
        return;
    FSearchCached = false;
    FSampleKnown.reset();
    FPieceStart.clear();
    for (TPieceIndex& index : FPieceIndex) {
        index.built = false;
        index.segments.clear();
        index.runs.clear();
        index.pieces.clear();
    }
}

int TKeSpline::PieceLevels() const
{
    const int segments = FNoVertices - 1;
    int levels = 0;
    while (levels < kMaxPieceLevels && segments * (2 << levels) * kSamplesPerPiece <= kSamples)
        ++levels;
    return levels;
}

int TKeSpline::FindPieceStart(int p) const
{
    const int n = FNoVertices;
    const int levels = FPieceLevels;
    // Sample i lies on piece p or after it when its u - 1 (as Value computes u) is at least
    // p / 2^levels; both sides are exact, and u never falls as i grows. The guess from the
    // nominal u is moved to the first such sample.
    // p / 2^levels, exact (a power of two scales without rounding).
    const double edge = double(p) * (1.0 / double(1 << levels));
    const auto onOrAfter = [&](int i) {
        const double t = double(i) / kSamples;
        return double(float(t * double(n - 1) + 1.0)) - 1.0 >= edge;
    };
    int i = std::clamp(int(std::ceil(edge * kSamples / double(n - 1))), 0, kSamples + 1);
    while (i > 0 && onOrAfter(i - 1))
        --i;
    while (i <= kSamples && !onOrAfter(i))
        ++i;
    FPieceStart[std::size_t(p)] = std::int16_t(i);
    return i;
}

TKeSpline::TPieceIndex& TKeSpline::BuildPieceIndex(bool searchY) const
{
    TPieceIndex& index = FPieceIndex[searchY ? 1 : 0];
    index.built = true;
    FSearchCached = true;
    index.segments.clear();
    index.runs.clear();
    index.pieces.clear();
    const int n = FNoVertices;
    float TVertex::*const member = searchY ? &TVertex::Y : &TVertex::X;
    const auto vertex = [&](int k) { return double(FVertexList[std::size_t(k)].*member); };
    for (int k = 0; k <= n + 1; ++k)
        if (!(std::fabs(vertex(k)) <= kLargestBounded))
            return index;

    const int levels = PieceLevels();
    const auto segments = std::size_t(n - 1);
    if (FPieceStart.empty()) {
        FPieceLevels = levels;
        FPieceStart.assign((segments << levels) + 1, -1);
        FPieceStart.front() = 0;
        FPieceStart.back() = kSamples + 1;
    }
    index.pieces.resize(segments << levels);
    index.segments.resize(segments);
    double v0 = vertex(0), v1 = vertex(1), v2 = vertex(2);
    for (std::size_t d = 0; d < segments; ++d) {
        const double v3 = vertex(int(d) + 3);
        const std::array<double, 4> b = bezierPoints(v0, v1, v2, v3);
        // Twice the pad of the pieces: the halving may round a piece's bounds a little outwards.
        const double pad = 2.0 * boundPad(v0, v1, v2, v3);
        index.segments[d].bounds = TPieceBounds{std::min(std::min(b[0], b[1]), std::min(b[2], b[3])) - pad,
                                                std::max(std::max(b[0], b[1]), std::max(b[2], b[3])) + pad};
        v0 = v1;
        v1 = v2;
        v2 = v3;
    }

    // Cut the segments into runs along which both bounds never fall or both never rise.
    int first = 0;
    int direction = 0; // 0 while the run's bounds are equal so far
    for (int d = 1; d <= int(segments); ++d) {
        bool ends = d == int(segments);
        if (!ends) {
            const TPieceBounds& a = index.segments[std::size_t(d - 1)].bounds;
            const TPieceBounds& b = index.segments[std::size_t(d)].bounds;
            const bool up = a.lo <= b.lo && a.hi <= b.hi;
            const bool down = a.lo >= b.lo && a.hi >= b.hi;
            if (direction == 0 && up != down)
                direction = up ? 1 : -1;
            else if (direction == 0 ? !up : (direction > 0 ? !up : !down))
                ends = true;
        }
        if (ends) {
            index.runs.push_back(TSegmentRun{first, d - 1, direction >= 0});
            first = d;
            direction = 0;
        }
    }
    return index;
}

void TKeSpline::SplitSegment(TPieceIndex& index, int d, bool searchY) const
{
    float TVertex::*const member = searchY ? &TVertex::Y : &TVertex::X;
    const auto vertex = [&](int k) { return double(FVertexList[std::size_t(k)].*member); };
    const double v0 = vertex(d), v1 = vertex(d + 1), v2 = vertex(d + 2), v3 = vertex(d + 3);
    TPiece* out = index.pieces.data() + (std::size_t(d) << FPieceLevels);
    appendPieceBounds(bezierPoints(v0, v1, v2, v3), FPieceLevels, boundPad(v0, v1, v2, v3),
                      [&out](double lo, double hi) { (out++)->bounds = TPieceBounds{lo, hi}; });
}

bool TKeSpline::KnownValue(bool searchY, float value, T2DResults& Results, double* FirstParameter) const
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
        if (n == 0 && FirstParameter != nullptr)
            *FirstParameter = t;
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

    // Refines the crossing inside the bracket of samples i-1 and i when the value lies in it.
    const auto searchBracket = [&](int i) {
        const TVertex& A = Sample(i - 1);
        const TVertex& B = Sample(i);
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

    TPieceIndex& index = PieceIndex(searchY);
    if (index.runs.empty()) {
        for (int i = 1; i <= kSamples; ++i)
            searchBracket(i);
        return Results.NumberOfHits > 0;
    }
    // A bracket can hold the value only when the value lies within the bounds of a piece that the
    // bracket's samples reach: the bounds of consecutive pieces overlap, so together they cover
    // everything between the two samples. Only those brackets are searched (in the order of the
    // samples, each once), and only their samples are evaluated. A piece holding the value lies
    // in a segment holding it; along a run the segments holding the value follow one another and
    // are found by bisection.
    const int perSegment = 1 << FPieceLevels;
    const auto at = [&](int i) { return double(coordinate(Sample(i), searchY)); };
    int next = 1; // brackets before this one are done
    for (const TSegmentRun& run : index.runs) {
        int lo = run.first;
        int hi = run.last + 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const TPieceBounds& m = index.segments[std::size_t(mid)].bounds;
            if (run.rising ? m.hi < v : m.lo > v)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int d = lo; d <= run.last; ++d) {
            TSegment& segment = index.segments[std::size_t(d)];
            if (run.rising ? !(segment.bounds.lo <= v) : !(segment.bounds.hi >= v))
                break;
            if (!segment.split) {
                SplitSegment(index, d, searchY);
                segment.split = true;
            }
            for (int p = d * perSegment; p < (d + 1) * perSegment; ++p) {
                TPiece& piece = index.pieces[std::size_t(p)];
                if (!(piece.bounds.lo <= v && v <= piece.bounds.hi))
                    continue;
                // The brackets reaching piece p: from the one ending at its first sample to the
                // one starting at its last.
                const int first = std::max(PieceStart(p), 1);
                const int last = std::min(PieceStart(p + 1), kSamples);
                const int from = std::max(next, first);
                if (piece.order == TSampleOrder::Rising || piece.order == TSampleOrder::Falling) {
                    // Along samples that never fall the brackets holding the value are those from
                    // the first sample at or above it on while the bracket starts at or below it
                    // (mirrored for samples that never rise).
                    const bool rising = piece.order == TSampleOrder::Rising;
                    const auto known = [&](int i) { return double(coordinate(FSamples[std::size_t(i)], searchY)); };
                    int l = from;
                    int h = last + 1;
                    while (l < h) {
                        const int mid = l + (h - l) / 2;
                        if (rising ? known(mid) < v : known(mid) > v)
                            l = mid + 1;
                        else
                            h = mid;
                    }
                    for (int i = l; i <= last && (rising ? known(i - 1) <= v : known(i - 1) >= v); ++i)
                        searchBracket(i);
                } else {
                    for (int i = from; i <= last; ++i)
                        searchBracket(i);
                    // Every sample of these brackets is known now (those before from were
                    // evaluated for the brackets already searched).
                    if (piece.order == TSampleOrder::Unknown) {
                        bool up = true;
                        bool down = true;
                        for (int i = first; i <= last; ++i) {
                            up = up && at(i - 1) <= at(i);
                            down = down && at(i - 1) >= at(i);
                        }
                        piece.order = up ? TSampleOrder::Rising : (down ? TSampleOrder::Falling : TSampleOrder::Mixed);
                    }
                }
                next = std::max(next, last + 1);
            }
        }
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

bool TKeSpline::SameXCourse(const TKeSpline& Other) const
{
    if (FNoPoints < 2 || Other.FNoPoints != FNoPoints)
        return false;
    const std::span<const TVertex> mine = VertexData();
    const std::span<const TVertex> other = Other.VertexData();
    if (mine.size() != other.size())
        return false;
    for (std::size_t k = 0; k < mine.size(); ++k)
        if (std::bit_cast<std::uint32_t>(mine[k].X) != std::bit_cast<std::uint32_t>(other[k].X))
            return false;
    return true;
}

void TKeSpline::FirstYsAtX(float XValue, std::span<const TKeSpline* const> Splines, std::span<std::optional<float>> Ys)
{
    // The parameter of the first hit on the splines searched so far (empty: no hit); a spline
    // beyond the first few is searched on its own.
    constexpr std::size_t kShared = 8;
    std::array<std::optional<double>, kShared> first{};
    T2DResults hits;
    for (std::size_t i = 0; i < Splines.size(); ++i) {
        const TKeSpline& s = *Splines[i];
        const std::size_t before = std::min(i, kShared);
        std::size_t j = 0;
        while (j < before && !Splines[j]->SameXCourse(s))
            ++j;
        std::optional<double> t;
        if (j < before) {
            t = first[j];
            Ys[i] = t ? std::optional<float>(s.Value(*t).Y) : std::nullopt;
        } else {
            double found = 0.0;
            if (s.KnownValue(false, XValue, hits, &found))
                t = found;
            Ys[i] = t ? std::optional<float>(hits.Point[0].Y) : std::nullopt;
        }
        if (i < kShared)
            first[i] = t;
    }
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
    // The points in one go, with the storage that adding them one by one would leave: the
    // capacity grown in whole steps, the slots beyond the points zero, no knuckle flags.
    const int n = Source.FNoPoints;
    if (n == 0)
        return;
    Dest.SetCapacity((n + TKeSpline::kCapacityStep - 1) / TKeSpline::kCapacityStep * TKeSpline::kCapacityStep);
    std::copy(Source.FPointList.begin(), Source.FPointList.begin() + n, Dest.FPointList.begin());
    Dest.FNoPoints = n;
    Dest.Discard();
}
