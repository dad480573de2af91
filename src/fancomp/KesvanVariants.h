#pragma once
// The article variants of the loaded fan type: TVariante (one article with its motor, nominal,
// air-curtain and drawing data, accessories, fan articles and files) and TVarianten (the
// component's owning list with a cursor) with its loaders.
//
// TVarianten::LoadFromDB reads every variant of the fan type at once (article, files, dimensions,
// motor, nominal data); the heavier per-variant data (fan articles, accessories with the fan-grid
// kits, drawing texts) is read when the component selects a variant for the first time. What the
// loaders need of the component is gathered in a TVariantLoadContext; the component's list builds
// it from its component (Context), tests and benchmarks may pass one of their own.
//
// Nothing here raises or reports: a failing statement reads as an empty result, missing rows and
// columns give the readers' defaults. Sizes in mm (or inch in the inch geometry system), weights
// in kg, powers in kW (or hp with puHP).

#include "curves/KeCurve.h"
#include "curves/ObjectList.h"
#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KeptTables.h"
#include "fancomp/Kits.h"

#include <QString>
#include <memory>

class TKesvan;
class TVarianten;
class TWKADOCom;
class TWKADOQuery;
namespace pugi {
class xml_node;
}

/// What the variant loaders read of the component: its holder and article query, the loaded fan
/// type's keys, the motor and belt-drive filters, the arrangement, units, load options, prices and
/// fan-grid settings.
struct TVariantLoadContext {
    TWKADOCom* ADOCom = nullptr; ///< the component's connection holder; nullptr: nothing is read
    TWKADOQuery* ArtQuery = nullptr; ///< open query on "Artikel" (article lookups); nullptr: none found
    QString vTyp; ///< fan type key
    QString Frequenz; ///< frequency key of the fan type ("50Hz", "50/60Hz", ...)
    int MotorID = 0; ///< motor maker key
    QString MotorTyp; ///< "EC", "IEC", ...
    QString ActiveCode; ///< release codes, separated by blanks
    bool Riementrieb = false; ///< belt-drive fan type
    double BDSpeed = 0.0; ///< belt-drive speed, 1/min
    double BDPower = 0.0; ///< belt-drive power, kW
    QString MotSize, MotPoles, MotBauform, MotProt; ///< motor filter texts
    double MotPower = 0.0; ///< motor filter power, kW
    int maxFanCount = 0; ///< fixed fan count of a fan grid (0: none)
    int FanCount = 1; ///< fans of the arrangement
    QString DataPrefix; ///< replaces "PREFIX" in file names and list keys
    TGeoSystem GeoSystem = gsmm;
    TPowerSystem PowerSystem = puKW;
    TLoadOptions LoadOptions = loAll;
    TNominalData GlobaleND; ///< the fan type's nominal data (whole arrangement)
    QString GCC; ///< price column of "Artikel" (empty: prices 0)
    double Discount = 0.0; ///< percent
    QString Raster; ///< fan-grid raster ("2x3")
    TFGKitInput Grid; ///< fan-grid sizes (mm) and counts for the kits
    /// A load for the selection search's check: what no hit carries (the variants' additional
    /// documents and drawing texts) is not read, and the variants are not rated for ErP (the
    /// check rates each variant it makes a hit of).
    bool ForCheck = false;
    TKeptTables* Kept = nullptr; ///< shared rows kept by the component; nullptr: read each time

    /// A fan with an IEC motor: MotorID >= 1 and MotorTyp "IEC".
    bool IsIEC() const { return MotorID >= 1 && MotorTyp == QStringLiteral("IEC"); }
};

class TVariante {
public:
    /// A cleared variant of the list Parent (nullptr for a variant without list): VarADO is the
    /// list's component's holder, unloaded, Position -1, FanCount 1, paths empty.
    explicit TVariante(TVarianten* Parent);
    /// The same without list, reading through the given holder.
    explicit TVariante(TWKADOCom* ADOCom);
    ~TVariante();
    TVariante(const TVariante&) = delete;
    TVariante& operator=(const TVariante&) = delete;

