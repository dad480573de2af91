// Fan-grid kits: count formulas and the four kit calculations on the sample catalogue's grid
// "FWE 450-3EC" (category 9.1.2). The kit tables as the generator writes them:
//   series 9.1.2: maxWidth 2000 / 4000 / 8000 -> 2 rails (1500 / 3000 / 6000 mm) and 4 / 6 / 8 fillers
//   rail kit FG-RK: maxSize 1500 / 3000 / 6000 -> 1 rail of that length, 2 clamps
//   top kit FG-TK: oversize (-1, 150] -> TK_S: plate "C*X" (C 1); (150, 400] -> TK_L: plate "C*X"
//     (C 2), screws "C*(X+1)*(Y+1)" (C 1); basic TK_BASIS: 2 angles
//   side kit FG-SK: maxSize = fans stacked, oversize (-1, 300] -> SK_n: plate "C*Y" (C 1), screws
//     "c+y" (C 2); basic SK_BASIS: angle "x/2" (C 1); top closing FG-TSK: TSK_A: plate "max(x,y)",
//     2 angles
//   support rails of FWE 450-3EC: 1 from 3 fans stacked, 2 from 5
#include "fancomp/Accessories.h"
#include "fancomp/Kits.h"
#include "sample_holder.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct FormulaCase {
    const char* name;
    const char* formula;
    int c, x, y;
    int expected;
};

class KitFormula : public ::testing::TestWithParam<FormulaCase> { };

TEST_P(KitFormula, CountFromTheFormula)
{
    const FormulaCase& k = GetParam();
    EXPECT_EQ(EvalKitFormula(QString::fromUtf8(k.formula), k.c, k.x, k.y), k.expected);
}

