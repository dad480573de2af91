#pragma once
// The selected motor of the component (TMotorItem), the list the component looks motors up in
// (TMotorList) and the currency record (TCurrency). The currency list (TCurrencies) and the
// catalogue loaders stand in Prices.h and Prices*.cpp.

#include "base/WKADOCom.h"
#include "base/WKDBComSettings.h"
#include "curves/ObjectList.h"
#include "fancomp/KesvanTypes.h"

#include <QString>
#include <memory>

/// One motor maker entry of the motor list.
class TMotorItem {
public:
    int DS_ID = 0; ///< record key
    int MotID = 0; ///< maker key
    QString Hersteller; ///< maker
    TPowerSystem PowerUnit = puKW;
    double Frequenz = 0.0;
    QString Caption;
    bool ExMotor = false;
    bool Release = false;
    bool StdMotor = false;

    /// Every field but DS_ID to its empty value (numbers 0, texts empty, puKW, flags false).
    void Clear();
    /// Copies every field but DS_ID.
    void Assign(const TMotorItem& Source);
};

/// Owning list of motor items with a cursor and a connection holder of its own.
class TMotorList : public TOwningCursorList<TMotorItem>, public TWKDBComSettings<TMotorList> {
public:
    /// An empty list with a disconnected holder of its own.
    TMotorList();
    ~TMotorList();

    /// Appends a new empty item and returns it.
    TMotorItem* AddItem();
    /// The first entry whose MotID equals ID (released or not); nothing when none.
    TMotorItem* FindByID(int ID) const;

    /// Appends one item per row of the motor table named by Table, in "OrderID" order. False when
    /// the connection cannot be started or Table names no table of the catalogue (the name is put
    /// into SQL only after that check). The list is not emptied first; the connection is closed
    /// afterwards. Engine errors of the statement reach the caller.
    bool LoadFromDB();

    /// The list's own connection holder (owned).
    std::unique_ptr<TWKADOCom> DBCom;

    // Connection settings, read from and written to DBCom: the table here, Provider ... DBPW
    // from TWKDBComSettings.
    const QString& Table() const { return DBCom->Table(); }
    void SetTable(const QString& Value) { DBCom->setTable(Value); }
};

/// A currency of the price columns.
class TCurrency {
public:
    int ID = 0;
    QString Code; ///< such as "EUR"
    QString Name;
    bool Release = false;
    QString Symbol;
    QString DBColumn; ///< price column of the article table
    double CalcFact = 0.0;

    void Assign(const TCurrency& Source) { *this = Source; }
};
