// ReadSnapshot: the deferred read transaction begun on construction (unless one is open already)
// and ended on destruction.
#include "platform/db/ReadSnapshot.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace fs::db {

ReadSnapshot::ReadSnapshot(Connection* connection) : connection_(connection)
{
    if (!connection_ || !connection_->isOpen())
        return;
    sqlite3* db = connection_->handle();
    if (sqlite3_get_autocommit(db) == 0) {
        inside_ = true; // inside a transaction already
        return;
    }
    if (connection_->runTransactionStep(Connection::TransactionStep::BeginDeferred))
        db_ = db;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!db_ || !connection_->isOpen() || connection_->handle() != db_ || sqlite3_get_autocommit(db_) != 0)
        return;
    // Only reads ran inside: ending it keeps and discards nothing.
    if (!connection_->runTransactionStep(Connection::TransactionStep::Commit))
        connection_->runTransactionStep(Connection::TransactionStep::Rollback);
}

} // namespace fs::db
