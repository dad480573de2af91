// Characteristic curve: intersections with system parabolas, the point at a flow, sound power at a
// duty, copying and point order.
#include "curves/KeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

namespace {

void fill(TKeSpline& s, std::initializer_list<TVertex> pts)
{
    s.Clear(true);
    for (const TVertex& p : pts)
        s.AddPoint(p);
}

// A fan curve whose splines are all linear in t: three equally spaced collinear points each.
// pres: 1000 Pa at zero flow falling to 0 at 2000 m³/h, i.e. dp = 1000 - 0.5 vol, vol = 2000 t.
// pow: P = 1 + t kW; N: 1500 - 100 t 1/min; pres_Tot: 1100 - 0.5 vol; LwVol: 70 + 10 t dB.
void linearFan(TKeCurve& c)
{
    fill(c.pres, {{0, 1000}, {1000, 500}, {2000, 0}});
    fill(c.pres_Tot, {{0, 1100}, {1000, 600}, {2000, 100}});
    fill(c.pow, {{0, 1.0f}, {1000, 1.5f}, {2000, 2.0f}});
    fill(c.N, {{0, 1500}, {1000, 1450}, {2000, 1400}});
    fill(c.LwVol, {{0, 70}, {1000, 75}, {2000, 80}});
}

} // namespace

// Duty (1000 m³/h, 400 Pa): k = 4e-4 and 1000 - 0.5 x = 4e-4 x² gives
// x = (-0.5 + sqrt(0.25 + 1.6)) / 8e-4 = 1075.18... m³/h.
TEST(KeCurve, IntersectionOnALinearCurve)
{
    TKeCurve c;
    linearFan(c);
    c.CalcIntersectionData(1000.0, 400.0);
    ASSERT_TRUE(c.HasIntersection);
    const TOperatingPoint& op = c.IntersectionData;
    const double k = 4e-4;
    const double x = (-0.5 + std::sqrt(0.25 + 4.0 * k * 1000.0)) / (2.0 * k);
    EXPECT_NEAR(op.Vol, x, 0.05);
    EXPECT_NEAR(op.dp, 1000.0 - 0.5 * op.Vol, 0.05);
    EXPECT_LT(std::fabs(op.dp - k * op.Vol * op.Vol), 1e-4 * k * op.Vol * op.Vol);
    const double t = op.Vol / 2000.0;
    EXPECT_NEAR(op.P, 1.0 + t, 1e-4);
    EXPECT_NEAR(op.N, 1500.0 - 100.0 * t, 0.01);
    EXPECT_NEAR(op.dp_tot, 1100.0 - 0.5 * op.Vol, 0.05);
    EXPECT_NEAR(op.AnlParabel, op.dp / (op.Vol * op.Vol), 1e-12);
    EXPECT_DOUBLE_EQ(op.Param, op.AnlParabel);
    // eta = Vol[m³/h] / 3600 * dp[Pa] / (P[kW] * 1000) * 100 %
    EXPECT_NEAR(op.eta_stat, op.Vol / 3600.0 * op.dp / (op.P * 1000.0) * 100.0, 1e-9);
    EXPECT_NEAR(op.Lw, 70.0 + 10.0 * t, 1e-3);
    EXPECT_NEAR(op.LFP, 100.0 * op.Vol / 1000.0, 1e-9);
    // The speed at the duty by the fan laws from the intersection: N * vol / Vol.
    EXPECT_NEAR(c.GetOPSpeed(1000.0, 400.0), op.N * 1000.0 / op.Vol, 1e-9);
}

