#pragma once
// Hits of the selection search's second step: one variant of a found fan type computed at the
// duty point, with its operating points, nominal and motor data (TCheckedFan), and the
// component's owning list of them (TCheckedFans).

#include "curves/ObjectList.h"
#include "curves/OperatingPoint.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanTypes.h"

#include <QString>
#include <memory>

class TCheckedFan {
public:
    /// A cleared hit with its three operating points (each with its own curve).
    TCheckedFan();
    TCheckedFan(const TCheckedFan&) = delete;
    TCheckedFan& operator=(const TCheckedFan&) = delete;

    QString ArtNr; ///< variant article number
    int VarIndex = -1; ///< index of the variant; -1 when cleared
    TProcessOPResult Result = popNotReached;
    QString Series; ///< series name of the fan type
    int MainCat = 0, SubCat = 0, SeriesID = 0, MotorID = 0;
    QString CatPic, FanType, Caption, LangID, DrawingFile, FanTitle, Frequency, Motortyp, Phase, Voltage;
    int ERPState = 2; ///< ErP state; 2 when cleared
    int EffGrade = 0; ///< efficiency grade
    bool ExFan = false, Archived = false;
    double Height = 0.0, Width = 0.0, Length = 0.0; ///< no routine fills them
    std::unique_ptr<TOperatingPoint> OPDaten; ///< the main point (owned)
    std::unique_ptr<TOperatingPoint> SOPDaten; ///< the point of one fan (owned)
    std::unique_ptr<TOperatingPoint> rOPDaten; ///< the rounded main point (owned)
    QString ShortDes; ///< short description of the fan type
    TMotorDaten MotData;
    TNominalData NominalData;
    double FanPrice = 0.0, RTPrice = 0.0; ///< fan price and belt-drive set price
    double Section = 0.0; ///< outlet area of the fan type, m²
    QString AccBasic, AccAdd, VentList; ///< accessory and fan-list keys of the variant
    int maxOrderCount = 0;

    /// Every field to its cleared value: texts empty, numbers 0, VarIndex -1, Result
    /// popNotReached, ERPState 2, the points, motor and nominal data cleared.
    void ClearFan();
    /// Copies every field but VarIndex; the operating points as copies.
    void Assign(const TCheckedFan& Source);
};

/// Owning list of computed hits with a cursor.
class TCheckedFans : public TOwningCursorList<TCheckedFan> {
public:
    /// Appends a cleared hit and returns it.
    TCheckedFan* AddItem();
    /// Appends Hit (taken over) and returns it.
    TCheckedFan* AddItem(std::unique_ptr<TCheckedFan> Hit) { return Append(std::move(Hit)); }
    /// Empties the list and appends a copy (TCheckedFan::Assign) of every hit of Source.
    void Assign(const TCheckedFans& Source);
};
