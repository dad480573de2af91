#pragma once
// What kind of file a catalogue path names, by its header, and where the SQLite data of an Access
// (Jet/ACE) file comes from.

#include <QString>

namespace fs::db {

enum class DatabaseFileKind {
    Missing,  ///< no such file
    NotAFile, ///< a folder or something else that is not a regular file
    Sqlite,   ///< "SQLite format 3\0" at offset 0 (an empty file counts as SQLite)
    Jet,      ///< "Standard Jet DB" or "Standard ACE DB" at offset 4
    Unknown,  ///< a file of any other kind
};

DatabaseFileKind detectDatabaseFile(const QString& path);

/// Path of an SQLite file that holds the data of the Access file at `path`, in the column
/// convention of catalogue files: the cached copy of sqliteCopyOfAccessFile (AccessFile.h), which
/// checks the password first. Throws Error with a message that names the file (never the
/// password) when the password is wrong or the file cannot be read.
QString sqliteFileForAccessFile(const QString& path, const QString& password);

} // namespace fs::db
