// The selection search for one duty point over the largest sample catalogue (5,000 fan types):
// the search over the type, nominal, category and space tables (SearchFans), and the whole
// search with every variant of every found type computed at the point (LoadData and CheckFans
// per found type). Goal for the whole search: under 1 s on one core.
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"
#include "samplegen/SampleGen.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using bench::LargeCatalogue;
using bench::largeCatalogueOrSkip;



void connect(TKesvan& k, const LargeCatalogue& c)
{
    bench::connectComponent(k, c.connection());
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

/// The component's connection stays open between searches, as while the program runs.
void runSearch(benchmark::State& state, bool withSpace)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    if (!k.StartKesvanConn()) {
        state.SkipWithError("the catalogue could not be opened");
        return;
    }
    if (withSpace) {
        k.SetFreeWidth(4000);
        k.SetFreeHeight(3000);
    }
    for (auto _ : state) {
        if (!k.SearchFans(5000, 500, withSpace)) {
            state.SkipWithError(qPrintable(k.SearchError()));
            break;
        }
        benchmark::DoNotOptimize(k.SearchResult->Count());
    }
    state.counters["found"] = k.SearchResult->Count();
    k.StopKesvanConn();
}

void BM_SearchFans_Duty(benchmark::State& state)
{
    runSearch(state, false);
}

void BM_SearchFans_FanGridSpace(benchmark::State& state)
{
    runSearch(state, true);
}

/// SearchFans, then every found fan type loaded and its variants computed at the duty; the
/// counters split the time between the three steps.
void BM_SearchAndCheckFans(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    k.SetDensity(1.2);
    if (!k.StartKesvanConn()) {
        state.SkipWithError("the catalogue could not be opened");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double searchS = 0, loadS = 0, checkS = 0;
    long hits = 0, types = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!k.SearchFans(5000, 500, false)) {
            state.SkipWithError(qPrintable(k.SearchError()));
            break;
        }
        const auto t1 = Clock::now();
        searchS += std::chrono::duration<double>(t1 - t0).count();
        for (int i = 0; i < k.SearchResult->Count(); ++i) {
            TFanListItem& fan = *k.SearchResult->GetItem(i);
            const auto a = Clock::now();
            k.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
            const auto b = Clock::now();
            k.CheckFans(fan, 5000, 500, 0.0, false);
            const auto e = Clock::now();
            loadS += std::chrono::duration<double>(b - a).count();
            checkS += std::chrono::duration<double>(e - b).count();
            hits += k.CheckedFans->Count();
            ++types;
        }
    }
    const double n = double(state.iterations());
    state.counters["types"] = double(types) / n;
    state.counters["hits"] = double(hits) / n;
    state.counters["search_ms"] = 1000.0 * searchS / n;
    state.counters["load_ms"] = 1000.0 * loadS / n;
    state.counters["check_ms"] = 1000.0 * checkS / n;
    k.StopKesvanConn();
}

BENCHMARK(BM_SearchFans_Duty)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchFans_FanGridSpace)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchAndCheckFans)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
