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
#include "fancomp/KesvanErP.h"
#include "fancomp/KeptCurves.h"
#include "fancomp/KeptTables.h"
#include "fancomp/DefAreas.h"
#include "fancomp/FanGrid.h"
#include "fancomp/KesvanMotors.h"
#include "fancomp/KesvanNoise.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanSecondDS.h"
#include "fancomp/KesvanTypes.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/NoisePlacement.h"
#include "fancomp/ArticleSearch.h"
#include "fancomp/FanSearchChecked.h"
#include "fancomp/ListOfFans.h"
#include "fancomp/Prices.h"
#include "platform/core/DateTime.h"

#include <QObject>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fs::catalogue {
template <class Row>
class TKeyedPoints;
}

namespace catexport {
struct SeriesRow;
struct FanRow;
struct GridRow;
struct ErPRow;
class CategoryTranslator;
}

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
    /// Makes this component a copy of Source's state (KesvanAssign.cpp): after Clear, the
    /// connection settings, load settings, search filter and WHERE text, units, factors, motor and
    /// selection settings, curve cursor, the loaded fan type (type row, sound and nominal data,
    /// dimensionless data, points, curve sets, NCC values, keys, files, variants, defined areas),
    /// the fan-grid inputs and the search results (SearchResult, CheckedFans, DFResults), all as deep
    /// copies. With Unload DataLoaded is false afterwards. The currency follows Source's only when
    /// this component has a currency list that holds it. Not copied: the series name, ExcludedCats,
    /// DrawingPath, WDPath, DataPrefix, the second data set (left cleared), TimeLog, ListOfMotors,
    /// Currencies. Nothing happens when Source is this component.
    void Assign(const TKesvan& Source, bool Unload);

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
    /// curves are reloaded on every write (they depend on the selected motor). The first selection
    /// of a variant reads its fan articles, accessories and drawing texts (not with LoadOptions
    /// loVariants).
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

    // ---- energy ratings, loading a fan type, second data set -----------------------------------
    /// FEI after AMCA 208 at the point: FEPref from the point's flow and pressure (total pressure
    /// for ErP categories 2, 4, 7, else static), FEPact from the point's power P, or for an
    /// IEC-motor fan from the shaft power HiAct (kW) through the belt transmission (when belt
    /// driven) and the motor's efficiency. FEI := FEPref / FEPact; FEI and FEPact are 0 when there
    /// is no actual power (HiAct or P <= 0), FEPref is 0 when the reference power is not positive.
    void CalcFE_Values(TOperatingPoint& myOP, double HiAct) const;
    /// NCC target efficiency (%) at the point: for a pressure up to 200 Pa (0.13·ln p − 0.3)·100,
    /// above it (A·ln P − B + N)·X of the first NCC row (minPower descending) with minPower <= P.
    /// 0 for a pressure <= 0, a power <= 0 or no matching row.
    void CalcNCCEfficiency(TOperatingPoint& OP) const;
    /// 0: the fan type has no NCC category; 1: the main point reaches its NCC target (total
    /// efficiency for belt drives, static otherwise); 2: it falls short.
    int NCCResult() const;
    /// Loads the fan type with these keys: type row, NCC values, nominal data, dimensionless data,
    /// additional files, variants and (LoadOptions loAll) curves, noise, defined areas and the
    /// standard operating points; then the second data set. An empty vFreq leaves the frequency
    /// out of the condition. DataLoaded tells whether the row was found. A connection that was
    /// closed is closed again; an open one stays open. A database error (a table or column the
    /// statements name is missing, a damaged file) leaves the component cleared and reaches the
    /// caller; a catalogue that cannot be opened loads nothing and says why in LoadError.
    void LoadData(const QString& vTyp, const QString& vFreq, int MotID);
    /// LoadData for the selection search's check (CheckFans), which gives the same hits after
    /// either: the additional documents, the second data set and the standard point list are not
    /// read, nor the curves and sound data of an IEC-motor fan without belt drive, which the check
    /// builds for every variant. Not for showing the fan type.
    void LoadDataForCheck(const QString& vTyp, const QString& vFreq, int MotID);
    /// LoadDataForCheck of MyFan's type for CheckFans at a duty (the arguments as there). A fan
    /// type whose hits are decided on its curves alone (neither an IEC motor nor a belt drive) is
    /// loaded in two steps: first the curves and defined areas, on which the operating point of
    /// the duty is computed as CheckFans computes it; when that point is not reached or not
    /// allowed, no variant can be a hit and the variants and sound data are not read. Returns
    /// false then: the fan type is loaded only in part and serves for nothing but the next load.
    /// True when the type is loaded as LoadDataForCheck loads it (check it with CheckFans).
    /// With Keep, a type loaded in two steps also gives the points of its normal curves there, as
    /// the catalogue holds them (Keep stays empty for any other type; see KeptCurvesAtDuty).
    bool LoadDataForCheckAt(TFanListItem& MyFan, double vol, double dp, double dpdyn_Fact, bool WithMLose,
        std::optional<TKeptCurves>* Keep = nullptr);
    /// What Kept, the curves of MyFan's type as a two-step LoadDataForCheckAt or CheckedCharacteristic
    /// gave them, tell of the duty (the arguments as for LoadDataForCheckAt), computed on the
    /// curves exactly as CheckFans computes the point: kdaMissed when the duty lies above the top
    /// curve or below the lowest one (for an IEC motor: needs a speed outside the
    /// characteristic's range), kdaWithinCurves otherwise. kdaUnknown whenever the current settings
    /// leave any doubt (tolerances, total pressure, fixed-voltage curves, additions to the duty's
    /// pressure, not all curves loaded, a fan that is not of the kept kind).
    TKeptDutyAnswer KeptCurvesAtDuty(const TKeptCurves& Kept, const TFanListItem& MyFan, double vol, double dp,
        double dpdyn_Fact, bool WithMLose) const;
    /// After CheckFans of a fan type with an IEC motor (with or without belt drive and variants,
    /// all curves loaded): its dimensionless characteristic and the speed range the check computes
    /// every variant's point with, for KeptCurvesAtDuty. Nothing for any other type.
    std::optional<TKeptCurves> CheckedCharacteristic() const;
    /// Fills the fan type's nominal data from the current type row.
    void LoadGlobalNominalData();
    /// Refills the NCC value list for the fan type's NCC category (minPower descending).
    void LoadNCCValues();
    /// Reads the air-curtain data and steps of the variant's TLSType on Query (nothing when the
    /// type is empty or OnlyVariants); the steps are replaced, not appended to.
    void LoadTLSData(TWKADOQuery& Query, bool OnlyVariants, TVariante& Variant);
    /// CalcNominalErP of every variant in list order, when a fan type with an IEC motor is loaded.
    void RecalcTecData();
    /// Appends the fan type's additional documents ("ZusatzDL", then "ZusatzDL2" of the type row).
    void LoadAddFiles();
    TAddFileList AddFileList; ///< additional documents of the loaded fan type
    /// The ErP rating rows of one category in ascending UpTo_KW (read on the scratch query).
    std::vector<TErPValue> ReadErPValues(int ErPType);
    /// Keeps (Keep) or stops keeping the catalogue rows that many fan types share (TKeptTables):
    /// kept, each key is read once and served from memory until the next call. For a run of type
    /// loads over a catalogue that does not change meanwhile, such as the selection search's
    /// check; what was kept is dropped either way.
    void KeepSharedTables(bool Keep);
    /// The rows kept by KeepSharedTables; nullptr while none are kept.
    TKeptTables* KeptTables() const { return fKeptTables.get(); }
    /// A load by LoadDataForCheck is running (its variants skip what no hit carries).
    bool LoadingForCheck() const { return fLoadForCheck; }
    /// Loads the row named by SecDataSet's vTyp, Frequenz and MotorID (nothing unless both texts
    /// are set and MotorID >= 0): texts, nominal data, dimensionless data, curves, sound data.
    void LoadSecondDataSet();
    /// Fills SecDataSet's nominal data from the current type row (as LoadGlobalNominalData).
    void LoadSDSNominalData();
    /// Loads the fan type with the type key vTyp within the search filter (SF_WhereStr, or every
    /// row of the key without a filter; the first row counts): as LoadData(vTyp, vFreq, MotID)
    /// without frequency and motor condition, without the belt drive's data prefix and without the
    /// standard operating points. Failures as with LoadData(vTyp, vFreq, MotID): a database error
    /// leaves the component cleared and reaches the caller; no row or a catalogue that cannot be
    /// opened loads nothing and says why in LoadError.
    void LoadData(const QString& vTyp);
    /// The same for the curves of one variant: no variant is read (LoadFromDB(myVarIndex)), and the
    /// curves, sound data and defined areas are loaded whatever LoadOptions says.
    void LoadData4LineField(const QString& vType, int myVarIndex);
    /// SecDataSet's dimensionless characteristic under Key (LineField of the connected row); only
    /// for a second data set with an IEC motor (MotorID > 0, MotorTyp "IEC"), else it stays clear.
    void LoadSDSDLDaten(const QString& Key);
    /// Clears SecDataSet's NomCurves and FixCurves and builds them: for an IEC second data set
    /// one curve by the fan laws from its characteristic with the selected motor (the nominal-speed
    /// curve with a copy in FixCurves, or without a nominal speed or with a belt drive the first
    /// speed line); otherwise the catalogue curves under Key (nominal and type-3 curves of normal
    /// voltage into NomCurves, fixed-voltage curves into FixCurves) with LogScale and VoltAtNC.
    void LoadSDSLineField(const QString& Key);
    /// SecDataSet's defined areas under Key (emptied first).
    void LoadSDSDefinedArea(const QString& Key);
    /// FEI, FEPact and FEPref (AMCA 208, as CalcFE_Values) at the curve cursor's point: its flow,
    /// total pressure (ErP categories 2, 4, 7) or static pressure, input power, and for an
    /// IEC-motor fan its shaft power.
    void FEValuesAtPoint(double& FEI, double& FEPact, double& FEPref) const;
    double FEI() const;
    double FEPAct() const;
    double FEPref() const;
    /// Puts the outline of the normal curves' region with FEI >= Value (read at 200 intervals,
    /// points outside the permitted areas passed over) into the defined area marked "FEI_FIELD"
    /// (made when missing: a free field, drawn only), labelled "FEI>=" + Value. Nothing for 0.
    /// The cursor is left on the normal set's last curve and point read.
    void GenerateFEIField(double Value);
    /// Removes the first defined area marked "FEI_FIELD".
    void DeleteFEIField();
    /// The points of largest flow (VolAF, Voldp) and of largest pressure (DPAF, DPdp) of the region
    /// with FEI >= x4FEI (read at 500 intervals; a later point wins a tie). The outputs are left
    /// unchanged for 0 or an empty region. The cursor moves as with GenerateFEIField.
    void GetmaxFEIData(double x4FEI, double& VolAF, double& Voldp, double& DPAF, double& DPdp);
    /// Why the last load (any form of LoadData, LoadData4LineField) loaded no fan type without
    /// raising: the catalogue could not be opened
    /// (the engine's message, naming the file and the cause, never the password) or no row has the
    /// keys. Empty after a load that found its row and after one that raised.
    const QString& LoadError() const { return fLoadError; }

