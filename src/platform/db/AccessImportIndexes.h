#pragma once
// The indexes an Access table defines, carried over to its SQLite copy (internal to the Access
// import), so that key lookups on the copy search an index instead of scanning the table.

#include <QByteArray>
#include <QString>

#include <vector>

struct S_MdbTableDef; // libmdb's MdbTableDef
struct sqlite3;

namespace fs::db::detail {

struct IndexColumn {
    QByteArray name; ///< UTF-8, as libmdb gives the column's name
    bool descending = false;
};

struct IndexPlan {
    QByteArray name; ///< UTF-8; unique within its table
    bool unique = false;
    std::vector<IndexColumn> columns;
};

/// The indexes of table (the primary key and the other indexes over its columns; the entries
/// that only mark the far side of a relationship hold no columns and are left out). libmdb reads
/// them from where the column definitions end, so this must be called directly after
/// mdb_read_columns, before any other page of the file is read. An index naming a column the
/// table does not have is left out.
std::vector<IndexPlan> readIndexPlans(S_MdbTableDef* table);

/// Creates the indexes on the copy's table tableName (UTF-8). An index the rows break in the
/// copy (values equal under the copy's text comparison that the Access file holds apart) is
/// created without the uniqueness, so the copy stays readable. False with error when SQLite
/// fails otherwise.
bool createIndexes(sqlite3* db, const QByteArray& tableName, const std::vector<IndexPlan>& indexes, QString* error);

} // namespace fs::db::detail
