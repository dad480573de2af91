// Query: opening the SQL text into a materialised result, the Access field names of its columns,
// field lookup by name and the cursor moves.
#include "platform/db/Query.h"

#include "platform/db/AccessSql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ResultMemo.h"
#include "platform/db/StatementCache.h"

#include <cstring>
#include <sqlite3.h>

namespace fs::db {

namespace {

// SQLite names a repeated column inside a nested join "name:1"; that is not an alias.
bool isSqliteDuplicateSuffix(const QString& name, const QString& origin)
{
    // True only for origin, ":" and at least one digit, compared with case: for origin "Price",
    // "Price:1" is a suffix, while "Price:", "Price:x" and "Prices" are not.
    if (name.size() <= origin.size() + 1 || !name.startsWith(origin) || name.at(origin.size()) != QLatin1Char(':'))
        return false;
    for (qsizetype i = origin.size() + 1; i < name.size(); ++i)
        if (!name.at(i).isDigit())
            return false;
    return true;
}

QString utf8(const char* s)
{
    // A null pointer from the engine, such as the table of a computed column, becomes a null
    // string, which the isEmpty checks treat as absent.
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

Query::Query(Connection* connection)
{
    setConnection(connection);
}

Query::~Query()
{
    close(); // gives a forward-only statement back before the connection may close
    if (connection_)
        connection_->detach(this);
}

void Query::setConnection(Connection* connection)
{
    // The same connection is a no-op; otherwise the result closes before the query moves, and
    // attaching lets the new connection reach it.
    if (connection == connection_)
        return;
    close();
    if (connection_)
        connection_->detach(this);
    connection_ = connection;
    if (connection_)
        connection_->attach(this);
}

void Query::setSql(const QString& sql)
{
    close();
    // The same text again (a statement run for one row after another) keeps its hash.
    if (sql != sql_) {
        sql_ = sql;
        sqlHash_.reset();
    }
    // Bound values are cleared with the text, so they must be added after setSql.
    bound_.clear();
}

void Query::addBindValue(const QVariant& value)
{
    // Every change of the bound values ends the open result; the next open runs with the new
    // values.
    close();
    bound_.append(value);
}

void Query::clearBindValues()
{
    close();
    bound_.clear();
}

Query::BoundKind Query::boundKind(const QVariant& value)
{
    // A null variant of any type binds as NULL; only QString counts as text, so, for example, a
    // QByteArray or QDate is Unsupported and makes bindValues throw.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        return BoundKind::Null;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return BoundKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Real;
    case QMetaType::QString:
        return BoundKind::Text;
    default:
        return BoundKind::Unsupported;
    }
}

// first is the 1-based index of the first value; the values take consecutive indexes. Text is
// bound as transient because its byte array dies at the end of the case.
void Query::bindValues(sqlite3_stmt* stmt, int first) const
{
    for (qsizetype k = 0; k < bound_.size(); ++k) {
        const QVariant& v = bound_.at(k);
        const int index = first + int(k);
        int rc = SQLITE_OK;
        switch (boundKind(v)) {
        case BoundKind::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case BoundKind::Integer:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case BoundKind::Real:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case BoundKind::Text: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case BoundKind::Unsupported:
            throw Error(QStringLiteral("A value of type %1 cannot be bound to a query")
                            .arg(QString::fromLatin1(v.typeName())));
        }
        if (rc != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(connection_->handle())));
    }
}

void Query::connectionClosing()
{
    close();
}

// Leaves the query on no rows with both bof and eof set, so recNo() is -1.
void Query::resetResult()
{
    columns_.reset();
    lookups_.reset();
    cells_.clear();
    arena_.clear();
    buffer_.clear();
    bufferArena_.clear();
    modified_.clear();
    dropLocateIndexes();
    rowCount_ = 0;
    row_ = 0;
    streamRows_ = 0;
    eof_ = bof_ = true;
}

void Query::close()
{
    if (state_ == State::Inactive)
        return;
    // The stream goes back to the statement cache before the result is cleared, since endStream
    // records the current cell and arena sizes.
    if (stream_)
        endStream();
    state_ = State::Inactive;
    resetResult();
}

void Query::open()
{
    if (state_ != State::Inactive)
        return;
    if (!connection_)
        throw Error(QStringLiteral("The query has no database connection"));
    connection_->open();
    // A statement whose rows the connection's memo keeps is not run again.
    ResultMemo* memo = forwardOnly_ ? nullptr : connection_->resultMemo();
    if (memo && !sqlHash_)
        sqlHash_ = qHash(sql_);
    const ResultMemo::Key memoKey = memo ? ResultMemo::keyOf(sql_, *sqlHash_, bound_) : ResultMemo::Key{};
    // A key the memo cannot form runs the statement as if no memo were set.
    if (memo && !memoKey.valid)
        memo = nullptr;
    if (memo) {
        if (const std::shared_ptr<const ResultMemo::Result> kept = memo->find(memoKey)) {
            resetResult();
            cells_ = kept->cells;
            arena_ = kept->arena;
            rowCount_ = kept->rows;
            columns_ = kept->columns;
            // The column names come from the memo, while lookups come from the connection per
            // columns, so threads that share a memo do not share lookups.
            lookups_ = connection_->memoLookups(columns_);
            state_ = State::Browse;
            first();
            return;
        }
    }
    // Statements that differ only in the values their conditions look for share one statement.
    StatementCache& cache = connection_->statementCache();
    const StatementCache::Translation translation = cache.translate(sql_);
    const QString& native = translation.native;
    const QStringList& values = translation.values;
    // Taking the statement out of the cache keeps it from other queries while this one runs; put()
    // below or endStream gives it back.
    std::optional<StatementCache::Entry> cached = cache.take(native);
    sqlite3_stmt* stmt = cached ? cached->stmt : connection_->prepareNative(native.toUtf8());
    if (sqlite3_column_count(stmt) == 0) {
        sqlite3_finalize(stmt);
        throw Error(QStringLiteral("The SQL text returns no rows"));
    }
    // The text's own parameters follow the ones made from its condition literals (a text with
    // parameters of its own has none of those).
    if (!bound_.isEmpty()) {
        // The count must equal the literal parameters plus the bound values: with 2 literals and 1
        // "?" the statement has 3, so exactly 1 value must be bound. The message subtracts the
        // literals to show only the text's own parameters.
        if (sqlite3_bind_parameter_count(stmt) != int(values.size() + bound_.size())) {
            const QString message = QStringLiteral("The query has %1 parameters but %2 bound values")
                                        .arg(sqlite3_bind_parameter_count(stmt) - int(values.size()))
                                        .arg(bound_.size());
            sqlite3_finalize(stmt);
            throw Error(message);
        }
        // The statement left the cache, so it is finalized here on a failed bind instead of being
        // lost.
        try {
            bindValues(stmt, int(values.size()) + 1);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
    }
    for (qsizetype k = 0; k < values.size(); ++k) {
        int rc = SQLITE_OK;
        // Literals take indexes 1 to values.size(); a literal without a true integers flag is
        // bound as text.
        if (k < translation.integers.size() && translation.integers.at(k)) {
            rc = sqlite3_bind_int64(stmt, int(k + 1), values.at(k).toLongLong());
        } else {
            const QByteArray text = values.at(k).toUtf8();
            rc = sqlite3_bind_text(stmt, int(k + 1), text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(connection_->handle()));
            sqlite3_finalize(stmt);
            throw Error(message);
        }
    }
    resetResult();
    // The cell count and arena size of the statement's last run are reserved, so a rerun of the
    // same size fills them without growing.
    if (cached && !forwardOnly_) {
        cells_.reserve(cached->cells);
        arena_.reserve(cached->arenaBytes);
    }
    int rc = sqlite3_step(stmt);
    // SQLite prepares a statement again when the schema changed since; its columns may differ then.
    const bool reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 1) > 0;
    // Cached names are reused only while the statement was not prepared again; otherwise they are
    // read from the engine and fresh lookups follow below.
    if (cached && !reprepared) {
        columns_ = std::move(cached->columns);
        lookups_ = std::move(cached->lookups);
    } else {
        const int count = sqlite3_column_count(stmt);
        auto named = std::make_shared<Columns>();
        named->fields.resize(size_t(count));
        for (int c = 0; c < count; ++c) {
            FieldInfo& f = named->fields[size_t(c)];
            f.name = utf8(sqlite3_column_name(stmt, c));
            f.table = utf8(sqlite3_column_table_name(stmt, c));
            f.origin = utf8(sqlite3_column_origin_name(stmt, c));
            f.type = columnTypeFromDeclared(utf8(sqlite3_column_decltype(stmt, c)));
        }
        buildFieldNames(*named);
        columns_ = std::move(named);
    }
    if (!lookups_)
        lookups_ = std::make_shared<FieldLookups>();
    if (forwardOnly_ && rc == SQLITE_ROW) {
        // The first row only; next() steps on.
        if (inPlace_) {
            // Nothing is copied: row 0 never equals streamRows_, which starts at 1, so every
            // column of the first row is still unread.
            inPlaceCells_.assign(fields().size(), Cell {});
            inPlaceRow_.assign(fields().size(), 0); // none read on row 1 yet
        } else {
            storeRow(stmt);
        }
        rowCount_ = 1;
        streamRows_ = 1;
        // The statement stays out of the cache while the stream lives; endStream returns it.
        stream_ = stmt;
        streamSql_ = native;
        state_ = State::Browse;
        first();
        return;
    }
    // Every row is copied out before the statement goes back to the cache.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        storeRow(stmt);
        ++rowCount_;
    }
    // On an engine error the statement is finalized rather than cached, and the rows read so far
    // are dropped.
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(connection_->handle()));
        sqlite3_finalize(stmt);
        resetResult();
        throw Error(message);
    }
    // The statement's entry shares the lookups: the names read from this result are found at
    // once when the statement runs again.
    cache.put(StatementCache::Entry{native, stmt, columns_, lookups_, cells_.size(), arena_.size()});
    if (memo)
        memo->keep(memoKey, std::make_shared<const ResultMemo::Result>(ResultMemo::Result{columns_, cells_, arena_, rowCount_}));
    state_ = State::Browse;
    first();
}

