// Connection: opening a catalogue by provider and file, preparing and running statements, the
// schema (table names, columns) and transactions.
#include "platform/db/Connection.h"

#include "platform/db/AccessSql.h"
#include "platform/db/AccessText.h"
#include "platform/db/CatalogueFile.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace fs::db {

namespace {

// Waiting time for a file that another connection is writing, before SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// True only when nothing at all follows the statement; a tail of blanks, comments or semicolons
// returns false here, and prepareNative then settles it by preparing the tail, which yields no
// statement.
bool onlySpaceOrComments(const char* tail)
{
    // SQLite prepares nothing from a tail of blanks, comments and semicolons.
    return tail == nullptr || *tail == '\0';
}

} // namespace

// The statement cache lives as long as the connection; close() only clears it, so a reopened
// connection starts with an empty cache.
Connection::Connection() : statements_(std::make_unique<StatementCache>()) {}

Connection::~Connection()
{
    // Closing first lets every attached query hear connectionClosing while the handle still
    // exists; only then is each query cut loose. A copy of the list is walked, so the loop stays
    // valid if a call removes a query from queries_.
    close();
    for (Query* q : std::vector<Query*>(queries_))
        q->setConnection(nullptr);
}

void Connection::attach(Query* query)
{
    // No check for duplicates: a query attached twice is listed twice, and one detach removes both
    // entries, since detach erases every occurrence of the pointer.
    queries_.push_back(query);
}

void Connection::detach(Query* query)
{
    queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

void Connection::setConnectionString(const QString& text)
{
    connectionString_ = text;
    // Every quoting of a value asks for the provider: the string is parsed here, not there.
    provider_ = ConnectionString::parse(connectionString_).provider();
}

QString Connection::provider() const
{
    return provider_;
}

void Connection::open(const QString& userName, const QString& password)
{
    // Opening an open connection does nothing, even with another user name or password.
    if (db_)
        return;
    userName_ = userName;
    const ConnectionString cs = ConnectionString::parse(connectionString_);
    const QString provider = cs.provider();
    bool readOnly = mode_ == AccessMode::Read;
    // A Mode key in the connection string overrides mode_: only the value "Read" (any case) gives
    // read-only, so "Mode=ReadWrite" opens for writing even when mode_ is Read.
    if (cs.contains(keys::kMode))
        readOnly = cs.value(keys::kMode).compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;

    switch (providerKind(provider)) {
    case ProviderKind::Access:
        // The Access password comes from the connection string; the password argument is not used
        // on this path.
        openAccessProvider(cs.dataSource(), cs.password(), readOnly);
        return;
    case ProviderKind::SqlServer:
        Q_UNUSED(password);
        throw Error(QStringLiteral("The database provider %1 is not available on this system").arg(provider));
    case ProviderKind::Other:
        break;
    }
    // Reached only for ProviderKind::Other: an empty provider and an unknown one get different
    // messages.
    if (provider.isEmpty())
        throw Error(QStringLiteral("The connection string names no database provider"));
    throw Error(QStringLiteral("The database provider %1 is not available on this system").arg(provider));
}

void Connection::openAccessProvider(const QString& dataSource, const QString& password, bool readOnly)
{
    if (dataSource.isEmpty())
        throw Error(QStringLiteral("The connection string names no database file"));
    switch (detectDatabaseFile(dataSource)) {
    case DatabaseFileKind::Missing:
        throw Error(QStringLiteral("Database file not found: %1").arg(dataSource));
    case DatabaseFileKind::NotAFile:
        throw Error(QStringLiteral("Not a database file: %1").arg(dataSource));
    case DatabaseFileKind::Unknown:
        throw Error(QStringLiteral("Unrecognised database file format: %1").arg(dataSource));
    case DatabaseFileKind::Sqlite:
        // An empty file is a new database only to a connection that may write into it; read-only
        // it holds no table, and every read would fail later with a missing table.
        if (readOnly && QFileInfo(dataSource).size() == 0)
            throw Error(QStringLiteral("Empty database file: %1").arg(dataSource));
        // SQLite catalogue files carry no password; any password is accepted.
        openSqliteFile(dataSource, readOnly);
        return;
    case DatabaseFileKind::Jet:
        // The copy of an Access file is a cache: writes to it would be lost, so it is read-only.
        openSqliteFile(sqliteFileForAccessFile(dataSource, password), true, true);
        return;
    }
}

void Connection::openSqliteFile(const QString& path, bool readOnly, bool imported)
{
    // Order of setup: the engine options before the first open, the ACCESSTEXT collation before
    // any read (indexes of text columns are sorted by it), then the schema read. Any failure
    // closes the handle and throws, and db_ is set only after all succeeded, so a failed open
    // leaves the connection closed.
    prepareEngine();
    sqlite3* db = nullptr;
    const SqliteOpenTarget target = sqliteOpenTarget(path, readOnly);
    const int rc = sqlite3_open_v2(target.name.constData(), &db, target.flags, nullptr);
    QString error;
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; its message is then the
        // better one. A null handle means SQLite could not allocate one.
        error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    } else if (!registerAccessTextSemantics(db, &error)) {
        // error is set
    } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Double-quoted strings never reach SQLite (the dialect rewrite turns them into literals),
        // so a stray double-quoted name must fail instead of silently becoming a string.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        if (imported)
            openDefensively(db);
        // Read the schema now, so that a damaged or foreign file fails at open.
        char* msg = nullptr;
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &msg) != SQLITE_OK) {
            error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
            sqlite3_free(msg);
        }
    }
    if (!error.isEmpty()) {
        // sqlite3_close on a null handle is a harmless no-op, so this also covers the
        // out-of-memory case.
        sqlite3_close(db);
        throw Error(QStringLiteral("Cannot open database %1: %2").arg(path, error));
    }
    db_ = db;
    databaseFile_ = path;
}

