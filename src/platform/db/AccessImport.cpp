// Access file -> SQLite file through libmdb.
//
// libmdb reads the table definitions and takes rows apart; the rows are walked by JetRowReader
// (AccessImportRows.h) and the values are decoded here from the stored bytes, so that numbers
// never pass through locale text. The list of tables is read from MSysObjects with the same row
// walk (libmdb's own catalogue reader has the row flags reversed and can loop on damaged
// property records), together with each table's properties, which mark its calculated columns.
//
// A calculated column (Access 2010 and later) keeps its stored result in a wrapper: 16 bytes of
// header, the result's length as a 32-bit number at byte 16, the result from byte 20 in the form
// of its result type (a Yes/No result as one byte, a Decimal result as an OLE DECIMAL); its
// definition names a type that may differ from the result's, and the value is stored like a
// variable-length one whatever the type. Memo results are long values whose bytes hold the wrapper.

#include "platform/db/AccessImport.h"

#include "platform/db/AccessImportIndexes.h"
#include "platform/db/AccessImportProps.h"
#include "platform/db/AccessImportRows.h"
#include "platform/db/AccessText.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs::db {

namespace {

using detail::JetRowReader;

constexpr int kLongValueHeaderSize = 12;
constexpr int kMinimumPages = 3; // header, page usage map, catalogue table definition
constexpr unsigned long kCataloguePage = 2; // definition of MSysObjects
constexpr int kObjectTypeMask = 0x7f;
constexpr quint32 kSystemObjectFlags = 0x80000002u;
constexpr quint32 kTablePageMask = 0x00ffffffu;
constexpr int kMaxDecimalScale = 28;
constexpr int kBigIntType = 0x13;          // "Large Number": 64-bit integer (Access 2016 and later)
constexpr int kExtendedDateTimeType = 0x14; // "Date/Time Extended" (Access 2019 and later)
constexpr int kExtendedDateTimeSize = 41;   // stored text without its closing zero
constexpr int kCalculatedHeaderSize = 20;   // wrapper of a calculated value: result from byte 20
constexpr int kCalculatedLengthOffset = 16; // ... its length at byte 16
constexpr int kCalculatedDecimalSize = 16;

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

enum class Kind {
    Boolean, Byte, Int16, Int32, BigInt, Money, Decimal, Single, Double, DateTime, DateTimeExtended, Text, Memo,
    Binary, LongBinary, Guid
};

struct ColumnPlan {
    MdbColumn* col = nullptr;
    Kind kind = Kind::Text;
    const char* sqlType = kTextColumnType;
    int fixedSize = 0;       // bytes a stored value needs; 0 for variable-length columns
    int scale = 0;           // Decimal
    std::size_t field = 0;   // position of the column among the row's fields
    bool calculated = false; // the value is a calculated column's wrapped result
};

/// How a column of the given type is copied; empty for a type that nothing here reads.
std::optional<ColumnPlan> planFor(MdbColumn* col, int type)
{
    switch (type) {
    case MDB_BOOL: return ColumnPlan{col, Kind::Boolean, kBooleanColumnType, 0, 0};
    case MDB_BYTE: return ColumnPlan{col, Kind::Byte, kIntegerColumnType, 1, 0};
    case MDB_INT: return ColumnPlan{col, Kind::Int16, kIntegerColumnType, 2, 0};
    case MDB_LONGINT:
    case MDB_COMPLEX: return ColumnPlan{col, Kind::Int32, kIntegerColumnType, 4, 0};
    case MDB_MONEY: return ColumnPlan{col, Kind::Money, kCurrencyColumnType, 8, 0};
    case MDB_NUMERIC:
        // Precision and scale are the two bytes libmdb reads into col_prec and col_scale; which
        // is which has differed between libmdb versions, and the scale never exceeds the
        // precision.
        return ColumnPlan{col, Kind::Decimal, kCurrencyColumnType, 17, qMin(col->col_prec, col->col_scale)};
    case MDB_FLOAT: return ColumnPlan{col, Kind::Single, kDoubleColumnType, 4, 0};
    case MDB_DOUBLE: return ColumnPlan{col, Kind::Double, kDoubleColumnType, 8, 0};
    case MDB_DATETIME: return ColumnPlan{col, Kind::DateTime, kDateTimeColumnType, 8, 0};
    case MDB_TEXT: return ColumnPlan{col, Kind::Text, kTextColumnType, 0, 0};
    case MDB_MEMO: return ColumnPlan{col, Kind::Memo, kTextColumnType, 0, 0};
    case MDB_BINARY: return ColumnPlan{col, Kind::Binary, kBlobColumnType, 0, 0};
    case MDB_OLE: return ColumnPlan{col, Kind::LongBinary, kBlobColumnType, 0, 0};
    case MDB_REPID: return ColumnPlan{col, Kind::Guid, kTextColumnType, 16, 0};
    case kBigIntType: return ColumnPlan{col, Kind::BigInt, kIntegerColumnType, 8, 0};
    case kExtendedDateTimeType:
        return ColumnPlan{col, Kind::DateTimeExtended, kDateTimeColumnType, kExtendedDateTimeSize, 0};
    default: return std::nullopt;
    }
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
    *error = QStringLiteral("SQLite cannot write the copy: %1").arg(QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)));
    sqlite3_free(msg);
    return false;
}

