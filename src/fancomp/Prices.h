#pragma once
// Prices of the catalogue's articles. Prices live in columns of the article table "Artikel", one
// column per currency; the currency list (table "Currency_Data") says which column belongs to which
// currency. An article carries a unit price, a discount limit (max_Rabatt, percent) and a
// discountable flag; sale prices apply the list's discount within that limit.
//
// Prices are in the currency of the column they were read from; discounts in percent. Sale prices
// are rounded to 2 decimals with halves to even (RoundTo2). A negative price marks a price given
// on request.

#include "base/WKADOCom.h"
#include "base/WKDBComSettings.h"
#include "curves/ObjectList.h"
#include "fancomp/KesvanMotors.h"
#include "fancomp/KesvanRecords.h"

#include <QString>
#include <memory>

/// The discount rule of one article: Value unchanged when Discount is not above 0 or the article
/// is not discountable; otherwise Discount is limited to MaxDiscount and the result is
/// Value × (100 - Discount) / 100 rounded to 2 decimals.
double ApplyDiscount(double Discount, double Value, bool Discountable, double MaxDiscount);

/// The currency list of the catalogue, with a connection holder of its own.
class TCurrencies : public TOwningCursorList<TCurrency>, public TWKDBComSettings<TCurrencies> {
public:
    /// An empty list with a disconnected holder of its own.
    TCurrencies();
    ~TCurrencies();

    /// Appends a new currency (ID 0, texts empty) and returns it.
    TCurrency* AddItem();
    /// Appends one currency per row of the table named by Table, in "ID" order. Nothing is read
    /// when the connection cannot be started or Table names no table of the catalogue (the name is
    /// put into SQL only after that check). The list is not emptied first; the connection is
    /// closed afterwards. Engine errors of the statement reach the caller.
    void LoadFromDB();
    /// The first entry with that ID that is released; nullptr otherwise.
    TCurrency* FindByID(int ID) const;
    /// ID of the first entry whose Code is exactly "EUR", released or not; -1 when none.
    int GetEURID() const;
    /// FindByID(GetEURID()).
    TCurrency* GetEUR() const;

    /// The list's own connection holder (owned).
    std::unique_ptr<TWKADOCom> DBCom;

    // Connection settings, read from and written to DBCom: the table here, Provider ... DBPW
    // from TWKDBComSettings.
    const QString& Table() const { return DBCom->Table(); }
    void SetTable(const QString& Value) { DBCom->setTable(Value); }
};

/// "SELECT * FROM [<table>] " for a table of the holder's catalogue, found without regard to
/// letter case; empty when the holder has no such table. The caller has started the connection.
/// A table name from outside reaches SQL only through this check.
QString SelectAllFromCatalogueTable(TWKADOCom& Com, const QString& Table);
