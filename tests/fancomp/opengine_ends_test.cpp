// The ends of a curve taken explicitly by the operating-point engine: a value read at a curve's
// first or last flow is that point's stored value (not whatever the last bit of the spline's value
// there decides), and a system parabola that passes below a curve's last point meets the curve at
// that point.
#include "fancomp/KesvanOPEngine.h"
#include "processop_support.h"

#include <gtest/gtest.h>

namespace {

using namespace optest;
using fs::opengine::intersectionOrEnd;
using fs::opengine::parabolaPointOrEnd;
using fs::opengine::splineYAt;

TEST(CurveEnds, ValuesAtTheEndPointsAreTheStoredPoints)
{
    // The reference fan at 1500 1/min: 21 points from (0, 1125) to (3000, 0).
    const auto c = fanCurve(1500);
    const TKeSpline& s = c->pres;
    ASSERT_EQ(s.NumberOfPoints(), 21);
    struct Case {
        const char* name;
        double x;
        std::optional<double> expected;
        double tolerance;
    };
    const Case cases[] = {
        { "first point", 0.0, 1125.0, 0.0 },
        { "last point", 3000.0, 0.0, 0.0 },
        { "within a hair of the last point", 3000.0 * (1 - 5e-6), 0.0, 0.0 },
        // p_1500(1234) = 1125 - 1.25e-4 · 1234² = 934.6555 Pa, between the points.
        { "between the points", 1234.0, 934.6555, 0.02 },
        { "beyond the last point", 3000.0 * (1 + 1e-3), std::nullopt, 0.0 },
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::optional<double> y = splineYAt(s, tc.x);
        ASSERT_EQ(y.has_value(), tc.expected.has_value());
        if (y) {
            EXPECT_NEAR(*y, *tc.expected, tc.tolerance);
        }
    }

    // A curve that starts at the stand-in for zero flow (1e-5 m³/h), as an interpolated curve
    // built on an upper curve starting at 0 does: zero flow reads its first point.
    TKeSpline built;
    built.AddPoint({ 1e-5f, 750.0f });
    built.AddPoint({ 1500.0f, 450.0f });
    built.AddPoint({ 3000.0f, 0.0f });
    const auto y0 = splineYAt(built, 0.0);
    ASSERT_TRUE(y0.has_value());
    EXPECT_EQ(*y0, 750.0);
}

TEST(CurveEnds, ParabolaBelowTheLastPointMeetsTheCurveThere)
{
    // The reference fan at 1000 1/min, (0, 500) .. (2000, 0), and a curve of the same shape that
    // ends before its free-blowing flow: (0, 500) .. (1600, 180).
    const auto full = fanCurve(1000);
    TKeSpline cut;
    for (int i = 0; i <= 16; ++i) {
        const double V = 100.0 * i;
        cut.AddPoint({ float(V), float(fanPressure(1000, V)) });
    }
    // k = 1e-4 meets p = 500 - 1.25e-4 V² at V² = 500 / 2.25e-4: V = 1490.71, p = 222.22, on both.
    for (const TKeSpline* s : { &full->pres, &cut }) {
        const auto r = intersectionOrEnd(*s, 1e-4);
        ASSERT_TRUE(r.has_value());
        EXPECT_NEAR(r->Point.X, 1490.712, 0.2);
        EXPECT_NEAR(r->Point.Y, 222.222, 0.05);
        EXPECT_GT(r->Parameter, 0.0f);
        EXPECT_LT(r->Parameter, 1.0f);
    }
    // k = 2e-5 would meet it at V² = 500 / 1.45e-4: V = 1856.95, beyond the cut curve's end (1600, 180), where the
    // parabola gives only 51.2 Pa: the cut curve's end. The full curve still crosses.
    const auto r = intersectionOrEnd(cut, 2e-5);
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->Parameter, 1.0f);
    EXPECT_NEAR(r->Point.X, 1600.0, 1e-3);
    EXPECT_NEAR(r->Point.Y, 180.0, 1e-3);
    const auto f = intersectionOrEnd(full->pres, 2e-5);
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->Point.X, 1856.95, 0.3);
    // The same through the duty's form, and a duty at zero flow on the vertical system line: the
    // shut-off point.
    const auto d = parabolaPointOrEnd(cut, 1000.0, 20.0);
    ASSERT_TRUE(d.has_value());
    EXPECT_NEAR(d->X, 1600.0, 1e-3);
    const auto z = parabolaPointOrEnd(cut, 0.0, 300.0);
    ASSERT_TRUE(z.has_value());
    EXPECT_NEAR(z->X, 0.0, 1e-3);
    EXPECT_NEAR(z->Y, 500.0, 1e-3);
    EXPECT_FALSE(parabolaPointOrEnd(TKeSpline(), 1000.0, 20.0).has_value()) << "no curve";
}

} // namespace