TEST(KeCurve, IntersectionAtTheEndsAndWithoutParabola)
{
    TKeCurve c;
    linearFan(c);

    // Zero flow: the start of the curve.
    c.CalcIntersectionData(0.0, 500.0);
    ASSERT_TRUE(c.HasIntersection);
    EXPECT_NEAR(c.IntersectionData.Vol, 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(c.IntersectionData.sVol, c.IntersectionData.Vol);
    EXPECT_NEAR(c.IntersectionData.dp, 1000.0, 1e-3);
    EXPECT_DOUBLE_EQ(c.IntersectionData.sdp, c.IntersectionData.dp);
    EXPECT_NEAR(c.IntersectionData.P, 1.0, 1e-6);
    EXPECT_NEAR(c.IntersectionData.Lw, 70.0, 1e-4);
    EXPECT_DOUBLE_EQ(c.IntersectionData.AnlParabel, TKeCurve::kMaxParabola); // vertical system line
    EXPECT_DOUBLE_EQ(c.IntersectionData.LFP, 0.0);

    // No pressure: the end of the curve; 2000 of the requested 1000 m³/h are 200 %.
    c.CalcIntersectionData(1000.0, 0.0);
    ASSERT_TRUE(c.HasIntersection);
    EXPECT_NEAR(c.IntersectionData.Vol, 2000.0, 1e-3);
    EXPECT_NEAR(c.IntersectionData.dp, 0.0, 1e-3);
    EXPECT_NEAR(c.IntersectionData.LFP, 200.0, 1e-4);

    // k exactly 1e7 is still a parabola: the steepest one, met at the start of the curve.
    c.CalcIntersectionData(1.0, 1e7);
    ASSERT_TRUE(c.HasIntersection);
    EXPECT_NEAR(c.IntersectionData.Vol, 0.0, 1e-3);
    EXPECT_NEAR(c.IntersectionData.dp, 1000.0, 1e-3);

    // No usable parabola: the point (set values included) is cleared.
    struct Duty {
        const char* name;
        double vol, dp;
    };
    for (const Duty& d : {Duty{"negative", -1.0, -1.0}, Duty{"k 2e7", 0.01, 2000.0}, Duty{"zero", 0.0, 0.0},
                          Duty{"NaN flow", std::nan(""), 100.0}}) {
        c.CalcIntersectionData(1000.0, 400.0);
        ASSERT_TRUE(c.HasIntersection) << d.name;
        c.CalcIntersectionData(d.vol, d.dp);
        EXPECT_FALSE(c.HasIntersection) << d.name;
        EXPECT_DOUBLE_EQ(c.IntersectionData.Vol, 0.0) << d.name;
        EXPECT_DOUBLE_EQ(c.IntersectionData.dp, 0.0) << d.name;
        EXPECT_DOUBLE_EQ(c.IntersectionData.sVol, 0.0) << d.name;
        EXPECT_DOUBLE_EQ(c.IntersectionData.P, 0.0) << d.name;
    }

    // Without power data the efficiency is 0, not a division by zero.
    TKeCurve noPower;
    fill(noPower.pres, {{0, 1000}, {1000, 500}, {2000, 0}});
    noPower.CalcIntersectionData(1000.0, 400.0);
    ASSERT_TRUE(noPower.HasIntersection);
    EXPECT_DOUBLE_EQ(noPower.IntersectionData.P, 0.0);
    EXPECT_DOUBLE_EQ(noPower.IntersectionData.eta_stat, 0.0);
    EXPECT_DOUBLE_EQ(noPower.GetOPSpeed(0.0, 0.0), 0.0);

    // A curve without pressure points has no intersection anywhere.
    TKeCurve empty;
    empty.CalcIntersectionData(0.0, 500.0);
    EXPECT_FALSE(empty.HasIntersection);
    empty.CalcIntersectionData(1000.0, 400.0);
    EXPECT_FALSE(empty.HasIntersection);
}

// The search stays within the curve's own flows: a parabola that passes the curve on the left of
// its first point or beyond its last point does not meet it.
TEST(KeCurve, ParabolaMissingThePartialCurve)
{
    TKeCurve late; // starts at 500 m³/h
    fill(late.pres, {{500, 800}, {1000, 600}, {1500, 300}, {2000, 0}});
    late.CalcIntersectionData(100.0, 700.0); // k = 0.07: 17500 Pa at 500 m³/h, above the curve
    EXPECT_FALSE(late.HasIntersection);
    EXPECT_DOUBLE_EQ(late.IntersectionData.Vol, 0.0);
    late.CalcIntersectionData(1000.0, 300.0); // k = 3e-4 crosses inside
    ASSERT_TRUE(late.HasIntersection);
    const TOperatingPoint& op = late.IntersectionData;
    EXPECT_GT(op.Vol, 1000.0);
    EXPECT_LT(op.Vol, 1500.0);
    EXPECT_LT(std::fabs(op.dp - 3e-4 * op.Vol * op.Vol), 1e-4 * 3e-4 * op.Vol * op.Vol);

    TKeCurve early; // ends at 500 Pa
    fill(early.pres, {{0, 1000}, {1000, 800}, {2000, 500}});
    early.CalcIntersectionData(1000.0, 100.0); // k = 1e-4: 400 Pa at 2000 m³/h, below the curve's end
    EXPECT_FALSE(early.HasIntersection);
}

// Near the free-blowing end the pressure is small: the value search locates a flow to a relative
// 1e-5 only (0.1 m³/h at 10000 m³/h, some 0.05 Pa on this slope), so the relative gap of 1e-4 to a
// parabola meeting the curve at about 1 Pa cannot be reached. A crossing bracketed from both sides
// is still reported, on the curve and within that resolution of the parabola.
TEST(KeCurve, CrossingAtLowPressureIsFound)
{
    TKeCurve c;
    fill(c.pres, {{0, 1000}, {4000, 900}, {8000, 600}, {10000, 0}});
    const double k = 1e-8; // 1 Pa at 10000 m³/h
    const std::optional<T2DResult> r = TKeCurve::GetInterSection(c.pres, k);
    ASSERT_TRUE(r.has_value());
    EXPECT_GT(r->Point.X, 9900.0f);
    EXPECT_LT(r->Point.X, 10000.0f);
    EXPECT_LT(std::fabs(r->Point.Y - k * r->Point.X * r->Point.X), 0.1);
    const TVertex onCurve = c.pres.Value(r->Parameter);
    EXPECT_NEAR(onCurve.X, r->Point.X, 1e-5 * 10000.0);
    EXPECT_NEAR(onCurve.Y, r->Point.Y, 1e-3);
}

// A curve that takes one flow at two pressures (a vertical piece at 1000 m³/h from 800 down to
// 400 Pa): the search switches to the pressure axis and finds the crossing on the vertical piece.
TEST(KeCurve, CurveWithSeveralPressuresAtOneFlow)
{
    TKeCurve c;
    fill(c.pres, {{0, 1000}, {1000, 800}, {1000, 400}, {2000, 0}});
    T2DResults hits;
    ASSERT_TRUE(c.pres.KnownX(1000.0f, hits));
    ASSERT_GE(hits.NumberOfHits, 2);
    EXPECT_FALSE(TKeCurve::CheckYValues(hits));

    const double k = 600.0 / (1000.0 * 1000.0);
    const std::optional<T2DResult> r = TKeCurve::GetInterSection(c.pres, 1000.0, 600.0);
    ASSERT_TRUE(r.has_value());
    EXPECT_GT(r->Point.Y, 400.0f);
    EXPECT_LT(r->Point.Y, 800.0f);
    const double c0 = std::sqrt(r->Point.Y / k);
    EXPECT_LT(std::fabs(r->Point.X - c0), 1e-4 * c0);
    const TVertex onCurve = c.pres.Value(r->Parameter);
    EXPECT_NEAR(onCurve.X, r->Point.X, 1e-5 * 1000.0);
}

// A thread remembers the crossings it found; one curve after another, some sharing their points
// but not their shape, some met again, must each get the crossing a first search on a thread of
// its own finds.
TEST(KeCurve, CrossingsMetAgainAreThoseOfAFirstSearch)
{
    const std::initializer_list<TVertex> points = {{0, 1000}, {400, 960}, {800, 850}, {1200, 640}, {1600, 330}, {2000, 0}};
    std::vector<TKeSpline> splines(5);
    fill(splines[0], points);
    fill(splines[1], points);
    splines[1].FSetKnuckle(3, true); // the same points, a corner at the third
    fill(splines[2], points);
    splines[2].SetInterpolated(false); // the same points as control points
    fill(splines[3], points);
    splines[3].FSetPointY(4, 640.5f); // one point half a pascal higher
    fill(splines[4], {{0, 1000}, {2000, 0}});                 // two points: a straight line
    const double parabolas[] = {1e-4, 4e-4, 2.5e-3};

    struct Crossing {
        bool found = false;
        float t = 0, x = 0, y = 0;
        bool operator==(const Crossing&) const = default;
    };
    const auto crossing = [](const TKeSpline& s, double k) {
        const std::optional<T2DResult> r = TKeCurve::GetInterSection(s, k);
        return r ? Crossing{true, r->Parameter, r->Point.X, r->Point.Y} : Crossing{};
    };
    std::vector<Crossing> first;
    for (const TKeSpline& s : splines)
        for (const double k : parabolas) {
            Crossing c;
            std::thread([&] { c = crossing(s, k); }).join();
            ASSERT_TRUE(c.found);
            first.push_back(c);
        }
    // Otherwise the curves sharing their points would not show a crossing taken for another's.
    for (std::size_t k = 0; k < std::size(parabolas); ++k)
        for (std::size_t i = 1; i < splines.size(); ++i)
            ASSERT_FALSE(first[i * std::size(parabolas) + k] == first[k]) << "curve " << i << " parabola " << k;

    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < std::size(parabolas); ++k)
            for (std::size_t i = 0; i < splines.size(); ++i)
                EXPECT_TRUE(crossing(splines[i], parabolas[k]) == first[i * std::size(parabolas) + k])
                    << "round " << round << " curve " << i << " parabola " << k;
    // A curve changed after its crossing was found is searched again.
    TKeSpline changed;
    fill(changed, points);
    EXPECT_TRUE(crossing(changed, parabolas[1]) == first[1]);
    changed.FSetPointY(4, 640.5f);
    EXPECT_TRUE(crossing(changed, parabolas[1]) == first[3 * std::size(parabolas) + 1]);
}

