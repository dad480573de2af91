// The operating-point marker's geometry: the crosshair or the small cross with axis ticks, its
// values held to the axes' ranges, and drawing it with its pen.
#include "base/WKChartMarker.h"

#include "platform/core/Rounding.h"

#include <QPainter>
#include <QPen>

namespace {

// The value held to the axis's current range; NaN and values below the minimum give the minimum.
double clampToAxis(double value, const TChartAxisMapping& axis)
{
    // The negated test also sends NaN to the minimum, because every comparison with NaN is false.
    const double lo = axis.Minimum();
    const double hi = axis.Maximum();
    if (!(value >= lo))
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// Half the pixel span scaled by factor, rounded half to even, with an empty rounding result giving
// 0; a span of 10 with factor 0.5 gives 2.5, which rounds to 2.
int halfSpan(int pixelMin, int pixelMax, double factor)
{
    return static_cast<int>(fs::roundHalfEven((pixelMax - pixelMin) * factor / 2.0).value_or(0));
}

} // namespace

TChartMarkerGeometry ChartCrosshairGeometry(const TChartAxisMapping& horizontal, const TChartAxisMapping& vertical,
                                            double x, double y, double factor)
{
    TChartMarkerGeometry g;
    // The negated test also catches a NaN factor; the empty geometry makes DrawChartCrosshair
    // paint nothing.
    if (!(factor > 0.0))
        return g;
    // The point is clamped before mapping, so the marker always stays inside the axes' pixel
    // range.
    const int px = horizontal.ValueToPixel(clampToAxis(x, horizontal));
    const int py = vertical.ValueToPixel(clampToAxis(y, vertical));
    const int pxMin = horizontal.ValueToPixel(horizontal.Minimum());
    const int pxMax = horizontal.ValueToPixel(horizontal.Maximum());
    const int pyMin = vertical.ValueToPixel(vertical.Minimum());
    const int pyMax = vertical.ValueToPixel(vertical.Maximum());

    if (factor >= 1.0) {
        g.penStyle = Qt::DashLine;
        // Both lines run past the axis ends by kCrosshairOverhang, 8 pixels, on each side.
        g.segments = {QLine(px, pyMin + kCrosshairOverhang, px, pyMax - kCrosshairOverhang),
                      QLine(pxMin - kCrosshairOverhang, py, pxMax + kCrosshairOverhang, py)};
        return g;
    }
    const int hx = halfSpan(pxMin, pxMax, factor);
    const int hy = halfSpan(pyMin, pyMax, factor);
    g.penStyle = Qt::SolidLine;
    // The first two segments are the cross at the point; the last two are ticks centred on
    // pixel(yMin) at px and on pixel(xMin) at py.
    g.segments = {QLine(px, py + hy, px, py - hy), QLine(px + hx, py, px - hx, py),
                  QLine(px, pyMin + hy, px, pyMin - hy), QLine(pxMin - hx, py, pxMin + hx, py)};
    return g;
}

void DrawChartCrosshair(QPainter& painter, const TChartAxisMapping& horizontal, const TChartAxisMapping& vertical,
                        const QColor& color, double x, double y, double factor)
{
    const TChartMarkerGeometry g = ChartCrosshairGeometry(horizontal, vertical, x, y, factor);
    if (g.segments.isEmpty())
        return;
    // The pen and brush are set between save and restore, so the caller's painter state comes back
    // unchanged.
    painter.save();
    QPen pen(color, 1, g.penStyle, Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QLine& line : g.segments)
        painter.drawLine(line);
    painter.restore();
}
