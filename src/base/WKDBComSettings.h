#pragma once
// The connection settings of an object that holds a connection holder of its own: the lists of the
// component that read the catalogue on their own connection offer the same setters and getters,
// each passed straight to their DBCom.

#include "base/WKADOCom.h"

#include <QString>

/// Provider, Source, Catalog, DBMode, DBUser and DBPW of Owner's DBCom (a pointer to a
/// TWKADOCom that Owner keeps for its whole life). Owner derives from TWKDBComSettings<Owner>.
template <class Owner>
class TWKDBComSettings {
public:
    const QString& Provider() const { return com().Provider(); }
    void SetProvider(const QString& Value) { com().setProvider(Value); }
    const QString& Source() const { return com().Source(); }
    void SetSource(const QString& Value) { com().setSource(Value); }
    const QString& Catalog() const { return com().Catalog(); }
    void SetCatalog(const QString& Value) { com().setCatalog(Value); }
    TDBmode DBMode() const { return com().Mode(); }
    void SetDBMode(TDBmode Value) { com().setMode(Value); }
    const QString& DBUser() const { return com().UserName(); }
    void SetDBUser(const QString& Value) { com().setUserName(Value); }
    /// The catalogue password; kept in memory only, never logged or written.
    const QString& DBPW() const { return com().Password(); }
    void SetDBPW(const QString& Value) { com().setPassword(Value); }

protected:
    TWKDBComSettings() = default;
    ~TWKDBComSettings() = default;

private:
    TWKADOCom& com() const { return *static_cast<const Owner&>(*this).DBCom; }
};
