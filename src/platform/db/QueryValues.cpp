// Values of the current row and their conversions (see Query.h for the rules).
#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Rounding.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <cmath>
#include <limits>

namespace fs::db {

namespace {

// Trims the text and reads it as a base-10 qint64; a fraction, overflow or empty text gives no
// value, so " 42 " gives 42 but "4.2" gives nothing.
std::optional<qint64> wholeNumberText(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString displayDateTime(const DateTimeParts& p)
{
    // The platform's date-time text: the short date, and the long time only when it is not midnight.
    const FormatSettings& fmt = formatSettings();
    QString text = p.date.toString(fmt.shortDateFormat);
    // Only a time of exactly zero milliseconds since the start of the day leaves the time out; one
    // millisecond past midnight still shows the time.
    if (p.time.msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + p.time.toString(fmt.longTimeFormat);
    return text;
}

} // namespace

QByteArrayView Query::bytes(const Cell& c) const
{
    // The row being edited or inserted is checked first, so its cells are read from the edit
    // buffer's arena and not from the stored rows.
    if (state_ == State::Edit || state_ == State::Insert)
        return QByteArrayView(bufferArena_.data() + c.offset, c.size);
    if (inPlace_ && stream_)
        return QByteArrayView(c.data, c.size);
    return QByteArrayView(arena_.data() + c.offset, c.size);
}

QString Query::cellText(const Cell& c) const
{
    return QString::fromUtf8(bytes(c));
}

std::optional<QByteArrayView> Query::textBytes(int column) const
{
    const Cell& c = cell(column);
    // Text in a DateTime column is parsed before it is shown, so its raw bytes would not match
    // toText; the caller gets no bytes and must use the converted value.
    if (c.type != CellType::Text || fields()[size_t(column)].type == ColumnType::DateTime)
        return std::nullopt;
    return bytes(c);
}

std::optional<QString> Query::toText(int column) const
{
    const Cell& c = cell(column);
    const ColumnType type = fields()[size_t(column)].type;
    switch (c.type) {
    case CellType::Null:
        // Null gives an empty string, not an absent result; the absent result is kept for a cell
        // type the switch does not know.
        return QString();
    case CellType::Integer:
        if (type == ColumnType::Boolean)
            return c.i != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (type == ColumnType::DateTime)
            if (auto p = dateTimePartsOfNumber(double(c.i)))
                return displayDateTime(*p);
        // A whole number in a Double or Currency column is written the way a floating value is, so
        // 5 stored as an integer reads the same as 5.0.
        if (type == ColumnType::Double || type == ColumnType::Currency)
            return fs::floatToStr(double(c.i));
        return QString::number(c.i);
    case CellType::Real:
        if (type == ColumnType::Boolean)
            return std::fabs(c.d) > 0.0 ? QStringLiteral("True") : QStringLiteral("False");
        if (type == ColumnType::DateTime)
            if (auto p = dateTimePartsOfNumber(c.d))
                return displayDateTime(*p);
        return fs::floatToStr(c.d);
    case CellType::Text: {
        QString text = cellText(c);
        if (type == ColumnType::DateTime)
            if (auto p = parseStoredDateTime(text))
                return displayDateTime(*p);
        return text;
    }
    case CellType::Blob:
        return QString::fromUtf8(bytes(c));
    }
    return std::nullopt;
}

std::optional<qint64> Query::toInt64(int column) const
{
    const Cell& c = cell(column);
    // A DateTime column never gives a whole number, whatever its cell holds.
    if (fields()[size_t(column)].type == ColumnType::DateTime)
        return std::nullopt;
    switch (c.type) {
    case CellType::Integer:
        return c.i;
    case CellType::Real:
        return fs::roundHalfEven(c.d);
    case CellType::Text:
        return wholeNumberText(cellText(c));
    case CellType::Null:
    case CellType::Blob:
        break;
    }
    return std::nullopt;
}

std::optional<double> Query::toDouble(int column) const
{
    const Cell& c = cell(column);
    const ColumnType type = fields()[size_t(column)].type;
    switch (c.type) {
    case CellType::Integer:
        return double(c.i);
    case CellType::Real:
        return c.d;
    case CellType::Text: {
        const QString text = cellText(c);
        // Stored date text becomes the date's number; text that does not parse gives nothing
        // rather than being read as a plain number.
        if (type == ColumnType::DateTime) {
            if (auto p = parseStoredDateTime(text))
                return dateTimeNumber(*p);
            return std::nullopt;
        }
        return fs::strToFloat(text);
    }
    case CellType::Null:
    case CellType::Blob:
        break;
    }
    return std::nullopt;
}

namespace {

// -1, 0 or 1 as a whole number is less than, equal to or greater than a double that is no NaN,
// exactly: a double at or beyond 2^63 in size is beyond every whole number, and within that range
// the whole number compares with the double's whole part first.
int compareExactly(qint64 i, double r)
{
    // 2^63 is exact as a double and is one more than the largest qint64, so these bounds also
    // catch the infinities; -2^63 itself passes and converts exactly.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (r >= kTwo63)
        return -1;
    if (r < -kTwo63)
        return 1;
    const double whole = std::floor(r);
    const auto w = qint64(whole);
    if (i != w)
        return i < w ? -1 : 1;
    // Equal whole parts leave only the fraction: for (3, 3.5) the whole part is 3, 3 < 3.5 gives
    // -1; for (-4, -3.5) the floor is -4, so -4 < -3.5 also gives -1.
    return whole < r ? -1 : 0;
}

/// -1, 0 or 1 as a is less than, equal to or greater than b (two whole numbers or two doubles).
template <typename T>
int compareSame(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::optional<int> Query::compareStoredWithNumber(int column, const QVariant& Number) const
{
    const Cell& c = cell(column);
    const BoundKind kind = boundKind(Number);
    const bool whole = kind == BoundKind::Integer;
    if (!whole && kind != BoundKind::Real)
        return std::nullopt;
    // Whole bounds stay qint64, so values above 2^53 are compared without rounding through a
    // double.
    const qint64 i = whole ? Number.toLongLong() : 0;
    const double r = whole ? 0.0 : Number.toDouble();
    if (!whole && std::isnan(r))
        return std::nullopt;
    switch (c.type) {
    case CellType::Null:
        return std::nullopt;
    case CellType::Text:
    case CellType::Blob:
        // Text and blobs count as greater than any number.
        return 1;
    case CellType::Integer:
        return whole ? compareSame(c.i, i) : compareExactly(c.i, r);
    case CellType::Real:
        // The sign is flipped to the cell's side: a Real 2.5 against the bound 2 gives
        // compareExactly(2, 2.5) = -1, returned as 1.
        return whole ? -compareExactly(i, c.d) : compareSame(c.d, r);
    }
    return std::nullopt;
}

std::optional<bool> Query::toBoolean(int column) const
{
    const Cell& c = cell(column);
    if (fields()[size_t(column)].type == ColumnType::DateTime)
        return std::nullopt;
    switch (c.type) {
    case CellType::Integer:
        return c.i != 0;
    case CellType::Real:
        return std::fabs(c.d) > 0.0;
    case CellType::Text: {
        const QString text = cellText(c).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // Only the first letter decides: "yes" and "True" give true, "no" and "false" give false;
        // other text falls to its number, so "0" is false, "-2" true and "abc" gives nothing.
        switch (text.at(0).toUpper().unicode()) {
        case 'T':
        case 'Y':
            return true;
        case 'F':
        case 'N':
            return false;
        default:
            break;
        }
        if (auto v = fs::strToFloat(text))
            return std::fabs(*v) > 0.0;
        return std::nullopt;
    }
    case CellType::Null:
    case CellType::Blob:
        break;
    }
    return std::nullopt;
}

QVariant Query::toVariant(int column) const
{
    const Cell& c = cell(column);
    const ColumnType type = fields()[size_t(column)].type;
    switch (c.type) {
    case CellType::Null:
        return QVariant();
    case CellType::Integer:
    case CellType::Real:
        if (type == ColumnType::Boolean)
            return QVariant(*toBoolean(column));
        if (type == ColumnType::DateTime)
            if (auto p = dateTimePartsOfNumber(c.type == CellType::Integer ? double(c.i) : c.d))
                return QVariant(QDateTime(p->date, p->time));
        // A DateTime number that does not convert falls through to the plain number.
        if (c.type == CellType::Integer)
            return QVariant(qlonglong(c.i));
        return QVariant(c.d);
    case CellType::Text: {
        QString text = cellText(c);
        if (type == ColumnType::DateTime)
            if (auto p = parseStoredDateTime(text))
                return QVariant(QDateTime(p->date, p->time));
        return QVariant(text);
    }
    case CellType::Blob:
        return QVariant(QByteArray(bytes(c).data(), bytes(c).size()));
    }
    return QVariant();
}

QByteArray Query::toBlob(int column) const
{
    const Cell& c = cell(column);
    // Text and blobs give their stored bytes unchanged, including date text that toText would
    // reformat.
    if (c.type == CellType::Text || c.type == CellType::Blob)
        return QByteArray(bytes(c).data(), bytes(c).size());
    if (c.type == CellType::Null)
        return QByteArray();
    // Numbers go through their display text, so an integer 1 in a Boolean column gives the bytes
    // of "True".
    return toText(column).value_or(QString()).toUtf8();
}

} // namespace fs::db
