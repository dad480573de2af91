#pragma once
// The characteristic chart's content without any widget: the series of the loaded fan type with a
// role each, the permitted areas, the sound levels of the noise points, the operating-point marks
// and the two axes. ChartModel.cpp fills it from the fan component; TChartPainter draws it.
//
// Values are in the component's current units: X the airflow, Y the static pressure.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <optional>
#include <vector>

class TKesvan;

namespace chart {

/// What a series is. The catalogue's curve type (cTyp) is kept as data only, so no catalogue
/// value can make a curve count as one of the chart's own series.
enum class TSeriesRole {
    Curve,       ///< a characteristic curve of the normal or the info set
    Limit,       ///< a limit parabola of a "BP" area
    OpCurve,     ///< the characteristic curve through the operating point
    SysParabola, ///< the system parabola through the operating point
};

struct TChartSeries {
    TSeriesRole Role = TSeriesRole::Curve;
    int CurveType = 0;        ///< the catalogue's cTyp of a curve; data only
    bool InfoSet = false;     ///< a curve of the info set (drawn dashed and grey)
    QString Legend;           ///< the label text, translated
    /// Label position in axis values; empty: the label goes to airflow 0 beside the first point.
    std::optional<QPointF> LabelAt;
    std::vector<QPointF> Points;
    QColor Color;             ///< invalid or transparent: the series is not drawn
    Qt::PenStyle Style = Qt::SolidLine;
    double Width = 1.0;       ///< pen width in pixels of a 96 dpi screen

    double MaxX() const;
    double MaxY() const;

    bool operator==(const TChartSeries&) const = default;
};

/// A field of the fan type's defined areas, drawn under the curves.
struct TChartArea {
    enum TKind { Permitted, Forbidden, Free } Kind = Permitted;
    QPolygonF Points;
    QColor Color;
    QString Label;
    QPointF LabelAt;
    int LabelSize = 8;        ///< points
    QColor LabelColor;

    bool operator==(const TChartArea&) const = default;
};

/// The sound level of a noise point of a curve with ShowNoise.
struct TNoiseMark {
    double Vol = 0.0;
    double Dp = 0.0;
    double Level = 0.0;       ///< dB

    bool operator==(const TNoiseMark&) const = default;
};

/// An operating-point mark: the crosshair at (X, Y) with its size factor.
struct TOPMark {
    double X = 0.0;
    double Y = 0.0;
    double Factor = 0.04;

    bool operator==(const TOPMark&) const = default;
};

struct TChartAxis {
    double Min = 0.0;
    double Max = 0.0;
    double Increment = 0.0;
    bool Logarithmic = false;
    QString Title;
    /// The smallest value above 0 of the series the axis was scaled to (0: none).
    double SmallestPositive = 0.0;
    /// The lowest value shown: Min, or on a logarithmic axis with Min 0 the lower end
    /// LogLowerEnd(Max, SmallestPositive).
    double ShownMin() const;

    bool operator==(const TChartAxis&) const = default;
};

/// Colours and pens of the chart's series.
inline const QColor kNormalCurveColor = QColor(0x56, 0x31, 0x1A);
inline const QColor kInfoCurveColor = QColor(0x80, 0x80, 0x80);
inline const QColor kLimitColor = QColor(0xFF, 0x00, 0x00);
inline const QColor kOperatingPointColor = QColor(0xFF, 0x00, 0xFF);
inline const QColor kNoiseMarkColor = kNormalCurveColor;

/// Turns a catalogue colour (blue, green, red from the high byte down) into a QColor.
QColor CatalogueColor(int Value);

class TChartModel {
public:
    TChartModel();

    std::vector<TChartSeries> Series;  ///< curves and limit parabolas, then the two OP series
    std::vector<TChartArea> Areas;
    std::vector<TNoiseMark> Noise;
    std::vector<TOPMark> Marks;
    QColor MarkColor;                  ///< invalid: marks not drawn
    TChartAxis Bottom;                 ///< airflow
    TChartAxis Left;                   ///< pressure
    QString PressureTitle;             ///< drawn vertically beside the left axis

    /// Removes the curve and limit series, the areas and the sound levels and resets the axes
    /// (maximum 0); the two operating-point series stay and are emptied, the marks go.
    void Clear();
    /// The operating-point curve and the system parabola (always present).
    TChartSeries& OpCurve();
    TChartSeries& SysParabola();
    const TChartSeries& OpCurve() const;
    const TChartSeries& SysParabola() const;
    /// Scales both axes: maximum ChartMaxValue of the largest value of every series but the limit
    /// parabolas (the operating-point series only with WithOperatingPoint), minimum 0, increment
    /// AxisIncrement; logarithmic as given.
    void ScaleAxes(bool Logarithmic, bool WithOperatingPoint = false);
    /// Series the chart holds, the two operating-point series included.
    int SeriesCount() const { return static_cast<int>(Series.size()); }
    int CountRole(TSeriesRole Role) const;

    /// Equal in every value the chart draws (points compared as QPointF does: to about 12
    /// significant digits).
    bool operator==(const TChartModel&) const = default;
};

/// Unit texts of the axis titles.
struct TChartUnits {
    QString Volume = QStringLiteral("m³/h");
    QString Pressure = QStringLiteral("Pa");
};

/// Rebuilds the curve series, limit parabolas, areas and sound levels of Model from the loaded
/// fan type of Kesvan and scales the axes. The operating-point series are emptied. The
/// component's CurveType is left at the normal set, CurvePoints unchanged.
void BuildCurveSeries(TChartModel& Model, TKesvan& Kesvan, const TChartUnits& Units);

/// Refills the operating-point curve and the system parabola (and the marks) of Model for the
/// component's main operating point. Nothing but emptying happens without a selected fan
/// (FanSelected false). The series are drawn only when the point is fixed; with Result not
/// "reached" a second, smaller mark shows the requested point. CurvePoints is restored.
void ShowOperatingPoint(TChartModel& Model, TKesvan& Kesvan, bool Fixed, bool Reached, bool FanSelected);

/// Points of the limit parabola through (qA, pA) on axes up to XMax, YMax: from (0, 0) in steps of
/// qA / 12 while x ≤ XMax and y ≤ 1.2 YMax. Empty when an axis maximum is not above 0 or the
/// point has no positive flow and pressure.
std::vector<QPointF> LimitParabola(double qA, double pA, double XMax, double YMax);

/// Points of the system parabola y = k x² from 0 to X + 1 in Points steps (Points ≥ 1; at most
/// kMaxParabolaPoints). Empty for X not above 0 or k outside (0, 1e7).
std::vector<QPointF> SystemParabola(double k, double X, int Points);
inline constexpr int kMaxParabolaPoints = 1000;

} // namespace chart
