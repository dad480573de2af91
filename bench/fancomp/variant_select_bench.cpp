// Time of a variant's first selection on the largest sample catalogue (5,000 fan types): the
// per-variant loaders the component runs then, in its order (fan articles, accessories with the
// fan-grid kits, drawing texts). Goal under 10 ms.
#include "common/BenchCatalogue.h"
#include "base/WKADOCom.h"
#include "fancomp/KesvanVariants.h"
#include "samplegen/SampleGen.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using bench::LargeCatalogue;
using bench::largeCatalogue;



/// The component's connection and article query on the catalogue, and the context of one fan type.
struct Setup {
    TWKADOCom com;
    TWKADOQuery art;
    TVariantLoadContext ctx;
    TVarianten list { nullptr };

    bool open(const LargeCatalogue& c, const char* vTyp, const char* frequenz, int motorId, const char* motorTyp)
    {
        const bench::SampleConnection conn = c.connection();
        com.setProvider(conn.provider);
        com.setPassword(conn.password);
        com.setSource(conn.source);
        com.setCatalog(bench::kCatalogueFile);
        com.setMode(dbmRead);
        if (com.StartConn2() == dcsNone)
            return false;
        art.setConnection(com.ADOConnection());
        art.setSql(QStringLiteral("SELECT * FROM Artikel ORDER By Artikelnummer"));
        art.Open();
        ctx.ADOCom = &com;
        ctx.ArtQuery = &art;
        ctx.vTyp = QString::fromUtf8(vTyp);
        ctx.Frequenz = QString::fromUtf8(frequenz);
        ctx.MotorID = motorId;
        ctx.MotorTyp = QString::fromUtf8(motorTyp);
        ctx.ActiveCode = QStringLiteral("TAR");
        return list.LoadFromDB(ctx) && list.Count() > 0;
    }
};

/// One first selection: the lists are emptied by their loaders; the drawing texts are forgotten
/// so that they are read again.
void selectFirstTime(TVarianten& list, TVariante& v, const TVariantLoadContext& ctx)
{
    v.DrawDatas.Clear();
    list.LoadFans(v, ctx);
    list.LoadAccessorie(v, ctx);
    list.LoadDrawingDatas(v, ctx);
}

void run(benchmark::State& state, Setup& s, int variant)
{
    TVariante& v = *s.list.GetItem(variant);
    for (auto _ : state)
        selectFirstTime(s.list, v, s.ctx);
    int parts = 0;
    for (int i = 0; i < v.Accessories().Count(); ++i)
        if (const TAccessory* a = v.Accessories().GetItem(i); a && a->SubAccessories)
            parts += a->SubAccessories->Count();
    state.counters["accessories"] = v.Accessories().Count();
    state.counters["kit_parts"] = parts;
    state.counters["fans"] = v.Fans().Count();
    state.counters["drawing_texts"] = double(v.DrawDatas.List.size());
}

/// A fan grid with raster, rails and all four kits.
void BM_FirstSelectionFanGrid(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    Setup s;
    if (!c.ok || !s.open(c, "FWE 450-3EC", "50/60Hz", 0, "EC")) {
        state.SkipWithError(c.ok ? "fan type not found" : qPrintable(c.error));
        return;
    }
    s.ctx.Raster = QStringLiteral("2x3");
    TFGKitInput& g = s.ctx.Grid;
    g.FreeWidth = 2400;
    g.FreeHeight = 2300;
    g.minWidth = 2300;
    g.minHeight = 2280;
    g.useTopRail = g.useBottomRail = true;
    g.MainCat = 9;
    g.SubCat = 1;
    g.SerieID = 2;
    g.vTyp = s.ctx.vTyp;
    g.RHoriCount = 2;
    g.RVertCount = 3;
    run(state, s, 0);
}

/// A fan with an IEC motor: the motor accessory and two accessory lists with a sub-list.
void BM_FirstSelectionIecMotor(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    Setup s;
    if (!c.ok || !s.open(c, "RKN 400", "50Hz", 12, "IEC")) {
        state.SkipWithError(c.ok ? "fan type not found" : qPrintable(c.error));
        return;
    }
    run(state, s, 0);
}

/// A fan with drawing texts and accessory lists with documents and articles whose numbers hold
/// quotes.
void BM_FirstSelectionDrawingTexts(benchmark::State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    Setup s;
    if (!c.ok || !s.open(c, "RKE 400-3EC", "50/60Hz", 0, "EC")) {
        state.SkipWithError(c.ok ? "fan type not found" : qPrintable(c.error));
        return;
    }
    run(state, s, 0);
}

BENCHMARK(BM_FirstSelectionFanGrid)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstSelectionIecMotor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstSelectionDrawingTexts)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
