// The layout record of a fan grid in a given free space, worked by hand from the space data of
// the sample catalogue's grids (table "Platzbedarf"): strut 40 mm, top and bottom rail 60 mm,
// extra ventilation 150 mm, air space 720 × 720 × 540 mm, at most 6 side by side and 5 stacked;
// maximum oversize 500 mm for the retrofit series 9.1.1.
#include "fancomp/FanGrid.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/ListOfFans.h"

#include <gtest/gtest.h>

namespace {

TFanListItem gridFan(int serie)
{
    TFanListItem f(nullptr);
    f.FMainCat = 9;
    f.FSubCat = 1;
    f.FSerieID = serie;
    f.FStrut = 40;
    f.FTopRailSize = 60;
    f.FBottomRailSize = 60;
    f.FExtVentSize = 150;
    f.FAirSpaceWidth = 720;
    f.FAirSpaceHeight = 720;
    f.FAirSpaceLength = 540;
    f.fmaxHorizontal = 6;
    f.fmaxVertical = 5;
    f.FmaxOversize = 500;
    return f;
}

TEST(FanGridLayout, RetrofitGridInAWall)
{
    const TFanListItem fan = gridFan(1);
    ASSERT_TRUE(fan.IsRetrofit());
    TFGData fg;
    fg.Voltage = QStringLiteral("old");
    ASSERT_TRUE(CalcFanGridLayout(fg, fan, gsmm, 2400, 2300, 1000, true, true, true));
    // Side by side: need(k) = k·(720 + 80) + ⌈k/2⌉·(80 + 150): need(2) = 1830, need(3) = 2860 > 2400.
    EXPECT_EQ(fg.HCount, 2);
    // Stacked: 720·k + 60 + 60: need(3) = 2280 <= 2300, need(4) = 3000.
    EXPECT_EQ(fg.VCount, 3);
    EXPECT_EQ(fg.maxFanCount, 6);
    EXPECT_EQ(fg.Raster, QStringLiteral("2x3"));
    EXPECT_DOUBLE_EQ(fg.minWidth, 1750.0); // 2·(80 + 720) + 150
    EXPECT_DOUBLE_EQ(fg.maxWidth, 2250.0); // + 500
    EXPECT_DOUBLE_EQ(fg.minHeight, 2280.0); // 3·720 + 60 + 60
    EXPECT_DOUBLE_EQ(fg.maxHeight, 2780.0);
    EXPECT_DOUBLE_EQ(fg.minLength, 540.0);
    EXPECT_FALSE(fg.WidthOK); // 2250 < 2400
    EXPECT_TRUE(fg.HeightOK);
    EXPECT_FALSE(fg.ConstructionOK);
    EXPECT_EQ(fg.RailSystem, rasBoth);
    EXPECT_TRUE(fg.ExtVentilation);
    EXPECT_DOUBLE_EQ(fg.FreeWOriginal, 2400.0);
    EXPECT_DOUBLE_EQ(fg.FreeLOriginal, 1000.0);
    EXPECT_TRUE(fg.Voltage.isEmpty()); // cleared first
}

TEST(FanGridLayout, RetrofitGridInInch)
{
    TFGData fg;
    // 94.5 in = 2400.3 mm, 90.6 in = 2301.24 mm: the same 2x3 grid as in mm.
    ASSERT_TRUE(CalcFanGridLayout(fg, gridFan(1), gsinch, 94.5, 90.6, 0, true, true, true));
    EXPECT_EQ(fg.Raster, QStringLiteral("2x3"));
    EXPECT_DOUBLE_EQ(fg.minWidth, 68.9); // 1750 mm = 68.90 in
    EXPECT_DOUBLE_EQ(fg.maxWidth, 88.6); // 2250 mm = 88.58 in
    EXPECT_DOUBLE_EQ(fg.minHeight, 89.8); // 2280 mm = 89.76 in
    EXPECT_DOUBLE_EQ(fg.maxHeight, 109.0); // 2780 mm = 109.4 in
    EXPECT_DOUBLE_EQ(fg.minLength, 21.3); // 540 mm = 21.26 in
    EXPECT_FALSE(fg.WidthOK);
    EXPECT_TRUE(fg.HeightOK);
}

TEST(FanGridLayout, OrdinaryGridLeavesTheMinimaAndRails)
{
    TFGData fg;
    ASSERT_TRUE(CalcFanGridLayout(fg, gridFan(2), gsmm, 2400, 2300, 0, true, true, false));
    // Without extra ventilation: need(k) = 800·k + 80·⌈k/2⌉: need(2) = 1680, need(3) = 2560 > 2400.
    EXPECT_EQ(fg.Raster, QStringLiteral("2x3"));
    EXPECT_DOUBLE_EQ(fg.minWidth, 0.0);
    EXPECT_DOUBLE_EQ(fg.maxHeight, 0.0);
    EXPECT_TRUE(fg.WidthOK);
    EXPECT_TRUE(fg.HeightOK);
    EXPECT_TRUE(fg.ConstructionOK);

    // One rail (the bottom flag) counts as a top rail of 60 mm: 720·k + 60, need(3) = 2220.
    ASSERT_TRUE(CalcFanGridLayout(fg, gridFan(2), gsmm, 2400, 2220, 0, false, true, false));
    EXPECT_EQ(fg.VCount, 3);
    EXPECT_EQ(fg.RailSystem, rasOnlyTop);
    EXPECT_FALSE(fg.ConstructionOK);
    ASSERT_TRUE(CalcFanGridLayout(fg, gridFan(2), gsmm, 2400, 2219, 0, false, false, false));
    EXPECT_EQ(fg.VCount, 3); // no rail: 2160
    EXPECT_EQ(fg.RailSystem, rasNone);
}

TEST(FanGridLayout, NoRoomGivesFalse)
{
    TFGData fg;
    EXPECT_FALSE(CalcFanGridLayout(fg, gridFan(2), gsmm, 0, 2300, 0, true, true, false));
    EXPECT_EQ(fg.HCount, 0);
    EXPECT_EQ(fg.RailSystem, rasBoth);
    EXPECT_FALSE(CalcFanGridLayout(fg, gridFan(2), gsmm, 2400, 700, 0, true, true, false)); // not one fan high
    EXPECT_EQ(fg.VCount, 0);
    EXPECT_EQ(fg.HCount, 2);
    EXPECT_TRUE(fg.Raster.isEmpty());
    EXPECT_FALSE(fg.WidthOK);
}

TEST(FanGridLayout, ClearAndAssign)
{
    TFGData fg;
    fg.Raster = QStringLiteral("2x2");
    fg.HCount = 2;
    fg.ConstructionOK = true;
    fg.RailSystem = rasNone;
    fg.ExtVentilation = false;
    TFGData copy;
    copy.Assign(fg);
    EXPECT_EQ(copy.Raster, QStringLiteral("2x2"));
    EXPECT_EQ(copy.RailSystem, rasNone);
    fg.Clear();
    EXPECT_TRUE(fg.Raster.isEmpty());
    EXPECT_EQ(fg.HCount, 0);
    EXPECT_FALSE(fg.ConstructionOK);
    EXPECT_EQ(fg.RailSystem, rasBoth);
    EXPECT_TRUE(fg.ExtVentilation);
    EXPECT_EQ(fg.GeoSystem, gsmm);
}

} // namespace
