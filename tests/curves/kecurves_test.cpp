// Curve set: sorting by parameter (plain and grouped by voltage type), nominal, largest and
// smallest curves, list handling and the curve for an intermediate parameter.
#include "curves/KeCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct CurveRow {
    int id;
    double param;
    const char* utyp = "";
    int type = 0;
    bool visible = true;
};

void build(TKeCurves& set, const std::vector<CurveRow>& rows)
{
    set.Clear();
    for (const CurveRow& s : rows) {
        TKeCurve* c = set.AddCurve();
        c->CurveID = s.id;
        c->CurveParameter = s.param;
        c->CurveUTyp = QString::fromUtf8(s.utyp);
        c->CurveType = s.type;
        c->Visible = s.visible;
    }
}

std::vector<int> ids(const TKeCurves& set)
{
    std::vector<int> out;
    for (int i = 0; i < set.Count(); ++i)
        out.push_back(set.Items(i)->CurveID);
    return out;
}

void fill(TKeSpline& s, std::initializer_list<TVertex> pts)
{
    s.Clear(true);
    for (const TVertex& p : pts)
        s.AddPoint(p);
}

} // namespace

TEST(KeCurves, SortByParameter)
{
    TKeCurves set;
    build(set, {{1, 1400}, {2, 900}, {3, 1200}});
    set.SortByParam(0);
    EXPECT_EQ(ids(set), (std::vector<int>{2, 3, 1}));
    set.SortByParam(1);
    EXPECT_EQ(ids(set), (std::vector<int>{1, 3, 2}));

    // Equal parameters keep their order.
    build(set, {{1, 5}, {2, 3}, {3, 5}, {4, 3}});
    set.SortByParam(0);
    EXPECT_EQ(ids(set), (std::vector<int>{2, 4, 1, 3}));

    // Other directions leave the order.
    build(set, {{1, 5}, {2, 3}});
    set.SortByParam(2);
    EXPECT_EQ(ids(set), (std::vector<int>{1, 2}));
}

// Property: the plain sort is std::stable_sort; the grouped sort puts the last curve's voltage type
// first and sorts each group stably after reversing the set (so equal parameters come out in
// reverse set order).
TEST(KeCurves, SortAgreesWithStableSortOracle)
{
    std::mt19937 rng(7);
    const char* types[] = {"230V", "400V", "3~"};
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + int(rng() % 12);
        std::vector<CurveRow> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(CurveRow{i + 1, double(rng() % 6) * 100.0, types[rng() % 3]});
        const bool grouped = round % 2 == 1;

        std::vector<CurveRow> expected = rows;
        auto byParam = [](const CurveRow& a, const CurveRow& b) { return a.param < b.param; };
        if (!grouped) {
            std::stable_sort(expected.begin(), expected.end(), byParam);
        } else {
            std::reverse(expected.begin(), expected.end());
            const std::string ref = rows.back().utyp;
            const auto mid = std::stable_partition(expected.begin(), expected.end(),
                                                   [&](const CurveRow& s) { return ref == s.utyp; });
            std::stable_sort(expected.begin(), mid, byParam);
            std::stable_sort(mid, expected.end(), byParam);
        }
        std::vector<int> expectedIds;
        for (const CurveRow& s : expected)
            expectedIds.push_back(s.id);

        TKeCurves set;
        build(set, rows);
        set.SetFSpgTyp(grouped);
        set.SortByParam(0);
        EXPECT_EQ(ids(set), expectedIds) << "round " << round;
        EXPECT_EQ(set.FSpgTyp(), grouped);
    }
}

TEST(KeCurves, GroupedSortByVoltageType)
{
    TKeCurves set;
    build(set, {{1, 10, "230V"}, {2, 5, "400V"}, {3, 7, "230V"}});
    set.SetFSpgTyp(true);
    set.SortByParam(0);
    EXPECT_EQ(ids(set), (std::vector<int>{3, 1, 2})); // 7 (230V), 10 (230V), 5 (400V)
    EXPECT_TRUE(set.FSpgTyp());

    // A curve without voltage type: the plain sort, and the grouping is switched off.
    build(set, {{1, 10, "230V"}, {2, 5, ""}, {3, 7, "230V"}});
    set.SetFSpgTyp(true);
    set.SortByParam(0);
    EXPECT_EQ(ids(set), (std::vector<int>{2, 3, 1}));
    EXPECT_FALSE(set.FSpgTyp());
}

