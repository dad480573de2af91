#pragma once
// Results of reading statements kept for a reader that runs the same statements again and again
// over a catalogue that does not change meanwhile (the selection search checks many fan types per
// search, and the same types in the next search). A query on a connection that uses a memo takes
// the rows of a statement run before with the same text and values from here instead of running
// it; the rows are the same bit for bit. One memo may serve the connections of several threads.
//
// The memo belongs to one state of one catalogue file: whoever hands it to connections drops it
// when the file may have changed. Only read-only connections use one (Connection::useResultMemo),
// so nothing written through them can make a kept result stale. A memo holds results up to a
// size in bytes; beyond it, new results are not kept.

#include "platform/db/Query.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs::db {

class ResultMemo {
public:
    /// A memo that keeps results of up to ByteLimit bytes in all.
    explicit ResultMemo(std::size_t ByteLimit);
    ResultMemo(const ResultMemo&) = delete;
    ResultMemo& operator=(const ResultMemo&) = delete;

    /// Bytes the kept results take (their cells, texts and keys).
    std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }
    /// Number of kept results.
    std::size_t results() const { return count_.load(std::memory_order_relaxed); }

private:
    friend class Query;

    /// A statement's text and its values, with the hash of both; not valid when a value is of a
    /// kind the key cannot hold exactly.
    struct Key {
        QString sql;
        QString values;
        std::size_t hash = 0;
        bool valid = false;
        bool operator==(const Key& other) const
        {
            return hash == other.hash && values == other.values && sql == other.sql;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return key.hash; }
    };
    /// The rows of a result as Query keeps them.
    struct Result {
        std::shared_ptr<const Query::Columns> columns;
        std::vector<Query::Cell> cells;
        std::string arena;
        int rows = 0;
    };

    /// The key of a query's text, whose hash is SqlHash, with its bound values.
    static Key keyOf(const QString& sql, std::size_t SqlHash, const QVariantList& bound);
    std::shared_ptr<const Result> find(const Key& key) const;
    /// Keeps Value under Key unless a result is kept there already or the limit would be passed.
    void keep(const Key& key, std::shared_ptr<const Result> value);

    static constexpr std::size_t kShards = 16;
    struct Shard {
        mutable std::shared_mutex lock;
        std::unordered_map<Key, std::shared_ptr<const Result>, KeyHash> results;
    };
    std::array<Shard, kShards> shards_;
    const std::size_t limit_;
    std::atomic<std::size_t> bytes_{0};
    std::atomic<std::size_t> count_{0};
};

} // namespace fs::db
