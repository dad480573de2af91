#pragma once
// Scope guards of a connection holder, for every reader of the catalogue: the connection opened
// for a block and left as the block found it, and the queries made for a block freed at its end,
// however the block ends (also when the engine throws).

#include "base/WKADOCom.h"

#include <QString>
#include <vector>

/// Opens the holder's connection for a scope (StartConn2) and ends it with StopConn: by default the
/// state found is restored (a connection that was open stays open, one the scope opened is closed
/// again), so scopes nest. With CloseAtEnd the connection is closed at the end whatever state it
/// was found in, for the readers that promise a closed connection afterwards. With LeaveOpen the
/// scope only opens it: the connection stays open at the end, for the loaders whose queries stay
/// bound to it and are read on after the load (the variants, the accessories, the kits).
class TWKConnScope {
public:
    enum TEnd { RestoreFound, CloseAtEnd, LeaveOpen };

    explicit TWKConnScope(TWKADOCom& Com, TEnd End = RestoreFound)
        : fCom(Com)
        , fState(Com.StartConn2())
        , fEnd(End)
    {
    }
    ~TWKConnScope()
    {
        if (fEnd != LeaveOpen)
            fCom.StopConn(fEnd == CloseAtEnd ? dcsNew : fState);
    }
    TWKConnScope(const TWKConnScope&) = delete;
    TWKConnScope& operator=(const TWKConnScope&) = delete;

    /// False when the connection could not be opened: nothing can be read.
    bool IsOpen() const { return fState != dcsNone; }
    /// What StartConn2 reported: dcsExists (found open), dcsNew (opened here) or dcsNone (failed).
    TDBConnState State() const { return fState; }

private:
    TWKADOCom& fCom;
    TDBConnState fState;
    TEnd fEnd;
};

/// The queries a block makes on a holder, freed with KillQuery at the end of the scope (the newest
/// first), however the block ends. A query made here becomes the holder's current query, as every
/// NewQuery does; after the scope none of its queries is current. The references stay valid for
/// the scope's life.
class TWKQueryScope {
public:
    explicit TWKQueryScope(TWKADOCom& Com)
        : fCom(Com)
    {
    }
    ~TWKQueryScope()
    {
        for (auto it = fQueries.rbegin(); it != fQueries.rend(); ++it)
            fCom.KillQuery(*it);
    }
    TWKQueryScope(const TWKQueryScope&) = delete;
    TWKQueryScope& operator=(const TWKQueryScope&) = delete;

    /// A new, closed query of the holder.
    TWKADOQuery& Add()
    {
        TWKADOQuery* q = fCom.NewQuery();
        fQueries.push_back(q);
        return *q;
    }
    /// A new query with the statement, opened with all its rows (the holder reconnects when
    /// needed). Engine errors reach the caller; the query is freed at the scope's end all the same.
    TWKADOQuery& Open(const QString& Sql) { return open(Sql, false); }
    /// As Open for a result read once, front to back: its rows stream (forward-only) instead of
    /// being copied all first, and its values are read in place, on their row only (past the last
    /// row there is none).
    TWKADOQuery& OpenReadOnce(const QString& Sql) { return open(Sql, true); }

private:
    TWKADOQuery& open(const QString& Sql, bool ForwardOnly)
    {
        TWKADOQuery& q = Add();
        if (ForwardOnly) {
            q.setForwardOnly(true);
            q.setReadInPlace(true);
        }
        q.setSql(Sql);
        q.Open();
        return q;
    }

    TWKADOCom& fCom;
    std::vector<TWKADOQuery*> fQueries;
};
