// Time to load one fan type from the largest sample catalogue (5,000 fan types), the load the
// viewer runs for every fan the user selects: goal under 5 ms. Beside it the raw SQLite reads of
// the same rows (statements prepared once, values read in their stored type), the floor any load
// over this catalogue has, and both side by side on the same types in the same run, whose ratio
// reads the same on a loaded machine (goal: the load within 1.2 times the raw reads); and the
// whole road of a selection (load, first variant, one operating point).
//
// FS_BENCH_CATALOGUE=<folder of a generated large sample> uses that sample instead of generating
// one into a temporary folder first.
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"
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

/// The rows a load reads, with the raw SQLite C API and bound keys: type row with nominal data
/// and category, NCC values, additional files, dimensionless data, curves with points, noise,
/// defined areas and variants. The statements are prepared once, as the engine keeps its
/// statements prepared; every value is read in its stored type.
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
            sum += readRow(type_);
            for (size_t s = 0; s < std::size(kKeyed); ++s)
                keyValues_[s] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(type_, keyColumns_[s])));
        }
        for (size_t s = 0; s < std::size(kKeyed); ++s) {
            sqlite3_stmt* st = keyed_[s];
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, keyValues_[s].constData(), int(keyValues_[s].size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                sum += readRow(st);
        }
        return sum;
    }

private:
    static double readRow(sqlite3_stmt* st)
    {
        double sum = 0.0;
        const int n = sqlite3_column_count(st);
        for (int col = 0; col < n; ++col) {
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_INTEGER:
                sum += double(sqlite3_column_int64(st, col));
                break;
            case SQLITE_FLOAT:
                sum += sqlite3_column_double(st, col);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(st, col));
                sum += sqlite3_column_bytes(st, col);
                break;
            default:
                break;
            }
        }
        return sum;
    }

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

/// The load and the raw reads of the same type one after the other, each timed: the ratio of
/// their times, which a loaded machine changes far less than either time. The second of the two
/// finds the type's pages in the processor's caches, so they take turns in going first.
void BM_LoadPerRawRead(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    RawReader raw(c.source() + QStringLiteral("KFX.mdb"));
    if (keys.empty() || !raw.ok() || !k.StartKesvanConn()) {
        state.SkipWithError("cannot read the catalogue");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration load{}, read{};
    size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        // Alternating within a pass over the types and flipped from pass to pass: every type is
        // timed in both orders.
        const bool loadFirst = (i + i / keys.size()) % 2 == 0;
        const TypeKey& t = keys[i++ % keys.size()];
        const auto timeLoad = [&] {
            const auto t0 = Clock::now();
            k.LoadData(t.vtyp, t.freq, t.motorID);
            load += Clock::now() - t0;
        };
        const auto timeRead = [&] {
            const auto t0 = Clock::now();
            sum += raw.read(t.vtyp, t.freq, t.motorID);
            read += Clock::now() - t0;
        };
        if (loadFirst) {
            timeLoad();
            timeRead();
        } else {
            timeRead();
            timeLoad();
        }
    }
    benchmark::DoNotOptimize(sum);
    const double n = double(state.iterations());
    state.counters["load_us"] = std::chrono::duration<double, std::micro>(load).count() / n;
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(read).count() / n;
    state.counters["load_per_raw"] = read.count() > 0 ? double(load.count()) / double(read.count()) : 0.0;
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
