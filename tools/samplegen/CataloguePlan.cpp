// Planning the sample catalogue: the hand-made list of the small catalogue and the generated fan
// types of the larger ones (with 50/60 Hz twins connected to each other), and the motor poles and
// nominal speed of a type.
#include "samplegen/CataloguePlan.h"

#include "samplegen/Motors.h"
#include "samplegen/Rng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace fs::samplegen {

namespace {

// prefix  design                 drive        main sub motor belt  curtain grid  min   max  picture        series text
const std::array<FamilyDef, static_cast<size_t>(FamilyId::Count)> kFamilies = {{
    {"RKE", DesignId::BackwardEC, Drive::EC, 1, 1, 0, false, false, false, 190, 710, "cat_rke.png", "EC-Radialventilatoren"},
    {"RKA", DesignId::ForwardAC, Drive::AC, 2, 1, 0, false, false, false, 140, 400, "cat_rka.png", "AC-Radialventilatoren"},
    {"AXA", DesignId::AxialAC, Drive::AC, 3, 1, 0, false, false, false, 250, 1000, "cat_axa.png", "AC-Axialventilatoren"},
    {"RKN", DesignId::BackwardIEC, Drive::IEC, 4, 1, kMotorMakerJoined, false, false, false, 250, 1000, "cat_rkn.png", "Radialventilatoren mit Normmotor"},
    {"RKR", DesignId::BeltDrive, Drive::IEC, 4, 2, kMotorMakerJoined, true, false, false, 280, 800, "cat_rkr.png", "Radialventilatoren mit Riementrieb"},
    {"TLS", DesignId::AirCurtain, Drive::AC, 5, 1, 0, false, true, false, 100, 180, "cat_tls.png", "Torluftschleier"},
    {"FWR", DesignId::GridEC, Drive::EC, 9, 1, 0, false, false, true, 400, 560, "cat_fwr.png", "Ventilatorwände Nachrüstung"},
    {"FWE", DesignId::GridEC, Drive::EC, 9, 1, 0, false, false, true, 250, 630, "cat_fwe.png", "EC-Ventilatorwände"},
    {"FWN", DesignId::BackwardIEC, Drive::IEC, 9, 2, kMotorMakerJoined, false, false, true, 400, 900, "cat_fwn.png", "Ventilatorwände mit Normmotor"},
    {"FWA", DesignId::ForwardAC, Drive::AC, 9, 3, 0, false, false, true, 250, 400, "cat_fwa.png", "AC-Ventilatorwände"},
}};

// Impeller diameters of the catalogue, mm (Renard-like steps).
constexpr int kDiameters[] = {100, 120, 140, 160, 180, 190, 225, 250, 280, 310, 355, 400,
                              450, 500, 560, 630, 710, 800, 900, 1000};

// Families of the generated series and their weights (how many series of each per round).
constexpr std::pair<FamilyId, int> kGeneratedFamilies[] = {
    {FamilyId::RKE, 3}, {FamilyId::RKA, 2}, {FamilyId::AXA, 2}, {FamilyId::RKN, 2}, {FamilyId::RKR, 1},
    {FamilyId::TLS, 1}, {FamilyId::FWE, 1}, {FamilyId::FWN, 1}, {FamilyId::FWA, 1},
};

class Planner {
public:
    Planner() = default;

    int serieFor(FamilyId fam, int generation)
    {
        const FamilyDef& f = family(fam);
        const auto key = std::make_tuple(f.mainCat, f.subCat, static_cast<int>(fam), generation);
        const auto it = m_series.find(key);
        if (it != m_series.end())
            return it->second;
        const int id = ++m_lastSerie[{f.mainCat, f.subCat}];
        m_series.emplace(key, id);
        QString name = QString::fromUtf8(f.seriesText);
        if (generation > 0)
            name += QStringLiteral(" %1").arg(generation);
        plan.series.push_back({f.mainCat, f.subCat, id, name, fam, generation});
        return id;
    }

