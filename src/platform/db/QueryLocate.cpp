// Locating a row by the value of one field. A search for a text goes through an index of the
// column: the rows grouped by the case-folded text of their value, each group in row order. The
// index only narrows the rows to look at; every candidate is checked with the same comparison a
// search through all rows makes, so both find the same row.
#include "platform/db/Query.h"

#include <QChar>

namespace fs::db {

namespace {

/// The text with every code point case-folded on its own; an unpaired surrogate becomes the
/// replacement character. Texts that are equal without regard to case (QString::compare with
/// Qt::CaseInsensitive compares the folded code points) have equal keys; texts with equal keys
/// may still differ, which the check of each candidate settles.
QString foldKey(const QString& text)
{
    QString key;
    key.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}

} // namespace

bool Query::locateMatches(int column, const QVariant& value) const
{
    if (value.isNull())
        return isNull(column);
    if (isNull(column))
        return false;
    const QVariant v = toVariant(column);
    if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
        return v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
    return QVariant::compare(v, value) == QPartialOrdering::Equivalent;
}

const Query::LocateIndex& Query::locateIndex(int column)
{
    for (const LocateIndex& index : locateIndexes_)
        if (index.column == column)
            return index;
    LocateIndex index;
    index.column = column;
    index.next.assign(size_t(rowCount_), -1);
    index.head.reserve(rowCount_);
    // From the last row to the first, so that each chain starts at its first row.
    const int savedRow = row_;
    for (int r = rowCount_ - 1; r >= 0; --r) {
        row_ = r;
        if (isNull(column))
            continue;
        const QString key = foldKey(toVariant(column).toString());
        const auto it = index.head.find(key);
        if (it == index.head.end()) {
            index.head.insert(key, r);
        } else {
            index.next[size_t(r)] = it.value();
            it.value() = r;
        }
    }
    row_ = savedRow;
    locateIndexes_.push_back(std::move(index));
    return locateIndexes_.back();
}

bool Query::locate(const QString& fieldName, const QVariant& value)
{
    requireOpen("search");
    requireScrollable("search");
    const int column = fieldIndex(fieldName);
    if (column < 0)
        return false;
    if (state_ != State::Browse)
        post();
    const int savedRow = row_;
    const bool savedEof = eof_;
    const bool savedBof = bof_;
    eof_ = false;
    const auto found = [this] {
        bof_ = row_ == 0;
        return true;
    };
    if (value.typeId() == QMetaType::QString && !value.isNull()) {
        // A text value compares as text with every row: only rows of its key can match.
        const LocateIndex& index = locateIndex(column);
        const auto it = index.head.constFind(foldKey(value.toString()));
        for (int r = it == index.head.constEnd() ? -1 : it.value(); r >= 0; r = index.next[size_t(r)]) {
            row_ = r;
            if (locateMatches(column, value))
                return found();
        }
    } else {
        for (row_ = 0; row_ < rowCount_; ++row_)
            if (locateMatches(column, value))
                return found();
    }
    row_ = savedRow;
    eof_ = savedEof;
    bof_ = savedBof;
    return false;
}

} // namespace fs::db
