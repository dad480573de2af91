#pragma once
// Checking a catalogue file before it replaces the one in use (a downloaded data archive): the
// file must open as the database it claims to be, be undamaged, and hold the tables the program
// reads from it.

#include <QString>
#include <QStringList>

namespace fs::db {

/// Checks the file at path:
/// - an SQLite file is opened read-only and must pass SQLite's integrity check
///   ("PRAGMA integrity_check"); a file that only begins like one ("SQLite format 3" and then
///   zeros) fails there;
/// - an Access (Jet) file's list of tables must be readable; it is read in a child process, so a
///   damaged file that crashes or hangs the reader costs the check, never the program;
/// - any other file fails.
/// Then the file must hold at least one table, and every name of requiredTables must be one of
/// its tables (letter case ignored).
/// True when all holds; false with error naming the first fault otherwise. The file is not changed.
bool checkCatalogueFile(const QString& path, const QStringList& requiredTables, QString* error);

} // namespace fs::db
