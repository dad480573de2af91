#pragma once
// The selected motor of the component (TMotorItem), the list the component looks motors up in
// (TMotorList) and the currency record (TCurrency). The list's catalogue loader and the currency
// list come with the price and motor-list code.

#include "curves/ObjectList.h"
#include "fancomp/KesvanTypes.h"

#include <QString>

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

/// Owning list of motor items with a cursor.
class TMotorList : public TOwningCursorList<TMotorItem> {
public:
    /// Appends a new empty item and returns it.
    TMotorItem* AddItem();
    /// The first entry whose MotID equals ID (released or not); nothing when none.
    TMotorItem* FindByID(int ID) const;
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
