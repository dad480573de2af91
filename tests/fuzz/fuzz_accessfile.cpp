// Fuzz target of the Access file import: mutated copies of Access files (the fixture files of
// FS_FIXTURES_DIR/access are given to the fuzzer as seeds by scripts/fuzz; the committed seeds are
// small hand-made headers). The input is the whole file.
//
// For every input:
// - the kind test and the stored password never fail without a message naming the file;
// - a wrong password is refused as such, without an import;
// - the import runs in this process, so that the fuzzer sees which of the import's branches an
//   input reaches (libmdb itself is not instrumented: a crash or a loop inside it is reported like
//   one of ours and is told apart by its stack);
// - an import either gives an SQLite file that passes SQLite's own check and whose tables all
//   read, or a clear error; the cache (sqliteCopyOfAccessFile, which imports in a child process)
//   then gives a copy (likewise checked) or a clear error and no file in the cache folder (for
//   every refused input and one imported input in four).
#include "FuzzSupport.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"
#include "platform/db/AccessText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include <sqlite3.h>

namespace {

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
    bool imported = false;
    if (importable) {
        const QString target = dir.filePath(QStringLiteral("probe.sqlite"));
        QString importError;
        imported = fs::db::importAccessFile(path, target, &importError);
        if (imported) {
            checkCopy(target);
        } else {
            FS_FUZZ_CHECK(!importError.isEmpty(), "the import failed without an error");
        }
        // The cache's own steps (names, rename, clean-up) do not depend on the file's content and
        // run the import again in a child process: one imported input in four goes through them,
        // chosen by the input itself.
        if (imported) {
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
    FS_FUZZ_CHECK(!copy || imported, "the cache made a copy where the import failed");
    FS_FUZZ_CHECK(copy || !imported, "the cache failed where the import worked: %s", fsfuzz::show(error).constData());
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