/// Every statement of the import writes the copy; a full disk then reads "... cannot write the
/// copy: disk I/O error" (or "database or disk is full").
QString sqliteError(sqlite3* db)
{
    return QStringLiteral("SQLite cannot write the copy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
}

/// Text as libmdb converts it (Jet 3 code page or Jet 4 UTF-16, compressed or not) to UTF-8.
QByteArray jetText(MdbHandle* mdb, const char* stored, int length)
{
    // UTF-8 takes at most 3 bytes for each stored byte (1-byte Jet 3 text, compressed Jet 4
    // text) and less for UTF-16; libmdb writes a terminating zero.
    QByteArray out(qsizetype(length) * 3 + 8, Qt::Uninitialized);
    const int n = mdb_unicode2ascii(mdb, stored, std::size_t(length), out.data(), std::size_t(out.size()));
    out.truncate(qMax(n, 0));
    return out;
}

/// A table definition read by libmdb for a page, under a catalogue entry of our own (the entry
/// must live as long as the definition).
TablePtr readTable(MdbCatalogEntry& entry)
{
    TablePtr table(mdb_read_table(&entry));
    if (table && !mdb_read_columns(table.get()))
        table.reset();
    return table;
}

MdbCatalogEntry makeEntry(MdbHandle* mdb, const QByteArray& name, unsigned long page, quint32 flags)
{
    MdbCatalogEntry e{};
    e.mdb = mdb;
    std::strncpy(e.object_name, name.constData(), MDB_MAX_OBJ_NAME);
    e.object_type = MDB_TABLE;
    e.table_pg = page;
    e.flags = int(flags);
    return e;
}

struct UserTable {
    QByteArray name; // UTF-8
    unsigned long page = 0;
    quint32 flags = 0;
    QHash<QByteArray, int> calculated; // calculated column name (UTF-8) -> result type
};

/// The user tables listed in MSysObjects: type 1 (local table), no system flag, not MSys*, with
/// their calculated columns read from the properties ("LvProp"; a file without that column or
/// with unreadable properties has none).
bool readUserTables(MdbHandle* mdb, JetRowReader& rows, std::vector<UserTable>* out, QString* error)
{
    MdbCatalogEntry entry = makeEntry(mdb, "MSysObjects", kCataloguePage, 0);
    const TablePtr table = readTable(entry);
    if (!table) {
        *error = QStringLiteral("its list of tables cannot be read; the file is damaged");
        return false;
    }
    // Columns of MSysObjects that say what an object is, with their types.
    struct Wanted {
        const char* name;
        int type;
        int index;
    };
    Wanted wanted[] = {{"Id", MDB_LONGINT, -1}, {"Name", MDB_TEXT, -1}, {"Type", MDB_INT, -1}, {"Flags", MDB_LONGINT, -1}};
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        for (Wanted& w : wanted)
            if (qstrcmp(col->name, w.name) == 0 && col->col_type == w.type)
                w.index = int(i);
    }
    for (const Wanted& w : wanted) {
        if (w.index < 0) {
            *error = QStringLiteral("its list of tables cannot be read; the file is damaged");
            return false;
        }
    }
    const auto id = std::size_t(wanted[0].index), name = std::size_t(wanted[1].index),
               type = std::size_t(wanted[2].index), flags = std::size_t(wanted[3].index);
    int props = -1;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (qstrcmp(col->name, "LvProp") == 0 && col->col_type == MDB_OLE)
            props = int(i);
    }
    const auto jetName = [mdb](const char* stored, int length) { return jetText(mdb, stored, length); };
    const auto onRow = [&](const std::vector<MdbField>& f, QString* rowError) {
        const MdbField& fi = f[id];
        const MdbField& fn = f[name];
        const MdbField& ft = f[type];
        const MdbField& ff = f[flags];
        if (fi.is_null || fn.is_null || ft.is_null || fi.siz < 4 || ft.siz < 2)
            return true;
        const int objectType = qFromLittleEndian<qint16>(mdb->pg_buf + ft.start) & kObjectTypeMask;
        const quint32 objectFlags = ff.is_null || ff.siz < 4 ? 0 : qFromLittleEndian<quint32>(mdb->pg_buf + ff.start);
        const QByteArray objectName = jetText(mdb, reinterpret_cast<const char*>(mdb->pg_buf + fn.start), fn.siz);
        if (objectType != MDB_TABLE || (objectFlags & kSystemObjectFlags) ||
            qstrnicmp(objectName.constData(), "MSys", 4) == 0)
            return true;
        if (objectName.isEmpty() || objectName.size() > MDB_MAX_OBJ_NAME) { // Access names have 1 to 64 characters
            *rowError = QStringLiteral("the file is damaged");
            return false;
        }
        UserTable t{objectName, qFromLittleEndian<quint32>(mdb->pg_buf + fi.start) & kTablePageMask, objectFlags, {}};
        if (props >= 0) {
            const MdbField& fp = f[std::size_t(props)];
            if (!fp.is_null && fp.siz >= kLongValueHeaderSize)
                if (const auto blob = rows.longValue(mdb->pg_buf + fp.start, fp.siz))
                    t.calculated = detail::calculatedColumnTypes(*blob, jetName);
        }
        out->push_back(std::move(t));
        return true;
    };
    if (!rows.forEachRow(table.get(), onRow, error)) {
        *error = QStringLiteral("its list of tables cannot be read: %1").arg(*error);
        return false;
    }
    return true;
}

