// Access file -> SQLite file through libmdb.
//
// libmdb reads the table definitions and takes rows apart; the rows are walked by JetRowReader
// (AccessImportRows.h), and each table is copied by AccessImportTable.cpp, which decodes the
// values from the stored bytes. The list of tables is read from MSysObjects with the same row
// walk (libmdb's own catalogue reader has the row flags reversed and can loop on damaged
// property records), together with each table's properties, which mark its calculated columns.

#include "platform/db/AccessImport.h"
#include "platform/db/CatalogueFile.h"

#include "platform/db/AccessImportProps.h"
#include "platform/db/AccessImportRows.h"
#include "platform/db/AccessImportTable.h"
#include "platform/db/StatementIndexes.h"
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

namespace detail {

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QStringLiteral("SQLite cannot write the copy: %1").arg(QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)));
    sqlite3_free(msg);
    return false;
}

QByteArray jetText(MdbHandle* mdb, const char* stored, int length)
{
    // UTF-8 takes at most 3 bytes for each stored byte (1-byte Jet 3 text, compressed Jet 4
    // text) and less for UTF-16; libmdb writes a terminating zero.
    QByteArray out(qsizetype(length) * 3 + 8, Qt::Uninitialized);
    const int n = mdb_unicode2ascii(mdb, stored, std::size_t(length), out.data(), std::size_t(out.size()));
    out.truncate(qMax(n, 0));
    return out;
}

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

} // namespace detail

namespace {

using detail::JetRowReader;
using detail::TablePtr;
using detail::UserTable;
using detail::exec;
using detail::jetText;
using detail::kLongValueHeaderSize;
using detail::makeEntry;
using detail::readTable;

constexpr int kMinimumPages = 3; // header, page usage map, catalogue table definition
constexpr unsigned long kCataloguePage = 2; // definition of MSysObjects
constexpr int kObjectTypeMask = 0x7f;
constexpr quint32 kSystemObjectFlags = 0x80000002u;
constexpr quint32 kTablePageMask = 0x00ffffffu;

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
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

} // namespace

sqlite3* detail::openImportTarget(const QString& target, QString* error)
{
    prepareEngine();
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
    for (const UserTable& t : tables)
        if (!detail::importTable(mdb.get(), db.get(), rows, warnings, t, &err))
            return fail(err);
    if (!createStatementIndexes(db.get(), &err))
        return fail(err);
    if (!exec(db.get(), QStringLiteral("COMMIT"), &err))
        return fail(err);
    if (sqlite3_close(db.release()) != SQLITE_OK)
        return fail(QStringLiteral("SQLite cannot close the copy"));
    return true;
}

std::optional<QStringList> accessTableNames(const QString& source, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const qint64 fileSize = QFileInfo(source).size();
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(source).constData(), MDB_NOFLAGS));
    if (!mdb)
        return fail(QStringLiteral("libmdb cannot open the file"));
    const qint64 pageSize = mdb->fmt->pg_size;
    if (fileSize % pageSize != 0 || fileSize / pageSize < kMinimumPages)
        return fail(QStringLiteral("the file is truncated (%1 bytes is not a whole number of pages)").arg(fileSize));
    JetRowReader rows(mdb.get(), quint32(fileSize / pageSize), {});
    std::vector<UserTable> tables;
    QString err;
    if (!readUserTables(mdb.get(), rows, &tables, &err))
        return fail(err);
    QStringList names;
    for (const UserTable& t : tables)
        names << QString::fromUtf8(t.name);
    return names;
}

} // namespace fs::db