TEST(KeCurve, CheckYValues)
{
    struct Case {
        const char* name;
        std::vector<float> ys;
        bool onePoint;
    };
    const std::vector<Case> cases = {
        {"single", {500.0f}, true},
        {"equal", {500.0f, 500.0f}, true},
        {"one float step apart at 500", {500.0f, std::nextafter(500.0f, 1000.0f)}, false},
        {"close near 0", {0.0f, 1e-6f}, true},
        {"three equal", {2.0f, 2.0f, 2.0f}, true},
        {"three, one differs", {2.0f, 2.0f, 3.0f}, false},
        {"NaN counts as equal", {std::nanf(""), 1.0f}, true},
    };
    for (const Case& c : cases) {
        T2DResults r;
        r.NumberOfHits = int(c.ys.size());
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            r.Point[i].Y = c.ys[i];
        EXPECT_EQ(TKeCurve::CheckYValues(r), c.onePoint) << c.name;
    }
}

// The point of a curve at a flow, read on its speed spline (speed over flow 0..1000 m³/h).
TEST(KeCurve, PointAtAFlow)
{
    TKeCurve c;
    fill(c.pres, {{0, 600}, {500, 450}, {1000, 0}});
    fill(c.N, {{0, 1500}, {500, 1450}, {1000, 1400}});
    fill(c.pow, {{0, 0.5f}, {500, 0.6f}, {1000, 0.7f}});

    c.CalcIntersectionDataN(500.0, 1400.0);
    ASSERT_TRUE(c.HasIntersection);
    EXPECT_NEAR(c.IntersectionData.Vol, 500.0, 1e-3);
    EXPECT_NEAR(c.IntersectionData.N, 1450.0, 1e-2);
    EXPECT_NEAR(c.IntersectionData.dp, 450.0, 1e-2); // pres at the same t = 0.5
    EXPECT_NEAR(c.IntersectionData.P, 0.6, 1e-5);
    EXPECT_NEAR(c.IntersectionData.AnlParabel, 450.0 / (500.0 * 500.0), 1e-7);
    EXPECT_NEAR(c.IntersectionData.LFP, 100.0, 1e-3);

    struct Case {
        const char* name;
        double vol, speed;
        bool found;
        double expectedVol;
    };
    for (const Case& k : {Case{"no speed: end", 500.0, 0.0, true, 1000.0},
                          Case{"beyond the largest flow: end", 1500.0, 1400.0, true, 1000.0},
                          Case{"no flow: start", 0.0, 1400.0, true, 0.0},
                          Case{"both below zero: not on the curve", -5.0, -5.0, false, 0.0}}) {
        c.CalcIntersectionDataN(k.vol, k.speed);
        EXPECT_EQ(c.HasIntersection, k.found) << k.name;
        EXPECT_NEAR(c.IntersectionData.Vol, k.expectedVol, 1e-3) << k.name;
    }
}