// A text or blob cell points into the engine's memory, valid only until the next step; storeRow
// copies the bytes, an in-place read uses them as they are.
Query::Cell Query::engineCell(sqlite3_stmt* stmt, int column)
{
    Cell cell{};
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        cell.type = CellType::Integer;
        cell.i = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        cell.type = CellType::Real;
        cell.d = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
        // The engine keeps these bytes until it steps on; no other conversion of this column is
        // asked for on the row, which would move them.
        cell.type = CellType::Text;
        cell.data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        cell.size = sqlite3_column_bytes(stmt, column);
        break;
    case SQLITE_BLOB:
        cell.type = CellType::Blob;
        cell.data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        cell.size = sqlite3_column_bytes(stmt, column);
        break;
    default:
        cell.type = CellType::Null;
        break;
    }
    return cell;
}

// Appends the cells of one row after the earlier rows. A text or blob cell records where its bytes
// start in arena_; an empty one gets an offset but adds no bytes.
void Query::storeRow(sqlite3_stmt* stmt)
{
    const int columns = int(fields().size());
    for (int c = 0; c < columns; ++c) {
        Cell cell = engineCell(stmt, c);
        if (cell.type == CellType::Text || cell.type == CellType::Blob) {
            const char* bytes = cell.data;
            cell.offset = qint64(arena_.size());
            if (cell.size > 0)
                arena_.append(bytes, size_t(cell.size));
        }
        cells_.push_back(cell);
    }
}

