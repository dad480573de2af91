#pragma once
// Indexes that the program's own reading statements find their rows by, created in the catalogue
// copies the program makes itself (the SQLite copy of an Access catalogue, the sample catalogue),
// never in a file the user supplied. An index only changes how the engine finds rows, not which
// rows or in what order: each index here leads with the columns a statement compares with "=" and
// goes on with the columns it sorts by, in the statement's directions and text order; rows equal in
// all of them follow in the order of the table.

#include <QString>

struct sqlite3;

namespace fs::db {

/// Creates each of the statement indexes whose table the copy has with all the index's columns;
/// an index of the same name already there is kept. False with error when SQLite fails.
bool createStatementIndexes(sqlite3* db, QString* error);

} // namespace fs::db
