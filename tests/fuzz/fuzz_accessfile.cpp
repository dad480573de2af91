// Fuzz target of the Access file import: mutated copies of Access files (the fixture files of
// FS_FIXTURES_DIR/access are given to the fuzzer as seeds by scripts/fuzz; the committed seeds are
// small hand-made headers). The input is the whole file.
//
// For every input:
// - the kind test and the stored password never fail without a message naming the file;
// - a wrong password is refused as such, without an import;
// - the import runs in a child process of this target (libmdb is not hardened: it may crash or
//   loop on damaged files, which the program isolates the same way). A sanitizer report from that
//   child that points into the program's own code is a finding, one inside libmdb is not;
// - an import that ends without a crash either gives an SQLite file that passes SQLite's own check
//   and whose tables all read, or a clear error; the cache (sqliteCopyOfAccessFile) then gives a
//   copy (likewise checked) or a clear error and no file in the cache folder (for every refused
//   input and one imported input in four).
#include "FuzzSupport.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"
#include "platform/db/AccessText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <sanitizer/common_interface_defs.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Seconds the import of one input may take before it counts as a libmdb loop.
constexpr unsigned kImportSeconds = 10;

struct ChildImport {
    enum Kind { Imported, Refused, Crashed, Stalled } kind = Crashed;
    std::string output; // the child's standard error: the import's error or a sanitizer report
};

/// importAccessFile in a child process of this target, with its standard error captured.
ChildImport importInChild(const QString& source, const QString& target)
{
    int fds[2];
    FS_FUZZ_CHECK(pipe(fds) == 0, "pipe failed");
    const pid_t pid = fork();
    FS_FUZZ_CHECK(pid >= 0, "fork failed");
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        // The fuzzer's own crash handling must not run here: a crash of the child is no crash of
        // the fuzz target. A loop ends at the alarm.
        __sanitizer_set_death_callback(nullptr);
        signal(SIGALRM, SIG_DFL);
        alarm(kImportSeconds);
        QString error;
        const bool ok = fs::db::importAccessFile(source, target, &error);
        if (!ok)
            std::fprintf(stderr, "import error: %s\n", error.toUtf8().constData());
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    ChildImport r;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        if (r.output.size() < 200000)
            r.output.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        r.kind = ChildImport::Imported;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && r.output.rfind("import error: ", 0) == 0)
        r.kind = ChildImport::Refused;
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        r.kind = ChildImport::Stalled;
    return r;
}

/// The first frame of a stack in a sanitizer report that is not the sanitizer's own, from the line
/// that starts the stack on; empty when there is none.
std::string firstOwnFrame(const std::string& report, std::size_t from)
{
    std::size_t pos = from;
    while ((pos = report.find("    #", pos)) != std::string::npos) {
        const std::size_t end = report.find('\n', pos);
        const std::string line = report.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end;
        const bool runtime = line.find(" in __") != std::string::npos || line.find("compiler-rt") != std::string::npos ||
                             line.find("sanitizer_common") != std::string::npos ||
                             line.find(" in malloc") != std::string::npos || line.find(" in calloc") != std::string::npos ||
                             line.find(" in realloc") != std::string::npos || line.find(" in free") != std::string::npos ||
                             line.find(" in operator new") != std::string::npos ||
                             line.find(" in operator delete") != std::string::npos;
        if (!runtime)
            return line;
        if (end == std::string::npos)
            break;
    }
    return {};
}

