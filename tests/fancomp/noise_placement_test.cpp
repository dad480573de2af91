// The store of noise placements: a crossing comes from the store only for the very same pressure
// and speed splines and parabola, and is then the intersection routine's own result.
#include "fancomp/NoisePlacement.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

/// Straight pressure line dp = 1000 - vol (flow 0..1000 m³/h) and a speed line 2000 - vol.
void straightCurve(TKeCurve& c, float top = 1000.0f)
{
    c.pres.AddPoint({0.0f, top});
    c.pres.AddPoint({1000.0f, 0.0f});
    c.N.AddPoint({0.0f, 2000.0f});
    c.N.AddPoint({1000.0f, 1000.0f});
}

void expectSameBits(const TNoisePlacementPoint& a, const T2DResult& hit, const TKeCurve& c)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.vol), std::bit_cast<std::uint64_t>(double(hit.Point.X)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.dp), std::bit_cast<std::uint64_t>(double(hit.Point.Y)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.n), std::bit_cast<std::uint64_t>(double(c.N.Value(hit.Parameter).Y)));
}

TEST(NoisePlacement, CrossingIsComputedOncePerCurveAndParabola)
{
    TKeCurve c;
    straightCurve(c);
    TNoisePlacementCache cache;
    // 0.001 v² = 1000 - v  =>  v = (-1 + sqrt(1 + 4)) / 0.002 = 618.034 m³/h, dp = 381.966 Pa; the
    // speed line gives 2000 - 618.034 = 1381.966 rpm there.
    const auto first = cache.Crossing(c, 0.001);
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(first->vol, 618.034, 0.1);
    EXPECT_NEAR(first->dp, 381.966, 0.1);
    EXPECT_NEAR(first->n, 1381.966, 0.2);
    EXPECT_EQ(cache.Computed(), 1u);
    const auto direct = TKeCurve::GetInterSection(c.pres, 0.001);
    ASSERT_TRUE(direct.has_value());
    expectSameBits(*first, *direct, c);

    // The same curve again (another object with equal splines): from the store.
    TKeCurve again;
    straightCurve(again);
    const auto second = cache.Crossing(again, 0.001);
    ASSERT_TRUE(second.has_value());
    expectSameBits(*second, *direct, c);
    EXPECT_EQ(cache.Computed(), 1u);

    // Another parabola on the same curve is computed: 0.004 v² = 1000 - v gives v = 390.388.
    const auto steeper = cache.Crossing(c, 0.004);
    ASSERT_TRUE(steeper.has_value());
    EXPECT_NEAR(steeper->vol, 390.388, 0.1);
    EXPECT_EQ(cache.Computed(), 2u);
    EXPECT_EQ(cache.Size(), 1u);

    // Several parabolas through the crossings kept for one curve: the two known ones from the
    // store, a third computed once and then known to the curve's other lookups as well.
    TNoisePlacementCache::TCurveCrossings kept = cache.Curves(again);
    const auto keptFirst = kept.Crossing(0.001);
    ASSERT_TRUE(keptFirst.has_value());
    expectSameBits(*keptFirst, *direct, c);
    EXPECT_NEAR(kept.Crossing(0.004).value_or(TNoisePlacementPoint{}).vol, 390.388, 0.1);
    EXPECT_EQ(cache.Computed(), 2u);
    // 0.002 v² = 1000 - v  =>  v = (-1 + sqrt(1 + 8)) / 0.004 = 500 m³/h.
    EXPECT_NEAR(kept.Crossing(0.002).value_or(TNoisePlacementPoint{}).vol, 500.0, 0.1);
    EXPECT_EQ(cache.Computed(), 3u);
    EXPECT_NEAR(cache.Crossing(c, 0.002).value_or(TNoisePlacementPoint{}).vol, 500.0, 0.1);
    EXPECT_EQ(cache.Computed(), 3u);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST(NoisePlacement, ChangedSplinesAreNotTakenFromTheStore)
{
    TNoisePlacementCache cache;
    TKeCurve c;
    straightCurve(c);
    ASSERT_TRUE(cache.Crossing(c, 0.001).has_value());

    // A higher pressure line 2000 - 2v: 0.001 v² = 2000 - 2v gives v = (-2 + sqrt(4 + 8)) / 0.002 = 732.051.
    TKeCurve higher;
    straightCurve(higher, 2000.0f);
    const auto moved = cache.Crossing(higher, 0.001);
    ASSERT_TRUE(moved.has_value());
    EXPECT_NEAR(moved->vol, 732.051, 0.1);
    EXPECT_EQ(cache.Computed(), 2u);

    // Only the speed line differs: the crossing stays, the speed is read on the new line.
    TKeCurve faster;
    straightCurve(faster);
    faster.N.SetPointY(1, 3000.0f); // 3000 - 2v: 3000 - 1236.068 = 1763.932 rpm
    const auto fasterHit = cache.Crossing(faster, 0.001);
    ASSERT_TRUE(fasterHit.has_value());
    EXPECT_NEAR(fasterHit->vol, 618.034, 0.1);
    EXPECT_NEAR(fasterHit->n, 1763.932, 0.2);
    EXPECT_EQ(cache.Computed(), 3u);

    // A parabola that misses the curve (the crossing would lie beyond its flows) stays missing.
    TKeCurve shortCurve;
    shortCurve.pres.AddPoint({0.0f, 1000.0f});
    shortCurve.pres.AddPoint({100.0f, 900.0f});
    EXPECT_FALSE(TKeCurve::GetInterSection(shortCurve.pres, 0.001).has_value());
    EXPECT_FALSE(cache.Crossing(shortCurve, 0.001).has_value());
    EXPECT_FALSE(cache.Crossing(shortCurve, 0.001).has_value());
    EXPECT_EQ(cache.Computed(), 4u);

    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    ASSERT_TRUE(cache.Crossing(c, 0.001).has_value());
    EXPECT_EQ(cache.Computed(), 5u);
}

} // namespace