/// Imports the rows of one table into a new SQLite table of the same name.
class TableImport {
public:
    TableImport(MdbHandle* mdb, sqlite3* db, JetRowReader& rows, QStringList* warnings)
        : mdb_(mdb), db_(db), rows_(rows), warnings_(warnings)
    {
    }

    bool run(const UserTable& source, QString* error)
    {
        name_ = QString::fromUtf8(source.name);
        entry_ = makeEntry(mdb_, source.name, source.page, source.flags);
        table_ = readTable(entry_);
        if (!table_)
            return fail(QStringLiteral("its definition cannot be read; the file is damaged"), error);
        // The index definitions follow the column definitions on the table's pages: read now,
        // before the rows move libmdb's page buffer; created once the rows are in.
        std::vector<detail::IndexPlan> indexes = detail::readIndexPlans(table_.get());
        if (!checkColumnNames(error) || !planColumns(source.calculated, error))
            return false;
        if (columns_.empty()) {
            warn(QStringLiteral("table \"%1\" is left out: none of its columns can be read").arg(name_));
            return true;
        }
        leaveOutIndexesOverMissingColumns(&indexes);
        if (!createTable(error))
            return false;
        QString why;
        if (!rows_.forEachRow(table_.get(), [this](const std::vector<MdbField>& f, QString* e) { return insert(f, e); },
                              &why))
            return fail(why, error);
        insert_.reset();
        if (!detail::createIndexes(db_, QByteArray(table_->name), indexes, &why))
            return fail(why, error);
        return true;
    }

private:
    bool fail(const QString& why, QString* error) const
    {
        *error = QStringLiteral("table \"%1\": %2").arg(name_, why);
        return false;
    }

