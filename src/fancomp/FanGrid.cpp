#include "fancomp/FanGrid.h"

#include "base/WKNumbers.h"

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

} // namespace

int FanCountInSpace(int MaxCount, double ExtVent, double BottomRail, double TopRail, double Strut, double FanSpace,
                    double Free)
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
    fItems.push_back({BG, Hori, Vert, CheckMech});
    return true;
}
