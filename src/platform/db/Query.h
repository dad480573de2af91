#pragma once
// A query on a Connection: SQL text in the Access dialect, opened into a result whose rows are all
// read at once (materialised), so that the cursor can move freely, rows can be located and the
// result stays readable while other queries run on the connection. A forward-only query instead
// reads one row at a time, so that a reader can use the first rows while the engine is still
// finding the others.
//
// Field names as Access gives them: a column name that occurs more than once in a result (without
// regard to case) comes back as "Table.Field" (the table the column comes from), a unique one by
// its bare name; an explicit alias ("x AS y") is kept as written. Field lookup by name ignores
// letter case. Lookups are remembered per result, so a reader that asks for the same names on
// every row pays for the search once.
//
// Cursor rules as the platform's datasets have them: after open (and first) the cursor is on the
// first row, eof() is true for an empty result; next() past the last row sets eof(); last() moves
// to the last row and sets eof() as well; prior() clears it. A closed query reports eof().
//
// Field values convert as follows (an empty optional means the conversion fails; NULL is asked
// separately with isNull):
//   toText     Integer/Text as stored; Double/Currency in the general format with the decimal
//              separator in force; Boolean "True"/"False"; DateTime in the short date format in force,
//              followed by a blank and the long time format when the time is not midnight
//   toInt64    integers; Boolean -1/0; Double rounded half to even; text holding a whole number
//   toDouble   numbers; Boolean -1/0; DateTime as days since 1899-12-30; text with the decimal
//              separator in force
//   toBoolean  any non-zero number is true; text "True"/"Yes"/"False"/"No" (first letter) or a number
//   toVariant  QVariant of the natural type (QDateTime for DateTime, bool for Boolean); null QVariant
//              for NULL
//
// Editing (append/edit, set values, post, remove) works on results whose columns all come from one
// table; rows are found again by their old values. Errors throw fs::db::Error.

#include "platform/db/Column.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <QHash>
#include <vector>

struct sqlite3_stmt;

namespace fs::db {

class Connection;

class Query {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Lookup {
        Exact,         ///< the name as given (without regard to case)
        TableFallback, ///< when "Table.Field" is absent, everything after its first "."
    };

    explicit Query(Connection* connection = nullptr);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    /// Binds the query to a connection (closing it first); nullptr unbinds.
    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }

    /// Sets the SQL text; an open query is closed and the bound values are dropped.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    /// Adds the value of the text's next own parameter ("?" in the order written), bound when the
    /// query opens (execSql refuses bound values): a text binds as text, a whole number (or bool) as an integer, a double
    /// as a real, a null QVariant as NULL. A text whose values are bound stays the same from one
    /// value to the next, so its translation and its prepared statement are reused. An open query
    /// is closed.
    void addBindValue(const QVariant& value);
    void clearBindValues();

    /// Runs the SQL text and reads all its rows; nothing happens when the query is open. A closed
    /// connection is opened with the string it carries (and stays open).
    /// Throws Error (no connection, connection fails to open, engine error, no result columns).
    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    /// A forward-only query (set while closed; an open query is closed) reads its rows one at a
    /// time: open() reads the first row and next() the following one in its place. The cursor
    /// moves only forward (first() is allowed before the first next()); prior, last, locate and
    /// editing throw Error; recordCount() is 1 while a row is held. An engine error on a later row
    /// throws Error from next() and closes the query. The statement stays active on the connection
    /// until the last row was passed or the query closes.
    void setForwardOnly(bool on);
    bool forwardOnly() const { return forwardOnly_; }
    /// A forward-only query that reads its values in place (set while closed; an open query is
    /// closed) takes each value from the engine's current row when it is first read, instead of
    /// copying the whole row at every step: for a result read once, front to back, of which the
    /// reader wants the values while it is on their row. Past the last row there is no current
    /// row then (hasCurrentRow() false, every value NULL). No effect on a query that is not
    /// forward-only.
    void setReadInPlace(bool on);
    bool readInPlace() const { return inPlace_; }
    State state() const { return state_; }
    /// Runs the SQL text as a statement without rows; the number of rows changed.
    qint64 execSql();