private:
    /// Reads the type-row columns of the current row of TDQuery into the component.
    void ReadTypeRow();
    /// The loaders that follow the type row and the nominal data (dimensionless data, additional
    /// files, variants and, with loAll, curves, noise, areas and the standard points).
    void LoadTypeData();
    /// The second data set's dimensionless data, curves, sound data and defined areas.
    void LoadSDSCurveData(const QString& LineKey, const QString& NoiseKey, const QString& AreaKey);
    /// The offered loads by type key (ForLineField: LoadData4LineField with VarIndex).
    void LoadDataByTypeKey(const QString& vTyp, bool ForLineField, int VarIndex);
    /// The frame every load form runs in: clears the component, opens the connection when it is
    /// closed (LoadError names the cause when it cannot be opened), reads the first type row of
    /// Condition and calls ReadRow on it (LoadError := NotFound without a row), then loads the
    /// second data set. The connection is left as it was found; a database error clears the
    /// component again and goes on to the caller.
    void RunTypeLoad(const QString& Condition, const QVariantList& Values, const QString& NotFound, const std::function<void()>& ReadRow);
    /// The second data set's fan-law curve and its catalogue curves (LoadSDSLineField).
    void BuildSDSDLCurve();
    void LoadSDSCatalogueCurves(const QString& Key);
    /// The second data set's catalogue curves from statements over heads and points together (of
    /// the fixed-voltage set only, without Nominal); for heads LoadSDSCatalogueCurves cannot
    /// match to their points by a unique whole ID.
    void LoadJoinedSDSCatalogueCurves(const QString& Key, bool Nominal = true);
    /// FEI values after AMCA 208 for a flow Vol and the pressure p of the rating (Total: the
    /// total pressure), the input power P and the shaft power HiAct (kW; IEC motors).
    struct TFEValues {
        double FEI = 0.0;
        double FEPact = 0.0;
        double FEPref = 0.0;
    };
    TFEValues FEValuesFor(bool Total, double Vol, double p, double P, double HiAct) const;
    /// Collects the outline of the normal curves' region with FEI >= Limit into Area, read at
    /// Points intervals (CurvePoints restored afterwards).
    void CollectFEIOutline(double Limit, int Points, TDefArea& Area);
    QString fLoadError; ///< see LoadError
    bool fLoadForCheck = false; ///< a load by LoadDataForCheck is running
    bool fCheckOnly = false;    ///< see SetCheckOnly
    /// CheckFans is computing the variants' points: the dimensionless method then leaves the
    /// curve set's own intersections with the point's system parabola alone, which nothing of the
    /// check reads (CheckFans builds the curves again for the next variant).
    bool fCheckingVariants = false;
    /// The duty of a load by LoadDataForCheckAt while it runs.
    struct TCheckDuty {
        const TFanListItem* fan = nullptr; ///< set by LoadDataForCheckAt, never null there
        double vol = 0.0;
        double dp = 0.0;
        double dpdyn_Fact = 0.0;
        bool WithMLose = false;
        bool rejected = false; ///< the duty's point was found not reached or not allowed
        std::optional<TKeptCurves>* keep = nullptr; ///< receives the normal curves of a two-step load
    };
    TCheckDuty* fCheckDuty = nullptr;
    /// The catalogue values of the normal curves' points read by the last catalogue curve load
    /// during a check load that keeps them (TCheckDuty::keep), in row order with their curve.
    struct TCurveRowsRead {
        struct TCurveRows {
            const TKeCurve* curve = nullptr;
            double density = 0.0;
            int first = 0; ///< its first point in points
            int count = 0;
        };
        bool read = false; ///< the catalogue curves were read (not built from dimensionless data)
        std::vector<TCurveRows> curves;
        std::vector<std::pair<double, double>> points;
    };
    TCurveRowsRead fCurveRowsRead;
    /// The normal curve set's points from fCurveRowsRead, in the set's order; nothing when a
    /// curve of the set was not read by the catalogue curve load.
    std::optional<TKeptCurves> CheckCurvesRead() const;
    /// The installation loss and the dynamic-pressure addition CheckFans adds to the duty's
    /// pressure for MyFan.
    std::pair<double, double> CheckDutyAdditions(const TFanListItem& MyFan, double vol, double dpdyn_Fact, bool WithMLose) const;
    /// Whether the curves alone decide the hits of the loaded fan type for MyFan (no IEC motor,
    /// no belt drive, all curves loaded).
    bool HitsDecidedByCurves(const TFanListItem& MyFan) const;

