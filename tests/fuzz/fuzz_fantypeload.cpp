// Fuzz target of the fan-type load on a hostile catalogue: the small sample catalogue with some of
// one fan type's curve, point and variant rows changed, deleted or doubled, loaded as the viewer
// loads it (LoadData by the type's keys), every variant selected in turn, and an operating point
// computed.
//
// Input: one byte choosing the fan type (one of each kind the loaders treat differently), one for
// the duty, then changes of 12 bytes each until the input ends: the table (curves, curve points,
// dimensionless curves and their points, sound points, defined-area points, variants), the row of
// that table among the fan type's rows, the column, what to do (set NULL, an integer, a double of
// any bit pattern, a short text; delete the row; double it), and 8 bytes of value.
//
// Properties checked besides "no crash, no hang, no undefined behaviour, no leak":
// - the load either loads the fan type or says why: a load that finds no row without raising
//   names the reason in LoadError, and the type row is always there;
// - a point the operating-point computation reports as reached has finite airflow, pressure,
//   speed, power and current.
#include "FuzzSupport.h"

#include "fancomp/Kesvan_Comp.h"
#include "fancomp/KesvanVariants.h"
#include "platform/db/AccessText.h"
#include "platform/db/DbError.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct FanKey {
    const char* vtyp;
    const char* freq;
    int motorID;
};

// Fan types of the small sample, one of each kind the loaders treat differently.
constexpr FanKey kFans[] = {
    {"RKE 250-1EC", "50/60Hz", 0},    // EC fan, curves by speed setting
    {"RKE 400-3EC", "50/60Hz", 0},    // defined areas, drawing texts
    {"RKA 200-4E", "50Hz", 0},        // second data set
    {"RKN 400", "50Hz", 12},          // IEC motor: dimensionless curves
    {"RKN 315", "50Hz", 105},         // IEC motor of another maker
    {"FWR 450-3EC", "50/60Hz", 0},    // fan grid
    {"TLS 120-2E", "50Hz", 0},        // air curtain
    {"AXA 355-4E'Ex", "50Hz", 0},     // explosion-proof, defined areas
};

// The tables changed, with the column that ties a row to the fan type and the type row's column
// that names it ("vtyp" for the variants).
struct Table {
    const char* name;
    const char* keyColumn;
    const char* typeColumn;
};
constexpr Table kTables[] = {
    {"Kennlinien", "Kennung", "LineField"},
    {"KennlinienPkte", "Kennung", "LineField"},
    {"DL_Kennlinie", "Kennung", "LineField"},
    {"DL_KennlinienPkte", "Kennung", "LineField"},
    {"Schallpunkte", "Kennung", "NoiseData"},
    {"Def_BereichePkte", "FKennung", "DefinedArea"},
    {"Varianten", "vtyp", "vtyp"},
};