TEST(KeCurves, NominalMaximumAndMinimumCurves)
{
    TKeCurves set;
    build(set, {{1, 900, "", 0}, {2, 1400, "", 1}, {3, 1200, "", 0}, {4, 1300, "", 2, false}});
    // No visible nominal curve: the largest visible non-information curve.
    EXPECT_EQ(set.GetNominalCurve(true, true)->CurveID, 3);
    EXPECT_EQ(set.GetNominalCurveIndex(true, true), 2);
    EXPECT_EQ(set.GetNominalCurve(true, false)->CurveID, 2);
    EXPECT_EQ(set.GetNominalCurve(false, true), nullptr);
    EXPECT_EQ(set.GetNominalCurveIndex(false, true), -1);
    set.Items(3)->Visible = true;
    EXPECT_EQ(set.GetNominalCurve(false, true)->CurveID, 4);
    EXPECT_EQ(set.GetCurveByType(1)->CurveID, 2);
    EXPECT_EQ(set.GetCurveByType(9), nullptr);

    EXPECT_EQ(set.GetMinCurve(false)->CurveID, 1);
    EXPECT_EQ(set.GetMinCurveIndex(true), 0);

    // Neighbours by parameter; the candidates' visibility is not asked.
    set.Items(2)->Visible = false;
    EXPECT_EQ(set.GetNextCurve(set.Items(0), true)->CurveID, 3);
    EXPECT_EQ(set.GetNextCurve(set.Items(0), false)->CurveID, 3);
    EXPECT_EQ(set.GetPrevCurve(set.Items(1), false)->CurveID, 4);
    EXPECT_EQ(set.GetPrevCurve(set.Items(0), false), nullptr);
    EXPECT_EQ(set.GetNextCurve(set.Items(2), false), nullptr); // an invisible curve has no neighbours

    // A parameter of -1 or less never counts as the largest; the first of equal ones wins.
    build(set, {{1, -5}, {2, 3, "", 0, false}});
    EXPECT_EQ(set.GetMaxCurve(false), nullptr);
    EXPECT_EQ(set.GetMaxCurveIndex(false), -1);
    build(set, {{1, 7}, {2, 7}});
    EXPECT_EQ(set.GetMaxCurve(false)->CurveID, 1);
}

TEST(KeCurves, LargestFlowAndPressureOfVisibleCurves)
{
    TKeCurves set;
    TKeCurve* a = set.AddCurve();
    fill(a->pres, {{0, 800}, {1200, 0}});
    TKeCurve* b = set.AddCurve();
    fill(b->pres, {{0, 600}, {1500, 0}});
    EXPECT_DOUBLE_EQ(set.maxVol(), 1500.0);
    EXPECT_DOUBLE_EQ(set.maxdp(), 800.0);
    b->Visible = false;
    EXPECT_DOUBLE_EQ(set.maxVol(), 1200.0);
    a->Visible = false;
    EXPECT_DOUBLE_EQ(set.maxVol(), 0.0);
    EXPECT_DOUBLE_EQ(set.maxdp(), 0.0);

    // Intersections are computed for invisible curves as well.
    set.CalcIntersections(0.0, 100.0);
    EXPECT_TRUE(a->HasIntersection);
    EXPECT_TRUE(b->HasIntersection);
    EXPECT_NEAR(b->IntersectionData.dp, 600.0, 1e-3);
    set.CalcIntersections4N(1000.0, 0.0);
    EXPECT_NEAR(a->IntersectionData.Vol, 1200.0, 1e-3);
}