    TypePlan makeType(FamilyId fam, int generation, int diameter, int supplyHz, bool dualFrequency)
    {
        const FamilyDef& f = family(fam);
        const DesignCurve curve(design(f.design));
        TypePlan t;
        t.family = fam;
        t.generation = generation;
        t.stream = static_cast<std::uint64_t>(plan.types.size()) + 1;
        t.diameter_mm = diameter;
        t.supplyHz = supplyHz;
        t.mainCat = f.mainCat;
        t.subCat = f.subCat;
        t.serieId = serieFor(fam, generation);
        t.sortPos = ++m_sortPos[{t.mainCat, t.subCat, t.serieId}];
        t.motorId = f.motorId;

        const double speed = nominalSpeed_rpm(t);
        double pMax = 0.0;
        for (int i = 0; i <= 20; ++i)
            pMax = std::max(pMax, fanPoint(curve, i / 20.0, diameter, speed).power_kw);

        const QString prefix = QString::fromUtf8(f.prefix) + (generation > 0 ? QString::number(generation) : QString());
        QString suffix;
        if (f.drive == Drive::EC) {
            t.phases = pMax <= 0.8 ? 1 : 3;
            suffix = t.phases == 1 ? QStringLiteral("-1EC") : QStringLiteral("-3EC");
        } else if (f.drive == Drive::AC) {
            t.phases = pMax <= 0.6 ? 1 : 3;
            suffix = QStringLiteral("-%1%2").arg(acPoles(t)).arg(t.phases == 1 ? QStringLiteral("E") : QStringLiteral("D"));
        } else {
            t.phases = 3;
        }
        if (t.phases == 1)
            t.voltage = 230;
        else
            t.voltage = supplyHz == 60 && f.drive == Drive::AC ? 460 : 400;
        t.spgVariante = QStringLiteral("%1x%2V").arg(t.phases).arg(t.voltage);
        t.suchSpg = QString::number(t.voltage);
        t.vtyp = prefix + QStringLiteral(" ") + QString::number(diameter) + suffix;
        t.vTypAnzeige = prefix + QStringLiteral(" ") + QString::number(diameter);
        t.typAnzeige = t.vtyp;
        t.frequenz = dualFrequency ? QStringLiteral("50/60Hz") : QStringLiteral("%1Hz").arg(supplyHz);
        const QString freqTag = dualFrequency ? QStringLiteral("5060") : QString::number(supplyHz);
        t.nomKey = QStringLiteral("ND_%1_%2").arg(t.vtyp, freqTag);
        t.lineKey = f.drive == Drive::IEC ? QStringLiteral("DL_%1").arg(t.vtyp) : QStringLiteral("KL_%1_%2").arg(t.vtyp, freqTag);
        t.noiseKey = QStringLiteral("SD_%1").arg(t.vtyp);
        t.areaKey = QStringLiteral("DB_%1_%2").arg(t.vtyp, freqTag);
        t.nomRef = t.nomKey;
        t.lineRef = t.lineKey;
        t.noiseRef = t.noiseKey;
        t.shortTextRef = QStringLiteral("KB_%1").arg(QString::fromUtf8(f.prefix));
        t.zusatzDL = QStringLiteral("AF_%1").arg(QString::fromUtf8(f.prefix));
        t.variantCount = f.drive == Drive::IEC ? 3 : 2;
        return t;
    }

    void add(TypePlan t)
    {
        // Types of one vtyp (the two mains frequencies of an AC fan) share the noise data and the
        // space row; the first one writes them.
        if (!m_vtyps.insert(t.vtyp.toCaseFolded()).second) {
            t.writeNoise = false;
            t.writeSpace = false;
        }
        if (t.definedAreas)
            t.areaRef = t.areaKey;
        plan.types.push_back(std::move(t));
    }

