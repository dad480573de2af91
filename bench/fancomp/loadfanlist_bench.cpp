// Time to build the catalogue tree from the largest sample catalogue (5,000 fan types); the
// program does it once at start-up, goal under 100 ms.
//
// FS_BENCH_CATALOGUE=<folder of a generated large sample> uses that sample instead of generating
// one into a temporary folder first.
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct LargeCatalogue {
    QTemporaryDir dir;
    QString folder;
    bool ok = false;
    QString error;
    LargeCatalogue()
    {
        folder = qEnvironmentVariable("FS_BENCH_CATALOGUE");
        if (!folder.isEmpty()) {
            ok = QFileInfo::exists(folder + QStringLiteral("/Source/KFX.mdb"));
            if (!ok)
                error = QStringLiteral("no catalogue in %1").arg(folder);
            return;
        }
        folder = dir.path();
        ok = dir.isValid()
            && fs::samplegen::generateSampleData({ dir.path(), fs::samplegen::kLargeFanTypeCount, 1 }, &error);
    }
};

const LargeCatalogue& largeCatalogue()
{
    static const auto catalogue = std::make_unique<LargeCatalogue>();
    return *catalogue;
}

void connect(TListOfFans& t, const LargeCatalogue& c)
{
    t.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    t.SetSource(c.folder + QStringLiteral("/Source/"));
    t.SetCatalog(QStringLiteral("KFX.mdb"));
    t.SetDBMode(dbmRead);
}

int countFans(TListOfFans& t)
{
    int n = 0;
    for (int m = 0; m < t.Count(); ++m)
        for (int s = 0; s < t.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = t.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                n += sub->SubItems->GetItem(r)->FanList->Count();
        }
    return n;
}

/// The tree's connection stays open between loads, as in the program after start-up.
void BM_LoadFanList(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
    TListOfFans tree;
    connect(tree, c);
    for (auto _ : state) {
        if (!tree.LoadFanList()) {
            state.SkipWithError(qPrintable(tree.LastError()));
            return;
        }
    }
    state.counters["fan_types"] = countFans(tree);
}

/// The start-up case: a new tree whose first load also opens the catalogue.
void BM_LoadFanListWithConnect(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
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