public:
    // ---- end of energy ratings, loading a fan type, second data set ------------------------------
    // ---- fan-grid raster and custom fan grids (variants, accessories and kits) --------------------
    /// Fans side by side in Raster: the part before the first "x" as an integer, else 0.
    int RHoriCount() const;
    /// Fans stacked in Raster: the part after the first "x" as an integer; 0 without one.
    int RVertCount() const;
    /// Appends a custom fan-grid entry unless one for the impeller size BG exists.
    void AddCustFG(int BG, int Hori, int Vert, bool CheckMech);
    /// Removes every custom fan-grid entry.
    void ClearCustFG();
    TCustFanGrids CustFanGrids; ///< custom fan-grid entries
    // ---- end of the fan-grid block -----------------------------------------------------------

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
    TWKADOQuery* PointsQuery = nullptr; ///< point rows read next to their heads (curves, areas, sound, characteristics)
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
    std::unique_ptr<TKeptTables> fKeptTables; ///< see KeepSharedTables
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

    // ==== Operating point engine =================================================================
    // Defined areas, the operating point of the loaded fan type (on or between the curves of the
    // current curve set, or for fans with an IEC motor from the dimensionless characteristic), the
    // further points of OPList, the rounded display copies and the energy indices at a point.
public:
    // ---- defined areas ---------------------------------------------------------------------------
    /// The fan type's defined areas (selected units with the arrangement's factors), owned.
    TDefAreas& DefinedAreas() const { return *fDefinedAreas; }
    /// Empties DefinedAreas and, when the fan type has an area key, reads its areas and points
    /// ("Def_Bereiche", "Def_BereichePkte"): flows and pressures converted to the selected units with
    /// the factors, pressures scaled from the area's FieldDensity to Density. An area without any
    /// point row is not created. The connection is opened when needed and left as found. A query
    /// that cannot be opened throws fs::db::Error (the list is then empty).
    void LoadDefinedArea();
    /// DefinedAreas().CheckOP(vol, dp, UnitSystem, OnlyBP): whether the duty may be selected.
    bool CheckDefAreas(double vol, double dp, bool OnlyBP) const;

    // ---- operating points --------------------------------------------------------------------------
    /// Computes MainOP from its set point (OPVol, OPdp, OPSpeed): by the dimensionless method for a
    /// fan with an IEC motor (IgnoreOvermax: a duty beyond the speed limits counts as reached),
    /// otherwise on the current curve set. Then MainOP.LFP := 100.
    /// popNotReached: no curves, a duty of all zeros, a point off the curves or outside the
    /// tolerances; popNotAllowed: the duty lies outside the permitted defined areas; popInTolerance:
    /// a point on one curve (or at a speed limit) within the tolerances. A failed calculation leaves
    /// a point whose results are cleared and whose set point stays; so does one whose results would
    /// be no numbers (from catalogue values beyond reason), which is popNotReached.
    TProcessOPResult ProcessOP(bool IgnoreOvermax);
    /// MainOP.ClearData(true), set point (vol, dp) with negative values as 0, no speed; then as above.
    TProcessOPResult ProcessOP(double vol, double dp, bool IgnoreOvermax);
    /// The same with the requested speed Speed (1/min, negative as 0).
    TProcessOPResult ProcessOP(double vol, double dp, int Speed, bool IgnoreOvermax);
    /// Which of a point's values the engine computes for the loaded fan type; a value it does not
    /// compute is held as 0 in the point and is no result (a 0 it computes is one):
    /// the shaft power (PShaft, PShaftVent) only by the dimensionless method of fans with an IEC
    /// motor, the curve methods set it to 0; the current (I) only by the curve methods, the
    /// dimensionless method sets it to 0; the permissible medium temperature (FMT) only for EC
    /// fans (MaxMediumTempAtOP).
    bool ComputesShaftPower() const { return HasIECMotor(); }
    bool ComputesCurrent() const { return !HasIECMotor(); }
    bool ComputesMediumTemp() const;
    /// Computes OP2Calc by the fan's method (a duty beyond the speed limits counts as reached), then
    /// its LFP (its flow in % of MainOP's, 2 significant digits; 0 without both flows).
    /// popNotReached for nullptr.
    TProcessOPResult CalcOP(TOperatingPoint* OP2Calc);
    /// The result CalcOP gives for the duty (vol, dp) (negative as 0) on a copy of MainOP; MainOP is
    /// not changed.
    TProcessOPResult CheckOptPoint(double vol, double dp);
    /// RoundedOP (created with its own curve when null) := a copy of OP rounded for display.
    void RoundOP(const TOperatingPoint& OP, std::unique_ptr<TOperatingPoint>& RoundedOP) const;
    /// Rounds RoundedOP in place: flow 3 significant digits; pressures 2 digits up to 10, 3 up to
    /// 50, whole above (imperial: dp 3, dp_dyn and dp_Inlet 2, dp_tot unchanged); speed, sound power
    /// and the drive efficiencies whole numbers; static, total and NCC efficiency and load factor 1
    /// decimal; control value 3 digits (IEC motor) or 2; shaft powers 3; current 2 below 10, 3 below
    /// 50, else 2; power 2 below 1 kW, else 3; SFP 2; FEI and LFP 2 decimals; the permissible
    /// medium temperature FMT up to the next whole degree. Velocities, FEPact, FEPref and the
    /// spectra stay as they are.
    void RoundOP(TOperatingPoint& RoundedOP) const;
    /// MainOP (SingleOP) rounded for display into a copy kept by the component, at every read.
    const TOperatingPoint& rMainOP();
    const TOperatingPoint& rSingleOP();
    /// Caption of OPList's point Position; nothing outside the list.
    void OPCap(int Position, const QString& Value);
    /// OPList := two points at 80 % and 60 % of MainOP along its system parabola (CustomOPEdit
    /// false), computed at once.
    void SetStdOPList();
    /// Recomputes every point of OPList; a point given as a percentage first takes its set point
    /// from MainOP's flow and pressure (4 significant digits) along MainOP's system parabola.
    void RecalcOPList();
    /// SingleOP := MainOP for one fan of the arrangement (flows and powers / VolFactor, pressures /
    /// PresFact, sound power - 10 log10 FanCount).
    void CalcSingleOP();
    /// Where the system parabola through (OPVol, OPdp) meets the maximum curve of the normal curve
    /// set; (0, 0) without such a curve or crossing.
    TVertex maxBPIntersection() const;

    // ---- dimensionless method (fans with an IEC motor) ----------------------------------------
    // GetmaxNatOP (the speed at which the shaft power reaches a motor power) stands with the curve
    // loaders.
    /// Highest speed the selected motor can drive along MainOP's system parabola; 0 when MainOP's
    /// duty itself is not reached.
    double GetMaxN4OP();
    /// 2 dp π² D⁴ / rho with dp in Pa (D in m, rho in kg/m³); with SystemFlowTerm the system
    /// parabola in dimensionless terms: psi = phi² · SystemParabolaTerm / SystemFlowTerm.
    double SystemParabolaTerm(double D, double rho, double dp) const;
    /// 16 (V / 3600)² with V in m³/h.
    double SystemFlowTerm(double V) const;
    /// Flow coefficient phi = 4 V / (π² D³ n / 60) of the flow V (m³/h, per fan) at speed n (1/min)
    /// with impeller diameter D (m); 0 when not computable.
    double FlowCoefficient(double n, double D, double V) const;
    /// Flow coefficient of the point where the dimensionless Characteristic (phi, psi) meets the
    /// system parabola of the duty V at dp, impeller diameter D (m); V and dp in the component's
    /// units for one fan, without the volume and pressure factors. A duty right of the
    /// characteristic's free-blowing end takes that end; 0 without a meeting point.
    double DutyFlowCoefficient(const TKeSpline& Characteristic, double D, double V, double dp) const;
    /// The speed (1/min, a whole number) at which flow coefficient phi gives the flow V (the
    /// component's unit, one fan, without the volume factor) with impeller diameter D (m); 0 when
    /// not computable.
    double SpeedForFlowCoefficient(double D, double V, double phi) const;