void Query::takeInPlace(int column) const
{
    inPlaceCells_[size_t(column)] = engineCell(stream_, column);
    // The row number taken with the cell tells whether the cell belongs to the current row.
    inPlaceRow_[size_t(column)] = streamRows_;
}

void Query::endStream()
{
    // The statement goes back with the current columns and lookups; stream_ is null afterwards, so
    // next() reports the end.
    connection_->statementCache().put(
        StatementCache::Entry{ streamSql_, stream_, columns_, lookups_, cells_.size(), arena_.size() });
    stream_ = nullptr;
    streamSql_.clear();
}

void Query::setForwardOnly(bool on)
{
    // Switching modes ends the open result; the new mode applies from the next open.
    close();
    forwardOnly_ = on;
}

void Query::setReadInPlace(bool on)
{
    close();
    inPlace_ = on;
}

const Query::Columns& Query::noColumns()
{
    static const Columns none;
    return none;
}

// For example, "SELECT a.ID, b.ID, Name AS N FROM a JOIN b" gives natural names ID, ID and N; ID
// occurs twice, so the fields are named a.ID, b.ID and N. A column with no origin, such as an
// expression, keeps the engine's name.
void Query::buildFieldNames(Columns& columns)
{
    std::vector<FieldInfo>& fields = columns.fields;
    // Natural name of each column: the alias when one was given, else its name in its table.
    std::vector<QString> natural(fields.size());
    for (size_t c = 0; c < fields.size(); ++c) {
        const FieldInfo& f = fields[c];
        const bool aliased = f.origin.isEmpty() || (f.name != f.origin && !isSqliteDuplicateSuffix(f.name, f.origin));
        natural[c] = aliased ? f.name : f.origin;
    }
    QHash<QString, int> counts;
    for (const QString& n : natural)
        ++counts[n.toCaseFolded()];
    for (size_t c = 0; c < fields.size(); ++c) {
        FieldInfo& f = fields[c];
        const bool aliased = natural[c] != f.origin;
        // Only unaliased names that repeat without regard to case and have a known table are
        // qualified; an alias that equals its origin counts as unaliased.
        if (!aliased && !f.table.isEmpty() && counts.value(natural[c].toCaseFolded()) > 1)
            f.name = f.table + QLatin1Char('.') + f.origin;
        else
            f.name = natural[c];
    }
    // Inserted from the last to the first, so that of two equal names the first is found.
    for (size_t c = fields.size(); c-- > 0;)
        columns.index.insert(fields[c].name.toCaseFolded(), int(c));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    names.reserve(qsizetype(fields().size()));
    for (const FieldInfo& f : fields())
        names.append(f.name);
    return names;
}

