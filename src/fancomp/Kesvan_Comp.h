#pragma once
// TKesvan: the non-visual fan component. It keeps the unit system and the factors of the fan
// arrangement, the data of one loaded fan type (type row, nominal and sound data, curve sets,
// dimensionless characteristic, variants) and the operating points computed on them.
//
// The component reports failures through results and empty or default values; it shows nothing
// and never writes to the catalogue. It is used on the user-interface thread only.
//
// Units: flows and pressures of curves and points are in the selected unit system (UnitSystem)
// with the arrangement's factors applied (VolFact × FanCount, PresFact); powers in kW (or hp with
// PowerSystem puHP), speeds in 1/min, density in kg/m³, outlet area in m².

#include "base/WKADOCom.h"
#include "curves/DLData.h"
#include "curves/KeCurve.h"
#include "curves/KeCurves.h"
#include "curves/OperatingPoint.h"
#include "fancomp/KesvanMotors.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanTypes.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/DateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

/// Folder of the accessory pictures; set by the main window at start-up, put before picture names
/// by the accessory and motor loaders.
extern QString AccPicFolder;

class TKesvan : public QObject {
public:
    /// Builds the component with its defaults: metric units, static pressure, kW, A-weighted sound,
    /// mm, FanCount 1, all factors 1, NoiseDistance 4 m, Density 1.15 kg/m³, no variant selected
    /// (VarIndex -1), normal curve set with CurveIndex -1, CurvePoints 27.
    explicit TKesvan(QObject* AOwner = nullptr);
    /// Frees everything the component owns; ListOfMotors is never freed.
    ~TKesvan() override;
    TKesvan(const TKesvan&) = delete;
    TKesvan& operator=(const TKesvan&) = delete;

    // ---- identification ---------------------------------------------------------------------
    static QString Version() { return QStringLiteral("10.4.79"); }
    static QString VersionDate() { return QStringLiteral("01.06.2026"); }

    // ---- catalogue connection ------------------------------------------------------------------
    /// The connection object and the holder of the component's own catalogue connection.
    TADOConnection* MyConnection() const { return KesvanDBCom->ADOConnection(); }
    TWKADOCom* MyADOCom() const { return KesvanDBCom.get(); }
    const QString& Provider() const { return KesvanDBCom->Provider(); }
    void SetProvider(const QString& Value) { KesvanDBCom->setProvider(Value); }
    const QString& Source() const { return KesvanDBCom->Source(); }
    void SetSource(const QString& Value) { KesvanDBCom->setSource(Value); }
    const QString& Catalog() const { return KesvanDBCom->Catalog(); }
    void SetCatalog(const QString& Value) { KesvanDBCom->setCatalog(Value); }
    TDBmode DBMode() const { return KesvanDBCom->Mode(); }
    void SetDBMode(TDBmode Value) { KesvanDBCom->setMode(Value); }
    const QString& DBUser() const { return KesvanDBCom->UserName(); }
    void SetDBUser(const QString& Value) { KesvanDBCom->setUserName(Value); }
    /// The catalogue password. The component never logs, shows or writes it.
    const QString& DBPW() const { return KesvanDBCom->Password(); }
    void SetDBPW(const QString& Value) { KesvanDBCom->setPassword(Value); }
    /// Opens the connection (when closed) and the article query ArtQuery on "Artikel" in article
    /// number order, on its first row. False when the connection cannot be opened. A catalogue
    /// without a readable "Artikel" table makes the query throw fs::db::Error after its reconnect.
    bool StartKesvanConn();
    /// Closes ArtQuery and the connection.
    void StopKesvanConn();
    /// Data version and date of the catalogue (row of table "Version" with the highest "OrderPos",
    /// columns "Version" and "Datum" as text); both empty when there is no row or no connection.
    /// A connection that was open stays open.
    void GetDBVersionInfo(QString& DBVersion, QString& DBDate);
    /// The scratch query of the connection.
    TWKADOQuery* TempQuery() const { return ADOTemp; }

