#pragma once
// The mounting parts of a fan grid: rails, fillers, top and side closing parts. The catalogue
// describes them in "FG_Kits" (which kit option for an article or series and a size or
// oversize), "FG_KitDefinition" (the parts of an option with a count and an optional count
// formula in C, X, Y) and "FG_KitNeedSupport" (extra support rails for a fan type with a motor up
// to a number of fans stacked vertically). The calculations below turn this into order counts
// when a variant's accessories are loaded.
//
// Every calculation reads the catalogue on the given holder (starting its connection when closed;
// it stays open) with a query of its own. Missing rows give no option, no support rails or no
// part; a part whose article is not found is skipped; nothing raises.

#include <QString>

class TAccessory;
class TAccessoryList;
class TWKADOCom;

/// The fan-grid settings of the component that the kit calculations read. Lengths in mm (the
/// caller converts from its geometry system).
struct TFGKitInput {
    double FreeWidth = 0.0; ///< free width of the wall
    double FreeHeight = 0.0; ///< free height of the wall
    double minWidth = 0.0; ///< width the grid needs at least
    double minHeight = 0.0; ///< height the grid needs at least
    bool useTopRail = false;
    bool useBottomRail = false;
    int MainCat = 0, SubCat = 0, SerieID = 0; ///< category of the fan type
    QString vTyp; ///< fan type key
    int MotorID = 0; ///< motor maker key
    int RHoriCount = 0; ///< fans side by side (raster)
    int RVertCount = 0; ///< fans stacked vertically (raster)
};

/// Number of parts from a count formula: an empty formula gives C. Otherwise every letter C, then
/// X, then Y (either case) is replaced by the decimal text of the value, wherever it stands (also
/// inside function names: "max(x,1)" no longer parses), and the text is evaluated by the formula
/// parser; the result is the ceiling of its value, 0 on a parser error or a value outside the
/// integer range.
int EvalKitFormula(const QString& Formula, int C, int X, int Y);

/// Extra support rails of the fan type: "Rails" of the "FG_KitNeedSupport" row of vTyp and
/// MotorID with the largest VertCount not above RVertCount; 0 when there is none.
int KitSupportRails(TWKADOCom& ADOCom, const TFGKitInput& In);

/// The series' rail and filler parts appended to Accessories (the variant's list) for the smallest
/// "FG_Kits" width of the series that holds the free width. Nothing when the free width is 0 or
/// less (fan types that are no grid) or no width fits. Rail parts count per unit for each rail
/// used and each support rail and are then fixed; fillers count their "Count" and are fixed.
void CalcFGSeriesKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessoryList& Accessories);
/// Fills the rail-kit placeholder's sub-list with the rails and clamps of the smallest kit size
/// that holds the free width; rail parts are fixed and count per rail used and support rail.
/// Acc's count becomes 1 when its sub-list holds a part, else 0. Nothing for a nullptr Acc.
void CalcFGRailKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc);
/// Fills the top-kit placeholder's sub-list with the parts of the kit for the free width and the
/// height oversize (free height - minimum height); counts from the count formulas, all fixed.
/// Acc's count becomes 1 or 0 as in the rail kit. Nothing for a nullptr Acc.
void CalcFGTopKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc);
/// Fills the side-kit placeholder's sub-list with the parts of the kit for the vertical fan count
/// and the width oversize (free width - minimum width), then adds the top closing parts of the
/// kit whose article number has "TS" in place of the first "S". Acc's count becomes 1 or 0 from
/// the side parts alone. Nothing for a nullptr Acc.
void CalcFGSideKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc);
