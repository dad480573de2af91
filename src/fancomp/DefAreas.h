#pragma once
// Defined areas of a fan type's characteristic chart: permitted or forbidden fields given as
// polygons ("FIELD" with "INC", "EXC" or "FREE"), limit parabolas through one point that exclude
// the region left or right of them ("BP" with "LEFT" or "RIGHT"), and free fields that are only
// drawn. The component holds them in the selected units with the arrangement's factors applied;
// CheckOP converts back to m³/h and Pa before it tests a duty.

#include "curves/ObjectList.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanTypes.h"

#include <QString>

#include <vector>

/// One defined area with its points in catalogue order.
class TDefArea {
public:
    /// Label font size of an area whose catalogue row gives none.
    static constexpr int kDefaultLabelSize = 8;

    TDefArea() = default;
    TDefArea(const TDefArea&) = delete;
    TDefArea& operator=(const TDefArea&) = delete;

    /// Every field 0 or empty, LabelSize 8, no points.
    void Clear();
    /// Removes every point.
    void ClearPoints() { Points.clear(); }
    /// Clear, then a copy of every field and point of Source.
    void Assign(const TDefArea& Source);

    int FieldNo = 0;          ///< number of the area within its key
    QString Variante;         ///< "FIELD" (polygon), "BP" (limit parabola through the first point), other
    QString Definition;       ///< "INC", "EXC", "FREE" for a field; "LEFT" or "RIGHT" for a parabola
    int FieldColor = 0;       ///< fill colour (blue, green, red)
    QString FieldTyp;         ///< "ErP" marks a field that is drawn but never tested
    double FieldDensity = 0.0; ///< air density (kg/m³) the points' pressures were given at
    QString FieldLabel;
    double LabelVol = 0.0;    ///< label position: flow (selected units with factors)
    double LabelDP = 0.0;     ///< label position: pressure
    int LabelSize = kDefaultLabelSize;
    int LabelColor = 0;
    int LabelStyle = 0;
    std::vector<TDefPoint> Points; ///< flow and pressure in the selected units with factors
    QString Info;             ///< free text (the FEI field marks its area with it)
    QString FieldValue;       ///< free text
};

/// The owning list of defined areas with its cursor (First/Next/Last).
class TDefAreas : public TOwningCursorList<TDefArea> {
public:
    /// Creates an area, appends and returns it.
    TDefArea* AddItem();
    /// Appends a copy of every area of Source; the list is not emptied first.
    void Assign(const TDefAreas& Source);

    /// Whether the duty (vol, dp), given in UnitSystem's units, may be selected: false when it lies
    /// left of a "LEFT" limit parabola (on a steeper parabola), right of a "RIGHT" one, outside an
    /// "INC" field or inside an "EXC" field. Fields of type "ErP", "FREE" fields, areas without
    /// points and a parabola whose first point has no positive flow and pressure are not tested;
    /// with OnlyBP only the parabolas are. A duty with zero flow counts as the parabola k = 2000.
    /// An empty list allows every duty. Never throws.
    bool CheckOP(double vol, double dp, TUnitSystem UnitSystem, bool OnlyBP) const;
};

/// Whether P lies inside the polygon Points[0..Last] (Points[Last] normally repeats Points[0];
/// when it does not, the closing edge is tested as well). Crossing numbers: every edge whose end
/// pressures bracket P.dp half-open (lower end included) crosses at a flow left of P (at or below
/// P.vol) or right of it; P is inside when both counts are odd. A point on a lower edge is
/// therefore inside, on an upper edge outside. Last must be below Points.size().
bool PointInPolygon(const std::vector<TDefPoint>& Points, int Last, TDefPoint P);