void Connection::close()
{
    if (!db_)
        return;
    // Order matters: queries first, then the cached and own statements are finalized, so that no
    // prepared statement outlives the handle closed below. Cache state returns to its initial
    // values: schema version -1 and no table names.
    for (Query* q : std::vector<Query*>(queries_))
        q->connectionClosing();
    statements_->clear();
    resultMemo_.reset();
    memoLookups_.clear();
    sqlite3_finalize(schemaVersionStmt_);
    schemaVersionStmt_ = nullptr;
    for (sqlite3_stmt*& stmt : transactionStmts_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    columnsSchemaVersion_ = -1;
    columnsCache_.clear();
    tableNamesCache_.clear();
    tableNamesCached_ = false;
    fileMapped_ = false;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    databaseFile_.clear();
}

bool Connection::isReadOnly() const
{
    // Asks the engine about "main", so a file opened read-write that SQLite could only open
    // read-only also counts. A closed connection is not read-only.
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

bool Connection::useResultMemo(std::shared_ptr<ResultMemo> memo)
{
    // A memo is kept only on a read-only connection, where results cannot change under it.
    // Switching memos drops the field lookups, which belong to the old memo's columns. The return
    // value tells whether the memo was accepted.
    const bool readOnly = isReadOnly();
    if (!readOnly)
        memo.reset();
    if (memo != resultMemo_)
        memoLookups_.clear();
    resultMemo_ = std::move(memo);
    return readOnly;
}

std::shared_ptr<Query::FieldLookups> Connection::memoLookups(const std::shared_ptr<const Query::Columns>& columns)
{
    // Keyed by the raw pointer, but the entry also holds the shared_ptr, so the Columns object
    // stays alive and its address cannot be reused by another one while the entry exists.
    auto& entry = memoLookups_[columns.get()];
    if (!entry.second) {
        entry.first = columns;
        entry.second = std::make_shared<Query::FieldLookups>();
    }
    return entry.second;
}

bool Connection::mapFileForReading()
{
    // Up to 1 GiB of the file is mapped; a larger file is read beyond that as before.
    if (fileMapped_)
        return true;
    if (!isReadOnly())
        return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA mmap_size=1073741824", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        fileMapped_ = sqlite3_column_int64(st, 0) > 0;
    sqlite3_finalize(st);
    return fileMapped_;
}

void Connection::throwEngineError() const
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(db_)));
}

sqlite3_stmt* Connection::prepareNative(const QByteArray& sql)
{
    if (!db_)
        throw Error(QStringLiteral("The database connection is closed"));
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK)
        throwEngineError();
    if (!stmt)
        throw Error(QStringLiteral("The SQL text holds no statement"));
    // A second statement in the text is refused, not ignored: it is never the program's intent
    // and would otherwise be a way to smuggle a statement in through a value.
    while (!onlySpaceOrComments(tail)) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, -1, &next, &nextTail);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(next);
            sqlite3_finalize(stmt);
            throw Error(QStringLiteral("The SQL text holds more than one statement"));
        }
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
    return stmt;
}

sqlite3_stmt* Connection::prepare(const QString& sql)
{
    // Access SQL is rewritten into SQLite's dialect before it is prepared.
    return prepareNative(rewriteAccessSql(sql).toUtf8());
}

