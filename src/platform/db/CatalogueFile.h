#pragma once
// What kind of file a catalogue path names, by its header, and where the SQLite data of an Access
// (Jet/ACE) file comes from.

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;

namespace fs::db {

enum class DatabaseFileKind {
    Missing,  ///< no such file
    NotAFile, ///< a folder or something else that is not a regular file
    Sqlite,   ///< "SQLite format 3\0" at offset 0 (an empty file counts as SQLite)
    Jet,      ///< "Standard Jet DB" or "Standard ACE DB" at offset 4
    Unknown,  ///< a file of any other kind
};

DatabaseFileKind detectDatabaseFile(const QString& path);

/// How SQLite is to open the catalogue file at path: the name for sqlite3_open_v2 and its flags.
/// A file opened read-only in a folder this process cannot write is opened as immutable (an URI
/// with "immutable=1"): SQLite then neither locks it nor looks for or creates a journal, WAL or
/// shared-memory file beside it, so a catalogue in WAL mode opens there as one in rollback mode
/// does. (The folder's catalogue must not change while it is open then; a WAL file left beside it
/// is not read.) Otherwise the plain path, read-only or read-write.
struct SqliteOpenTarget {
    QByteArray name;
    int flags = 0;
};
SqliteOpenTarget sqliteOpenTarget(const QString& path, bool readOnly);

/// Sets the process-wide options of the database engine once, before its first connection: the
/// engine keeps no memory statistics, whose one lock every allocation of every connection would
/// otherwise take (threads that search the catalogue side by side waited on it). Runs when the
/// program starts and again before every open; only the first call does anything.
void prepareEngine();

/// Opens db as a file made from outside input (the copy of an Access file): its schema is not
/// trusted (no function of the program's runs from its views or triggers), and it is defensive
/// (no SQL changes its schema or its inner tables).
void openDefensively(sqlite3* db);

/// Checks the SQLite file at path, opened as openDefensively does, with SQLite's quick check
/// (its pages, records and indexes); the fault found, nothing when it is sound.
std::optional<QString> sqliteFileFault(const QString& path);

namespace detail {
/// Whether this process may create files in folder.
using FolderWritableCheck = bool (*)(const QString& folder);
/// Replaces the check that sqliteOpenTarget uses (tests: a superuser may write everywhere); returns
/// the check in place before.
FolderWritableCheck setFolderWritableCheck(FolderWritableCheck check);
} // namespace detail

/// Path of an SQLite file that holds the data of the Access file at `path`, in the column
/// convention of catalogue files: the cached copy of sqliteCopyOfAccessFile (AccessFile.h), which
/// checks the password first. Throws Error with a message that names the file (never the
/// password) when the password is wrong or the file cannot be read.
QString sqliteFileForAccessFile(const QString& path, const QString& password);

} // namespace fs::db
