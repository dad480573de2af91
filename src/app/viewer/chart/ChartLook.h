#pragma once
// What the chart's painter and the placement of its texts share: the fonts, the pens of the series,
// the fields' outlines and the axes as the operating-point marks read them.

#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "base/WKChartMarker.h"

#include <QColor>
#include <QFont>
#include <QPolygonF>
#include <QString>

#include <cmath>

namespace chart::detail {

inline constexpr double kLabelFontPt = 8.0; ///< curve labels and sound levels

/// The chart's font of the size in points.
inline QFont ChartFont(double pointSize)
{
    QFont f;
    f.setFamilies({ QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") });
    f.setPointSizeF(pointSize);
    return f;
}

/// The colour a series is drawn with; invalid when it is not drawn.
inline QColor PenColor(const TChartSeries& s)
{
    return s.Color.isValid() && s.Color.alpha() > 0 ? s.Color : QColor();
}

/// A field's outline in device coordinates.
inline QPolygonF FieldOutline(const TChartArea& a, const TChartFrame& f)
{
    QPolygonF poly;
    for (const QPointF& v : a.Points)
        poly << f.ToPixel(v);
    return poly;
}

/// The chart's mapping of one axis as the operating-point mark reads it.
class TAxisMapping : public TChartAxisMapping {
public:
    TAxisMapping(const TChartFrame& f, const TChartAxis& a, bool horizontal) : f_(f), a_(a), h_(horizontal) {}
    double Minimum() const override { return a_.ShownMin(); }
    double Maximum() const override { return a_.Max; }
    int ValueToPixel(double value) const override
    {
        return static_cast<int>(std::lround(h_ ? f_.XToPixel(value) : f_.YToPixel(value)));
    }

private:
    const TChartFrame& f_;
    const TChartAxis& a_;
    bool h_;
};

} // namespace chart::detail
