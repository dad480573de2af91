// Time to load one fan type's curves and noise data from the largest sample catalogue (5,000 fan
// types), as the fan-type load and every RecalcLineData do; goal under 3 ms. The connection stays
// open, as during a fan-type load.
#include "common/BenchCatalogue.h"
#include "fancomp/Kesvan_Comp.h"
#include "samplegen/SampleGen.h"

#include <benchmark/benchmark.h>
#include <memory>

/// The loaders' inputs, which the fan-type loader writes in the program.
struct TKesvanCurveTestAccess {
    static void setType(TKesvan& k, const QString& lineKey, const QString& noiseKey, int motorKey,
                        const QString& motorTyp)
    {
        k.fLineKey = lineKey;
        k.fNoiseKey = noiseKey;
        k.SetMotorID(motorKey);
        k.fMotorTyp = motorTyp;
        k.fVentiAustritt = 0.1;
    }
};

namespace {

using bench::LargeCatalogue;
using bench::largeCatalogueOrSkip;



bool connect(TKesvan& k, const LargeCatalogue& c)
{
    bench::connectComponent(k, c.connection());
    return k.StartKesvanConn();
}

int noisePoints(const TKesvan& k)
{
    int n = 0;
    for (int i = 0; i < k.LineField().Count(); ++i)
        n += k.LineField().Items(i)->NoiseData.Count();
    return n;
}

/// A fan with measured curves: the catalogue curves and the noise data.
void BM_LoadMeasuredCurvesAndNoise(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    if (!connect(k, c)) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    TKesvanCurveTestAccess::setType(k, QStringLiteral("KL_RKE 400-3EC_5060"), QStringLiteral("SD_RKE 400-3EC"), 0,
                                    QStringLiteral("EC"));
    for (auto _ : state) {
        k.LoadLineField();
        k.LoadNoiseData();
    }
    state.counters["curves"] = k.LineField().Count() + k.FixedLF().Count() + k.InfoLF().Count();
    state.counters["noise_points"] = noisePoints(k);
    if (k.LineField().Count() == 0 || noisePoints(k) == 0)
        state.SkipWithError("nothing loaded");
}

/// A fan with an IEC motor: the dimensionless characteristic, the curves by the fan laws (five
/// speed lines, the motor's nominal and maximum curve) and the noise data.
void BM_LoadIECCurvesAndNoise(benchmark::State& state)
{
    const LargeCatalogue* large = largeCatalogueOrSkip(state);
    if (!large)
        return;
    const LargeCatalogue& c = *large;
    TKesvan k;
    if (!connect(k, c)) {
        state.SkipWithError("cannot open the catalogue");
        return;
    }
    TKesvanCurveTestAccess::setType(k, QStringLiteral("DL_RKN 400"), QStringLiteral("SD_RKN 400"), 12,
                                    QStringLiteral("IEC"));
    TMotorDaten& m = k.fVarianten->AddItem()->fMotordaten;
    m.Baugroesse = QStringLiteral("100L");
    m.NNenn = 2880;
    m.maxN = 3600;
    m.PNenn = 3.0;
    m.CalcEta = true;
    m.factA = -0.003812;
    m.factB = 0.025834;
    m.factC = -0.072577;
    m.factD = 0.125559;
    m.factE = 0.850274;
    k.SetVarIndex(0);
    for (auto _ : state) {
        k.LoadDLDaten();
        k.LoadLineField();
        k.LoadNoiseData();
    }
    state.counters["curves"] = k.LineField().Count() + k.FixedLF().Count();
    state.counters["noise_points"] = noisePoints(k);
    if (k.LineField().Count() < 6 || noisePoints(k) == 0)
        state.SkipWithError("nothing loaded");
}

BENCHMARK(BM_LoadMeasuredCurvesAndNoise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadIECCurvesAndNoise)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
