// SqliteFile (creating the file with the catalogue's text semantics, tables, indexes, one
// transaction) and RowInserter (typed values checked against the column's type, then inserted).
#include "samplegen/SqliteFile.h"

#include "platform/db/AccessText.h"

#include <QFile>
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace fs::samplegen {

namespace {

// Maps a column type to the declared SQL type of the platform's db layer; the return after the
// switch catches values outside the enumerators and falls back to text.
const char* declaredType(ColType t)
{
    switch (t) {
    case ColType::Text: return fs::db::kTextColumnType;
    case ColType::Integer: return fs::db::kIntegerColumnType;
    case ColType::Double: return fs::db::kDoubleColumnType;
    case ColType::Currency: return fs::db::kCurrencyColumnType;
    case ColType::Boolean: return fs::db::kBooleanColumnType;
    case ColType::DateTime: return fs::db::kDateTimeColumnType;
    case ColType::Blob: return fs::db::kBlobColumnType;
    }
    return fs::db::kTextColumnType;
}

const char* typeName(ColType t)
{
    switch (t) {
    case ColType::Text: return "text";
    case ColType::Integer: return "integer";
    case ColType::Double: return "double";
    case ColType::Currency: return "currency";
    case ColType::Boolean: return "Yes/No";
    case ColType::DateTime: return "Date/Time";
    case ColType::Blob: return "binary";
    }
    return "?";
}

// Identifiers are written in square brackets, as the catalogue's dialect does.
std::string quotedName(const char* name)
{
    return std::string("[") + name + "]";
}

} // namespace

SqliteFile::~SqliteFile()
{
    if (m_db)
        sqlite3_close(m_db);
}

void SqliteFile::fail(const QString& message)
{
    // Only the first error is kept, prefixed with the path when one is set, e.g. "x.part: cannot
    // close the file"; later calls leave it unchanged.
    if (m_error.isEmpty())
        m_error = m_path.isEmpty() ? message : QStringLiteral("%1: %2").arg(m_path, message);
}

bool SqliteFile::create(const QString& path)
{
    m_path = path;
    if (QFile::exists(path) && !QFile::remove(path)) {
        fail(QStringLiteral("cannot replace the existing file"));
        return false;
    }
    // On failure SQLite usually still hands back a handle whose message gives the cause; m_db is
    // null only when none could be allocated, hence the fallback text. The handle is closed later
    // by finish or the destructor.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        fail(QStringLiteral("cannot create the file: %1")
                 .arg(QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory")));
        return false;
    }
    QString semanticsError;
    if (!fs::db::registerAccessTextSemantics(m_db, &semanticsError)) {
        fail(semanticsError);
        return false;
    }
    // The file is written once from scratch: no rollback journal is needed while it is built; a
    // failed run leaves only the temporary file, which the caller removes.
    exec("PRAGMA journal_mode=OFF");
    exec("PRAGMA synchronous=OFF");
    // Every statement up to finish runs in this one transaction, so the many inserts are not each
    // committed on their own.
    exec("BEGIN");
    return ok();
}

void SqliteFile::exec(const char* sql)
{
    // Once an error is recorded, later statements are skipped, so the first error remains the
    // reported one.
    if (!ok() || !m_db)
        return;
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        // The message carries SQLite's text and the first 80 characters of the statement;
        // sqlite3_free accepts a null msg.
        fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(msg ? msg : "error"), QString::fromUtf8(sql).left(80)));
        sqlite3_free(msg);
    }
}

void SqliteFile::createTable(const TableDef& def)
{
    // E.g. a table T with a text column A and an integer column B gives "CREATE TABLE [T] ([A]
    // <text type>, [B] <integer type>)", the types taken from declaredType.
    std::string sql = "CREATE TABLE " + quotedName(def.name) + " (";
    for (size_t i = 0; i < def.columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += quotedName(def.columns[i].name) + " " + declaredType(def.columns[i].type);
    }
    sql += ")";
    exec(sql.c_str());
    // Each column in def.indexed gets its own single-column index named "<table>_<column>", e.g.
    // [T_A].
    for (const char* column : def.indexed) {
        const std::string index = "CREATE INDEX " + quotedName((std::string(def.name) + "_" + column).c_str()) + " ON " +
                                  quotedName(def.name) + " (" + quotedName(column) + ")";
        exec(index.c_str());
    }
}

void SqliteFile::createIndex(const IndexDef& def)
{
    // The index name joins the table and every column: table T with columns A and B gives "CREATE
    // INDEX [idx_T_A_B] ON [T] ([A], [B])".
    std::string name = std::string("idx_") + def.table;
    std::string columns;
    for (const char* c : def.columns) {
        name += std::string("_") + c;
        columns += (columns.empty() ? "" : ", ") + quotedName(c);
    }
    exec(("CREATE INDEX " + quotedName(name.c_str()) + " ON " + quotedName(def.table) + " (" + columns + ")").c_str());
}

bool SqliteFile::finish()
{
    // exec skips COMMIT once an error is recorded, so a failed file is closed without committing;
    // m_db is then cleared so the destructor does not close it again.
    exec("COMMIT");
    if (m_db) {
        if (sqlite3_close(m_db) != SQLITE_OK)
            fail(QStringLiteral("cannot close the file"));
        m_db = nullptr;
    }
    return ok();
}

