// The chart's content and its filling from the fan component.
#include "chart/ChartModel.h"

#include "chart/ChartScale.h"
#include "base/WKLanguage.h"
#include "curves/OperatingPoint.h"
#include "fancomp/Kesvan_Comp.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace chart {

namespace {

constexpr double kLimitYReach = 1.2;   // limit parabolas run up to 120 % of the pressure axis
constexpr int kLimitSteps = 12;        // steps of a limit parabola up to its defining point
constexpr int kOpCurvePoints = 49;     // intervals the operating-point curve is read with
constexpr double kOpSeriesWidth = 2.0;

/// Restores the component's curve set and point count however the build ends.
class TCurveCursorGuard {
public:
    // Records the point count when the guard is built. The destructor puts that count back but
    // always sets the curve set to ctNormal, whatever set was active before. The curve index is
    // not restored.
    explicit TCurveCursorGuard(TKesvan& k) : k_(k), points_(k.CurvePoints()) {}
    ~TCurveCursorGuard()
    {
        k_.SetCurvePoints(points_);
        k_.SetCurveType(ctNormal);
    }
    TCurveCursorGuard(const TCurveCursorGuard&) = delete;
    TCurveCursorGuard& operator=(const TCurveCursorGuard&) = delete;

private:
    TKesvan& k_;
    int points_;
};

/// The points of the current curve of k that lie in the permitted run (CutRun over the area test).
std::vector<QPointF> cutCurvePoints(TKesvan& k, bool OnlyBP)
{
    const int last = k.CurvePoints();
    // CurvePoints is the last point index, so points 0 to last are read, last + 1 in all. Every
    // point is read before the test so the area check below can look points up without moving the
    // component's point cursor.
    std::vector<QPointF> read(static_cast<size_t>(std::max(last, 0)) + 1);
    for (int i = 0; i <= last; ++i) {
        k.SetPointIndex(i);
        read[static_cast<size_t>(i)] = QPointF(k.Airflow(), k.statPressure());
    }
    // CutRun picks the indices to keep, asking the component's area test about each read point.
    // OnlyBP is passed through: true for the curve sets and false for the operating-point curve.
    const std::vector<int> run = CutRun(last, [&](int i) {
        const QPointF& p = read[static_cast<size_t>(i)];
        return k.CheckDefAreas(p.x(), p.y(), OnlyBP);
    });
    std::vector<QPointF> out;
    out.reserve(run.size());
    for (int i : run)
        out.push_back(read[static_cast<size_t>(i)]);
    return out;
}

// The whole legend is translated first. If the result still holds the unit, only the unit is
// translated in place. For example, "1400 U/min" with no entry of its own keeps its number and
// gets the translated unit.
QString curveLabel(const QString& Legend)
{
    QString t = TranslateText(Legend);
    if (t.contains(u"U/min"_s))
        t.replace(u"U/min"_s, TranslateText(u"U/min"_s));
    return t;
}

// Leaves the component on the given set with its curve index at the last curve. The guard in
// BuildCurveSeries resets the set.
void addCurveSet(TChartModel& m, TKesvan& k, TCurveType Set)
{
    k.SetCurveType(Set);
    const bool info = Set == ctInfo;
    for (int i = 0; i < k.CurveCount(); ++i) {
        k.SetCurveIndex(i);
        const TKeCurve* c = k.CurCurve();
        if (!c)
            continue;
        TChartSeries s;
        s.Role = TSeriesRole::Curve;
        s.CurveType = c->CurveType;
        s.InfoSet = info;
        s.Color = info ? kInfoCurveColor : kNormalCurveColor;
        s.Style = info ? Qt::DashLine : Qt::SolidLine;
        s.Legend = curveLabel(c->CurveLegend);
        // A legend position is taken only when either coordinate is positive; otherwise LabelAt
        // keeps its default.
        if (c->LegendXPos > 0.0 || c->LegendYPos > 0.0)
            s.LabelAt = QPointF(c->LegendXPos, c->LegendYPos);
        s.Points = cutCurvePoints(k, true);
        // Inserting before the last two elements keeps the operating-point curve and system
        // parabola at the positions OpCurve and SysParabola read.
        m.Series.insert(m.Series.end() - 2, std::move(s));
    }
}

/// Sound levels of the visible noise points of the normal set's curves that show noise.
void collectNoise(TChartModel& m, TKesvan& k)
{
    // Only the normal set's curves carry sound levels to the chart; info curves are not searched.
    k.SetCurveType(ctNormal);
    for (int i = 0; i < k.CurveCount(); ++i) {
        k.SetCurveIndex(i);
        const TKeCurve* c = k.CurCurve();
        if (!c || !c->ShowNoise)
            continue;
        for (int j = 0; j < c->NoiseData.Count(); ++j) {
            const TNoiseData* p = c->NoiseData.GetItem(j);
            if (p && p->fVisible)
                m.Noise.push_back({p->vol, p->dp, p->Noise});
        }
    }
}

void collectAreas(TChartModel& m, const TKesvan& k)
{
    const TDefAreas& areas = k.DefinedAreas();
    for (int i = 0; i < areas.Count(); ++i) {
        const TDefArea* a = areas.GetItem(i);
        // Only FIELD areas with at least three points, enough for a polygon, become chart fields.
        // The definition EXC makes a forbidden field and INC a permitted one, both
        // case-insensitive; anything else is free.
        if (!a || a->Variante.compare(u"FIELD"_s, Qt::CaseInsensitive) != 0 || a->Points.size() < 3)
            continue;
        TChartArea area;
        if (a->Definition.compare(u"EXC"_s, Qt::CaseInsensitive) == 0)
            area.Kind = TChartArea::Forbidden;
        else if (a->Definition.compare(u"INC"_s, Qt::CaseInsensitive) == 0)
            area.Kind = TChartArea::Permitted;
        else
            area.Kind = TChartArea::Free;
        for (const TDefPoint& p : a->Points)
            area.Points << QPointF(p.vol, p.dp);
        area.Color = CatalogueColor(a->FieldColor);
        area.Label = TranslateText(a->FieldLabel);
        area.LabelAt = QPointF(a->LabelVol, a->LabelDP);
        // A label size of zero or less falls back to the area type's default.
        area.LabelSize = a->LabelSize > 0 ? a->LabelSize : TDefArea::kDefaultLabelSize;
        area.LabelColor = CatalogueColor(a->LabelColor);
        m.Areas.push_back(std::move(area));
    }
}

void addLimitParabolas(TChartModel& m, const TKesvan& k)
{
    // Limit parabolas are sized by the scaled axis maxima, so they are skipped until both are
    // positive; the negated tests also reject NaN.
    if (!(m.Bottom.Max > 0.0) || !(m.Left.Max > 0.0))
        return;
    const TDefAreas& areas = k.DefinedAreas();
    for (int i = 0; i < areas.Count(); ++i) {
        const TDefArea* a = areas.GetItem(i);
        // Only BP areas give parabolas, and only their first point is used.
        if (!a || a->Variante.compare(u"BP"_s, Qt::CaseInsensitive) != 0 || a->Points.empty())
            continue;
        // An area whose point has no positive flow and pressure defines no parabola (the area
        // test skips it too).
        std::vector<QPointF> pts = LimitParabola(a->Points.front().vol, a->Points.front().dp, m.Bottom.Max, m.Left.Max);
        if (pts.empty())
            continue;
        TChartSeries s;
        s.Role = TSeriesRole::Limit;
        s.Color = kLimitColor;
        s.Legend = TranslateText(a->FieldLabel);
        s.LabelAt = QPointF(a->LabelVol, a->LabelDP);
        s.Points = std::move(pts);
        m.Series.insert(m.Series.end() - 2, std::move(s));
    }
}

TChartSeries opSeries(TSeriesRole Role)
{
    TChartSeries s;
    s.Role = Role;
    s.Style = Qt::DashDotDotLine;
    s.Width = kOpSeriesWidth;
    return s;
}

} // namespace