    TWKADOCom* VarADO = nullptr; ///< holder of the accessory and fan lists
    bool unloaded = true; ///< per-variant data (fans, accessories, drawing texts) not read yet
    TVarianten* fParent = nullptr;
    int Position = -1; ///< catalogue position ("Pos")
    int FanCount = 1; ///< fans of the arrangement
    QString ArtNr; ///< article number ("Artikel_Nr")
    QString KdArtNr;
    double Preis = 0.0;
    QString LangID; ///< text key of the designation; empty for "NOID"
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
    QString AccBasic; ///< key of the basic accessory list ("AccID_Basic")
    QString AccAdd; ///< key of the additional accessory list ("AccID_Add")
    QString VentID; ///< key of the fan-article list ("Ventilatoren")
    bool MotInArtNo = false; ///< the motor is part of the article
    double Laenge = 0.0, Breite = 0.0, Hoehe = 0.0;
    QString TLSType;
    TTLSData TLSDaten;
    TDrawDatas DrawDatas;
    TMotorDaten fMotordaten; ///< the variant's IEC motor
    TNominalData fNenndaten; ///< nominal data of the whole arrangement (FanCount fans)
    TNominalData fND_DB; ///< nominal data of one fan as the catalogue gives them
    std::unique_ptr<TAccessoryList> fAccessories;
    std::unique_ptr<TAccessoryList> fFans;
    std::unique_ptr<TKeCurve> ErPCurve;
    double fSumPrice = 0.0, fSumListPrice = 0.0;
    bool fCalculated = false; ///< price sums are current
    int maxOrderCount = 0;
    QString DrawingPath, WDPath;
    bool CustomMotor = false;
    TAddFileList AddFiles; ///< additional files

    TAccessoryList& Accessories() const { return *fAccessories; }
    TAccessoryList& Fans() const { return *fFans; }
    /// An accessory has the article type atCAcc or atSAcc.
    bool HaveCustomArticle() const;
    /// Number of accessories whose count is above 0.
    int AccessorieCount() const;
    /// The first fan article whose count is above 0; nullptr when none.
    TAccessory* SelFan() const;

    /// Resets the variant: Position -1, FanCount 1, texts empty, numbers 0, unloaded true,
    /// CustomMotor false; motor, both nominal records, both lists, the curve, the files,
    /// air-curtain and drawing data cleared. FanWeightDB, DrawingPath and WDPath keep their values.
    void Clear();
    /// Clear, then a copy of Source's catalogue data, motor, nominal data, lists (deep), curve,
    /// files and air-curtain data. Not copied: unloaded (stays true), FanWeight, DrawDatas, the
    /// paths and CustomMotor.
    void Assign(const TVariante& Source);
    /// fNenndaten := fND_DB with I1, I2, P1, P2 and KFactor multiplied by FanCount (voltages,
    /// speeds, pressures and temperatures stay those of one fan); FanWeight := FanCount ×
    /// (FanWeightDB + motor weight); price sums marked stale.
    void CalcFanCountData();
    /// For a fan type with an IEC motor (MyKesvan's MotorID > 0, MotorTyp "IEC"): builds ErPCurve
    /// from the dimensionless characteristic at the motor's maximum speed (or, for belt drives and
    /// motors without a rated speed, the highest speed the motor power allows) and rates it
    /// (CalcErPData). Other fan types are left untouched.
    void CalcNominalErP(TKesvan& MyKesvan);
    /// ErP rating of the variant from CalcCurve: best efficiency point, input power, efficiency
    /// with the correction factors and the two tiers of "ErP_Values"; writes fNenndaten.ERP.
    /// Nothing happens for ERP.Typ 0 or ERP.State 0. Every computed field is cleared first; a
    /// curve without a best efficiency point or a power outside every rating row leaves State 2.
    void CalcErPData(const TKeCurve& CalcCurve, TKesvan& MyKesvan);
    /// DrawingPath + DrawingFile; empty without DrawingFile.
    QString DrawingFileName() const;
    /// WDPath + SchaltBild; empty without SchaltBild.
    QString WDFileName() const;
    // ---- prices (PricesVariants.cpp) ------------------------------------------------------------
    /// Preis × (100 - Discount) / 100 rounded to 2 decimals (no limit, no discountable test).
    double SalePrice(double Discount) const;
    /// Fans' plus accessories' list sums, computed anew on every read.
    double SumListPrice();
    /// Fans' plus accessories' discounted sums, computed anew on every read.
    double SumPrice();
    /// The variant's sum is negative and its selected fan is no alternative (or IncAlternatives),
    /// or a fan article or accessory is priced on request.
    bool AnyOnRequest(bool IncAlternatives);

