// ResultMemo: the kept results of reading statements, by text and values.
#include "platform/db/ResultMemo.h"

#include <QHash>

#include <bit>
#include <cstdint>
#include <mutex>

namespace fs::db {

ResultMemo::ResultMemo(std::size_t ByteLimit)
    : limit_(ByteLimit)
{
}

ResultMemo::Key ResultMemo::keyOf(const QString& sql, std::size_t SqlHash, const QVariantList& bound)
{
    // Every value carries its length or a fixed size, so two different lists of values never give
    // the same text. The values are written as the query binds them: whole numbers, the bits of a
    // floating number, the text of a string.
    Key key;
    key.sql = sql;
    key.values.reserve(24 * bound.size());
    for (const QVariant& v : bound) {
        switch (Query::boundKind(v)) {
        case Query::BoundKind::Null:
            key.values += u'n';
            break;
        case Query::BoundKind::Integer:
            key.values += u'i';
            key.values += QString::number(v.toLongLong());
            key.values += u';';
            break;
        case Query::BoundKind::Real:
            key.values += u'd';
            key.values += QString::number(std::bit_cast<std::uint64_t>(v.toDouble()), 16);
            key.values += u';';
            break;
        case Query::BoundKind::Text: {
            const QString s = v.toString();
            key.values += u's';
            key.values += QString::number(s.size());
            key.values += u':';
            key.values += s;
            break;
        }
        case Query::BoundKind::Unsupported:
            return {}; // the query refuses to bind it anyway
        }
    }
    key.hash = SqlHash ^ (qHash(key.values) + 0x9e3779b97f4a7c15ULL + (SqlHash << 6) + (SqlHash >> 2));
    key.valid = true;
    return key;
}

std::shared_ptr<const ResultMemo::Result> ResultMemo::find(const Key& key) const
{
    const Shard& shard = shards_[key.hash % kShards];
    const std::shared_lock<std::shared_mutex> guard(shard.lock);
    const auto found = shard.results.find(key);
    return found == shard.results.end() ? nullptr : found->second;
}

void ResultMemo::keep(const Key& key, std::shared_ptr<const Result> value)
{
    const std::size_t size = value->cells.size() * sizeof(Query::Cell) + value->arena.size()
        + std::size_t(key.sql.size() + key.values.size()) * sizeof(QChar) + sizeof(Result) + 64;
    // Reserved before the result goes in: threads keeping results at once never pass the limit
    // together.
    std::size_t before = bytes_.load(std::memory_order_relaxed);
    do {
        if (size > limit_ || before > limit_ - size)
            return;
    } while (!bytes_.compare_exchange_weak(before, before + size, std::memory_order_relaxed));
    Shard& shard = shards_[key.hash % kShards];
    bool added = false;
    {
        const std::unique_lock<std::shared_mutex> guard(shard.lock);
        added = shard.results.try_emplace(key, std::move(value)).second;
    }
    if (added)
        count_.fetch_add(1, std::memory_order_relaxed);
    else
        bytes_.fetch_sub(size, std::memory_order_relaxed);
}

} // namespace fs::db
