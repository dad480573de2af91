// The probe of the instruction-count gate. Each probe builds its data, warms up once (so that
// caches filled on first use are not counted), then calls its routine a fixed number of times
// inside one function named fs_gate_run_<probe>; scripts/perf-gate runs the probe under callgrind
// collecting only inside that function and divides by the number of calls.
//
//   perf_gate_probe --list                      one line per probe: "<name> <calls>"
//   perf_gate_probe <name> [<sample folder>]    runs that probe; the ProcessOP probe loads its fan
//                                               type from the sample data set in that folder
#include "curves/KeCurve.h"
#include "curves/KeSpline.h"
#include "fancomp/Kesvan_Comp.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

volatile double gSink = 0.0; // keeps the results alive so that the calls are not optimised away

// A fan curve of 30 points: dp = 1200 (1 - (V / 6000)^2) Pa over 0..6000 m³/h, a power rising
// from 0.8 to 2.0 kW and a speed falling from 1450 to 1380 1/min.
void fanCurve(TKeCurve& c)
{
    constexpr int n = 30;
    c.Clear(true, 0);
    for (int i = 0; i < n; ++i) {
        const double v = 6000.0 * i / (n - 1);
        const double r = v / 6000.0;
        c.pres.AddPoint(TVertex{float(v), float(1200.0 * (1.0 - r * r))});
        c.pow.AddPoint(TVertex{float(v), float(0.8 + 1.2 * r)});
        c.N.AddPoint(TVertex{float(v), float(1450.0 - 70.0 * r)});
    }
}

constexpr int kSplineValueCalls = 1000;
constexpr int kSplineKnownXCalls = 100;
constexpr int kIntersectionCalls = 100;
constexpr int kProcessOPCalls = 100;

/// A duty on the loaded fan type: half the largest flow of its largest curve, just below it.
struct Duty {
    double V = 0.0;
    double p = 0.0;
};

/// Loads the AC fan type "RKA 200-4E" (50 Hz; five curves) from the sample data set in folder and
/// selects its first variant, as the viewer does before the first duty entry. False, with the
/// reason on stderr, when it cannot.
bool loadSampleFanType(TKesvan& k, const char* folder, Duty& duty)
{
    const QString base = QString::fromLocal8Bit(folder);
    QSettings cfg(base + QStringLiteral("/DBConn.cfg"), QSettings::IniFormat);
    k.SetProvider(cfg.value(QStringLiteral("Connection/Provider")).toString());
    k.SetDBPW(cfg.value(QStringLiteral("Connection/CatalogPassword")).toString());
    k.SetSource(base + QStringLiteral("/Source/"));
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetDensity(1.2);
    try {
        k.LoadData(QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"), 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "perf_gate_probe: the sample catalogue in %s cannot be read: %s\n", folder, e.what());
        return false;
    }
    if (!k.DataLoaded() || k.fVarianten->Count() == 0 || !k.SetVarIndex(0) || k.GetMaxCurveIndex() < 0) {
        std::fprintf(stderr, "perf_gate_probe: fan type RKA 200-4E 50Hz with variants and curves not found in %s\n",
                     folder);
        return false;
    }
    const TKeCurve& curve = *k.LineField().Items(k.GetMaxCurveIndex());
    duty.V = 0.5 * curve.MaxAirflow();
    T2DResults hits;
    if (!curve.pres.KnownX(float(duty.V), hits) || hits.NumberOfHits < 1) {
        std::fprintf(stderr, "perf_gate_probe: the largest curve of RKA 200-4E gives no pressure at %.0f m3/h\n", duty.V);
        return false;
    }
    duty.p = 0.98 * double(hits.Point[0].Y);
    return true;
}

} // namespace

// Plain C names, so that callgrind's --toggle-collect can name them exactly.
extern "C" {

void fs_gate_run_spline_value(const TKeSpline& s);
void fs_gate_run_spline_knownx(const TKeSpline& s);
void fs_gate_run_intersection(const TKeSpline& s);
void fs_gate_run_processop(TKesvan& k, const Duty& d);

__attribute__((noinline)) void fs_gate_run_spline_value(const TKeSpline& s)
{
    for (int i = 0; i < kSplineValueCalls; ++i)
        gSink = gSink + s.Value(double(i) / kSplineValueCalls).Y;
}

__attribute__((noinline)) void fs_gate_run_spline_knownx(const TKeSpline& s)
{
    T2DResults r;
    for (int i = 0; i < kSplineKnownXCalls; ++i) {
        s.KnownX(float(30.0 + 59.0 * i), r);
        gSink = gSink + r.NumberOfHits;
    }
}

__attribute__((noinline)) void fs_gate_run_intersection(const TKeSpline& s)
{
    // System parabolas through duties from 600 to 5,550 m³/h at 500 Pa.
    for (int i = 0; i < kIntersectionCalls; ++i) {
        const auto hit = TKeCurve::GetInterSection(s, 600.0 + 50.0 * i, 500.0);
        gSink = gSink + (hit ? hit->Point.X : -1.0);
    }
}

__attribute__((noinline)) void fs_gate_run_processop(TKesvan& k, const Duty& d)
{
    // What each further duty entry on a loaded fan type costs: the pressure a little higher each
    // time, so that no curve meets a parabola it met before (the crossings found last are kept).
    for (int i = 0; i < kProcessOPCalls; ++i)
        gSink = gSink + double(k.ProcessOP(d.V, d.p * (0.9 + 0.001 * i), false));
}

} // extern "C"

int main(int argc, char** argv)
{
    struct Probe {
        const char* name;
        int calls;
    };
    const Probe probes[] = {
        {"spline_value", kSplineValueCalls},
        {"spline_knownx", kSplineKnownXCalls},
        {"intersection", kIntersectionCalls},
        {"processop", kProcessOPCalls},
    };
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Probe& p : probes)
            std::printf("%s %d\n", p.name, p.calls);
        return 0;
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: perf_gate_probe --list | <probe> [<sample folder>]\n");
        return 2;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "processop") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "perf_gate_probe: the processop probe needs the sample data folder\n");
            return 2;
        }
        QCoreApplication app(argc, argv);
        TKesvan k;
        Duty duty;
        if (!loadSampleFanType(k, argv[2], duty))
            return 1;
        // The first duty after the load builds what later duties reuse; it is not counted.
        const TProcessOPResult first = k.ProcessOP(duty.V, duty.p, false);
        if (first != popReached && first != popInTolerance) {
            std::fprintf(stderr, "perf_gate_probe: the duty %.0f m3/h at %.0f Pa is not reached on RKA 200-4E\n",
                         duty.V, duty.p);
            return 1;
        }
        fs_gate_run_processop(k, duty);
        return 0;
    }
    TKeCurve curve;
    fanCurve(curve);
    T2DResults warm;
    curve.pres.KnownX(3000.0f, warm); // builds the spline and its search table
    if (std::strcmp(name, "spline_value") == 0) {
        fs_gate_run_spline_value(curve.pres);
    } else if (std::strcmp(name, "spline_knownx") == 0) {
        fs_gate_run_spline_knownx(curve.pres);
    } else if (std::strcmp(name, "intersection") == 0) {
        fs_gate_run_intersection(curve.pres);
    } else {
        std::fprintf(stderr, "perf_gate_probe: no probe named %s\n", name);
        return 2;
    }
    return 0;
}
