// B-spline of a characteristic: interpolation against an independent natural cubic spline,
// closed-form cases, value searches, knuckles, storage and the error texts.
#include "curves/CurveErrors.h"
#include "curves/KeSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// --- independent oracle: natural cubic spline in second-derivative form -------------------------
// For knots t_j = j*h (j = 0..n-1) and values y_j the second derivatives M_j solve
//   h/6 M_{j-1} + 2h/3 M_j + h/6 M_{j+1} = (y_{j+1} - 2 y_j + y_{j-1}) / h,  M_0 = M_{n-1} = 0,
// and on [t_j, t_{j+1}] with a = t_{j+1} - t, b = t - t_j:
//   S(t) = M_j a^3/(6h) + M_{j+1} b^3/(6h) + (y_j/h - M_j h/6) a + (y_{j+1}/h - M_{j+1} h/6) b.
// Everything in double; nothing of the B-spline code is used.
class NaturalSpline {
public:
    explicit NaturalSpline(std::vector<double> y) : y_(std::move(y)), m_(y_.size(), 0.0)
    {
        const std::size_t n = y_.size();
        h_ = 1.0 / double(n - 1);
        if (n < 3)
            return;
        // Thomas algorithm on the interior unknowns M_1..M_{n-2}.
        const std::size_t k = n - 2;
        std::vector<double> c(k), d(k);
        const double a = h_ / 6.0, b = 2.0 * h_ / 3.0;
        for (std::size_t i = 0; i < k; ++i) {
            const double rhs = (y_[i + 2] - 2.0 * y_[i + 1] + y_[i]) / h_;
            const double denom = b - (i > 0 ? a * c[i - 1] : 0.0);
            c[i] = a / denom;
            d[i] = (rhs - (i > 0 ? a * d[i - 1] : 0.0)) / denom;
        }
        for (std::size_t i = k; i-- > 0;)
            m_[i + 1] = d[i] - (i + 1 < k ? c[i] * m_[i + 2] : 0.0);
    }
    double operator()(double t) const { return eval(t, 0); }
    double derivative(double t, int order) const { return eval(t, order); }

private:
    double eval(double t, int order) const
    {
        const std::size_t n = y_.size();
        std::size_t j = std::min<std::size_t>(std::size_t(t / h_), n - 2);
        const double a = double(j + 1) * h_ - t;
        const double b = t - double(j) * h_;
        const double h = h_;
        const double p = y_[j] / h - m_[j] * h / 6.0;
        const double q = y_[j + 1] / h - m_[j + 1] * h / 6.0;
        if (order == 0)
            return m_[j] * a * a * a / (6 * h) + m_[j + 1] * b * b * b / (6 * h) + p * a + q * b;
        if (order == 1)
            return -m_[j] * a * a / (2 * h) + m_[j + 1] * b * b / (2 * h) - p + q;
        return m_[j] * a / h + m_[j + 1] * b / h;
    }
    std::vector<double> y_;
    std::vector<double> m_;
    double h_ = 1.0;
};

TKeSpline splineOf(const std::vector<TVertex>& pts)
{
    TKeSpline s;
    for (const TVertex& p : pts)
        s.AddPoint(p);
    return s;
}

std::string thrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ECurveError& e) {
        return e.message().toStdString();
    }
    return "<no exception>";
}

} // namespace

// The interpolating spline is the natural cubic spline of X(t) and Y(t) over t_i = (i-1)/(N-1),
// for any number of points (also beyond 250 vertices). Tolerance: single-precision storage of
// points and vertices, a few float roundings relative to the largest coordinate.
TEST(KeSpline, InterpolationMatchesNaturalCubicSpline)
{
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> step(10.0, 200.0);
    std::uniform_real_distribution<double> any(-2000.0, 2000.0);
    for (int n : {3, 4, 5, 7, 20, 30, 100, 249, 250, 251, 400}) {
        for (bool monotone : {true, false}) {
            std::vector<double> xs, ys;
            double x = 0.0;
            for (int i = 0; i < n; ++i) {
                x = monotone ? x + step(rng) : any(rng);
                xs.push_back(double(float(x)));
                ys.push_back(double(float(any(rng))));
            }
            TKeSpline s;
            double scale = 0.0;
            for (int i = 0; i < n; ++i) {
                s.AddPoint(TVertex{float(xs[std::size_t(i)]), float(ys[std::size_t(i)])});
                scale = std::max({scale, std::fabs(xs[std::size_t(i)]), std::fabs(ys[std::size_t(i)])});
            }
            const NaturalSpline ox(xs), oy(ys);
            const double tol = 2e-6 * scale;
            double worst = 0.0;
            for (int k = 0; k <= 997; ++k) {
                const double t = k / 997.0;
                // The spline holds its knot coordinate u = t (N - 1) + 1 in single precision: compare
                // with the oracle at the parameter that float u stands for.
                const double tq = (double(float(t * (n - 1) + 1.0)) - 1.0) / double(n - 1);
                const TVertex v = s.Value(t);
                worst = std::max({worst, std::fabs(v.X - ox(tq)), std::fabs(v.Y - oy(tq))});
            }
            EXPECT_LE(worst, tol) << "n=" << n << " monotone=" << monotone;
            // The curve passes through every point.
            for (int i = 0; i < n; ++i) {
                const TVertex v = s.Value(double(i) / double(n - 1));
                EXPECT_NEAR(v.X, xs[std::size_t(i)], tol) << "n=" << n << " point " << i + 1;
                EXPECT_NEAR(v.Y, ys[std::size_t(i)], tol) << "n=" << n << " point " << i + 1;
            }
            // Natural end conditions and the derivatives with respect to t.
            for (double t : {0.0, 0.137, 0.5, 0.77, 1.0}) {
                const TVertex d1 = s.FirstDerive(t);
                const TVertex d2 = s.SecondDerive(t);
                const double h = 1.0 / double(n - 1);
                EXPECT_NEAR(d1.X, ox.derivative(t, 1), 2e-5 * scale / h) << "n=" << n << " t=" << t;
                EXPECT_NEAR(d1.Y, oy.derivative(t, 1), 2e-5 * scale / h) << "n=" << n << " t=" << t;
                EXPECT_NEAR(d2.X, ox.derivative(t, 2), 1e-4 * scale / (h * h)) << "n=" << n << " t=" << t;
                EXPECT_NEAR(d2.Y, oy.derivative(t, 2), 1e-4 * scale / (h * h)) << "n=" << n << " t=" << t;
            }
        }
    }
}