    // ---- reset and reload -------------------------------------------------------------------
    /// Resets all data of the loaded fan type: curve sets, dimensionless data, main and single
    /// point, OPList (unless CustomOPEdit), variants (VarIndex back to -1), sound data, type-row
    /// fields (MainCat/SubCat/SerieID -1, SilentNotification, ShowLF, ShowTD true), NCC values and
    /// nominal data. Settings (units, factors, FanCount, Density, paths, curve cursor), the series
    /// name, MainLWA, Log_Fact, LogScale and the motor item stay.
    void Clear();
    /// Reloads the loaded fan type's curves, noise data and defined areas for the current factors,
    /// units and density; does nothing while no fan type is loaded. Virtual only so that tests can
    /// count the reloads a setting causes.
    virtual void RecalcLineData();
    /// True when one of the three curve sets holds a curve.
    bool HasLineField() const;
    /// The current date and time; adds nothing to TimeLog.
    fs::TDateTime Add2TimeLog(const QString& TL_Title, fs::TDateTime Start) const;
    /// The nominal curve of the normal set (with maxIfNotFound the maximum curve when there is no
    /// nominal one); nullptr when none.
    TKeCurve* GetNomCurve(bool maxIfNotFound) const;
    /// Index of the maximum curve of the normal set, -1 when none.
    int GetMaxCurveIndex() const;

    // ---- load settings and fan-type state ----------------------------------------------------
    TLoadOptions LoadOptions() const { return fLoadOptions; }
    void SetLoadOptions(TLoadOptions Value) { fLoadOptions = Value; }
    bool DataLoaded() const { return fDataLoaded; }
    /// The release code of the variant filter.
    const QString& ActiveCode() const { return fActiveCode; }
    const QString& FixedActiveCode() const { return fActiveCode; }
    void SetFixedActiveCode(const QString& Value) { fActiveCode = Value; }
    const TSearchFilter& SearchFilter() const { return fSearchFilter; }

    // ---- nominal and motor data ---------------------------------------------------------------
    /// The fan type's nominal data with I1, I2, P1, P2 multiplied by FanCount.
    TNominalData GlobaleND() const;
    /// The selected variant's nominal data (already those of the whole arrangement); GlobaleND
    /// when no valid variant is selected.
    TNominalData NennDaten() const;
    /// The selected variant's motor data; a cleared record when no valid variant is selected.
    TMotorDaten MotorDaten() const;
    /// The selected motor's maker key (the motor item's MotID).
    int MotorID() const { return fMotItem.MotID; }
    /// The motor item is cleared and gets MotID := Value; with a ListOfMotors that knows a motor
    /// of that ID (Value != 0) the item becomes a copy of it and PowerSystem follows its power unit.
    void SetMotorID(int Value);

    // ---- unit systems ---------------------------------------------------------------------------
    TUnitSystem UnitSystem() const { return fUnitSystem; }
    /// Sets the flow and pressure units and their factors to m³/h and Pa; an unknown value changes
    /// nothing. Nothing is reloaded: callers with a loaded fan call RecalcLineData.
    void SetUnitSystem(TUnitSystem Value);
    TVolSystem VolSystem() const { return fVolSystem; }
    TdpSystem DpSystem() const { return fdpSystem; }
    /// Factor from the selected flow unit to m³/h.
    double VolUFact() const { return fVolUFact; }
    /// Factor from the selected pressure unit to Pa.
    double DpUFact() const { return fdpUFact; }
    TEffRating EffRating() const { return fEffRating; }
    void SetEffRating(TEffRating Value) { fEffRating = Value; }
    TPowerSystem PowerSystem() const { return fPowerSystem; }
    void SetPowerSystem(TPowerSystem Value) { fPowerSystem = Value; }
    TNoisePowerSystem NoiseSystem() const { return fNoisePowerSystem; }
    void SetNoiseSystem(TNoisePowerSystem Value) { fNoisePowerSystem = Value; }
    TPressureMode PressureMode() const { return fPressureMode; }
    void SetPressureMode(TPressureMode Value) { fPressureMode = Value; }
    TGeoSystem GeoSystem() const { return fGeoSystem; }
    void SetGeoSystem(TGeoSystem Value) { fGeoSystem = Value; }

    // ---- arrangement factors and air -----------------------------------------------------------
    /// Air density in kg/m³. Writing does not recalculate: callers call RecalcLineData.
    double Density() const { return fDensity; }
    void SetDensity(double Value) { fDensity = Value; }
    /// External volume factor; the curves carry VolFact × FanCount.
    double VolFact() const { return fExtVolFactor; }
    /// A value <= 0 or NaN becomes 1; then the volume factor is recomputed and RecalcLineData runs.
    void SetVolFact(double Value);
    double PresFact() const { return fPresFactor; }
    /// A value <= 0 or NaN becomes 1; then RecalcLineData runs.
    void SetPresFact(double Value);
    int FanCount() const { return fFanCount; }
    /// A value <= 0 becomes 1; an unchanged count does nothing. Otherwise the variants get the
    /// count (unless maxFanCount is set), the volume factor is recomputed and RecalcLineData runs.
    void SetFanCount(int Value);
    /// Volume factor of all curves: VolFact × FanCount.
    double VolFactor() const { return fVolFactor; }
    /// Distance of the sound pressure values in m.
    double NoiseDistance() const { return fSoundDistance; }

