// The test of a duty against defined areas: limit parabolas, permitted and forbidden fields, the
// half-open edge rule, concave fields, and the kinds of area that are never tested.
#include "fancomp/DefAreas.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Appends a fresh area through AddItem and fills the fields that CheckOP reads. The initializer
// list replaces the point list whole. The pointer is returned so that a test can set further
// fields on the stored item.
TDefArea* addArea(TDefAreas& areas, const char* variante, const char* definition, std::initializer_list<TDefPoint> points,
    const char* typ = "")
{
    TDefArea* a = areas.AddItem();
    a->Variante = QString::fromUtf8(variante);
    a->Definition = QString::fromUtf8(definition);
    a->FieldTyp = QString::fromUtf8(typ);
    a->Points = points;
    return a;
}

// One duty to test, given in m³/h and Pa, with the verdict CheckOP must give and the name printed
// when it fails.
struct DutyCase {
    const char* name;
    double vol_m3h;
    double dp_pa;
    bool allowed;
};

// Always checks in usMetric, so the duty and the points are compared as written. onlyBP is passed
// through unchanged.
void expectCases(const TDefAreas& areas, const std::vector<DutyCase>& cases, bool onlyBP = false)
{
    for (const DutyCase& c : cases)
        EXPECT_EQ(areas.CheckOP(c.vol_m3h, c.dp_pa, usMetric, onlyBP), c.allowed) << c.name;
}

// A FREE field is not a restriction. (5, 2) lies inside its triangle and (500, 100) lies outside,
// and both are allowed.
TEST(DefAreasCheck, EmptyListAndFreeFieldsAllowEverything)
{
    TDefAreas areas;
    EXPECT_TRUE(areas.CheckOP(500, 100, usMetric, false));
    addArea(areas, "FIELD", "FREE", { { 0, 0 }, { 10, 0 }, { 10, 10 } });
    addArea(areas, "FIELD", "INC", {}); // no points: not tested
    EXPECT_TRUE(areas.CheckOP(500, 100, usMetric, false));
    EXPECT_TRUE(areas.CheckOP(5, 2, usMetric, false));
}

// A duty's k = dp / vol² is compared with kb, and a LEFT limit refuses any k above kb. For
// example, 500 m³/h at 100 Pa gives 4e-4 > 1e-4 and is refused. Zero flow is treated as k = 2000,
// which always lies above this kb.
TEST(DefAreasCheck, LeftLimitParabola)
{
    // Limit through (1000 m³/h, 100 Pa): kb = 100 / 1000² = 1e-4.
    TDefAreas areas;
    addArea(areas, "BP", "LEFT", { { 1000, 100 }, { 5000, 9999 } });
    expectCases(areas, {
        { "steeper parabola, k = 100/500² = 4e-4", 500, 100, false },
        { "flatter parabola, k = 100/2000² = 2.5e-5", 2000, 100, true },
        { "on the limit, k = kb", 2000, 400, true },
        { "zero flow counts as k = 2000", 0, 100, false },
        { "zero flow and pressure also k = 2000", 0, 0, false },
    });
}

// A RIGHT limit refuses k below kb. The zero-flow duty's k = 2000 lies above kb = 1e-4, so it
// passes.
TEST(DefAreasCheck, RightLimitParabola)
{
    TDefAreas areas;
    addArea(areas, "BP", "RIGHT", { { 1000, 100 } });
    expectCases(areas, {
        { "left of it", 500, 100, true },
        { "right of it", 2000, 100, false },
        { "on it", 2000, 400, true },
        { "zero flow", 0, 100, true },
    });
}

