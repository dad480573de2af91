#include "platform/db/StatementCache.h"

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
}

} // namespace fs::db
