// Time to load one fan type from the largest sample catalogue (5,000 fan types), the load the
// viewer runs for every fan the user selects: goal under 5 ms. Beside it the raw SQLite reads of
// the same rows, the floor any load over this catalogue has; and the whole road of a selection
// (load, first variant, one operating point).
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/AccessText.h"
#include "samplegen/SampleGen.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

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
    QString source() const { return dir.path() + QStringLiteral("/Source/"); }
};

const LargeCatalogue& largeCatalogue()
{
    static const auto catalogue = std::make_unique<LargeCatalogue>();
    return *catalogue;
}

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
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(c.source());
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
}

/// LoadData with the component's connection open, as in the viewer once a variant was loaded.
void BM_LoadData(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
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
/// defined areas and variants.
void BM_RawReads(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
    TKesvan k;
    connect(k, c);
    const std::vector<TypeKey> keys = sampleKeys(k);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((c.source() + QStringLiteral("KFX.mdb")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    // The catalogue's text order: the indexes of its text columns are sorted by it.
    fs::db::registerAccessTextSemantics(db);
    const char* typeSql = "SELECT * FROM (Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
                          "INNER JOIN Kategorien ON Typdaten.Serie_ID = Kategorien.SerieID AND Typdaten.SubKategorie = "
                          "Kategorien.SubCat AND Typdaten.MainKategorie = Kategorien.MainCat "
                          "WHERE vtyp=?1 AND Frequenz=?2 AND MotorID=?3";
    // Statements keyed by the type row's columns: (SQL, index of the key column in the type row
    // result is looked up by name).
    const std::vector<std::pair<const char*, const char*>> keyed = {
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
    size_t i = 0;
    long long cells = 0;
    for (auto _ : state) {
        const TypeKey& t = keys[i++ % keys.size()];
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, typeSql, -1, &st, nullptr);
        const QByteArray v = t.vtyp.toUtf8(), f = t.freq.toUtf8();
        sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, t.motorID);
        std::vector<QByteArray> keyValues(keyed.size());
        if (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int col = 0; col < n; ++col) {
                cells += sqlite3_column_bytes(st, col);
                for (size_t s = 0; s < keyed.size(); ++s)
                    if (qstricmp(sqlite3_column_name(st, col), keyed[s].second) == 0)
                        keyValues[s] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
            }
        }
        sqlite3_finalize(st);
        for (size_t s = 0; s < keyed.size(); ++s) {
            sqlite3_prepare_v2(db, keyed[s].first, -1, &st, nullptr);
            sqlite3_bind_text(st, 1, keyValues[s].constData(), int(keyValues[s].size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int col = 0; col < sqlite3_column_count(st); ++col)
                    cells += sqlite3_column_bytes(st, col);
            sqlite3_finalize(st);
        }
    }
    benchmark::DoNotOptimize(cells);
    sqlite3_close(db);
}

/// Curve type of the maximum-speed curve of a fan with an IEC motor.
constexpr int kMaxSpeedCurveType = 10;

/// The whole road of a selection: load, first variant (its per-variant data read), one operating
/// point at half the flow of the fastest curve the fan can run.
void BM_LoadSelectCompute(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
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
BENCHMARK(BM_LoadSelectCompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
