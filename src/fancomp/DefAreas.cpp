// Defined areas: the list, its copy and the test of a duty against limit parabolas and fields.
#include "fancomp/DefAreas.h"

#include "fancomp/KesvanUnits.h"
#include "platform/core/Tolerance.h"

namespace {

/// System parabola coefficient (Pa per (m³/h)²) of a duty with zero flow: steeper than any limit.
constexpr double kZeroFlowParabola = 2000.0;

const QString kField = QStringLiteral("FIELD");
const QString kLimitParabola = QStringLiteral("BP");
const QString kInclude = QStringLiteral("INC");
const QString kExclude = QStringLiteral("EXC");
const QString kFree = QStringLiteral("FREE");
const QString kLeft = QStringLiteral("LEFT");
const QString kRight = QStringLiteral("RIGHT");
const QString kErPField = QStringLiteral("ErP");

TDefPoint toM3hPa(TUnitSystem UnitSystem, const TDefPoint& p)
{
    return { VolumeFlowToM3h(UnitSystem, p.vol), PressureToPa(UnitSystem, p.dp) };
}

/// Adds the crossing of edge a-b with the horizontal line through P to the left or right count
/// when the edge's pressures bracket P.dp half-open.
void countCrossing(const TDefPoint& a, const TDefPoint& b, const TDefPoint& P, int& left, int& right)
{
    const bool brackets = (a.dp <= P.dp && P.dp < b.dp) || (b.dp <= P.dp && P.dp < a.dp);
    if (!brackets)
        return; // also every horizontal edge, so the division below never divides by zero
    const double xc = a.vol + (b.vol - a.vol) / (b.dp - a.dp) * (P.dp - a.dp);
    if (xc <= P.vol)
        ++left;
    else
        ++right;
}

} // namespace

void TDefArea::Clear()
{
    FieldNo = 0;
    Variante.clear();
    Definition.clear();
    FieldColor = 0;
    FieldTyp.clear();
    FieldDensity = 0.0;
    FieldLabel.clear();
    LabelVol = 0.0;
    LabelDP = 0.0;
    LabelSize = kDefaultLabelSize;
    LabelColor = 0;
    LabelStyle = 0;
    Points.clear();
    Info.clear();
    FieldValue.clear();
}

void TDefArea::Assign(const TDefArea& Source)
{
    if (&Source == this)
        return;
    Clear();
    FieldNo = Source.FieldNo;
    Variante = Source.Variante;
    Definition = Source.Definition;
    FieldColor = Source.FieldColor;
    FieldTyp = Source.FieldTyp;
    FieldDensity = Source.FieldDensity;
    FieldLabel = Source.FieldLabel;
    LabelVol = Source.LabelVol;
    LabelDP = Source.LabelDP;
    LabelSize = Source.LabelSize;
    LabelColor = Source.LabelColor;
    LabelStyle = Source.LabelStyle;
    Points = Source.Points;
    Info = Source.Info;
    FieldValue = Source.FieldValue;
}

TDefArea* TDefAreas::AddItem()
{
    return Append(std::make_unique<TDefArea>());
}

void TDefAreas::Assign(const TDefAreas& Source)
{
    // Copy first: assigning a list to itself appends a copy of each of its areas once.
    const int n = Source.Count();
    for (int i = 0; i < n; ++i)
        AddItem()->Assign(*Source.GetItem(i));
}

bool PointInPolygon(const std::vector<TDefPoint>& Points, int Last, TDefPoint P)
{
    if (Last < 0 || Last >= int(Points.size()))
        return false;
    int left = 0;
    int right = 0;
    for (int i = 0; i < Last; ++i)
        countCrossing(Points[std::size_t(i)], Points[std::size_t(i) + 1], P, left, right);
    const TDefPoint& first = Points.front();
    const TDefPoint& last = Points[std::size_t(Last)];
    if (!fs::exactlyEqual(first.vol, last.vol) || !fs::exactlyEqual(first.dp, last.dp))
        countCrossing(last, first, P, left, right);
    return left % 2 == 1 && right % 2 == 1;
}

bool TDefAreas::CheckOP(double vol, double dp, TUnitSystem UnitSystem, bool OnlyBP) const
{
    const TDefPoint duty = toM3hPa(UnitSystem, { vol, dp });
    // The duty's system parabola p = k V²; a steeper parabola lies further left in the chart.
    const double k = duty.vol > 0.0 ? duty.dp / (duty.vol * duty.vol) : kZeroFlowParabola;

    std::vector<TDefPoint> polygon;
    for (int i = 0; i < Count(); ++i) {
        const TDefArea& area = *GetItem(i);
        if (area.Points.empty())
            continue;
        if (area.Variante == kField && area.Definition == kFree)
            continue;
        if (area.Variante == kLimitParabola) {
            const TDefPoint b = toM3hPa(UnitSystem, area.Points.front());
            if (!(b.vol > 0.0 && b.dp > 0.0))
                continue;
            const double kb = b.dp / (b.vol * b.vol);
            if (area.Definition == kLeft && k > kb)
                return false;
            if (area.Definition == kRight && k < kb)
                return false;
        } else if (area.Variante == kField && !OnlyBP && area.FieldTyp != kErPField) {
            polygon.clear();
            for (const TDefPoint& p : area.Points)
                polygon.push_back(toM3hPa(UnitSystem, p));
            polygon.push_back(polygon.front());
            const bool inside = PointInPolygon(polygon, int(polygon.size()) - 1, duty);
            if (inside && area.Definition == kExclude)
                return false;
            if (!inside && area.Definition == kInclude)
                return false;
        }
    }
    return true;
}
