#pragma once
// The marker that a chart draws at the operating point: a full-size dashed crosshair, or a small
// cross with ticks on both axes. The chart is reached only through TChartAxisMapping, which the
// chart implements for each of its axes; this library never calls the chart itself.

#include <QColor>
#include <QLine>
#include <QList>

class QPainter;

/// One axis of a chart as the marker needs it: its current range and where a value lies on the
/// paint device.
class TChartAxisMapping {
public:
    virtual ~TChartAxisMapping() = default;
    /// The smallest value currently shown on the axis.
    virtual double Minimum() const = 0;
    /// The largest value currently shown on the axis.
    virtual double Maximum() const = 0;
    /// Pixel position (x for a horizontal axis, y for a vertical one) of a value inside
    /// [Minimum, Maximum].
    virtual int ValueToPixel(double value) const = 0;
};

/// What the marker draws: the segments (both end points included) with one pen. Empty segments
/// mean nothing is drawn.
struct TChartMarkerGeometry {
    QList<QLine> segments;
    Qt::PenStyle penStyle = Qt::SolidLine;
};

/// Distance in pixels by which the full-size crosshair reaches past both ends of each axis.
inline constexpr int kCrosshairOverhang = 8;

/// The marker at the axis values (x, y) for factor:
/// - factor not above 0 (or NaN): nothing.
/// - x and y are held to their axis's range; a value below the minimum, or NaN, becomes the
///   minimum, one above the maximum the maximum.
/// - factor ≥ 1: a dashed vertical line at x from pixel(yMin) + 8 to pixel(yMax) − 8 and a dashed
///   horizontal line at y from pixel(xMin) − 8 to pixel(xMax) + 8.
/// - factor below 1, with hx = Round((pixel(xMax) − pixel(xMin)) · factor / 2) and hy likewise
///   (halves to even): a solid cross at the point (vertical arm from py + hy to py − hy, horizontal
///   arm from px + hx to px − hx), a tick across the horizontal axis at px (from pixel(yMin) + hy
///   to pixel(yMin) − hy) and one across the vertical axis at py (from pixel(xMin) − hx to
///   pixel(xMin) + hx), in this order.
TChartMarkerGeometry ChartCrosshairGeometry(const TChartAxisMapping& horizontal, const TChartAxisMapping& vertical,
                                            double x, double y, double factor);

/// Draws ChartCrosshairGeometry with a one-pixel pen of color in its pen style. The painter's
/// state is kept.
void DrawChartCrosshair(QPainter& painter, const TChartAxisMapping& horizontal, const TChartAxisMapping& vertical,
                        const QColor& color, double x, double y, double factor);
