#pragma once
// Catalogue items made of a head row and point rows (curves, defined areas, sound data,
// dimensionless characteristics) read by two statements, one per table: a statement joining both
// tables would carry the head's columns on every point and sort all of them.
//
// Items with several heads per key are paired here by a whole-number key. The pairing is the
// join's as long as each key names one head and every key is a whole number or empty (an empty key
// pairs with nothing); otherwise TKeyedPoints::Read or HeadKeysPairable says so, and the caller
// reads the items with the joining statement. Items with one head per key are opened by
// OpenHeadAndPoints.

#include "base/WKADOQuery.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace fs::catalogue {

/// The key of q's current row in Column: nullopt for an empty key, and `whole` set false for a
/// value that is no whole number of the keys' range.
inline std::optional<qint32> rowKey(const TWKADOQuery& q, int Column, bool& whole)
{
    const QVariant v = q.toVariant(Column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::LongLong) {
        whole = false;
        return std::nullopt;
    }
    const qlonglong key = v.toLongLong();
    if (key < std::numeric_limits<qint32>::min() || key > std::numeric_limits<qint32>::max()) {
        whole = false;
        return std::nullopt;
    }
    return qint32(key);
}

/// The point rows of one statement ordered by key, each read into a Row; a key's points are one
/// run in the statement's order.
template <class Row>
class TKeyedPoints {
public:
    using Entry = std::pair<qint32, Row>;

    /// Reads every row of the open Points with a key in KeyColumn; false (and nothing kept) when a
    /// key is no whole number.
    template <class ReadRow>
    bool Read(TWKADOQuery& Points, const QString& KeyColumn, ReadRow&& Read)
    {
        rows_.clear();
        rows_.reserve(std::size_t(Points.recordCount()));
        const int column = Points.fieldIndex(KeyColumn);
        bool whole = column >= 0;
        for (Points.first(); whole && !Points.eof(); Points.next())
            if (const std::optional<qint32> key = rowKey(Points, column, whole))
                rows_.emplace_back(*key, Read(Points));
        if (!whole)
            rows_.clear();
        return whole;
    }

    /// The points of Key, in the statement's order.
    std::pair<typename std::vector<Entry>::const_iterator, typename std::vector<Entry>::const_iterator> Of(
        qint32 Key) const
    {
        const auto first = std::lower_bound(
            rows_.begin(), rows_.end(), Key, [](const Entry& e, qint32 k) { return e.first < k; });
        auto last = first;
        while (last != rows_.end() && last->first == Key)
            ++last;
        return { first, last };
    }

private:
    std::vector<Entry> rows_;
};

/// Whether every head of the open Heads has a whole-number or empty key in KeyColumn and no two
/// share one; Heads is left on its first row.
inline bool HeadKeysPairable(TWKADOQuery& Heads, const QString& KeyColumn)
{
    const int column = Heads.fieldIndex(KeyColumn);
    bool whole = column >= 0;
    std::vector<qint32> keys;
    for (Heads.first(); whole && !Heads.eof(); Heads.next())
        if (const std::optional<qint32> key = rowKey(Heads, column, whole))
            keys.push_back(*key);
    Heads.first();
    std::sort(keys.begin(), keys.end());
    return whole && std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

/// The key of the head in Heads' current row (nullopt for an empty key); for heads that passed
/// HeadKeysPairable.
inline std::optional<qint32> HeadKey(const TWKADOQuery& Heads, int Column)
{
    bool whole = true;
    return rowKey(Heads, Column, whole);
}

/// For items with one head per key (sound data, dimensionless characteristics): opens the head
/// statement HeadSql in Head and, for one head, the points statement PointsSql() in Points, both
/// for Key. A key with several heads is read by JoinedSql() in Head instead, which gives every head
/// with every point, as the catalogue's own queries do. The query to read the points from: Points,
/// Head for several heads, nullptr for none. Without points there is no item, the head's values
/// included.
template <class PointsSqlText, class JoinedSqlText>
TWKADOQuery* OpenHeadAndPoints(TWKADOQuery& Head, TWKADOQuery& Points, const QString& HeadSql,
    const PointsSqlText& PointsSql, const JoinedSqlText& JoinedSql, const QString& Key)
{
    Head.close();
    Points.close();
    Head.setSql(HeadSql);
    Head.addBindValue(Key);
    Head.Open();
    if (Head.eof())
        return nullptr;
    if (Head.recordCount() > 1) {
        Head.close();
        Head.setSql(JoinedSql());
        Head.addBindValue(Key);
        Head.Open();
        return &Head;
    }
    Points.setSql(PointsSql());
    Points.addBindValue(Key);
    Points.Open();
    return &Points;
}

} // namespace fs::catalogue
