#pragma once
// Where the measuring parabolas of the sound data meet the curves of a fan. Placing a noise point
// means a parabola-curve intersection (a bisection of value searches on the pressure spline), the
// dearest step of loading a fan type. The same curves come back again and again: every variant of
// an IEC-motor fan reloads the curves of its motor, and variants with the same motor (and the load
// of the fan type itself) give the same curves. The crossing depends only on the pressure spline,
// the speed there only on the speed spline, so the results are kept per pair of splines and reused
// when the same splines come back; they are the results of the intersection routine, bit for bit.

#include "curves/KeCurve.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

/// A noise point placed on a curve: flow, pressure and speed where the parabola meets the curve.
struct TNoisePlacementPoint {
    double vol = 0.0;
    double dp = 0.0;
    double n = 0.0;
};

/// Remembers the crossings of measuring parabolas with curves, keyed by the exact content of the
/// curve's pressure and speed splines (points and built vertices, as bit patterns) and the
/// parabola's coefficient. Holds at most kMaxCurves curves; when full it starts afresh.
class TNoisePlacementCache {
public:
    static constexpr std::size_t kMaxCurves = 2048;

    class TCurveCrossings;

    /// The crossing of the parabola dp = AnlParaM * vol² with C.pres (TKeCurve::GetInterSection)
    /// and C's speed there (C.N at the crossing's parameter); empty when they do not meet.
    std::optional<TNoisePlacementPoint> Crossing(const TKeCurve& C, double AnlParaM);
    /// The crossings kept for C's splines as they are now, for several parabolas in a row. Valid
    /// until the next call of Curves or Crossing(C, ...) or Clear, while C is not changed.
    TCurveCrossings Curves(const TKeCurve& C);

    /// Number of curves held.
    std::size_t Size() const { return fCurves.size(); }
    /// Crossings computed (not found in the cache) since the start.
    std::size_t Computed() const { return fComputed; }
    void Clear() { fCurves.clear(); }

private:
    using TKey = std::vector<std::uint32_t>;
    struct TKeyHash {
        std::size_t operator()(const TKey& Key) const;
    };
    struct TCrossing {
        std::uint64_t coefficient = 0; // bit pattern of AnlParaM
        std::optional<TNoisePlacementPoint> point;
    };

    static void AppendSpline(const TKeSpline& S, TKey& Key);
    std::vector<TCrossing>& Entry(const TKeCurve& C);
    std::optional<TNoisePlacementPoint> Crossing(std::vector<TCrossing>& Known, const TKeCurve& C, double AnlParaM);

    std::unordered_map<TKey, std::vector<TCrossing>, TKeyHash> fCurves;
    TKey fKey; // scratch key, kept to spare the allocation
    std::size_t fComputed = 0;
};

/// The crossings of one curve with measuring parabolas (see TNoisePlacementCache::Curves).
class TNoisePlacementCache::TCurveCrossings {
public:
    /// As TNoisePlacementCache::Crossing(C, AnlParaM) for the curve these crossings were found for.
    std::optional<TNoisePlacementPoint> Crossing(double AnlParaM) { return fCache.Crossing(fKnown, fCurve, AnlParaM); }

private:
    friend class TNoisePlacementCache;
    TCurveCrossings(TNoisePlacementCache& Cache, std::vector<TCrossing>& Known, const TKeCurve& C)
        : fCache(Cache)
        , fKnown(Known)
        , fCurve(C)
    {
    }
    TNoisePlacementCache& fCache;
    std::vector<TCrossing>& fKnown;
    const TKeCurve& fCurve;
};
