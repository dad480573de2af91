// One operating point on a loaded fan type, the viewer's computation after every duty entry:
// goal under 100 µs for a fan type with five measured curves, under 200 µs for a fan with an IEC
// motor (dimensionless method). The fan types come from the small sample catalogue: "RKA 200-4E"
// (five normal curves of the catalogue) and "RKN 400" (IEC motor, speed lines built from its
// dimensionless characteristic, defined areas).
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"
#include "samplegen/SampleGen.h"
// The fan-type loader writes the keys and the motor type; the tests' access sets them here.
#include "../../tests/fancomp/opengine_test_access.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using A = TOPEngineTestAccess;

struct SmallCatalogue {
    QTemporaryDir dir;
    bool ok = false;
    QString error;
    SmallCatalogue() { ok = dir.isValid() && fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error); }
};

const SmallCatalogue& smallCatalogue()
{
    static const auto catalogue = std::make_unique<SmallCatalogue>();
    return *catalogue;
}

/// Loads a fan type's curves, noise and defined areas as the fan-type loader does; false when the
/// catalogue cannot be read.
bool loadType(TKesvan& k, const char* vtyp, const char* freqTag, int motorId, const char* motorTyp, bool areas,
    benchmark::State& state)
{
    const SmallCatalogue& c = smallCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return false;
    }
    bench::connectComponent(k, bench::sampleConnection(c.dir.path()));
    k.SetDensity(1.2);
    const QString type = QString::fromUtf8(vtyp);
    const bool iec = motorId > 0;
    A::lineKey(k) = iec ? QStringLiteral("DL_%1").arg(type) : QStringLiteral("KL_%1_%2").arg(type, QString::fromUtf8(freqTag));
    A::noiseKey(k) = QStringLiteral("SD_%1").arg(type);
    if (areas)
        A::defAreaKey(k) = QStringLiteral("DB_%1_%2").arg(type, QString::fromUtf8(freqTag));
    A::motorTyp(k) = QString::fromUtf8(motorTyp);
    A::outletArea(k) = 0.05;
    k.SetMotorID(motorId);
    try {
        k.LoadDLDaten();
        k.LoadLineField();
        k.LoadNoiseData();
        k.LoadDefinedArea();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

/// A duty at 60 % of the middle curve's flow range, between its neighbours' system parabolas.
/// The factor of the duty's pressure in iteration i: a little different each time within 2.5 %, so
/// that no curve meets a parabola it met shortly before (the thread keeps the last crossings found
/// and would answer those at once).
double pressureStep(int i)
{
    return 0.975 + 0.00025 * (i % 200);
}

struct Duty {
    double V = 0.0, p = 0.0;
};

Duty middleCurveDuty(const TKesvan& k)
{
    const TKeCurve& c = *k.LineField().Items(k.LineField().Count() / 2);
    const TVertex v = c.pres.Value(0.6);
    return { v.X, v.Y };
}

void BM_ProcessOPMeasuredCurves(benchmark::State& state)
{
    TKesvan k;
    if (!loadType(k, "RKA 200-4E", "50", 0, "AC", false, state))
        return;
    if (k.LineField().Count() != 5) {
        state.SkipWithError("the fan type has not five curves");
        return;
    }
    const Duty d = middleCurveDuty(k);
    int i = 0;
    for (auto _ : state) {
        const TProcessOPResult r = k.ProcessOP(d.V, d.p * pressureStep(i++), false);
        benchmark::DoNotOptimize(r);
    }
    if (k.ProcessOP(d.V, d.p, false) != popReached)
        state.SkipWithError("the duty was not reached");
}
BENCHMARK(BM_ProcessOPMeasuredCurves)->Unit(benchmark::kMicrosecond);

void BM_ProcessOPMeasuredCurvesFirstDuty(benchmark::State& state)
{
    // The first duty after the fan type was loaded: a copy of the loaded curve set in a fresh
    // component each time (not timed), so nothing is known yet of this pair of curves.
    TKesvan source;
    if (!loadType(source, "RKA 200-4E", "50", 0, "AC", false, state))
        return;
    const Duty d = middleCurveDuty(source);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto k = std::make_unique<TKesvan>();
        k->SetDensity(1.2);
        k->LineField().Assign(source.LineField());
        state.ResumeTiming();
        const TProcessOPResult r = k->ProcessOP(d.V, d.p * pressureStep(i++), false);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        k.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProcessOPMeasuredCurvesFirstDuty)->Unit(benchmark::kMicrosecond);

void BM_ProcessOPDimensionless(benchmark::State& state)
{
    TKesvan k;
    if (!loadType(k, "RKN 400", "50", 12, "IEC", true, state))
        return;
    // The characteristic's middle point at the middle of the speed range, by the fan laws.
    const TDLData& dl = k.DLDaten();
    const TVertex c = dl.DLCurve.pres.Value(0.5);
    const double D = dl.fdRad / 1000, n = (dl.fminN + dl.fmaxN) / 2, rho = dl.DLCurve.CurveDensity;
    constexpr double pi2 = std::numbers::pi * std::numbers::pi;
    const double V = c.X * pi2 / 4 * D * D * D * n / 60 * 3600;
    const double p = c.Y * rho / 2 * pi2 * D * D * (n / 60) * (n / 60);
    int i = 0;
    for (auto _ : state) {
        const TProcessOPResult r = k.ProcessOP(V, p * pressureStep(i++), false);
        benchmark::DoNotOptimize(r);
    }
    if (k.ProcessOP(V, p, false) != popReached || std::fabs(k.MainOP().N - n) > 1)
        state.SkipWithError("the duty was not reached at the expected speed");
}
BENCHMARK(BM_ProcessOPDimensionless)->Unit(benchmark::kMicrosecond);

} // namespace
