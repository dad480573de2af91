// Drawing a metafile: through the reader program (as the program draws it: the job's start, the
// check, the conversion, Qt SVG, the picture handed back) beside the same work in this process,
// so that the difference is what the reader adds. The drawings: the sample's EMF drawing, a text
// drawing in two fonts, and a drawing of 3 MB of polylines (the heaviest drawing of the tests).
// Every run converts anew: each asks with limits of its own, which the kept pictures tell apart.

#include "support/MetafileBuilders.h"

#include "platform/metafile/Metafile.h"
#include "samplegen/DownloadTree.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

QByteArray drawing(int which)
{
    switch (which) {
    case 0: return fs::samplegen::sampleEmf(400, 300);
    case 1: return fs::test::emfTexts({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")}, QStringLiteral("Ventilator RKE 400-3EC"), 300, 50);
    default: return fs::test::emfPolylines(3 << 20, 400, 300);
    }
}

const char* drawingName(int which)
{
    switch (which) {
    case 0: return "sample_emf";
    case 1: return "text_emf";
    default: return "polylines_3MB";
    }
}

std::atomic<qint64> fresh{0};

void BM_DrawingByTheReader(benchmark::State& state)
{
    const QByteArray bytes = drawing(int(state.range(0)));
    state.SetLabel(drawingName(int(state.range(0))));
    for (auto _ : state) {
        // Limits of its own: converted anew, never handed out from the kept pictures.
        const fs::metafile::RenderLimits limits{60000ms, (qint64(1) << 30) + ++fresh};
        const QImage picture = fs::metafile::renderMetafile(bytes, limits);
        if (picture.isNull())
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_DrawingByTheReader)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawingInThisProcess(benchmark::State& state)
{
    const QByteArray bytes = drawing(int(state.range(0)));
    state.SetLabel(drawingName(int(state.range(0))));
    for (auto _ : state) {
        const QImage picture = fs::metafile::renderMetafileHere(bytes);
        if (picture.isNull())
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_DrawingInThisProcess)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs a GUI application for its fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
