#pragma once
// The texts of the chart's plot and their places: the sound levels at their points, the curve
// labels beside their curves and the area labels on their fields, each where it covers no other
// text and keeps off the lines the chart draws (see TChartPainter::Texts).

#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace chart::detail {

/// A text of the plot as Draw writes it.
struct TPlacedText {
    TChartText::TKind kind = TChartText::CurveLabel;
    QString text;
    QRectF box;         ///< what it covers
    QPointF baseline;   ///< left end of the text's base line
    QFont font;
    QColor colour;
    QPointF centre;     ///< noise marks: the circle's centre and radius
    double radius = 0.0;
    QLineF leader;      ///< a curve label away from its curve: the line from the text to it (null: none)
};

/// The texts of the plot of Frame for the painter's device, placed: the sound levels, then the
/// curve labels, then the area labels (see TChartPainter::Texts). Scale is the device's pixels
/// per pixel of a 96 dpi screen.
std::vector<TPlacedText> PlaceTexts(QPainter& Painter, const TChartModel& Model, const TChartFrame& Frame, double Scale);

} // namespace chart::detail