// A first point with zero or negative flow or pressure gives no kb, so these limits refuse
// nothing. For instance, (1, 1000) has k = 1000, which a valid LEFT limit with kb = 1e-4 would
// refuse.
TEST(DefAreasCheck, LimitParabolaWithoutPositiveFirstPointIsIgnored)
{
    TDefAreas areas;
    addArea(areas, "BP", "LEFT", { { 0, 100 } });
    addArea(areas, "BP", "LEFT", { { 1000, 0 } });
    addArea(areas, "BP", "RIGHT", { { -5, 100 } });
    EXPECT_TRUE(areas.CheckOP(1, 1000, usMetric, false));
    EXPECT_TRUE(areas.CheckOP(5000, 1, usMetric, false));
}

// The crossing rule counts a bottom edge as inside and a top edge as outside. On vertical edges a
// crossing at the duty's own flow counts as lying left of it. At x = 2000 both the left and the
// right edge count, so the count is even and the duty is outside.
TEST(DefAreasCheck, IncludedSquareIsHalfOpen)
{
    TDefAreas areas;
    addArea(areas, "FIELD", "INC", { { 1000, 100 }, { 2000, 100 }, { 2000, 200 }, { 1000, 200 } });
    expectCases(areas, {
        { "inside", 1500, 150, true },
        { "lower edge counts as inside", 1500, 100, true },
        { "upper edge counts as outside", 1500, 200, false },
        { "left edge: its crossing lies at the duty's flow and counts left", 1000, 150, true },
        { "right edge: both crossings count left", 2000, 150, false },
        { "right of the field", 2500, 150, false },
        { "below the field", 1500, 50, false },
    });
}

TEST(DefAreasCheck, ExcludedField)
{
    TDefAreas areas;
    addArea(areas, "FIELD", "EXC", { { 0, 800 }, { 300, 800 }, { 300, 1200 }, { 0, 1200 } });
    expectCases(areas, {
        { "inside the forbidden corner", 150, 1000, false },
        { "outside it", 500, 1000, true },
    });
}

// The crossings handle a concave outline without splitting it. A ray through the notch meets edges
// an even number of times.
TEST(DefAreasCheck, ConcaveLShapedField)
{
    // (0,0)-(2000,0)-(2000,500)-(1000,500)-(1000,1000)-(0,1000): the notch is the upper right.
    TDefAreas areas;
    addArea(areas, "FIELD", "INC",
        { { 0, 0 }, { 2000, 0 }, { 2000, 500 }, { 1000, 500 }, { 1000, 1000 }, { 0, 1000 } });
    expectCases(areas, {
        { "in the notch", 1500, 800, false },
        { "upper arm", 500, 800, true },
        { "lower arm", 1500, 300, true },
        { "corner of both arms", 500, 300, true },
        { "above everything", 500, 1200, false },
    });
}