    CataloguePlan plan;

private:
    std::map<std::tuple<int, int, int, int>, int> m_series;
    std::map<std::pair<int, int>, int> m_lastSerie;
    std::map<std::tuple<int, int, int>, int> m_sortPos;
    std::set<QString> m_vtyps;
};

// The 60 Hz type of a 50 Hz AC fan: the same type key and texts, the same number of phases (the
// 60 Hz mains voltage of three-phase fans is 460 V), keys of its own for curves and nominal data.
void makeSixtyHertzOf(const TypePlan& t, TypePlan& u)
{
    u.vtyp = t.vtyp;
    u.vTypAnzeige = t.vTypAnzeige;
    u.typAnzeige = t.typAnzeige;
    u.phases = t.phases;
    u.voltage = t.phases == 1 ? 230 : 460;
    u.spgVariante = QStringLiteral("%1x%2V").arg(u.phases).arg(u.voltage);
    u.suchSpg = QString::number(u.voltage);
    u.noiseKey = u.noiseRef = t.noiseKey;
    u.nomKey = u.nomRef = QStringLiteral("ND_%1_60").arg(t.vtyp);
    u.lineKey = u.lineRef = QStringLiteral("KL_%1_60").arg(t.vtyp);
    u.areaKey = QStringLiteral("DB_%1_60").arg(t.vtyp);
}

void connectPair(TypePlan& a, TypePlan& b, std::optional<int> motorId)
{
    a.connect = ConnectRef{b.vtyp, b.frequenz, motorId};
    b.connect = ConnectRef{a.vtyp, a.frequenz, motorId};
}

// The hand-made small catalogue: every feature and every edge case at least once.
void planSmall(Planner& p)
{
    // EC fan, single phase: references that differ in letter case from their keys, ShowLF/ShowTD
    // NULL, a short-text key with an umlaut referenced in another case, ECmaxControl 0.
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 250, 50, true);
        t.nomRef = t.nomKey.toLower();
        t.lineRef = t.lineKey.toLower();
        t.showFlagsNull = true;
        t.ecMaxControlZero = true;
        t.shortTextRef = QStringLiteral("kb_lüfter_rke");
        p.add(t);
    }
    // EC fan, three phase: defined areas, additional files under a key with an umlaut written in
    // another case, an inline file entry, drawing texts with a linked variant, a tender text over
    // 16 KB, an efficiency grade that the ErP filter sees.
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 400, 50, true);
        t.definedAreas = true;
        t.zusatzDL = QStringLiteral("zusätze_rke400");
        t.zusatzDL2 = QStringLiteral("PDF;RKE400_Montage.pdf;PDF/;$T_File_Montage");
        t.drawingTexts = true;
        t.longTenderText = true;
        t.edgeAccessories = true;
        t.variantCount = 3;
        p.add(t);
    }
    // Forward-curved AC fan at 50 Hz and 60 Hz: a connected pair (second data set) with motor key
    // 0, fixed-voltage and info curves.
    {
        TypePlan a = p.makeType(FamilyId::RKA, 0, 200, 50, false);
        TypePlan b = p.makeType(FamilyId::RKA, 0, 200, 60, false);
        a.withFixedCurve = true;
        a.withInfoCurve = true;
        makeSixtyHertzOf(a, b); // one fan, two mains frequencies
        connectPair(a, b, 0);
        p.add(a);
        p.add(b);
    }
    // Axial explosion-proof AC fan whose key holds an apostrophe; its noise data have a lower-case
    // main type and missing bands.
    {
        TypePlan t = p.makeType(FamilyId::AXA, 0, 355, 50, false);
        t.vtyp += QStringLiteral("'Ex");
        t.typAnzeige = t.vtyp;
        t.ex = true;
        t.amca = true;
        t.mainNoiseOverride = QStringLiteral("in");
        t.missingBands = true;
        t.nomKey = t.nomRef = QStringLiteral("ND_%1_50").arg(t.vtyp);
        t.lineKey = t.lineRef = QStringLiteral("KL_%1_50").arg(t.vtyp);
        t.noiseKey = t.noiseRef = QStringLiteral("SD_%1").arg(t.vtyp);
        t.definedAreas = true;
        t.areaKey = QStringLiteral("DB_%1_50").arg(t.vtyp);
        p.add(t);
    }
    // IEC-motor fans: motors joined from table MOTOR (maker 12, with a speed correction of the
    // power), and motors of a maker read without the join (105). The first names the second as
    // its second data set (an IEC second data set with a dimensionless characteristic).
    {
        TypePlan t = p.makeType(FamilyId::RKN, 0, 400, 50, false);
        t.speedCorrection = true;
        t.definedAreas = true;
        p.add(t);
        TypePlan u = p.makeType(FamilyId::RKN, 0, 315, 50, false);
        u.motorId = kMotorMakerPlain;
        p.plan.types.back().connect = ConnectRef{u.vtyp, u.frequenz, u.motorId};
        p.add(u);
    }
    // Belt drive.
    p.add(p.makeType(FamilyId::RKR, 0, 500, 50, false));
    // Air curtain with electric and water heating variants.
    p.add(p.makeType(FamilyId::TLS, 0, 120, 50, false));
    // Fan grids: retrofit (series 1), EC with kits, IEC-motor and AC.
    p.add(p.makeType(FamilyId::FWR, 0, 450, 50, true));
    p.add(p.makeType(FamilyId::FWE, 0, 450, 50, true));
    p.add(p.makeType(FamilyId::FWN, 0, 500, 50, false));
    p.add(p.makeType(FamilyId::FWA, 0, 315, 50, false));
    // A fan type without variants.
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 310, 50, true);
        t.noVariants = true;
        p.add(t);
    }
    // An archived fan type.
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 355, 50, true);
        t.archived = true;
        p.add(t);
    }
    // A fan type with another release code only (not shown by this program).
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 450, 50, true);
        t.codes = QStringLiteral("DEM");
        p.add(t);
    }
    // A fan type hidden by its ErP state -3, whose display text equals a column name.
    {
        TypePlan t = p.makeType(FamilyId::RKE, 0, 500, 50, true);
        t.erpStatusOverride = -3;
        t.valueIsColumnName = true;
        t.typAnzeige = QStringLiteral("Typanzeige");
        p.add(t);
    }
}