TEST(KeCurve, SoundPowerAtADuty)
{
    TKeCurve c;
    // LwVol takes the flows 700 twice (rising past 1000, back to 500): ambiguous.
    fill(c.LwVol, {{0, 60}, {1000, 70}, {500, 75}});
    // LwDP over pressure: 80 dB at 0 Pa to 90 dB at 1000 Pa.
    fill(c.LwDP, {{0, 80}, {1000, 90}});
    T2DResults hits;
    ASSERT_TRUE(c.LwVol.KnownX(700.0f, hits));
    ASSERT_EQ(hits.NumberOfHits, 2);
    EXPECT_NEAR(c.GetNoiseInterSection(700.0, 500.0), 85.0, 1e-4);
    EXPECT_NEAR(c.GetNoiseInterSection(700.0, -20.0), 80.0, 1e-4); // negative pressure: read at 0
    EXPECT_DOUBLE_EQ(c.GetNoiseInterSection(700.0, 2000.0), 0.0);  // nowhere

    // One hit on LwVol: its value. 60 -> 70 dB over 0..1000 m³/h, read at 250.
    TKeCurve single;
    fill(single.LwVol, {{0, 60}, {1000, 70}});
    EXPECT_NEAR(single.GetNoiseInterSection(250.0, 0.0), 62.5, 1e-4);
}

