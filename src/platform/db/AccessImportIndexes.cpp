// Index definitions of an Access table, read with libmdb (mdb_read_indices: MdbIndex with its key
// columns as 1-based column numbers, their sort order and the unique flag), and created on the
// table's SQLite copy after its rows are in.
//
// The copy's index is named "<table>.<index>": Access names cannot hold a period, so the name
// cannot clash with another table's index ("PrimaryKey" is in many tables).

#include "platform/db/AccessImportIndexes.h"

#include <mdbtools.h>
#include <sqlite3.h>

namespace fs::db::detail {

namespace {

constexpr int kPrimaryKeyIndexType = 1;
constexpr int kRelationshipIndexType = 2; // the far side of a relationship: no columns of its own

QString quotedName(const QByteArray& utf8)
{
    QString n = QString::fromUtf8(utf8);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

/// The column whose number (MdbColumn::col_num, 0-based) is columnNumber; nullptr when none.
/// Column numbers keep the gaps of deleted columns, so they are not positions in the list.
const MdbColumn* columnNumbered(MdbTableDef* table, int columnNumber)
{
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (col->col_num == columnNumber)
            return col;
    }
    return nullptr;
}

int runSql(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QString createSql(const QByteArray& tableName, const IndexPlan& index, bool unique)
{
    QString columns;
    for (const IndexColumn& c : index.columns) {
        if (!columns.isEmpty())
            columns += QStringLiteral(", ");
        columns += quotedName(c.name) + (c.descending ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quotedName(tableName + '.' + index.name),
             quotedName(tableName), columns);
}

} // namespace

std::vector<IndexPlan> readIndexPlans(S_MdbTableDef* table)
{
    std::vector<IndexPlan> plans;
    mdb_read_indices(table);
    if (!table->indices)
        return plans;
    for (guint i = 0; i < table->indices->len; ++i) {
        const auto* idx = static_cast<const MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (idx->index_type == kRelationshipIndexType || idx->num_keys == 0 || idx->num_keys > MDB_MAX_IDX_COLS)
            continue;
        IndexPlan plan;
        plan.name = QByteArray(idx->name, qsizetype(qstrnlen(idx->name, sizeof idx->name)));
        if (plan.name.isEmpty())
            plan.name = "index" + QByteArray::number(idx->index_num);
        plan.unique = (idx->flags & MDB_IDX_UNIQUE) != 0 || idx->index_type == kPrimaryKeyIndexType;
        bool known = true;
        for (unsigned k = 0; k < idx->num_keys && known; ++k) {
            const MdbColumn* col = columnNumbered(table, idx->key_col_num[k] - 1);
            known = col != nullptr;
            if (known)
                plan.columns.push_back({QByteArray(col->name), idx->key_col_order[k] == MDB_DESC});
        }
        if (known)
            plans.push_back(std::move(plan));
    }
    return plans;
}

bool createIndexes(sqlite3* db, const QByteArray& tableName, const std::vector<IndexPlan>& indexes, QString* error)
{
    for (const IndexPlan& index : indexes) {
        int rc = runSql(db, createSql(tableName, index, index.unique));
        if (rc == SQLITE_CONSTRAINT && index.unique)
            rc = runSql(db, createSql(tableName, index, false));
        if (rc != SQLITE_OK) {
            *error = QStringLiteral("SQLite cannot write the copy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}

} // namespace fs::db::detail
