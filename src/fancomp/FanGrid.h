#pragma once
// Layout arithmetic of fan grids: several identical fans side by side and on top of each other in
// a free cross-section. How many fans fit into a free width or height, the two counts of a raster
// text ("3x2": three side by side, two on top of each other) and the list of custom fan-grid
// entries. Sizes in mm.

#include "fancomp/KesvanTypes.h"

#include <QString>
#include <vector>

struct TFGData;
class TFanListItem;

/// Number of fans that fit in a row of the free size Free: the largest k with
///   need(k) = k·(FanSpace + 2·Strut) + TopRail + BottomRail + max(⌈k/2⌉, 1)·(2·Strut + ExtVent) <= Free,
/// capped at MaxCount when MaxCount > 0 (0 means no limit). 0 when even one fan does not fit,
/// when FanSpace is 0 or negative, when Free is not a finite number, and when the sizes are such
/// that one fan more would need no more room (FanSpace + 2·Strut <= 0 or
/// FanSpace + 4·Strut + ExtVent <= 0): such space data are invalid and give no count.
int FanCountInSpace(
    int MaxCount, double ExtVent, double BottomRail, double TopRail, double Strut, double FanSpace, double Free);

/// The layout of Fan's grid in the free space FreeWidth × FreeHeight × FreeLength (in the
/// geometry system GeoSystem) with the rails and extra ventilation asked for, written into FG:
/// the free sizes and their copies, the rail system (rasNone, rasOnlyTop or rasBoth by the number
/// of rail flags), the fans side by side (HCount) and stacked (VCount) within the fan's limits,
/// maxFanCount and Raster; for a retrofit fan the minimum and maximum sizes (in the geometry
/// system, inch values to 3 significant digits) and whether the free space lies within them.
/// ConstructionOK needs both rails and no extra ventilation. False (with the counts found so far)
/// when a free width or height is not above 0 or not even one fan fits either way.
bool CalcFanGridLayout(TFGData& FG, const TFanListItem& Fan, TGeoSystem GeoSystem, double FreeWidth, double FreeHeight,
    double FreeLength, bool TopRail, bool BottomRail, bool ExtVentilation);

/// The horizontal count of a raster text: the part before the first "x" as an integer; 0 when it
/// is no integer or the text is empty ("3X2" holds no "x" and gives 0).
int RasterHoriCount(const QString& Raster);
/// The vertical count: the part after the first "x" as an integer; 0 when there is no "x", no
/// second part or no integer there.
int RasterVertCount(const QString& Raster);

/// A custom fan-grid entry: for impeller size BG, Hori fans side by side and Vert on top of each
/// other; CheckMech asks for a mechanical check.
struct TCustFanGrid {
    int BG = 0;
    int Hori = 0;
    int Vert = 0;
    bool CheckMech = false;
};

/// The custom fan-grid entries of the component, at most one per impeller size.
class TCustFanGrids {
public:
    /// Appends an entry unless one with the same BG exists; true when appended.
    bool Add(int BG, int Hori, int Vert, bool CheckMech);
    void Clear() { fItems.clear(); }
    int Count() const { return int(fItems.size()); }
    /// The entry at Index (0 .. Count - 1).
    const TCustFanGrid& Item(int Index) const { return fItems.at(size_t(Index)); }

private:
    std::vector<TCustFanGrid> fItems;
};