protected:
    /// The curve-set method on OP (set point sVol, sdp, sSpeed).
    TProcessOPResult CalcOPOnLineField(TOperatingPoint& OP);
    /// The dimensionless method on OP.
    TProcessOPResult CalcOPByDLData(TOperatingPoint& OP, bool IgnoreOvermax);
    /// Pressure at which the current curve set reaches speed n at flow V; 0 when n lies below the
    /// lower curve's speeds.
    double FindOPForSpeed(int n, double V);
    /// Reads the areas of Key into Areas (emptied first), as LoadDefinedArea.
    void LoadDefinedAreas(TDefAreas& Areas, const QString& Key);

private:
    friend struct TOPEngineTestAccess;
    /// The areas of Key from one statement over heads and points together; for a catalogue whose
    /// area heads LoadDefinedAreas cannot pair with their points by a unique whole number.
    void LoadJoinedDefinedAreas(TDefAreas& Areas, const QString& Key);
    /// A new area of Areas with the head in the current row of q, and one catalogue point of it.
    TDefArea& StartDefinedArea(TDefAreas& Areas, TWKADOQuery& q) const;
    void AddDefinedAreaPoint(TDefArea& Area, double Airflow, double Pressure) const;

    bool HasIECMotor() const;
    /// Velocity, dynamic and total pressure, control value, nozzle pressure, efficiencies (1
    /// decimal), SFP, FEI values and medium temperature of OP from its Vol, dp, P and Param.
    void FillDerivedOPValues(TOperatingPoint& OP);
    /// inside when OP lies within the flow and pressure limits of Tolerances, else popNotReached.
    TProcessOPResult ToleranceResult(const TOperatingPoint& OP, TProcessOPResult inside) const;
    /// result, unless a result of OP is no number: then the calculation failed, OP's results are
    /// cleared and the point is popNotReached.
    static TProcessOPResult UnlessNotFinite(TOperatingPoint& OP, TProcessOPResult result);
    /// Fills OP on curve m of the current set (its intersection with OP's system parabola).
    TProcessOPResult CalcOPOnSingleCurve(TOperatingPoint& OP, int m, double V);
    /// Fills OP between the curves below and above (OP's duty V, p).
    TProcessOPResult CalcOPBetweenCurves(TOperatingPoint& OP, int below, int above, double V, double p);
    /// The curve of the dimensionless characteristic at speed n: flows in m³/h and Pa at Density,
    /// with the arrangement's factors.
    void BuildDLSpeedCurve(double n, TKeCurve& Speed) const;
    /// Fan shaft power (kW, whole arrangement) for the power coefficient lambda at speed n.
    double DLFanPower(double lambda, double n) const;
    /// Sound power moved from speed nRef to n (Log_Fact per decade) plus FanCount equal sources.
    double DLSoundCorrection(double n, double nRef) const;
    /// OP.MyCurve := the point's curve at speed n in the selected units.
    void BuildDLPointCurve(TOperatingPoint& OP, double n, double etaBD, double etaMot) const;

    std::unique_ptr<TDefAreas> fDefinedAreas = std::make_unique<TDefAreas>();
    fs::opengine::TBlendCache fBlendCache;

    // =============================================================================================
    // Prices, searches and export (implemented in Prices*.cpp, FanSearch*.cpp, ArticleSearch*.cpp,
    // CatalogueExport*.cpp)
    // =============================================================================================
