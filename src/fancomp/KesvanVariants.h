#pragma once
// The article variants of the loaded fan type: TVariante (one article with its motor, nominal,
// air-curtain and drawing data) and TVarianten (the component's owning list with a cursor).
// This file holds the data of a variant and the list housekeeping that the component's settings
// use (fan count, paths, discount); reading the variants from the catalogue, their accessories,
// fan articles and files come with the variant loaders.

#include "curves/KeCurve.h"
#include "curves/ObjectList.h"
#include "fancomp/KesvanRecords.h"

#include <QString>
#include <memory>

class TKesvan;
class TVarianten;

class TVariante {
public:
    /// A cleared variant of the list Parent (nullptr for a variant without list): unloaded,
    /// Position -1, FanCount 1, paths empty.
    explicit TVariante(TVarianten* Parent);
    TVariante(const TVariante&) = delete;
    TVariante& operator=(const TVariante&) = delete;

    bool unloaded = true; ///< per-variant data (fans, accessories, drawing texts) not read yet
    TVarianten* fParent = nullptr;
    int Position = -1; ///< catalogue position
    int FanCount = 1; ///< fans of the arrangement
    QString ArtNr;
    QString KdArtNr;
    double Preis = 0.0;
    QString LangID;
    QString Bezeichnung;
    QString DrawingFile;
    QString StepFile, DXFFile, IFCFile, IFC_ID;
    QString CatPicture;
    QString SchaltBild;
    QString AText;
    int FestSpgTyp = 0;
    bool ApproWeight = false;
    double FanWeight = 0.0; ///< weight of the arrangement: FanCount × (FanWeightDB + motor weight)
    double FanWeightDB = 0.0; ///< catalogue weight of one fan
    QString AccBasic;
    QString AccAdd;
    QString VentID;
    bool MotInArtNo = false;
    double Laenge = 0.0, Breite = 0.0, Hoehe = 0.0;
    QString TLSType;
    TTLSData TLSDaten;
    TDrawDatas DrawDatas;
    TMotorDaten fMotordaten; ///< the variant's IEC motor
    TNominalData fNenndaten; ///< nominal data of the whole arrangement (FanCount fans)
    TNominalData fND_DB; ///< nominal data of one fan as the catalogue gives them
    std::unique_ptr<TKeCurve> ErPCurve;
    double fSumPrice = 0.0, fSumListPrice = 0.0;
    bool fCalculated = false; ///< price sums are current
    int maxOrderCount = 0;
    QString DrawingPath, WDPath;
    bool CustomMotor = false;

    /// Resets the variant: Position -1, FanCount 1, texts empty, numbers 0, unloaded true,
    /// CustomMotor false; motor, both nominal records, the curve, air-curtain and drawing data
    /// cleared. FanWeightDB, DrawingPath and WDPath keep their values.
    void Clear();
    /// fNenndaten := fND_DB with I1, I2, P1, P2 and KFactor multiplied by FanCount (voltages,
    /// speeds, pressures and temperatures stay those of one fan); FanWeight := FanCount ×
    /// (FanWeightDB + motor weight); price sums marked stale.
    void CalcFanCountData();
};

class TVarianten : public TOwningCursorList<TVariante> {
public:
    explicit TVarianten(TKesvan* Parent);

    TKesvan* fParent;

    /// Creates a variant of this list, appends it, moves the cursor to it and gives it the list's
    /// DrawingPath and WDPath.
    TVariante* AddItem();

    /// Every variant gets FanCount := n and recomputes its fan-count data.
    void SetFanCount(int n);
    double Discount() const { return fDiscount; }
    /// When x differs from the stored discount: stored, and every variant's price sums marked stale.
    void SetDiscount(double x);
    const QString& DrawingPath() const { return fDrawingPath; }
    /// Stored and copied into every variant.
    void SetDrawingPath(const QString& s);
    const QString& WDPath() const { return fWDPath; }
    /// Stored and copied into every variant.
    void SetWDPath(const QString& s);

private:
    double fDiscount = 0.0;
    QString fDrawingPath;
    QString fWDPath;
};