TEST(KeCurve, AssignCopiesTheDataAndReplacesNoisePoints)
{
    TKeCurve src;
    linearFan(src);
    src.pres.FSetKnuckle(2, true);
    src.CurveID = 7;
    src.CurveParameter = 1450.0;
    src.CurveLegend = QStringLiteral("1450 U/min");
    src.CurveDensity = 1.2;
    src.Visible = false;
    src.LegendXPos = 99.0;
    src.FixedVoltage = true;
    for (int i = 0; i < 3; ++i)
        src.AddNoisePoint(true, 1e-4, 100.0 * i, 50.0 * i, 1450.0, 60.0 + i);
    src.CalcIntersectionData(1000.0, 400.0);

    TKeCurve dst;
    dst.LegendXPos = 5.0;
    dst.AddNoisePoint(false, 0, 0, 0, 0, 1.0);
    dst.Assign(&src, false);
    dst.Assign(&src, false);
    EXPECT_EQ(dst.NoiseData.Count(), 3);
    EXPECT_DOUBLE_EQ(dst.NoiseData.GetItem(2)->Noise, 62.0);
    EXPECT_EQ(dst.CurveID, 7);
    EXPECT_EQ(dst.CurveLegend, src.CurveLegend);
    EXPECT_FALSE(dst.Visible);
    EXPECT_DOUBLE_EQ(dst.LegendXPos, 5.0);
    EXPECT_FALSE(dst.FixedVoltage);
    EXPECT_TRUE(dst.HasIntersection);
    EXPECT_DOUBLE_EQ(dst.IntersectionData.Vol, src.IntersectionData.Vol);
    EXPECT_EQ(dst.pres.NumberOfPoints(), 3);
    EXPECT_FALSE(dst.pres.FGetKnuckle(2));
    EXPECT_FLOAT_EQ(dst.pow.FGetPointY(3), 2.0f);

    // Only the data: the descriptive fields stay.
    TKeCurve data;
    data.CurveID = 1;
    data.Assign(&src, true);
    EXPECT_EQ(data.CurveID, 1);
    EXPECT_TRUE(data.Visible);
    EXPECT_DOUBLE_EQ(data.CurveParameter, 1450.0);
    EXPECT_DOUBLE_EQ(data.CurveDensity, 1.2);

    // Without a source the curve is cleared, its noise points kept.
    dst.Assign(nullptr, false);
    EXPECT_EQ(dst.pres.NumberOfPoints(), 0);
    EXPECT_EQ(dst.NoiseData.Count(), 3);
}