TEST(KeCurves, ListHandling)
{
    TKeCurves set;
    build(set, {{1, 10}, {2, 20}, {3, 30}});
    try {
        set.Items(3);
        ADD_FAILURE() << "no exception";
    } catch (const ECurveError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (3)"));
    }

    auto extra = std::make_unique<TKeCurve>();
    extra->CurveID = 9;
    set.InsertCurve(1, std::move(extra));
    EXPECT_EQ(ids(set), (std::vector<int>{1, 9, 2, 3}));
    EXPECT_THROW(set.InsertCurve(6, std::make_unique<TKeCurve>()), ECurveError);

    set.MoveCurve(3, -4); // to the front
    EXPECT_EQ(ids(set), (std::vector<int>{3, 1, 9, 2}));
    set.MoveCurve(0, 10); // to the end
    EXPECT_EQ(ids(set), (std::vector<int>{1, 9, 2, 3}));
    EXPECT_THROW(set.MoveCurve(0, 4), ECurveError);
    set.MoveCurve(7, 0); // no such curve: nothing
    EXPECT_EQ(ids(set), (std::vector<int>{1, 9, 2, 3}));

    set.DeleteCurve(set.GetCurveByID(9));
    set.DeleteCurve(0);
    set.DeleteCurve(5);
    EXPECT_EQ(ids(set), (std::vector<int>{2, 3}));
    EXPECT_EQ(set.IndexOfID(3), 1);
    EXPECT_EQ(set.IndexOfID(1), -1);
    set.RefreshIDs();
    EXPECT_EQ(ids(set), (std::vector<int>{1, 2}));

    // Replacing a curve hands the old one back.
    auto other = std::make_unique<TKeCurve>();
    other->CurveID = 42;
    std::unique_ptr<TKeCurve> old = set.FSetCurve(0, std::move(other));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->CurveID, 1);
    EXPECT_EQ(set.Items(0)->CurveID, 42);

    // Noise points of a curve.
    set.Items(1)->AddNoisePoint(true, 0.0, 500.0, 250.0, 1400.0, 68.5);
    double vol = 0, dp = 0, lwa = 0;
    bool visible = false;
    EXPECT_TRUE(set.GetNoiseData(1, 0, vol, dp, lwa, visible));
    EXPECT_DOUBLE_EQ(vol, 500.0);
    EXPECT_DOUBLE_EQ(lwa, 68.5);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(set.GetNoiseData(1, 1, vol, dp, lwa, visible));
    EXPECT_FALSE(set.GetNoiseData(2, 0, vol, dp, lwa, visible));

    // A copy is deep and keeps the grouping flag.
    set.SetFSpgTyp(true);
    TKeCurves copy;
    copy.Assign(set);
    EXPECT_EQ(ids(copy), ids(set));
    EXPECT_NE(copy.Items(1), set.Items(1));
    EXPECT_EQ(copy.Items(1)->NoiseData.Count(), 1);
    EXPECT_TRUE(copy.FSpgTyp());
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_FALSE(copy.FSpgTyp());
}

// The curves of one fan type after another fill the same set: a curve added after Clear takes the
// storage of a removed one and must be the curve a new set gives, whatever the removed one held.
TEST(KeCurves, CurveAddedAfterClearIsANewCurve)
{
    const auto fillCurve = [](TKeCurve& c, int points, float scale) {
        for (int i = 0; i < points; ++i) {
            const float x = float(i) * 37.0f * scale;
            c.pres.AddPoint(TVertex{x, 900.0f * scale - float(i * i)});
            c.pow.AddPoint(TVertex{x, 1.5f + float(i) / 7.0f});
            c.N.AddPoint(TVertex{x, 1400.0f * scale});
            c.LwVol.AddPoint(TVertex{x, 60.0f + float(i % 5)});
        }
    };
    TKeCurves reused;
    for (int k = 0; k < 3; ++k) {
        TKeCurve* c = reused.AddCurve();
        fillCurve(*c, 60 - 10 * k, 2.0f + float(k));
        c->pres.FSetKnuckle(5, true);
        c->pres.SetInterpolated(false);
        c->CurveLegend = QStringLiteral("1400 U/min");
        c->CurveType = 2;
        c->Visible = false;
        c->AddNoisePoint(true, 0.0, 500.0, 250.0, 1400.0, 68.5);
        c->CalcIntersectionData(300.0, 400.0);
        T2DResults hits;
        c->pres.KnownX(100.0f, hits); // searched: the spline keeps samples and indexes
    }
    ASSERT_TRUE(reused.Items(0)->HasIntersection);
    reused.SetFSpgTyp(true);
    reused.Clear();
    EXPECT_EQ(reused.Count(), 0);
    EXPECT_FALSE(reused.FSpgTyp());

    TKeCurves fresh;
    for (TKeCurves* set : {&reused, &fresh})
        for (int k = 0; k < 2; ++k)
            fillCurve(*set->AddCurve(), 12 + 20 * k, 1.0f + float(k));
    ASSERT_EQ(reused.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const TKeCurve& a = *reused.Items(k);
        const TKeCurve& b = *fresh.Items(k);
        EXPECT_EQ(a.CurveLegend, b.CurveLegend) << k;
        EXPECT_EQ(a.CurveType, b.CurveType) << k;
        EXPECT_EQ(a.Visible, b.Visible) << k;
        EXPECT_EQ(a.NoiseData.Count(), 0) << k;
        EXPECT_FALSE(a.HasIntersection) << k;
        EXPECT_EQ(a.IntersectionData.Vol, 0.0) << k;
        for (auto member : {&TKeCurve::pres, &TKeCurve::pres_Tot, &TKeCurve::pow, &TKeCurve::N, &TKeCurve::LwVol,
                 &TKeCurve::eta_stat}) {
            const TKeSpline& x = a.*member;
            const TKeSpline& y = b.*member;
            ASSERT_EQ(x.NumberOfPoints(), y.NumberOfPoints()) << k;
            EXPECT_EQ(x.Capacity(), y.Capacity()) << k;
            EXPECT_EQ(x.Interpolated(), y.Interpolated()) << k;
            for (int i = 1; i <= x.NumberOfPoints(); ++i)
                EXPECT_FALSE(x.FGetKnuckle(i)) << k << " point " << i;
            for (const double t : {0.0, 0.21, 0.5, 0.93, 1.0}) {
                EXPECT_EQ(x.Value(t).X, y.Value(t).X) << k << " t " << t;
                EXPECT_EQ(x.Value(t).Y, y.Value(t).Y) << k << " t " << t;
            }
            for (const float v : {0.0f, 55.5f, 150.0f, 400.0f}) {
                T2DResults hx, hy;
                ASSERT_EQ(x.KnownX(v, hx), y.KnownX(v, hy)) << k << " x " << v;
                ASSERT_EQ(hx.NumberOfHits, hy.NumberOfHits) << k << " x " << v;
                for (int h = 0; h < hx.NumberOfHits; ++h)
                    EXPECT_EQ(hx.Point[std::size_t(h)].Y, hy.Point[std::size_t(h)].Y) << k << " x " << v;
            }
        }
        // The intersection with a system parabola, as a check computes it.
        TKeCurve& ma = *reused.Items(k);
        TKeCurve& mb = *fresh.Items(k);
        ma.CalcIntersectionData(200.0, 300.0);
        mb.CalcIntersectionData(200.0, 300.0);
        EXPECT_EQ(ma.IntersectionData.Vol, mb.IntersectionData.Vol) << k;
        EXPECT_EQ(ma.IntersectionData.dp, mb.IntersectionData.dp) << k;
        EXPECT_EQ(ma.IntersectionData.P, mb.IntersectionData.P) << k;
    }
}

