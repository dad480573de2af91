// Catalogue files on disk: the kind of file by its header, how SQLite opens one (read-only files in
// a folder without write access open as immutable) and the SQLite copy behind an Access file.
#include "platform/db/CatalogueFile.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessText.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QStringList>

#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace fs::db {

namespace {

bool folderWritable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

detail::FolderWritableCheck writableCheck = &folderWritable;

} // namespace

detail::FolderWritableCheck detail::setFolderWritableCheck(FolderWritableCheck check)
{
    const FolderWritableCheck before = writableCheck;
    writableCheck = check ? check : &folderWritable;
    return before;
}

SqliteOpenTarget sqliteOpenTarget(const QString& path, bool readOnly)
{
    const int base = SQLITE_OPEN_NOMUTEX;
    if (!readOnly)
        return {QFile::encodeName(path), base | SQLITE_OPEN_READWRITE};
    const QFileInfo info(path);
    if (writableCheck(info.absolutePath()))
        return {QFile::encodeName(path), base | SQLITE_OPEN_READONLY};
    // "file://" + the absolute path in UTF-8, every byte but unreserved characters and "/"
    // percent-encoded (a "?" or "#" in a folder name must not end the path).
    const QByteArray uri = "file://" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") +
                           "?immutable=1";
    return {uri, base | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
}

void prepareEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Refused (SQLITE_MISUSE) when the engine was already started by someone else; the
        // statistics then stay on, which is only slower.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

namespace {
// The engine is set up when the program starts, before any code can open a database, so that no
// direct open of the engine (the import, tools) comes first and leaves the statistics on.
[[maybe_unused]] const bool engineReady = (prepareEngine(), true);
} // namespace

DatabaseFileKind detectDatabaseFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFileKind::Missing;
    if (!info.isFile())
        return DatabaseFileKind::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Unknown;
    const QByteArray head = file.read(32);
    if (head.isEmpty())
        return DatabaseFileKind::Sqlite;
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return DatabaseFileKind::Sqlite;
    const QByteArray jetTag = head.mid(4, 15);
    if (jetTag == QByteArrayLiteral("Standard Jet DB") || jetTag == QByteArrayLiteral("Standard ACE DB"))
        return DatabaseFileKind::Jet;
    return DatabaseFileKind::Unknown;
}

QString sqliteFileForAccessFile(const QString& path, const QString& password)
{
    QString error;
    if (const auto copy = sqliteCopyOfAccessFile(path, password, &error))
        return *copy;
    throw Error(error);
}

void openDefensively(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

std::optional<QString> sqliteFileFault(const QString& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return QStringLiteral("it cannot be opened: %1")
            .arg(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"));
    openDefensively(raw);
    // Its indexes are ordered by the program's own text comparison.
    if (QString why; !registerAccessTextSemantics(raw, &why))
        return QStringLiteral("it cannot be checked: %1").arg(why);
    sqlite3_stmt* raw_stmt = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA quick_check(5)", -1, &raw_stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("it cannot be checked: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw_stmt, sqlite3_finalize);
    QStringList said;
    int step;
    while ((step = sqlite3_step(raw_stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw_stmt, 0));
        said << QString::fromUtf8(text ? text : "");
    }
    if (step == SQLITE_CORRUPT || step == SQLITE_NOTADB)
        return QStringLiteral("it is damaged: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    if (step != SQLITE_DONE)
        return QStringLiteral("it cannot be checked: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw)));
    if (said != QStringList{QStringLiteral("ok")})
        return QStringLiteral("it is damaged: %1").arg(said.join(QStringLiteral("; ")));
    return std::nullopt;
}

} // namespace fs::db
