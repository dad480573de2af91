#pragma once
// A connection to one catalogue database, opened from an OLE DB connection string.
//
// Providers: the Access providers ("Microsoft.JET.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0",
// "Microsoft.ACE.OLEDB.16.0", any letter case) open the file named by "Data Source": an SQLite
// catalogue file directly, an Access file through its SQLite copy (CatalogueFile.h). The SQL Server
// providers and any other provider fail to open with a message that names the provider.
//
// Access mode: "Mode=Read" in the string, or the separate mode property when the string carries no
// Mode, opens the file read-only (an empty file is then refused: it holds nothing to read); anything
// else opens it for writing (an empty file becomes a new database). Every connection registers
// the Access text semantics (AccessText.h). Several connections may have one file open at once.
//
// Errors are thrown as fs::db::Error; their messages name the file or the provider, never the
// connection string or its password.

#include "platform/db/Column.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fs::db {

class Query;
class ResultMemo;
class StatementCache;

enum class AccessMode { Read, ReadWrite };

class Connection {
public:
    Connection();
    /// Closes the database; queries still bound to the connection are closed and unbound.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text);
    const QString& connectionString() const { return connectionString_; }

    /// Access mode used when the connection string carries no "Mode" (default ReadWrite).
    void setMode(AccessMode mode) { mode_ = mode; }
    AccessMode mode() const { return mode_; }

    /// Stored only: there is no login dialog on this platform.
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    bool loginPrompt() const { return loginPrompt_; }

    /// Opens the database that the connection string names. Nothing happens when it is open.
    /// userName and password are the server login (SQL Server providers); an Access file takes its
    /// password from the string. Throws Error when the database cannot be opened.
    void open(const QString& userName = QString(), const QString& password = QString());
    /// Closes the database and every query on it. Nothing happens when it is closed.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    /// True when the open database refuses writes.
    bool isReadOnly() const;
    /// Lets an open read-only connection read its file through a memory map from its next read on:
    /// the pages come from the system's file cache instead of being copied into the connection's
    /// own cache, which pays for a connection that reads much of the file again and again (each
    /// first touch of a mapped page costs more than a copied read). The program replaces a
    /// catalogue by renaming a new file over it and never shrinks one in place, so the map never
    /// loses its file. False (and nothing changes) when the connection is closed or writes, or the
    /// engine cannot map files. A second call on a mapped connection costs nothing.
    bool mapFileForReading();

    /// Lets the open read-only connection take the rows of its reading statements from Memo and
    /// keep new ones there (see ResultMemo.h) until it closes or is given another memo (nullptr:
    /// none). False (and no memo is used) when the connection is closed or writes.
    bool useResultMemo(std::shared_ptr<ResultMemo> memo);
    /// The memo the connection uses; nullptr when none.
    const std::shared_ptr<ResultMemo>& usedResultMemo() const { return resultMemo_; }

    /// The provider named by the connection string, as written there.
    QString provider() const;
    /// The user name of the last open call.
    const QString& userName() const { return userName_; }
    /// The SQLite file that the open connection reads (the copy for an Access file).
    const QString& databaseFile() const { return databaseFile_; }

    /// Names of the tables and views, sorted without regard to case; system tables (sqlite_*) only
    /// when asked. Opens a closed connection with the string it carries and leaves it open. Kept
    /// like the columns below while the schema is unchanged.
    QStringList tableNames(bool includeSystemTables = false);
    /// Columns of a table or view in their defined order; the table name without regard to case.
    /// Opens a closed connection like tableNames. A missing table has no columns (an empty list).
    /// The answer is kept per table while the database's schema is unchanged (its schema version,
    /// which every change of a table's definition raises, also by another connection).
    QList<ColumnInfo> columns(const QString& table);
    QStringList columnNames(const QString& table);
    /// Whether tableNames() holds the name, and whether columns(table) holds a column of the name,
    /// both without regard to case; without copying the kept lists.
    bool hasTable(const QString& table);
    bool hasColumn(const QString& table, const QString& column);

    /// Runs one statement in the Access dialect that returns no rows; the number of rows it changed.
    /// Opens a closed connection like tableNames. Throws Error on an engine error and on a second
    /// statement in the text.
    qint64 execute(const QString& sql);

    /// Prepares one statement in the Access dialect (see AccessSql.h). The caller finalizes it.
    /// Throws Error on a closed connection, on an engine error, for an empty text and when the text
    /// holds more than one statement.
    sqlite3_stmt* prepare(const QString& sql);
    /// The same for a statement in SQLite's own dialect, built by the engine itself.
    sqlite3_stmt* prepareNative(const QByteArray& sql);

    sqlite3* handle() const { return db_; }

    /// The statements that start and end a transaction, kept prepared while the connection is
    /// open (read snapshots run them for every load).
    enum class TransactionStep { BeginDeferred, Commit, Rollback };
    /// Runs the step on the open connection; false when the engine refuses it.
    bool runTransactionStep(TransactionStep step);
    /// True while the open connection is inside a transaction.
    bool inTransaction() const;

private:
    friend class Query;
    /// Statements of recent queries, kept prepared (see StatementCache.h); cleared on close.
    StatementCache& statementCache() { return *statements_; }
    /// The memo the open connection uses; nullptr when none.
    ResultMemo* resultMemo() const { return resultMemo_.get(); }
    /// The names this connection's queries looked up in a result kept by the memo, per columns of
    /// the result (the columns are shared by the threads that use the memo, the lookups are not).
    std::shared_ptr<Query::FieldLookups> memoLookups(const std::shared_ptr<const Query::Columns>& columns);
    void attach(Query* query);
    void detach(Query* query);
    void openAccessProvider(const QString& dataSource, const QString& password, bool readOnly);
    /// imported: the copy of an Access file, made from a file from outside by the reader program:
    /// opened defensively, with no trust in its schema.
    void openSqliteFile(const QString& path, bool readOnly, bool imported = false);
    [[noreturn]] void throwEngineError() const;
    int schemaVersion();
    void refreshSchemaCaches();
    bool tableNamesValid();
    /// The names of all tables and views, system tables included; read when not kept.
    const QStringList& allTableNames();

    QString connectionString_;
    QString provider_; // the provider named by connectionString_, read once when it is set
    AccessMode mode_ = AccessMode::ReadWrite;
    bool loginPrompt_ = false;
    QString userName_;
    QString databaseFile_;
    sqlite3* db_ = nullptr;
    std::vector<Query*> queries_;
    std::unique_ptr<StatementCache> statements_;
    std::shared_ptr<ResultMemo> resultMemo_; // set only while open read-only
    // By the columns' address; each entry holds its columns, so no other columns take the address.
    std::unordered_map<const Query::Columns*,
        std::pair<std::shared_ptr<const Query::Columns>, std::shared_ptr<Query::FieldLookups>>>
        memoLookups_;
    sqlite3_stmt* schemaVersionStmt_ = nullptr; // "PRAGMA schema_version", kept while open
    sqlite3_stmt* transactionStmts_[3] = {};     // by TransactionStep, kept while open
    int columnsSchemaVersion_ = -1;              // the version columnsCache_ belongs to
    QHash<QString, QList<ColumnInfo>> columnsCache_; // case-folded table name -> columns
    QStringList tableNamesCache_;                    // all names, system tables included
    bool tableNamesCached_ = false;
    bool fileMapped_ = false; // mapFileForReading succeeded since the file was opened
};

} // namespace fs::db
