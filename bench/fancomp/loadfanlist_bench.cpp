// Time to build the catalogue tree from the largest sample catalogue (5,000 fan types); the
// program does it once at start-up, goal under 100 ms.
//
// FS_BENCH_CATALOGUE=<folder of a generated large sample> uses that sample instead of generating
// one into a temporary folder first.
#include "common/BenchCatalogue.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using bench::LargeCatalogue;
using bench::largeCatalogueOrSkip;



void connect(TListOfFans& t, const LargeCatalogue& c)
{
    bench::connectTree(t, c.connection());
}


/// The tree's connection stays open between loads, as in the program after start-up.
void BM_LoadFanList(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TListOfFans tree;
    connect(tree, c);
    for (auto _ : state) {
        if (!tree.LoadFanList()) {
            state.SkipWithError(qPrintable(tree.LastError()));
            return;
        }
    }
    state.counters["fan_types"] = bench::countFanTypes(tree);
}

/// The start-up case: a new tree whose first load also opens the catalogue.
void BM_LoadFanListWithConnect(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    for (auto _ : state) {
        TListOfFans tree;
        connect(tree, c);
        if (!tree.LoadFanList()) {
            state.SkipWithError(qPrintable(tree.LastError()));
            return;
        }
        benchmark::DoNotOptimize(tree.Count());
    }
}

BENCHMARK(BM_LoadFanList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadFanListWithConnect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
