// Drawing the characteristic chart: a fan with 10 curves, its permitted areas and limit parabola,
// sound levels on every curve and the operating point. Drawn into 1000 × 700 (the viewer's chart on
// a large screen), 912 × 608 (the viewer's chart in a 1600 × 900 window) and 1600 × 900 (a whole
// screen); anew, as for a new chart or size, where the texts of the plot are placed again, and as
// a repaint, where they keep their places. The placement alone is timed with 10, 80 and 160
// curves. The fan is the small sample's EC fan with defined areas; its nominal curve is
// repeated by the fan laws down to the curve count, and a field lies between the fastest and the
// slowest curve with its label in the middle of the bundle, where the search for a free place
// goes furthest once the curves crowd the plot.

#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// The fan's chart as the viewer shows it, with the operating point: built once (not timed).
const chart::TChartModel& fanModel()
{
    static const std::unique_ptr<chart::TChartModel> model = [] {
        auto m = std::make_unique<chart::TChartModel>();
        bench::SampleCatalogue sample;
        QString error;
        if (!sample.prepare(QString(), 0, &error))
            qFatal("sample data: %s", qPrintable(error));
        TKesvan k;
        bench::connectComponent(k, sample.connection());
        k.SetFixedActiveCode(u"TAR"_s);
        // The three-phase EC fan of 400 mm with defined areas (see the sample plan).
        k.LoadData(u"RKE 400-3EC"_s, u"50/60Hz"_s, 0);
        if (!k.DataLoaded())
            qFatal("fan RKE 400-3EC not loaded");
        chart::BuildCurveSeries(*m, k, chart::TChartUnits{});
        k.GoToMaxCurve();
        k.SetCurvePoints(10);
        k.SetPointIndex(5);
        k.SetOPVol(k.Airflow());
        k.SetOPdp(k.statPressure() * 0.85);
        k.SetCurvePoints(27);
        const TProcessOPResult r = k.ProcessOP(false);
        chart::ShowOperatingPoint(*m, k, true, r == popReached, true);
        return m;
    }();
    return *model;
}

/// The bench's chart with the given number of curves: built once each (not timed). The fan's
/// nominal curve is repeated at lower speeds by the fan laws (flow ~ n, pressure ~ n²), down to
/// 37 % of the speed, each with the nominal curve's sound levels moved the same way.
const chart::TChartModel& benchModel(int curveCount)
{
    static std::map<int, std::unique_ptr<chart::TChartModel>> models;
    std::unique_ptr<chart::TChartModel>& model = models[curveCount];
    if (model)
        return *model;
    model = std::make_unique<chart::TChartModel>(fanModel());
    chart::TChartModel& m = *model;
    const chart::TChartSeries nominal = m.Series.front();
    const std::vector<chart::TNoiseMark> noise = m.Noise;
    int curves = m.CountRole(chart::TSeriesRole::Curve);
    const int added = curveCount - curves;
    chart::TChartSeries slowest = nominal;
    for (int i = 1; curves < curveCount; ++i, ++curves) {
        const double f = 1.0 - 0.63 * i / added;
        chart::TChartSeries s = nominal;
        for (QPointF& p : s.Points)
            p = QPointF(p.x() * f, p.y() * f * f);
        s.Legend = QStringLiteral("%1 U/min").arg(qRound(3000 * f));
        s.LabelAt.reset();
        m.Series.insert(m.Series.begin() + 1, s);
        slowest = s;
        for (const chart::TNoiseMark& n : noise)
            m.Noise.push_back({ n.Vol * f, n.Dp * f * f, n.Level + 50 * std::log10(f) });
    }
    // A field between the fastest and the slowest curve with its label in the middle of the
    // bundle: once the curves crowd the plot, no place near the label is free and none in the
    // field, so the search for one goes furthest there.
    chart::TChartArea bundle;
    bundle.Kind = chart::TChartArea::Free;
    for (const QPointF& p : nominal.Points)
        bundle.Points << p;
    for (auto p = slowest.Points.rbegin(); p != slowest.Points.rend(); ++p)
        bundle.Points << *p;
    bundle.Color = QColor(0x40, 0x80, 0x40);
    bundle.Label = u"Drehzahlbereich"_s;
    const QPointF top = nominal.Points[nominal.Points.size() / 3];
    const QPointF bottom = slowest.Points[slowest.Points.size() / 3];
    bundle.LabelAt = (top + bottom) / 2;
    bundle.LabelColor = QColor(Qt::black);
    m.Areas.push_back(bundle);
    return m;
}

void modelCounters(benchmark::State& state, const chart::TChartModel& m)
{
    state.counters["curves"] = m.CountRole(chart::TSeriesRole::Curve);
    state.counters["noise"] = static_cast<double>(m.Noise.size());
    state.counters["areas"] = static_cast<double>(m.Areas.size());
}

/// The whole chart drawn anew, its texts placed again: a new chart or a new size.
void BM_ChartRedraw(benchmark::State& state)
{
    const chart::TChartModel& m = benchModel(10);
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    const chart::TChartPainter painter(m);
    for (auto _ : state) {
        QPainter p(&img);
        painter.Draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    modelCounters(state, m);
}
BENCHMARK(BM_ChartRedraw)->Args({ 1000, 700 })->Args({ 912, 608 })->Args({ 1600, 900 })->Unit(benchmark::kMillisecond);

/// The chart drawn again as it stands, in the same size: a window's repaint, where the texts keep
/// the places found at the first drawing.
void BM_ChartRepaint(benchmark::State& state)
{
    const chart::TChartModel& m = benchModel(static_cast<int>(state.range(2)));
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    const chart::TChartPainter painter(m);
    chart::TChartTextPlaces places;
    for (auto _ : state) {
        QPainter p(&img);
        painter.Draw(p, QRectF(QPointF(0, 0), QSizeF(size)), &places);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    modelCounters(state, m);
    state.counters["placements"] = places.Placements();
}
BENCHMARK(BM_ChartRepaint)
    ->Args({ 1000, 700, 10 })
    ->Args({ 912, 608, 10 })
    ->Args({ 1600, 900, 10 })
    ->Args({ 1600, 900, 160 })
    ->Unit(benchmark::kMillisecond);

/// The placement of the plot's texts alone, on a 1600 × 900 chart with 10, 80 and 160 curves.
void BM_ChartTextPlacement1600x900(benchmark::State& state)
{
    const chart::TChartModel& m = benchModel(static_cast<int>(state.range(0)));
    QImage img(1600, 900, QImage::Format_ARGB32_Premultiplied);
    const chart::TChartPainter painter(m);
    size_t texts = 0;
    for (auto _ : state) {
        QPainter p(&img);
        texts = painter.Texts(p, QRectF(0, 0, 1600, 900)).size();
        p.end();
        benchmark::DoNotOptimize(texts);
    }
    modelCounters(state, m);
    state.counters["texts"] = static_cast<double>(texts);
}
BENCHMARK(BM_ChartTextPlacement1600x900)->Arg(10)->Arg(80)->Arg(160)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts need a GUI application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