public:
    // ---- prices -----------------------------------------------------------------------------------
    /// The currency list; nullptr unless created by CreateCurrencies or assigned by a caller (then
    /// not owned).
    TCurrencies* Currencies = nullptr;
    /// Creates the component's own currency list from "Currency_Data" with the component's
    /// connection settings (read mode) and selects currency 1. Nothing when a list is assigned.
    void CreateCurrencies();
    /// Only while a currency list exists: the current currency becomes a copy of the released
    /// currency with that ID and the variants' prices are read again in its column. An ID that the
    /// list does not hold as a released entry keeps the current currency and gives false; so does
    /// a missing list.
    bool SetCurrencyID(int Value);
    /// Price ("Preis") of the belt-drive set among the accessory lists AccLists (keys separated by
    /// ";"): the first article of type "Riementrieb" in those lists; 0 for no key, no such
    /// article or when the connection cannot be opened.
    double GetRTPrice(const QString& AccLists);
    /// Price ("Preis") of a fan list: the last article marked standard, else the first article;
    /// 0 for an empty key, no article or when the connection cannot be opened.
    double GetVentListPrice(const QString& VentID);

    // ---- search filter ----------------------------------------------------------------------------
    /// Stores the filter and builds the WHERE text of the selection search and the catalogue
    /// export from it (an empty ActiveCode becomes "DEM" first). Texts reach SQL only as quoted
    /// literals, category numbers as the program formats them. False, with SearchError set
    /// and nothing changed, for a category item that is no whole number, an ExFan/Archiv text
    /// that is no Boolean, a release code that is not letters and digits, or when ArtNoLimit is set
    /// and the catalogue cannot be opened. Article numbers that name no variant find nothing.
    bool SetSearchFilter(const TSearchFilter& Value);
    /// Why the last SetSearchFilter, selection search or article search failed.
    const QString& SearchError() const { return fSearchError; }
    /// The WHERE text built from the filter (" WHERE ... "); empty while no filter was set.
    const QString& SearchWhereText() const { return SF_WhereStr; }
    /// The frequency clause of the filter.
    const QString& FreqFilter() const { return fFreqFilter; }
    /// The selection search: every fan type of the catalogue within the search filter (the whole
    /// released catalogue without one) whose maxPressure reaches dp and, without CheckSize, whose
    /// maxAirflow reaches vol, into SearchResult in type order. vol and dp are the arrangement's duty
    /// in the selected units (Tolerances.minAF/mindp instead when Tolerances.used); they are divided
    /// by VolFactor and PresFact. With CheckSize and a free width and height above 0 only fan grids
    /// that fit the free space (FreeWidth × FreeHeight, in GeoSystem units) are kept, each with its
    /// raster, counts and sizes, and only when all their fans together deliver the whole duty vol
    /// (converted to m³/h, neither divided by the factors nor lowered to the tolerance). False,
    /// with SearchError set and SearchResult empty, for a duty that is no number, an invalid
    /// ExcludedCats list, a filter that cannot be built or a catalogue that cannot be opened.
    /// Engine errors reach the caller; SearchResult then holds the types found before the error.
    /// The search statement's rows are read one at a time; Found, when given, is called with each
    /// found type as soon as it is complete (it stays in SearchResult and is not changed again),
    /// so that a caller can start on the first types while the engine still finds the others. On a
    /// connection that keeps results in a memo (the selection pool's) the statement's rows for
    /// every duty are read once and kept; a later search takes the rows of its duty from them,
    /// the same rows in the same order.
    bool SearchFans(double vol, double dp, bool CheckSize, const std::function<void(TFanListItem&)>& Found = {});
    /// Empties SearchResult and the store of noise placements, as SearchFans does first: after
    /// many types were checked on this component both hold much memory to free.
    void ClearSearchResult();
    /// The second step for one found fan type, which must be the loaded one (LoadData): every
    /// variant computed at the duty (vol, dp in the selected units; dp raised by the installation
    /// loss of MyFan's fFactK4dpI with WithMLose and by dpdyn_Fact × the dynamic pressure). Hits
    /// (reached, in tolerance) go to CheckedFans with their points, nominal and motor data; with
    /// ArtNoLimit only variants whose article number it contains. A belt drive first takes BDSpeed
    /// and BDPower from the duty and reloads its variants. The selected variant is kept (for an
    /// IEC fan its curves are loaded again). False, with CheckedFans empty, when no fan type is
    /// loaded or the catalogue cannot be opened; the connection state found is restored.
    bool CheckFans(TFanListItem& MyFan, double vol, double dp, double dpdyn_Fact, bool WithMLose);
    /// A component that only checks fan types, one after the other, for the selection search:
    /// CheckFans then leaves an IEC fan with the curves of its last variant instead of building
    /// those of the selected one again, since the next type's load replaces them unread.
    void SetCheckOnly(bool Value) { fCheckOnly = Value; }
    /// Computed hits of the selection search (owned).
    std::unique_ptr<TCheckedFans> CheckedFans = std::make_unique<TCheckedFans>();
    /// False when ExcludedCats names the main category, the sub category (main.sub) or the series
    /// (main.sub.series). Entries that are not whole numbers name nothing.
    bool CategoryAllowed(int Main, int Sub, int Serie) const;

    // ---- article search ---------------------------------------------------------------------------
    // Every search empties DFResults and fills it with one hit per found article. A search text
    // matches what starts with it ("*" stands for any text); it reaches SQL only as a quoted literal.
    // The searches restore the connection state they found. They return false, with SearchError
    // set and DFResults empty, when the connection cannot be opened, ActiveCode is no release code
    // or LangCol is no column of "Translations"; engine errors reach the caller.

    /// The hits (owned).
    std::unique_ptr<TDFResults> DFResults = std::make_unique<TDFResults>();
    /// Released fan variants whose designation starts with FanName. Containment 1 leaves out fans
    /// with ErP state 2, Containment 2 keeps AMCA-rated fans only; released makers only.
    bool FindFansByName(const QString& FanName, int Containment);
    /// The same by the variant's article number.
    bool FindFansByArtNo(const QString& ArtNo, int Containment);
    /// Fan variants of fan types that are not archived, by article number and/or designation;
    /// nothing (and no query) when both are empty.
    bool FindFans(const QString& ArtNo, const QString& FanName);
    /// Accessories whose translated name (language column LangCol, "de" when empty) or text key
    /// starts with ArtName. Only accessories with a short text or files, unless InclEmpty.
    bool FindAccByName(const QString& ArtName, const QString& LangCol, bool InclEmpty);
    /// Accessories by article number.
    bool FindAccByArtNo(const QString& ArtNo, bool InclEmpty);
    /// Accessories by article number and/or name (with a short text or files only).
    bool FindAccs(const QString& ArtNo, const QString& ArtName, const QString& LangCol);
    /// Wiring diagrams by article number, by motor (their type key), or by both (with a short text
    /// or files only).
    bool FindWDByNo(const QString& WDNo, bool InclEmpty);
    bool FindWDByMot(const QString& WDMot, bool InclEmpty);
    bool FindWDs(const QString& WDNo, const QString& WDMot);

    // ---- catalogue export ---------------------------------------------------------------------------
    // Every export lists what the catalogue holds within the current search filter (SearchFilter;
    // all fan types when none is set). LangCol names the language column of "Translations" for the
    // category texts; it must be one of that table's columns (letter case ignored). The exports
    // restore the connection state they found. They fail (false, or the empty text) when the
    // connection cannot be opened, LangCol is no column of "Translations", the XML document has no
    // document element or the JSON value is neither null nor an object; LastExportError then says
    // why and nothing is added. Engine errors of the statements reach the caller.

    /// Adds "Results" with one "Serie" node per series.
    bool WriteSeries(pugi::xml_document& myXML, const QString& LangCol);
    /// Adds "Results" with one "Fan" node per fan type.
    bool WriteFans(pugi::xml_document& myXML, const QString& LangCol);
    /// Adds "ErPStates" with one "State" node per ErP state; LangCol is not used.
    bool WriteERPStates(pugi::xml_document& myXML, const QString& LangCol);
    /// The same rows as arrays "Results" / "ErPStates" of JSON objects.
    bool WriteSeries(nlohmann::ordered_json& JSONObj, const QString& LangCol);
    bool WriteFans(nlohmann::ordered_json& JSONObj, const QString& LangCol);
    bool WriteERPStates(nlohmann::ordered_json& JSONObj, const QString& LangCol);
    /// Adds "Results" with one "Fan" node per fan grid (main category 9) that the free space
    /// (FreeWidth, FreeHeight, FreeLength, rails, extra ventilation, GeoSystem) takes, with its
    /// raster and counts.
    bool WriteFanGrids(pugi::xml_document& myXML, const QString& LangCol);
    bool WriteFanGrids(nlohmann::ordered_json& JSONObj, const QString& LangCol);
    /// INI texts: "[Results]", "Count=n", then the rows; lines joined by a carriage return.
    QString SeriesList(const QString& LangCol);
    QString FansList(const QString& LangCol);
    QString FanGridsList(const QString& LangCol);
    /// "ERPState=ERP_String" lines without header.
    QString ErPList();
    /// The series names of the categories named in Categories ("main.sub.series", 0 for all), each
    /// once in catalogue order, joined by ";".
    QString GenerateSeries(const QStringList& Categories);
    /// Why the last export failed.
    const QString& LastExportError() const { return fExportError; }

