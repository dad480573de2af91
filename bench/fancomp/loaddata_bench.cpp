// Time to load one fan type from the largest sample catalogue (5,000 fan types), the load the
// viewer runs for every fan the user selects: goal under 5 ms. Beside it the raw SQLite reads of
// the same rows (statements prepared once, values read in their stored type), the floor any load
// over this catalogue has, and both side by side on the same types in the same run, whose ratio
// reads the same on a loaded machine (goal: the load within 1.2 times the raw reads); and the
// whole road of a selection (load, first variant, one operating point). The goal ratio compares
// the load with the raw reads of its rows read the same way as the load's connection reads the
// file: through a file map when the load maps it (as it does on a connection kept open), else
// through the engine's page cache.
//
// FS_BENCH_CATALOGUE=<folder of a generated large sample> uses that sample instead of generating
// one into a temporary folder first.
#include "common/BenchCatalogue.h"
#include "common/RawRows.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/Connection.h"
#include "platform/db/AccessText.h"
#include "samplegen/SampleGen.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using bench::LargeCatalogue;
using bench::largeCatalogueOrSkip;



struct TypeKey {
    QString vtyp, freq;
    int motorID = 0;
};

/// Every 50th fan type of the catalogue: EC, AC and IEC types of every series.
std::vector<TypeKey> sampleKeys(TKesvan& k)
{
    std::vector<TypeKey> keys;
    TWKADOCom* com = k.MyADOCom();
    const TDBConnState cs = com->StartConn2();
    TWKADOQuery* q = com->NewQuery();
    q->setSql(QStringLiteral("SELECT vtyp, Frequenz, MotorID FROM Typdaten ORDER BY vtyp, Frequenz"));
    q->Open();
    int i = 0;
    for (q->first(); !q->eof(); q->next(), ++i)
        if (i % 50 == 0)
            keys.push_back({ q->AsString(QStringLiteral("vtyp"), QString()), q->AsString(QStringLiteral("Frequenz"), QString()),
                q->AsInteger(QStringLiteral("MotorID"), 0) });
    q->close();
    com->StopConn(cs);
    return keys;
}

void connect(TKesvan& k, const LargeCatalogue& c)
{
    bench::connectComponent(k, c.connection());
}

/// LoadData with the component's connection open, as in the viewer once a variant was loaded.
void BM_LoadData(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    if (keys.empty() || !k.StartKesvanConn()) {
        state.SkipWithError("no fan types");
        return;
    }
    size_t i = 0;
    int loaded = 0;
    for (auto _ : state) {
        const TypeKey& t = keys[i++ % keys.size()];
        k.LoadData(t.vtyp, t.freq, t.motorID);
        loaded += k.DataLoaded() ? 1 : 0;
    }
    state.counters["types"] = double(keys.size());
    state.counters["loaded_share"] = double(loaded) / double(state.iterations());
    k.StopKesvanConn();
}