struct Sample {
    QTemporaryDir dir;
    QString catalogue; // the sample's catalogue file
    QString password;
    // Per fan type and table: the rows of the fan type, and the table's columns.
    std::vector<std::vector<std::vector<qint64>>> rows;
    std::vector<std::vector<QByteArray>> columns;
};
Sample* sample = nullptr;

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || !fs::db::registerAccessTextSemantics(db)) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Db() { sqlite3_close(db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
};

std::vector<qint64> rowsOf(sqlite3* db, const Table& t, const FanKey& fan)
{
    // The type row's name of the table's rows, then those rows in the order they were written.
    const QByteArray sql = QByteArray("SELECT rowid FROM \"") + t.name + "\" WHERE \"" + t.keyColumn
                           + "\" = (SELECT \"" + t.typeColumn
                           + "\" FROM Typdaten WHERE vtyp = ?1 AND Frequenz = ?2 AND MotorID = ?3) ORDER BY rowid";
    std::vector<qint64> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_bind_text(st, 1, fan.vtyp, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, fan.freq, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, fan.motorID);
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return rows;
}

std::vector<QByteArray> columnsOf(sqlite3* db, const Table& t)
{
    std::vector<QByteArray> columns;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("PRAGMA table_info(\"") + t.name + "\")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return columns;
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return columns;
}

/// One change of the input on the open catalogue; false when the input has no whole change left.
bool change(sqlite3* db, std::size_t fan, fsfuzz::Input& in)
{
    const QByteArray op = in.take(12);
    if (op.size() < 12)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(op.constData());
    const std::size_t table = b[0] % std::size(kTables);
    const std::vector<qint64>& rows = sample->rows[fan][table];
    const std::vector<QByteArray>& columns = sample->columns[table];
    if (rows.empty() || columns.empty())
        return true;
    const qint64 row = rows[b[1] % rows.size()];
    const QByteArray& column = columns[b[2] % columns.size()];
    const int what = b[3] % 8;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | b[4 + i];
    const QByteArray name = QByteArray("\"") + kTables[table].name + "\"";
    QByteArray sql;
    if (what == 6)
        sql = "DELETE FROM " + name + " WHERE rowid = ?1";
    else if (what == 7)
        sql = "INSERT INTO " + name + " SELECT * FROM " + name + " WHERE rowid = ?1";
    else
        sql = "UPDATE " + name + " SET \"" + column + "\" = ?2 WHERE rowid = ?1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return true;
    sqlite3_bind_int64(st, 1, row);
    switch (what) {
    case 0: sqlite3_bind_null(st, 2); break;
    case 1: sqlite3_bind_int64(st, 2, qint64(value)); break;
    case 2: { // any bit pattern: NaN, infinities, subnormals, huge values
        double d = 0;
        std::memcpy(&d, &value, sizeof d);
        sqlite3_bind_double(st, 2, d);
        break;
    }
    case 3: sqlite3_bind_int(st, 2, int(value % 23) - 3); break; // small counts, positions and ids
    case 4: sqlite3_bind_double(st, 2, double(qint16(value)) / 16.0); break;
    case 5: sqlite3_bind_text(st, 2, reinterpret_cast<const char*>(b + 4), int(qstrnlen(reinterpret_cast<const char*>(b + 4), 8)), SQLITE_TRANSIENT); break;
    default: break;
    }
    // A change the table refuses (a duplicate key) is no change.
    sqlite3_step(st);
    sqlite3_finalize(st);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Sample s;
    sample = &s;
    QString error;
    FS_FUZZ_CHECK(s.dir.isValid() && fs::samplegen::generateSampleData({s.dir.path(), 0, 1}, &error), "sample: %s",
                  fsfuzz::show(error).constData());
    s.catalogue = s.dir.path() + QStringLiteral("/Source/KFX.mdb");
    QSettings cfg(s.dir.path() + QLatin1Char('/') + QString::fromUtf8(fs::samplegen::config::kFileName), QSettings::IniFormat);
    cfg.beginGroup(QString::fromUtf8(fs::samplegen::config::kSection));
    s.password = cfg.value(QString::fromUtf8(fs::samplegen::config::kCatalogPasswordKey)).toString();
    Db db(s.catalogue);
    FS_FUZZ_CHECK(db.db, "cannot open %s", fsfuzz::show(s.catalogue).constData());
    for (const Table& t : kTables)
        s.columns.push_back(columnsOf(db.db, t));
    for (const FanKey& fan : kFans) {
        s.rows.emplace_back();
        for (const Table& t : kTables)
            s.rows.back().push_back(rowsOf(db.db, t, fan));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::size_t fan = in.byte() % std::size(kFans);
    const int duty = in.byte();
    // A catalogue of its own for each input: the component keeps nothing of one file for another.
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/Source/");
    FS_FUZZ_CHECK(QDir().mkpath(source) && QFile::copy(sample->catalogue, source + QStringLiteral("KFX.mdb")),
                  "cannot copy the catalogue");
    {
        Db db(source + QStringLiteral("KFX.mdb"));
        FS_FUZZ_CHECK(db.db, "cannot open the copy");
        sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
        while (change(db.db, fan, in)) {
        }
        sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
    }

    TKesvan k;
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(source);
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetDBPW(sample->password);
    k.SetDensity(1.2);
    const FanKey& key = kFans[fan];
    try {
        k.LoadData(QString::fromUtf8(key.vtyp), QString::fromUtf8(key.freq), key.motorID);
        FS_FUZZ_CHECK(k.DataLoaded(), "%s not loaded: %s", key.vtyp, fsfuzz::show(k.LoadError()).constData());
        // A duty from 50 to 12,800 m³/h at 20 to 1,040 Pa.
        const double airflow_m3h = 50.0 * (1 + (duty & 0x0f)) * (1 + (duty & 0x0f));
        const double pressure_pa = 20.0 + 68.0 * (duty >> 4);
        for (int v = 0; v < k.fVarianten->Count() && v < 4; ++v) {
            k.SetVarIndex(v);
            const TProcessOPResult r = k.ProcessOP(airflow_m3h, pressure_pa, false);
            if (r != popReached && r != popInTolerance)
                continue;
            const TOperatingPoint& op = k.MainOP();
            FS_FUZZ_CHECK(std::isfinite(op.Vol) && std::isfinite(op.dp) && std::isfinite(op.N) && std::isfinite(op.P)
                              && std::isfinite(op.I),
                          "%s variant %d reached a point of %g m³/h, %g Pa, %g 1/min, %g W, %g A", key.vtyp, v, op.Vol,
                          op.dp, op.N, op.P, op.I);
        }
    } catch (const fs::db::Error&) {
        // A catalogue that the statements cannot read (a damaged row type) is an error the
        // viewer shows.
    }
    return 0;
}
