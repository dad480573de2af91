// TNoisePlacementCache: the crossings of measuring parabolas with curves, computed once per curve.
#include "fancomp/NoisePlacement.h"

#include <bit>
#include <cstring>
#include <span>

namespace {

/// Appends the bits of X and Y of each vertex, in order.
void appendWords(std::span<const TVertex> Vertices, std::vector<std::uint32_t>& Key)
{
    // The memcpy below copies whole vertices into 32-bit words, so a vertex must be exactly two
    // words.
    static_assert(sizeof(TVertex) == 2 * sizeof(std::uint32_t));
    const std::size_t at = Key.size();
    Key.resize(at + 2 * Vertices.size());
    // An empty span may have a null data pointer, and memcpy must not get one even for zero bytes.
    if (!Vertices.empty())
        std::memcpy(Key.data() + at, Vertices.data(), Vertices.size() * sizeof(TVertex));
}

} // namespace

void TNoisePlacementCache::AppendSpline(const TKeSpline& S, TKey& Key)
{
    // The value searches read the spline's points (its box and the two-point case) and its built
    // vertices; nothing else.
    const std::span<const TVertex> points = S.PointData();
    // The count comes first, so a pressure spline of 2 points followed by a speed spline of 3
    // cannot give the same words as one of 3 followed by one of 2.
    Key.push_back(std::uint32_t(points.size()));
    appendWords(points, Key);
    // With fewer than two points, the vertices are not part of the key.
    if (points.size() < 2)
        return;
    const std::span<const TVertex> vertices = S.VertexData();
    // The vertex count, less two, comes before the vertices and marks where they end.
    Key.push_back(std::uint32_t(vertices.size() - 2));
    appendWords(vertices, Key);
}

std::size_t TNoisePlacementCache::TKeyHash::operator()(const TKey& Key) const
{
    // FNV-1a over the words.
    std::uint64_t h = 14695981039346656037ULL;
    // Each 32-bit word is mixed in whole, not byte by byte; the start value and multiplier are the
    // 64-bit FNV offset basis and prime.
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
        // When the map is full, all 2048 curves are dropped instead of one, which is why
        // references from earlier Entry calls become invalid.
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
    // Compared by bit pattern, so 0.0 and -0.0 are kept as separate entries.
    const std::uint64_t coefficient = std::bit_cast<std::uint64_t>(AnlParaM);
    for (const TCrossing& c : Known)
        if (c.coefficient == coefficient)
            return c.point;

    ++fComputed;
    TCrossing crossing;
    crossing.coefficient = coefficient;
    // When the parabola misses, the point stays empty and is kept anyway, so the miss is not
    // computed again.
    if (const std::optional<T2DResult> hit = TKeCurve::GetInterSection(C.pres, AnlParaM))
        crossing.point = TNoisePlacementPoint{hit->Point.X, hit->Point.Y, C.N.Value(hit->Parameter).Y};
    Known.push_back(crossing);
    return crossing.point;
}
