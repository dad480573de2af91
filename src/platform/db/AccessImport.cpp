// Access file -> SQLite file through libmdb.
//
// libmdb reads the table definitions and takes rows apart; the rows are walked by JetRowReader
// (AccessImportRows.h) and the values are decoded here from the stored bytes, so that numbers
// never pass through locale text. The list of tables is read from MSysObjects with the same row
// walk (libmdb's own catalogue reader has the row flags reversed and can loop on damaged
// property records).

#include "platform/db/AccessImport.h"

#include "platform/db/AccessImportIndexes.h"
#include "platform/db/AccessImportRows.h"
#include "platform/db/AccessText.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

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
    switch (col->col_type) {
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
};

/// The user tables listed in MSysObjects: type 1 (local table), no system flag, not MSys*.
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
        out->push_back({objectName, qFromLittleEndian<quint32>(mdb->pg_buf + fi.start) & kTablePageMask, objectFlags});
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
    TableImport(MdbHandle* mdb, sqlite3* db, JetRowReader& rows) : mdb_(mdb), db_(db), rows_(rows) {}

    bool run(const UserTable& source, QString* error)
    {
        name_ = QString::fromUtf8(source.name);
        entry_ = makeEntry(mdb_, source.name, source.page, source.flags);
        table_ = readTable(entry_);
        if (!table_)
            return fail(QStringLiteral("its definition cannot be read; the file is damaged"), error);
        // The index definitions follow the column definitions on the table's pages: read now,
        // before the rows move libmdb's page buffer; created once the rows are in.
        const std::vector<detail::IndexPlan> indexes = detail::readIndexPlans(table_.get());
        if (!planColumns(error) || !createTable(error))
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
            if (plan->kind == Kind::Decimal && plan->scale > kMaxDecimalScale)
                return fail(QStringLiteral("the file is damaged"), error);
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
            if (!bind(int(i) + 1, columns_[i], fields[i], error))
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

    bool bind(int param, const ColumnPlan& c, const MdbField& f, QString* error)
    {
        sqlite3_stmt* st = insert_.get();
        int rc = SQLITE_OK;
        if (c.kind == Kind::Boolean) { // the value is the row's null bit: set means Yes
            rc = sqlite3_bind_int(st, param, f.is_null ? 0 : -1);
        } else if (f.is_null) {
            rc = sqlite3_bind_null(st, param);
        } else if (f.siz < c.fixedSize) {
            return valueDamaged(c, error);
        } else {
            const unsigned char* v = mdb_->pg_buf + f.start;
            switch (c.kind) {
            case Kind::Boolean: break;
            case Kind::Byte: rc = sqlite3_bind_int(st, param, v[0]); break;
            case Kind::Int16: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint16>(v)); break;
            case Kind::Int32: rc = sqlite3_bind_int(st, param, qFromLittleEndian<qint32>(v)); break;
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
            case Kind::DateTime: {
                const auto text = accessDateTimeText(qFromLittleEndian<double>(v));
                if (!text)
                    return valueDamaged(c, error);
                const QByteArray utf8 = text->toUtf8();
                rc = sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case Kind::Text: {
                const QByteArray utf8 = jetText(mdb_, reinterpret_cast<const char*>(v), f.siz);
                rc = sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                break;
            }
            case Kind::Binary: rc = sqlite3_bind_blob(st, param, v, f.siz, SQLITE_TRANSIENT); break;
            case Kind::Guid: {
                char* g = mdb_uuid_to_string(mdb_->pg_buf, f.start);
                rc = sqlite3_bind_text(st, param, g, -1, SQLITE_TRANSIENT);
                g_free(g);
                break;
            }
            case Kind::Memo:
            case Kind::LongBinary: {
                QByteArray data; // a zero-length value has no long-value header
                if (f.siz > 0) {
                    if (f.siz < kLongValueHeaderSize)
                        return valueDamaged(c, error);
                    const auto stored = rows_.longValue(v, f.siz);
                    if (!stored)
                        return valueDamaged(c, error);
                    data = c.kind == Kind::Memo ? jetText(mdb_, stored->constData(), int(stored->size())) : *stored;
                }
                rc = c.kind == Kind::Memo
                         ? sqlite3_bind_text(st, param, data.constData(), int(data.size()), SQLITE_TRANSIENT)
                         : sqlite3_bind_blob(st, param, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            *error = sqliteError(db_);
            return false;
        }
        return true;
    }

    MdbHandle* mdb_;
    sqlite3* db_;
    JetRowReader& rows_;
    QString name_;
    MdbCatalogEntry entry_{};
    TablePtr table_;
    std::vector<ColumnPlan> columns_;
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> insert_;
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
    JetRowReader rows(mdb.get(), quint32(fileSize / pageSize), progress);
    std::vector<UserTable> tables;
    if (!readUserTables(mdb.get(), rows, &tables, &err))
        return fail(err);
    if (tables.empty())
        return fail(QStringLiteral("the file lists no tables"));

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
    for (const UserTable& t : tables) {
        TableImport table(mdb.get(), db.get(), rows);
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
