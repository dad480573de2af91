// TNoisePlacementCache: the crossings of measuring parabolas with curves, computed once per curve.
#include "fancomp/NoisePlacement.h"

#include <bit>

void TNoisePlacementCache::AppendSpline(const TKeSpline& S, TKey& Key)
{
    // The value searches read the spline's points (its box and the two-point case) and its built
    // vertices; nothing else.
    const int points = S.NumberOfPoints();
    Key.push_back(std::uint32_t(points));
    for (int i = 1; i <= points; ++i) {
        const TVertex p = S.Point(i);
        Key.push_back(std::bit_cast<std::uint32_t>(p.X));
        Key.push_back(std::bit_cast<std::uint32_t>(p.Y));
    }
    if (points < 2)
        return;
    const int vertices = S.NumberOfVertices();
    Key.push_back(std::uint32_t(vertices));
    for (int i = 0; i <= vertices + 1; ++i) {
        const TVertex v = S.Vertex(i);
        Key.push_back(std::bit_cast<std::uint32_t>(v.X));
        Key.push_back(std::bit_cast<std::uint32_t>(v.Y));
    }
}

std::size_t TNoisePlacementCache::TKeyHash::operator()(const TKey& Key) const
{
    // FNV-1a over the words.
    std::uint64_t h = 14695981039346656037ULL;
    for (const std::uint32_t w : Key) {
        h ^= w;
        h *= 1099511628211ULL;
    }
    return std::size_t(h);
}

std::vector<TNoisePlacementCache::TCrossing>& TNoisePlacementCache::Entry(const TKeCurve& C)
{
    fKey.clear();
    AppendSpline(C.pres, fKey);
    AppendSpline(C.N, fKey);
    auto found = fCurves.find(fKey);
    if (found == fCurves.end()) {
        if (fCurves.size() >= kMaxCurves)
            fCurves.clear();
        found = fCurves.emplace(fKey, std::vector<TCrossing>{}).first;
    }
    return found->second;
}

TNoisePlacementCache::TCurveCrossings TNoisePlacementCache::Curves(const TKeCurve& C)
{
    return TCurveCrossings(*this, Entry(C), C);
}

std::optional<TNoisePlacementPoint> TNoisePlacementCache::Crossing(const TKeCurve& C, double AnlParaM)
{
    return Crossing(Entry(C), C, AnlParaM);
}

std::optional<TNoisePlacementPoint> TNoisePlacementCache::Crossing(std::vector<TCrossing>& Known, const TKeCurve& C,
                                                                   double AnlParaM)
{
    const std::uint64_t coefficient = std::bit_cast<std::uint64_t>(AnlParaM);
    for (const TCrossing& c : Known)
        if (c.coefficient == coefficient)
            return c.point;

    ++fComputed;
    TCrossing crossing;
    crossing.coefficient = coefficient;
    if (const std::optional<T2DResult> hit = TKeCurve::GetInterSection(C.pres, AnlParaM))
        crossing.point = TNoisePlacementPoint{hit->Point.X, hit->Point.Y, C.N.Value(hit->Parameter).Y};
    Known.push_back(crossing);
    return crossing.point;
}
