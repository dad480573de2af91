// Dimensionless characteristic: standard speed lines, normalising the catalogue's speed lines,
// copying.
#include "curves/DLData.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

namespace {

std::vector<double> lines(const TDLData& d)
{
    std::vector<double> out;
    for (int i = 0; i < d.Len(); ++i)
        out.push_back(d.Items(i));
    return out;
}

// Independent form of the standard line: nearbyint in the default rounding mode rounds halves to even.
double oracleStep(int i, int n, double maxN)
{
    const double s = std::nearbyint(std::nearbyint(0.4 * maxN) / 100.0) * 100.0;
    if (i == n)
        return std::nearbyint(maxN);
    return std::nearbyint((s + (i - 1) * (maxN - s) / (n - 1)) / 100.0) * 100.0;
}

} // namespace

TEST(DLData, StandardSpeedLines)
{
    struct Case {
        double maxN;
        std::vector<double> expected;
    };
    // 2850: first 0.4 * 2850 = 1140 -> 1100, step 437.5; 1125: 450 -> 4.5 -> 400, step 181.25;
    // 1375: 550 -> 5.5 -> 600, step 193.75.
    const std::vector<Case> cases = {{2850, {1100, 1500, 2000, 2400, 2850}},
                                     {1125, {400, 600, 800, 900, 1125}},
                                     {1375, {600, 800, 1000, 1200, 1375}}};
    for (const Case& c : cases) {
        TDLData d;
        d.fmaxN = c.maxN;
        d.SetStdCurves();
        EXPECT_EQ(lines(d), c.expected) << c.maxN;
    }

    // The oracle's nearbyint follows the current rounding mode, so this assert keeps the
    // comparison tied to round-half-to-even.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    // Steps of 12.5 produce many exact halves, both for the hundreds (1125 gives 4.5) and for the
    // top line (112.5), so the tie rounding is exercised.
    for (double maxN = 100.0; maxN <= 6000.0; maxN += 12.5)
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(StdSpeedStep(i, 5, maxN), int(oracleStep(i, 5, maxN))) << maxN << " line " << i;

    // One line only is the highest speed (no division by zero); no number, no line.
    EXPECT_EQ(StdSpeedStep(1, 1, 2850.0), 2850);
    // A NaN highest speed yields 0 rather than an undefined conversion.
    EXPECT_EQ(StdSpeedStep(1, 5, std::nan("")), 0);
}

TEST(DLData, CheckCurves)
{
    struct Case {
        const char* name;
        std::vector<double> in;
        double minN, maxN;
        TminNOpt opt;
        std::vector<double> out;
        double minNAfter;
    };
    // The expected results show the rules. Lines below 1 are dropped, and lines above maxN become
    // maxN with duplicates merged (3000 and 3200 give one 2800). A line below minN either lowers
    // minN, is raised to minN, or is kept without touching minN, depending on the option. The
    // stored order is not sorted. With no usable line the standard lines replace them, and with
    // maxN 0 no lines remain.
    const std::vector<Case> cases = {
        {"lower minN", {0.5, 900, 1400, 3000, 3200}, 1000, 2800, mnoChangeminN, {900, 1400, 2800}, 900},
        {"raise line", {0.5, 900, 1400, 3000, 3200}, 1000, 2800, mnoChangeItem, {1000, 1400, 2800}, 1000},
        {"ignore", {0.5, 900, 1400, 3000, 3200}, 1000, 2800, mnoIgnore, {900, 1400, 2800}, 1000},
        {"stored order kept", {3000, 900}, 500, 2800, mnoChangeminN, {2800, 900}, 500},
        {"smallest line lowers minN", {950, 800, 990}, 1000, 2800, mnoChangeminN, {950, 800, 990}, 800},
        {"no usable line: standard lines", {0, 1, 1}, 0, 2850, mnoChangeminN, {1100, 1500, 2000, 2400, 2850}, 0},
        {"no highest speed: no lines", {900, 1400}, 0, 0, mnoChangeminN, {}, 0},
    };
    for (const Case& c : cases) {
        TDLData d;
        d.SetCustomCurves(c.in);
        d.fminN = c.minN;
        d.fmaxN = c.maxN;
        d.CheckCurves(c.opt);
        EXPECT_EQ(lines(d), c.out) << c.name;
        EXPECT_DOUBLE_EQ(d.minN(), c.minNAfter) << c.name;
    }
}

