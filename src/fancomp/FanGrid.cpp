// Fan-grid layout: how many fans fit into a free width or height, the grid of a fan in a free
// cross-section, the counts of a raster text, and the list of custom fan grids.
#include "fancomp/FanGrid.h"

#include "base/WKNumbers.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/// Room needed by k fans in a row (k >= 1).
double needFor(long long k, double ExtVent, double Rails, double Strut, double FanSpace)
{
    const long long pairs = std::max((k + 1) / 2, 1LL); // ⌈k/2⌉, at least 1
    return double(k) * (FanSpace + 2.0 * Strut) + Rails + double(pairs) * (2.0 * Strut + ExtVent);
}

/// x rounded to a whole number with halves to even; x itself when it is not finite.
double roundWhole(double x)
{
    const std::optional<std::int64_t> r = fs::roundHalfEven(x);
    return r ? double(*r) : x;
}

} // namespace

int FanCountInSpace(
    int MaxCount, double ExtVent, double BottomRail, double TopRail, double Strut, double FanSpace, double Free)
{
    if (!(FanSpace > 0.0) || !std::isfinite(Free))
        return 0;
    // need(k) grows with every further fan only while a fan with its struts takes room; else
    // there is no largest count.
    if (!(FanSpace + 2.0 * Strut > 0.0) || !(FanSpace + 4.0 * Strut + ExtVent > 0.0))
        return 0;
    const double rails = TopRail + BottomRail;
    if (!(needFor(1, ExtVent, rails, Strut, FanSpace) <= Free))
        return 0;
    // need(k) is increasing: search the largest k with need(k) <= Free (the int range bounds
    // the search; MaxCount, when set, bounds it further).
    long long lo = 1;
    long long hi = static_cast<long long>(std::numeric_limits<int>::max());
    if (MaxCount > 0)
        hi = std::min<long long>(hi, MaxCount);
    while (lo < hi) {
        const long long mid = lo + (hi - lo + 1) / 2;
        if (needFor(mid, ExtVent, rails, Strut, FanSpace) <= Free)
            lo = mid;
        else
            hi = mid - 1;
    }
    return int(lo);
}

bool CalcFanGridLayout(TFGData& FG, const TFanListItem& Fan, TGeoSystem GeoSystem, double FreeWidth, double FreeHeight,
    double FreeLength, bool TopRail, bool BottomRail, bool ExtVentilation)
{
    FG.Clear();
    FG.FreeWidth = FreeWidth;
    FG.FreeHeight = FreeHeight;
    FG.FreeLength = FreeLength;
    FG.GeoSystem = GeoSystem;
    FG.ExtVentilation = ExtVentilation;
    const int rails = int(TopRail) + int(BottomRail);
    FG.RailSystem = rails == 0 ? rasNone : rails == 1 ? rasOnlyTop : rasBoth;
    FG.FreeWOriginal = FreeWidth;
    FG.FreeHOriginal = FreeHeight;
    FG.FreeLOriginal = FreeLength;
    if (!(FreeHeight > 0.0) || !(FreeWidth > 0.0))
        return false;

    const double H = LengthToMM(GeoSystem, FreeHeight);
    const double W = LengthToMM(GeoSystem, FreeWidth);
    // One rail counts as a top rail, whichever flag is set.
    const double bottomRail = rails == 2 ? Fan.FBottomRailSize : 0.0;
    const double topRail = rails >= 1 ? Fan.FTopRailSize : 0.0;
    FG.VCount = FanCountInSpace(Fan.fmaxVertical, 0.0, bottomRail, topRail, 0.0, Fan.FAirSpaceHeight, H);
    FG.HCount = FanCountInSpace(
        Fan.fmaxHorizontal, ExtVentilation ? Fan.FExtVentSize : 0.0, 0.0, 0.0, Fan.FStrut, Fan.FAirSpaceWidth, W);

    const bool retrofit = Fan.IsRetrofit();
    if (retrofit) {
        FG.minWidth = roundWhole(
            FG.HCount * (2.0 * Fan.FStrut + Fan.FAirSpaceWidth) + (ExtVentilation ? Fan.FExtVentSize : 0.0));
        FG.maxWidth = FG.minWidth + Fan.FmaxOversize;
        FG.minHeight = roundWhole(FG.VCount * Fan.FAirSpaceHeight + (TopRail ? Fan.FTopRailSize : 0.0)
            + (BottomRail ? Fan.FBottomRailSize : 0.0));
        FG.minLength = Fan.FAirSpaceLength;
        FG.maxHeight = FG.minHeight + Fan.FmaxOversize;
        if (GeoSystem == gsinch) {
            for (double* v : { &FG.minWidth, &FG.maxWidth, &FG.minHeight, &FG.minLength, &FG.maxHeight })
                *v = MMToInch(3, *v);
        }
    }
    if (FG.VCount <= 0 || FG.HCount <= 0)
        return false;
    FG.maxFanCount = FG.VCount * FG.HCount;
    FG.Raster = QString::number(FG.HCount) + QLatin1Char('x') + QString::number(FG.VCount);
    FG.WidthOK = !retrofit || FG.maxWidth >= FG.FreeWidth;
    FG.HeightOK = !retrofit || FG.maxHeight >= FG.FreeHeight;
    FG.ConstructionOK = FG.WidthOK && FG.HeightOK && rails == 2 && !ExtVentilation;
    return true;
}

int RasterHoriCount(const QString& Raster)
{
    if (Raster.isEmpty())
        return 0;
    const qsizetype x = Raster.indexOf(QLatin1Char('x'));
    return TextToIntDef(x < 0 ? Raster : Raster.left(x), 0);
}

int RasterVertCount(const QString& Raster)
{
    const qsizetype x = Raster.indexOf(QLatin1Char('x'));
    if (x < 0)
        return 0;
    return TextToIntDef(Raster.mid(x + 1), 0);
}

bool TCustFanGrids::Add(int BG, int Hori, int Vert, bool CheckMech)
{
    for (const TCustFanGrid& g : fItems)
        if (g.BG == BG)
            return false;
    fItems.push_back({ BG, Hori, Vert, CheckMech });
    return true;
}