    // ---- XML form (ListsXmlClasses.cpp) ----------------------------------------------------------
    /// The variant's elements, then "TLSDaten", "DrawDatas", "MotorDaten", "NominalData",
    /// "NominalDataDB", "Accessories" and "Fans". File fields are written without folder; the price
    /// sums, maxOrderCount, the paths, CustomMotor and AddFiles are not written.
    void AddToXML(pugi::xml_node TargetNode) const;
    /// Reads the variant's elements and each sub-element that is present; afterwards every fan
    /// article removes the first accessory with its article number.
    void LoadFromXML(pugi::xml_node SourceNode);

    /// The fan articles become one article for the variant itself: atFan, Anzahl FanCount,
    /// Standard, ArtNo ArtNr, price Preis, LangID := Bezeichnung.
    void SetSpecialFans();
};

class TVarianten : public TOwningCursorList<TVariante> {
public:
    /// An empty list of the component (nullptr: a list without component, whose Context reads
    /// nothing).
    explicit TVarianten(TKesvan* Parent);
    ~TVarianten();

    TKesvan* fParent;

    /// Creates a variant of this list, appends it, moves the cursor to it and gives it the list's
    /// DrawingPath and WDPath.
    TVariante* AddItem();
    /// Inserts the variant at position i (0..Count) and moves the cursor to it. Out of range:
    /// ECurveError, the list and the cursor unchanged.
    void Insert(int i, std::unique_ptr<TVariante> Objekt);
    /// Copies the discount and appends a deep copy of every variant of Source (the list is not
    /// emptied first).
    void Assign(const TVarianten& Source);

    /// Every variant gets FanCount := n and recomputes its fan-count data.
    void SetFanCount(int n);
    double Discount() const { return fDiscount; }
    /// When x differs from the stored discount: stored, every variant's fan articles and
    /// accessories get it and its price sums are marked stale.
    void SetDiscount(double x);
    /// Prices again in the component's price column: every variant's fan articles and accessories
    /// read the column, its motor's HK_Preis comes from the component's article query; sums stale.
    /// (PricesVariants.cpp)
    void ReloadPrices();

    // ---- XML form (ListsXmlClasses.cpp) ----------------------------------------------------------
    /// The list "Items" into TargetNode; nothing for an empty list.
    void AddToXML(pugi::xml_node TargetNode) const;
    /// Appends the variants under SourceNode's "Items" (missing entries are skipped).
    void LoadFromXML(pugi::xml_node SourceNode);
    const QString& DrawingPath() const { return fDrawingPath; }
    /// Stored and copied into every variant.
    void SetDrawingPath(const QString& s);
    const QString& WDPath() const { return fWDPath; }
    /// Stored and copied into every variant.
    void SetWDPath(const QString& s);
    /// Every variant's air-curtain data: MyDistance := Value (m) and each step's NoiseAtX := its
    /// Noise moved from the catalogue's NoiseDistance to Value. A catalogue distance of 0 or less
    /// (or not a number) cannot be moved from: NoiseAtX := Noise.
    void SetTLSDistance(double Value);

    // ---- loading the list ------------------------------------------------------------------------
    /// What the loaders read of the component (defaults without component).
    TVariantLoadContext Context() const;
    /// Loads the variants of the component's current fan type (LoadFromDB with Context()). False
    /// when the release codes are no codes of letters and digits (no variant is read then).
    bool LoadFromDB();
    /// Frees all variants, then reads the fan type's variants from "Varianten" (joined with
    /// "MOTOR" for IEC motors of makers outside 100..109), with their articles, files,
    /// dimensions, linked drawings, motors and nominal data. A belt-drive fan type gets variants
    /// only when BDSpeed and BDPower are set. With a component, a variant whose motor matches the
    /// motor filter is selected on the component at once. False only for invalid release codes.
    bool LoadFromDB(const TVariantLoadContext& Ctx);
    /// Reads nothing (kept for the fan-type load with a given variant).
    void LoadFromDB(int myVarIndex);