    void warn(const QString& text) const
    {
        if (warnings_)
            warnings_->append(text);
    }

    MdbColumn* column(unsigned i) const { return static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i)); }

    /// Access column names are not empty and differ from each other without regard to case; a
    /// definition that breaks this is damaged (SQLite would refuse the table as it stands). SQLite
    /// compares names ignoring the case of ASCII letters only.
    bool checkColumnNames(QString* error) const
    {
        std::vector<QByteArray> names;
        names.reserve(table_->num_cols);
        for (unsigned i = 0; i < table_->num_cols; ++i) {
            const QByteArray name = QByteArray(column(i)->name).toLower();
            if (name.isEmpty())
                return fail(QStringLiteral("a column has no name; the file is damaged"), error);
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            return fail(QStringLiteral("two columns have the same name; the file is damaged"), error);
        return true;
    }

    /// Plans every column that can be read; the others are left out with a warning. A calculated
    /// column is read by its result type.
    bool planColumns(const QHash<QByteArray, int>& calculated, QString* error)
    {
        for (unsigned i = 0; i < table_->num_cols; ++i) {
            MdbColumn* col = column(i);
            const auto result = calculated.constFind(QByteArray(col->name));
            const bool isCalculated = result != calculated.constEnd();
            const int type = isCalculated ? result.value() : col->col_type;
            auto plan = planFor(col, type);
            if (!plan) {
                warn(QStringLiteral("table \"%1\": column \"%2\" is left out: its type (0x%3) cannot be read")
                         .arg(name_, QString::fromUtf8(col->name))
                         .arg(type, 2, 16, QLatin1Char('0')));
                continue;
            }
            if (plan->kind == Kind::Decimal && !isCalculated && plan->scale > kMaxDecimalScale)
                return fail(QStringLiteral("the file is damaged"), error);
            plan->field = i;
            plan->calculated = isCalculated;
            columns_.push_back(*plan);
        }
        return true;
    }

    void leaveOutIndexesOverMissingColumns(std::vector<detail::IndexPlan>* indexes) const
    {
        const auto copied = [this](const QByteArray& name) {
            return std::any_of(columns_.begin(), columns_.end(),
                               [&](const ColumnPlan& c) { return name == c.col->name; });
        };
        const auto overMissing = [&](const detail::IndexPlan& index) {
            return !std::all_of(index.columns.begin(), index.columns.end(),
                                [&](const detail::IndexColumn& c) { return copied(c.name); });
        };
        indexes->erase(std::remove_if(indexes->begin(), indexes->end(), overMissing), indexes->end());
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
        QString why;
        if (!exec(db_, create, &why))
            return fail(why, error);
        const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, params).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, insert.constData(), -1, &st, nullptr) != SQLITE_OK)
            return fail(sqliteError(db_), error);
        insert_.reset(st);
        return true;
    }

    bool insert(const std::vector<MdbField>& fields, QString* error)
    {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!bind(int(i) + 1, columns_[i], fields[columns_[i].field], error))
                return false;
        if (sqlite3_step(insert_.get()) != SQLITE_DONE) {
            *error = sqliteError(db_);
            return false;
        }
        sqlite3_reset(insert_.get());
        return true;
    }

    bool valueDamaged(const ColumnPlan& c, QString* error) const
    {
        *error = QStringLiteral("column \"%1\": a value is damaged").arg(QString::fromUtf8(c.col->name));
        return false;
    }

    bool bindResult(int rc, QString* error) const
    {
        if (rc == SQLITE_OK)
            return true;
        *error = sqliteError(db_);
        return false;
    }

    bool bind(int param, const ColumnPlan& c, const MdbField& f, QString* error)
    {
        sqlite3_stmt* st = insert_.get();
        if (c.kind == Kind::Boolean && !c.calculated) // the value is the row's null bit: set means Yes
            return bindResult(sqlite3_bind_int(st, param, f.is_null ? 0 : -1), error);
        if (f.is_null)
            return bindResult(sqlite3_bind_null(st, param), error);
        if (c.calculated)
            return bindCalculated(param, c, f, error);
        if (c.kind == Kind::Memo || c.kind == Kind::LongBinary) {
            QByteArray data; // a zero-length value has no long-value header
            if (f.siz > 0) {
                const auto stored = longValue(f);
                if (!stored)
                    return valueDamaged(c, error);
                data = *stored;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
            return bindBytes(param, c, bytes, int(data.size()), error);
        }
        return bindBytes(param, c, mdb_->pg_buf + f.start, f.siz, error);
    }

    std::optional<QByteArray> longValue(const MdbField& f)
    {
        if (f.siz < kLongValueHeaderSize)
            return std::nullopt;
        return rows_.longValue(mdb_->pg_buf + f.start, f.siz);
    }

    /// A calculated column's result, unwrapped.
    bool bindCalculated(int param, const ColumnPlan& c, const MdbField& f, QString* error)
    {
        QByteArray held; // the bytes of a long value
        const unsigned char* v = mdb_->pg_buf + f.start;
        int size = f.siz;
        if (c.kind == Kind::Memo || c.kind == Kind::LongBinary) {
            auto stored = longValue(f);
            if (!stored)
                return valueDamaged(c, error);
            held = std::move(*stored);
            v = reinterpret_cast<const unsigned char*>(held.constData());
            size = int(held.size());
        }
        if (size < kCalculatedHeaderSize)
            return valueDamaged(c, error);
        const qint64 length = qFromLittleEndian<qint32>(v + kCalculatedLengthOffset);
        if (length < 0 || length > size - kCalculatedHeaderSize)
            return valueDamaged(c, error);
        v += kCalculatedHeaderSize;
        const bool text = c.kind == Kind::Text || c.kind == Kind::Memo;
        if (length == 0 && !text) // the expression gave no value (Null)
            return bindResult(sqlite3_bind_null(insert_.get(), param), error);
        if (c.kind == Kind::Boolean) // one byte, non-zero for Yes
            return bindResult(sqlite3_bind_int(insert_.get(), param, v[0] != 0 ? -1 : 0), error);
        if (c.kind == Kind::Decimal) {
            if (length < kCalculatedDecimalSize)
                return valueDamaged(c, error);
            const auto d = accessCalculatedDecimalValue(v);
            if (!d)
                return valueDamaged(c, error);
            return bindResult(sqlite3_bind_double(insert_.get(), param, *d), error);
        }
        return bindBytes(param, c, v, int(length), error);
    }

    /// The value of stored bytes v (size bytes: a fixed-size value, text, or the whole of a long
    /// value).
    bool bindBytes(int param, const ColumnPlan& c, const unsigned char* v, int size, QString* error)
    {
        if (size < c.fixedSize)
            return valueDamaged(c, error);
        sqlite3_stmt* st = insert_.get();
        int rc = SQLITE_OK;
        switch (c.kind) {
        case Kind::Boolean: rc = sqlite3_bind_int(st, param, v[0] != 0 ? -1 : 0); break;
        case Kind::Byte: rc = sqlite3_bind_int(st, param, v[0]); break;
        case Kind::Int16: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint16>(v)); break;
        case Kind::Int32: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint32>(v)); break;
        case Kind::BigInt: rc = sqlite3_bind_int64(st, param, qFromLittleEndian<qint64>(v)); break;
        case Kind::Money: rc = sqlite3_bind_double(st, param, accessCurrencyValue(v)); break;
        case Kind::Decimal: {
            const auto d = accessDecimalValue(QByteArray(reinterpret_cast<const char*>(v), 17), c.scale);
            if (!d)
                return valueDamaged(c, error);
            rc = sqlite3_bind_double(st, param, *d);
            break;
        }
        case Kind::Single: rc = sqlite3_bind_double(st, param, double(qFromLittleEndian<float>(v))); break;
        case Kind::Double: rc = sqlite3_bind_double(st, param, qFromLittleEndian<double>(v)); break;
        case Kind::DateTime:
        case Kind::DateTimeExtended: {
            const auto text =
                c.kind == Kind::DateTime
                    ? accessDateTimeText(qFromLittleEndian<double>(v))
                    : accessExtendedDateTimeText(QByteArray::fromRawData(reinterpret_cast<const char*>(v), size));
            if (!text)
                return valueDamaged(c, error);
            const QByteArray utf8 = text->toUtf8();
            rc = sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case Kind::Text:
        case Kind::Memo: {
            const QByteArray utf8 = jetText(mdb_, reinterpret_cast<const char*>(v), size);
            rc = sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case Kind::Binary:
        case Kind::LongBinary: rc = sqlite3_bind_blob(st, param, v, size, SQLITE_TRANSIENT); break;
        case Kind::Guid: {
            char* g = mdb_uuid_to_string(v, 0);
            rc = sqlite3_bind_text(st, param, g, -1, SQLITE_TRANSIENT);
            g_free(g);
            break;
        }
        }
        return bindResult(rc, error);
    }

    MdbHandle* mdb_;
    sqlite3* db_;
    JetRowReader& rows_;
    QStringList* warnings_;
    QString name_;
    MdbCatalogEntry entry_{};
    TablePtr table_;
    std::vector<ColumnPlan> columns_;
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> insert_;
};

} // namespace

