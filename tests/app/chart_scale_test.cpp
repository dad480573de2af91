// The chart's pure rules as tables: axis maxima and increments (linear and logarithmic), the nice
// rounding, the run of curve points inside the permitted areas, the limit and system parabolas
// and the size of the sound-level marks. Expected values are worked out by hand in the comments.

#include "chart/ChartModel.h"
#include "chart/ChartScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

struct MaxCase {
    const char* name;
    double largest;
    bool hasSeries;
    double max;
    double increment; // linear increment of the axis 0..max; ignored when max is 0
};

class AxisMaximum : public ::testing::TestWithParam<MaxCase> {};

TEST_P(AxisMaximum, NiceMaximumAndLinearIncrement)
{
    const MaxCase& c = GetParam();
    const double max = chart::ChartMaxValue(c.largest, c.hasSeries);
    EXPECT_NEAR(max, c.max, 1e-9 * std::max(1.0, c.max));
    if (c.max > 0) {
        EXPECT_NEAR(chart::AxisIncrement(false, max, 0.0), c.increment, 1e-9 * c.increment);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AxisMaximum,
    ::testing::Values(
        // step 100, q = 34.5 -> 35 -> multiple of 2 -> 36; d = 3600: l = 100, m = 36 -> 5 l
        MaxCase{ "airflow_3450", 3450, true, 3600, 500 },
        // step 1, q = 95 -> multiple of 10 -> 100; l = 1, m = 100 -> 10 l
        MaxCase{ "value_95", 95, true, 100, 10 },
        // step 1, q = 27 stays (below 30); l = 1, m = 27 -> 2 l
        MaxCase{ "value_27", 27, true, 27, 2 },
        // step 10, q = 41.2 -> 42 (even); l = 10, m = 42 -> 5 l
        MaxCase{ "value_412", 412, true, 420, 50 },
        // step 0.1, q = 93 -> multiple of 10 -> 100 -> 10; d = 10: l = 0.1, m = 100 -> 10 l
        MaxCase{ "value_9_3", 9.3, true, 10, 1 },
        // step 0.1, q = 27 exactly (2.7 / 0.1 is not a whole double): 2.7; l = 0.1, m = 27 -> 2 l
        MaxCase{ "value_2_7_on_its_step", 2.7, true, 2.7, 0.2 },
        // step 1, q = 56 -> multiple of 5 -> 60; l = 1, m = 60 -> 5 l
        MaxCase{ "value_56", 56, true, 60, 5 },
        // step 1000, q = 99.999 -> 100 -> multiple of 20 -> 100 000; l = 1000, m = 100 -> 10 l
        MaxCase{ "value_99999", 99999, true, 100000, 10000 },
        // step 10 000, q = 12.3 -> 13; l = 10 000, m = 13 -> 2 l
        MaxCase{ "value_123456", 123456, true, 130000, 20000 },
        // step 10, q = 15 -> 150; l = 10, m = 15 -> 2 l
        MaxCase{ "value_150", 150, true, 150, 20 },
        MaxCase{ "no_series", 500, false, 0, 0 },
        MaxCase{ "series_without_points", 0, true, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct IncCase {
    const char* name;
    bool log;
    double max, min, increment;
};

class AxisIncrementTable : public ::testing::TestWithParam<IncCase> {};

TEST_P(AxisIncrementTable, Increment)
{
    const IncCase& c = GetParam();
    EXPECT_NEAR(chart::AxisIncrement(c.log, c.max, c.min), c.increment, 1e-9 * c.increment);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AxisIncrementTable,
    ::testing::Values(
        // linear: m = 10 exactly gives d / 10
        IncCase{ "linear_m_10_exactly", false, 1, 0, 0.1 },
        IncCase{ "linear_m_below_10", false, 0.5, 0, 0.1 },     // l 0.1, m 5
        IncCase{ "linear_m_30", false, 30, 0, 2 },              // l 1, m 30 -> 2 l
        IncCase{ "linear_m_70", false, 700, 0, 50 },            // l 10, m 70 -> 5 l
        IncCase{ "linear_m_71", false, 710, 0, 100 },           // l 10, m 71 -> 10 l
        IncCase{ "linear_with_minimum", false, 1200, 200, 100 }, // d 1000: l 10, m 100 -> 10 l
        // logarithmic: d -> l, m = d / l -> factor
        IncCase{ "log_d_1", true, 1, 0, 0.2 },                  // l 0.1, m 10 -> f 2
        IncCase{ "log_d_0_5", true, 0.5, 0, 0.1 },              // l 0.1, m 5 -> f 1
        IncCase{ "log_m_7_5", true, 1.5, 0, 0.2 },              // l 0.2, m 7.5 -> f 1
        IncCase{ "log_m_15", true, 3, 0, 0.4 },                 // l 0.2, m 15 -> f 2
        IncCase{ "log_d_10", true, 10, 0, 1.2 },                // l 0.2, m 50 -> f 6
        IncCase{ "log_d_100", true, 100, 0, 12 },               // l 2, m 50 -> f 6
        IncCase{ "log_d_1000", true, 1000, 0, 120 },            // l 20, m 50 -> f 6
        IncCase{ "log_d_3600", true, 3600, 0, 600 },            // l 200, m 18 -> f 3
        IncCase{ "log_m_25", true, 5, 0, 0.6 },                 // l 0.2, m 25 -> f 3
        IncCase{ "log_m_35", true, 7, 0, 0.8 },                 // l 0.2, m 35 -> f 4
        IncCase{ "log_m_45", true, 9, 0, 1.0 },                 // l 0.2, m 45 -> f 5
        IncCase{ "log_d_1e6", true, 1e6, 0, 120000 },           // l 20 000, m 50 -> f 6
        IncCase{ "log_m_60", true, 1.2e6, 0, 160000 },          // l 20 000, m 60 -> f 8
        IncCase{ "log_m_100", true, 2e6, 0, 200000 }),          // l 20 000, m 100 -> f 10
    [](const auto& info) { return std::string(info.param.name); });

struct NiceCase {
    const char* name;
    bool up;
    double step, value, expected;
};

class NiceRounding : public ::testing::TestWithParam<NiceCase> {};

TEST_P(NiceRounding, ToAMultipleOfTheStep)
{
    const NiceCase& c = GetParam();
    const double r = c.up ? chart::RoundUpNice(c.step, c.value) : chart::RoundDownNice(c.step, c.value);
    EXPECT_NEAR(r, c.expected, 1e-9 * std::max(1.0, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NiceRounding,
    ::testing::Values(NiceCase{ "up_q_19_2", true, 1, 19.2, 20 },      // q 20 stays
                      NiceCase{ "up_q_7_6", true, 0.1, 7.6, 8 },       // q 76 -> 80
                      NiceCase{ "up_q_101", true, 10, 1001, 1200 },    // q 100.1 -> 101 -> multiple of 20: 120
                      NiceCase{ "down_q_34_5", false, 100, 3450, 3400 }, // q 34 (even)
                      NiceCase{ "down_q_57", false, 1, 57, 55 },       // q 57 -> 55
                      NiceCase{ "down_q_123", false, 10, 1234, 1200 }, // q 123 -> 120
                      NiceCase{ "down_q_0_0x", false, 0.1, 0.05, 0 }), // q 0
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartLogAxis, LowerEndSpansOneToThreeDecades)
{
    struct Row {
        double max, smallest, lower;
    };
    const Row rows[] = {
        { 3600, 0, 100 },   // no value: two decades below 10 000
        { 1000, 0, 10 },    // 1000 is its own power of ten
        { 420, 0, 10 },
        { 9.3, 0, 0.1 },
        { 0, 5, 0 },        // no axis
        { 3600, 50, 10 },   // the decade of the smallest value
        { 3600, 250, 100 },
        { 3600, 2000, 1000 }, // at least one decade below 10 000
        { 3600, 3, 10 },    // at most three decades below 10 000
        { 1300, 0.4, 10 },
    };
    for (const Row& r : rows)
        EXPECT_NEAR(chart::LogLowerEnd(r.max, r.smallest), r.lower, 1e-12 * std::max(1.0, r.lower))
            << r.max << " " << r.smallest;
    chart::TChartAxis a;
    a.Max = 3600;
    a.SmallestPositive = 50;
    EXPECT_DOUBLE_EQ(a.ShownMin(), 0.0) << "a linear axis starts at its minimum";
    a.Logarithmic = true;
    EXPECT_DOUBLE_EQ(a.ShownMin(), 10.0);
}

struct CutCase {
    const char* name;
    int last;
    std::set<int> passing;
    std::vector<int> drawn;
};

class CurveCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CurveCut, FirstRunInsideWithOnePointOnEachSide)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(chart::CutRun(c.last, [&](int i) { return c.passing.count(i) > 0; }), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurveCut,
    ::testing::Values(CutCase{ "all_pass", 4, { 0, 1, 2, 3, 4 }, { 0, 1, 2, 3, 4 } },
                      CutCase{ "none_pass", 4, {}, {} },
                      CutCase{ "run_in_the_middle", 6, { 2, 3 }, { 1, 2, 3, 4 } },
                      CutCase{ "run_from_index_0", 5, { 0, 1 }, { 0, 1, 2 } },
                      CutCase{ "run_to_the_end", 5, { 3, 4, 5 }, { 2, 3, 4, 5 } },
                      CutCase{ "second_run_ignored", 6, { 1, 4, 5 }, { 0, 1, 2 } },
                      CutCase{ "single_point_curve", 0, { 0 }, { 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartParabolas, LimitParabolaStopsAtTheAxesAndSkipsPointsWithoutFlowOrPressure)
{
    // Through (120 m³/h, 300 Pa): k = 300 / 120² = 0.0208333, steps of 10 m³/h. With YMax 1100 the
    // parabola may rise to 1320 Pa: x = 250 gives 1302.08 (kept), x = 260 gives 1408.3 (stop).
    const auto p = chart::LimitParabola(120, 300, 600, 1100);
    ASSERT_EQ(p.size(), 26u);
    EXPECT_DOUBLE_EQ(p.front().x(), 0.0);
    EXPECT_DOUBLE_EQ(p.front().y(), 0.0);
    EXPECT_NEAR(p.back().x(), 250.0, 1e-9);
    EXPECT_NEAR(p.back().y(), 1302.0833333, 1e-6);
    EXPECT_NEAR(p[12].y(), 300.0, 1e-9) << "the 12th step reaches the defining point";
    // Through (120, 30) with XMax 100: the flow axis ends it at x = 100 (11 points, y 20.83).
    const auto q = chart::LimitParabola(120, 30, 100, 1000);
    ASSERT_EQ(q.size(), 11u);
    EXPECT_NEAR(q.back().y(), 20.8333333, 1e-6);

    EXPECT_TRUE(chart::LimitParabola(0, 300, 600, 1100).empty()) << "flow 0 defines no parabola";
    EXPECT_TRUE(chart::LimitParabola(120, 0, 600, 1100).empty()) << "pressure 0 defines none";
    EXPECT_TRUE(chart::LimitParabola(120, 300, 0, 1100).empty()) << "no flow axis";
    EXPECT_TRUE(chart::LimitParabola(120, 300, 600, 0).empty()) << "no pressure axis";
}

TEST(ChartParabolas, SystemParabolaGuardsItsStepAndCapsItsPoints)
{
    // k = 0.002 up to X = 270 in 27 steps of 10: x = 0 .. 270 (<= 271), y(270) = 0.002 · 72 900.
    const auto p = chart::SystemParabola(0.002, 270, 27);
    ASSERT_EQ(p.size(), 28u);
    EXPECT_NEAR(p.back().x(), 270.0, 1e-9);
    EXPECT_NEAR(p.back().y(), 145.8, 1e-9);
    EXPECT_TRUE(chart::SystemParabola(1e7, 270, 27).empty()) << "a point at zero airflow";
    EXPECT_TRUE(chart::SystemParabola(0.0, 270, 27).empty());
    EXPECT_TRUE(chart::SystemParabola(0.002, 0.0, 27).empty()) << "no airflow";
    EXPECT_TRUE(chart::SystemParabola(0.002, 270, 0).empty()) << "no step";
    // A tiny step would loop for long: the points are capped.
    EXPECT_EQ(chart::SystemParabola(0.002, 1e6, 100000000).size(), static_cast<size_t>(chart::kMaxParabolaPoints) + 1);
}

TEST(ChartNoise, MarkRadiusWidensForThreeDigitLevels)
{
    struct Row {
        const char* name;
        std::vector<double> levels;
        int radius;
    };
    const Row rows[] = {
        { "99.4 rounds to 99", { 99.4 }, 8 },
        { "99.5 rounds half to even: 100", { 99.5 }, 10 },
        { "98.5 rounds to 98", { 98.5 }, 8 },
        { "one loud point widens all", { 60.2, 71.0, 100.2 }, 10 },
        { "no levels", {}, 8 },
    };
    for (const Row& r : rows)
        EXPECT_EQ(chart::NoiseMarkRadius(r.levels), r.radius) << r.name;
    EXPECT_EQ(chart::NoiseLevelText(99.5), 100);
    EXPECT_EQ(chart::NoiseLevelText(98.5), 98);
    EXPECT_EQ(chart::NoiseLevelText(57.6), 58);
}

} // namespace
