// Time to write the sample data set: the medium catalogue of the demo run and the largest one of
// the benchmarks (5,000 fan types, which must stay under 30 s).
#include "samplegen/SampleGen.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_GenerateSampleData(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        QString error;
        if (!dir.isValid() || !fs::samplegen::generateSampleData({dir.path(), count, 1}, &error)) {
            state.SkipWithError(error.isEmpty() ? "no temporary folder" : qPrintable(error));
            return;
        }
    }
    state.counters["fan_types"] = count;
}

BENCHMARK(BM_GenerateSampleData)
    ->Arg(fs::samplegen::kMediumFanTypeCount)
    ->Arg(fs::samplegen::kLargeFanTypeCount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