void planGenerated(Planner& p, int fanTypeCount, std::uint64_t seed)
{
    // Round after round: one series of every family first, so that a few hundred fan types
    // already hold every family, then the further series of the heavier families.
    std::map<FamilyId, int> generations;
    planChartSamples([&p](FamilyId f, int g, int d, int hz, bool dual) { return p.makeType(f, g, d, hz, dual); }, [&p, fanTypeCount](TypePlan t) { if (static_cast<int>(p.plan.types.size()) < fanTypeCount) p.add(std::move(t)); });
    for (int round = 1; static_cast<int>(p.plan.types.size()) < fanTypeCount; ++round) {
        std::vector<FamilyId> order;
        for (const auto& [fam, weight] : kGeneratedFamilies)
            order.push_back(fam);
        for (const auto& [fam, weight] : kGeneratedFamilies)
            for (int w = 1; w < weight; ++w)
                order.push_back(fam);
        for (FamilyId fam : order) {
            const FamilyDef& f = family(fam);
            const int generation = ++generations[fam];
            for (int d : kDiameters) {
                if (d < f.minDiameter_mm || d > f.maxDiameter_mm)
                    continue;
                if (static_cast<int>(p.plan.types.size()) >= fanTypeCount)
                    return;
                Rng rng = Rng::forStream(seed, 1000003ULL * static_cast<std::uint64_t>(p.plan.types.size() + 7));
                const bool dual = f.drive == Drive::EC;
                TypePlan t = p.makeType(fam, generation, d, 50, dual);
                t.definedAreas = rng.chance(0.3);
                t.withFixedCurve = f.drive == Drive::AC && rng.chance(0.3);
                t.withInfoCurve = f.drive != Drive::IEC && rng.chance(0.1);
                t.missingBands = rng.chance(0.1);
                t.drawingTexts = rng.chance(0.3);
                t.archived = rng.chance(0.03);
                t.amca = rng.chance(0.1);
                t.ex = fam == FamilyId::AXA && rng.chance(0.1);
                if (rng.chance(0.2))
                    t.codes = QStringLiteral("TAR DEM");
                t.variantCount = f.drive == Drive::IEC ? rng.range(2, 4) : rng.range(1, 2);
                if (f.drive == Drive::AC && !f.airCurtain && !f.fanGrid
                    && static_cast<int>(p.plan.types.size()) + 1 < fanTypeCount) {
                    // The same fan for 60 Hz mains, half of the pairs connected as second data set.
                    TypePlan u = p.makeType(fam, generation, d, 60, false);
                    makeSixtyHertzOf(t, u);
                    u.definedAreas = t.definedAreas;
                    u.variantCount = t.variantCount;
                    if (rng.chance(0.5))
                        connectPair(t, u, 0);
                    p.add(t);
                    p.add(u);
                } else {
                    p.add(t);
                }
            }
        }
    }
}

} // namespace

int acPoles(const TypePlan& t)
{
    const double limit = speedLimit_rpm(design(family(t.family).design), t.diameter_mm);
    for (int poles : {2, 4, 6, 8})
        if (synchronousSpeed_rpm(poles, t.supplyHz) * (1.0 - kAcRatedSlip) <= limit)
            return poles;
    return 8;
}

double nominalSpeed_rpm(const TypePlan& t)
{
    const FamilyDef& f = family(t.family);
    const double limit = speedLimit_rpm(design(f.design), t.diameter_mm);
    if (f.drive == Drive::EC)
        return std::floor(std::min(limit, kEcSpeedCap_rpm) / 10.0) * 10.0;
    if (f.drive == Drive::IEC)
        return std::floor(limit / 10.0) * 10.0;
    return std::round(synchronousSpeed_rpm(acPoles(t), t.supplyHz) * (1.0 - kAcRatedSlip));
}

const FamilyDef& family(FamilyId id)
{
    return kFamilies[static_cast<size_t>(id)];
}

QString num(double v)
{
    return QString::number(v, 'g', 12);
}

int smallFanTypeCount()
{
    static const int count = [] {
        Planner p;
        planSmall(p);
        return static_cast<int>(p.plan.types.size());
    }();
    return count;
}

CataloguePlan planCatalogue(int fanTypeCount, std::uint64_t seed)
{
    Planner p;
    planSmall(p);
    planGenerated(p, fanTypeCount, seed);
    // Random sub-streams follow the type's position and the seed.
    for (size_t i = 0; i < p.plan.types.size(); ++i)
        p.plan.types[i].stream = Rng::forStream(seed, i + 1).next();
    return std::move(p.plan);
}

} // namespace fs::samplegen
