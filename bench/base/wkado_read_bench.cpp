// Reading a catalogue result through TWKADOQuery's readers by field name, against the same rows
// read with the raw SQLite C API in the same run. Both read 100,000 rows of 10 columns (4 integer,
// 3 double, 3 text) from one SQLite file and turn every text into a QString, as the program needs
// it; both prepare the statement inside the timed loop on a connection opened once.
// Goal: the query path takes at most twice the raw time.

#include "base/WKADOQuery.h"
#include "base/WKDBConn.h"
#include "platform/db/AccessText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

// Both benchmarks check every pass against this count, and it also sets the number of items per
// iteration.
constexpr int kRows = 100'000;

// The catalogue file, made once per run.
const QString& catalogueFile()
{
    // The static folder lives until the process ends, so the file built once by the lambda below
    // stays readable for both benchmarks.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("Bench.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // The text semantics are registered on this connection before the table with its
        // kTextColumnType columns is created; the raw reader registers them on its own connection
        // too.
        fs::db::registerAccessTextSemantics(db);
        const std::string t = fs::db::kTextColumnType;
        const std::string ddl = "CREATE TABLE Fans (ID INTEGER, Frequenz INTEGER, Polzahl INTEGER, Stufe INTEGER, "
                                "Gewicht DOUBLE, Leistung DOUBLE, Drehzahl DOUBLE, vtyp " +
            t + ", Bezeichnung " + t + ", Spannung " + t + ")";
        sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr);
        // Wrapping all 100,000 inserts in one transaction keeps the set-up short.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        // One prepared insert is rebound and reset for each row.
        sqlite3_prepare_v2(db, "INSERT INTO Fans VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(ins, 1, i);
            // For example, row i = 7 gets Frequenz 50, Polzahl 3, Stufe 2, Gewicht 10.07, Leistung
            // 0.53 and Drehzahl 1357.
            sqlite3_bind_int(ins, 2, i % 2 ? 50 : 60);
            sqlite3_bind_int(ins, 3, 2 + i % 6);
            sqlite3_bind_int(ins, 4, i % 5);
            sqlite3_bind_double(ins, 5, 10.0 + i * 0.01);
            sqlite3_bind_double(ins, 6, 0.18 + (i % 100) * 0.05);
            sqlite3_bind_double(ins, 7, 1350.0 + i % 1500);
            // For i = 7 this gives "KXA 207-4", and the name below "Axialventilator Größe 7".
            const std::string vtyp = "KXA " + std::to_string(200 + i % 700) + "-4";
            const std::string name = "Axialventilator Größe " + std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite copy the text, because vtyp and name are destroyed at
            // the end of each pass; the literals for column 10 live for the whole program, so
            // SQLITE_STATIC is enough there.
            sqlite3_bind_text(ins, 8, vtyp.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 9, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 10, i % 3 ? "3~400V" : "1~230V", -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return file;
}

// Every value read is added here and the total is passed to DoNotOptimize, so the compiler cannot
// drop the reads.
struct Sum {
    qint64 ints = 0;
    double doubles = 0;
    qsizetype chars = 0;
};

void BM_RawSqliteRead(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // Read-only; a failed open throws out of the benchmark instead of skipping it.
    if (sqlite3_open_v2(QFile::encodeName(catalogueFile()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot open the benchmark file");
    fs::db::registerAccessTextSemantics(db);
    auto text = [](sqlite3_stmt* s, int c) {
        // Passing the byte count from sqlite3_column_bytes gives fromUtf8 the exact length of the
        // text.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    for (auto _ : state) {
        Sum sum;
        sqlite3_stmt* stmt = nullptr;
        // Preparing and finalizing inside the loop puts the prepare cost in the timing, as on the
        // query path, which reopens its SQL in every pass.
        sqlite3_prepare_v2(db, "SELECT * FROM Fans", -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum.ints += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2) +
                sqlite3_column_int64(stmt, 3);
            sum.doubles += sqlite3_column_double(stmt, 4) + sqlite3_column_double(stmt, 5) +
                sqlite3_column_double(stmt, 6);
            sum.chars += text(stmt, 7).size() + text(stmt, 8).size() + text(stmt, 9).size();
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    // Items are rows, for example 3 iterations × 100,000 = 300,000.
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}

void BM_WKADOQueryReadByName(benchmark::State& state)
{
    TDBConn settings;
    settings.Provider = QStringLiteral("Microsoft.JET.OLEDB.4.0");
    // The folder and the file name are passed apart, with the folder ending in a separator.
    settings.Source = QFileInfo(catalogueFile()).path() + QLatin1Char('/');
    settings.Catalog = QFileInfo(catalogueFile()).fileName();
    TADOConnection connection;
    if (!OpenDBConn(&connection, settings))
        throw std::runtime_error("cannot open the benchmark file");
    TWKADOQuery q;
    q.setConnection(&connection);
    for (auto _ : state) {
        Sum sum;
        // Closing first makes each pass reopen the result from its first row.
        q.close();
        q.setSql(QStringLiteral("SELECT * FROM Fans"));
        q.Open();
        int rows = 0;
        // Every field is looked up by its name in every row, which is the cost compared with the
        // raw path's column indexes.
        for (; !q.eof(); q.next()) {
            sum.ints += q.AsInteger(QStringLiteral("ID"), 0) + q.AsInteger(QStringLiteral("Frequenz"), 0) +
                q.AsInteger(QStringLiteral("Polzahl"), 0) + q.AsInteger(QStringLiteral("Stufe"), 0);
            sum.doubles += q.AsDouble(QStringLiteral("Gewicht"), 0) + q.AsDouble(QStringLiteral("Leistung"), 0) +
                q.AsDouble(QStringLiteral("Drehzahl"), 0);
            sum.chars += q.AsString(QStringLiteral("vtyp"), QString()).size() +
                q.AsString(QStringLiteral("Bezeichnung"), QString()).size() +
                q.AsString(QStringLiteral("Spannung"), QString()).size();
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WKADOQueryReadByName)->Unit(benchmark::kMillisecond);

} // namespace