/// Most of the rows a load reads, with the raw SQLite C API, bound keys and statements of its own:
/// type row with nominal data and category, NCC values, the type's first document list,
/// dimensionless data, curves with points, noise, defined areas and variants (those of every
/// frequency). The statements are prepared once, as the engine keeps its statements prepared;
/// every value is read in its stored type. LoadRowsReader below reads exactly the load's rows.
class RawReader {
public:
    explicit RawReader(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return;
        // The catalogue's text order: the indexes of its text columns are sorted by it.
        fs::db::registerAccessTextSemantics(db_);
        ok_ = sqlite3_prepare_v2(db_, kTypeSql, -1, &type_, nullptr) == SQLITE_OK;
        for (const auto& [sql, keyColumn] : kKeyed) {
            sqlite3_stmt* st = nullptr;
            ok_ = ok_ && sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK;
            keyed_.push_back(st);
        }
        // Which column of the type row holds each statement's key.
        for (const auto& [sql, keyColumn] : kKeyed) {
            int found = -1;
            for (int col = 0; type_ != nullptr && col < sqlite3_column_count(type_); ++col)
                if (qstricmp(sqlite3_column_name(type_, col), keyColumn) == 0)
                    found = col;
            ok_ = ok_ && found >= 0;
            keyColumns_.push_back(found);
        }
        keyValues_.resize(std::size(kKeyed));
    }
    ~RawReader()
    {
        sqlite3_finalize(type_);
        for (sqlite3_stmt* st : keyed_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;
    bool ok() const { return ok_; }

    /// Reads every row of the type; the sum of the values read, so that nothing is optimised away.
    double read(const QString& vtyp, const QString& freq, int motorID)
    {
        double sum = 0.0;
        const QByteArray v = vtyp.toUtf8(), f = freq.toUtf8();
        sqlite3_reset(type_);
        sqlite3_bind_text(type_, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(type_, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(type_, 3, motorID);
        for (QByteArray& k : keyValues_)
            k.clear();
        if (sqlite3_step(type_) == SQLITE_ROW) {
            sum += bench::sumRawRow(type_);
            for (size_t s = 0; s < std::size(kKeyed); ++s)
                keyValues_[s] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(type_, keyColumns_[s])));
        }
        for (size_t s = 0; s < std::size(kKeyed); ++s) {
            sqlite3_stmt* st = keyed_[s];
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, keyValues_[s].constData(), int(keyValues_[s].size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                sum += bench::sumRawRow(st);
        }
        return sum;
    }

private:
    static constexpr const char* kTypeSql
        = "SELECT * FROM (Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
          "INNER JOIN Kategorien ON Typdaten.Serie_ID = Kategorien.SerieID AND Typdaten.SubKategorie = "
          "Kategorien.SubCat AND Typdaten.MainKategorie = Kategorien.MainCat "
          "WHERE vtyp=?1 AND Frequenz=?2 AND MotorID=?3";
    // Statements keyed by a column of the type row: (SQL, name of that column).
    static constexpr std::pair<const char*, const char*> kKeyed[] = {
        { "SELECT * FROM NCC_Values WHERE NCC_Type=?1 ORDER BY minPower DESC", "NCC_Type" },
        { "SELECT * FROM Add_Files WHERE Kennung=?1 ORDER BY Show_Pos", "ZusatzDL" },
        { "SELECT * FROM DL_Kennlinie INNER JOIN DL_KennlinienPkte ON DL_Kennlinie.Kennung = DL_KennlinienPkte.Kennung "
          "WHERE DL_Kennlinie.Kennung=?1 ORDER BY Pos",
            "LineField" },
        { "SELECT * FROM Kennlinien INNER JOIN KennlinienPkte ON Kennlinien.Kennung = KennlinienPkte.Kennung AND "
          "Kennlinien.ID = KennlinienPkte.ID WHERE Kennlinien.Kennung=?1 ORDER BY Kennlinien.ID, Pos",
            "LineField" },
        { "SELECT * FROM Schalldaten WHERE Kennung=?1", "NoiseData" },
        { "SELECT * FROM Schallpunkte WHERE Kennung=?1 ORDER BY Point_ID", "NoiseData" },
        { "SELECT * FROM Def_Bereiche INNER JOIN Def_BereichePkte ON Def_Bereiche.FieldNo = Def_BereichePkte.FNo AND "
          "Def_Bereiche.Kennung = Def_BereichePkte.FKennung WHERE Kennung=?1 ORDER BY FieldNo, PointID",
            "DefinedArea" },
        { "SELECT * FROM Varianten WHERE vtyp=?1 ORDER BY Pos", "vtyp" },
    };

    sqlite3* db_ = nullptr;
    sqlite3_stmt* type_ = nullptr;
    std::vector<sqlite3_stmt*> keyed_;
    std::vector<int> keyColumns_;
    std::vector<QByteArray> keyValues_;
    bool ok_ = false;
};

void BM_RawReads(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    RawReader raw(c.source() + QStringLiteral("KFX.mdb"));
    if (!raw.ok() || keys.empty()) {
        state.SkipWithError("cannot read the catalogue");
        return;
    }
    size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        const TypeKey& t = keys[i++ % keys.size()];
        sum += raw.read(t.vtyp, t.freq, t.motorID);
    }
    benchmark::DoNotOptimize(sum);
}

/// A reading statement of a load with its values written in, and the rows it read.
struct CapturedStatement {
    QByteArray sql;
    long rows = 0;
};

/// The reading statements of one load, in the order they first ran, and their rows: taken from
/// the trace of the component's connection.
class LoadCapture {
public:
    std::vector<CapturedStatement> statements;

    static int onTrace(unsigned Type, void* Context, void* P, void* /*X*/)
    {
        auto* self = static_cast<LoadCapture*>(Context);
        auto* st = static_cast<sqlite3_stmt*>(P);
        if (Type == SQLITE_TRACE_STMT) {
            self->started(st);
        } else if (Type == SQLITE_TRACE_ROW) {
            for (const auto& [running, entry] : self->running_)
                if (running == st && entry != kNone)
                    ++self->statements[entry].rows;
        }
        return 0;
    }

private:
    void started(sqlite3_stmt* st)
    {
        std::erase_if(running_, [st](const auto& r) { return r.first == st; });
        const char* text = sqlite3_sql(st);
        // Reading statements only: no transaction, no schema look-up.
        if (sqlite3_column_count(st) == 0 || !sqlite3_stmt_readonly(st) || !text || qstrnicmp(text, "PRAGMA", 6) == 0) {
            running_.emplace_back(st, kNone);
            return;
        }
        char* expanded = sqlite3_expanded_sql(st);
        const QByteArray sql(expanded ? expanded : text);
        sqlite3_free(expanded);
        // A statement the load runs twice with the same values reads no new rows.
        for (const CapturedStatement& c : statements)
            if (c.sql == sql) {
                running_.emplace_back(st, kNone);
                return;
            }
        statements.push_back(CapturedStatement{ sql, 0 });
        running_.emplace_back(st, statements.size() - 1);
    }
    static constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::pair<sqlite3_stmt*, std::size_t>> running_; // statement, its entry
};

/// The reading statements the component's load of each of the types runs on its own connection
/// (each statement with its values written in, once per type), and their rows. Empty when the
/// component has no open connection.
std::vector<std::vector<CapturedStatement>> captureLoadStatements(TKesvan& k, const std::vector<TypeKey>& keys)
{
    std::vector<std::vector<CapturedStatement>> perType;
    sqlite3* traced = k.MyConnection() ? k.MyConnection()->handle() : nullptr;
    if (!traced)
        return perType;
    // A first pass settles what the component keeps from one load to the next.
    for (const TypeKey& t : keys)
        k.LoadData(t.vtyp, t.freq, t.motorID);
    for (const TypeKey& t : keys) {
        LoadCapture capture;
        sqlite3_trace_v2(traced, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &LoadCapture::onTrace, &capture);
        k.LoadData(t.vtyp, t.freq, t.motorID);
        sqlite3_trace_v2(traced, 0, nullptr, nullptr);
        perType.push_back(std::move(capture.statements));
    }
    return perType;
}

/// The reading statements of each type's load (captureLoadStatements) read again with the raw
/// SQLite C API: exactly the rows the load reads. RawReader above reads most of them with
/// statements of its own; this reader also has the rows of the second data set, of every document
/// list, of the variants' motors and drawings and of the ErP limits. The statements are prepared
/// once; the rows of each are checked against the count the load read.
class LoadRowsReader {
public:
    /// Mapped: the reader reads the file through a map, as a component's connection kept open
    /// between loads does; otherwise through the engine's page cache of its default size.
    LoadRowsReader(const QString& file, const std::vector<std::vector<CapturedStatement>>& perType, bool mapped)
    {
        if (perType.empty() || sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr) != SQLITE_OK) {
            error_ = QStringLiteral("cannot open the catalogue");
            return;
        }
        fs::db::registerAccessTextSemantics(db_);
        if (mapped && sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return;
        }
        if (sqlite3_prepare_v2(db_, "BEGIN", -1, &begin_, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return;
        }
        for (const std::vector<CapturedStatement>& statements : perType) {
            std::vector<sqlite3_stmt*> prepared;
            for (const CapturedStatement& c : statements) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v3(db_, c.sql.constData(), int(c.sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                        nullptr) != SQLITE_OK) {
                    error_ = QStringLiteral("cannot prepare %1").arg(QString::fromUtf8(c.sql));
                    return;
                }
                statements_.push_back(st);
                prepared.push_back(st);
                long rows = 0;
                while (sqlite3_step(st) == SQLITE_ROW)
                    ++rows;
                sqlite3_reset(st);
                if (rows != c.rows) {
                    error_ = QStringLiteral("%1 rows instead of %2: %3").arg(rows).arg(c.rows).arg(QString::fromUtf8(c.sql));
                    return;
                }
                rows_ += rows;
            }
            perType_.push_back(std::move(prepared));
        }
    }
    ~LoadRowsReader()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_finalize(begin_);
        sqlite3_finalize(commit_);
        sqlite3_close(db_);
    }
    LoadRowsReader(const LoadRowsReader&) = delete;
    LoadRowsReader& operator=(const LoadRowsReader&) = delete;