int Query::searchField(QStringView name) const
{
    // A query without a result finds no field.
    if (!columns_)
        return -1;
    const QHash<QString, int>& index = columns_->index;
    const auto it = index.constFind(name.toString().toCaseFolded());
    return it == index.constEnd() ? -1 : it.value();
}

int Query::fieldIndex(const QString& name, Lookup lookup) const
{
    // Readers ask for the same few names on every row, mostly through string literals: a small
    // table keyed by the text's storage answers those without folding and hashing the name. A
    // stored entry holds a reference to its text, so equal storage means an equal, unchanged text
    // (the content is compared as well, for texts that share storage they do not own).
    constexpr size_t kProbes = 8;
    if (!lookups_)
        lookups_ = std::make_shared<FieldLookups>();
    FieldLookups& lookups = *lookups_;
    // The home slot mixes the text's address, less its low 3 bits, with its length. Up to kProbes
    // slots from there are tried in turn.
    const size_t home = size_t((quintptr(name.constData()) >> 3) ^ quintptr(name.size())) % lookups.size();
    LookupCacheEntry* slot = nullptr;
    for (size_t k = 0; k < kProbes; ++k) {
        LookupCacheEntry& e = lookups[(home + k) % lookups.size()];
        if (e.name.isNull()) {
            slot = &e;
            break;
        }
        if (e.name.constData() == name.constData() && e.name.size() == name.size() &&
            std::memcmp(e.name.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
            return lookup == Lookup::Exact ? e.exact : e.fallback;
    }
    // If all probed slots hold other names, the home slot is overwritten.
    if (!slot)
        slot = &lookups[home];
    slot->name = name;
    slot->exact = searchField(name);
    slot->fallback = slot->exact;
    // Only a name that failed exactly and holds a dot gets a fallback: "Orders.ID" falls back to
    // "ID", the part after the first dot.
    if (slot->fallback < 0) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            slot->fallback = searchField(QStringView(name).mid(dot + 1));
    }
    return lookup == Lookup::Exact ? slot->exact : slot->fallback;
}

void Query::requireOpen(const char* what) const
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Cannot %1 a closed dataset").arg(QLatin1String(what)));
}

