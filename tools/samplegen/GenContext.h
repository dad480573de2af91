#pragma once
// State shared by the writers of one sample data set: the plan, the open catalogue file with one
// inserter per table, running numbers, and the registries of things written once (articles,
// accessory lists, translations, pictures) so that no key is written twice.

#include "samplegen/CataloguePlan.h"
#include "samplegen/Motors.h"
#include "samplegen/SqliteFile.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs::samplegen {

/// One measured characteristic curve of a fan type (tables Kennlinien/KennlinienPkte).
struct MeasuredCurve {
    int id;
    int curveType;       // cTyp: 1 info, 2 nominal, 3 other
    double param;        // CurveParam: speed in 1/min (EC) or supply voltage (AC)
    QString legend;
    bool fixedVoltage;   // FestSpg
    QString connection;  // U_Typ: "Y", "D" or empty
    double voltage_v;    // U_Ges
    bool showNoise;
    std::optional<bool> showLine;
    std::optional<QString> info;
    std::vector<FanPoint> points;
    std::vector<double> current_a;
};

/// The physical model of one fan type, computed once from its plan.
struct TypeModel {
    TypeModel(const TypePlan& p);

    const TypePlan& plan;
    const FamilyDef& fam;
    DesignCurve curve;
    double speed_rpm = 0;     // nominal speed (EC: at 10 V, AC: rated, IEC: maxN)
    double powerFactor = 1;
    std::vector<MeasuredCurve> curves; // EC and AC fans
    // Dimensionless characteristic (IEC-motor fans)
    double minN = 0, nLwa = 0, xEnd = 1;
    int dlPoints = 0;
    // Summary
    double maxAirflow_m3h = 0, maxPressure_pa = 0, maxPower_kw = 0, maxCurrent_a = 0;
    double bestX = 0.5;
    FanPoint best{};
    std::vector<const IecMotor*> motors; // variant motors of IEC-motor fans

    double currentFor(double power_kw, double voltage_v) const;
};

/// An accessory list that a variant names (table Zubehoer, key AccID).
struct AccessoryListDef {
    enum Kind { Basic, BeltDrive, AirCurtain, FanGrid, AddOn } kind;
    int diameter_mm = 0;
    QString addOn;          // for AddOn lists: "EC", "AC1", "AC3", "IEC"
    bool edgeArticles = false;
};

/// Article number of an IEC motor of a maker in table MOTOR.
QString motorArticleNumber(int maker, const IecMotor& m);

struct Translation {
    QString de;
    QString en;
};

class GenContext {
public:
    GenContext(const CataloguePlan& plan, SqliteFile& kfx);

    RowInserter& rows(const char* table);

    /// Registers a text key of the catalogue's translation table (first registration wins).
    void translate(const QString& id, const QString& de, const QString& en);
    /// Registers a picture of the picture archive ("80er"/"300er" category picture or "ACC").
    void categoryPicture(const QString& name) { categoryPictures.insert(name); }
    void accessoryPicture(const QString& name) { accessoryPictures.insert(name); }
    /// True the first time an article number (or list key, ...) is claimed.
    bool claim(std::set<QString>& registry, const QString& key) { return registry.insert(key).second; }
    QString nextArticleNumber() { return QString::number(m_nextArticle++); }
    int nextVarId() { return m_nextVarId++; }

    const CataloguePlan& plan;
    SqliteFile& kfx;

    std::set<QString> articles;        // Artikelnummer written to Artikel and ZubDoku
    std::map<QString, AccessoryListDef> accessoryLists; // AccID keys wanted by variants
    std::set<QString> writtenKeys;     // Add_Files keys and sub-list keys written
    std::set<QString> gridSeries;      // "main.sub.serie" of fan-grid series (kits)
    std::set<QString> categoryPictures, accessoryPictures;
    // Files of the download server's tree (see DownloadTree.h): drawings ("Drawing/"), the pictures
    // of drawings made of data ("Drawing/"), wiring diagrams ("WD/") and mounting schemes
    // ("CS_Files/", under the name the program asks for: "LNG_" already replaced by "DE_").
    std::set<QString> drawingFiles, dataDrawingPictures, wiringFiles, mountingSchemes;
    std::map<QString, Translation> translations; // KFX.mdb "Translations"

private:
    std::map<std::string, std::unique_ptr<RowInserter>> m_rows;
    long long m_nextArticle = 100001;
    int m_nextVarId = 1;
};

// The writers, in the order the generator calls them.
void writeFanTypes(GenContext& ctx);      // Typdaten, Nenndaten, Platzbedarf, Add_Files, curves, noise, areas
void writeCurves(GenContext& ctx, const TypeModel& model);   // Kennlinien or DL_Kennlinie with points
void writeNoise(GenContext& ctx, const TypeModel& model);    // Schalldaten, Schallpunkte
void writeAreas(GenContext& ctx, const TypeModel& model);    // Def_Bereiche, Def_BereichePkte
void writeVariants(GenContext& ctx, const TypeModel& model); // Varianten and what hangs on them
void writeAccessories(GenContext& ctx);   // Zubehoer, ZubDoku/Artikel of accessories, kits, motors
void writeReferenceTables(GenContext& ctx); // categories, ErP/NCC tables, currencies, version, languages

/// Reshapes the measured curves of a stall-dip type (TypePlan::stallDip); others stay (ChartSamples.cpp).
void addStallDip(TypeModel& model);

/// Rounding to a number of decimals, for values as a catalogue stores them.
double roundTo(double v, int decimals);
/// Rounding to a number of significant digits (0 stays 0).
double roundSignificant(double v, int digits);

} // namespace fs::samplegen