double TChartSeries::MaxX() const
{
    // Starts at 0, so an empty series or one with no positive x gives 0.
    double b = 0.0;
    for (const QPointF& p : Points)
        b = std::max(b, p.x());
    return b;
}

double TChartSeries::MaxY() const
{
    double b = 0.0;
    for (const QPointF& p : Points)
        b = std::max(b, p.y());
    return b;
}

double TChartAxis::ShownMin() const
{
    // A logarithmic axis cannot start at 0. A non-positive Min is therefore replaced by a lower
    // end derived from Max and the smallest positive value seen.
    if (Logarithmic && !(Min > 0.0))
        return LogLowerEnd(Max, SmallestPositive);
    return Min;
}

QColor CatalogueColor(int Value)
{
    // The value packs red in its lowest byte, green in the next and blue in the third; the top
    // byte is ignored. For example, 0x0000FF gives red 255, green 0, blue 0.
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

TChartModel::TChartModel()
{
    // Establishes the layout the accessors depend on: the operating-point curve is second to last
    // and the system parabola is last, with curves and limits inserted before them.
    Series.push_back(opSeries(TSeriesRole::OpCurve));
    Series.push_back(opSeries(TSeriesRole::SysParabola));
}

TChartSeries& TChartModel::OpCurve()
{
    return Series[Series.size() - 2];
}

TChartSeries& TChartModel::SysParabola()
{
    return Series.back();
}

const TChartSeries& TChartModel::OpCurve() const
{
    return Series[Series.size() - 2];
}

const TChartSeries& TChartModel::SysParabola() const
{
    return Series.back();
}

void TChartModel::Clear()
{
    // The two operating-point series are moved out and back so their role, style, width and colour
    // survive; only their points are dropped.
    TChartSeries op = std::move(OpCurve());
    TChartSeries sys = std::move(SysParabola());
    op.Points.clear();
    sys.Points.clear();
    Series.clear();
    Series.push_back(std::move(op));
    Series.push_back(std::move(sys));
    Areas.clear();
    Noise.clear();
    Marks.clear();
    // Both axes take the bottom axis's logarithmic flag; titles are left as they are.
    const bool log = Bottom.Logarithmic;
    Bottom.Max = Left.Max = 0.0;
    Bottom.Min = Left.Min = 0.0;
    Bottom.Increment = Left.Increment = 0.0;
    Bottom.SmallestPositive = Left.SmallestPositive = 0.0;
    Bottom.Logarithmic = Left.Logarithmic = log;
}

int TChartModel::CountRole(TSeriesRole Role) const
{
    return static_cast<int>(std::count_if(Series.begin(), Series.end(), [Role](const TChartSeries& s) { return s.Role == Role; }));
}

void TChartModel::ScaleAxes(bool Logarithmic, bool WithOperatingPoint)
{
    double bx = 0.0, by = 0.0;
    double sx = 0.0, sy = 0.0; // smallest values above 0
    // Tracks the smallest value above 0; a non-positive s means none has been seen yet.
    const auto smallest = [](double& s, double v) {
        if (v > 0.0 && (!(s > 0.0) || v < s))
            s = v;
    };
    bool any = false;
    for (const TChartSeries& s : Series) {
        // Limit parabolas are excluded because they are built from these axis maxima afterwards
        // and reach past them.
        if (s.Role == TSeriesRole::Limit)
            continue;
        if (!WithOperatingPoint && (s.Role == TSeriesRole::OpCurve || s.Role == TSeriesRole::SysParabola))
            continue;
        any = true;
        bx = std::max(bx, s.MaxX());
        by = std::max(by, s.MaxY());
        for (const QPointF& p : s.Points) {
            smallest(sx, p.x());
            smallest(sy, p.y());
        }
    }
    // Both axes go through the same steps: flow for the bottom axis, pressure for the left.
    for (auto [axis, b, low] : {std::tuple{&Bottom, bx, sx}, std::tuple{&Left, by, sy}}) {
        axis->SmallestPositive = low;
        axis->Logarithmic = Logarithmic;
        axis->Min = 0.0;
        axis->Max = ChartMaxValue(b, any);
        axis->Increment = AxisIncrement(Logarithmic, axis->Max, axis->Min);
    }
}

std::vector<QPointF> LimitParabola(double qA, double pA, double XMax, double YMax)
{
    std::vector<QPointF> out;
    if (!(XMax > 0.0) || !(YMax > 0.0) || !(qA > 0.0) || !(pA > 0.0) || !std::isfinite(qA) || !std::isfinite(pA))
        return out;
    // y = k·x² with k = pA/qA² passes through the defining point. With a step of qA/12, the 12th
    // step lands on it: qA = 1000 and pA = 500 give k = 0.0005 and a step of about 83.3.
    const double k = pA / (qA * qA);
    const double step = qA / kLimitSteps;
    double x = 0.0, y = 0.0;
    // Each pass stores the point computed in the previous pass, starting at (0,0). The first point
    // beyond XMax or beyond the reach of the pressure axis is computed but not stored.
    for (int i = 1; x <= XMax && y <= kLimitYReach * YMax && i <= kMaxParabolaPoints; ++i) {
        out.emplace_back(x, y);
        x = step * i;
        y = k * x * x;
    }
    return out;
}

std::vector<QPointF> SystemParabola(double k, double X, int Points)
{
    std::vector<QPointF> out;
    // Parabola coefficients at or above the curve type's maximum are rejected, as are non-positive
    // ones.
    if (!(X > 0.0) || !std::isfinite(X) || !(k > 0.0) || !(k < TKeCurve::kMaxParabola) || Points < 1)
        return out;
    const double step = X / Points;
    if (!(step > 0.0))
        return out;
    for (int i = 0; i <= kMaxParabolaPoints; ++i) {
        const double x = step * i;
        // The 1.0 tolerance lets the end point through despite rounding. X = 1200 with 48 points
        // gives a step of 25, stores x = 1200 and stops at 1225.
        if (x > X + 1.0)
            break;
        out.emplace_back(x, k * x * x);
    }
    return out;
}

void BuildCurveSeries(TChartModel& Model, TKesvan& Kesvan, const TChartUnits& Units)
{
    Model.Clear();
    {
        // The guard's scope ends before collectAreas, so the component is back on its normal set
        // with its point count restored before the rest of the build.
        const TCurveCursorGuard guard(Kesvan);
        if (Kesvan.HasLineField() && Kesvan.ShowLF()) {
            addCurveSet(Model, Kesvan, ctNormal);
            addCurveSet(Model, Kesvan, ctInfo);
            collectNoise(Model, Kesvan);
        }
    }
    collectAreas(Model, Kesvan);
    // Axes are scaled before the limit parabolas are added, because those need the scaled maxima.
    Model.ScaleAxes(Kesvan.LogScale());
    Model.Bottom.Title = u"qV ["_s + Units.Volume + u']';
    Model.PressureTitle = u"pfs ["_s + Units.Pressure + u']';
    addLimitParabolas(Model, Kesvan);
}

void ShowOperatingPoint(TChartModel& Model, TKesvan& Kesvan, bool Fixed, bool Reached, bool FanSelected)
{
    TChartSeries& op = Model.OpCurve();
    TChartSeries& sys = Model.SysParabola();
    // Clearing comes first, so with no fan selected the chart keeps empty operating-point series
    // and no marks.
    op.Points.clear();
    sys.Points.clear();
    Model.Marks.clear();
    if (!FanSelected)
        return;
    // When the point is not fixed, all three get an invalid colour, which PenColor treats as not
    // drawn.
    const QColor colour = Fixed ? kOperatingPointColor : QColor();
    op.Color = colour;
    sys.Color = colour;
    Model.MarkColor = colour;

    // Read before the guard changes the count, so the system parabola uses the component's own
    // point count.
    const int points = Kesvan.CurvePoints();
    {
        const TCurveCursorGuard guard(Kesvan);
        Kesvan.SetCurveIndex(-1); // the main operating point's own curve
        Kesvan.SetCurvePoints(kOpCurvePoints);
        op.Points = cutCurvePoints(Kesvan, false);
    }
    const TOperatingPoint& main = Kesvan.MainOP();
    if (Kesvan.rMainOP().Vol > 0.0) {
        // The parabola runs to the larger of the limit-intersection flow and the operating point's
        // flow, so it reaches both.
        const double X = std::max(static_cast<double>(Kesvan.maxBPIntersection().X), Kesvan.OPVol());
        sys.Points = SystemParabola(main.AnlParabel, X, points);
    }
    // A point the component could not compute has no place on the chart (its cleared values
    // would put the mark into the plot's corner); the requested point still shows.
    if (IsOperatingPointResult(main.Vol, main.dp))
        Model.Marks.push_back({main.Vol, main.dp, 0.04});
    // The requested point gets its own mark only when it was not reached.
    if (!Reached)
        Model.Marks.push_back({main.sVol, main.sdp, 0.02});
}

} // namespace chart