TEST(DLData, LinesAssignAndClear)
{
    TDLData d;
    d.SetLen(2);
    d.SetItems(1, 1450.0);
    d.SetLen(3);
    // Growing keeps existing values and fills the new slots with zeros.
    EXPECT_EQ(lines(d), (std::vector<double>{0, 1450, 0}));
    // An index equal to Len is out of range and throws, as does a negative length.
    EXPECT_THROW(d.Items(3), ECurveError);
    EXPECT_THROW(d.SetLen(-1), ECurveError);
    d.SetPwrLen(1);
    d.SetPwrItems(0, TPowerItem{0.75, 3000, 400});
    EXPECT_DOUBLE_EQ(d.PwrItems(0).maxAF, 3000.0);
    EXPECT_THROW(d.PwrItems(1), ECurveError);
    TPowerItem item = d.PwrItems(0);
    item.Clear();
    EXPECT_DOUBLE_EQ(item.P, 0.0);
    item.Assign(d.PwrItems(0));
    EXPECT_DOUBLE_EQ(item.maxDP, 400.0);

    d.fdRad = 450;
    d.fminN = 700;
    d.fmaxN = 2900;
    d.fPmin = 0.1;
    d.fPmax = 5.5;
    d.fxFact0 = 0.9;
    d.fxFact1 = 1e-4;
    d.fxFact2 = 1e-8;
    d.fnLwA = 85;
    d.DLCurve.CurveParameter = 2900;
    d.DLCurve.pres.AddPoint(TVertex{0.0f, 0.5f});
    d.DLCurve.pres.AddPoint(TVertex{0.2f, 0.0f});

    TDLData copy;
    // The target starts with more lines and power items than the source, so Assign must replace
    // the sizes, not merge: afterwards PwrLen is 1.
    copy.SetLen(7);
    copy.SetPwrLen(4);
    copy.Assign(d);
    EXPECT_EQ(lines(copy), lines(d));
    EXPECT_EQ(copy.PwrLen(), 1);
    EXPECT_DOUBLE_EQ(copy.dRad(), 450.0);
    EXPECT_DOUBLE_EQ(copy.minN(), 700.0);
    EXPECT_DOUBLE_EQ(copy.maxN(), 2900.0);
    EXPECT_DOUBLE_EQ(copy.fPmin, 0.1);
    EXPECT_DOUBLE_EQ(copy.Pmax(), 5.5);
    EXPECT_DOUBLE_EQ(copy.xFact0(), 0.9);
    EXPECT_DOUBLE_EQ(copy.xFact1(), 1e-4);
    EXPECT_DOUBLE_EQ(copy.xFact2(), 1e-8);
    EXPECT_DOUBLE_EQ(copy.nLwA(), 85.0);
    EXPECT_DOUBLE_EQ(copy.DLCurve.CurveParameter, 2900.0);
    EXPECT_EQ(copy.DLCurve.pres.NumberOfPoints(), 2);

    // Clear resets the lines, the power items, the scalar fields and the curve's points alike.
    copy.Clear();
    EXPECT_EQ(copy.Len(), 0);
    EXPECT_EQ(copy.PwrLen(), 0);
    EXPECT_DOUBLE_EQ(copy.maxN(), 0.0);
    EXPECT_DOUBLE_EQ(copy.fPmin, 0.0);
    EXPECT_EQ(copy.DLCurve.pres.NumberOfPoints(), 0);
}
