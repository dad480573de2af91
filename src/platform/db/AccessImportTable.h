#pragma once
// Copying one Access table into its SQLite copy, and the libmdb and SQLite helpers that the
// import's steps share (internal to the Access import: AccessImport.cpp lists the tables and runs
// the whole import, AccessImportTable.cpp copies each table).

#include "platform/db/AccessImportRows.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mdbtools.h>
#include <sqlite3.h>

#include <memory>

namespace fs::db::detail {

/// Bytes of the long-value header a Memo or OLE field holds in its row; a shorter field holds no
/// long value.
constexpr int kLongValueHeaderSize = 12;

struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

/// A user table listed in MSysObjects, with its calculated columns.
struct UserTable {
    QByteArray name; // UTF-8
    unsigned long page = 0;
    quint32 flags = 0;
    QHash<QByteArray, int> calculated; // calculated column name (UTF-8) -> result type
};

/// Runs sql on the copy; false with error ("SQLite cannot write the copy: ...") when SQLite
/// refuses it.
bool exec(sqlite3* db, const QString& sql, QString* error);

/// Text as libmdb converts it (Jet 3 code page or Jet 4 UTF-16, compressed or not) to UTF-8.
QByteArray jetText(MdbHandle* mdb, const char* stored, int length);

/// A table definition read by libmdb for a page, under a catalogue entry of our own (the entry
/// must live as long as the definition).
TablePtr readTable(MdbCatalogEntry& entry);

/// A catalogue entry of our own for the table definition on page (libmdb reads definitions
/// through such entries).
MdbCatalogEntry makeEntry(MdbHandle* mdb, const QByteArray& name, unsigned long page, quint32 flags);

/// Imports the rows of the table source into a new SQLite table of the same name and then creates
/// its indexes; a table none of whose columns can be read is left out with a warning. False with
/// error (naming the table) when its definition cannot be read or SQLite refuses a step.
bool importTable(MdbHandle* mdb, sqlite3* db, JetRowReader& rows, QStringList* warnings, const UserTable& source,
                 QString* error);

} // namespace fs::db::detail