sqlite3* detail::openImportTarget(const QString& target, QString* error)
{
    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(QFile::encodeName(target).constData(), &rawDb,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(rawDb);
    if (openRc != SQLITE_OK) {
        *error = QStringLiteral("SQLite cannot create the copy: %1").arg(QString::fromUtf8(sqlite3_errstr(openRc)));
        return nullptr;
    }
    QString why;
    if (!registerAccessTextSemantics(db.get(), &why)) {
        *error = QStringLiteral("SQLite: %1").arg(why);
        return nullptr;
    }
    // MEMORY, not OFF: without a journal SQLite cannot undo a failed statement, and the copy
    // would be left damaged by the first unique index its rows break.
    if (!exec(db.get(), QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; BEGIN"), error))
        return nullptr;
    return db.release();
}

bool importAccessFile(const QString& source, const QString& target, QString* error,
                      const std::function<void()>& progress, QStringList* warnings)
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
    JetRowReader rows(mdb.get(), quint32(fileSize / pageSize), progress);
    std::vector<UserTable> tables;
    if (!readUserTables(mdb.get(), rows, &tables, &err))
        return fail(err);
    if (tables.empty())
        return fail(QStringLiteral("the file lists no tables"));

    std::unique_ptr<sqlite3, DbCloser> db(detail::openImportTarget(target, &err));
    if (!db)
        return fail(err);
    for (const UserTable& t : tables) {
        TableImport table(mdb.get(), db.get(), rows, warnings);
        if (!table.run(t, &err))
            return fail(err);
    }
    if (!exec(db.get(), QStringLiteral("COMMIT"), &err))
        return fail(err);
    if (sqlite3_close(db.release()) != SQLITE_OK)
        return fail(QStringLiteral("SQLite cannot close the copy"));
    return true;
}

} // namespace fs::db