    // ---- operating point entry --------------------------------------------------------------
    double OPVol() const { return fMainOP->sVol; }
    void SetOPVol(double Value) { fMainOP->sVol = Value; }
    double OPdp() const { return fMainOP->sdp; }
    void SetOPdp(double Value) { fMainOP->sdp = Value; }
    int OPSpeed() const { return fMainOP->sSpeed; }
    void SetOPSpeed(int Value) { fMainOP->sSpeed = Value; }
    TOperatingPoint& MainOP() const { return *fMainOP; }
    TOperatingPoint& SingleOP() const { return *fSingleOP; }
    TOperatingPoints& OPList() const { return *fOPList; }
    /// OPList becomes a copy of Value's points.
    void SetOPList(const TOperatingPoints& Value) { fOPList->Assign(Value); }

    // ---- selection settings ------------------------------------------------------------------
    bool SelectMotor() const { return fSelectMotor; }
    void SetSelectMotor(bool Value) { fSelectMotor = Value; }
    const QString& MotProt() const { return fMotProtect; }
    void SetMotProt(const QString& Value) { fMotProtect = Value; }
    const QString& MotSize() const { return fMotSize; }
    void SetMotSize(const QString& Value) { fMotSize = Value; }
    const QString& MotPoles() const { return fMotPoles; }
    void SetMotPoles(const QString& Value) { fMotPoles = Value; }
    const QString& MotBauform() const { return fMotBauform; }
    void SetMotBauform(const QString& Value) { fMotBauform = Value; }
    double MotPower() const { return fMotPower; }
    void SetMotPower(double Value) { fMotPower = Value; }
    const QString& VoltageVariant() const { return fSpg_Variante; }
    void SetVoltageVariant(const QString& Value) { fSpg_Variante = Value; }
    const TToleranz& Tolerances() const { return fTolerance; }
    void SetTolerances(const TToleranz& Value) { fTolerance = Value; }
    bool IgnoreEtaRT() const { return fIgnoreEtaRT; }
    void SetIgnoreEtaRT(bool Value) { fIgnoreEtaRT = Value; }
    /// Belt-drive speed (1/min) and power (kW) given by the caller.
    double BDSpeed() const { return fBDSpeed; }
    void SetBDSpeed(double Value) { fBDSpeed = Value; }
    double BDPower() const { return fBDPower; }
    void SetBDPower(double Value) { fBDPower = Value; }
    /// Text that replaces the word PREFIX in the variants' file names.
    const QString& DataPrefix() const { return fDataPrefix; }
    void SetDataPrefix(const QString& Value) { fDataPrefix = Value; }
    /// Categories excluded from the search (";"-separated).
    const QString& ExcludedCats() const { return fExcludedCats; }
    /// Stores the text without one leading ";".
    void SetExcludedCats(const QString& Value);
    /// Discount in %.
    double Discount() const { return fDiscount; }
    /// An unchanged value does nothing; otherwise stored (above 100 as 100) and handed to the
    /// variants. NaN is ignored.
    void SetDiscount(double Value);
    const QString& DrawingPath() const { return fDrawingPath; }
    /// Stores the folder and hands it to the variants.
    void SetDrawingPath(const QString& Value);
    const QString& WDPath() const { return fWDPath; }
    void SetWDPath(const QString& Value);

