// The indexes of the program's reading statements, created in a catalogue copy where its table
// and columns are there.
#include "platform/db/StatementIndexes.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QStringList>

#include <initializer_list>

namespace fs::db {

namespace {

struct IndexColumn {
    const char* name;
    bool descending = false;
};

struct StatementIndex {
    const char* name;
    const char* table;
    std::initializer_list<IndexColumn> columns;
};

// The catalogue tree reads the fan types of one main category at a time ("WHERE
// Typdaten.MainKategorie=n"), sorted by its tree order ("ORDER BY MainKategorie, SubKategorie,
// SortPos, EX_Ventilator DESC, archiviert, Spg_Variante, Typanzeige"). This index holds the rows in
// that order, text columns in their own (the catalogue's) text order as the statement sorts them, so
// each statement walks the index instead of scanning the table and sorting the rows it found. Rows
// equal in every sorted column follow in the order of the table, as after a sort of the scan.
constexpr StatementIndex kIndexes[] = {
    { "stmt_Typdaten_TreeOrder", "Typdaten",
        { { "MainKategorie" }, { "SubKategorie" }, { "SortPos" }, { "EX_Ventilator", true }, { "archiviert" },
            { "Spg_Variante" }, { "Typanzeige" } } },
    // The tree's look-up tables, read whole in their key order ("ORDER BY Cat_ID" and "ORDER BY
    // MainCat,SubCat,BG_Laufrad"), walk these indexes instead of sorting every row first.
    { "stmt_Kategorien_Cat_ID", "Kategorien", { { "Cat_ID" } } },
    { "stmt_Platzbedarf_MainCat_SubCat_BG_Laufrad", "Platzbedarf", { { "MainCat" }, { "SubCat" }, { "BG_Laufrad" } } },
};

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

/// The column names of the table (case-folded); empty when the copy has no such table.
bool columnsOf(sqlite3* db, const char* table, QStringList* columns, QString* error)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &st, nullptr) != SQLITE_OK) {
        *error = sqliteError(db);
        return false;
    }
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        columns->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toCaseFolded());
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        *error = sqliteError(db);
        return false;
    }
    return true;
}

QByteArray quoted(const char* name)
{
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

} // namespace

bool createStatementIndexes(sqlite3* db, QString* error)
{
    for (const StatementIndex& index : kIndexes) {
        QStringList present;
        if (!columnsOf(db, index.table, &present, error))
            return false;
        bool complete = !present.isEmpty();
        QByteArray columns;
        for (const IndexColumn& column : index.columns) {
            complete = complete && present.contains(QString::fromUtf8(column.name).toCaseFolded());
            columns += (columns.isEmpty() ? "" : ", ") + quoted(column.name) + (column.descending ? " DESC" : "");
        }
        if (!complete)
            continue;
        const QByteArray sql
            = "CREATE INDEX IF NOT EXISTS " + quoted(index.name) + " ON " + quoted(index.table) + " (" + columns + ")";
        char* message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

} // namespace fs::db
