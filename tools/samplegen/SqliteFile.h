#pragma once
// Writing catalogue files: one SQLite file with the catalogue's text semantics registered, tables
// created from their definitions with the catalogue column types, rows inserted through prepared
// statements with bound values inside one transaction.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fs::samplegen {

/// Column types of catalogue files (see platform/db/AccessText.h for the declared SQL types).
enum class ColType { Text, Integer, Double, Currency, Boolean, DateTime, Blob };

struct ColumnDef {
    const char* name;
    ColType type;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    /// Key columns the catalogue keeps an index on (one index per column, as the catalogue's own
    /// key fields): the loaders look rows up by them.
    std::vector<const char*> indexed = {};
};

/// An index over columns of one table (lookups of a fan type's rows by key).
struct IndexDef {
    const char* table;
    std::vector<const char*> columns;
};

/// One catalogue file being written. Errors are collected: the first one is kept and every later
/// operation does nothing, so a writer can run to its end and ask `ok()` once.
class SqliteFile {
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /// Creates a new, empty file at path (an existing file there is replaced), registers the
    /// catalogue text semantics and opens a transaction.
    bool create(const QString& path);
    /// Creates a table with the columns of def, in their order, and the indexes of its key columns.
    void createTable(const TableDef& def);
    /// Creates an index over the columns of def (best after the rows are written).
    void createIndex(const IndexDef& def);
    /// Commits the transaction and closes the file; false (with error()) when anything failed.
    bool finish();

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    void fail(const QString& message);
    sqlite3* handle() const { return m_db; }

private:
    void exec(const char* sql);

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_error;
};

/// Inserts rows into one table. Values are set by column name (a column that is not set stays
/// NULL); insert() writes the row and clears the values for the next one. A name that is not a
/// column of the table, or a value of the wrong kind, fails the file with a message naming both.
class RowInserter {
public:
    RowInserter(SqliteFile& file, const TableDef& def);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    RowInserter& text(std::string_view column, const QString& value);
    RowInserter& text(std::string_view column, const char* utf8);
    RowInserter& textOrNull(std::string_view column, const std::optional<QString>& value);
    RowInserter& integer(std::string_view column, long long value);
    RowInserter& integerOrNull(std::string_view column, std::optional<long long> value);
    RowInserter& real(std::string_view column, double value);
    RowInserter& realOrNull(std::string_view column, std::optional<double> value);
    /// Yes/No as the catalogue stores it: -1 for yes, 0 for no.
    RowInserter& boolean(std::string_view column, bool value);
    RowInserter& booleanOrNull(std::string_view column, std::optional<bool> value);
    /// Date/Time as text "yyyy-MM-dd HH:mm:ss".
    RowInserter& dateTime(std::string_view column, const char* text);
    RowInserter& blob(std::string_view column, const QByteArray& value);
    void insert();

private:
    int index(std::string_view column, ColType expected, bool alsoDouble = false);

    SqliteFile& m_file;
    const TableDef& m_def;
    sqlite3_stmt* m_stmt = nullptr;
    int m_hint = 0;
};

} // namespace fs::samplegen
