// TKesvan::Assign: one component made a copy of another one's state.
#include "fancomp/Kesvan_Comp.h"

// Copies Source's whole state into this component, keeping this component's own connection objects
// and queries; with Unload set, the copy counts as not loaded, so RecalcLineData does nothing
// until a fan type is loaded again.
void TKesvan::Assign(const TKesvan& Source, bool Unload)
{
    // Self-copy would otherwise clear its own state before reading it.
    if (&Source == this)
        return;
    // Clear empties the curve sets and points first and points Curve at the main point's own
    // curve, so no pointer into a freed curve survives the copy.
    Clear();
    KesvanDBCom->AssignConn(Source.KesvanDBCom.get());
    // Unload still copies the type fields below; only the loaded flag is dropped.
    fDataLoaded = Unload ? false : Source.fDataLoaded;

    // Load settings, search filter, units and factors.
    fLoadOptions = Source.fLoadOptions;
    fActiveCode = Source.fActiveCode;
    SF_WhereStr = Source.SF_WhereStr;
    fFreqFilter = Source.fFreqFilter;
    fUnitSystem = Source.fUnitSystem;
    fVolSystem = Source.fVolSystem;
    fdpSystem = Source.fdpSystem;
    fVolUFact = Source.fVolUFact;
    fdpUFact = Source.fdpUFact;
    fSearchFilter.Assign(Source.fSearchFilter);
    fPressureMode = Source.fPressureMode;
    fPowerSystem = Source.fPowerSystem;
    fNoisePowerSystem = Source.fNoisePowerSystem;
    fGeoSystem = Source.fGeoSystem;
    fFanCount = Source.fFanCount;
    fVolFactor = Source.fVolFactor;
    fExtVolFactor = Source.fExtVolFactor;
    fPresFactor = Source.fPresFactor;
    fDensity = Source.fDensity;
    // The currency goes through its setter rather than a field copy, like the motor ID below.
    SetCurrencyID(Source.CurrencyID());

    // Motor and selection settings.
    fIgnoreEtaRT = Source.fIgnoreEtaRT;
    fSelectMotor = Source.fSelectMotor;
    fMotProtect = Source.fMotProtect;
    fMotSize = Source.fMotSize;
    fMotPoles = Source.fMotPoles;
    fMotBauform = Source.fMotBauform;
    fMotPower = Source.fMotPower;
    SetMotorID(Source.fMotorID);
    fBDSpeed = Source.fBDSpeed;
    fBDPower = Source.fBDPower;
    fDiscount = Source.fDiscount;
    fTolerance = Source.fTolerance;
    fSoundDistance = Source.fSoundDistance;

    // The fan type.
    fvTyp = Source.fvTyp;
    fFrequenz = Source.fFrequenz;
    fMotorID = Source.fMotorID;
    fvTypAnzeige = Source.fvTypAnzeige;
    fTypAnzeige = Source.fTypAnzeige;
    fSpg_Variante = Source.fSpg_Variante;
    farchiviert = Source.farchiviert;
    fExVentilator = Source.fExVentilator;
    fErPField = Source.fErPField;
    fVentiAustritt = Source.fVentiAustritt;
    fPhase = Source.fPhase;
    fMotorTyp = Source.fMotorTyp;
    fKurzBeschreibung = Source.fKurzBeschreibung;
    fBeschreibung = Source.fBeschreibung;
    fPDFFile = Source.fPDFFile;
    fTypCode = Source.fTypCode;
    fBetriebsanleitung = Source.fBetriebsanleitung;
    fKonformitaet = Source.fKonformitaet;
    fMainCat = Source.fMainCat;
    fSubCat = Source.fSubCat;
    fSerieID = Source.fSerieID;
    fNotification = Source.fNotification;
    fNotification_PDF = Source.fNotification_PDF;
    fNotification_Silent = Source.fNotification_Silent;
    fAufbauschema = Source.fAufbauschema;
    fAufbauPDF = Source.fAufbauPDF;
    fProduktInfo = Source.fProduktInfo;
    fRiementrieb = Source.fRiementrieb;
    fLogo = Source.fLogo;
    fMainLWA = Source.fMainLWA;
    fLOGFact = Source.fLOGFact;
    fShowLineField = Source.fShowLineField;
    fShowTecData = Source.fShowTecData;
    // Sound spectra are copied by helpers into this component's own arrays.
    CopySoundData(Source.fSoundAW, fSoundAW);
    CopySoundData(Source.fSoundNW, fSoundNW);
    gNominalData.Assign(Source.gNominalData);
    fLogScale = Source.fLogScale;
    // Each owned object takes Source's contents through its own Assign; the pointers themselves
    // stay this component's, so the copy never shares storage with Source.
    fDLDaten->Assign(*Source.fDLDaten);
    fMainOP->Assign(*Source.fMainOP);
    fSingleOP->Assign(*Source.fSingleOP);
    fOPList->Assign(*Source.fOPList);
    fLineField->Assign(*Source.fLineField);
    fFixedLF->Assign(*Source.fFixedLF);
    fInfoLF->Assign(*Source.fInfoLF);
    fNCCType = Source.fNCCType;
    CopyNCCValues(Source.fNCCValues, fNCCValues);

    // Fan-grid inputs and custom fan grids.
    fExtMaxFanCount = Source.fExtMaxFanCount;
    fRaster = Source.fRaster;
    GFreeHeight = Source.GFreeHeight;
    GFreeWidth = Source.GFreeWidth;
    GFreeLength = Source.GFreeLength;
    GminHeight = Source.GminHeight;
    GminWidth = Source.GminWidth;
    GminLength = Source.GminLength;
    GuseTopRail = Source.GuseTopRail;
    GuseBottomRail = Source.GuseBottomRail;
    GuseExtVent = Source.GuseExtVent;
    GRLTCalculation = Source.GRLTCalculation;
    GRLTFactor = Source.GRLTFactor;
    // Each of Source's custom fan grids is added again from its four inputs.
    for (int i = 0; i < Source.CustFanGrids.Count(); ++i) {
        const TCustFanGrid& g = Source.CustFanGrids.Item(i);
        CustFanGrids.Add(g.BG, g.Hori, g.Vert, g.CheckMech);
    }

    fLineKey = Source.fLineKey;
    fDefAreaKey = Source.fDefAreaKey;
    fNoiseKey = Source.fNoiseKey;
    AddFileList.Assign(Source.AddFileList);
    CustomOPEdit = Source.CustomOPEdit;
    fVarianten->Assign(*Source.fVarianten);
    fDefinedAreas->Assign(*Source.fDefinedAreas); // emptied by Clear
    // Clear keeps the found fan types and the list appends: emptied first, so that the copy holds
    // Source's hits only, never those of this component's own earlier search.
    SearchResult->ClearData();
    SearchResult->Assign(*Source.SearchResult, nullptr);
    CheckedFans->Assign(*Source.CheckedFans);
    DFResults->Assign(*Source.DFResults);

    // The curve cursor as fields; the current set and curve are this component's own.
    fCurveType = Source.fCurveType;
    // Curves must refer to this component's own set; Source's sets would be shared, and left
    // dangling when Source goes. Fixed-voltage and info map to their sets, and every other type to
    // the normal set.
    switch (fCurveType) {
    case ctFixedVoltage:
        Curves = fFixedLF.get();
        break;
    case ctInfo:
        Curves = fInfoLF.get();
        break;
    default:
        Curves = fLineField.get();
        break;
    }
    fCurveIndex = Source.fCurveIndex;
    // The curve at Source's index is taken from this component's copied set. An index outside the
    // set falls back to the main point's own curve, as after construction: index -1, or 3 in a set
    // of 3 curves, gives that curve.
    Curve = fCurveIndex >= 0 && fCurveIndex < Curves->Count() ? Curves->Items(fCurveIndex) : fMainOP->MyCurve.get();
    // The point and variant indices are copied as they stand; they refer to the copied curves and
    // variants.
    fCurvePoints = Source.fCurvePoints;
    fPointIndex = Source.fPointIndex;
    fVarIndex = Source.fVarIndex;
}