qint64 Connection::execute(const QString& sql)
{
    open();
    sqlite3_stmt* stmt = prepare(sql);
    int rc;
    // Rows of a statement that returns any are stepped through and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throwEngineError();
    // The number of rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes64(db_);
}

const QStringList& Connection::allTableNames()
{
    open();
    if (!tableNamesValid()) {
        sqlite3_stmt* stmt = prepareNative(
            "SELECT name FROM sqlite_master WHERE type IN ('table','view') ORDER BY name COLLATE NOCASE");
        QStringList names;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        tableNamesCache_ = names;
        // The list is marked valid only when the schema version could be read. With version -1 the
        // names are read again on every call.
        tableNamesCached_ = columnsSchemaVersion_ >= 0;
    }
    return tableNamesCache_;
}

namespace {

bool isSystemTable(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

} // namespace

QStringList Connection::tableNames(bool includeSystemTables)
{
    const QStringList& all = allTableNames();
    if (includeSystemTables)
        return all;
    QStringList names;
    for (const QString& name : all)
        if (!isSystemTable(name))
            names.append(name);
    return names;
}

bool Connection::hasTable(const QString& table)
{
    // Case is ignored, and SQLite's own sqlite_ tables never count, even when asked for by name.
    for (const QString& name : allTableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0 && !isSystemTable(name))
            return true;
    return false;
}

bool Connection::hasColumn(const QString& table, const QString& column)
{
    const QList<ColumnInfo> all = columns(table);
    for (const ColumnInfo& c : all)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Connection::tableNamesValid()
{
    refreshSchemaCaches();
    return tableNamesCached_;
}

void Connection::refreshSchemaCaches()
{
    const int version = schemaVersion();
    if (version < 0 || version != columnsSchemaVersion_) {
        columnsCache_.clear();
        tableNamesCache_.clear();
        tableNamesCached_ = false;
        columnsSchemaVersion_ = version;
    }
}

int Connection::schemaVersion()
{
    // Prepared once and reset after each step, so the same statement serves every call until
    // close().
    if (!schemaVersionStmt_)
        schemaVersionStmt_ = prepareNative("PRAGMA schema_version");
    int version = -1;
    if (sqlite3_step(schemaVersionStmt_) == SQLITE_ROW)
        version = sqlite3_column_int(schemaVersionStmt_, 0);
    sqlite3_reset(schemaVersionStmt_);
    return version;
}

QList<ColumnInfo> Connection::columns(const QString& table)
{
    open();
    refreshSchemaCaches();
    const int version = columnsSchemaVersion_;
    // The case-folded name is the key, so "Items" and "ITEMS" share one entry. An unknown table
    // gives an empty list, which is cached as well.
    const QString key = table.toCaseFolded();
    if (version >= 0)
        if (const auto it = columnsCache_.constFind(key); it != columnsCache_.constEnd())
            return it.value();
    sqlite3_stmt* stmt = prepareNative("SELECT name, type FROM pragma_table_info(?1)");
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QList<ColumnInfo> result;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ColumnInfo info;
        info.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        info.declaredType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        info.type = columnTypeFromDeclared(info.declaredType);
        result.append(info);
    }
    sqlite3_finalize(stmt);
    if (version >= 0)
        columnsCache_.insert(key, result);
    return result;
}

QStringList Connection::columnNames(const QString& table)
{
    QStringList names;
    for (const ColumnInfo& c : columns(table))
        names.append(c.name);
    return names;
}

bool Connection::inTransaction() const
{
    // Autocommit is off exactly while a BEGIN is open and not yet committed or rolled back.
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool Connection::runTransactionStep(TransactionStep step)
{
    if (!db_)
        return false;
    // The step's numeric value indexes both texts and transactionStmts_, so the two must list
    // begin, commit and rollback in the same order.
    static const char* const texts[] = {"BEGIN DEFERRED", "COMMIT", "ROLLBACK"};
    const auto k = static_cast<std::size_t>(step);
    sqlite3_stmt*& stmt = transactionStmts_[k];
    // Each statement is prepared on first use and kept. A failed prepare leaves the slot empty, so
    // the next call tries again.
    if (!stmt && sqlite3_prepare_v2(db_, texts[k], -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return false;
    }
    const int rc = sqlite3_step(stmt);
    // The reset makes the statement ready for the next run. Only SQLITE_DONE counts as success;
    // busy or failed steps return false.
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

} // namespace fs::db
