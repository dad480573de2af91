// Editing a materialised result: the edit buffer, conversion of written values to the column's
// type, and writing rows back to the one table the result comes from.
#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Rounding.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <cmath>
#include <sqlite3.h>

namespace fs::db {

namespace {

// Wraps a table or column name in double quotes for the SQL text, doubling each embedded quote, so
// that a"b becomes "a""b" and names with blanks or keywords can be used.
QByteArray quotedName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (QLatin1Char('"') + q + QLatin1Char('"')).toUtf8();
}

// True for every integer QVariant type; Bool is deliberately not among them, so callers test for
// it separately and give it the Access values -1/0.
bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Throws the conversion failure for setValue, naming the field and the rejected value as text.
[[noreturn]] void conversionError(const QVariant& v, const QString& field)
{
    throw Error(QStringLiteral("'%1' is not a valid value for field %2").arg(v.toString(), field));
}

// Reads a date-time written as text: first the stored form, then the short date format plus the
// long time format in force, then the short date alone (at midnight), then a bare time; for
// example "14:30" gives 1899-12-30 14:30.
std::optional<DateTimeParts> dateTimeOfText(const QString& text)
{
    if (auto p = parseStoredDateTime(text))
        return p;
    const FormatSettings& fmt = formatSettings();
    const QString t = text.trimmed();
    const QDateTime dt = QDateTime::fromString(t, fmt.shortDateFormat + QLatin1Char(' ') + fmt.longTimeFormat);
    if (dt.isValid())
        return DateTimeParts{dt.date(), dt.time()};
    const QDate d = QDate::fromString(t, fmt.shortDateFormat);
    if (d.isValid())
        return DateTimeParts{d, QTime(0, 0)};
    // A time alone is a time on day 0 (1899-12-30).
    for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return DateTimeParts{QDate(1899, 12, 30), time};
    }
    return std::nullopt;
}

} // namespace

// Appends the bytes to the given arena and records their offset rather than a pointer, so the cell
// stays valid when a later append makes the arena reallocate.
Query::Cell Query::storeBytes(CellType type, const QByteArray& data, std::string& arena)
{
    Cell c{};
    c.type = type;
    c.offset = qint64(arena.size());
    c.size = qint32(data.size());
    arena.append(data.constData(), size_t(data.size()));
    return c;
}

// Columns that have a name in a table; only these are matched when finding a row again and only
// these are written, so an edited expression column changes the buffer but never the table.
std::vector<int> Query::storedColumns() const
{
    std::vector<int> cols;
    for (size_t c = 0; c < fields().size(); ++c)
        if (!fields()[c].origin.isEmpty())
            cols.push_back(int(c));
    return cols;
}

