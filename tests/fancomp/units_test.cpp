// Unit conversions, curve colours and the synchronous speed rule.
#include "fancomp/KesvanUnits.h"
#include "fancomp/Kesvan_Comp.h"

#include <gtest/gtest.h>

namespace {

TEST(Units, FlowAndPressureFactors)
{
    EXPECT_DOUBLE_EQ(VolumeFlowToM3h(usImperial, 1000), 1699.0092);
    EXPECT_DOUBLE_EQ(VolumeFlowToM3h(uslsPA, 10), 36.0);
    EXPECT_DOUBLE_EQ(VolumeFlowToM3h(usmsPa, 2), 7200.0);
    EXPECT_DOUBLE_EQ(VolumeFlowToM3h(usMetric, 5), 5.0);
    EXPECT_DOUBLE_EQ(VolumeFlowToM3h(static_cast<TUnitSystem>(7), 5), 5.0);
    EXPECT_DOUBLE_EQ(PressureToPa(usImperial, 2), 497.68);
    EXPECT_DOUBLE_EQ(PressureToPa(uslsPA, 100), 100.0);
    EXPECT_DOUBLE_EQ(PressureToPa(usmsPa, 100), 100.0);
}

TEST(Units, LengthsInchAndMillimetre)
{
    EXPECT_DOUBLE_EQ(InchToMM(-1, 10), 254.0);
    EXPECT_DOUBLE_EQ(LengthToMM(gsinch, 10), 254.0);
    EXPECT_DOUBLE_EQ(LengthToMM(gsmm, 10), 10.0);
    EXPECT_DOUBLE_EQ(MMToInch(3, 1200), 47.2); // 47.244 inch to 3 significant digits
    EXPECT_DOUBLE_EQ(MMToInch(-1, 254), 10.0);
    EXPECT_DOUBLE_EQ(InchToMM(2, 1.234), 31.0); // 31.3436 mm
    for (double mm : { 0.5, 12.7, 400.0, 1234.5678 }) {
        EXPECT_NEAR(InchToMM(-1, MMToInch(-1, mm)), mm, 1e-12 * mm) << mm;
    }
}

// The same physical point in each unit system, converted by the component's factors and by the
// free routines, must come back to the value it started from.
TEST(Units, ComponentFactorsMatchTheFreeRoutines)
{
    TKesvan k;
    for (TUnitSystem us : { usMetric, usImperial, uslsPA, usmsPa }) {
        k.SetUnitSystem(us);
        for (double v : { 0.25, 1.0, 1234.5 }) {
            EXPECT_NEAR(k.VolToUnit(VolumeFlowToM3h(us, v)), v, 1e-12 * v) << int(us);
            EXPECT_NEAR(k.DpToUnit(PressureToPa(us, v)), v, 1e-12 * v) << int(us);
        }
    }
}

TEST(Units, CurveColours)
{
    const int expected[] = { 16711680, 255, 32768, 32896, 8421376, 8388736, 128, 16776960, 16711935 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(CurveColorByIndex(i), expected[i]) << i;
    EXPECT_EQ(CurveColorByIndex(9), 0);
    EXPECT_EQ(CurveColorByIndex(-1), 0);
}

struct SyncCase {
    const char* name;
    const char* poles;
    double f;
    double expected;
};

class SynchronousSpeedRule : public ::testing::TestWithParam<SyncCase> { };

TEST_P(SynchronousSpeedRule, ByPoleText)
{
    const SyncCase& c = GetParam();
    EXPECT_DOUBLE_EQ(SynchronousSpeed(QString::fromUtf8(c.poles), c.f), c.expected);
}

// n_sync = 120 f / p; the text rule reads substrings, so "24" counts as two poles, "16" as six and
// "10" matches nothing.
INSTANTIATE_TEST_SUITE_P(Table, SynchronousSpeedRule,
    ::testing::Values(SyncCase { "four_poles_50Hz", "4", 50, 1500 }, SyncCase { "two_poles_60Hz", "2", 60, 3600 },
        SyncCase { "twelve_poles_50Hz", "12", 50, 500 }, SyncCase { "pole_changing_4_6", "4/6", 50, 1500 },
        SyncCase { "six_poles", "6", 50, 1000 }, SyncCase { "eight_poles", "8", 60, 900 },
        SyncCase { "text_24_reads_as_two", "24", 50, 3000 }, SyncCase { "text_16_reads_as_six", "16", 50, 1000 },
        SyncCase { "text_10_matches_nothing", "10", 50, 0 }, SyncCase { "no_frequency", "4", 0, 0 },
        SyncCase { "empty_text", "", 50, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
