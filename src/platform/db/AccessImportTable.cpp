// Copying one Access table into its SQLite copy: each column planned by its type, the rows walked
// by JetRowReader (AccessImportRows.h) and their values decoded from the stored bytes, so that
// numbers never pass through locale text, then the table's indexes created.
//
// A calculated column (Access 2010 and later) keeps its stored result in a wrapper: 16 bytes of
// header, the result's length as a 32-bit number at byte 16, the result from byte 20 in the form
// of its result type (a Yes/No result as one byte, a Decimal result as an OLE DECIMAL); its
// definition names a type that may differ from the result's, and the value is stored like a
// variable-length one whatever the type. Memo results are long values whose bytes hold the wrapper.

#include "platform/db/AccessImportTable.h"

#include "platform/db/AccessImport.h"
#include "platform/db/AccessImportIndexes.h"
#include "platform/db/AccessText.h"

#include <QtEndian>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace fs::db::detail {

namespace {

constexpr int kMaxDecimalScale = 28;
constexpr int kBigIntType = 0x13;          // "Large Number": 64-bit integer (Access 2016 and later)
constexpr int kExtendedDateTimeType = 0x14; // "Date/Time Extended" (Access 2019 and later)
constexpr int kExtendedDateTimeSize = 41;   // stored text without its closing zero
constexpr int kCalculatedHeaderSize = 20;   // wrapper of a calculated value: result from byte 20
constexpr int kCalculatedLengthOffset = 16; // ... its length at byte 16
constexpr int kCalculatedDecimalSize = 16;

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
std::optional<ColumnPlan> knownPlanFor(MdbColumn* col, int type)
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

/// A column of a type that nothing here reads ("UnknownVar", "UnknownFix" in test files of other
/// Access readers) keeps the bytes the row stores for it, fixed or variable, as a blob.
ColumnPlan rawPlanFor(MdbColumn* col)
{
    return ColumnPlan{col, Kind::Binary, kBlobColumnType, 0, 0};
}

QString quoted(const char* utf8Name)
{
    QString n = QString::fromUtf8(utf8Name);
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

/// Every statement of the import writes the copy; a full disk then reads "... cannot write the
/// copy: disk I/O error" (or "database or disk is full").
QString sqliteError(sqlite3* db)
{
    return QStringLiteral("SQLite cannot write the copy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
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
            warn(QStringLiteral("table \"%1\" is left out: it has no columns").arg(name_));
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

    /// Plans every column: those of a type read here by their type, the others as their stored
    /// bytes with a warning. A calculated column is read by its result type.
    bool planColumns(const QHash<QByteArray, int>& calculated, QString* error)
    {
        for (unsigned i = 0; i < table_->num_cols; ++i) {
            MdbColumn* col = column(i);
            const auto result = calculated.constFind(QByteArray(col->name));
            const bool isCalculated = result != calculated.constEnd();
            const int type = isCalculated ? result.value() : col->col_type;
            auto plan = knownPlanFor(col, type);
            if (!plan) {
                warn(QStringLiteral("table \"%1\": column \"%2\" of a type unknown here (0x%3) is kept as its stored bytes")
                         .arg(name_, QString::fromUtf8(col->name))
                         .arg(type, 2, 16, QLatin1Char('0')));
                plan = rawPlanFor(col);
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

bool importTable(MdbHandle* mdb, sqlite3* db, JetRowReader& rows, QStringList* warnings, const UserTable& source,
                 QString* error)
{
    TableImport table(mdb, db, rows, warnings);
    return table.run(source, error);
}

} // namespace fs::db::detail