// Finds the one table all table columns come from, comparing names without regard to case and
// skipping expression columns; throws when two tables appear or none does.
QString Query::editableTable() const
{
    QString table;
    for (const FieldInfo& f : fields()) {
        if (f.table.isEmpty())
            continue;
        if (table.isEmpty())
            table = f.table;
        else if (table.compare(f.table, Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("The result joins several tables and cannot be updated"));
    }
    if (table.isEmpty())
        throw Error(QStringLiteral("The result has no table columns and cannot be updated"));
    return table;
}

// Copies the current row into the edit buffer, with its text and blob bytes in bufferArena_, so
// the row read in cells_ stays unchanged for finding it again when it is written. A query already
// editing is left as it is, and an empty result starts an append instead.
void Query::edit()
{
    requireOpen("edit");
    requireScrollable("edit");
    if (state_ != State::Browse)
        return;
    if (rowCount_ == 0) {
        append();
        return;
    }
    buffer_.clear();
    bufferArena_.clear();
    const Cell* row = &cells_[size_t(row_) * fields().size()];
    for (size_t c = 0; c < fields().size(); ++c) {
        const Cell& src = row[c];
        if (src.type == CellType::Text || src.type == CellType::Blob)
            buffer_.push_back(storeBytes(src.type, QByteArray(arena_.data() + src.offset, src.size), bufferArena_));
        else
            buffer_.push_back(src);
    }
    modified_.assign(fields().size(), false);
    state_ = State::Edit;
}

// An edit or insert in progress is posted first, so its values are written before the new row
// starts. The buffer starts with every column NULL, because a zeroed Cell has type Null.
void Query::append()
{
    requireOpen("append to");
    requireScrollable("append to");
    if (state_ != State::Browse)
        post();
    buffer_.assign(fields().size(), Cell{});
    bufferArena_.clear();
    modified_.assign(fields().size(), false);
    state_ = State::Insert;
}

void Query::setNull(int column)
{
    setValue(column, QVariant());
}

// Converts the value by the column's type rather than by the value's own type, and marks the
// column modified so post writes it; only modified columns go into the INSERT or UPDATE.
void Query::setValue(int column, const QVariant& v)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
    const FieldInfo& f = fields()[size_t(column)];
    Cell c{};
    c.type = CellType::Null;
    if (!v.isNull()) {
        const bool isBool = v.typeId() == QMetaType::Bool;
        switch (f.type) {
        case ColumnType::Integer:
            c.type = CellType::Integer;
            // A bool written to an integer column becomes -1 or 0, as Access stores Yes and No.
            if (isBool)
                c.i = v.toBool() ? -1 : 0;
            else if (isIntegral(v))
                c.i = v.toLongLong();
            else if (isFloating(v)) {
                // Floating values round half to even: 2.5 gives 2 and 3.5 gives 4; no rounded
                // value is a conversion error.
                const auto r = fs::roundHalfEven(v.toDouble());
                if (!r)
                    conversionError(v, f.name);
                c.i = *r;
            } else {
                bool ok = false;
                // Other values parse as a whole number after trimming, so "1.5" or "abc" throws
                // instead of truncating.
                c.i = v.toString().trimmed().toLongLong(&ok);
                if (!ok)
                    conversionError(v, f.name);
            }
            break;
        case ColumnType::Boolean: {
            c.type = CellType::Integer;
            bool value = false;
            if (isBool || isIntegral(v))
                value = v.toLongLong() != 0 || v.toBool();
            else if (isFloating(v))
                value = std::fabs(v.toDouble()) > 0.0;
            else {
                const QString t = v.toString().trimmed();
                // Only the first letter counts, upper-cased, so "yes", "True" and "t" are true and
                // "no" is false; other text must parse as a number, where "0" is false and "2"
                // true.
                const QChar first = t.isEmpty() ? QChar() : t.at(0).toUpper();
                if (first == QLatin1Char('T') || first == QLatin1Char('Y'))
                    value = true;
                else if (first == QLatin1Char('F') || first == QLatin1Char('N'))
                    value = false;
                else if (auto n = fs::strToFloat(t))
                    value = std::fabs(*n) > 0.0;
                else
                    conversionError(v, f.name);
            }
            c.i = value ? -1 : 0; // Access stores Yes as -1
            break;
        }
        case ColumnType::Double:
        case ColumnType::Currency:
            c.type = CellType::Real;
            // Double and Currency are both stored as reals; a bool becomes -1.0 or 0.0.
            if (isBool)
                c.d = v.toBool() ? -1.0 : 0.0;
            else if (isIntegral(v) || isFloating(v))
                c.d = v.toDouble();
            else if (auto n = fs::strToFloat(v.toString()))
                c.d = *n;
            else
                conversionError(v, f.name);
            break;
        case ColumnType::DateTime: {
            std::optional<DateTimeParts> p;
            // A QTime alone becomes that time on day 0, 1899-12-30; a QDate gets midnight; a
            // number counts days since that day.
            if (v.typeId() == QMetaType::QDateTime)
                p = DateTimeParts{v.toDateTime().date(), v.toDateTime().time()};
            else if (v.typeId() == QMetaType::QDate)
                p = DateTimeParts{v.toDate(), QTime(0, 0)};
            else if (v.typeId() == QMetaType::QTime)
                p = DateTimeParts{QDate(1899, 12, 30), v.toTime()};
            else if (isIntegral(v) || isFloating(v))
                p = dateTimePartsOfNumber(v.toDouble());
            else
                p = dateTimeOfText(v.toString());
            // Any part that failed or is invalid throws; a valid value is stored as text in the
            // stored date-time form.
            if (!p || !p->date.isValid() || !p->time.isValid())
                conversionError(v, f.name);
            c = storeBytes(CellType::Text, formatStoredDateTime(p->date, p->time).toUtf8(), bufferArena_);
            break;
        }
        case ColumnType::Blob:
            c = storeBytes(CellType::Blob, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8(),
                           bufferArena_);
            break;
        case ColumnType::Text:
            // A bool becomes "True" or "False", the same text toText gives for a Boolean; a
            // floating value goes through floatToStr; bytes are taken as they are.
            if (isBool)
                c = storeBytes(CellType::Text, v.toBool() ? QByteArrayLiteral("True") : QByteArrayLiteral("False"),
                               bufferArena_);
            else if (isFloating(v))
                c = storeBytes(CellType::Text, fs::floatToStr(v.toDouble()).toUtf8(), bufferArena_);
            else if (v.typeId() == QMetaType::QByteArray)
                c = storeBytes(CellType::Text, v.toByteArray(), bufferArena_);
            else
                c = storeBytes(CellType::Text, v.toString().toUtf8(), bufferArena_);
            break;
        case ColumnType::Unknown:
            // A column of unknown type keeps the value's natural kind: bool as -1/0, integers,
            // reals, byte arrays as blobs, everything else as text.
            if (isBool) {
                c.type = CellType::Integer;
                c.i = v.toBool() ? -1 : 0;
            } else if (isIntegral(v)) {
                c.type = CellType::Integer;
                c.i = v.toLongLong();
            } else if (isFloating(v)) {
                c.type = CellType::Real;
                c.d = v.toDouble();
            } else if (v.typeId() == QMetaType::QByteArray) {
                c = storeBytes(CellType::Blob, v.toByteArray(), bufferArena_);
            } else {
                c = storeBytes(CellType::Text, v.toString().toUtf8(), bufferArena_);
            }
            break;
        }
    }
    buffer_[size_t(column)] = c;
    modified_[size_t(column)] = true;
}