/// True when the child's sanitizer report puts the fault into the program's own code: undefined
/// behaviour (only the program is instrumented for it), or a memory error whose access, or whose
/// block's allocation, happens in the program's sources.
bool blamesOwnCode(const std::string& report)
{
    const std::string ownSources = std::string(FS_SOURCE_DIR) + "/src/";
    if (report.find("runtime error:") != std::string::npos)
        return true;
    const std::size_t error = report.find("ERROR: AddressSanitizer");
    if (error == std::string::npos)
        return false;
    if (firstOwnFrame(report, error).find(ownSources) != std::string::npos)
        return true;
    const std::size_t allocated = report.find("allocated by thread", error);
    return allocated != std::string::npos && firstOwnFrame(report, allocated).find(ownSources) != std::string::npos;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

/// The copy is an SQLite file that passes SQLite's quick check and whose tables can all be read.
void checkCopy(const QString& copy)
{
    sqlite3* db = nullptr;
    FS_FUZZ_CHECK(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "the copy does not open");
    fs::db::registerAccessTextSemantics(db);
    std::string check;
    sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &check, nullptr);
    FS_FUZZ_CHECK(check == "ok", "the copy fails SQLite's check: %s", check.c_str());
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        std::string quoted = "\"";
        for (char c : name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        const std::string sql = "SELECT * FROM " + quoted + "\"";
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
        FS_FUZZ_CHECK(rc == SQLITE_OK, "table %s of the copy cannot be read: %s", name.c_str(), msg ? msg : "?");
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
}

QString scratchRoot()
{
    // fsync of the cache is free on a memory file system.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz_accessfile-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/fuzz_accessfile-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryDir dir(scratchRoot());
    FS_FUZZ_CHECK(dir.isValid(), "no temporary folder");
    const QString path = dir.filePath(QStringLiteral("KFX.mdb"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    {
        QFile f(path);
        FS_FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
            "cannot write the input");
    }
    const QString named = QStringLiteral("Access file \"%1\": ").arg(path);

    const fs::db::CatalogueFileKind kind = fs::db::detectCatalogueFile(path);
    const bool jet = kind == fs::db::CatalogueFileKind::Jet3 || kind == fs::db::CatalogueFileKind::Jet4;
    QString error;
    const std::optional<QString> stored = fs::db::storedJetPassword(path, &error);
    FS_FUZZ_CHECK(stored || error.startsWith(named), "stored password: no clear error ('%s')", fsfuzz::show(error).constData());
    FS_FUZZ_CHECK(!stored || jet, "a password read from a file that is no Jet file");

    if (stored && !stored->isEmpty()) {
        error.clear();
        const auto copy = fs::db::sqliteCopyOfAccessFile(path, *stored + QStringLiteral("x"), cache, &error);
        FS_FUZZ_CHECK(!copy && error == named + QStringLiteral("the password is not correct"),
            "a wrong password gave '%s'", fsfuzz::show(error).constData());
        FS_FUZZ_CHECK(filesIn(cache).isEmpty(), "a refused password left files in the cache");
    }
    const QString password = stored.value_or(QString());

    const bool importable = jet || kind == fs::db::CatalogueFileKind::AceUnencrypted;
    ChildImport::Kind probed = ChildImport::Refused;
    if (importable) {
        const QString target = dir.filePath(QStringLiteral("probe.sqlite"));
        const ChildImport probe = importInChild(path, target);
        if (probe.kind == ChildImport::Crashed && blamesOwnCode(probe.output)) {
            std::fprintf(stderr, "%s\n", probe.output.c_str());
            FS_FUZZ_CHECK(false, "the import failed in the program's own code (report above)");
        }
        // Inputs that crash or loop in libmdb are left to the program's isolated reader, whose
        // handling of them the Access tests check: running it here would run the fuzzer's crash
        // handling in its child.
        if (probe.kind == ChildImport::Crashed || probe.kind == ChildImport::Stalled)
            return 0;
        probed = probe.kind;
        if (probe.kind == ChildImport::Imported) {
            checkCopy(target);
            // The cache's own steps (names, rename, clean-up) do not depend on the file's content:
            // one imported input in four also goes through them, chosen by the input itself.
            unsigned sum = 0;
            for (std::size_t i = 0; i < size && i < 64; ++i)
                sum += data[i];
            if ((sum + size) % 4 != 0)
                return 0;
        }
    }

    error.clear();
    const std::optional<QString> copy = fs::db::sqliteCopyOfAccessFile(path, password, cache, &error);
    // The cache imports as the probe did, unless the password or the kind stops it before.
    FS_FUZZ_CHECK(!copy || probed == ChildImport::Imported, "the cache made a copy where the import failed");
    FS_FUZZ_CHECK(copy || probed != ChildImport::Imported, "the cache failed where the import worked: %s",
        fsfuzz::show(error).constData());
    if (copy) {
        FS_FUZZ_CHECK(importable, "a copy of a file of kind %d", int(kind));
        FS_FUZZ_CHECK(QFileInfo(*copy).absolutePath() == QDir(cache).absolutePath(), "copy outside the cache");
        FS_FUZZ_CHECK(filesIn(cache) == QStringList{QFileInfo(*copy).fileName()}, "more than the copy in the cache: %s",
            fsfuzz::show(filesIn(cache).join(QLatin1Char(' '))).constData());
        checkCopy(*copy);
    } else {
        FS_FUZZ_CHECK(error.startsWith(named) && error.size() > named.size(), "no clear error: '%s'",
            fsfuzz::show(error).constData());
        FS_FUZZ_CHECK(filesIn(cache).isEmpty(), "a failed import left %s in the cache",
            fsfuzz::show(filesIn(cache).join(QLatin1Char(' '))).constData());
    }
    return 0;
}
