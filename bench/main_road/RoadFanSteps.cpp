// The steps of the road that work on fan types: loading one, selecting its first variant,
// computing duties on it and on a fan type of every kind, and the selection search.
#include "RoadSteps.h"

#include "common/BenchStats.h"
#include "fancomp/Kesvan_Comp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace road {

namespace {

constexpr double kMillisecond = 1e-3;
constexpr double kMicrosecond = 1e-6;

/// The component as the viewer holds it: pointed at the catalogue, its connection kept open.
bool openComponent(TKesvan& k, const SampleConnection& c, QString* why)
{
    bench::connectComponent(k, c);
    k.SetDensity(1.2);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    if (!k.StartKesvanConn()) {
        *why = QStringLiteral("the catalogue did not open");
        return false;
    }
    return true;
}

std::string typeText(const FanTypeKey& f)
{
    return f.vTyp.toStdString() + " " + f.frequency.toStdString() +
        (f.motorID > 0 ? " motor " + std::to_string(f.motorID) : std::string());
}

/// Loads the fan type and selects its first variant (when it has variants); an empty text on
/// success, else why not.
std::string loadAndSelect(TKesvan& k, const FanTypeKey& f)
{
    k.LoadData(f.vTyp, f.frequency, f.motorID);
    if (!k.DataLoaded())
        return typeText(f) + " not found";
    if (k.fVarianten->Count() > 0 && !k.SetVarIndex(0))
        return typeText(f) + ": its first variant cannot be selected";
    return {};
}

bool reached(TProcessOPResult r)
{
    return r == popReached || r == popInTolerance;
}

struct Duty {
    double V = 0.0;
    double p = 0.0;
};

/// Pressure of the fan's largest curve at flow V; empty when the curve does not reach V.
std::optional<double> maxCurvePressure(const TKesvan& k, double V)
{
    const int m = k.GetMaxCurveIndex();
    if (m < 0)
        return std::nullopt;
    T2DResults hits;
    if (!k.LineField().Items(m)->pres.KnownX(float(V), hits) || hits.NumberOfHits < 1)
        return std::nullopt;
    return double(hits.Point[0].Y);
}

/// A duty the fan reaches: half the largest flow of a curve, just below it, on the fastest curve
/// where the duty is reached (an IEC-motor fan's curves go past the selected motor's speed).
/// Found by trying the curves from the fastest down; empty when no curve gives a reached duty.
std::optional<Duty> reachableDuty(TKesvan& k)
{
    std::vector<const TKeCurve*> curves;
    for (int i = 0; i < k.LineField().Count(); ++i)
        curves.push_back(k.LineField().Items(i));
    std::sort(curves.begin(), curves.end(),
              [](const TKeCurve* a, const TKeCurve* b) { return a->CurveParameter > b->CurveParameter; });
    for (const TKeCurve* curve : curves) {
        const double V = 0.5 * curve->MaxAirflow();
        T2DResults hits;
        if (V <= 0.0 || !curve->pres.KnownX(float(V), hits) || hits.NumberOfHits < 1 || hits.Point[0].Y <= 0.0f)
            continue;
        const Duty d{V, 0.98 * double(hits.Point[0].Y)};
        if (reached(k.ProcessOP(d.V, d.p, false)))
            return d;
    }
    return std::nullopt;
}

/// 100 duties over the fan's range: ten flows from 10 % to 91 % of the largest curve's largest
/// flow, at each ten pressures from 55 % to 100 % of that curve's pressure there.
std::vector<Duty> spreadDuties(const TKesvan& k)
{
    std::vector<Duty> duties;
    const int m = k.GetMaxCurveIndex();
    if (m < 0)
        return duties;
    const double maxV = k.LineField().Items(m)->MaxAirflow();
    for (int i = 0; i < 10; ++i) {
        const double V = (0.10 + 0.09 * i) * maxV;
        const std::optional<double> p = maxCurvePressure(k, V);
        if (!p)
            continue;
        for (int j = 0; j < 10; ++j)
            duties.push_back({V, (0.55 + 0.05 * j) * *p});
    }
    return duties;
}

const char* resultText(TProcessOPResult r)
{
    switch (r) {
    case popReached: return "reached";
    case popInTolerance: return "in tolerance";
    case popNotAllowed: return "not allowed";
    case popNotReached: break;
    }
    return "NOT reached";
}

/// The kinds of fan type the sample catalogue holds, each by the start of its type name (and its
/// mains frequency where a type has two), in the hand-made part every catalogue starts with.
struct Kind {
    const char* label;
    const char* vTypStart;
    const char* frequency; ///< empty: any
};

const Kind kKinds[] = {
    {"EC, measured curves", "RKE 250-", ""},
    {"EC, defined areas", "RKE 400-", ""},
    {"AC, voltage steps, fixed + info curve", "RKA 200-", "50Hz"},
    {"AC 60 Hz, second data set", "RKA 200-", "60Hz"},
    {"axial AC, Ex", "AXA 355", ""},
    {"IEC motor, dimensionless data", "RKN 400", ""},
    {"IEC motor, maker without motor table", "RKN 315", ""},
    {"belt drive", "RKR 500", ""},
    {"air curtain", "TLS 120", ""},
    {"fan grid, EC retrofit", "FWR 450", ""},
    {"fan grid, EC", "FWE 450", ""},
    {"fan grid, IEC motor", "FWN 500", ""},
    {"fan grid, AC", "FWA 315", ""},
};

/// Every fan type key of the catalogue in type-name order.
std::vector<FanTypeKey> allTypeKeys(TKesvan& k)
{
    std::vector<FanTypeKey> keys;
    TWKADOQuery* q = k.MyADOCom()->NewQuery();
    q->setSql(QStringLiteral("SELECT vtyp, Frequenz, MotorID FROM Typdaten ORDER BY vtyp, Frequenz, MotorID"));
    q->Open();
    for (q->first(); !q->eof(); q->next())
        keys.push_back({q->AsString(QStringLiteral("vtyp"), QString()), q->AsString(QStringLiteral("Frequenz"), QString()),
                        q->AsInteger(QStringLiteral("MotorID"), 0)});
    q->close();
    return keys;
}

StepResult failed(std::string name, std::string goalText, std::optional<double> goal, std::string why)
{
    StepResult s = notAvailable(std::move(name), std::move(goalText), goal, std::move(why));
    s.state = StepState::Failed;
    return s;
}

} // namespace

