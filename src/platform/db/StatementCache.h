#pragma once
// The statements of recent queries on one connection, kept prepared: a query whose statement ran
// a short while ago (with the same or other values in its conditions, see AccessSql.h) skips the
// preparation and the naming of its columns. A statement is either in the cache (reset, holding no lock) or in use by the one query
// that took it, never both. Statements that SQLite prepares again after a schema change name
// their columns anew (Query::open asks SQLite whether that happened).

#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace fs::db {

class StatementCache {
public:
    struct Entry {
        QString sql; ///< the text as prepared (SQLite's dialect, condition literals as parameters)
        sqlite3_stmt* stmt = nullptr;
        std::shared_ptr<const Query::Columns> columns;
        std::shared_ptr<Query::FieldLookups> lookups;
        /// Size of the statement's last result (cells, text bytes): the next run reserves that
        /// much at once instead of growing its storage step by step.
        size_t cells = 0;
        size_t arenaBytes = 0;
    };

    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    /// The entry for sql, taken out of the cache; empty when there is none.
    std::optional<Entry> take(const QString& sql);
    /// Resets the statement and keeps it as the most recent entry; the least recent one beyond the
    /// capacity is finalized.
    void put(Entry entry);
    /// Finalizes every statement (before the connection closes).
    void clear();

    /// A query's text in SQLite's dialect with its condition literals as parameters.
    struct Translation {
        QString native;
        QStringList values;
        QList<bool> integers; ///< per value: bound as a whole number, else as text
    };
    /// The translation of sql (rewriteAccessSql, then parameterizeConditionLiterals); the texts
    /// met recently are translated once.
    const Translation& translate(const QString& sql);

private:
    static constexpr size_t kCapacity = 32;
    static constexpr qsizetype kTranslationCapacity = 512;
    std::vector<Entry> entries_; // least recent first
    QHash<QString, Translation> translations_;
};

} // namespace fs::db