TEST(KeCurve, ClearKeepsNoiseAndDescriptions)
{
    TKeCurve c;
    linearFan(c);
    c.AddNoisePoint(true, 0, 1, 2, 3, 4);
    c.CurveLegend = QStringLiteral("x");
    c.CalcIntersectionData(1000.0, 400.0);
    c.IntersectionData.sVol = 1000.0;
    c.Clear(false, 4);
    for (const TKeSpline* s : {&c.pres, &c.pres_Tot, &c.pow, &c.Shaftpow, &c.I, &c.I1, &c.I2, &c.I3, &c.N, &c.U,
                               &c.eta_stat, &c.eta_tot, &c.LwVol, &c.LwDP, &c.veloIN, &c.veloOUT}) {
        EXPECT_EQ(s->NumberOfPoints(), 4);
        EXPECT_FALSE(s->Interpolated());
    }
    EXPECT_EQ(c.NoiseData.Count(), 1);
    EXPECT_EQ(c.CurveLegend, QStringLiteral("x"));
    EXPECT_TRUE(c.HasIntersection);
    EXPECT_DOUBLE_EQ(c.IntersectionData.Vol, 0.0);
    EXPECT_DOUBLE_EQ(c.IntersectionData.sVol, 1000.0); // set points kept with Clear(false, ...)

    bool visible = false;
    double para = 0, vol = 0, dp = 0, n = 0, lw = 0;
    EXPECT_TRUE(c.GetNoisePoint(0, visible, para, vol, dp, n, lw));
    EXPECT_TRUE(visible);
    EXPECT_DOUBLE_EQ(dp, 2.0);
    EXPECT_DOUBLE_EQ(lw, 4.0);
    lw = -1.0;
    EXPECT_FALSE(c.GetNoisePoint(1, visible, para, vol, dp, n, lw));
    EXPECT_DOUBLE_EQ(lw, -1.0);
}

TEST(KeCurve, MaximaLookAtThePoints)
{
    TKeCurve c;
    fill(c.pres, {{-10, -5}, {-5, -1}});
    EXPECT_DOUBLE_EQ(c.MaxAirflow(), 0.0);
    EXPECT_DOUBLE_EQ(c.MaxPressure(), 0.0);
    fill(c.pres, {{0, 700}, {800, 750}, {1600, 0}});
    fill(c.eta_stat, {{0, 0}, {800, 61.5f}, {1600, 0}});
    fill(c.eta_tot, {{0, 0}, {800, 66}, {1600, 20}});
    fill(c.N, {{0, 1480}, {1600, 1420}});
    EXPECT_DOUBLE_EQ(c.MaxAirflow(), 1600.0);
    EXPECT_DOUBLE_EQ(c.MaxPressure(), 750.0);
    EXPECT_DOUBLE_EQ(c.MaxStatEta(), 61.5);
    EXPECT_DOUBLE_EQ(c.MaxTotEta(), 66.0);
    EXPECT_DOUBLE_EQ(c.MaxSpeed(), 1480.0);
}

TEST(KeCurve, SortByValueMovesAllQuantitiesAlong)
{
    TKeCurve c;
    fill(c.pres, {{300, 1}, {100, 3}, {200, 2}});
    fill(c.pow, {{300, 30}, {100, 10}, {200, 20}});
    fill(c.LwVol, {{300, 7}, {100, 8}, {200, 9}});
    fill(c.pres_Tot, {{300, 4}, {100, 5}, {200, 6}});
    c.SortByValue(c.pres, 0, true);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(c.pres.FGetPointX(i), 100.0f * i) << i;
        EXPECT_FLOAT_EQ(c.pow.FGetPointY(i), 10.0f * i) << i;
    }
    // Sound and total pressure are not moved by the sort.
    EXPECT_FLOAT_EQ(c.LwVol.FGetPointY(1), 7.0f);
    EXPECT_FLOAT_EQ(c.pres_Tot.FGetPointY(1), 4.0f);

    c.SortByValue(c.pres, 1, false); // descending by pressure: 3, 2, 1 at 100, 200, 300
    EXPECT_FLOAT_EQ(c.pres.FGetPointY(1), 3.0f);
    EXPECT_FLOAT_EQ(c.pres.FGetPointX(3), 300.0f);

    c.MovePoint(1, 3, false); // all thirteen, the sound curves included
    EXPECT_FLOAT_EQ(c.pres.FGetPointX(1), 300.0f);
    EXPECT_FLOAT_EQ(c.LwVol.FGetPointY(1), 9.0f);
    c.MovePoint(1, 4, false); // a position beyond the points: nothing
    EXPECT_FLOAT_EQ(c.pres.FGetPointX(1), 300.0f);
}