RowInserter::RowInserter(SqliteFile& file, const TableDef& def) : m_file(file), m_def(def)
{
    // For a failed or unopened file no statement is prepared; with m_stmt null, every setter and
    // insert() do nothing.
    if (!m_file.ok() || !m_file.handle())
        return;
    // One placeholder per column in table order, e.g. three columns give "INSERT INTO [T] VALUES
    // (?,?,?)"; setters fill parameters by column name.
    std::string sql = "INSERT INTO " + quotedName(def.name) + " VALUES (";
    for (size_t i = 0; i < def.columns.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    if (sqlite3_prepare_v2(m_file.handle(), sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK) {
        m_file.fail(QStringLiteral("cannot prepare the insert into %1: %2")
                        .arg(QString::fromUtf8(def.name), QString::fromUtf8(sqlite3_errmsg(m_file.handle()))));
        m_stmt = nullptr;
    }
}

RowInserter::~RowInserter()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

int RowInserter::index(std::string_view column, ColType expected, bool alsoDouble)
{
    if (!m_stmt || !m_file.ok())
        return -1;
    const int n = static_cast<int>(m_def.columns.size());
    // Rows are mostly filled in column order: try the column after the last one first.
    for (int k = 0; k < n; ++k) {
        // The search starts at m_hint and wraps: with 5 columns and hint 3 it tries 3, 4, 0, 1, 2,
        // so a row filled in column order finds each name at once.
        const int i = (m_hint + k) % n;
        const ColumnDef& c = m_def.columns[static_cast<size_t>(i)];
        if (column == c.name) {
            // Accepted are the exact type, a Currency column for real values and a DateTime column
            // for text; anything else is recorded as an error.
            const bool typeOk = c.type == expected || (alsoDouble && c.type == ColType::Currency)
                                || (expected == ColType::Text && c.type == ColType::DateTime);
            if (!typeOk) {
                m_file.fail(QStringLiteral("column %1.%2 is %3, not %4")
                                .arg(QString::fromUtf8(m_def.name), QString::fromUtf8(c.name),
                                     QString::fromUtf8(typeName(c.type)), QString::fromUtf8(typeName(expected))));
                return -1;
            }
            // When this was the last column, i + 1 equals n, and the modulo above wraps the next
            // search back to 0.
            m_hint = i + 1;
            return i + 1; // SQLite parameters count from 1
        }
    }
    m_file.fail(QStringLiteral("table %1 has no column %2")
                    .arg(QString::fromUtf8(m_def.name), QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()))));
    return -1;
}

RowInserter& RowInserter::text(std::string_view column, const QString& value)
{
    const int i = index(column, ColType::Text);
    if (i > 0) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // at the end of this block, before insert() runs.
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

RowInserter& RowInserter::text(std::string_view column, const char* utf8)
{
    const int i = index(column, ColType::Text);
    if (i > 0)
        sqlite3_bind_text(m_stmt, i, utf8, static_cast<int>(std::strlen(utf8)), SQLITE_TRANSIENT);
    return *this;
}

RowInserter& RowInserter::textOrNull(std::string_view column, const std::optional<QString>& value)
{
    if (value)
        return text(column, *value);
    // An empty value still has its column looked up and type-checked but stays unbound, which
    // means NULL, since insert() clears all bindings after each row.
    index(column, ColType::Text);
    return *this;
}

RowInserter& RowInserter::integer(std::string_view column, long long value)
{
    const int i = index(column, ColType::Integer);
    if (i > 0)
        sqlite3_bind_int64(m_stmt, i, value);
    return *this;
}

RowInserter& RowInserter::integerOrNull(std::string_view column, std::optional<long long> value)
{
    if (value)
        return integer(column, *value);
    index(column, ColType::Integer);
    return *this;
}

RowInserter& RowInserter::real(std::string_view column, double value)
{
    const int i = index(column, ColType::Double, true);
    if (i > 0)
        sqlite3_bind_double(m_stmt, i, value);
    return *this;
}

RowInserter& RowInserter::realOrNull(std::string_view column, std::optional<double> value)
{
    if (value)
        return real(column, *value);
    index(column, ColType::Double, true);
    return *this;
}

RowInserter& RowInserter::boolean(std::string_view column, bool value)
{
    const int i = index(column, ColType::Boolean);
    // True is stored as -1, as Access does for Yes/No fields, and false as 0.
    if (i > 0)
        sqlite3_bind_int(m_stmt, i, value ? -1 : 0);
    return *this;
}

RowInserter& RowInserter::booleanOrNull(std::string_view column, std::optional<bool> value)
{
    if (value)
        return boolean(column, *value);
    index(column, ColType::Boolean);
    return *this;
}

RowInserter& RowInserter::dateTime(std::string_view column, const char* text)
{
    const int i = index(column, ColType::DateTime);
    if (i > 0)
        sqlite3_bind_text(m_stmt, i, text, static_cast<int>(std::strlen(text)), SQLITE_TRANSIENT);
    return *this;
}

RowInserter& RowInserter::blob(std::string_view column, const QByteArray& value)
{
    const int i = index(column, ColType::Blob);
    if (i > 0)
        sqlite3_bind_blob(m_stmt, i, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

void RowInserter::insert()
{
    if (!m_stmt || !m_file.ok())
        return;
    // A failed step records the error; the statement is reset and cleared either way, so the next
    // row starts with every column NULL and its search at the first column.
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        m_file.fail(QStringLiteral("insert into %1 failed: %2")
                        .arg(QString::fromUtf8(m_def.name), QString::fromUtf8(sqlite3_errmsg(m_file.handle()))));
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_hint = 0;
}

} // namespace fs::samplegen