    // ---- fan-grid inputs -----------------------------------------------------------------------
    double FreeHeight() const { return GFreeHeight; }
    void SetFreeHeight(double Value) { GFreeHeight = Value; }
    double FreeWidth() const { return GFreeWidth; }
    void SetFreeWidth(double Value) { GFreeWidth = Value; }
    double FreeLength() const { return GFreeLength; }
    void SetFreeLength(double Value) { GFreeLength = Value; }
    double minHeight() const { return GminHeight; }
    void SetminHeight(double Value) { GminHeight = Value; }
    double minWidth() const { return GminWidth; }
    void SetminWidth(double Value) { GminWidth = Value; }
    double minLength() const { return GminLength; }
    void SetminLength(double Value) { GminLength = Value; }
    bool useTopRail() const { return GuseTopRail; }
    void SetuseTopRail(bool Value) { GuseTopRail = Value; }
    bool useBottomRail() const { return GuseBottomRail; }
    void SetuseBottomRail(bool Value) { GuseBottomRail = Value; }
    bool useExtVentilation() const { return GuseExtVent; }
    void SetuseExtVentilation(bool Value) { GuseExtVent = Value; }
    bool useRLTCalculation() const { return GRLTCalculation; }
    void SetuseRLTCalculation(bool Value) { GRLTCalculation = Value; }
    double usedRLTFactor() const { return GRLTFactor; }
    void SetusedRLTFactor(double Value) { GRLTFactor = Value; }
    /// Fixed fan count of a fan grid (0 = none).
    int maxFanCount() const { return fExtMaxFanCount; }
    void SetmaxFanCount(int Value) { fExtMaxFanCount = Value; }
    /// Fan-grid raster: horizontal count, "x", vertical count.
    const QString& Raster() const { return fRaster; }
    void SetRaster(const QString& Value) { fRaster = Value; }

    // ---- the loaded fan type ---------------------------------------------------------------------
    double Log_Fact() const { return fLOGFact; }
    const QString& Typename() const { return fvTypAnzeige; }
    const QString& vTyp() const { return fvTyp; }
    const QString& Frequenz() const { return fFrequenz; }
    const QString& TypAnzeige() const { return fTypAnzeige; }
    const QString& Phase() const { return fPhase; }
    /// "EC", "IEC" or another motor type text.
    const QString& MotorTyp() const { return fMotorTyp; }
    const QString& SerieName() const { return fSerieName; }
    const QString& MainLWA() const { return fMainLWA; }
    const QString& Logo() const { return fLogo; }
    const QString& Kurzbeschreibung() const { return fKurzBeschreibung; }
    const QString& Beschreibung() const { return fBeschreibung; }
    const QString& PDFFile() const { return fPDFFile; }
    const QString& TypCode() const { return fTypCode; }
    const QString& Betriebsanleitung() const { return fBetriebsanleitung; }
    const QString& Konformitaet() const { return fKonformitaet; }
    const QString& Aufbauschema() const { return fAufbauschema; }
    const QString& AufbauschemaPDF() const { return fAufbauPDF; }
    const QString& ProduktInfo() const { return fProduktInfo; }
    const QString& Notification() const { return fNotification; }
    const QString& PDFNotification() const { return fNotification_PDF; }
    bool SilentNotification() const { return fNotification_Silent; }
    bool archiviert() const { return farchiviert; }
    bool ErPField() const { return fErPField; }
    bool Riementrieb() const { return fRiementrieb; }
    bool LogScale() const { return fLogScale; }
    bool EX() const { return fExVentilator; }
    /// Outlet area in m².
    double VentiAustritt() const { return fVentiAustritt; }
    int MainCat() const { return fMainCat; }
    int SubCat() const { return fSubCat; }
    int SerieID() const { return fSerieID; }
    TDLData& DLDaten() const { return *fDLDaten; }
    TNCCType NCCType() const { return fNCCType; }
    const TNCCValues& NCCValues() const { return fNCCValues; }
    bool ShowLF() const { return fShowLineField; }
    bool ShowTD() const { return fShowTecData; }

    // ---- currency ------------------------------------------------------------------------------
    /// ID of the current currency (-1: none).
    int CurrencyID() const { return fCurrency.ID; }
    /// Symbol and price column of the current currency.
    const QString& GCS() const { return fCurrency.Symbol; }
    const QString& GCC() const { return fCurrency.DBColumn; }

    // ---- curve cursor ----------------------------------------------------------------------------
    TCurveType CurveType() const { return fCurveType; }
    int CurveIndex() const { return fCurveIndex; }
    /// Curves of the set chosen by CurveType (0 for an unknown type).
    int CurveCount() const;
    int CurvePoints() const { return fCurvePoints; }
    void SetCurvePoints(int Value) { fCurvePoints = Value; }
    int PointIndex() const { return fPointIndex; }
    void SetPointIndex(int Value) { fPointIndex = Value; }
    /// The current curve (the main point's own curve while CurveIndex is -1).
    TKeCurve* CurCurve() const { return Curve; }
    TKeCurves& LineField() const { return *fLineField; }
    TKeCurves& FixedLF() const { return *fFixedLF; }
    TKeCurves& InfoLF() const { return *fInfoLF; }