TEST(KeSpline, ClosedFormCases)
{
    // Equally spaced collinear points: the spline is the straight line, linear in t.
    const TKeSpline line = splineOf({{0, 100}, {1000, 50}, {2000, 0}});
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
        EXPECT_NEAR(line.Value(t).X, 2000.0 * t, 2e-3) << t;
        EXPECT_NEAR(line.Value(t).Y, 100.0 - 100.0 * t, 2e-4) << t;
    }
    EXPECT_EQ(line.NumberOfVertices(), 3);
    EXPECT_FLOAT_EQ(line.Min().X, 0.0f);
    EXPECT_FLOAT_EQ(line.Max().Y, 100.0f);

    // Two points: the segment, vertices 0 and 3 mirrored through the end points.
    const TKeSpline two = splineOf({{0, 0}, {10, 20}});
    EXPECT_FLOAT_EQ(two.Value(0.25).X, 2.5f);
    EXPECT_FLOAT_EQ(two.Value(0.25).Y, 5.0f);
    EXPECT_FLOAT_EQ(two.FGetVertex(0).X, -10.0f);
    EXPECT_FLOAT_EQ(two.FGetVertex(3).Y, 40.0f);

    // Not interpolated: the vertices are the points; at the middle knot (P1 + 4 P2 + P3) / 6.
    TKeSpline approx = splineOf({{0, 0}, {6, 6}, {12, 0}});
    approx.SetInterpolated(false);
    EXPECT_FLOAT_EQ(approx.Value(0.5).X, 6.0f);
    EXPECT_FLOAT_EQ(approx.Value(0.5).Y, 4.0f);
    EXPECT_FLOAT_EQ(approx.Value(0.0).Y, 0.0f);

    // Fewer than two points: no curve.
    TKeSpline one = splineOf({{5, 7}});
    EXPECT_FLOAT_EQ(one.Value(0.5).X, 0.0f);
    EXPECT_FLOAT_EQ(one.Value(0.5).Y, 0.0f);
    T2DResults r;
    EXPECT_FALSE(one.KnownX(5.0f, r));
    EXPECT_EQ(r.NumberOfHits, 0);
    EXPECT_FALSE(TKeSpline().KnownY(0.0f, r));
}

TEST(KeSpline, ValueClampsTheParameter)
{
    const TKeSpline s = splineOf({{0, 500}, {400, 450}, {800, 300}, {1200, 0}});
    float t = 0.0f;
    for (int i = 0; i < 10; ++i)
        t += 0.1f; // 1.0000001 after ten additions
    ASSERT_GT(t, 1.0f);
    EXPECT_FLOAT_EQ(s.Value(double(t)).X, 1200.0f);
    EXPECT_FLOAT_EQ(s.Value(double(t)).Y, 0.0f);
    EXPECT_FLOAT_EQ(s.Value(7.0).X, 1200.0f);
    EXPECT_FLOAT_EQ(s.Value(-0.3).Y, 500.0f);
    EXPECT_TRUE(std::isnan(s.Value(std::nan("")).X));
}

