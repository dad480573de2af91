// One operating point on a loaded fan type, the viewer's computation after every duty entry:
// goal under 100 µs for a curve set of five curves, under 200 µs for a fan with an IEC motor.
//
// The curve set is built here like the catalogue's: five speeds of one fan by the fan laws,
// 15 points each (the most the sample catalogue gives a curve), pressure, power, current and
// speed over the flow, three sound points.
#include "fancomp/Kesvan_Comp.h"
// The fan type's motor type is written only by the fan-type loader; the tests' access sets it.
#include "../../tests/fancomp/kesvan_test_access.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

std::unique_ptr<TKeCurve> fanCurve(double n)
{
    auto c = std::make_unique<TKeCurve>();
    const double r = n / 1000.0;
    constexpr int kPoints = 15;
    for (int i = 0; i < kPoints; ++i) {
        const double V = 2000.0 * i / (kPoints - 1);
        const double p = 500.0 - 1.25e-4 * V * V;
        const float X = float(V * r);
        c->pres.AddPoint({ X, float(p * r * r) });
        c->pres_Tot.AddPoint({ X, float(p * r * r + 10 * r * r) });
        c->pow.AddPoint({ X, float((0.05 + 0.05 * V / 2000) * r * r * r) });
        c->I.AddPoint({ X, float(0.4 * r) });
        c->N.AddPoint({ X, float(n) });
    }
    for (int j = 0; j < 3; ++j) {
        const double V = 1000.0 * j;
        c->LwVol.AddPoint({ float(V * r), float(70 + 2 * j + 50 * std::log10(r)) });
        c->LwDP.AddPoint({ float((500.0 - 1.25e-4 * V * V) * r * r), float(70 + 2 * j + 50 * std::log10(r)) });
    }
    c->CurveParameter = n;
    return c;
}

void fillCurveSet(TKesvan& k)
{
    for (double n : { 1000.0, 1500.0, 2000.0, 2500.0, 3000.0 })
        k.LineField().AddCurve(fanCurve(n));
    k.LineField().Items(4)->CurveType = 2;
}

void BM_ProcessOPBetweenCurves(benchmark::State& state)
{
    TKesvan k;
    fillCurveSet(k);
    // On the 1750 1/min line, between the curves at 1500 and 2000.
    const double V = 1800, p = 500 * 1.75 * 1.75 - 1.25e-4 * V * V;
    for (auto _ : state) {
        const TProcessOPResult r = k.ProcessOP(V, p, false);
        benchmark::DoNotOptimize(r);
    }
    if (k.ProcessOP(V, p, false) != popReached || std::fabs(k.MainOP().N - 1750) > 2)
        state.SkipWithError("the duty was not reached at 1750 1/min");
}
BENCHMARK(BM_ProcessOPBetweenCurves)->Unit(benchmark::kMicrosecond);

void BM_ProcessOPBetweenCurvesFirstTime(benchmark::State& state)
{
    // The first duty between a pair of curves after the fan type was loaded: the engine has not
    // met the pair before (a fresh copy of the same component each time, its set not timed).
    TKesvan source;
    fillCurveSet(source);
    const double V = 1800, p = 500 * 1.75 * 1.75 - 1.25e-4 * V * V;
    for (auto _ : state) {
        state.PauseTiming();
        TKesvan k;
        k.LineField().Assign(source.LineField());
        state.ResumeTiming();
        const TProcessOPResult r = k.ProcessOP(V, p, false);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ProcessOPBetweenCurvesFirstTime)->Unit(benchmark::kMicrosecond);

void BM_ProcessOPOnOneCurve(benchmark::State& state)
{
    TKesvan k;
    fillCurveSet(k);
    for (auto _ : state) {
        const TProcessOPResult r = k.ProcessOP(800, 50, false); // below every curve: curve 0
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ProcessOPOnOneCurve)->Unit(benchmark::kMicrosecond);

void BM_ProcessOPDimensionless(benchmark::State& state)
{
    // psi = 1.25 - 6.25 phi², lambda 0.3, 0.5 m impeller; the duty lies at phi 0.2, 1500 1/min.
    TKesvan k;
    k.SetDensity(1.2);
    TKesvanTestAccess::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(5);
    TDLData& dl = k.DLDaten();
    dl.fdRad = 500;
    dl.fminN = 500;
    dl.fmaxN = 3000;
    dl.DLCurve.CurveDensity = 1.2;
    for (int i = 0; i <= 11; ++i) {
        const float phi = 0.04f * float(i);
        dl.DLCurve.pres.AddPoint({ phi, 1.25f - 6.25f * phi * phi });
        dl.DLCurve.pow.AddPoint({ phi, 0.3f });
        dl.DLCurve.N.AddPoint({ phi, 1500.0f });
        dl.DLCurve.LwVol.AddPoint({ phi, 80.0f });
    }
    // The method intersects the curves of the current set as well: five curves as above.
    fillCurveSet(k);
    for (auto _ : state) {
        const TProcessOPResult r = k.ProcessOP(5551.652, 925.2754, false);
        benchmark::DoNotOptimize(r);
    }
    if (k.ProcessOP(5551.652, 925.2754, false) != popReached || std::fabs(k.MainOP().N - 1500) > 0.5)
        state.SkipWithError("the duty was not reached at 1500 1/min");
}
BENCHMARK(BM_ProcessOPDimensionless)->Unit(benchmark::kMicrosecond);

} // namespace
