#pragma once
// The characteristic chart in the fan viewer: a widget that keeps a chart model, fills it through
// the viewer's chart seam and paints it with the chart painter. Moving the mouse over the plot
// shows the airflow and pressure under the pointer.

#include "ViewerSeams.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

#include <QWidget>

#include <functional>

class QPainter;
struct TAppData;

class TViewerChartWidget : public QWidget, public TViewerChart {
    Q_OBJECT
public:
    /// Units: where the axis titles take the flow and pressure unit texts from at each build
    /// (read, never kept).
    explicit TViewerChartWidget(std::function<chart::TChartUnits()> Units, QWidget* parent = nullptr);

    void BuildCurveSeries(TKesvan& Kesvan) override;
    void ClearSeries() override;
    void ShowOperatingPoint(TKesvan& Kesvan, bool Fixed, TProcessOPResult Result) override;
    int SeriesCount() const override { return model_.SeriesCount(); }

    const chart::TChartModel& Model() const { return model_; }
    /// Draws the chart as it stands into any rectangle (the data sheet's page, a PDF, an image).
    void Draw(QPainter& Painter, const QRectF& Rect) const;
    /// A drawing function of the chart as it stands now (a copy, independent of this widget).
    std::function<void(QPainter&, const QRectF&)> Drawer() const;
    /// The same for the data sheet, which prints the axis titles beside the chart itself: the
    /// chart's own titles are left out so that none appears twice.
    std::function<void(QPainter&, const QRectF&)> SheetDrawer() const;

    QSize sizeHint() const override { return { 640, 440 }; }
    /// The texts of the plot as the last paint placed them; kept from paint to paint while the
    /// chart and the widget's size stay as they are.
    const chart::TChartTextPlaces& TextPlaces() const { return places_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::function<chart::TChartUnits()> units_;
    chart::TChartModel model_;
    chart::TChartFrame frame_;
    chart::TChartTextPlaces places_;
};

class TFormViewer;
/// Puts a chart widget into the viewer's chart area and plugs it in as the viewer's chart; the
/// widget's unit texts come from App. The viewer owns the widget (as its child) and keeps it in
/// its parts.
TViewerChartWidget* PlugViewerChart(TFormViewer& Viewer, const TAppData& App);