namespace {

// The type codes follow CellType's order (Null 0, Integer 1, Real 2, Text 3, Blob 4);
// SQLITE_TRANSIENT makes the engine copy text and blob bytes, so the arena may change after
// binding.
void bindCell(sqlite3_stmt* stmt, int index, int type, qint64 i, double d, const char* data, int size)
{
    switch (type) {
    case 1:
        sqlite3_bind_int64(stmt, index, i);
        break;
    case 2:
        sqlite3_bind_double(stmt, index, d);
        break;
    case 3:
        sqlite3_bind_text(stmt, index, data, size, SQLITE_TRANSIENT);
        break;
    case 4:
        sqlite3_bind_blob(stmt, index, data, size, SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt, index);
        break;
    }
}

} // namespace

// Writes the edit buffer back with one INSERT or UPDATE on the editable table, using native
// parameters: the old values of the stored columns take ?1..?n, and the changed columns follow
// them.
void Query::writeEdit()
{
    const QString table = editableTable();
    const QByteArray qTable = quotedName(table);
    const std::vector<int> stored = storedColumns();
    // Only Text and Blob cells carry an arena offset; for the other types offset 0 is used, and
    // bindCell never reads that pointer.
    auto bind = [](sqlite3_stmt* stmt, int index, const Cell& c, const std::string& arena) {
        bindCell(stmt, index, int(c.type), c.i, c.d, arena.data() + (c.type >= CellType::Text ? c.offset : 0),
                 c.size);
    };

    std::vector<int> changed;
    for (int c : stored)
        if (modified_[size_t(c)])
            changed.push_back(c);

    // The row is found again by the values it was read with (texts compared exactly).
    QByteArray where;
    // Every stored column must match its old value; IS also matches NULL against NULL, COLLATE
    // BINARY compares texts exactly, and LIMIT 1 picks one row when several rows are alike, so a
    // duplicate row changes only once.
    if (state_ == State::Edit) {
        for (size_t k = 0; k < stored.size(); ++k) {
            if (k)
                where += " AND ";
            where += quotedName(fields()[size_t(stored[k])].origin) + " IS ?" + QByteArray::number(qulonglong(k + 1)) +
                " COLLATE BINARY";
        }
        where = " WHERE rowid = (SELECT rowid FROM " + qTable + " WHERE " + where + " LIMIT 1)";
    }

    QByteArray sql;
    if (state_ == State::Insert) {
        if (changed.empty()) {
            // An insert with no column set lets the table supply every value.
            sql = "INSERT INTO " + qTable + " DEFAULT VALUES";
        } else {
            QByteArray names, params;
            for (size_t k = 0; k < changed.size(); ++k) {
                names += (k ? "," : "") + quotedName(fields()[size_t(changed[k])].origin);
                params += (k ? ",?" : "?") + QByteArray::number(qulonglong(k + 1));
            }
            sql = "INSERT INTO " + qTable + " (" + names + ") VALUES (" + params + ")";
        }
    } else {
        // An edit that changed no stored column writes nothing, and post still ends the edit.
        if (changed.empty())
            return;
        QByteArray sets;
        // SET parameters are numbered after the WHERE ones: with 3 stored columns and 2 changed
        // ones they are ?4 and ?5.
        for (size_t k = 0; k < changed.size(); ++k)
            sets += (k ? "," : "") + quotedName(fields()[size_t(changed[k])].origin) + "=?" +
                QByteArray::number(qulonglong(stored.size() + k + 1));
        sql = "UPDATE " + qTable + " SET " + sets + where;
    }

    sqlite3_stmt* stmt = connection_->prepareNative(sql);
    if (state_ == State::Insert) {
        for (size_t k = 0; k < changed.size(); ++k)
            bind(stmt, int(k + 1), buffer_[size_t(changed[k])], bufferArena_);
    } else {
        // The old values come from the row as it was read (cells_ and arena_), the new ones from
        // the buffer.
        const Cell* old = &cells_[size_t(row_) * fields().size()];
        for (size_t k = 0; k < stored.size(); ++k)
            bind(stmt, int(k + 1), old[stored[k]], arena_);
        for (size_t k = 0; k < changed.size(); ++k)
            bind(stmt, int(stored.size() + k + 1), buffer_[size_t(changed[k])], bufferArena_);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(connection_->handle())));
    // No row changed means no row still held the old values, so the edit is reported instead of
    // counted as done.
    if (state_ == State::Edit && sqlite3_changes(connection_->handle()) == 0)
        throw Error(QStringLiteral("The row to update was not found; it was changed or deleted meanwhile"));
}

