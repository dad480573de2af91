// Cost of the curve model's hot paths: building a spline, evaluating it, searching a value on it
// and intersecting a curve with a system parabola, for fan curves of 20 and 30 points.
#include "curves/KeCurve.h"
#include "curves/KeSpline.h"

#include <benchmark/benchmark.h>

namespace {

// A fan curve of n points: dp = 1200 (1 - (V / 6000)^2) Pa over 0..6000 m³/h, a power rising
// from 0.8 to 2.0 kW and a speed falling from 1450 to 1380 1/min.
void fanCurve(TKeCurve& c, int n)
{
    c.Clear(true, 0);
    for (int i = 0; i < n; ++i) {
        const double v = 6000.0 * i / (n - 1);
        const double r = v / 6000.0;
        c.pres.AddPoint(TVertex{float(v), float(1200.0 * (1.0 - r * r))});
        c.pow.AddPoint(TVertex{float(v), float(0.8 + 1.2 * r)});
        c.N.AddPoint(TVertex{float(v), float(1450.0 - 70.0 * r)});
        c.LwVol.AddPoint(TVertex{float(v), float(72.0 + 8.0 * r)});
    }
}

void BM_SplineBuild(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    for (auto _ : state) {
        c.pres.SetBuild(false);
        c.pres.Rebuild();
        benchmark::DoNotOptimize(c.pres.Build());
    }
}
BENCHMARK(BM_SplineBuild)->Arg(20)->Arg(30);

void BM_SplineValue(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    c.pres.Rebuild();
    double t = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.pres.Value(t));
        t += 0.00731;
        if (t > 1.0)
            t -= 1.0;
    }
}
BENCHMARK(BM_SplineValue)->Arg(20)->Arg(30);

void BM_SplineKnownX(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    T2DResults r;
    float x = 10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.pres.KnownX(x, r));
        x += 37.3f;
        if (x > 6000.0f)
            x -= 6000.0f;
    }
}
BENCHMARK(BM_SplineKnownX)->Arg(20)->Arg(30);

// The first search after the points changed: build, the 151 samples of the scan and the search.
void BM_SplineKnownXAfterChange(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    T2DResults r;
    for (auto _ : state) {
        c.pres.SetBuild(false);
        benchmark::DoNotOptimize(c.pres.KnownX(2500.0f, r));
    }
}
BENCHMARK(BM_SplineKnownXAfterChange)->Arg(20)->Arg(30);

void BM_ParabolaIntersection(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    double k = 1e-5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TKeCurve::GetInterSection(c.pres, k));
        k = k < 1e-3 ? k * 1.07 : 1e-5;
    }
}
BENCHMARK(BM_ParabolaIntersection)->Arg(20)->Arg(30);

// The whole operating point of one curve: intersection plus the quantities read at it.
void BM_CalcIntersectionData(benchmark::State& state)
{
    TKeCurve c;
    fanCurve(c, int(state.range(0)));
    // A slightly different pressure each time: a parabola met before would be answered from the
    // crossings kept on the thread.
    int i = 0;
    for (auto _ : state) {
        c.CalcIntersectionData(3000.0, 600.0 * (0.95 + 0.0005 * (i++ % 200)));
        benchmark::DoNotOptimize(c.IntersectionData.Vol);
    }
}
BENCHMARK(BM_CalcIntersectionData)->Arg(20)->Arg(30);

} // namespace
