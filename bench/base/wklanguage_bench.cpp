// Translating through the program-wide language objects: TranslateText on a translation table of
// 5,000 entries (and of 50,000, to show that the cost does not grow with the table), for a key,
// a German text and a text that is in no row; and loading the main table plus a "LangStr.mdb".
// Goal: under 200 ns per TranslateText call.

#include "base/WKLanguage.h"
#include "platform/db/AccessText.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

void exec(sqlite3* db, const std::string& sql)
{
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string key(int i)
{
    return "lbl_" + std::to_string(i);
}

std::string germanText(int i)
{
    return "Drücken Sie die Taste Nummer " + std::to_string(i);
}

/// A catalogue with "Releases" (de, en) and "Translations" of rows entries, made once per size.
QString catalogue(QTemporaryDir& dir, const QString& name, int rows, int firstKey)
{
    const QString path = dir.filePath(name);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    fs::db::registerAccessTextSemantics(db);
    const std::string t = fs::db::kTextColumnType;
    exec(db, "CREATE TABLE Releases (IDPos INTEGER, LangID INTEGER, Released BOOLEAN, CanEdit BOOLEAN, LangName " + t +
                 ", ShortCut " + t + ")");
    exec(db, "INSERT INTO Releases VALUES (1,1031,-1,-1,'Deutsch','de'),(2,1033,-1,0,'English','en')");
    exec(db, "CREATE TABLE Translations (ID " + t + ", de " + t + ", de_Date " + t + ", en " + t + ", en_Date " + t + ")");
    exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Translations VALUES (?,?,'2024-03-05 14:07',?,'2024-03-06 09:30')", -1, &ins,
                       nullptr);
    for (int i = firstKey; i < firstKey + rows; ++i) {
        const std::string k = key(i), de = germanText(i), en = "Press key number " + std::to_string(i);
        sqlite3_bind_text(ins, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, de.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, en.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

struct Files {
    QTemporaryDir dir;
    QString folder;
};

/// The main catalogue with rows entries and a LangStr.mdb with a fifth of that, per size.
const Files& files(int rows)
{
    static std::map<int, std::unique_ptr<Files>> made;
    auto& f = made[rows];
    if (!f) {
        f = std::make_unique<Files>();
        f->folder = f->dir.path() + QStringLiteral("/");
        catalogue(f->dir, QStringLiteral("KFX.mdb"), rows, 0);
        catalogue(f->dir, QStringLiteral("LangStr.mdb"), rows / 5, rows);
    }
    return *f;
}

/// Creates and loads the globals as the program does (main table, then LangStr.mdb).
void startLanguages(int rows)
{
    const Files& f = files(rows);
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    GlobalLanguages->setSource(f.folder);
    GlobalLanguages->setCatalog(QStringLiteral("KFX.mdb"));
    GlobalLanguages->LoadFromDB();
    GlobalLanguage = std::make_unique<TWKLanguage>();
    GlobalLanguage->setSource(f.folder);
    GlobalLanguage->SetFallBack1(1031);
    GlobalLanguage->SetFallBack2(1031);
    for (const char* catalog : {"KFX.mdb", "LangStr.mdb"}) {
        GlobalLanguage->setCatalog(QString::fromLatin1(catalog));
        GlobalLanguage->LoadLanguages();
    }
    GlobalLanguage->SetLangID(1031);
}

void stopLanguages()
{
    GlobalLanguage.reset();
    GlobalLanguages.reset();
}

/// TranslateText over a cycle of 1,024 different texts, each of which is in the table (or not).
void translate(benchmark::State& state, std::vector<QString> texts)
{
    const int rows = int(state.range(0));
    startLanguages(rows);
    if (GlobalLanguage->Count() == 0 || GlobalLanguage->T(QStringLiteral("lbl_1")) == QStringLiteral("lbl_1"))
        state.SkipWithError("the table did not load");
    size_t i = 0;
    for (auto _ : state) {
        QString result = TranslateText(texts[i]);
        benchmark::DoNotOptimize(result);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    stopLanguages();
}

std::vector<QString> texts(int rows, std::string (*make)(int))
{
    std::vector<QString> v;
    for (int i = 0; i < 1024; ++i)
        v.push_back(QString::fromStdString(make(int((quint64(i) * 7919u) % quint64(rows)))));
    return v;
}

void BM_TranslateText_Key(benchmark::State& state)
{
    translate(state, texts(int(state.range(0)), key));
}

void BM_TranslateText_GermanText(benchmark::State& state)
{
    translate(state, texts(int(state.range(0)), germanText));
}

void BM_TranslateText_Missing(benchmark::State& state)
{
    translate(state, texts(int(state.range(0)), [](int i) { return "nicht im Katalog " + std::to_string(i); }));
}

void BM_LoadLanguages(benchmark::State& state)
{
    const int rows = int(state.range(0));
    files(rows);
    for (auto _ : state) {
        startLanguages(rows);
        benchmark::DoNotOptimize(GlobalLanguage->Count());
        stopLanguages();
    }
    state.SetItemsProcessed(state.iterations() * (rows + rows / 5));
}

BENCHMARK(BM_TranslateText_Key)->Arg(5000)->Arg(50000);
BENCHMARK(BM_TranslateText_GermanText)->Arg(5000)->Arg(50000);
BENCHMARK(BM_TranslateText_Missing)->Arg(5000)->Arg(50000);
BENCHMARK(BM_LoadLanguages)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
