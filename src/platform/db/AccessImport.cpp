// Access file -> SQLite file through libmdb.
//
// libmdb reads the catalogue, the table definitions and the rows' field positions; the values are
// decoded here from the stored bytes, so that numbers never pass through locale text. The rows of
// a table are walked here as well, following the Jet format as documented with mdbtools
// (HACKING): a row slot flagged 0x8000 is a deleted row and is skipped; a slot flagged 0x4000 holds
// a 4-byte pointer (row number in the low byte, page above it) to the row's new place on another
// page, where the row is read even though that slot is marked deleted. libmdb 1.0 reads these two
// flags the other way round, which would bring deleted rows back and lose moved ones.
// Long values (memo, OLE object) are read from their long-value pages here too, bounded by their
// stored length, so that a memo arrives whole and a damaged page chain ends in an error.

#include "platform/db/AccessImport.h"

#include "platform/db/AccessText.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <mdbtools.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs::db {

namespace {

constexpr int kRowOffsetMask = 0x1fff;
constexpr int kDeletedRowFlag = 0x8000;
constexpr int kMovedRowFlag = 0x4000;
constexpr int kMaxMovedRowHops = 4;
constexpr int kLongValueHeaderSize = 12;
constexpr quint32 kLongValueInline = 0x80000000u;
constexpr quint32 kLongValueSingleRow = 0x40000000u;
constexpr quint32 kLongValueLengthMask = 0x3fffffffu;
constexpr quint8 kDataPage = 0x01;
constexpr int kProgressEveryRows = 256;
constexpr int kMinimumPages = 3; // header, page usage map, catalogue table definition

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

enum class Kind { Boolean, Byte, Int16, Int32, Money, Decimal, Single, Double, DateTime, Text, Memo, Binary, LongBinary, Guid };

struct ColumnPlan {
    MdbColumn* col = nullptr;
    Kind kind = Kind::Text;
    const char* sqlType = kTextColumnType;
    int fixedSize = 0; // bytes a stored value needs; 0 for variable-length columns
    int scale = 0;     // Decimal
};

std::optional<ColumnPlan> planFor(MdbColumn* col)
{
    ColumnPlan p;
    switch (col->col_type) {
    case MDB_BOOL: p = {col, Kind::Boolean, kBooleanColumnType, 0, 0}; break;
    case MDB_BYTE: p = {col, Kind::Byte, kIntegerColumnType, 1, 0}; break;
    case MDB_INT: p = {col, Kind::Int16, kIntegerColumnType, 2, 0}; break;
    case MDB_LONGINT:
    case MDB_COMPLEX: p = {col, Kind::Int32, kIntegerColumnType, 4, 0}; break;
    case MDB_MONEY: p = {col, Kind::Money, kCurrencyColumnType, 8, 0}; break;
    case MDB_NUMERIC:
        // Precision and scale are the two bytes libmdb reads into col_prec and col_scale; which
        // is which has differed between libmdb versions, and the scale never exceeds the
        // precision.
        p = {col, Kind::Decimal, kCurrencyColumnType, 17, qMin(col->col_prec, col->col_scale)};
        break;
    case MDB_FLOAT: p = {col, Kind::Single, kDoubleColumnType, 4, 0}; break;
    case MDB_DOUBLE: p = {col, Kind::Double, kDoubleColumnType, 8, 0}; break;
    case MDB_DATETIME: p = {col, Kind::DateTime, kDateTimeColumnType, 8, 0}; break;
    case MDB_TEXT: p = {col, Kind::Text, kTextColumnType, 0, 0}; break;
    case MDB_MEMO: p = {col, Kind::Memo, kTextColumnType, kLongValueHeaderSize, 0}; break;
    case MDB_BINARY: p = {col, Kind::Binary, kBlobColumnType, 0, 0}; break;
    case MDB_OLE: p = {col, Kind::LongBinary, kBlobColumnType, kLongValueHeaderSize, 0}; break;
    case MDB_REPID: p = {col, Kind::Guid, kTextColumnType, 16, 0}; break;
    default: return std::nullopt;
    }
    return p;
}

QString quoted(const char* utf8Name)
{
    QString n = QString::fromUtf8(utf8Name);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QStringLiteral("SQLite: %1").arg(QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)));
    sqlite3_free(msg);
    return false;
}

