#pragma once
// What the sample catalogue holds before any row is written: the fan families, their series and
// the list of fan types with their keys and the edge cases placed on purpose. The small catalogue
// is a fixed hand-made list that shows every feature at least once; larger catalogues add fan
// types made by the same rules, series after series.

#include "samplegen/FanPhysics.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace fs::samplegen {

enum class Drive { EC, AC, IEC };

struct FamilyDef {
    const char* prefix;      // type-name prefix, e.g. "RKE"
    DesignId design;
    Drive drive;
    int mainCat, subCat;
    int motorId;             // motor maker key of IEC-motor fans, 0 otherwise
    bool beltDrive, airCurtain, fanGrid;
    int minDiameter_mm, maxDiameter_mm;
    const char* picName;     // category picture (pics/80er and pics/300er of the picture archive)
    const char* seriesText;  // German series text
};

enum class FamilyId { RKE, RKA, AXA, RKN, RKR, TLS, FWR, FWE, FWN, FWA, Count };
const FamilyDef& family(FamilyId id);

/// Motor maker keys: 12 has its motors in table MOTOR (variants join it), 105 lies in the range
/// 100..109 whose variants are read without the motor join.
inline constexpr int kMotorMakerJoined = 12;
inline constexpr int kMotorMakerPlain = 105;

struct SeriesPlan {
    int mainCat, subCat, serieId;
    QString name;
    FamilyId family;
    int generation;
};

struct ConnectRef {
    QString vtyp;
    QString frequenz;
    std::optional<int> motorId; // NULL in the catalogue when empty
};

struct TypePlan {
    FamilyId family;
    int generation = 0;
    QString vtyp;
    QString frequenz;          // "50Hz", "60Hz" or "50/60Hz"
    int motorId = 0;
    int supplyHz = 50;         // mains frequency the curves are computed for
    int mainCat = 0, subCat = 0, serieId = 0, sortPos = 0;
    double diameter_mm = 400;
    int phases = 1;
    int voltage = 230;
    QString spgVariante, suchSpg, vTypAnzeige, typAnzeige;
    QString codes = QStringLiteral("TAR");
    bool archived = false, ex = false, amca = false, noVariants = false;
    int erpTypeOverride = -1;               // -1: the design's ErP category
    std::optional<int> erpStatusOverride;   // else computed from the best efficiency point

    // Catalogue keys. The references stored in Typdaten may differ in letter case from the keys
    // of the rows they name (the catalogue was made on a case-insensitive system).
    QString nomKey, nomRef, lineKey, lineRef, noiseKey, noiseRef, areaKey, areaRef;
    bool writeNoise = true;     // false when another type of the same vtyp wrote the shared key
    bool writeSpace = true;     // Platzbedarf is keyed by vtyp alone: one row per vtyp
    std::optional<ConnectRef> connect;
    QString zusatzDL, zusatzDL2;
    QString shortTextRef;       // Typdaten.KurzBeschreibung (key into TexteKB)

    // Edge cases
    bool showFlagsNull = false;       // ShowLF/ShowTD NULL (the program then shows both)
    QString mainNoiseOverride;        // e.g. "in" in lower case
    bool ecMaxControlZero = false;    // ECmaxControl 0 (the program then takes 9.5)
    bool missingBands = false;        // a band -1000 and a band NULL in the octave data
    bool definedAreas = false;
    bool longTenderText = false;      // the second variant's tender text is a memo over 16 KB
    bool drawingTexts = false;        // variants with drawing texts and a linked variant
    bool valueIsColumnName = false;   // Typanzeige holds the text "Typanzeige"
    bool withFixedCurve = false;      // an extra fixed-voltage curve (FestSpg)
    bool withInfoCurve = false;       // an extra info curve (cTyp 1)
    bool speedCorrection = false;     // DL power speed correction x = f0 + f1·n
    bool edgeAccessories = false;     // accessory list named in small letters, holding article
                                      // numbers with a double quote and an apostrophe
    int variantCount = 2;
    bool logScale = false;            // the curves are drawn on logarithmic axes (Log_Scale)
    bool stallDip = false;            // axial curves with the stall dip (ChartSamples.cpp)

    std::uint64_t stream = 0;         // random sub-stream of this type
};

struct CataloguePlan {
    std::vector<SeriesPlan> series;
    std::vector<TypePlan> types;
};

/// Adds the fan types of ChartSamples.cpp through the planner's make and add: the first types
/// after the small list in every larger catalogue (kChartSampleCount of them).
void planChartSamples(const std::function<TypePlan(FamilyId, int, int, int, bool)>& make,
                      const std::function<void(TypePlan)>& add);
inline constexpr int kChartSampleCount = 4;

/// Number of fan types of the small catalogue (the hand-made list).
int smallFanTypeCount();

/// The plan of a catalogue with fanTypeCount fan types (at least smallFanTypeCount()): the small
/// list first, then generated series.
CataloguePlan planCatalogue(int fanTypeCount, std::uint64_t seed);

/// Pole number of an AC fan's motor: the highest speed that keeps the impeller's tip speed.
int acPoles(const TypePlan& t);
/// Speed of the nominal curve, 1/min: EC at full control signal, AC at rated load, IEC-motor fans
/// the highest permissible speed of the impeller.
double nominalSpeed_rpm(const TypePlan& t);

/// Text of a diameter or number for names: "400".
QString num(double v);

} // namespace fs::samplegen