private:
    std::unique_ptr<TCurrencies> fOwnedCurrencies;
    QString fExportError;

    QString fSearchError;
    /// The WHERE text of a filter with the given release code; empty with fSearchError on bad input.
    std::optional<QString> BuildSearchWhere(const TSearchFilter& F, const QString& ReleaseCode);
    enum class TFanSearch { ByName, ByArtNo, Both };
    enum class TAccSearch { AccByName, AccByArtNo, Accs, WDByNo, WDByMot, WDs };
    bool RunFanSearch(TFanSearch Kind, const QString& Text, const QString& Name, int Containment);
    bool RunAccSearch(TAccSearch Kind, const QString& Text, const QString& Text2, const QString& LangCol, bool InclEmpty);
    /// "Typdaten.vtyp=..." terms of the fan types of the article numbers (";" list); "0=1" when
    /// none names a variant; empty with fSearchError when the catalogue cannot be opened.
    std::optional<QString> ArticleNoFilter(const QString& ArtNoLimit);

    enum class TExportKind { Series, Fans, FanGrids, ErPStates, GenerateSeries };
    using TExportRowFn = std::function<void(TWKADOQuery&, const catexport::CategoryTranslator&)>;
    /// Opens the connection (restored afterwards), reads the category texts of LangCol (not for the
    /// ErP states and GenerateSeries) and calls EachRow for every row of the export statement.
    /// False with fExportError set when the connection cannot be opened or LangCol is no column of
    /// "Translations".
    bool ExportWalk(TExportKind Kind, const QString& LangCol, const TExportRowFn& EachRow);
    std::optional<std::vector<catexport::SeriesRow>> ExportSeriesRows(const QString& LangCol);
    std::optional<std::vector<catexport::FanRow>> ExportFanRows(const QString& LangCol);
    std::optional<std::vector<catexport::ErPRow>> ExportErPRows();
    std::optional<std::vector<catexport::GridRow>> ExportFanGridRows(const QString& LangCol);
    /// The WHERE text of the selection search: SF_WhereStr, or without a filter that of an empty
    /// filter (release codes only); empty with fSearchError on failure.
    QString SearchCondition();
    /// Fills a found entry from a row of the selection search (rails by the component's options).
    void ReadSearchEntry(TWKADOQuery& q, TFanListItem& fan) const;

    // =============================================================================================
    // Curve loading, readout and noise
    // =============================================================================================