INSTANTIATE_TEST_SUITE_P(Kits, KitFormula,
    ::testing::Values(FormulaCase { "empty_gives_count", "", 4, 9, 9, 4 },
        FormulaCase { "count_times_columns", "C*X", 2, 3, 0, 6 },
        FormulaCase { "half_rounded_up", "x/2", 0, 3, 0, 2 }, // 1.5
        FormulaCase { "lower_case_letters", "c+y", 1, 0, 5, 6 },
        FormulaCase { "function_name_broken_by_x", "max(x,1)", 1, 2, 3, 0 },
        FormulaCase { "brackets", "C*(X+1)*(Y+1)", 1, 2, 3, 12 }, FormulaCase { "negative_result", "-x", 1, 3, 0, -3 },
        FormulaCase { "parse_error", "(c+", 1, 1, 1, 0 }, FormulaCase { "division_by_zero", "c/y", 1, 1, 0, 0 },
        FormulaCase { "beyond_integer_range", "1e20", 1, 1, 1, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

/// The grid FWE 450-3EC in a wall of 2400 × 2300 mm: raster 2x3 (2 side by side, 3 stacked).
TFGKitInput fweGrid()
{
    TFGKitInput in;
    in.FreeWidth = 2400;
    in.FreeHeight = 2300;
    in.minWidth = 2300;
    in.minHeight = 2280;
    in.useTopRail = true;
    in.useBottomRail = true;
    in.MainCat = 9;
    in.SubCat = 1;
    in.SerieID = 2;
    in.vTyp = QStringLiteral("FWE 450-3EC");
    in.MotorID = 0;
    in.RHoriCount = 2;
    in.RVertCount = 3;
    return in;
}

struct Part {
    const char* artNo;
    double anzahl;
    int minCount;
    bool mustHave;
};

void expectParts(const TAccessoryList& list, int from, std::initializer_list<Part> parts)
{
    ASSERT_EQ(list.Count(), from + int(parts.size()));
    int i = from;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.artNo);
        const TAccessory* a = list.GetItem(i++);
        EXPECT_EQ(a->ArtNo, QString::fromUtf8(p.artNo));
        EXPECT_DOUBLE_EQ(a->Anzahl(), p.anzahl);
        EXPECT_EQ(a->Min_Count, p.minCount);
        EXPECT_EQ(a->MustHave, p.mustHave);
    }
}

class Kits : public ::testing::Test {
protected:
    void SetUp() override { com = samplehold::smallHolder(); }

    /// A placeholder accessory of the variant's list, read from the catalogue.
    TAccessory* placeholder(TAccessoryList& list, const char* artNo)
    {
        TAccessory* a = list.LoadSingleAcc(QString::fromUtf8(artNo));
        EXPECT_NE(a, nullptr) << artNo;
        return a;
    }

    std::unique_ptr<TWKADOCom> com;
};

TEST_F(Kits, SupportRailsOfTheMostFansNotAboveTheStack)
{
    TFGKitInput in = fweGrid();
    const struct {
        int vert;
        int rails;
    } rows[] = { { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 2 }, { 6, 2 } };
    for (const auto& r : rows) {
        in.RVertCount = r.vert;
        EXPECT_EQ(KitSupportRails(*com, in), r.rails) << r.vert;
    }
    in.MotorID = 12; // the rows belong to motor key 0
    EXPECT_EQ(KitSupportRails(*com, in), 0);
}

TEST_F(Kits, SeriesKitTakesTheSmallestFittingWidth)
{
    TAccessoryList list(com.get());
    list.AddItem()->ArtNo = QStringLiteral("FIRST");
    // 2400 mm -> width 4000: rails 3000 (count 2 per unit: top 2 + bottom 2 + 1 support rail 2 = 6)
    // and 6 fillers.
    CalcFGSeriesKit(*com, fweGrid(), list);
    expectParts(list, 1, { { "FG-RAIL-3000", 6, 2, true }, { "FG-FILL-50", 6, 6, true } });

    // No rails and 2 stacked (no support rails): the rail counts 0 and is not fixed.
    TAccessoryList bare(com.get());
    TFGKitInput in = fweGrid();
    in.useTopRail = in.useBottomRail = false;
    in.RVertCount = 2;
    in.FreeWidth = 2000; // exactly the smallest width
    CalcFGSeriesKit(*com, in, bare);
    expectParts(bare, 0, { { "FG-RAIL-1500", 0, 2, false }, { "FG-FILL-50", 4, 4, true } });

    for (double w : { 0.0, -5.0, 9000.0, std::numeric_limits<double>::quiet_NaN() }) {
        TAccessoryList none(com.get());
        in.FreeWidth = w;
        CalcFGSeriesKit(*com, in, none);
        EXPECT_EQ(none.Count(), 0) << w;
    }
}

TEST_F(Kits, RailPartWithThreeSupportRailsCountsTen)
{
    auto copy
        = samplehold::changedCopy({ "UPDATE FG_KitNeedSupport SET Rails=3 WHERE vtyp='FWE 450-3EC' AND VertCount=5" });
    auto changed = samplehold::holderOn(*copy);
    TFGKitInput in = fweGrid();
    in.RVertCount = 5;
    TAccessoryList list(changed.get());
    CalcFGSeriesKit(*changed, in, list);
    // Count 2: top rail 2 + bottom rail 2 + 3 support rails × 2 = 10.
    expectParts(list, 0, { { "FG-RAIL-3000", 10, 2, true }, { "FG-FILL-50", 6, 6, true } });
}

TEST_F(Kits, RailKitFillsThePlaceholder)
{
    TAccessoryList list(com.get());
    list.SetDiscount(5);
    TAccessory* rk = placeholder(list, "FG-RK");
    ASSERT_NE(rk, nullptr);
    CalcFGRailKit(*com, fweGrid(), rk);
    EXPECT_DOUBLE_EQ(rk->Anzahl(), 1.0);
    ASSERT_TRUE(rk->SubAccessories);
    EXPECT_DOUBLE_EQ(rk->SubAccessories->Discount(), 5.0);
    // Size 3000: 1 rail per unit × (top + bottom + 1 support rail) = 3; clamps stay 0.
    expectParts(*rk->SubAccessories, 0, { { "FG-RAIL-3000", 3, 1, true }, { "FG-CLAMP", 0, 2, false } });

    // Without rails the rail part counts 0 but is fixed.
    TFGKitInput in = fweGrid();
    in.useTopRail = in.useBottomRail = false;
    in.RVertCount = 1;
    CalcFGRailKit(*com, in, rk);
    expectParts(*rk->SubAccessories, 0, { { "FG-RAIL-3000", 0, 1, true }, { "FG-CLAMP", 0, 2, false } });

    // No kit for the width: the placeholder counts 0.
    TAccessory* wide = placeholder(list, "FG-RK");
    in.FreeWidth = 7000;
    CalcFGRailKit(*com, in, wide);
    EXPECT_DOUBLE_EQ(wide->Anzahl(), 0.0);
    EXPECT_EQ(wide->SubAccessories, nullptr);
    CalcFGRailKit(*com, in, nullptr); // nothing to do
}

TEST_F(Kits, TopKitByHeightOversize)
{
    TAccessoryList list(com.get());
    TAccessory* tk = placeholder(list, "FG-TK");
    ASSERT_NE(tk, nullptr);
    // Oversize 2300 - 2280 = 20 -> TK_S: 2 angles, plate C*X = 1 × 2.
    CalcFGTopKit(*com, fweGrid(), tk);
    EXPECT_DOUBLE_EQ(tk->Anzahl(), 1.0);
    ASSERT_TRUE(tk->SubAccessories);
    expectParts(*tk->SubAccessories, 0, { { "FG-ANGLE", 2, 2, true }, { "FG-PLATE-T", 2, 2, true } });

    // Oversize 200 -> TK_L: 2 angles, plate 2 × 2 = 4, screws 1 × 3 × 4 = 12.
    TFGKitInput in = fweGrid();
    in.minHeight = 2100;
    CalcFGTopKit(*com, in, tk);
    expectParts(*tk->SubAccessories, 0,
        { { "FG-ANGLE", 2, 2, true }, { "FG-PLATE-T", 4, 4, true }, { "FG-SCREW", 12, 12, true } });

    // Oversize 500: no kit row, no sub-list, the placeholder counts 0.
    TAccessory* fresh = placeholder(list, "FG-TK");
    in.minHeight = 1800;
    CalcFGTopKit(*com, in, fresh);
    EXPECT_EQ(fresh->SubAccessories, nullptr);
    EXPECT_DOUBLE_EQ(fresh->Anzahl(), 0.0);
}

TEST_F(Kits, SideKitWithItsTopClosing)
{
    TAccessoryList list(com.get());
    TAccessory* sk = placeholder(list, "FG-SK");
    ASSERT_NE(sk, nullptr);
    // Width oversize 100, 3 stacked -> SK_3 with SK_BASIS: angle x/2 = 1, plate C*Y = 3, screws
    // c+y = 2 + 3 = 5; then FG-TSK (first "S" -> "TS"): plate max(x,y) does not parse (0), 2 angles.
    CalcFGSideKit(*com, fweGrid(), sk);
    EXPECT_DOUBLE_EQ(sk->Anzahl(), 1.0);
    ASSERT_TRUE(sk->SubAccessories);
    expectParts(*sk->SubAccessories, 0,
        { { "FG-ANGLE", 1, 1, true }, { "FG-PLATE-S", 3, 3, true }, { "FG-SCREW", 5, 5, true },
            { "FG-PLATE-T", 0, 0, true }, { "FG-ANGLE", 2, 2, true } });

    // Free width equal to the minimum width: no parts, count 0.
    TAccessory* flush = placeholder(list, "FG-SK");
    TFGKitInput in = fweGrid();
    in.minWidth = in.FreeWidth;
    CalcFGSideKit(*com, in, flush);
    EXPECT_EQ(flush->SubAccessories, nullptr);
    EXPECT_DOUBLE_EQ(flush->Anzahl(), 0.0);
}

TEST_F(Kits, SideKitTopClosingKeyReplacesTheFirstS)
{
    // A side kit "abs-s1": its top closing is looked up under "abTS-s1", not "abs-TS1".
    auto copy = samplehold::changedCopy({
        "INSERT INTO FG_Kits (AccArtNo, maxSize, minOversize, maxOversize, FGOption) VALUES ('abs-s1', 3, -1, 300, "
        "'SK_3')",
        "INSERT INTO FG_Kits (AccArtNo, maxSize, minOversize, maxOversize, FGOption) VALUES ('ABTS-S1', 0, -1, 300, "
        "'RK_1500')",
        "INSERT INTO FG_Kits (AccArtNo, maxSize, minOversize, maxOversize, FGOption) VALUES ('abs-TS1', 0, -1, 300, "
        "'RK_6000')",
    });
    auto changed = samplehold::holderOn(*copy);
    TAccessoryList list(changed.get());
    TAccessory* sk = list.AddItem();
    sk->ArtNo = QStringLiteral("abs-s1");
    CalcFGSideKit(*changed, fweGrid(), sk);
    ASSERT_TRUE(sk->SubAccessories);
    ASSERT_EQ(sk->SubAccessories->Count(), 4); // plate, screws, then the RK_1500 parts
    EXPECT_EQ(sk->SubAccessories->GetItem(2)->ArtNo, QStringLiteral("FG-RAIL-1500"));
}

TEST_F(Kits, NoFreeSizesGiveNoParts)
{
    TFGKitInput unset; // the application never set the free sizes
    unset.vTyp = QStringLiteral("FWE 450-3EC");
    unset.MainCat = 9;
    unset.SubCat = 1;
    unset.SerieID = 2;
    TAccessoryList list(com.get());
    TAccessory* rk = placeholder(list, "FG-RK");
    TAccessory* tk = placeholder(list, "FG-TK");
    TAccessory* sk = placeholder(list, "FG-SK");
    rk->SetAnzahl(1);
    tk->SetAnzahl(1);
    sk->SetAnzahl(1);
    CalcFGSeriesKit(*com, unset, list);
    CalcFGRailKit(*com, unset, rk);
    CalcFGTopKit(*com, unset, tk);
    CalcFGSideKit(*com, unset, sk);
    EXPECT_EQ(list.Count(), 3);
    for (const TAccessory* a : { rk, tk, sk }) {
        EXPECT_DOUBLE_EQ(a->Anzahl(), 0.0) << a->ArtNo.toStdString();
        EXPECT_EQ(a->SubAccessories, nullptr);
    }
}

} // namespace