void fanTypeSteps(const SampleConnection& c, const FanTypeKey& fan, std::vector<StepResult>& steps)
{
    TKesvan k;
    QString why;
    if (!openComponent(k, c, &why)) {
        steps.push_back(failed("load a fan type (LoadData)", "under 5 ms", 5 * kMillisecond, why.toStdString()));
        return;
    }

    StepResult load;
    load.name = "load a fan type (LoadData)";
    load.goalText = "under 5 ms";
    load.goalSeconds = 5 * kMillisecond;
    timeRuns(load, 21, [&]() -> std::string {
        k.LoadData(fan.vTyp, fan.frequency, fan.motorID);
        return k.DataLoaded() ? std::string() : typeText(fan) + " not found";
    });
    if (load.state == StepState::Measured)
        load.note = typeText(fan) + ", " + std::to_string(k.LineField().Count()) + " curves, " +
            std::to_string(k.fVarianten->Count()) + " variants";
    steps.push_back(load);

    // The first selection reads the variant's fan articles, accessories and drawing texts; a new
    // load ahead of every run (not timed) makes each selection a first one.
    StepResult select;
    select.name = "first variant selected (SetVarIndex after LoadData)";
    select.goalText = "under 10 ms";
    select.goalSeconds = 10 * kMillisecond;
    timeRuns(
        select, 21,
        [&]() -> std::string {
            if (k.fVarianten->Count() == 0)
                return typeText(fan) + " has no variants";
            return k.SetVarIndex(0) ? std::string() : "the first variant cannot be selected";
        },
        [&] { k.LoadData(fan.vTyp, fan.frequency, fan.motorID); });
    steps.push_back(select);

    StepResult duties;
    duties.name = "100 duties (ProcessOP), per duty";
    duties.goalText = "under 100 us";
    duties.goalSeconds = 100 * kMicrosecond;
    const std::string loaded = loadAndSelect(k, fan);
    const std::vector<Duty> list = loaded.empty() ? spreadDuties(k) : std::vector<Duty>{};
    if (list.size() != 100) {
        steps.push_back(failed(duties.name, duties.goalText, duties.goalSeconds,
                               loaded.empty() ? "the largest curve gave " + std::to_string(list.size()) + " duties, not 100"
                                              : loaded));
        return;
    }
    duties.perRunDivisor = double(list.size());
    int reachedCount = 0;
    timeRuns(duties, 21, [&]() -> std::string {
        reachedCount = 0;
        for (const Duty& d : list)
            reachedCount += reached(k.ProcessOP(d.V, d.p, false)) ? 1 : 0;
        return {};
    });
    duties.note = std::to_string(reachedCount) + " of 100 reached or in tolerance";
    steps.push_back(duties);
    k.StopKesvanConn();
}