public:
    // ---- curve loaders ---------------------------------------------------------------------------
    /// Clears DLDaten; for a fan type with an IEC motor (motor key > 0, MotorTyp "IEC") and a curve
    /// key it reads the dimensionless characteristic ("DL_Kennlinie" with its points, in "Pos"
    /// order): diameter, speed range, power limit and correction, sound reference speed, and the
    /// curve (pres ψ over φ, pow λ over φ, N the sound reference speed, LwVol/veloIN the sound
    /// power over φ, LwDP/veloOUT over ψ, eta_stat φψ/λ). The last φ is read 0.8 % larger.
    void LoadDLDaten();
    /// Clears the three curve sets and builds them for the current units, factors and density.
    /// IEC-motor fans: by the fan laws from DLDaten (speed lines, the selected motor's nominal-
    /// and maximum-speed curves, power lines); a characteristic with fewer than two points, no
    /// diameter or no highest speed gives no curves. Other fans: the catalogue's measured curves
    /// ("Kennlinien" with their points), and the mean voltage of the nominal curves into the
    /// nominal data's VoltAtNC. The sets are sorted by curve parameter. CurCurve is the last
    /// curve built (the main point's curve when none was built) until CurveIndex is written.
    /// Database errors of the query layer reach the caller.
    void LoadLineField();
    /// Speed (1/min) from which the shaft power (kW, with the arrangement's factors) at the duty
    /// (Vol, dp in the selected units) exceeds MotPower, found by stepping 1/min up from minSpeed;
    /// at most the characteristic's highest speed. 0 when MotPower <= 0, the duty is (0, 0) or the
    /// duty's system parabola does not meet the dimensionless characteristic.
    double GetmaxNatOP(double Vol, double dp, double minSpeed, double MotPower) const;

    // ---- curve cursor ------------------------------------------------------------------------------
    /// Chooses the current curve set; ctFixedVoltage without fixed-voltage curves gives ctNormal.
    /// CurveIndex and CurCurve are not changed.
    void SetCurveType(TCurveType Value);
    /// Stores Value, lowered to CurveCount - 1 when above it. CurCurve := the main point's curve
    /// for a stored index below 0 (also for an empty set), else the curve at that index.
    void SetCurveIndex(int Value);
    /// CurveIndex := the nominal curve of the normal set (or its maximum curve with maxIfNotFound);
    /// false and nothing changed when there is none.
    bool GoToNomCurve(bool maxIfNotFound);
    /// CurveIndex := the maximum curve of the normal set; false and nothing changed when none.
    bool GoToMaxCurve();
    /// Largest flow and pressure of the visible curves of the normal set, whatever CurveType is.
    double maxAirFlow() const;
    double maxStatPressure() const;
    /// Values of CurCurve at the readout point PointIndex of CurvePoints intervals (t = PointIndex /
    /// CurvePoints, exactly 1 at PointIndex = CurvePoints; outside the curve the end point). Every
    /// value below 0.001 reads 0; CurvePoints 0 gives 0. Units: flow and pressures as the curves,
    /// current A, powers kW, speed 1/min, efficiencies %.
    double Airflow() const;
    double statPressure() const;
    double dynPressure() const;
    double totPressure() const;
    double Current() const;
    double Power() const;
    double ShaftPower() const;
    double Speed() const;
    double stat_Eta() const;
    double tot_Eta() const;

    // ---- second data set ---------------------------------------------------------------------------
    TSecondDS& SecDataSet() const { return *fSecDataSet; }
    /// Resets the second data set: keys and texts empty, MotorID -1, numbers 0, flags false, sound
    /// data, nominal data, dimensionless data and both curve sets cleared, LogScale false, cursor
    /// 0 / 27 / 0.
    void ClearSecDataSet();
    /// OnlyERP false: the second data set was found; true: also its ErP state is not 2.
    bool HasSecDS(bool OnlyERP) const;
    /// Curves of the second data set's fixed-voltage set (CurveType ctFixedVoltage) or normal set.
    int SecDSCurveCount() const;
    int SecDSCurveIndex() const { return fSecDataSet->CurveIndex; }
    /// Stores Value, lowered to SecDSCurveCount - 1 when above it.
    void SetSecDSCurveIndex(int Value);
    int SecDSNoPoints() const { return fSecDataSet->CurvePoints; }
    void SetSecDSNoPoints(int Value) { fSecDataSet->CurvePoints = Value; }
    int SecDSPointIndex() const { return fSecDataSet->PointIndex; }
    void SetSecDSPointIndex(int Value) { fSecDataSet->PointIndex = Value; }
    /// The curve at SecDSCurveIndex of the set SecDSCurveCount counts; nullptr when the index
    /// names no curve (an empty set).
    TKeCurve* SecDSCurCurve() const;
    /// Copy of the second data set's A-weighted (nps_AW) or unweighted sound data.
    TSoundData SecDSSoundData() const;
    /// The readout values on SecDSCurCurve with the second data set's cursor; 0 without a curve.
    double SDSAirflow() const;
    double SDSstatPressure() const;
    double SDSdynPressure() const;
    double SDStotPressure() const;
    double SDSCurrent() const;
    double SDSPower() const;
    double SDSShaftPower() const;
    double SDSSpeed() const;
    double SDSstat_Eta() const;
    double SDStot_Eta() const;

    // ---- noise -------------------------------------------------------------------------------------
    /// Sets the sound-pressure distance (m; negative or NaN gives 0), recomputes LP1 and LPx of the
    /// six relative spectra and the main point's spectra.
    void SetNoiseDistance(double Value);
    /// Loads the fan type's sound data ("Schalldaten" with its "Schallpunkte") into the A-weighted
    /// set, derives the unweighted set and places the noise points on the curves
    /// (FillNoiseCurves). Nothing happens while the fan type has no noise key. Database errors of
    /// the query layer reach the caller.
    void LoadNoiseData();
    /// The same for the second data set with the noise key Key (then FillSDSNoiseCurves).
    void LoadSDSNoiseData(const QString& Key);
    /// Noise points and LwVol/LwDP of every curve of the normal and fixed-voltage sets from the
    /// sound data of NoiseSystem, each at its speed by the speed law (Log_Fact) and the fan count;
    /// LwVol/LwDP of the dimensionless curve from its sound points plus the main spectrum's Total.
    void FillNoiseCurves();
    /// The same for the second data set's normal curves and dimensionless curve.
    void FillSDSNoiseCurves();
    /// The three absolute spectra of OP from its sound power OP.Lw and the relative spectra of
    /// NoiseSystem; a type without data leaves OP's spectrum cleared.
    void FillOPOctaves(TOperatingPoint& OP) const;
    /// Sound power (dB, 1 decimal) at OP (curve-set method): interpolated between the noise points
    /// of the current set's maximum curve at the flow where OP's system parabola meets that curve,
    /// moved to OP's speed by the speed law (not moved when either speed is 0). 0 when OP has no
    /// flow, there is no maximum curve, the parabola misses it, or the level is 1 dB or less.
    double SoundPowerAtOP(const TOperatingPoint& OP) const;
    /// Copy of the A-weighted (nps_AW) or unweighted sound data.
    TSoundData SoundData() const;
    /// The relative spectrum of SoundData named by MainLWA (without regard to case); a cleared
    /// spectrum when MainLWA names none.
    TOctaves MainOct() const;
    /// With Arretiert a copy of the main point's spectrum of that type ("IN", "OUT", "CAS", any
    /// case); otherwise the relative spectrum of NoiseSystem made absolute against the main sound
    /// power 0 dB. A cleared spectrum for another type or a spectrum without data.
    TOctaves GetOctaves(const QString& OctType, bool Arretiert) const;
    /// Noise point NoiseIndex of CurCurve; all outputs 0/false when there is none.
    void GetNoiseData(int NoiseIndex, double& Vol, double& dp, double& LWA, bool& Visible) const;
    /// Sound power on CurCurve at (Vol, dp); 0 while CurvePoints <= 0.
    double GetLwByPoint(double Vol, double dp) const;
    /// The same on SecDSCurCurve with the second data set's cursor; 0 without a curve.
    double GetSDSLwByPoint(double Vol, double dp) const;

