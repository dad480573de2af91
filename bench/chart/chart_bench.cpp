// Redrawing the characteristic chart: a fan with 10 curves, its permitted areas and limit
// parabola, sound levels on every curve and the operating point, drawn into a 1000 × 700 image
// (the size of the viewer's chart on a large screen). The fan is the small sample's EC fan with
// defined areas; its nominal curve is repeated by the fan laws down to 10 curves.

#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCurves = 10;

/// The chart model of the bench: built once (not timed).
const chart::TChartModel& benchModel()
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

        // Up to 10 curves: the nominal curve at lower speeds by the fan laws (flow ~ n,
        // pressure ~ n²), each with the nominal curve's sound levels moved the same way.
        const chart::TChartSeries nominal = m->Series.front();
        const std::vector<chart::TNoiseMark> noise = m->Noise;
        int curves = m->CountRole(chart::TSeriesRole::Curve);
        for (int i = 1; curves < kCurves; ++i, ++curves) {
            const double f = 1.0 - 0.07 * i;
            chart::TChartSeries s = nominal;
            for (QPointF& p : s.Points)
                p = QPointF(p.x() * f, p.y() * f * f);
            s.Legend = QStringLiteral("%1 U/min").arg(qRound(3000 * f));
            s.LabelAt.reset();
            m->Series.insert(m->Series.begin() + 1, s);
            for (const chart::TNoiseMark& n : noise)
                m->Noise.push_back({ n.Vol * f, n.Dp * f * f, n.Level + 50 * std::log10(f) });
        }
        return m;
    }();
    return *model;
}

void BM_ChartRedraw1000x700(benchmark::State& state)
{
    const chart::TChartModel& m = benchModel();
    QImage img(1000, 700, QImage::Format_ARGB32_Premultiplied);
    const chart::TChartPainter painter(m);
    for (auto _ : state) {
        QPainter p(&img);
        painter.Draw(p, QRectF(0, 0, 1000, 700));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["curves"] = m.CountRole(chart::TSeriesRole::Curve);
    state.counters["noise"] = static_cast<double>(m.Noise.size());
    state.counters["areas"] = static_cast<double>(m.Areas.size());
}
BENCHMARK(BM_ChartRedraw1000x700)->Unit(benchmark::kMillisecond);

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