TEST(KeSpline, TwoPointSearch)
{
    T2DResults r;
    const TKeSpline rising = splineOf({{0, 0}, {10, 20}});
    ASSERT_TRUE(rising.KnownX(2.5f, r));
    ASSERT_EQ(r.NumberOfHits, 1);
    EXPECT_FLOAT_EQ(r.Parameter[0], 0.25f);
    EXPECT_FLOAT_EQ(r.Point[0].X, 2.5f);
    EXPECT_FLOAT_EQ(r.Point[0].Y, 5.0f);
    EXPECT_FALSE(rising.KnownX(11.0f, r));
    EXPECT_EQ(r.NumberOfHits, 0);

    // Falling order: t is measured from the first point, (10, 0) -> (0, 20) at X 2.5 is t 0.75, Y 15.
    const TKeSpline falling = splineOf({{10, 0}, {0, 20}});
    ASSERT_TRUE(falling.KnownX(2.5f, r));
    EXPECT_FLOAT_EQ(r.Parameter[0], 0.75f);
    EXPECT_FLOAT_EQ(r.Point[0].Y, 15.0f);
    ASSERT_TRUE(falling.KnownY(5.0f, r));
    EXPECT_FLOAT_EQ(r.Parameter[0], 0.25f);
    EXPECT_FLOAT_EQ(r.Point[0].X, 7.5f);
    EXPECT_FLOAT_EQ(r.Point[0].Y, 5.0f);

    // Equal X: the middle of the segment.
    const TKeSpline vertical = splineOf({{5, 0}, {5, 10}});
    ASSERT_TRUE(vertical.KnownX(5.0f, r));
    EXPECT_FLOAT_EQ(r.Parameter[0], 0.5f);
    EXPECT_FLOAT_EQ(r.Point[0].Y, 5.0f);
}

TEST(KeSpline, SearchFindsEveryCrossingInOrder)
{
    T2DResults r;
    // X rises from 0 to 20 and falls back: X = 5 is met twice, X = 25 never.
    const TKeSpline loop = splineOf({{0, 0}, {10, 1}, {20, 2}, {10, 3}, {0, 4}});
    ASSERT_TRUE(loop.KnownX(5.0f, r));
    ASSERT_EQ(r.NumberOfHits, 2);
    EXPECT_LT(r.Parameter[0], 0.5f);
    EXPECT_GT(r.Parameter[1], 0.5f);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(r.Point[k].X, 5.0f);
        const TVertex c = loop.Value(r.Parameter[std::size_t(k)]);
        EXPECT_LE(std::fabs(c.X - 5.0), 1e-5 * 5.0 + 1e-6);
        EXPECT_NEAR(r.Point[std::size_t(k)].Y, c.Y, 1e-5);
    }
    EXPECT_FALSE(loop.KnownX(25.0f, r));

    // A falling pressure curve is searched in Y as well as a rising one.
    const TKeSpline pres = splineOf({{0, 1000}, {500, 900}, {1000, 700}, {1500, 400}, {2000, 0}});
    ASSERT_TRUE(pres.KnownY(550.0f, r));
    ASSERT_EQ(r.NumberOfHits, 1);
    EXPECT_EQ(r.Point[0].Y, 550.0f);
    EXPECT_NEAR(pres.Value(r.Parameter[0]).Y, 550.0, 550.0 * 1e-5);
    EXPECT_GT(r.Point[0].X, 1000.0f);
    EXPECT_LT(r.Point[0].X, 1500.0f);
    // The ends are found.
    ASSERT_TRUE(pres.KnownX(0.0f, r));
    EXPECT_NEAR(r.Parameter[0], 0.0, 1e-6);
    EXPECT_NEAR(r.Point[0].Y, 1000.0, 1e-2);
    ASSERT_TRUE(pres.KnownX(2000.0f, r));
    EXPECT_NEAR(r.Parameter[0], 1.0, 1e-6);
}

// The first hits of one X on several splines at once are those of KnownX on each, to the bit:
// splines sharing the X of their points (the pressure and power of a curve, also on a curve that
// turns back), one with a knuckle, one with other flows, one without a curve, in any order.
TEST(KeSpline, FirstYsAtXAreEachSplinesOwnFirstHits)
{
    const TKeSpline pres = splineOf({{0, 1000}, {500, 900}, {1000, 700}, {1500, 400}, {2000, 0}});
    const TKeSpline power = splineOf({{0, 2}, {500, 3}, {1000, 3.5f}, {1500, 3.8f}, {2000, 4}});
    TKeSpline knuckled = splineOf({{0, 5}, {500, 6}, {1000, 9}, {1500, 7}, {2000, 1}});
    knuckled.SetKnuckle(3, true);
    const TKeSpline other = splineOf({{0, 10}, {700, 9}, {1200, 8}, {1900, 6}, {2100, 1}});
    const TKeSpline single = splineOf({{1000, 7}});
    const TKeSpline loop = splineOf({{0, 0}, {1000, 1}, {2000, 2}, {1000, 3}, {0, 4}});
    const TKeSpline loopY = splineOf({{0, 40}, {1000, 30}, {2000, 20}, {1000, 10}, {0, 0}});
    const std::vector<std::vector<const TKeSpline*>> orders{
        {&pres, &power, &knuckled, &other, &single, &loop, &loopY},
        {&single, &loopY, &power, &other, &loop, &knuckled, &pres},
    };
    std::vector<float> xs{-100.0f, 0.0f, 1e-3f, 250.0f, 500.0f, 999.9f, 1000.0f, 1234.5f, 1500.0f, 1999.0f, 2000.0f, 2050.0f};
    for (int i = 0; i <= 40; ++i)
        xs.push_back(pres.Value(i / 40.0).X);
    T2DResults r;
    for (const auto& splines : orders) {
        std::vector<std::optional<float>> ys(splines.size());
        for (const float x : xs) {
            TKeSpline::FirstYsAtX(x, splines, ys);
            for (std::size_t i = 0; i < splines.size(); ++i) {
                const bool found = splines[i]->KnownX(x, r);
                ASSERT_EQ(ys[i].has_value(), found) << "x " << x << ", spline " << i;
                if (found) {
                    EXPECT_EQ(*ys[i], r.Point[0].Y) << "x " << x << ", spline " << i;
                }
            }
        }
    }
    // The loop is met twice at 1000: the first hit is the one on the way out.
    std::vector<std::optional<float>> ys(2);
    const std::vector<const TKeSpline*> loops{&loop, &loopY};
    TKeSpline::FirstYsAtX(1000.0f, loops, ys);
    ASSERT_TRUE(ys[1].has_value());
    EXPECT_NEAR(*ys[1], 30.0f, 1e-3f);
}