bool startsWithMSys(const char* name)
{
    return qstrnicmp(name, "MSys", 4) == 0;
}

/// Imports the rows of one table; owns the libmdb table definition and the INSERT statement.
class TableImport {
public:
    TableImport(MdbHandle* mdb, sqlite3* db, quint32 pageCount, const std::function<void()>& progress)
        : mdb_(mdb), db_(db), pageCount_(pageCount), pageSize_(int(mdb->fmt->pg_size)), progress_(progress)
    {
    }

    bool run(MdbCatalogEntry* entry, QString* error)
    {
        name_ = QString::fromUtf8(entry->object_name);
        table_.reset(mdb_read_table(entry));
        if (!table_ || !mdb_read_columns(table_.get()))
            return fail(QStringLiteral("its definition cannot be read"), error);
        if (!planColumns(error) || !createTable(error) || !walkPages(error))
            return false;
        if (rowsRead_ < table_->num_rows)
            return fail(QStringLiteral("only %1 of its %2 rows can be read").arg(rowsRead_).arg(table_->num_rows), error);
        return true;
    }

private:
    bool fail(const QString& why, QString* error) const
    {
        *error = QStringLiteral("table \"%1\": %2").arg(name_, why);
        return false;
    }

    bool damaged(QString* error) const { return fail(QStringLiteral("the file is damaged"), error); }

    bool planColumns(QString* error)
    {
        for (unsigned i = 0; i < table_->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
            const auto plan = planFor(col);
            if (!plan)
                return fail(QStringLiteral("column \"%1\" has a type that cannot be read (0x%2)")
                                .arg(QString::fromUtf8(col->name))
                                .arg(col->col_type, 2, 16, QLatin1Char('0')),
                            error);
            if (plan->kind == Kind::Decimal && plan->scale > 28)
                return damaged(error);
            columns_.push_back(*plan);
        }
        return true;
    }

