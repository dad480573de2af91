#pragma once
// Scope guards of the component's own queries: a query is closed, or read forward only, for as
// long as a reader runs, however it ends (also when the engine throws). The connection itself is
// opened and restored by TWKConnScope, the queries a reader makes for itself are freed by
// TWKQueryScope (base/WKADOScopes.h).

#include "base/WKADOCom.h"
#include "platform/db/Connection.h"

/// Closes a query when it goes out of scope; it is closed at the start as well.
class ClosingQuery {
public:
    explicit ClosingQuery(TWKADOQuery& q)
        : q_(q)
    {
        q_.close();
    }
    ~ClosingQuery() { q_.close(); }
    ClosingQuery(const ClosingQuery&) = delete;
    ClosingQuery& operator=(const ClosingQuery&) = delete;

private:
    TWKADOQuery& q_;
};

/// Sets a query to read forward only (closing it) for a scope, and back to whole results (closed)
/// at its end.
class ForwardOnlyQuery {
public:
    explicit ForwardOnlyQuery(TWKADOQuery& q)
        : q_(q)
    {
        q_.setForwardOnly(true);
    }
    ~ForwardOnlyQuery() { q_.setForwardOnly(false); }
    ForwardOnlyQuery(const ForwardOnlyQuery&) = delete;
    ForwardOnlyQuery& operator=(const ForwardOnlyQuery&) = delete;

private:
    TWKADOQuery& q_;
};

/// Sets a query to read its statements once, front to back, for a scope: it streams their rows
/// (forward-only) and reads each value in place, from the engine's current row, unless its
/// connection keeps results in a memo (the selection search's), which serves a statement it has
/// seen without running it again and needs whole results for that. A reader in this scope reads
/// the values of a row while it is on that row: past the last row every value reads NULL. At the
/// end of the scope the query reads as it did before (closed).
class ReadOnceQuery {
public:
    explicit ReadOnceQuery(TWKADOQuery& q)
        : q_(q)
        , stream_(q.connection() != nullptr && q.connection()->usedResultMemo() == nullptr)
        , wasForwardOnly_(q.forwardOnly())
        , wasInPlace_(q.readInPlace())
    {
        if (stream_) {
            q_.setForwardOnly(true);
            q_.setReadInPlace(true);
        }
    }
    ~ReadOnceQuery()
    {
        if (stream_) {
            q_.setForwardOnly(wasForwardOnly_);
            q_.setReadInPlace(wasInPlace_);
        }
    }
    ReadOnceQuery(const ReadOnceQuery&) = delete;
    ReadOnceQuery& operator=(const ReadOnceQuery&) = delete;

private:
    TWKADOQuery& q_;
    bool stream_;
    bool wasForwardOnly_;
    bool wasInPlace_;
};
