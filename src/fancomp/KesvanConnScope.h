#pragma once
// Opening discipline of the component's loaders: the connection is opened for one read when it is
// closed, and left as it was found afterwards (also when the read throws).

#include "base/WKADOCom.h"

class TKesvanConnScope {
public:
    explicit TKesvanConnScope(TWKADOCom& Com)
        : fCom(Com)
        , fState(Com.StartConn2())
    {
    }
    ~TKesvanConnScope() { fCom.StopConn(fState); }
    TKesvanConnScope(const TKesvanConnScope&) = delete;
    TKesvanConnScope& operator=(const TKesvanConnScope&) = delete;

    /// False when the connection could not be opened: nothing can be read.
    bool IsOpen() const { return fState != dcsNone; }

private:
    TWKADOCom& fCom;
    TDBConnState fState;
};