// Three different things stop a field from being tested: a field type of "ErP", a definition other
// than INC/EXC, and a variant of "LINE". (500, 500) lies outside every square and is still
// allowed.
TEST(DefAreasCheck, FieldsThatNeverRefuse)
{
    TDefAreas areas;
    addArea(areas, "FIELD", "INC", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, "ErP");
    addArea(areas, "FIELD", "MAYBE", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    addArea(areas, "LINE", "INC", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    EXPECT_TRUE(areas.CheckOP(500, 500, usMetric, false));
    EXPECT_TRUE(areas.CheckOP(5, 5, usMetric, false));
}

// With onlyBP set, the field is skipped and only the parabola decides. (2000, 100) passes the
// limit but fails the field.
TEST(DefAreasCheck, OnlyBPTestsOnlyTheParabolas)
{
    TDefAreas areas;
    addArea(areas, "FIELD", "INC", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    addArea(areas, "BP", "LEFT", { { 1000, 100 } });
    EXPECT_FALSE(areas.CheckOP(2000, 100, usMetric, false)) << "outside the field";
    EXPECT_TRUE(areas.CheckOP(2000, 100, usMetric, true));
    EXPECT_FALSE(areas.CheckOP(500, 100, usMetric, true)) << "left of the limit";
}

TEST(DefAreasCheck, DutyAndPointsAreComparedInCubicMetresPerHourAndPascal)
{
    // A LEFT limit through (0.1 m³/h, 100 Pa) has kb = 1e4, above the k = 2000 of a zero-flow duty,
    // so that duty is allowed. Held in cfm and inWG the same limit reads (0.0589, 0.4019), whose
    // quotient without conversion would be 116 < 2000 and refuse it.
    TDefAreas areas;
    addArea(areas, "BP", "LEFT", { { 0.1 / 1.6990092, 100 / 248.84 } });
    // A zero-flow duty gets k = 2000, which is below this limit's kb = 1e4, so it is allowed.
    EXPECT_TRUE(areas.CheckOP(0, 1, usImperial, false));
    EXPECT_TRUE(areas.CheckOP(0.2 / 1.6990092, 100 / 248.84, usImperial, false));
    // Converted, this duty is 0.05 m³/h at 100 Pa, so k = 100 / 0.0025 = 4e4 > 1e4 and it is
    // refused.
    EXPECT_FALSE(areas.CheckOP(0.05 / 1.6990092, 100 / 248.84, usImperial, false));
}

TEST(DefAreasCheck, PointInPolygonClosesAnOpenPolygon)
{
    // The square without its closing point: the edge from the last point back to the first is
    // tested as well.
    const std::vector<TDefPoint> open = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // The second argument is the index of the last point to use. The edge from that point back to
    // point 0 is always tested.
    EXPECT_TRUE(PointInPolygon(open, 3, { 5, 5 }));
    EXPECT_FALSE(PointInPolygon(open, 3, { 15, 5 }));
    const std::vector<TDefPoint> closed = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
    EXPECT_TRUE(PointInPolygon(closed, 4, { 5, 5 }));
    EXPECT_FALSE(PointInPolygon(closed, 4, { -1, 5 }));
    // Last = 7 lies beyond the five points given, and the result is false instead of a hit.
    EXPECT_FALSE(PointInPolygon(closed, 7, { 5, 5 })) << "Last beyond the points";
}

TEST(DefAreasList, AssignAppendsCopies)
{
    TDefAreas source;
    TDefArea* a = addArea(source, "BP", "LEFT", { { 1000, 100 } });
    a->FieldNo = 3;
    a->FieldLabel = QStringLiteral("Instabil");
    a->LabelSize = 11;
    a->Info = QStringLiteral("x");
    TDefAreas target;
    addArea(target, "FIELD", "FREE", { { 1, 1 } });
    // Assign deep-copies each source area and appends it after the areas the target already holds.
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2) << "the target is not emptied first";
    const TDefArea& copy = *target.GetItem(1);
    EXPECT_NE(&copy, a);
    EXPECT_EQ(copy.FieldNo, 3);
    EXPECT_EQ(copy.Variante, QStringLiteral("BP"));
    EXPECT_EQ(copy.FieldLabel, QStringLiteral("Instabil"));
    EXPECT_EQ(copy.LabelSize, 11);
    EXPECT_EQ(copy.Info, QStringLiteral("x"));
    ASSERT_EQ(copy.Points.size(), 1u);
    a->Points[0].vol = 5;
    EXPECT_DOUBLE_EQ(copy.Points[0].vol, 1000.0) << "points are copied, not shared";

    // Self-assignment copies only the two areas present at the start, so the count goes from 2 to
    // 4 and does not grow without end.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 4) << "assigning a list to itself appends each area once";

    TDefArea cleared;
    cleared.Assign(copy);
    // Clear empties the points and strings and sets LabelSize back to kDefaultLabelSize, not to
    // zero.
    cleared.Clear();
    EXPECT_EQ(cleared.LabelSize, TDefArea::kDefaultLabelSize);
    EXPECT_TRUE(cleared.Points.empty());
    EXPECT_TRUE(cleared.Variante.isEmpty());
}

} // namespace