    /// Empty when every type's statements were prepared and give the rows the load read.
    const QString& error() const { return error_; }
    /// Rows of all types together.
    long rows() const { return rows_; }

    /// Reads every row of the type perType[Index] in one read transaction, as the load reads them;
    /// the sum of the values read.
    double read(std::size_t Index)
    {
        double sum = 0.0;
        sqlite3_step(begin_);
        sqlite3_reset(begin_);
        for (sqlite3_stmt* st : perType_[Index]) {
            while (sqlite3_step(st) == SQLITE_ROW)
                sum += bench::sumRawRow(st);
            sqlite3_reset(st);
        }
        sqlite3_step(commit_);
        sqlite3_reset(commit_);
        return sum;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    std::vector<std::vector<sqlite3_stmt*>> perType_;
    long rows_ = 0;
    QString error_;
};

/// Whether the component's connection reads its file through a map (the engine's map size of
/// the open connection above zero).
bool readsThroughMap(TKesvan& k)
{
    sqlite3* db = k.MyConnection() ? k.MyConnection()->handle() : nullptr;
    sqlite3_stmt* st = nullptr;
    bool mapped = false;
    if (db && sqlite3_prepare_v2(db, "PRAGMA mmap_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        mapped = sqlite3_column_int64(st, 0) > 0;
    sqlite3_finalize(st);
    return mapped;
}

/// The load and the raw reads of the same type one after the other, each timed: the ratio of
/// their times, which a loaded machine changes far less than either time. Whatever runs later
/// finds the type's pages in the processor's caches, so they take turns in going first. The raw
/// reads are those of LoadRowsReader (the rows the load reads) through the engine's page cache
/// (load_per_raw_cached) and through a file map (load_per_raw_mapped), and those of RawReader
/// (most of the rows, by statements of its own: load_per_raw_part). The goal figure load_per_raw
/// (and raw_us) is that of the raw read made the way the load's connection reads the file
/// (load_maps: 1 through a map, 0 through the page cache).
void BM_LoadPerRawRead(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    const QString file = c.source() + QStringLiteral("KFX.mdb");
    RawReader part(file);
    if (keys.empty() || !part.ok() || !k.StartKesvanConn()) {
        state.SkipWithError("cannot read the catalogue");
        return;
    }
    const std::vector<std::vector<CapturedStatement>> statements = captureLoadStatements(k, keys);
    // Asked after the loads: a connection kept open maps its file from its first load on.
    const bool loadMaps = readsThroughMap(k);
    LoadRowsReader raw(file, statements, false);
    LoadRowsReader rawMapped(file, statements, true);
    if (!raw.error().isEmpty() || !rawMapped.error().isEmpty()) {
        const std::string why = (raw.error().isEmpty() ? rawMapped.error() : raw.error()).toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration load{}, read{}, readPart{}, readMapped{};
    size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        // The load and the two raw reads of the type take turns in going first, rotated within a
        // pass over the types and from pass to pass: each is timed as often on cold caches as
        // the others. The older raw reader comes last.
        const std::size_t first = (i + i / keys.size()) % 3;
        const std::size_t index = i++ % keys.size();
        const TypeKey& t = keys[index];
        const auto timed = [](Clock::duration& total, const auto& run) {
            const auto t0 = Clock::now();
            run();
            total += Clock::now() - t0;
        };
        for (std::size_t step = 0; step < 3; ++step) {
            switch ((first + step) % 3) {
            case 0:
                timed(load, [&] { k.LoadData(t.vtyp, t.freq, t.motorID); });
                break;
            case 1:
                timed(read, [&] { sum += raw.read(index); });
                break;
            default:
                timed(readMapped, [&] { sum += rawMapped.read(index); });
                break;
            }
        }
        timed(readPart, [&] { sum += part.read(t.vtyp, t.freq, t.motorID); });
    }
    benchmark::DoNotOptimize(sum);
    const double n = double(state.iterations());
    const auto ratio = [&](Clock::duration d) { return d.count() > 0 ? double(load.count()) / double(d.count()) : 0.0; };
    state.counters["load_us"] = std::chrono::duration<double, std::micro>(load).count() / n;
    const Clock::duration comparable = loadMaps ? readMapped : read;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(comparable).count() / n;
    state.counters["load_per_raw"] = ratio(comparable);
    state.counters["load_maps"] = loadMaps ? 1.0 : 0.0;
    state.counters["load_per_raw_cached"] = ratio(read);
    state.counters["load_per_raw_part"] = ratio(readPart);
    state.counters["load_per_raw_mapped"] = ratio(readMapped);
    state.counters["rows_per_type"] = double(raw.rows()) / double(keys.size());
    k.StopKesvanConn();
}

/// Curve type of the maximum-speed curve of a fan with an IEC motor.
constexpr int kMaxSpeedCurveType = 10;

/// The whole road of a selection: load, first variant (its per-variant data read), one operating
/// point at half the flow of the fastest curve the fan can run.
void BM_LoadSelectCompute(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    if (keys.empty() || !k.StartKesvanConn()) {
        state.SkipWithError("no fan types");
        return;
    }
    size_t i = 0;
    int reached = 0;
    for (auto _ : state) {
        const TypeKey& t = keys[i++ % keys.size()];
        k.LoadData(t.vtyp, t.freq, t.motorID);
        if (k.fVarianten->Count() > 0)
            k.SetVarIndex(0);
        // The duty lies below the fastest curve the selected fan can run: for a fan with an IEC
        // motor its maximum-speed curve (the motor's highest speed), since the characteristic's
        // top speed lines may lie beyond the motor; for every other fan the curve of the largest
        // parameter.
        const TKeCurve* curve = k.LineField().GetCurveByType(kMaxSpeedCurveType);
        if (curve == nullptr && k.GetMaxCurveIndex() >= 0)
            curve = k.LineField().Items(k.GetMaxCurveIndex());
        if (curve != nullptr) {
            T2DResults hits;
            const double V = 0.5 * curve->MaxAirflow();
            if (curve->pres.KnownX(float(V), hits)) {
                const TProcessOPResult r = k.ProcessOP(V, 0.98 * double(hits.Point[0].Y), false);
                reached += (r == popReached || r == popInTolerance) ? 1 : 0;
            }
        }
    }
    state.counters["reached_share"] = double(reached) / double(state.iterations());
    k.StopKesvanConn();
}

BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPerRawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadSelectCompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
