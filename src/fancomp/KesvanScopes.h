#pragma once
// Scope guards of the component's catalogue readers: a connection opened on demand is closed
// again, and a query is closed, however the reader ends (also when the engine throws).

#include "base/WKADOCom.h"

/// Starts the holder's connection (StartConn2) and restores the state found when it goes out of
/// scope (StopConn).
class ConnectionState {
public:
    explicit ConnectionState(TWKADOCom& com)
        : com_(com)
        , state_(com.StartConn2())
    {
    }
    ~ConnectionState() { com_.StopConn(state_); }
    ConnectionState(const ConnectionState&) = delete;
    ConnectionState& operator=(const ConnectionState&) = delete;

    /// True when the connection is open.
    bool ok() const { return state_ != dcsNone; }

private:
    TWKADOCom& com_;
    TDBConnState state_;
};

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

/// A new query of a holder, freed when it goes out of scope.
class OwnQuery {
public:
    explicit OwnQuery(TWKADOCom& com)
        : com_(com)
        , q_(com.NewQuery())
    {
    }
    ~OwnQuery() { com_.KillQuery(q_); }
    OwnQuery(const OwnQuery&) = delete;
    OwnQuery& operator=(const OwnQuery&) = delete;
    TWKADOQuery* operator->() const { return q_; }
    TWKADOQuery& operator*() const { return *q_; }

private:
    TWKADOCom& com_;
    TWKADOQuery* q_;
};