    bool createTable(QString* error)
    {
        const QString table = quoted(table_->name);
        QString create = QStringLiteral("CREATE TABLE %1 (").arg(table);
        QString params;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0) {
                create += QStringLiteral(", ");
                params += QLatin1Char(',');
            }
            create += quoted(columns_[i].col->name) + QLatin1Char(' ') + QLatin1String(columns_[i].sqlType);
            params += QLatin1Char('?');
        }
        create += QLatin1Char(')');
        if (!exec(db_, create, error))
            return fail(*error, error);
        const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, params).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, insert.constData(), -1, &st, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))), error);
        insert_.reset(st);
        return true;
    }

    /// Every data page of the table, in the order of its page usage map.
    bool walkPages(QString* error)
    {
        auto* map = table_->usage_map;
        const auto mapSize = unsigned(table_->map_sz);
        if (!map || mapSize < 5 || map[0] > 1)
            return damaged(error);
        if (map[0] == 1) {
            // Indirect map: page numbers of usage map pages.
            for (unsigned i = 1; i + 4 <= mapSize; i += 4)
                if (qFromLittleEndian<quint32>(map + i) >= pageCount_)
                    return fail(QStringLiteral("the file is truncated"), error);
        }
        const auto owner = quint32(table_->entry->table_pg);
        gint32 page = 0;
        quint32 pagesSeen = 0;
        while ((page = mdb_map_find_next(mdb_, map, mapSize, guint32(page))) != 0) {
            if (page < 0 || ++pagesSeen > pageCount_)
                return damaged(error);
            if (quint32(page) >= pageCount_)
                return fail(QStringLiteral("the file is truncated"), error);
            if (mdb_read_pg(mdb_, gulong(page)) != pageSize_)
                return damaged(error);
            if (progress_)
                progress_();
            // libmdb also skips pages of the map that belong to another table.
            if (mdb_->pg_buf[0] != kDataPage || quint32(mdb_get_int32(mdb_->pg_buf, 4)) != owner)
                continue;
            if (!readPage(quint32(page), error))
                return false;
        }
        return true;
    }

    bool readPage(quint32 page, QString* error)
    {
        const int rco = mdb_->fmt->row_count_offset;
        const int rows = mdb_get_int16(mdb_->pg_buf, rco);
        if (rows < 0 || rco + 2 + 2 * rows > pageSize_)
            return damaged(error);
        for (int r = 0; r < rows; ++r) {
            const int slot = mdb_get_int16(mdb_->pg_buf, rco + 2 + 2 * r);
            if (slot & kDeletedRowFlag)
                continue;
            const bool ok = (slot & kMovedRowFlag) ? readMovedRow(page, slot & kRowOffsetMask, error)
                                                   : readRowAt(r, error);
            if (!ok)
                return false;
        }
        return true;
    }

    /// The row whose slot on the current page holds a pointer to its new place.
    bool readMovedRow(quint32 page, int pointerOffset, QString* error)
    {
        if (pointerOffset + 4 > pageSize_)
            return damaged(error);
        quint32 pointer = quint32(mdb_get_int32(mdb_->pg_buf, pointerOffset));
        bool ok = false;
        for (int hop = 0; hop < kMaxMovedRowHops; ++hop) {
            const quint32 target = pointer >> 8;
            const int row = int(pointer & 0xff);
            if (target == 0 || target >= pageCount_ || mdb_read_alt_pg(mdb_, target) != pageSize_)
                break;
            mdb_swap_pgbuf(mdb_);
            const int rco = mdb_->fmt->row_count_offset;
            if (mdb_->pg_buf[0] != kDataPage || row >= mdb_get_int16(mdb_->pg_buf, rco))
                break;
            const int slot = mdb_get_int16(mdb_->pg_buf, rco + 2 + 2 * row);
            if ((slot & kMovedRowFlag) && !(slot & kDeletedRowFlag)) {
                if ((slot & kRowOffsetMask) + 4 > pageSize_)
                    break;
                pointer = quint32(mdb_get_int32(mdb_->pg_buf, slot & kRowOffsetMask));
                continue;
            }
            ok = readRowAt(row, error);
            if (!ok)
                return false;
            break;
        }
        // Back to the page being walked (its number in mdb->cur_pg never changed).
        if (mdb_read_alt_pg(mdb_, page) != pageSize_)
            return damaged(error);
        mdb_swap_pgbuf(mdb_);
        return ok ? true : damaged(error);
    }

    bool readRowAt(int row, QString* error)
    {
        int start = 0;
        size_t length = 0;
        if (mdb_find_row(mdb_, row, &start, &length) != 0 || length == 0)
            return damaged(error);
        start &= kRowOffsetMask;
        fields_.assign(table_->num_cols, MdbField{});
        if (mdb_crack_row(table_.get(), start, length, fields_.data()) < 0)
            return damaged(error);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!bind(int(i) + 1, columns_[i], fields_[i], error))
                return false;
        if (sqlite3_step(insert_.get()) != SQLITE_DONE)
            return fail(QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))), error);
        sqlite3_reset(insert_.get());
        ++rowsRead_;
        if (progress_ && rowsRead_ % kProgressEveryRows == 0)
            progress_();
        return true;
    }

    bool columnDamaged(const ColumnPlan& c, QString* error) const
    {
        return fail(QStringLiteral("column \"%1\": a value is damaged").arg(QString::fromUtf8(c.col->name)), error);
    }

    bool bindText(int param, const char* stored, int length)
    {
        // UTF-8 takes at most 3 bytes for each stored byte (1-byte Jet 3 text, compressed Jet 4
        // text) and less for UTF-16; libmdb writes a terminating zero.
        text_.resize(std::size_t(length) * 3 + 8);
        const int n = mdb_unicode2ascii(mdb_, stored, std::size_t(length), text_.data(), text_.size());
        return sqlite3_bind_text(insert_.get(), param, text_.data(), qMax(n, 0), SQLITE_TRANSIENT) == SQLITE_OK;
    }

    bool bind(int param, const ColumnPlan& c, const MdbField& f, QString* error)
    {
        sqlite3_stmt* st = insert_.get();
        if (c.kind == Kind::Boolean) // the value is the row's null bit: set means Yes
            return sqlite3_bind_int(st, param, f.is_null ? 0 : -1) == SQLITE_OK;
        if (f.is_null)
            return sqlite3_bind_null(st, param) == SQLITE_OK;
        if ((c.kind == Kind::Memo || c.kind == Kind::LongBinary) && f.siz == 0) // zero-length value
            return (c.kind == Kind::Memo ? sqlite3_bind_text(st, param, "", 0, SQLITE_STATIC)
                                         : sqlite3_bind_zeroblob(st, param, 0)) == SQLITE_OK;
        if (f.start < 0 || f.siz < c.fixedSize || f.start + f.siz > pageSize_)
            return columnDamaged(c, error);
        const unsigned char* v = mdb_->pg_buf + f.start;
        int rc = SQLITE_OK;
        switch (c.kind) {
        case Kind::Boolean: break;
        case Kind::Byte: rc = sqlite3_bind_int(st, param, v[0]); break;
        case Kind::Int16: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint16>(v)); break;
        case Kind::Int32: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint32>(v)); break;
        case Kind::Money: rc = sqlite3_bind_double(st, param, accessCurrencyValue(v)); break;
        case Kind::Decimal: {
            const auto d = accessDecimalValue(QByteArray(reinterpret_cast<const char*>(v), 17), c.scale);
            if (!d)
                return columnDamaged(c, error);
            rc = sqlite3_bind_double(st, param, *d);
            break;
        }
        case Kind::Single: rc = sqlite3_bind_double(st, param, double(qFromLittleEndian<float>(v))); break;
        case Kind::Double: rc = sqlite3_bind_double(st, param, qFromLittleEndian<double>(v)); break;
        case Kind::DateTime: {
            const auto text = accessDateTimeText(qFromLittleEndian<double>(v));
            if (!text)
                return columnDamaged(c, error);
            rc = sqlite3_bind_text(st, param, text->toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        }
        case Kind::Text: rc = bindText(param, reinterpret_cast<const char*>(v), f.siz) ? SQLITE_OK : SQLITE_ERROR; break;
        case Kind::Binary: rc = sqlite3_bind_blob(st, param, v, f.siz, SQLITE_TRANSIENT); break;
        case Kind::Guid: {
            char* g = mdb_uuid_to_string(mdb_->pg_buf, f.start);
            rc = sqlite3_bind_text(st, param, g, -1, SQLITE_TRANSIENT);
            g_free(g);
            break;
        }
        case Kind::Memo:
        case Kind::LongBinary: {
            const auto data = readLongValue(v, f.siz);
            if (!data)
                return columnDamaged(c, error);
            rc = c.kind == Kind::Memo
                     ? (bindText(param, data->constData(), int(data->size())) ? SQLITE_OK : SQLITE_ERROR)
                     : sqlite3_bind_blob(st, param, data->constData(), int(data->size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))), error);
        return true;
    }

    /// The bytes of a memo or OLE value from its 12-byte header in the row: the length (with the
    /// flags inline 0x80000000 / one long-value row 0x40000000 / else a chain of rows whose first
    /// 4 bytes point to the next) and a pointer to the first long-value row. Empty when damaged.
    std::optional<QByteArray> readLongValue(const unsigned char* header, int fieldSize)
    {
        const quint32 word = qFromLittleEndian<quint32>(header);
        const qint64 length = word & kLongValueLengthMask;
        if (length > qint64(pageCount_) * pageSize_)
            return std::nullopt;
        if (word & kLongValueInline) {
            if (word & kLongValueSingleRow || length > fieldSize - kLongValueHeaderSize)
                return std::nullopt;
            return QByteArray(reinterpret_cast<const char*>(header + kLongValueHeaderSize), int(length));
        }
        quint32 pointer = qFromLittleEndian<quint32>(header + 4);
        const bool single = (word & kLongValueSingleRow) != 0;
        QByteArray out;
        out.reserve(int(length));
        while (out.size() < length) {
            void* buf = nullptr;
            int start = 0;
            size_t rowLength = 0;
            if ((pointer >> 8) == 0 || (pointer >> 8) >= pageCount_ ||
                mdb_find_pg_row(mdb_, int(pointer), &buf, &start, &rowLength) != 0)
                return std::nullopt;
            const auto* page = static_cast<const unsigned char*>(buf);
            start &= kRowOffsetMask;
            if (page[0] != kDataPage || std::memcmp(page + 4, "LVAL", 4) != 0 ||
                start + qint64(rowLength) > pageSize_)
                return std::nullopt;
            const int skip = single ? 0 : 4; // a chained row starts with the pointer to the next
            if (qint64(rowLength) <= skip)
                return std::nullopt;
            const qint64 take = qMin<qint64>(qint64(rowLength) - skip, length - out.size());
            out.append(reinterpret_cast<const char*>(page + start + skip), int(take));
            if (single)
                break;
            pointer = qFromLittleEndian<quint32>(page + start);
            if (progress_)
                progress_();
        }
        if (out.size() != length)
            return std::nullopt;
        return out;
    }

    MdbHandle* mdb_;
    sqlite3* db_;
    quint32 pageCount_;
    int pageSize_;
    const std::function<void()>& progress_;
    QString name_;
    std::unique_ptr<MdbTableDef, TableFreer> table_;
    std::vector<ColumnPlan> columns_;
    std::vector<MdbField> fields_;
    std::vector<char> text_;
    StmtPtr insert_;
    unsigned rowsRead_ = 0;
};

} // namespace

