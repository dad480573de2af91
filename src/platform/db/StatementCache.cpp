// StatementCache: taking and returning prepared statements, and the remembered translation of each
// Access SQL text into its SQLite form with the condition values as parameters.
#include "platform/db/StatementCache.h"

#include "platform/db/AccessSql.h"

#include <sqlite3.h>

namespace fs::db {

std::optional<StatementCache::Entry> StatementCache::take(const QString& sql)
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->sql.size() == sql.size() && it->sql == sql) {
            Entry e = std::move(*it);
            entries_.erase(std::next(it).base());
            return e;
        }
    }
    return std::nullopt;
}

void StatementCache::put(Entry entry)
{
    sqlite3_reset(entry.stmt);
    sqlite3_clear_bindings(entry.stmt);
    if (entries_.size() >= kCapacity) {
        sqlite3_finalize(entries_.front().stmt);
        entries_.erase(entries_.begin());
    }
    entries_.push_back(std::move(entry));
}

void StatementCache::clear()
{
    for (Entry& e : entries_)
        sqlite3_finalize(e.stmt);
    entries_.clear();
    translations_.clear();
}

// QHash's iterators here are never the end iterator, but without Qt's internal assertions (builds
// with QT_NO_DEBUG) gcc's -O2 analysis cannot see that and warns of a null node.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
const StatementCache::Translation& StatementCache::translate(const QString& sql)
{
    const auto found = translations_.constFind(sql);
    if (found != translations_.constEnd())
        return found.value();
    // Texts that differ only in the values they look for are many; the table starts afresh when
    // full rather than keeping an order of use.
    if (translations_.size() >= kTranslationCapacity)
        translations_.clear();
    Translation t;
    t.native = parameterizeConditionLiterals(rewriteAccessSql(sql), t.values, &t.integers);
    return translations_.insert(sql, std::move(t)).value();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace fs::db
