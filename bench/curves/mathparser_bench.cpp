// Formula parser: a kit count formula parsed and evaluated from scratch (as the kit calculation
// does for every definition row), and a parsed formula re-evaluated with changed variables.
#include "curves/NewMathParser.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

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

// ---- Long formulas: the time must grow with the length, not with its square ------------------

enum class LongShape { Brackets, Signs, NestedFunctions };

/// A valid formula of at most Length characters in one of three shapes: "(1)(1)(1)..." (an
/// implicit multiplication between every pair), "1*+1*+...*+1" (a sign to drop after every
/// operator) and "sin(sin(...sin(1)...))" (a function's arguments at every depth).
QString longFormula(LongShape shape, int length)
{
    QString text;
    text.reserve(length);
    switch (shape) {
    case LongShape::Brackets:
        for (int i = 0; i + 3 <= length; i += 3)
            text += QLatin1String("(1)");
        break;
    case LongShape::Signs:
        for (int i = 0; i + 4 <= length; i += 3)
            text += QLatin1String("1*+");
        text += QLatin1Char('1');
        break;
    case LongShape::NestedFunctions: {
        const int depth = (length - 1) / 5;
        text += QString(QLatin1String("sin(")).repeated(depth);
        text += QLatin1Char('1');
        text += QString(QLatin1Char(')')).repeated(depth);
        break;
    }
    }
    return text;
}

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Parse and evaluate a formula of range(0) characters from scratch. "faults" counts the memory
// pages first touched per formula: on a virtual machine a page fault can cost tens of
// microseconds, which then outweighs the parsing itself.
void BM_MathParser_LongFormula(benchmark::State& state, LongShape shape)
{
    const QString formula = longFormula(shape, int(state.range(0)));
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        fs::TMathParser p;
        p.SetExpression(formula);
        benchmark::DoNotOptimize(p.ParserResult());
        if (!p.Error().IsNoError()) {
            state.SkipWithError("formula error");
            break;
        }
    }
    state.counters["chars"] = double(formula.size());
    state.counters["faults"] = benchmark::Counter(double(minorPageFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_MathParser_LongFormula, Brackets, LongShape::Brackets)
    ->Arg(125'000)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MathParser_LongFormula, Signs, LongShape::Signs)
    ->Arg(125'000)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MathParser_LongFormula, NestedFunctions, LongShape::NestedFunctions)
    ->Arg(125'000)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