    // ---- per-variant loaders ---------------------------------------------------------------------
    /// The variant's motor from the current row of the variant statement (with Ctx's article
    /// query and the motor's efficiency factors and documentation), and the nominal data of one
    /// fan from the motor.
    void LoadMotorDaten(TVariante& VarItem, const TVariantLoadContext& Ctx);
    /// The "Motor_HtDef" row of a heating key and the "ZubDoku" row of a motor's article number,
    /// from Kept when it holds them (read and added there otherwise).
    TKeptTables::THeatFactors heatFactors(const QString& HtID, TKeptTables* Kept);
    TKeptTables::TMotorDoc motorDoc(const QString& ArtNr, TKeptTables* Kept);
    /// The variant's motor as a copy of myMot, the nominal data of one fan from it and, unless
    /// the fan type is a belt drive, control by frequency converter.
    void LoadMotorDaten(TVariante& VarItem, const TMotorDaten& myMot, const TVariantLoadContext& Ctx);
    /// For LinkedID > 0 the variant takes the "DrawingFile" of that "Varianten" row (without
    /// "PREFIX" replacement) and its drawing texts.
    void LoadLinkedData(TVariante& VarItem, int LinkedID, const TVariantLoadContext& Ctx);
    /// The drawing texts of the variant's drawing from "DrawingData" (not for ".PNG" drawings).
    /// A drawing whose texts were read already is not read again.
    void LoadDrawingDatas(TVariante& VarItem, const TVariantLoadContext& Ctx);
    void LoadDrawingDatas(TVariante& VarItem) { LoadDrawingDatas(VarItem, Context()); }
    /// The variant's files := the "Add_Files" rows of Key (emptied first).
    void LoadVariantAddFiles(TVariante& VarItem, const QString& Key, const TVariantLoadContext& Ctx);
    /// The variant's accessories: the motor accessory, the series kit, the accessory lists of the
    /// raster, the fan count and the plain keys, then the rail, top and side kits.
    void LoadAccessorie(TVariante& VarItem, const TVariantLoadContext& Ctx);
    void LoadAccessorie(TVariante& VarItem) { LoadAccessorie(VarItem, Context()); }
    /// The variant's fan articles from its fan list (or its own article); standard fans count
    /// FanCount.
    void LoadFans(TVariante& VarItem, const TVariantLoadContext& Ctx);
    void LoadFans(TVariante& VarItem) { LoadFans(VarItem, Context()); }

    // ---- fan-grid kits of a variant (with the component's grid settings) -------------------------
    void CalcFGSeriesKit(TVariante& VarItem, const TVariantLoadContext& Ctx);
    void CalcFGRailKit(TAccessory* Acc, const TVariantLoadContext& Ctx);
    void CalcFGTopKit(TAccessory* Acc, const TVariantLoadContext& Ctx);
    void CalcFGSideKit(TAccessory* Acc, const TVariantLoadContext& Ctx);

    // ---- custom-motor variants -------------------------------------------------------------------
    /// The first variant marked CustomMotor; nullptr when none.
    TVariante* GetCMVariante() const;
    /// Completes a custom-motor variant from the first ordinary variant with the same motor kind,
    /// frame size and frequency, then loads its accessories and adds its motor. False when no such
    /// variant exists.
    bool LoadCMVar(TVariante& CMVar);

private:
    /// Reads one variant from the current row of VarQuery (step "row" of the list load).
    TVariante* readVariant(const TVariantLoadContext& Ctx, bool joined, int fanCount, bool oneVariant);
    /// Both queries on the holder's connection.
    void bindQueries(TWKADOCom* ADOCom);
    /// The variant's ErP rating (CalcNominalErP) and air-curtain data (LoadTLSData) through the
    /// list's component; nothing for a list without component.
    void rateAndReadAirCurtain(TVariante& v, const TVariantLoadContext& Ctx);

    double fDiscount = 0.0;
    QString fDrawingPath;
    QString fWDPath;
    std::unique_ptr<TWKADOQuery> VarQuery; ///< the variant statement
    std::unique_ptr<TWKADOQuery> ADOTemp; ///< statements of the loaders
};
