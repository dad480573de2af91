// Formula parser: random fully bracketed expressions, evaluated by the parser and directly here
// with the same double operations in the same order, must agree exactly; a division by an exact
// zero anywhere must be reported as such.
#include "curves/NewMathParser.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>

namespace {

struct Generated {
    std::string text;
    double value = 0.0;
    bool divByZero = false;
};

class ExpressionGenerator {
public:
    explicit ExpressionGenerator(unsigned seed)
        : rng_(seed)
    {
    }

    Generated make(int depth)
    {
        if (depth == 0 || pick(4) == 0)
            return leaf();
        const int op = pick(5);
        Generated a = make(depth - 1);
        if (op == 4) // a sign has one operand
            return Generated{"(-" + a.text + ")", -a.value, a.divByZero};
        Generated b = make(depth - 1);
        Generated r;
        r.divByZero = a.divByZero || b.divByZero;
        switch (op) {
        case 0:
            r.value = a.value + b.value;
            r.text = "(" + a.text + "+" + b.text + ")";
            break;
        case 1:
            r.value = a.value - b.value;
            r.text = "(" + a.text + "-" + b.text + ")";
            break;
        case 2:
            r.value = a.value * b.value;
            r.text = "[" + a.text + "*" + b.text + "]";
            break;
        default:
            r.divByZero = r.divByZero || fs::exactlyEqual(b.value, 0.0);
            r.value = r.divByZero ? 0.0 : a.value / b.value;
            r.text = "{" + a.text + "/" + b.text + "}";
            break;
        }
        return r;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Generated leaf()
    {
        // Whole numbers 0..12, or a quarter step written with a decimal point (exact in binary).
        const int whole = pick(13);
        if (pick(3) == 0) {
            const int quarter = pick(4);
            const char* frac[] = {"0", "25", "5", "75"};
            return {std::to_string(whole) + "." + frac[quarter], whole + quarter * 0.25, false};
        }
        return {std::to_string(whole), double(whole), false};
    }

    std::mt19937 rng_;
};

TEST(MathParserProperty, RandomBracketedExpressionsAgreeWithDirectEvaluation)
{
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    ExpressionGenerator gen(20240611u);
    int checkedValues = 0;
    int checkedErrors = 0;
    for (int i = 0; i < 2000; ++i) {
        const Generated g = gen.make(5);
        fs::TMathParser p;
        p.SetExpression(QString::fromStdString(g.text));
        const double result = p.ParserResult();
        if (g.divByZero) {
            EXPECT_EQ(p.Error().FCode, fs::perr::DivisionByZero) << g.text;
            ++checkedErrors;
        } else {
            ASSERT_TRUE(p.Error().IsNoError()) << g.text << ": " << p.Error().ToString().toStdString();
            EXPECT_TRUE(fs::exactlyEqual(result, g.value)) << g.text << " = " << result << ", expected " << g.value;
            ++checkedValues;
        }
    }
    // Both outcomes must have been exercised for the property to mean something.
    EXPECT_GT(checkedValues, 1000);
    EXPECT_GT(checkedErrors, 10);
}

// Any text made of the formula alphabet either evaluates to a finite number or reports a known
// code at a position inside the text; nothing reads past a stack (checked under the sanitizers).
TEST(MathParserProperty, ArbitraryTextNeverBreaksTheParser)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    const std::string alphabet = "0123456789.,;+-*/%^()[]{} eEpixnaxsqrtmg$";
    const int knownCodes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 100, 101, 102, 103, 104};
    std::mt19937 rng(777u);
    std::uniform_int_distribution<std::size_t> charPick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> lengthPick(1, 14);
    int values = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = lengthPick(rng); n > 0; --n)
            text.push_back(alphabet[charPick(rng)]);
        fs::TMathParser p;
        p.Variables().Add(QStringLiteral("x"), 1.5);
        p.SetExpression(QString::fromStdString(text));
        const double result = p.ParserResult();
        const fs::TError e = p.Error();
        if (e.IsNoError()) {
            EXPECT_TRUE(std::isfinite(result)) << text;
            ++values;
            continue;
        }
        EXPECT_TRUE(fs::exactlyEqual(result, 0.0)) << text;
        EXPECT_NE(std::find(std::begin(knownCodes), std::end(knownCodes), e.FCode), std::end(knownCodes))
            << text << " gave code " << e.FCode;
        if (e.FCode == fs::perr::CannotParse)
            EXPECT_EQ(e.FPosition, -1) << text;
        else
            EXPECT_TRUE(e.FPosition >= 1 && e.FPosition <= int(text.size()) + 1) << text << " at " << e.FPosition;
    }
    EXPECT_GT(values, 100); // some texts are formulas
}

} // namespace
