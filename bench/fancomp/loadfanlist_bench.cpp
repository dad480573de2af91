// Time to build the catalogue tree from the largest sample catalogue (5,000 fan types); the
// program does it once at start-up, goal under 100 ms. Beside it the raw SQLite reads of the
// statements the tree runs (the floor any tree over this catalogue has) and both side by side in
// the same run, whose ratio reads the same on a loaded machine (goal: the tree within 1.2 times the
// raw reads).
//
// FS_BENCH_CATALOGUE=<folder of a generated large sample> uses that sample instead of generating
// one into a temporary folder first.
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "common/RawRows.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"

#include "platform/db/AccessText.h"
#include "platform/db/Connection.h"

#include <QScopeGuard>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <vector>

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

/// The reading statements of a tree load with their values written in, in the order they ran:
/// taken from the trace of the tree's connection during a second load (the first settles what
/// the connection keeps), with everything read on that connection (nothing beside it). Empty when
/// the tree cannot load.
std::vector<QByteArray> captureTreeStatements(TListOfFans& tree)
{
    std::vector<QByteArray> statements;
    const bool aside = tree.ReadAside;
    tree.ReadAside = false;
    const auto restore = qScopeGuard([&] { tree.ReadAside = aside; });
    if (!tree.LoadFanList() || !tree.DBCom->ADOConnection())
        return statements;
    const auto onTrace = [](unsigned Type, void* Context, void* P, void* /*X*/) -> int {
        auto* out = static_cast<std::vector<QByteArray>*>(Context);
        auto* st = static_cast<sqlite3_stmt*>(P);
        const char* text = sqlite3_sql(st);
        // Reading statements only: no transaction, no schema look-up.
        if (Type != SQLITE_TRACE_STMT || sqlite3_column_count(st) == 0 || !sqlite3_stmt_readonly(st) || !text
            || qstrnicmp(text, "PRAGMA", 6) == 0)
            return 0;
        char* expanded = sqlite3_expanded_sql(st);
        out->emplace_back(expanded ? expanded : text);
        sqlite3_free(expanded);
        return 0;
    };
    sqlite3* traced = tree.DBCom->ADOConnection()->handle();
    sqlite3_trace_v2(traced, SQLITE_TRACE_STMT, onTrace, &statements);
    const bool loaded = tree.LoadFanList();
    sqlite3_trace_v2(traced, 0, nullptr, nullptr);
    if (!loaded)
        statements.clear();
    return statements;
}

/// The tree's statements read with the raw SQLite C API: prepared once, every value of every row
/// read in its stored type (texts and blobs touched, not converted). Through the page cache, as the
/// tree reads (tree_per_raw is its ratio: the program builds its tree once, on the connection it has
/// just opened, where a file map would first have to fault in every page it reads), or mapped:
/// through a file map, as the fan-type loads read on a connection kept open.
class TreeRawReader {
public:
    TreeRawReader(const QString& file, const std::vector<QByteArray>& statements, bool mapped)
    {
        if (statements.empty()
            || sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                != SQLITE_OK)
            return;
        // The catalogue's text order: its statements sort texts by it.
        fs::db::registerAccessTextSemantics(db_);
        if (mapped && sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        for (const QByteArray& sql : statements) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr)
                != SQLITE_OK)
                return;
            statements_.push_back(st);
        }
        ok_ = true;
    }
    ~TreeRawReader()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    TreeRawReader(const TreeRawReader&) = delete;
    TreeRawReader& operator=(const TreeRawReader&) = delete;
    bool ok() const { return ok_; }

    /// Reads every row of every statement; the sum of the values read, so that nothing is
    /// optimised away.
    double read()
    {
        double sum = 0.0;
        for (sqlite3_stmt* st : statements_) {
            while (sqlite3_step(st) == SQLITE_ROW)
                sum += bench::sumRawRow(st);
            sqlite3_reset(st);
        }
        return sum;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    bool ok_ = false;
};

/// The tree's load and the raw reads of its statements one after the other, each timed: the ratio
/// of their times, which a loaded machine changes far less than either time. They take turns in
/// going first, so that each finds the caches warmed by the others as often.
void BM_LoadFanListPerRawRead(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TListOfFans tree;
    connect(tree, c);
    const std::vector<QByteArray> statements = captureTreeStatements(tree);
    const QString file = c.source() + bench::kCatalogueFile;
    TreeRawReader raw(file, statements, false);
    TreeRawReader rawMapped(file, statements, true);
    if (!raw.ok() || !rawMapped.ok()) {
        state.SkipWithError("cannot read the tree's statements");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration load{}, read{}, readMapped{};
    // The tree's processor time, every thread of the process: its lookup tables and some of its
    // main categories are read on connections beside its own, so its elapsed time is less than
    // the work it does.
    double loadCpuMs = 0.0;
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        const std::size_t first = i++ % 3;
        const auto timed = [](Clock::duration& total, const auto& run) {
            const auto t0 = Clock::now();
            run();
            total += Clock::now() - t0;
        };
        for (std::size_t step = 0; step < 3; ++step) {
            switch ((first + step) % 3) {
            case 0:
                // The program builds its tree once, into an empty list: the tree of the turn
                // before is freed before the clock starts (BM_LoadFanList times a load that frees it).
                tree.Liste->ClearData();
                {
                    const double cpu0 = bench::processorMs();
                    timed(load, [&] {
                        if (!tree.LoadFanList())
                            state.SkipWithError(qPrintable(tree.LastError()));
                    });
                    loadCpuMs += bench::processorMs() - cpu0;
                }
                break;
            case 1:
                timed(read, [&] { sum += raw.read(); });
                break;
            default:
                timed(readMapped, [&] { sum += rawMapped.read(); });
                break;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    const double n = double(state.iterations());
    const auto ratio = [&](Clock::duration d) { return d.count() > 0 ? double(load.count()) / double(d.count()) : 0.0; };
    state.counters["tree_ms"] = std::chrono::duration<double, std::milli>(load).count() / n;
    state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(read).count() / n;
    state.counters["raw_mapped_ms"] = std::chrono::duration<double, std::milli>(readMapped).count() / n;
    state.counters["tree_per_raw"] = ratio(read);
    state.counters["tree_cpu_ms"] = loadCpuMs / n;
    const double readMs = std::chrono::duration<double, std::milli>(read).count() / n;
    state.counters["tree_cpu_per_raw"] = readMs > 0.0 ? loadCpuMs / n / readMs : 0.0;
    state.counters["tree_per_raw_mapped"] = ratio(readMapped);
    state.counters["statements"] = double(statements.size());
    state.counters["fan_types"] = bench::countFanTypes(tree);
}

BENCHMARK(BM_LoadFanList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadFanListWithConnect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadFanListPerRawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
