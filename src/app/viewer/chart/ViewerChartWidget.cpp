// TViewerChartWidget: filling its chart model with the component's curves and operating point,
// painting it on screen and on the data sheet, the values under the mouse, and plugging it into
// the viewer.
#include "chart/ViewerChartWidget.h"

#include "AppData.h"
#include "FormViewer.h"
#include "chart/ChartPainter.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"

#include <QFrame>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

using namespace Qt::StringLiterals;

// Mouse tracking delivers mouseMoveEvent without a pressed button, which the tooltip needs. The
// opaque-paint attribute tells Qt not to clear the background before paintEvent.
TViewerChartWidget::TViewerChartWidget(std::function<chart::TChartUnits()> Units, QWidget* parent)
    : QWidget(parent), units_(std::move(Units))
{
    setObjectName(u"ChartPres"_s);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TViewerChartWidget::BuildCurveSeries(TKesvan& Kesvan)
{
    // The unit texts are fetched at each build; without a Units function, default-constructed
    // units are used.
    chart::BuildCurveSeries(model_, Kesvan, units_ ? units_() : chart::TChartUnits{});
    update();
}

void TViewerChartWidget::ClearSeries()
{
    model_.Clear();
    update();
}

void TViewerChartWidget::ShowOperatingPoint(TKesvan& Kesvan, bool Fixed, TProcessOPResult Result)
{
    // The viewer calls this only with a loaded fan type.
    chart::ShowOperatingPoint(model_, Kesvan, Fixed, Result == popReached, Kesvan.DataLoaded());
    update();
}

void TViewerChartWidget::Draw(QPainter& Painter, const QRectF& Rect) const
{
    // Without a TChartTextPlaces, the texts are placed anew at every call.
    chart::TChartPainter(model_).Draw(Painter, Rect);
}

std::function<void(QPainter&, const QRectF&)> TViewerChartWidget::Drawer() const
{
    return chart::ChartDrawer(model_);
}

std::function<void(QPainter&, const QRectF&)> TViewerChartWidget::SheetDrawer() const
{
    // The model is copied, so the widget's own chart keeps its titles.
    chart::TChartModel sheet = model_;
    sheet.Bottom.Title.clear();
    sheet.PressureTitle.clear();
    return chart::ChartDrawer(std::move(sheet));
}

void TViewerChartWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const chart::TChartPainter painter(model_);
    // The layout is stored for mouseMoveEvent, which maps the pointer back through it. places_
    // lets repaints of an unchanged chart and size reuse the text places.
    frame_ = painter.Layout(p, QRectF(rect()));
    painter.Draw(p, QRectF(rect()), &places_);
}

void TViewerChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const chart::TChartFrame& f = frame_; // the layout of the last paint
    const QPointF at = event->position();
    // No tooltip is shown outside the plot, before a valid paint, or with two series or fewer.
    if (!f.Valid() || !f.Plot().contains(at) || model_.SeriesCount() <= 2) {
        QToolTip::hideText();
        return;
    }
    // The axis values under the pointer: the painter's mapping inverted.
    const auto invert = [](double t, const chart::TChartAxis& a) {
        // t runs from 0 at the axis's shown minimum to 1 at its maximum; on a logarithmic axis it
        // is spread over the exponents. Example: lo 10, Max 1 000 and t 0.5 give 100.
        const double lo = a.ShownMin();
        if (a.Logarithmic)
            return std::pow(10.0, std::log10(lo) + t * (std::log10(a.Max) - std::log10(lo)));
        return lo + t * (a.Max - lo);
    };
    const double tx = (at.x() - f.Plot().left()) / f.Plot().width();
    // Device y grows downwards, so this fraction is measured up from the plot's bottom.
    const double ty = (f.Plot().bottom() - at.y()) / f.Plot().height();
    const double q = invert(tx, model_.Bottom);
    const double dp = invert(ty, model_.Left);
    const chart::TChartUnits u = units_ ? units_() : chart::TChartUnits{};
    const auto round3 = [](double v) {
        if (!(v > 0.0))
            return 0.0;
        // Rounds to three significant digits. 1 234.5 has exponent 3 and factor 0.1, giving 1 230.
        // 0.04567 has exponent −2 and factor 10 000, giving 0.0457. Values not above 0 show as 0.
        const double f10 = std::pow(10.0, 2 - static_cast<int>(std::floor(std::log10(v))));
        return std::round(v * f10) / f10;
    };
    QToolTip::showText(event->globalPosition().toPoint(),
                       fs::floatToStr(round3(q)) + u' ' + u.Volume + u"\n"_s + fs::floatToStr(round3(dp)) + u' ' + u.Pressure,
                       this);
}

TViewerChartWidget* PlugViewerChart(TFormViewer& Viewer, const TAppData& App)
{
    // The lambda keeps a pointer to App, so App must outlive the widget. The unit texts are read
    // at each call, so a later unit change reaches the next build.
    const TAppData* app = &App;
    auto* w = new TViewerChartWidget([app] { return chart::TChartUnits{ app->VolumeUnitText, app->PressureUnitText }; },
                                     Viewer.ChartArea());
    // The widget is created as the chart area's child. It is added to that area's layout only when
    // one exists.
    if (QLayout* l = Viewer.ChartArea()->layout())
        l->addWidget(w);
    Viewer.SetChart(w);
    Viewer.Parts().Chart = w;
    return w;
}