// Writes the row first; only when that succeeds is the buffer copied into the result, with its
// bytes moved into arena_, so a failed write leaves the query in its edit state.
void Query::post()
{
    requireOpen("post");
    if (state_ == State::Browse)
        return;
    writeEdit();
    // Take the written row into the result.
    std::vector<Cell> row;
    row.reserve(buffer_.size());
    for (const Cell& c : buffer_) {
        if (c.type == CellType::Text || c.type == CellType::Blob)
            row.push_back(storeBytes(c.type, QByteArray(bufferArena_.data() + c.offset, c.size), arena_));
        else
            row.push_back(c);
    }
    if (state_ == State::Insert) {
        cells_.insert(cells_.end(), row.begin(), row.end());
        // An inserted row goes to the end and becomes current: with 5 rows row_ becomes 5 and the
        // count 6.
        row_ = rowCount_++;
    } else {
        std::copy(row.begin(), row.end(), cells_.begin() + std::ptrdiff_t(size_t(row_) * fields().size()));
    }
    // The values changed, so any locate index built on the old values no longer holds.
    dropLocateIndexes();
    eof_ = false;
    bof_ = row_ == 0;
    state_ = State::Browse;
    buffer_.clear();
    bufferArena_.clear();
}

// Leaves the buffered changes unwritten; modified_ is rebuilt by the next edit or append.
void Query::cancel()
{
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        bufferArena_.clear();
    }
}

void Query::remove()
{
    requireOpen("delete from");
    requireScrollable("delete from");
    // Deleting a row that is still being appended only discards it, as it is not in the table yet.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (rowCount_ == 0)
        throw Error(QStringLiteral("Cannot delete: the dataset has no current row"));
    const QString table = editableTable();
    const QByteArray qTable = quotedName(table);
    const std::vector<int> stored = storedColumns();
    QByteArray where;
    // The row to delete is found by the old values of its stored columns, in the same way
    // writeEdit finds a row to update.
    for (size_t k = 0; k < stored.size(); ++k)
        where += (k ? " AND " : "") + quotedName(fields()[size_t(stored[k])].origin) + " IS ?" +
            QByteArray::number(qulonglong(k + 1)) + " COLLATE BINARY";
    const QByteArray sql =
        "DELETE FROM " + qTable + " WHERE rowid = (SELECT rowid FROM " + qTable + " WHERE " + where + " LIMIT 1)";
    sqlite3_stmt* stmt = connection_->prepareNative(sql);
    const Cell* old = &cells_[size_t(row_) * fields().size()];
    for (size_t k = 0; k < stored.size(); ++k) {
        const Cell& c = old[stored[k]];
        bindCell(stmt, int(k + 1), int(c.type), c.i, c.d, arena_.data() + (c.type >= CellType::Text ? c.offset : 0),
                 c.size);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(connection_->handle())));
    if (sqlite3_changes(connection_->handle()) == 0)
        throw Error(QStringLiteral("The row to delete was not found; it was changed or deleted meanwhile"));
    const auto begin = cells_.begin() + std::ptrdiff_t(size_t(row_) * fields().size());
    cells_.erase(begin, begin + std::ptrdiff_t(fields().size()));
    dropLocateIndexes();
    --rowCount_;
    // The cursor stays at the same index, or moves to the new last row: deleting row 2 of 3 leaves
    // row 1 current; deleting the only row leaves row 0 with eof set.
    if (row_ >= rowCount_)
        row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
    eof_ = rowCount_ == 0;
    bof_ = row_ == 0;
}

// Runs the SQL text directly on the connection after closing any open result, and returns the
// changed row count from execute; bound values are refused, because only open binds them.
qint64 Query::execSql()
{
    if (!connection_)
        throw Error(QStringLiteral("The query has no database connection"));
    if (!bound_.isEmpty())
        throw Error(QStringLiteral("Bound values are read by opening the query, not by running it"));
    close();
    return connection_->execute(sql_);
}

} // namespace fs::db