    // Cursor. Moving a closed query throws Error.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return state_ == State::Inactive || eof_; }
    bool bof() const { return state_ == State::Inactive || bof_; }
    int recordCount() const { return rowCount_; }
    /// Index of the current row (0-based); -1 when there is none.
    int recNo() const;
    /// Moves to the first row whose field equals value (text without regard to case); false and the
    /// cursor unchanged when there is none or the field is missing. A text value is looked up
    /// through an index of the column, built on the first such search and dropped whenever the
    /// result changes (close, open, post, remove); the row found is the one a search from the first
    /// row would find.
    bool locate(const QString& fieldName, const QVariant& value);

    // Fields of the result (also of an open result without rows).
    int fieldCount() const { return int(fields().size()); }
    const QString& fieldName(int column) const { return fields()[size_t(column)].name; }
    ColumnType fieldType(int column) const { return fields()[size_t(column)].type; }
    /// The table a column comes from and its name there; empty for an expression.
    const QString& fieldTable(int column) const { return fields()[size_t(column)].table; }
    const QString& fieldOrigin(int column) const { return fields()[size_t(column)].origin; }
    QStringList fieldNames() const;
    /// Index of the field, -1 when absent.
    int fieldIndex(const QString& name, Lookup lookup = Lookup::Exact) const;

    /// True when there is a row to read: an open result with rows (after next() past the end the
    /// last row stays current) or a row being edited.
    bool hasCurrentRow() const
    {
        return state_ == State::Edit || state_ == State::Insert || (state_ == State::Browse && rowCount_ > 0);
    }

    // Values of the current row (the edit buffer while editing). Column indexes must be valid and
    // hasCurrentRow() must hold.
    bool isNull(int column) const { return cell(column).type == CellType::Null; }
    std::optional<QString> toText(int column) const;
    std::optional<qint64> toInt64(int column) const;
    std::optional<double> toDouble(int column) const;
    std::optional<bool> toBoolean(int column) const;
    QVariant toVariant(int column) const;
    /// The bytes of a blob (or the UTF-8 of a text); empty for NULL.
    QByteArray toBlob(int column) const;
    /// The stored UTF-8 of a text value whose toText is exactly those bytes decoded (a text that
    /// is not in a date-time column), without copying or converting them: a reader that meets the
    /// same texts row after row can compare them before it makes a QString. Valid until the cursor
    /// moves, the row is edited or the query closes. Empty for every other value (NULL, numbers,
    /// blobs, date-time texts), which toText converts.
    std::optional<QByteArrayView> textBytes(int column) const;
    /// The value as stored, compared with Number (a whole number or a double) the way the engine
    /// compares a value of a column of numeric affinity with a number: below zero, zero or above
    /// zero when it is less, equal or greater; whole and floating numbers exactly; a text or a blob
    /// is greater than every number; empty for NULL (and for a Number of another type, or NaN).
    std::optional<int> compareStoredWithNumber(int column, const QVariant& Number) const;

    // Editing. Setting values needs the Edit or Insert state.
    void edit();
    void append();
    /// Converts the value to the column's type; a null QVariant writes NULL. Throws Error when the
    /// query is not being edited or the value does not convert.
    void setValue(int column, const QVariant& value);
    void setNull(int column);
    void post();
    void cancel();
    /// Deletes the current row.
    void remove();

private:
    friend class Connection;
    friend class StatementCache;
    friend class ResultMemo;
    enum class CellType : quint8 { Null, Integer, Real, Text, Blob };
    struct Cell {
        union {
            qint64 i;
            double d;
            qint64 offset; // into the arena, for Text and Blob
            const char* data; // of Text and Blob read in place: the engine's bytes of the current row
        };
        qint32 size;
        CellType type;
    };
    struct FieldInfo {
        QString name;
        QString table;  // the table the column comes from; empty for expressions
        QString origin; // the column's name in that table
        ColumnType type = ColumnType::Unknown;
    };
    /// Rows of one column by the case-folded text of their value: head gives the first row of a
    /// key, next the following row of the same key (-1 ends the chain), so chains run in row order.
    struct LocateIndex {
        int column = -1;
        QHash<QString, int> head;
        std::vector<int> next;
    };
    struct LookupCacheEntry {
        QString name;
        int exact = -1;
        int fallback = -1;
    };
    /// The columns of a result and its case-folded name index; made once per prepared statement and
    /// shared by the statement cache and the queries that run the statement, as they do not change
    /// between runs.
    struct Columns {
        std::vector<FieldInfo> fields;
        QHash<QString, int> index; // case-folded name -> column
    };
    /// The columns found for the names readers asked for; one table per prepared statement, kept
    /// with it in the statement cache, as its columns do not change between runs. Room for every
    /// name the readers of the widest results ask for (a fan type's row, over a hundred columns):
    /// a name that finds no room is searched again on every row.
    using FieldLookups = std::array<LookupCacheEntry, 256>;

