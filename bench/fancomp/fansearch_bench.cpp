// The selection search for one duty point over the largest sample catalogue (5,000 fan types):
// the statement over the type, nominal, category and space tables and the entries it fills.
// Computing every variant at the point (CheckFans) needs the fan-type load and is not part of it.
#include "fancomp/Kesvan_Comp.h"
#include "samplegen/SampleGen.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct LargeCatalogue {
    QTemporaryDir dir;
    bool ok = false;
    QString error;
    LargeCatalogue()
    {
        ok = dir.isValid()
            && fs::samplegen::generateSampleData({ dir.path(), fs::samplegen::kLargeFanTypeCount, 1 }, &error);
    }
};

const LargeCatalogue& largeCatalogue()
{
    static const auto catalogue = std::make_unique<LargeCatalogue>();
    return *catalogue;
}

void connect(TKesvan& k, const LargeCatalogue& c)
{
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(c.dir.path() + QStringLiteral("/Source/"));
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

/// The component's connection stays open between searches, as while the program runs.
void runSearch(benchmark::State& state, bool withSpace)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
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

BENCHMARK(BM_SearchFans_Duty)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchFans_FanGridSpace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