// L at 1000 1/min: pres (0, 100), (50, 75), (100, 0); H at 2000 1/min is its fan-law image at
// twice the speed: flow x2, pressure x4, power x8. At 1500 1/min the share of L is
// f = (1500 - 2000) / (1000 - 2000) = 0.5. Point by point (hand calculation):
//  - first: X = 0, Y = (100 - 400) f + 400 = 250; power (1 - 8) f + 8 = 4.5;
//  - middle: the parabola through (50, 75) (k = 0.03) meets H at (100, 300); X = (50 - 100) f + 100
//    = 75; with f <= 0.5 on H's parabola: Y = 300 / 100² * 75² = 168.75; power (1.5 - 12) f + 12 = 6.75;
//  - last: partner (200, 0): X = 150, Y = 0; power (2 - 16) f + 16 = 9.
TEST(KeCurves, CurveForAnIntermediateParameter)
{
    TKeCurves set;
    TKeCurve* L = set.AddCurve();
    L->CurveParameter = 1000;
    fill(L->pres, {{0, 100}, {50, 75}, {100, 0}});
    fill(L->pow, {{0, 1}, {50, 1.5f}, {100, 2}});
    TKeCurve* H = set.AddCurve();
    H->CurveParameter = 2000;
    fill(H->pres, {{0, 400}, {100, 300}, {200, 0}});
    fill(H->pow, {{0, 8}, {100, 12}, {200, 16}});

    const std::unique_ptr<TKeCurve> c = set.CreateParamCurve(1500.0);
    ASSERT_TRUE(c);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_DOUBLE_EQ(c->CurveParameter, 1500.0);
    ASSERT_EQ(c->pres.NumberOfPoints(), 3);
    EXPECT_NEAR(c->pres.FGetPointX(1), 0.0, 1e-4);
    EXPECT_NEAR(c->pres.FGetPointY(1), 250.0, 1e-4);
    EXPECT_NEAR(c->pres.FGetPointX(2), 75.0, 0.01);
    EXPECT_NEAR(c->pres.FGetPointY(2), 168.75, 0.05);
    EXPECT_NEAR(c->pres.FGetPointX(3), 150.0, 1e-4);
    EXPECT_NEAR(c->pres.FGetPointY(3), 0.0, 1e-4);
    EXPECT_NEAR(c->pow.FGetPointY(1), 4.5, 1e-5);
    EXPECT_NEAR(c->pow.FGetPointY(2), 6.75, 1e-3);
    EXPECT_NEAR(c->pow.FGetPointY(3), 9.0, 1e-5);
    EXPECT_EQ(c->N.NumberOfPoints(), 3);
    EXPECT_FLOAT_EQ(c->N.FGetPointY(2), 0.0f);

    EXPECT_EQ(TKeCurves().CreateParamCurve(1500.0), nullptr);
}
