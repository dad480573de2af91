// The check of a catalogue file before it replaces the one in use: SQLite's integrity check or the
// Access file's list of tables (in a child process), and the tables the program needs.
#include "platform/db/CatalogueCheck.h"

#include "platform/db/AccessImport.h"
#include "platform/db/AccessText.h"
#include "platform/db/CatalogueFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

#include <memory>
#include <optional>

namespace fs::db {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The table names of an SQLite file after its integrity check; empty optional with error.
std::optional<QStringList> checkedSqliteTables(const QString& path, QString* error)
{
    prepareEngine();
    sqlite3* raw = nullptr;
    // Read-only and immutable: the check creates no journal or WAL file beside the file.
    const QByteArray uri
        = "file://" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) {
        fail(error, QStringLiteral("SQLite cannot open it: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        return std::nullopt;
    }
    // Catalogue columns compare with the program's own collation; the check needs it to read
    // their indexes.
    QString why;
    if (!registerAccessTextSemantics(db.get(), &why)) {
        fail(error, QStringLiteral("SQLite: %1").arg(why));
        return std::nullopt;
    }
    const auto query = [&](const char* sql, QStringList* rows) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr) != SQLITE_OK)
            return fail(error, QStringLiteral("it is no usable SQLite database: %1")
                                   .arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(s);
        int step;
        while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW)
            *rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        if (step != SQLITE_DONE)
            return fail(error, QStringLiteral("it is no usable SQLite database: %1")
                                   .arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
        return true;
    };
    QStringList verdict;
    if (!query("PRAGMA integrity_check(1)", &verdict))
        return std::nullopt;
    if (verdict != QStringList { QStringLiteral("ok") }) {
        fail(error, QStringLiteral("it fails the integrity check: %1").arg(verdict.join(u' ')));
        return std::nullopt;
    }
    QStringList tables;
    if (!query("SELECT name FROM sqlite_master WHERE type = 'table'", &tables))
        return std::nullopt;
    return tables;
}

std::optional<QStringList> isolatedAccessTables(const QString& path, QString* error)
{
    QString result;
    if (!detail::runReaderJob(detail::kTablesJob, {QFileInfo(path).absoluteFilePath()}, kImportStallTimeout, error,
                              &result))
        return std::nullopt;
    return result.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

bool checkCatalogueFile(const QString& path, const QStringList& requiredTables, QString* error)
{
    std::optional<QStringList> tables;
    QString why;
    switch (detectDatabaseFile(path)) {
    case DatabaseFileKind::Sqlite:
        tables = checkedSqliteTables(path, &why);
        break;
    case DatabaseFileKind::Jet:
        tables = isolatedAccessTables(path, &why);
        break;
    default:
        return fail(error, QStringLiteral("%1 is no database").arg(path));
    }
    if (!tables)
        return fail(error, QStringLiteral("%1: %2").arg(path, why));
    if (tables->isEmpty())
        return fail(error, QStringLiteral("%1 holds no tables").arg(path));
    for (const QString& t : requiredTables)
        if (!tables->contains(t, Qt::CaseInsensitive))
            return fail(error, QStringLiteral("%1 lacks the table \"%2\"").arg(path, t));
    return true;
}

} // namespace fs::db