    // ---- variant selection -----------------------------------------------------------------------
    int VarIndex() const { return fVarIndex; }
    /// Selects the variant at Value. An empty list or a negative Value gives -1 (no variant). An
    /// index beyond the list stores nothing and returns false. When the chosen variant has another
    /// fan count, the component takes it and reloads the curves; for a fan with an IEC motor the
    /// curves are reloaded on every write (they depend on the selected motor).
    /// Returns true unless Value was a non-negative index that names no variant.
    bool SetVarIndex(int Value);
    /// The variant at VarIndex; nullptr when VarIndex names no variant of the list.
    TVariante* SelVar() const;

    // ---- derived values at a point (flow, pressure in the selected units) ------------------------
    /// V in the selected flow unit (V / VolUFact).
    double VolToUnit(double V) const;
    /// p in the selected pressure unit (p / DpUFact).
    double DpToUnit(double p) const;
    /// System-parabola coefficient k (Pa per (m³/h)²) in the selected units; 0 when not computable.
    double ParabolaCoefToUnit(double k) const;
    /// Outlet velocity of flow V through VentiAustritt: m/s, or ft/s for cfm; 0 without an area.
    double OutletVelocity(double V) const;
    /// "ft/s" for cfm, else "m/s".
    QString VelocityUnit() const;
    /// Differential pressure at the inlet nozzle for the flow V of the arrangement, in Pa (or inWG
    /// for the inWG pressure unit); 0 without a nozzle factor.
    double NozzlePressure(double V) const;
    /// Dynamic pressure at the outlet for the arrangement's flow V (the flow of one fan is
    /// V / VolFactor), in the selected pressure unit; 0 for V = 0 or without an area.
    double DynPressure(double V) const;
    /// DynPressure(V) × x; 0 when V = 0, x = 0 or DynPressure(V) <= 0.
    double DynPressureTimes(double V, double x) const;
    /// x scaled from the density rhoRef to Density; x unchanged when either density is <= 0.
    double DensityScale(double rhoRef, double x) const;
    /// x scaled from Density back to rhoRef; x unchanged when either density is <= 0.
    double DensityUnscale(double rhoRef, double x) const;
    /// Fan efficiency in % from flow V, pressure p and power P (kW); 0 when above 100 % or not
    /// computable (no power).
    double FanEfficiency(double V, double p, double P) const;
    /// Specific fan power in W per m³/s; 0 for a zero flow.
    double SpecificFanPower(double V, double P) const;
    /// Belt transmission efficiency (fraction) for the arrangement's power P (kW): 0.89 up to 1 kW
    /// a fan, 0.96 from 5 kW a fan, linear between.
    double BeltDriveEfficiency(double P) const;
    /// Motor efficiency at power P (kW) from the motor's polynomial in log10(P); 0 for P <= 0 or a
    /// result above 100.
    double MotorEfficiency(double P) const;
    /// The same polynomial for a power in the selected power unit (hp is converted to kW first);
    /// 0 for P <= 0.
    double MotorEfficiencyHP(double P) const;
    /// Control value (voltage or frequency) that gives speed n (1/min) at the point OP; 0 for
    /// n <= 0. For an IEC motor on a frequency converter the slip at OP's shaft power is taken into
    /// account. A ControlTyp ctUnknown of an IEC fan is changed to ctFUFreq in the fan type's
    /// nominal data.
    double ControlAtOP(double n, const TOperatingPoint& OP);
    /// Permissible medium temperature (°C) of an EC fan at power P (kW); 0 for other fans.
    double MaxMediumTempAtOP(double P) const;

