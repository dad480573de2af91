#pragma once
// Scope guards of the component's own queries: a query is closed, or read forward only, for as
// long as a reader runs, however it ends (also when the engine throws). The connection itself is
// opened and restored by TWKConnScope, the queries a reader makes for itself are freed by
// TWKQueryScope (base/WKADOScopes.h).

#include "base/WKADOCom.h"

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