// A value met exactly at one of the search's samples (t = i/150) ends one bracket and starts the
// next: it is one crossing and is reported once.
TEST(KeSpline, ValueAtASampleIsReportedOnce)
{
    const TKeSpline pres = splineOf({{0, 1000}, {500, 900}, {1000, 700}, {1500, 400}, {2000, 0}});
    T2DResults r;
    for (int i : {1, 30, 75, 149}) {
        const double t = i / 150.0;
        const TVertex sample = pres.Value(t);
        ASSERT_TRUE(pres.KnownX(sample.X, r)) << i;
        EXPECT_EQ(r.NumberOfHits, 1) << i;
        EXPECT_NEAR(r.Parameter[0], t, 1e-6) << i;
        ASSERT_TRUE(pres.KnownY(sample.Y, r)) << i;
        EXPECT_EQ(r.NumberOfHits, 1) << i;
        EXPECT_NEAR(r.Parameter[0], t, 1e-6) << i;
    }
}

// A curve whose X turns back four times: every value meets it in each stretch that spans it. The
// search must report exactly the brackets of samples (t = i/150) that hold the value, in order,
// also for values at a sample. (Right at a turning point the two crossings of its brackets are
// one; such values are left out.)
TEST(KeSpline, SearchOverTurningCurveFindsEveryBracket)
{
    const TKeSpline zigzag = splineOf({{0, 0}, {20, 1}, {2, 2}, {18, 3}, {4, 4}, {16, 5}});
    std::vector<TVertex> samples;
    for (int i = 0; i <= 150; ++i)
        samples.push_back(zigzag.Value(i / 150.0));
    std::vector<float> values;
    for (int k = -2; k <= 44; ++k)
        values.push_back(0.5f * float(k));
    for (int i : {0, 17, 40, 75, 76, 120, 150})
        values.push_back(samples[std::size_t(i)].X);
    std::vector<float> turns;
    for (int i = 1; i < 150; ++i) {
        const float a = samples[std::size_t(i - 1)].X, b = samples[std::size_t(i)].X, c = samples[std::size_t(i + 1)].X;
        if ((b - a) * (c - b) < 0.0f)
            turns.push_back(b);
    }
    ASSERT_EQ(turns.size(), 4u);
    for (const float v : values) {
        if (std::any_of(turns.begin(), turns.end(), [v](float x) { return std::fabs(x - v) < 0.05f; }))
            continue;
        // The brackets holding v; a bracket starting at the sample that ended the previous one is
        // the same crossing.
        std::vector<int> expected;
        for (int i = 1; i <= 150; ++i) {
            const float a = samples[std::size_t(i - 1)].X, b = samples[std::size_t(i)].X;
            if (std::min(a, b) <= v && v <= std::max(a, b) && !(!expected.empty() && expected.back() == i - 1 && a == v))
                expected.push_back(i);
        }
        T2DResults r;
        EXPECT_EQ(zigzag.KnownX(v, r), !expected.empty()) << v;
        ASSERT_EQ(r.NumberOfHits, int(expected.size())) << v;
        for (int h = 0; h < r.NumberOfHits; ++h) {
            const auto hit = std::size_t(h);
            const auto i = expected[hit];
            EXPECT_GE(r.Parameter[hit], float((i - 1) / 150.0) - 1e-6f) << v << " hit " << h;
            EXPECT_LE(r.Parameter[hit], float(i / 150.0) + 1e-6f) << v << " hit " << h;
            EXPECT_NEAR(zigzag.Value(r.Parameter[hit]).X, v, 1e-5 * std::max(1.0f, std::fabs(v)) + 1e-4) << v;
        }
    }
}

