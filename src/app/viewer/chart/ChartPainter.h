#pragma once
// Draws a chart model with QPainter into any rectangle of any paint device: the viewer's widget,
// the data sheet's page, a PDF or a test image. Pens, marks and gaps are given in pixels of a
// 96 dpi screen and scaled by the device's resolution, fonts in points, so that a printed chart
// looks like the one on the screen.

#include "chart/ChartModel.h"

#include <QLineF>
#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace chart {

/// Where the plot lies in the rectangle drawn into, and the axis values there.
class TChartFrame {
public:
    TChartFrame() = default;
    TChartFrame(const QRectF& Plot, const TChartAxis& Bottom, const TChartAxis& Left);

    const QRectF& Plot() const { return plot_; }
    /// Device position of an axis value; values outside the axis range lie outside the plot
    /// (on a logarithmic axis a value not above 0 lies far left of, or below, the plot).
    double XToPixel(double x) const;
    double YToPixel(double y) const;
    QPointF ToPixel(const QPointF& Value) const { return {XToPixel(Value.x()), YToPixel(Value.y())}; }
    /// Whether a value has a place on the axes (on a logarithmic axis only values above 0).
    bool Drawable(const QPointF& Value) const;
    /// Whether the axes have a range to draw (maximum above the lowest shown value).
    bool Valid() const { return valid_; }
    /// Where the straight line (in axis values) from Inside, which has a place on the axes,
    /// towards Outside, which has none, meets the lower end of a logarithmic axis; Inside itself
    /// when Inside already lies below that end.
    QPointF CutAtLowerEnd(const QPointF& Inside, const QPointF& Outside) const;

private:
    struct TMap {
        double lo = 0.0, hi = 1.0;
        bool log = false;
        double map(double v) const;
    };
    QRectF plot_;
    TMap x_, y_;
    bool valid_ = false;
};

/// A text the chart writes on its plot, with the box it covers in device pixels.
struct TChartText {
    enum TKind { CurveLabel, AreaLabel, NoiseMark } Kind = CurveLabel;
    QString Text;
    QRectF Box;
    /// A curve label that its curve leaves no room beside it: the line drawn from the text to the
    /// curve's nearest point (null: none).
    QLineF Leader;
};

/// The texts of the plot as placed for one chart, kept for its next drawing: finding free places
/// for them costs more than drawing the chart once many curves crowd the plot, so a window that
/// draws the same chart again (every repaint) places them once. What the places depend on is kept
/// with them: the chart's model, the plot's rectangle (the rectangle drawn into less the room of
/// the axes' tick texts, which the number format in force writes), the device's resolution and the
/// chart's fonts; a drawing with any of these changed places the texts anew.
class TChartTextPlaces {
public:
    TChartTextPlaces();
    ~TChartTextPlaces();
    TChartTextPlaces(const TChartTextPlaces&) = delete;
    TChartTextPlaces& operator=(const TChartTextPlaces&) = delete;

    /// How often texts were placed for drawings with this object.
    int Placements() const { return placements_; }
    /// The texts as the last drawing wrote them (see TChartPainter::Texts); empty before one and
    /// after one that wrote none.
    std::vector<TChartText> Texts() const;

private:
    friend class TChartPainter;
    struct TKept;
    std::unique_ptr<TKept> kept_;
    int placements_ = 0;
};

class TChartPainter {
public:
    explicit TChartPainter(const TChartModel& Model) : model_(Model) {}

    /// Draws the chart into Rect of the painter's device. The painter's state is kept. With
    /// Places, the texts are placed only when they were not placed there for the same drawing
    /// (see TChartTextPlaces), and those places are kept there.
    void Draw(QPainter& Painter, const QRectF& Rect, TChartTextPlaces* Places = nullptr) const;
    /// The layout Draw uses for Rect on the painter's device.
    TChartFrame Layout(QPainter& Painter, const QRectF& Rect) const;
    /// The texts Draw writes on the plot for Rect, where it writes them: the sound levels at
    /// their points, then the curve labels and the area labels. A text keeps a few pixels away
    /// from the plot's frame, the texts placed before it and, where it can, every line drawn on
    /// the plot (series, field borders, operating-point marks). A curve label goes to its own
    /// place, else beside its curve, and never onto a characteristic curve, its own or another:
    /// where the curves leave it no room beside its own, it stands further off with a leader to
    /// it, or is left out when the plot has no room for it. An area label goes onto the part of
    /// its field that the plot shows or right beside it, and is left out when the plot shows
    /// nothing of its field or has no room there. Empty when the chart draws no texts (no curve)
    /// or has no range.
    std::vector<TChartText> Texts(QPainter& Painter, const QRectF& Rect) const;

private:
    /// The kept texts of Places for the plot of Frame on the painter's device, placed anew when
    /// what they depend on changed.
    const TChartTextPlaces::TKept& placed(QPainter& Painter, const TChartFrame& Frame, TChartTextPlaces& Places) const;

    const TChartModel& model_;
};

/// The line of a series as drawn in Frame: a smooth curve through its points (in device
/// coordinates). On a logarithmic axis a point at or below 0 has no place: the line runs from its
/// neighbour to the axis's lower end (cut there, linear in the values) and goes on from there
/// when the next point has a place again; between two such points there is no line.
QPainterPath SeriesPath(const TChartSeries& Series, const TChartFrame& Frame);

/// A drawing function over a copy of Model, for users that keep it (the data sheet).
std::function<void(QPainter&, const QRectF&)> ChartDrawer(TChartModel Model);

} // namespace chart
