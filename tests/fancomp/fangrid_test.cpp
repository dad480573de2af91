// Fan-grid arithmetic: fans in a row of free space, raster counts, custom grid entries.
#include "fancomp/FanGrid.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One FanCountInSpace call with its expected result. maxCount 0 sets no limit, so
// "three_fit_no_limit" gives 3 while a limit of 2 cuts the same space to 2. The lengths share the
// unit of free, and expected is the largest count whose need fits.
struct CountCase {
    const char* name;
    int maxCount;
    double extVent, bottomRail, topRail, strut, fanSpace, free;
    int expected;
};

class FanCount : public ::testing::TestWithParam<CountCase> { };

// The arguments go in the struct's field order, which must match the order FanCountInSpace takes
// them.
TEST_P(FanCount, LargestCountThatFits)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(FanCountInSpace(c.maxCount, c.extVent, c.bottomRail, c.topRail, c.strut, c.fanSpace, c.free), c.expected);
}

// Free spaces with no finite value: the cases expect 0 fans for both, not an endless or undefined
// count.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// need(k) = k·(space + 2·strut) + rails + max(⌈k/2⌉, 1)·(2·strut + ext), worked by hand per row.
INSTANTIATE_TEST_SUITE_P(FanGrid, FanCount,
    ::testing::Values(
        // need(1) = 640 + 40 = 680, need(2) = 1280 + 40 = 1320
        CountCase { "one_fan_in_1300", 0, 0, 0, 0, 20, 600, 1300, 1 },
        CountCase { "two_fans_in_1320", 0, 0, 0, 0, 20, 600, 1320, 2 },
        // need(3) = 1920 + 2·40 = 2000
        CountCase { "three_fit_no_limit", 0, 0, 0, 0, 20, 600, 2000, 3 },
        CountCase { "three_fit_limit_two", 2, 0, 0, 0, 20, 600, 2000, 2 },
        CountCase { "limit_above_room", 5, 0, 0, 0, 20, 600, 2000, 3 },
        // rails 80, ext 100: need(1) = 640 + 80 + 140 = 860, need(2) = 1500, need(3) = 1920 + 80 + 280 = 2280
        CountCase { "rails_and_ventilation_2279", 0, 100, 50, 30, 20, 600, 2279, 2 },
        CountCase { "rails_and_ventilation_2280", 0, 100, 50, 30, 20, 600, 2280, 3 },
        CountCase { "not_even_one", 0, 100, 50, 30, 20, 600, 859, 0 },
        // vertical use: no strut, rails 60 + 60: need(3) = 2160 + 120 = 2280
        CountCase { "vertical_three", 5, 0, 60, 60, 0, 720, 2300, 3 },
        CountCase { "no_fan_space", 0, 0, 0, 0, 20, 0, 5000, 0 },
        CountCase { "negative_fan_space", 0, 0, 0, 0, 20, -600, 5000, 0 },
        // space + 2·strut <= 0: every further fan would need no room
        CountCase { "struts_eat_the_fan", 0, 0, 0, 0, -300, 600, 5000, 0 },
        CountCase { "free_not_a_number", 0, 0, 0, 0, 20, 600, kNaN, 0 },
        CountCase { "free_infinite", 0, 0, 0, 0, 20, 600, kInf, 0 },
        // need(k) = k: a billion fans, found without trying each
        CountCase { "huge_free_space", 0, 0, 0, 0, 0, 1, 1e9, 1000000000 }),
    [](const auto& info) { return std::string(info.param.name); });

// A raster string such as "3x2" with the horizontal and vertical counts expected from it.
struct RasterCase {
    const char* name;
    const char* raster;
    int hori;
    int vert;
};

class Raster : public ::testing::TestWithParam<RasterCase> { };

// Both counts come from the same string. Only a lowercase x splits it, a part that is not a number
// gives 0, and a second x voids the vertical count ("3x2x1" gives 3 and 0).
TEST_P(Raster, CountsBeforeAndAfterTheFirstX)
{
    const RasterCase& c = GetParam();
    EXPECT_EQ(RasterHoriCount(QString::fromUtf8(c.raster)), c.hori);
    EXPECT_EQ(RasterVertCount(QString::fromUtf8(c.raster)), c.vert);
}

INSTANTIATE_TEST_SUITE_P(FanGrid, Raster,
    ::testing::Values(RasterCase { "three_by_two", "3x2", 3, 2 }, RasterCase { "empty", "", 0, 0 },
        RasterCase { "no_second_part", "3x", 3, 0 }, RasterCase { "upper_case_x_does_not_split", "3X2", 0, 0 },
        RasterCase { "only_a_number", "4", 4, 0 }, RasterCase { "second_x", "3x2x1", 3, 0 },
        RasterCase { "text", "axb", 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Add refuses a second entry for an impeller size already held and returns false. The first
// entry's values stay, so Item(0) still reads 3, 2 and true, not 4, 4 and false. Clear empties the
// list.
TEST(CustFanGrids, OneEntryPerImpellerSize)
{
    TCustFanGrids grids;
    EXPECT_TRUE(grids.Add(450, 3, 2, true));
    EXPECT_FALSE(grids.Add(450, 4, 4, false));
    EXPECT_TRUE(grids.Add(500, 2, 2, false));
    ASSERT_EQ(grids.Count(), 2);
    EXPECT_EQ(grids.Item(0).Hori, 3);
    EXPECT_EQ(grids.Item(0).Vert, 2);
    EXPECT_TRUE(grids.Item(0).CheckMech);
    grids.Clear();
    EXPECT_EQ(grids.Count(), 0);
}

} // namespace
