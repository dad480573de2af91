// TKesvan: construction, reset and the getters that combine several members.
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/DateTime.h"

#include <QDateTime>

QString AccPicFolder;

TKesvan::TKesvan(QObject* AOwner)
    : QObject(AOwner)
    , fDLDaten(std::make_unique<TDLData>())
    , fMainOP(std::make_unique<TOperatingPoint>(true))
    , fSingleOP(std::make_unique<TOperatingPoint>(true))
    , fOPList(std::make_unique<TOperatingPoints>())
    , fLineField(std::make_unique<TKeCurves>())
    , fFixedLF(std::make_unique<TKeCurves>())
    , fInfoLF(std::make_unique<TKeCurves>())
{
    KesvanDBCom = std::make_unique<TWKADOCom>();
    TDQuery = KesvanDBCom->NewQuery();
    ArtQuery = KesvanDBCom->NewQuery();
    LFQuery = KesvanDBCom->NewQuery();
    PointsQuery = KesvanDBCom->NewQuery();
    ADOTemp = KesvanDBCom->NewQuery();
    ADOTemp2 = KesvanDBCom->NewQuery();
    SearchResult = std::make_unique<TFanList>();
    fRoundedMOP = std::make_unique<TOperatingPoint>(true);
    fRoundedSOP = std::make_unique<TOperatingPoint>(true);
    fVarianten = std::make_unique<TVarianten>(this);
    fCurrency.ID = -1;
    // The curve cursor starts on the normal set; with no curves loaded the current curve is the
    // main point's own curve (index -1).
    fCurveType = ctNormal;
    Curves = fLineField.get();
    fCurveIndex = -1;
    Curve = fMainOP->MyCurve.get();
    Clear();
}

TKesvan::~TKesvan() = default;

void TKesvan::Clear()
{
    fLineField->Clear();
    fFixedLF->Clear();
    fInfoLF->Clear();
    // The current curve must never refer to a freed curve: it becomes the main point's own.
    Curve = fMainOP->MyCurve.get();
    fDLDaten->Clear();
    fMainOP->ClearData(true);
    fSingleOP->ClearData(true);
    // The points' own curves start as those of new points: the curve parameter, type and noise
    // points a fan type loaded before left there must not reach the points of this one (the hits
    // of a search would otherwise depend on the types checked before them).
    // One new point serves as the pattern for every component and thread: it is only read.
    static const TOperatingPoint fresh(true);
    for (TOperatingPoint* point : { fMainOP.get(), fSingleOP.get() }) {
        if (point->MyCurve) {
            point->MyCurve->Assign(fresh.MyCurve.get(), false);
            point->MyCurve->CurveID = fresh.MyCurve->CurveID;
        }
    }
    if (!CustomOPEdit)
        fOPList->ClearData();
    fVarianten->ClearData();
    AddFileList.ClearData();
    // A stale index would name a variant of the next fan type (or none at all).
    fVarIndex = -1;
    ClearSoundData(fSoundAW);
    ClearSoundData(fSoundNW);
    ClearSecDataSet();
    fDataLoaded = false;
    fLineKey.clear();
    fDefAreaKey.clear();
    fNoiseKey.clear();
    fvTyp.clear();
    fFrequenz.clear();
    fMotorID = 0;
    fvTypAnzeige.clear();
    fTypAnzeige.clear();
    fSpg_Variante.clear();
    farchiviert = false;
    fExVentilator = false;
    fErPField = false;
    fVentiAustritt = 0.0;
    fPhase.clear();
    fMotorTyp.clear();
    fKurzBeschreibung.clear();
    fBeschreibung.clear();
    fPDFFile.clear();
    fTypCode.clear();
    fBetriebsanleitung.clear();
    fKonformitaet.clear();
    fMainCat = fSubCat = fSerieID = -1;
    fNotification.clear();
    fNotification_PDF.clear();
    fNotification_Silent = true;
    fAufbauschema.clear();
    fAufbauPDF.clear();
    fProduktInfo.clear();
    fRiementrieb = false;
    fLogo.clear();
    fNCCType = nctNR;
    FreeNCCValues(fNCCValues);
    fShowLineField = true;
    fShowTecData = true;
    ClearNominalData(gNominalData);
    fDefinedAreas->ClearData();
}

void TKesvan::RecalcLineData()
{
    if (!fDataLoaded)
        return;
    // In this order: the variants' air-curtain distance, curves, noise data, defined areas.
    fVarianten->SetTLSDistance(fSoundDistance);
    LoadLineField();
    LoadNoiseData();
    LoadDefinedArea();
}

bool TKesvan::HasLineField() const
{
    return fLineField->Count() > 0 || fFixedLF->Count() > 0 || fInfoLF->Count() > 0;
}

fs::TDateTime TKesvan::Add2TimeLog(const QString& /*TL_Title*/, fs::TDateTime /*Start*/) const
{
    return fs::toDateTimeNumber(QDateTime::currentDateTime());
}

TKeCurve* TKesvan::GetNomCurve(bool maxIfNotFound) const
{
    return fLineField->GetNominalCurve(maxIfNotFound, false);
}

int TKesvan::GetMaxCurveIndex() const
{
    return fLineField->GetMaxCurveIndex(false);
}

int TKesvan::CurveCount() const
{
    switch (fCurveType) {
    case ctNormal:
        return fLineField->Count();
    case ctFixedVoltage:
        return fFixedLF->Count();
    case ctInfo:
        return fInfoLF->Count();
    }
    return 0;
}

TNominalData TKesvan::GlobaleND() const
{
    TNominalData nd = gNominalData;
    nd.I1 *= fFanCount;
    nd.I2 *= fFanCount;
    nd.P1 *= fFanCount;
    nd.P2 *= fFanCount;
    return nd;
}

TVariante* TKesvan::SelVar() const
{
    if (fVarIndex < 0 || fVarIndex >= fVarianten->Count())
        return nullptr;
    return fVarianten->GetItem(fVarIndex);
}

TNominalData TKesvan::NennDaten() const
{
    if (const TVariante* v = SelVar())
        return v->fNenndaten;
    return GlobaleND();
}

TMotorDaten TKesvan::MotorDaten() const
{
    return SelMotor();
}

const TMotorDaten& TKesvan::SelMotor() const
{
    static const TMotorDaten none;
    if (const TVariante* v = SelVar())
        return v->fMotordaten;
    return none;
}