namespace {

// Checks the hits of every KnownX / KnownY over the given values against a plain scan of the 150
// brackets of samples Value(i / 150): every bracket whose samples enclose the value has a hit
// inside it (a hit may serve the next bracket too when the value is met at their common sample),
// every hit lies in such a bracket, carries the value exactly, and the hits are in ascending order.
// With finiteOnly only the brackets between finite samples need a hit of their own, and hits that
// are not a number (from a bracket with an infinite end) are passed over; a value held by any
// bracket, also one with an infinite end, is still found.
void expectPlainScanHits(const TKeSpline& s, bool searchY, const std::vector<float>& values, const std::string& what,
                         bool finiteOnly = false)
{
    std::vector<float> samples;
    for (int i = 0; i <= 150; ++i) {
        const TVertex p = s.Value(i / 150.0);
        samples.push_back(searchY ? p.Y : p.X);
    }
    const auto inBracket = [](float t, int i) {
        return float((i - 1) / 150.0) - 1e-6f <= t && t <= float(i / 150.0) + 1e-6f;
    };
    for (const float v : values) {
        std::vector<int> holding, needHit;
        for (int i = 1; i <= 150; ++i) {
            const float a = samples[std::size_t(i - 1)], b = samples[std::size_t(i)];
            if (std::min(a, b) <= v && v <= std::max(a, b)) {
                holding.push_back(i);
                if (!finiteOnly || (std::isfinite(a) && std::isfinite(b)))
                    needHit.push_back(i);
            }
        }
        T2DResults r;
        const bool found = searchY ? s.KnownY(v, r) : s.KnownX(v, r);
        const std::string tag = what + (searchY ? " Y " : " X ") + std::to_string(v);
        ASSERT_EQ(found, r.NumberOfHits > 0) << tag;
        ASSERT_EQ(found, !holding.empty()) << tag;
        for (const int i : needHit) {
            bool hit = false;
            for (int h = 0; h < r.NumberOfHits; ++h)
                hit = hit || inBracket(r.Parameter[std::size_t(h)], i);
            EXPECT_TRUE(hit) << tag << ": no hit in bracket " << i;
        }
        for (int h = 0; h < r.NumberOfHits; ++h) {
            const auto k = std::size_t(h);
            if (finiteOnly && std::isnan(r.Parameter[k]))
                continue;
            EXPECT_TRUE(std::any_of(holding.begin(), holding.end(), [&](int i) { return inBracket(r.Parameter[k], i); }))
                << tag << ": hit " << h << " at " << r.Parameter[k];
            EXPECT_EQ(searchY ? r.Point[k].Y : r.Point[k].X, v) << tag;
            if (h > 0 && !std::isnan(r.Parameter[k - 1])) {
                EXPECT_LT(r.Parameter[k - 1], r.Parameter[k]) << tag;
            }
        }
    }
}

// The values that stress a search: every sample exactly and its float neighbours (a sample at a
// knot is summed from other vertices than the one before it; a sample at a turn is the edge of
// the range), the vertices and points, and an even spread over a little more than the range.
std::vector<float> stressValues(const TKeSpline& s, bool searchY)
{
    std::vector<float> values;
    float lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i <= 150; ++i) {
        const TVertex p = s.Value(i / 150.0);
        const float c = searchY ? p.Y : p.X;
        values.insert(values.end(), {c, std::nextafter(c, -INFINITY), std::nextafter(c, INFINITY)});
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    for (int k = 0; k <= s.NumberOfVertices() + 1; ++k)
        values.push_back(searchY ? s.Vertex(k).Y : s.Vertex(k).X);
    for (int k = 1; k <= s.NumberOfPoints(); ++k)
        values.push_back(searchY ? s.PointY(k) : s.PointX(k));
    for (int k = -2; k <= 42; ++k)
        values.push_back(float(lo + (double(hi) - lo) * k / 40.0));
    return values;
}

} // namespace

TEST(KeSpline, SearchFindsEveryBracketOfAPlainScan)
{
    struct Case {
        const char* what;
        std::vector<TVertex> points;
        std::vector<int> knuckles;
    };
    std::vector<Case> cases = {
        // 11 points: the knots fall on every 15th sample.
        {"fan", {}, {}},
        // 4 points: 50 samples to a segment.
        {"hump", {{0, 0}, {1, 3}, {2, 3}, {3, 0}}, {}},
        {"zigzag", {{0, 0}, {20, 1}, {2, 2}, {18, 3}, {4, 4}, {16, 5}}, {}},
        {"knuckles", {{0, 0}, {100, 100}, {200, 200}, {300, 100}, {400, 0}, {500, 50}}, {3, 5}},
        {"flat stretches", {{0, 5}, {1, 5}, {2, 5}, {3, 7}, {3, 7}, {3, 7}, {4, 7}, {5, 2}, {6, 2}}, {}},
        // Large values with small steps: the rounding of a sample is a fair part of a step.
        {"offset", {{100000.0f, -100000.0f}, {100000.5f, -100000.25f}, {100001.0f, -100000.0f}, {100001.5f, -99999.75f}, {100002.0f, -100000.0f}}, {}},
        {"tiny", {{1e-30f, -2e-30f}, {3e-30f, 5e-30f}, {2e-30f, 1e-29f}, {6e-30f, 0}, {7e-30f, -1e-30f}}, {}},
    };
    for (int i = 0; i <= 10; ++i) {
        const double r = i / 10.0;
        cases[0].points.push_back({float(6000.0 * r), float(1200.0 * (1.0 - r * r))});
    }
    // More vertices than samples: some segments hold no sample at all.
    Case many{"many", {}, {}};
    for (int i = 0; i < 70; ++i)
        many.points.push_back({float(i), float((i * 37) % 11)});
    for (int i = 3; i < 68; i += 3)
        many.knuckles.push_back(i);
    cases.push_back(many);

    for (const Case& c : cases) {
        TKeSpline s = splineOf(c.points);
        for (const int k : c.knuckles)
            s.SetKnuckle(k, true);
        for (const bool searchY : {false, true})
            expectPlainScanHits(s, searchY, stressValues(s, searchY), c.what);
    }
}