void curveKindSteps(const SampleConnection& c, std::vector<StepResult>& steps)
{
    TKesvan k;
    QString why;
    if (!openComponent(k, c, &why)) {
        steps.push_back(failed("one duty on every kind of fan type", "-", std::nullopt, why.toStdString()));
        return;
    }
    const std::vector<FanTypeKey> keys = allTypeKeys(k);
    for (const Kind& kind : kKinds) {
        const std::string name = std::string("first duty after load: ") + kind.label;
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const FanTypeKey& f) {
            return f.vTyp.startsWith(QString::fromUtf8(kind.vTypStart)) &&
                (*kind.frequency == '\0' || f.frequency == QString::fromUtf8(kind.frequency));
        });
        if (it == keys.end()) {
            steps.push_back(failed(name, "under 100 us", 100 * kMicrosecond,
                                   std::string("no fan type ") + kind.vTypStart + " in the catalogue"));
            continue;
        }
        const FanTypeKey fan = *it;
        const std::string loaded = loadAndSelect(k, fan);
        const std::optional<Duty> duty = loaded.empty() ? reachableDuty(k) : std::nullopt;
        if (!duty) {
            steps.push_back(failed(name, "under 100 us", 100 * kMicrosecond,
                                   loaded.empty() ? typeText(fan) + ": no curve gives a duty it reaches" : loaded));
            continue;
        }
        StepResult step;
        step.name = name;
        step.goalText = "under 100 us";
        step.goalSeconds = 100 * kMicrosecond;
        TProcessOPResult result = popNotReached;
        timeRuns(
            step, 11,
            [&]() -> std::string {
                result = k.ProcessOP(duty->V, duty->p, false);
                return {};
            },
            [&] { loadAndSelect(k, fan); });
        // The same duty again on the loaded type: what every further duty entry costs.
        using Clock = std::chrono::steady_clock;
        constexpr int kRepeats = 200;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kRepeats; ++i)
            result = k.ProcessOP(duty->V, duty->p, false);
        const double repeated = std::chrono::duration<double>(Clock::now() - start).count() / kRepeats;
        char text[160];
        std::snprintf(text, sizeof text, "%s, %d curves, %.0f m3/h at %.0f Pa %s; repeated %s", typeText(fan).c_str(),
                      k.LineField().Count(), duty->V, duty->p, resultText(result), formatSeconds(repeated).c_str());
        step.note = text;
        steps.push_back(step);
    }
    k.StopKesvanConn();
}

void searchStep(const SampleConnection& c, std::vector<StepResult>& steps)
{
    constexpr double kVol = 5000.0; // m³/h
    constexpr double kDp = 500.0;   // Pa
    StepResult step;
    step.name = "fan selection search, one duty, whole catalogue";
    step.goalText = "under 1 s (0.3 s)";
    step.goalSeconds = 1.0;
    TKesvan k;
    QString why;
    if (!openComponent(k, c, &why)) {
        steps.push_back(failed(step.name, step.goalText, step.goalSeconds, why.toStdString()));
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> searchS, loadS, checkS;
    int types = 0, hits = 0;
    timeRuns(step, 5, [&]() -> std::string {
        const Clock::time_point t0 = Clock::now();
        if (!k.SearchFans(kVol, kDp, false))
            return "SearchFans: " + k.SearchError().toStdString();
        const Clock::time_point t1 = Clock::now();
        double load = 0.0, check = 0.0;
        types = k.SearchResult->Count();
        hits = 0;
        for (int i = 0; i < k.SearchResult->Count(); ++i) {
            TFanListItem& fan = *k.SearchResult->GetItem(i);
            const Clock::time_point a = Clock::now();
            k.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
            const Clock::time_point b = Clock::now();
            k.CheckFans(fan, kVol, kDp, 0.0, false);
            const Clock::time_point e = Clock::now();
            load += std::chrono::duration<double>(b - a).count();
            check += std::chrono::duration<double>(e - b).count();
            hits += k.CheckedFans->Count();
        }
        searchS.push_back(std::chrono::duration<double>(t1 - t0).count());
        loadS.push_back(load);
        checkS.push_back(check);
        return {};
    });
    k.StopKesvanConn();
    if (step.state == StepState::Measured) {
        char text[200];
        std::snprintf(text, sizeof text, "%.0f m3/h at %.0f Pa: %d types found, %d hits; SearchFans %s, LoadData %s, CheckFans %s",
                      kVol, kDp, types, hits, formatSeconds(bench::median(searchS)).c_str(), formatSeconds(bench::median(loadS)).c_str(),
                      formatSeconds(bench::median(checkS)).c_str());
        step.note = text;
    }
    steps.push_back(step);
}

} // namespace road
