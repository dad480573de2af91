#pragma once
// A read transaction spanning several queries on one connection: the queries of a reader that
// runs many statements in a row (loading a fan type) see one state of the file, and the file is
// locked and checked for changes once instead of once per statement. Nothing is written inside.

struct sqlite3;

namespace fs::db {

class Connection;

class ReadSnapshot {
public:
    /// Begins the transaction when the connection is open and in no transaction; otherwise (closed,
    /// or already in a transaction) the snapshot does nothing.
    explicit ReadSnapshot(Connection* connection);
    /// Ends the transaction it began, when the connection still holds it (a connection closed and
    /// opened again in between has ended it already). Never throws.
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    /// The snapshot began the transaction.
    bool active() const { return db_ != nullptr; }
    /// The reads within the snapshot's life see one state of the file: it began the transaction
    /// or was made inside one begun before.
    bool consistent() const { return db_ != nullptr || inside_; }

private:
    Connection* connection_ = nullptr;
    sqlite3* db_ = nullptr; // the handle the transaction was begun on
    bool inside_ = false;   // made inside a transaction begun before
};

} // namespace fs::db
