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

ResultMemo::Key ResultMemo::keyOf(const QString& sql, const QVariantList& bound)
{
    // Every part carries its length or a fixed size, so two different texts with their values never
    // give the same key. The values are written as the query binds them: whole numbers, the bits
    // of a floating number, the text of a string.
    Key key;
    key.text.reserve(sql.size() + 16 + 24 * bound.size());
    key.text += QString::number(sql.size());
    key.text += u':';
    key.text += sql;
    for (const QVariant& v : bound) {
        switch (Query::boundKind(v)) {
        case Query::BoundKind::Null:
            key.text += u'n';
            break;
        case Query::BoundKind::Integer:
            key.text += u'i';
            key.text += QString::number(v.toLongLong());
            key.text += u';';
            break;
        case Query::BoundKind::Real:
            key.text += u'd';
            key.text += QString::number(std::bit_cast<std::uint64_t>(v.toDouble()), 16);
            key.text += u';';
            break;
        case Query::BoundKind::Text: {
            const QString s = v.toString();
            key.text += u's';
            key.text += QString::number(s.size());
            key.text += u':';
            key.text += s;
            break;
        }
        case Query::BoundKind::Unsupported:
            return {}; // the query refuses to bind it anyway
        }
    }
    key.hash = qHash(key.text);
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
        + std::size_t(key.text.size()) * sizeof(QChar) + sizeof(Result) + 64;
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