// Vertices that are not finite numbers, or so large that a sample may overflow, next to finite
// ones: the brackets between finite samples are all found, in either coordinate, also when the
// points themselves overflow the solved vertices.
TEST(KeSpline, SearchBesideNonFiniteOrHugeVertices)
{
    for (const float bad : {INFINITY, -INFINITY, NAN, 3.0e38f, -2.0e38f}) {
        TKeSpline s = splineOf({{0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}, {6, 4}, {7, 6}});
        const int n = s.NumberOfVertices();
        s.SetVertex(n + 1, TVertex{bad, s.Vertex(n + 1).Y});
        s.SetVertex(4, TVertex{s.Vertex(4).X, bad});
        s.SetVertex(1, TVertex{-bad, s.Vertex(1).Y});
        for (const bool searchY : {false, true})
            expectPlainScanHits(s, searchY, stressValues(s, searchY), "bad vertex " + std::to_string(bad), true);
    }
    const TKeSpline huge = splineOf({{0, 0}, {1, 3e38f}, {2, -3e38f}, {3, 3e38f}, {4, 0}, {5, 1}, {6, 2}});
    for (const bool searchY : {false, true})
        expectPlainScanHits(huge, searchY, stressValues(huge, searchY), "huge points", true);
}

// Five points with a knuckle on the middle one: seven vertices, the curve passes the point with a
// corner. Next to the corner the curve runs towards the solved neighbour vertices, which lie on
// the lines to the neighbouring points: (100, 100) on the left, (300, 100) on the right.
TEST(KeSpline, KnuckleMakesACorner)
{
    TKeSpline s = splineOf({{0, 0}, {100, 100}, {200, 200}, {300, 100}, {400, 0}});
    s.FSetKnuckle(3, true);
    EXPECT_EQ(s.NumberOfVertices(), 7);
    EXPECT_NEAR(s.Value(0.5).X, 200.0, 1e-3);
    EXPECT_NEAR(s.Value(0.5).Y, 200.0, 1e-3);
    const TVertex p = s.Value(0.5);
    const TVertex l = s.Value(0.5 - 0.01);
    const TVertex r = s.Value(0.5 + 0.01);
    const double ll = std::hypot(l.X - p.X, l.Y - p.Y), rl = std::hypot(r.X - p.X, r.Y - p.Y);
    ASSERT_GT(ll, 0.0);
    ASSERT_GT(rl, 0.0);
    EXPECT_NEAR((l.X - p.X) / ll, -M_SQRT1_2, 0.01);
    EXPECT_NEAR((l.Y - p.Y) / ll, -M_SQRT1_2, 0.01);
    EXPECT_NEAR((r.X - p.X) / rl, M_SQRT1_2, 0.01);
    EXPECT_NEAR((r.Y - p.Y) / rl, -M_SQRT1_2, 0.01);

    // The end points cannot be knuckles; copying the points drops the knuckle.
    s.FSetKnuckle(5, true);
    EXPECT_FALSE(s.FGetKnuckle(5));
    TKeSpline copy;
    CopySplinePoints(s, copy);
    EXPECT_FALSE(copy.FGetKnuckle(3));
    EXPECT_EQ(copy.NumberOfVertices(), 5);
    EXPECT_TRUE(copy.Interpolated());
    EXPECT_NEAR(copy.Value(0.5).Y, 200.0, 1e-3);
}

