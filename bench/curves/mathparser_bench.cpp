// Formula parser: a kit count formula parsed and evaluated from scratch (as the kit calculation
// does for every definition row), and a parsed formula re-evaluated with changed variables.
#include "curves/NewMathParser.h"

#include <benchmark/benchmark.h>

namespace {

// A kit formula after its letters C, X and Y were replaced by the counts 2, 3 and 4.
void BM_MathParser_ParseAndEvaluateKitFormula(benchmark::State& state)
{
    const QString formula = QStringLiteral("2*(3+1)/2+4");
    for (auto _ : state) {
        fs::TMathParser p;
        p.SetExpression(formula);
        benchmark::DoNotOptimize(p.ParserResult());
    }
}
BENCHMARK(BM_MathParser_ParseAndEvaluateKitFormula);

// The same formula parsed once into a parser that already exists.
void BM_MathParser_ParseOnly(benchmark::State& state)
{
    const QString a = QStringLiteral("2*(3+1)/2+4");
    const QString b = QStringLiteral("2*(3+1)/2+5");
    fs::TMathParser p;
    bool flip = false;
    for (auto _ : state) {
        p.SetExpression(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(p.ParserResult());
    }
}
BENCHMARK(BM_MathParser_ParseOnly);

// The formula with its letters as variables, parsed once and read with new counts each time.
void BM_MathParser_ReevaluateWithChangedVariables(benchmark::State& state)
{
    fs::TMathParser p;
    p.Variables().Add(QStringLiteral("c"), 2.0);
    p.Variables().Add(QStringLiteral("y"), 4.0);
    p.SetExpression(QStringLiteral("ceil(c*(x+1)/2)+y"));
    double x = 0.0;
    for (auto _ : state) {
        x = x < 100.0 ? x + 1.0 : 0.0;
        p.Variables().Add(QStringLiteral("x"), x);
        benchmark::DoNotOptimize(p.ParserResult());
    }
    if (!p.Error().IsNoError())
        state.SkipWithError("formula error");
}
BENCHMARK(BM_MathParser_ReevaluateWithChangedVariables);

// Re-evaluation alone: the variable's value comes from a value function.
void BM_MathParser_ReevaluateWithValueFunction(benchmark::State& state)
{
    fs::TMathParser p;
    double x = 0.0;
    p.Variables().Add(QStringLiteral("c"), 2.0);
    p.Variables().Add(QStringLiteral("y"), 4.0);
    p.Variables().Add(QStringLiteral("x"), [&x] { return x; });
    p.SetExpression(QStringLiteral("ceil(c*(x+1)/2)+y"));
    for (auto _ : state) {
        x = x < 100.0 ? x + 1.0 : 0.0;
        benchmark::DoNotOptimize(p.ParserResult());
    }
    if (!p.Error().IsNoError())
        state.SkipWithError("formula error");
}
BENCHMARK(BM_MathParser_ReevaluateWithValueFunction);

} // namespace