    // ---- public members --------------------------------------------------------------------------
    TWKADOQuery* ArtQuery = nullptr; ///< the article table, open while the connection is open
    std::unique_ptr<TFanList> SearchResult; ///< fan types found by the search
    std::unique_ptr<TVarianten> fVarianten; ///< variants of the loaded fan type
    bool CustomOPEdit = false; ///< OPList was edited by the caller; loads and Clear keep it
    TMotorList* ListOfMotors = nullptr; ///< motor list; not owned, nullptr unless assigned
    QStringList TimeLog; ///< nothing in the program fills or reads it

protected:
    TWKADOQuery* TDQuery = nullptr; ///< the type row
    TWKADOQuery* LFQuery = nullptr; ///< curves
    TWKADOQuery* ADOTemp = nullptr; ///< scratch
    TWKADOQuery* ADOTemp2 = nullptr;
    TKeCurve* Curve = nullptr; ///< the current curve
    TKeCurves* Curves = nullptr; ///< the current curve set
    TLoadOptions fLoadOptions = loAll;
    std::unique_ptr<TOperatingPoint> fRoundedMOP;
    std::unique_ptr<TOperatingPoint> fRoundedSOP;
    bool fOwnCurrencies = false;

private:
    friend struct TKesvanTestAccess;

    /// The component's connection holder; it owns the queries above.
    std::unique_ptr<TWKADOCom> KesvanDBCom;

    bool fDataLoaded = false;
    QString fActiveCode;
    QString SF_WhereStr;
    QString fFreqFilter;
    TVolSystem fVolSystem = vs_m3h;
    TdpSystem fdpSystem = dp_Pa;
    double fVolUFact = 1.0;
    double fdpUFact = 1.0;
    TSearchFilter fSearchFilter;
    TUnitSystem fUnitSystem = usMetric;
    TPressureMode fPressureMode = pmStatic;
    TPowerSystem fPowerSystem = puKW;
    TNoisePowerSystem fNoisePowerSystem = nps_AW;
    TGeoSystem fGeoSystem = gsmm;
    TEffRating fEffRating = efErP;
    int fFanCount = 1;
    double fVolFactor = 1.0;
    double fExtVolFactor = 1.0;
    double fPresFactor = 1.0;
    double fDensity = 1.15;
    TCurrency fCurrency;
    bool fIgnoreEtaRT = false;
    bool fSelectMotor = false;
    QString fMotProtect, fMotSize, fMotPoles, fMotBauform;
    double fMotPower = 0.0;
    TMotorItem fMotItem;
    double fBDSpeed = 0.0;
    double fBDPower = 0.0;
    QString fDataPrefix;
    double fDiscount = 0.0;
    TToleranz fTolerance;
    double fSoundDistance = 4.0;
    TCurveType fCurveType = ctNormal;
    int fCurveIndex = -1;
    int fCurvePoints = 27;
    int fPointIndex = 0;
    int fVarIndex = -1;
    QString fExcludedCats;
    QString fDrawingPath, fWDPath;
    // Type row of the loaded fan type.
    QString fvTyp;
    QString fFrequenz;
    int fMotorID = 0;
    QString fvTypAnzeige, fTypAnzeige;
    QString fSpg_Variante;
    bool farchiviert = false;
    bool fExVentilator = false;
    bool fErPField = false;
    double fVentiAustritt = 0.0;
    QString fPhase, fMotorTyp;
    QString fKurzBeschreibung, fBeschreibung;
    QString fPDFFile, fTypCode, fBetriebsanleitung, fKonformitaet;
    int fMainCat = -1, fSubCat = -1, fSerieID = -1;
    QString fSerieName;
    QString fNotification, fNotification_PDF;
    bool fNotification_Silent = true;
    QString fAufbauschema, fAufbauPDF;
    QString fProduktInfo;
    bool fRiementrieb = false;
    QString fLogo;
    QString fMainLWA;
    double fLOGFact = 0.0;
    TSoundData fSoundAW, fSoundNW;
    TNominalData gNominalData;
    bool fLogScale = false;
    std::unique_ptr<TDLData> fDLDaten;
    TNCCType fNCCType = nctNR;
    TNCCValues fNCCValues;
    std::unique_ptr<TOperatingPoint> fMainOP, fSingleOP;
    std::unique_ptr<TOperatingPoints> fOPList;
    std::unique_ptr<TKeCurves> fLineField, fFixedLF, fInfoLF;
    bool fShowLineField = true, fShowTecData = true;
    int fExtMaxFanCount = 0;
    QString fRaster;
    double GFreeHeight = 0.0, GFreeWidth = 0.0, GFreeLength = 0.0;
    double GminHeight = 0.0, GminWidth = 0.0, GminLength = 0.0;
    bool GuseTopRail = false, GuseBottomRail = false, GuseExtVent = false, GRLTCalculation = false;
    double GRLTFactor = 0.0;
    QString fLineKey, fDefAreaKey, fNoiseKey;
};
