// The selection search over a generated sample catalogue, timed beside the raw read of every
// curve row of the catalogue with the SQLite C API in the same run, so that the ratio reads the
// same on a loaded machine. Checks that every way of running the search gives the same hits bit
// for bit: the road of one component (SearchFans, then LoadData and CheckFans per found type), the
// pool with one thread and the pool with all threads; with --reference the hits are also compared
// with (or, when the file does not exist yet, written to) a file.
//
//   selection_bench --catalogue <sample folder> [--runs N] [--threads N] [--reference <file>]
//
// Without --catalogue the large sample (5,000 types) is generated into a temporary folder.
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/SelectionSearch.h"
#include "platform/db/AccessText.h"
#include "samplegen/SampleGen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TDutyCase {
    const char* name;
    double vol_m3h;
    double dp_Pa;
};

/// Duties across the sample's range: a small fan, the middle, a large one, high pressure.
constexpr TDutyCase kDuties[] = {
    { "5000 m3/h at 500 Pa", 5000.0, 500.0 },
    { "800 m3/h at 150 Pa", 800.0, 150.0 },
    { "20000 m3/h at 300 Pa", 20000.0, 300.0 },
    { "3000 m3/h at 1500 Pa", 3000.0, 1500.0 },
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double secondsOf(const std::function<void()>& Run)
{
    const Clock::time_point start = Clock::now();
    Run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Every column of every curve point row of the catalogue (table "KennlinienPkte") read with the
/// SQLite C API, in stored order; the number of rows read, or -1 when the catalogue cannot be read.
long long rawCurveRead(const QString& File)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    fs::db::registerAccessTextSemantics(db);
    sqlite3_stmt* st = nullptr;
    long long rows = 0;
    double sum = 0.0;
    if (sqlite3_prepare_v2(db,
            "SELECT * FROM KennlinienPkte",
            -1, &st, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            sum += sqlite3_column_type(st, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(st, c))
                                                              : sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The sum keeps the reads from being dropped.
    asm volatile("" : : "g"(sum) : "memory");
    return rows;
}

/// Points the component at the data set's catalogue with the search's release code and density.
void connect(TKesvan& k, const QString& Folder)
{
    bench::connectComponent(k, bench::sampleConnection(Folder));
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    k.SetDensity(1.2);
}

/// The road of one component: SearchFans, then every found type loaded and checked in turn.
bool roadOfOneComponent(TKesvan& k, const TDutyCase& Duty, TCheckedFans& Hits)
{
    Hits.ClearData();
    if (!k.SearchFans(Duty.vol_m3h, Duty.dp_Pa, false))
        return false;
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        TFanListItem& fan = *k.SearchResult->GetItem(i);
        k.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
        k.CheckFans(fan, Duty.vol_m3h, Duty.dp_Pa, 0.0, false);
        for (int h = 0; h < k.CheckedFans->Count(); ++h) {
            TCheckedFan* copy = Hits.AddItem();
            copy->Assign(*k.CheckedFans->GetItem(h));
            copy->VarIndex = k.CheckedFans->GetItem(h)->VarIndex;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString folder, referenceFile;
    int runs = 5;
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--catalogue") && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == QStringLiteral("--reference") && i + 1 < args.size()) {
            referenceFile = args[++i];
        } else if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QStringLiteral("--threads") && i + 1 < args.size()) {
            threads = std::max(1, args[++i].toInt());
        } else {
            std::fprintf(stderr,
                "usage: selection_bench [--catalogue <sample folder>] [--runs N] [--threads N] [--reference <file>]\n");
            return 2;
        }
    }
    bench::SampleCatalogue sample;
    {
        QString error;
        if (!sample.prepare(folder, fs::samplegen::kLargeFanTypeCount, &error)) {
            std::fprintf(stderr, "selection_bench: %s\n", qPrintable(error));
            return 1;
        }
    }
    folder = sample.folder();

    TKesvan k;
    connect(k, folder);
    if (!k.StartKesvanConn()) {
        std::fprintf(stderr, "selection_bench: the catalogue could not be opened\n");
        return 1;
    }
    // Pools kept for the whole run, as a program keeps them between searches; each has searched once
    // before the table, so that the table shows searches after the first.
    TSelectionPool keptOne(1), keptMany(threads);
    {
        TCheckedFans warm;
        QString error;
        const TSelectionDuty d{ kDuties[0].vol_m3h, kDuties[0].dp_Pa, false, 0.0, false };
        const double first1 = secondsOf([&] { keptOne.Run(k, d, warm, &error); });
        const double firstN = secondsOf([&] { keptMany.Run(k, d, warm, &error); });
        std::printf("first search of the kept pools (%s): 1 thread %.1f ms, %d threads %.1f ms\n", kDuties[0].name,
                    1e3 * first1, threads, 1e3 * firstN);
    }
    int status = 0;
    long long rawRows = 0;
    QString allHits;
    std::printf("%-24s %6s %6s %6s %10s %10s %10s %10s %10s %10s %10s %10s %10s %9s %9s %9s\n", "duty", "types", "typesh",
                "hits", "raw read", "one comp", "pool 1", "pool N", "N cpu", "kept 1", "kept 1 cpu", "kept N", "kept N cpu",
                "k1/raw", "kN/raw", "same hits");
    for (const TDutyCase& duty : kDuties) {
        std::vector<double> raw, road, one, many, manyCpu, kOne, kOneCpu, kMany, kManyCpu;
        TCheckedFans roadHits, oneHits, manyHits, kOneHits, kManyHits;
        bool ok = true;
        QString error;
        for (int r = 0; r < runs && ok; ++r) {
            long long rows = 0;
            raw.push_back(secondsOf([&] { rows = rawCurveRead(folder + QStringLiteral("/Source/KFX.mdb")); }));
            ok = rows > 0;
            rawRows = rows;
            road.push_back(secondsOf([&] { ok = ok && roadOfOneComponent(k, duty, roadHits); }));
            const TSelectionDuty d{ duty.vol_m3h, duty.dp_Pa, false, 0.0, false };
            one.push_back(secondsOf([&] { ok = ok && RunSelectionSearch(k, d, 1, oneHits, &error); }));
            const double cpuBefore = processCpuSeconds();
            many.push_back(secondsOf([&] { ok = ok && RunSelectionSearch(k, d, threads, manyHits, &error); }));
            manyCpu.push_back(processCpuSeconds() - cpuBefore);
            const double keptOneCpuBefore = processCpuSeconds();
            kOne.push_back(secondsOf([&] { ok = ok && keptOne.Run(k, d, kOneHits, &error); }));
            kOneCpu.push_back(processCpuSeconds() - keptOneCpuBefore);
            const double keptCpuBefore = processCpuSeconds();
            kMany.push_back(secondsOf([&] { ok = ok && keptMany.Run(k, d, kManyHits, &error); }));
            kManyCpu.push_back(processCpuSeconds() - keptCpuBefore);
        }
        if (!ok) {
            std::fprintf(stderr, "selection_bench: %s: the search failed: %s\n", duty.name, qPrintable(error));
            status = 1;
            continue;
        }
        const QString roadText = SelectionHitsText(roadHits);
        const bool same = roadText == SelectionHitsText(oneHits) && roadText == SelectionHitsText(manyHits)
            && roadText == SelectionHitsText(kOneHits) && roadText == SelectionHitsText(kManyHits);
        if (!same) {
            status = 1;
            // The three hit lists beside each other, for a look at where they part.
            for (const auto& [suffix, list] : { std::pair{ "road", &roadHits }, std::pair{ "pool1", &oneHits },
                     std::pair{ "poolN", &manyHits },
                     std::pair{ "kept1", &kOneHits }, std::pair{ "keptN", &kManyHits } }) {
                QFile out(QStringLiteral("%1/selection_hits_%2_%3.txt")
                              .arg(QDir::tempPath(), QString::number(&duty - kDuties), QString::fromLatin1(suffix)));
                if (out.open(QIODevice::WriteOnly))
                    out.write(SelectionHitsText(*list).toUtf8());
            }
        }
        allHits += QStringLiteral("# %1\n").arg(QString::fromLatin1(duty.name)) + roadText;
        const double rawS = bench::median(raw);
        // Found types that gave at least one hit: what a pruning before the load could at best keep.
        int typesWithHits = 0;
        for (int h = 0; h < roadHits.Count(); ++h) {
            const TCheckedFan& hit = *roadHits.GetItem(h);
            const TCheckedFan* before = h > 0 ? roadHits.GetItem(h - 1) : nullptr;
            if (!before || before->FanType != hit.FanType || before->Frequency != hit.Frequency
                || before->MotorID != hit.MotorID)
                ++typesWithHits;
        }
        std::printf("%-24s %6d %6d %6d %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.1fms %8.2fx %8.2fx "
                    "%9s\n",
                    duty.name, k.SearchResult->Count(), typesWithHits, roadHits.Count(), 1e3 * rawS, 1e3 * bench::median(road),
                    1e3 * bench::median(one), 1e3 * bench::median(many), 1e3 * bench::median(manyCpu), 1e3 * bench::median(kOne),
                    1e3 * bench::median(kOneCpu), 1e3 * bench::median(kMany), 1e3 * bench::median(kManyCpu), bench::median(kOne) / rawS, bench::median(kMany) / rawS,
                    same ? "yes" : "NO");
    }
    k.StopKesvanConn();
    std::printf("raw read: %lld curve point rows\n", rawRows);
    std::printf("catalogue rows kept for later searches: kept 1 %.1f MB, kept N %.1f MB\n",
                double(keptOne.KeptRowBytes()) / 1048576.0, double(keptMany.KeptRowBytes()) / 1048576.0);
    std::printf("pool N = %d threads (N cpu: the processor time of all its threads); medians of %d runs; raw read = "
                "every curve point row with the SQLite C API\n",
                threads, runs);
    std::printf("pool 1/N: a pool made for each search; kept 1/N: pools kept between searches; typesh: found types "
                "with at least one hit\n");
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("machine load average %.1f on %d cores\n", load[0], int(sysconf(_SC_NPROCESSORS_ONLN)));

    if (!referenceFile.isEmpty()) {
        QFile ref(referenceFile);
        if (ref.exists()) {
            if (!ref.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "selection_bench: %s cannot be read\n", qPrintable(referenceFile));
                return 1;
            }
            const bool equal = QString::fromUtf8(ref.readAll()) == allHits;
            std::printf("hits against %s: %s\n", qPrintable(referenceFile), equal ? "the same" : "DIFFERENT");
            if (!equal)
                status = 1;
        } else {
            QSaveFile out(referenceFile);
            if (!out.open(QIODevice::WriteOnly) || out.write(allHits.toUtf8()) < 0 || !out.commit()) {
                std::fprintf(stderr, "selection_bench: %s cannot be written\n", qPrintable(referenceFile));
                return 1;
            }
            std::printf("hits written to %s\n", qPrintable(referenceFile));
        }
    }
    return status;
}