void Query::requireScrollable(const char* what) const
{
    // A closed query passes here; requireOpen refuses it.
    if (forwardOnly_ && state_ != State::Inactive)
        throw Error(QStringLiteral("Cannot %1 a forward-only dataset").arg(QLatin1String(what)));
}

void Query::first()
{
    requireOpen("move in");
    // A forward-only query may return to its first row only while it is still on that row, so the
    // first() call in open succeeds.
    if (forwardOnly_ && streamRows_ > 1)
        throw Error(QStringLiteral("Cannot move back in a forward-only dataset"));
    if (state_ != State::Browse)
        post();
    row_ = 0;
    bof_ = true;
    eof_ = rowCount_ == 0;
}

void Query::next()
{
    requireOpen("move in");
    if (state_ != State::Browse)
        post();
    if (eof_)
        return;
    if (forwardOnly_) {
        if (!stream_) {
            eof_ = true;
            return;
        }
        // Each step replaces the single kept row; in place, nothing is copied, and the raised row
        // number makes values taken on the previous row stale.
        const int rc = sqlite3_step(stream_);
        if (rc == SQLITE_ROW) {
            if (!inPlace_) {
                cells_.clear();
                arena_.clear();
                storeRow(stream_);
            }
            ++streamRows_; // values read in place are read again
            bof_ = false;
            return;
        }
        if (rc != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(connection_->handle()));
            // The failed statement is finalized, not cached, and stream_ is cleared first so that
            // close() does not hand it back.
            sqlite3_finalize(stream_);
            stream_ = nullptr;
            close();
            throw Error(message);
        }
        endStream();
        if (inPlace_) {
            // The engine's row is gone: no current row, and NULL for a value read anyway.
            cells_.assign(fields().size(), Cell {});
            rowCount_ = 0;
        }
        eof_ = true;
        return;
    }
    // With 3 rows on row 2, eof is set and row_ stays 2, so prior() returns to that row.
    if (row_ + 1 < rowCount_) {
        ++row_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior()
{
    requireOpen("move in");
    requireScrollable("move back in");
    if (state_ != State::Browse)
        post();
    if (rowCount_ == 0)
        return;
    // Leaving eof keeps row_, which next() or last() left on the last row.
    if (eof_) {
        eof_ = false;
        return;
    }
    if (row_ > 0)
        --row_;
    else
        bof_ = true;
}

void Query::last()
{
    requireOpen("move in");
    requireScrollable("move to the end of");
    if (state_ != State::Browse)
        post();
    // With 5 rows, row_ becomes 4, eof is set and bof stays false; with none, both flags are set.
    row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
    bof_ = rowCount_ == 0;
    eof_ = true;
}

int Query::recNo() const
{
    // A 0-based row index; -1 for a closed query or an empty result.
    if (state_ == State::Inactive || rowCount_ == 0)
        return -1;
    return row_;
}

} // namespace fs::db
