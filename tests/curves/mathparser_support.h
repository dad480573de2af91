#pragma once
// Shared case type of the formula parser tests: an expression with either its value or its
// error code and 1-based text position (-1 = none).

#include "curves/NewMathParser.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace mathparser_test {

struct ExprCase {
    const char* name;
    const char* text;
    double value; // expected value when code is 0
    int code = 0;
    int position = -1;
};

/// Shows the expression in test output instead of the raw bytes of the case.
inline void PrintTo(const ExprCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

/// The parser's constant "pi".
inline constexpr double kPi = 3.141592653589793;

/// A table of cases evaluated under one number format (its decimal and list separators are the
/// ones the expressions use).
template<fs::FormatSettings (*Format)()>
class CasesUnder : public ::testing::TestWithParam<ExprCase> {
protected:
    fs::ScopedFormatSettings format_{Format()};
};

inline ExprCase ok(const char* name, const char* text, double value)
{
    return ExprCase{name, text, value, 0, -1};
}

inline ExprCase err(const char* name, const char* text, int code, int position)
{
    return ExprCase{name, text, 0.0, code, position};
}

/// Evaluates the case's text with a fresh parser and checks value or error.
inline void expectCase(const ExprCase& c)
{
    fs::TMathParser p;
    p.SetExpression(QString::fromUtf8(c.text));
    const double result = p.ParserResult();
    EXPECT_EQ(p.Error().FCode, c.code) << c.text << ": " << p.Error().ToString().toStdString();
    if (c.code == 0) {
        EXPECT_TRUE(fs::nearlyEqual(result, c.value)) << c.text << " = " << result << ", expected " << c.value;
    } else {
        EXPECT_EQ(p.Error().FPosition, c.position) << c.text;
        EXPECT_TRUE(fs::exactlyEqual(result, 0.0)) << c.text << ": an error gives 0, got " << result;
    }
}

inline std::string caseName(const ::testing::TestParamInfo<ExprCase>& info)
{
    return info.param.name;
}

} // namespace mathparser_test
