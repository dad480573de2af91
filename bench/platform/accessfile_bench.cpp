// Access file import against mdbtools' own exporter, and the cost of opening a file whose SQLite
// copy is already in the cache. Goals: the import no slower than mdb-export of all tables; a
// cached open under 5 ms.
#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace {

const QString kTypes = QStringLiteral(FS_FIXTURES_DIR "/access/jet4-types.mdb");
const char* const kTypesTables[] = {"Table1", "Table2", "Table3", "Table4"};

/// Full path through the cache: header check, import in the child process, rename.
void BM_AccessImportJet4Types(benchmark::State& state)
{
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(kTypes, QString(), dir.filePath(QString::number(round++)), &error);
        if (!copy)
            state.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_AccessImportJet4Types)->Unit(benchmark::kMillisecond);

/// The import alone, in this process.
void BM_AccessImportJet4TypesInProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        QString error;
        if (!fs::db::importAccessFile(kTypes, dir.filePath(QString::number(round++)), &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(BM_AccessImportJet4TypesInProcess)->Unit(benchmark::kMillisecond);

/// mdb-export of every table of the fixture (one run per table, output discarded).
void BM_MdbExportJet4TypesAllTables(benchmark::State& state)
{
    const std::string file = QFile::encodeName(kTypes).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        for (const char* table : kTypesTables) {
            std::string exe = "mdb-export";
            std::string path = file;
            std::string name = table;
            char* argv[] = {exe.data(), path.data(), name.data(), nullptr};
            pid_t pid = 0;
            int status = 0;
            if (posix_spawnp(&pid, "mdb-export", &actions, nullptr, argv, environ) != 0 ||
                waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                state.SkipWithError("mdb-export failed (Debian package mdbtools)");
                break;
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_MdbExportJet4TypesAllTables)->Unit(benchmark::kMillisecond);

/// Opening a file whose copy is in the cache: header, password, lookup of the copy.
void BM_AccessCachedCopy(benchmark::State& state)
{
    QTemporaryDir dir;
    QString error;
    if (!fs::db::sqliteCopyOfAccessFile(kTypes, QString(), dir.path(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const auto copy = fs::db::sqliteCopyOfAccessFile(kTypes, QString(), dir.path(), &error);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_AccessCachedCopy)->Unit(benchmark::kMicrosecond);

} // namespace