    void requireOpen(const char* what) const;
    void requireScrollable(const char* what) const;
    void requireCurrentRow() const;
    void connectionClosing();
    void resetResult();
    static void buildFieldNames(Columns& columns);
    int searchField(QStringView name) const;
    bool locateMatches(int column, const QVariant& value) const;
    const LocateIndex& locateIndex(int column);
    void dropLocateIndexes() { locateIndexes_.clear(); }
    const Cell& cell(int column) const
    {
        if (state_ == State::Edit || state_ == State::Insert)
            return buffer_[size_t(column)];
        if (inPlace_ && stream_) {
            if (inPlaceRow_[size_t(column)] != streamRows_)
                takeInPlace(column);
            return inPlaceCells_[size_t(column)];
        }
        return cells_[size_t(row_) * fields().size() + size_t(column)];
    }
    /// Takes the column's value of the current row of the statement being streamed in place.
    void takeInPlace(int column) const;
    /// The column's value of the statement's current row; a text's or blob's bytes are the engine's.
    static Cell engineCell(sqlite3_stmt* stmt, int column);
    /// Appends the current row of stmt to cells_ (its text and blob bytes to arena_).
    void storeRow(sqlite3_stmt* stmt);
    /// Gives the statement of a forward-only result back to the connection's cache.
    void endStream();
    QByteArrayView bytes(const Cell& c) const;
    QString cellText(const Cell& c) const;
    Cell storeBytes(CellType type, const QByteArray& data, std::string& arena);
    QString editableTable() const;
    void writeEdit();
    std::vector<int> storedColumns() const;

    /// How a bound value is bound: NULL, a whole number (also a bool), a real, a text; anything
    /// else is refused.
    enum class BoundKind { Null, Integer, Real, Text, Unsupported };
    static BoundKind boundKind(const QVariant& value);
    void bindValues(sqlite3_stmt* stmt, int first) const;

    Connection* connection_ = nullptr;
    QString sql_;
    std::optional<std::size_t> sqlHash_; // of sql_, once a memo needed it
    QVariantList bound_;
    State state_ = State::Inactive;
    const std::vector<FieldInfo>& fields() const { return columns_ ? columns_->fields : noColumns().fields; }
    static const Columns& noColumns();

    std::shared_ptr<const Columns> columns_; // null while closed
    mutable std::shared_ptr<FieldLookups> lookups_; // made with the first lookup when none is shared
    std::vector<LocateIndex> locateIndexes_;

    std::vector<Cell> cells_; // row-major
    std::string arena_;       // text and blob bytes of cells_
    int rowCount_ = 0;
    int row_ = 0;
    // Forward-only reading: the statement still stepping (null once its rows are all read) and its
    // text in the cache, and the number of rows read so far.
    bool forwardOnly_ = false;
    sqlite3_stmt* stream_ = nullptr;
    QString streamSql_;
    int streamRows_ = 0;
    // Reading in place: the values of the current row read so far, and for each column the row
    // (streamRows_) its value was read on.
    bool inPlace_ = false;
    mutable std::vector<Cell> inPlaceCells_;
    mutable std::vector<int> inPlaceRow_;
    bool eof_ = true;
    bool bof_ = true;

    // Edit buffer: the row being edited or appended.
    std::vector<Cell> buffer_;
    std::string bufferArena_;
    std::vector<bool> modified_;
};

} // namespace fs::db