TEST(KeSpline, StorageAndEditing)
{
    TKeSpline s;
    for (int i = 0; i < 25; ++i)
        s.AddPoint(TVertex{float(i), float(2 * i)});
    EXPECT_EQ(s.Capacity(), 25);
    s.AddPoint(TVertex{25, 50});
    EXPECT_EQ(s.Capacity(), 50);
    EXPECT_EQ(s.NumberOfPoints(), 26);

    // Insert and delete move the points and their knuckle flags.
    s.FSetKnuckle(3, true);
    s.InsertPoint(2, TVertex{-1, -1});
    EXPECT_FLOAT_EQ(s.FGetPointX(2), -1.0f);
    EXPECT_FALSE(s.FGetKnuckle(2));
    EXPECT_TRUE(s.FGetKnuckle(4));
    s.InsertPoint(100, TVertex{99, 99});
    EXPECT_FLOAT_EQ(s.FGetPointY(s.NumberOfPoints()), 99.0f);
    s.DeletePoint(2);
    EXPECT_TRUE(s.FGetKnuckle(3));
    s.DeletePoint(1000); // above the count: the last point
    EXPECT_FLOAT_EQ(s.FGetPointX(s.NumberOfPoints()), 25.0f);

    // A slot freed by DeletePoint gives no knuckle to the point added next.
    TKeSpline k = splineOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    k.FSetKnuckle(3, true);
    k.DeletePoint(4);
    k.DeletePoint(3);
    k.AddPoint(TVertex{2, 2});
    k.AddPoint(TVertex{3, 3});
    EXPECT_FALSE(k.FGetKnuckle(3));
    EXPECT_EQ(k.NumberOfVertices(), 4);

    // Deleting the only point clears the spline.
    TKeSpline single = splineOf({{1, 1}});
    single.SetInterpolated(false);
    single.SetFragments(7);
    single.SetColor(0xFF);
    single.DeletePoint(1);
    EXPECT_EQ(single.NumberOfPoints(), 0);
    EXPECT_EQ(single.Capacity(), 0);
    EXPECT_TRUE(single.Interpolated());
    EXPECT_EQ(single.Fragments(), 100);
    EXPECT_EQ(single.Color(), 0u);

    s.SetFragments(1000);
    EXPECT_EQ(s.Fragments(), 600);

    // Writing a point rebuilds the curve through the new point.
    TKeSpline w = splineOf({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_NEAR(w.Value(0.5).Y, 1.0, 1e-6);
    w.FSetPointY(2, 3.0f);
    EXPECT_FALSE(w.Build());
    EXPECT_NEAR(w.Value(0.5).Y, 3.0, 1e-6);

    // Build := false resets the box; the box is that of the points once built.
    EXPECT_TRUE(w.Build());
    EXPECT_FLOAT_EQ(w.Max().Y, 3.0f);
    w.SetBuild(false);
    EXPECT_FLOAT_EQ(w.Min().X, 0.0f);
    EXPECT_FLOAT_EQ(w.Max().X, 1.0f);
    w.SetBuild(true);
    EXPECT_TRUE(w.Build());
    EXPECT_NEAR(w.Value(1.0).X, 2.0, 1e-6);

    // Extents widens the caller's box without resetting it.
    TVertex lo{-5, 0.5f}, hi{1, 1};
    w.Extents(lo, hi);
    EXPECT_FLOAT_EQ(lo.X, -5.0f);
    EXPECT_FLOAT_EQ(lo.Y, 0.0f);
    EXPECT_FLOAT_EQ(hi.X, 2.0f);
    EXPECT_FLOAT_EQ(hi.Y, 3.0f);

    // Overwriting a vertex changes the curve without a rebuild.
    w.FSetVertex(2, TVertex{1, 10});
    EXPECT_TRUE(w.Build());
    // Vertices 1 and 3 are the end points (Y 0): Y(0.5) = 0/6 + 10 * 2/3 + 0/6.
    EXPECT_NEAR(w.Value(0.5).Y, 20.0 / 3.0, 1e-5);
}

// Knuckle flags stay with their points while the storage grows, and a cleared spline filled again
// has none.
TEST(KeSpline, KnuckleFlagsThroughGrowthAndClearing)
{
    TKeSpline s;
    for (int i = 0; i < 24; ++i)
        s.AddPoint(TVertex{float(i), float(i % 5)});
    s.FSetKnuckle(5, false);
    EXPECT_EQ(s.NumberOfVertices(), 24);
    s.FSetKnuckle(3, true);
    for (int i = 24; i < 30; ++i)
        s.AddPoint(TVertex{float(i), float(i % 5)});
    ASSERT_EQ(s.Capacity(), 50);
    s.FSetKnuckle(28, true);
    for (int i = 1; i <= s.NumberOfPoints(); ++i)
        EXPECT_EQ(s.FGetKnuckle(i), i == 3 || i == 28) << i;
    EXPECT_EQ(s.NumberOfVertices(), 34);

    s.Clear(true);
    for (int i = 0; i < 30; ++i)
        s.AddPoint(TVertex{float(i), float(i % 5)});
    for (int i = 1; i <= s.NumberOfPoints(); ++i)
        EXPECT_FALSE(s.FGetKnuckle(i)) << i;
    EXPECT_EQ(s.NumberOfVertices(), 30);
}

// A copy of the points is the spline that adding them one by one gives, whatever the target held.
TEST(KeSpline, CopyOfThePointsIsTheSplineOfThosePoints)
{
    TKeSpline source;
    for (int i = 0; i < 26; ++i)
        source.AddPoint(TVertex{float(i * 40), float(1000 - i * i)});
    source.FSetKnuckle(7, true);
    source.SetInterpolated(false);
    source.SetColor(0xFF00);
    TKeSpline added;
    for (int i = 1; i <= source.NumberOfPoints(); ++i)
        added.AddPoint(source.FGetPoint(i));

    TKeSpline target;
    for (int i = 0; i < 60; ++i)
        target.AddPoint(TVertex{float(i), float(i)});
    target.FSetKnuckle(30, true);
    ASSERT_GT(target.Value(0.5).X, 0.0f); // the target's own curve was built and searched
    CopySplinePoints(source, target);
    EXPECT_EQ(target.NumberOfPoints(), 26);
    EXPECT_EQ(target.Capacity(), added.Capacity());
    EXPECT_TRUE(target.Interpolated());
    EXPECT_EQ(target.Color(), 0u);
    EXPECT_EQ(target.NumberOfVertices(), 26);
    for (int i = 1; i <= 26; ++i) {
        EXPECT_EQ(target.FGetPointX(i), source.FGetPointX(i)) << i;
        EXPECT_EQ(target.FGetPointY(i), source.FGetPointY(i)) << i;
        EXPECT_FALSE(target.FGetKnuckle(i)) << i;
    }
    for (const double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        EXPECT_EQ(target.Value(t).X, added.Value(t).X) << t;
        EXPECT_EQ(target.Value(t).Y, added.Value(t).Y) << t;
    }
    // Adding after the copy grows the storage as it would have grown.
    for (int i = 0; i < 30; ++i) {
        target.AddPoint(TVertex{float(2000 + i), 0});
        added.AddPoint(TVertex{float(2000 + i), 0});
    }
    EXPECT_EQ(target.Capacity(), added.Capacity());

    TKeSpline empty;
    CopySplinePoints(empty, target);
    EXPECT_EQ(target.NumberOfPoints(), 0);
    EXPECT_EQ(target.Capacity(), 0);
}

TEST(KeSpline, ErrorTexts)
{
    TKeSpline s = splineOf({{0, 0}, {1, 1}, {2, 4}});
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"get point 0", [&] { s.FGetPoint(0); }, "List index out of bounds in TKeSpline.FGetPoint. (0)."},
        {"get x 4", [&] { s.FGetPointX(4); }, "List index out of bounds in TKeSpline.FGetPoint. (4)."},
        {"get y -1", [&] { s.FGetPointY(-1); }, "List index out of bounds in TKeSpline.FGetPoint. (-1)."},
        {"set point 4", [&] { s.FSetPoint(4, {}); }, "List index out of bounds in TKeSpline.FSetPoint. (4)."},
        {"set y 0", [&] { s.FSetPointY(0, 1); }, "List index out of bounds in TKeSpline.FSetPoint. (0)."},
        {"get knuckle 4", [&] { s.FGetKnuckle(4); }, "List index out of bounds in TKeSplineFGetKnuckle. (4)."},
        {"set knuckle 0", [&] { s.FSetKnuckle(0, true); }, "List index out of bounds in TKeSpline.FSetKnuckle. (0)."},
        {"get vertex 5", [&] { s.FGetVertex(5); }, "List index out of bounds in TKeSpline.FGetVertex. (5)."},
        {"set vertex -1", [&] { s.FSetVertex(-1, {}); }, "List index out of bounds in TKeSpline.FSetVertex. (-1)."},
        {"insert 0", [&] { s.InsertPoint(0, {}); }, "Index out of range"},
        {"delete 0", [&] { s.DeletePoint(0); }, "Index out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownText(c.call), c.text) << c.name;
    EXPECT_EQ(s.NumberOfPoints(), 3);
    EXPECT_THROW(s.SetCapacity(2), ECurveError);
    EXPECT_EQ(s.NumberOfPoints(), 3);

    // Index 1 counts as the first point even on an empty spline; a spline without a curve has
    // the vertex (0, 0) everywhere.
    const TKeSpline empty;
    EXPECT_FALSE(empty.FGetKnuckle(1));
    EXPECT_FLOAT_EQ(empty.FGetVertex(3).X, 0.0f);
    EXPECT_EQ(thrownText([&] { empty.FGetPoint(1); }), "List index out of bounds in TKeSpline.FGetPoint. (1).");
}

namespace {

struct RecordingCanvas : TSplineCanvas {
    std::vector<std::string> ops;
    void SetPenColor(std::uint32_t color) override { ops.push_back("pen " + std::to_string(color)); }
    void MoveTo(int x, int y) override { ops.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void LineTo(int x, int y) override { ops.push_back("line " + std::to_string(x) + "," + std::to_string(y)); }
    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        ops.push_back("rect " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                      std::to_string(y2));
    }
};

} // namespace

TEST(KeSpline, DrawPaintsThePolylineAndThePoints)
{
    TKeSpline s = splineOf({{0, 0}, {10, 20}});
    s.SetFragments(4);
    s.SetColor(0x123456);
    s.SetShowVertices(true);
    RecordingCanvas c;
    s.Draw(c);
    // t = 0, 1/4, 1/2, 3/4, 1 on the segment: (0, 0), (2.5, 5), (5, 10), (7.5, 15), (10, 20);
    // halves round to even (2.5 -> 2, 7.5 -> 8).
    const std::vector<std::string> expected = {"pen 1193046", "move 0,0",   "line 2,5",      "line 5,10",
                                               "line 8,15",   "line 10,20", "pen 255",       "rect -2,-2,2,2",
                                               "rect 8,18,12,22"};
    EXPECT_EQ(c.ops, expected);

    s.SetFragments(-1);
    s.SetShowVertices(false);
    RecordingCanvas none;
    s.Draw(none);
    EXPECT_EQ(none.ops, std::vector<std::string>{"pen 1193046"});
}