private:
    friend struct TKesvanCurveTestAccess;

    /// Curve parameters of one fan-law curve of LoadLineField.
    struct TFanLawSpeeds {
        double n = 0.0;       ///< speed of the curve's geometry
        double nSpline = 0.0; ///< speed written into the N spline
        double nPower = 0.0;  ///< speed of the power correction
        bool isMaxCurve = false;
    };
    /// The selected variant's motor data (empty ones without a selection), read in place.
    const TMotorDaten& SelMotor() const;
    /// Efficiencies and power carried from point to point through one LoadLineField.
    struct TFanLawState {
        double etaBD = 0.0;
        double etaM = 0.0;
        double lastP = 0.0;
        /// A point of the dimensionless curve at a fan-law parameter, with its power coefficient
        /// when the power curve has one there.
        struct TSample {
            TVertex v;
            bool hasLambda = false;
            float lambda = 0.0f;
        };
        /// The samples of the dimensionless curve samplesOf, each read when first needed: every
        /// curve built from one dimensionless curve takes the same ones.
        const TDLData* samplesOf = nullptr;
        std::vector<std::optional<TSample>> samples;
    };
    void BuildDLCurves();
    void AddFanLawPoints(TKeCurve& C, const TFanLawSpeeds& S, TFanLawState& State) const;
    void AddFanLawPoints(const TDLData& DL, TKeCurve& C, const TFanLawSpeeds& S, TFanLawState& State) const;
    /// Reads the dimensionless characteristic under Key into DL (and its "Log_Scale").
    void ReadDLCharacteristic(const QString& Key, TDLData& DL, bool& LogScale);
    /// The values of one catalogue curve point as its row holds them.
    struct TCataloguePointRow {
        double volume = 0.0;   ///< "Volumenstrom"
        double pressure = 0.0; ///< "Stat_Druck"
        double current = 0.0;  ///< "I_Ges"
        double power = 0.0;    ///< "P_Ges"
        double speed = 0.0;    ///< "Drehzahl"
        double voltage = 0.0;  ///< "U_Ges"
    };
    static TCataloguePointRow ReadCataloguePointRow(TWKADOQuery& q);
    /// Every point row of the catalogue curves of Key ("KennlinienPkte", by ID and "Pos"), read on
    /// PointsQuery into Points; false when an ID is no whole number.
    bool ReadCataloguePoints(const QString& Key, fs::catalogue::TKeyedPoints<TCataloguePointRow>& Points);
    /// A catalogue curve's settings from the current row of q, and one point from a row.
    void StartCatalogueCurve(TWKADOQuery& q, TKeCurve& c, bool Archived, bool ReadShowLine) const;
    void AddCatalogueCurvePoint(TWKADOQuery& q, TKeCurve& c) const;
    void AddCatalogueCurvePoint(const TCataloguePointRow& Row, TKeCurve& c) const;
    /// The static-pressure point (flow, pressure) in the component's units of a catalogue curve
    /// point with the catalogue's flow Volume and static pressure Pressure, on a curve of
    /// reference density Rho.
    std::pair<double, double> CataloguePressurePoint(double Volume, double Pressure, double Rho) const;
    void BuildPowerLine(const TPowerItem& Item, int Index);
    class TCatalogueCurveBuilder;
    void LoadCatalogueCurves();
    /// The catalogue curves from one statement over heads and points together; for a catalogue
    /// whose curve heads LoadCatalogueCurves cannot match to their points by a unique whole ID.
    void LoadJoinedCatalogueCurves();
    void LoadSoundDataFor(const QString& Key, TSoundData& AW, TSoundData& NW, QString& MainType, double& LOGFact);
    void FillNoiseCurvesOf(const std::vector<TKeCurves*>& Sets, const TSoundData& AW, const TSoundData& NW,
                           const QString& MainType, double LOGFact, TDLData& DL) const;
    double GetLwOn(const TKeCurve* C, int Index, int Points, double Vol, double dp) const;

    std::unique_ptr<TSecondDS> fSecDataSet = std::make_unique<TSecondDS>();
    /// The noise points' crossings with the curves, kept per curve (FillNoiseCurvesOf).
    mutable TNoisePlacementCache fNoisePlacements;
};