bool importAccessFile(const QString& source, const QString& target, QString* error,
                      const std::function<void()>& progress)
{
    QString err;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("the import target already exists"));
    const qint64 fileSize = QFileInfo(source).size();

    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(source).constData(), MDB_NOFLAGS));
    if (!mdb)
        return fail(QStringLiteral("libmdb cannot open the file"));
    if (qstrcmp(mdb_target_charset(mdb.get()), "UTF-8") != 0)
        return fail(QStringLiteral("libmdb is set to convert text to %1 instead of UTF-8")
                        .arg(QString::fromLatin1(mdb_target_charset(mdb.get()))));
    const qint64 pageSize = mdb->fmt->pg_size;
    if (fileSize % pageSize != 0 || fileSize / pageSize < kMinimumPages)
        return fail(QStringLiteral("the file is truncated (%1 bytes is not a whole number of pages)").arg(fileSize));
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return fail(QStringLiteral("its list of tables cannot be read; the file is damaged"));

    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(QFile::encodeName(target).constData(), &rawDb,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(rawDb);
    if (openRc != SQLITE_OK)
        return fail(QStringLiteral("SQLite cannot create the copy: %1").arg(QString::fromUtf8(sqlite3_errstr(openRc))));
    if (!registerAccessTextSemantics(db.get(), &err))
        return fail(QStringLiteral("SQLite: %1").arg(err));
    // The copy is written to a temporary name and only renamed when complete: no journal needed.
    if (!exec(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"), &err))
        return fail(err);

    const auto pageCount = quint32(fileSize / pageSize);
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry) || startsWithMSys(entry->object_name))
            continue;
        TableImport table(mdb.get(), db.get(), pageCount, progress);
        if (!table.run(entry, &err))
            return fail(err);
    }
    if (!exec(db.get(), QStringLiteral("COMMIT"), &err))
        return fail(err);
    if (sqlite3_close(db.release()) != SQLITE_OK)
        return fail(QStringLiteral("SQLite cannot close the copy"));
    return true;
}

} // namespace fs::db
