// Formula parser: every operator and function of the table with hand-worked values and the
// codes of their argument checks, and the operator table's name rules.
#include "mathparser_support.h"

#include "platform/core/FormatSettings.h"

namespace {

using mathparser_test::err;
using mathparser_test::kPi;
using mathparser_test::ok;
namespace perr = fs::perr;

// Same case runner as Expression, but with the english member of FormatSettings as the template
// argument.
class Function : public mathparser_test::CasesUnder<&fs::FormatSettings::english> {};

// Runs each case from the suites below through expectCase.
TEST_P(Function, GivesValueOrError)
{
    mathparser_test::expectCase(GetParam());
}

// The remainder takes the sign of the dividend: -7%3 is -1 and 7%-3 is 1. "5.5%2" shows it also
// works on fractions, giving 1.5. In "(-8)^(1/3)" the characters are ( - 8 ) ^, so the '^' is at
// 5. A negative base is refused only with a fractional exponent, and 0^0 is 1.
INSTANTIATE_TEST_SUITE_P(
    Operators, Function,
    ::testing::Values(ok("rem", "7%3", 1), ok("rem_sign_of_dividend", "-7%3", -1), ok("rem_negative_divisor", "7%-3", 1),
                      ok("rem_fraction", "5.5%2", 1.5), err("rem_by_zero", "7%0", perr::DivisionByZero, 2),
                      // (-8)^(1/3): "^" stands at 5
                      err("power_negative_base_fraction", "(-8)^(1/3)", perr::InvalidPower, 5),
                      ok("power_negative_base_whole", "(-8)^3", -512), ok("power_negative_exponent", "2^(-1)", 0.5),
                      ok("power_zero_zero", "0^0", 1), ok("power_fraction", "16^0.5", 4),
                      ok("divide", "7/2", 3.5), err("divide_by_zero", "1/(2-2)", perr::DivisionByZero, 2)),
    mathparser_test::caseName);

// max, min and sum need at least two values. In "roundto(1234;2.6)" the digit 2.6 rounds to 3, so
// 1234 goes to a multiple of 1000, giving 1000. Digits of magnitude 21 are refused. ceil and floor
// refuse 3e9 because it lies beyond the 32-bit range of about 2.147e9. int drops the fraction
// toward zero, and frac keeps the sign: -2.75 splits into -2 and -0.75.
INSTANTIATE_TEST_SUITE_P(
    Math, Function,
    ::testing::Values(
        ok("abs", "abs(-15)", 15), err("abs_two_values", "abs(1;2)", perr::TooManyArguments, 1),
        ok("max", "max(7;-1)", 7), err("max_one_value", "max(7)", perr::NotEnoughArguments, 1),
        ok("min", "min(7;-1)", -1), err("min_one_value", "min(7)", perr::NotEnoughArguments, 1),
        ok("sum", "sum(0.5;0.25;2)", 2.75), err("sum_one_value", "sum(7)", perr::NotEnoughArguments, 1),
        // roundto(a;d) rounds to a multiple of 10^d, halves to even: 12.5 -> 12, 13.5 -> 14
        ok("roundto_half_down", "roundto(125;1)", 120), ok("roundto_half_up", "roundto(135;1)", 140),
        ok("roundto_tenths", "roundto(0.25;-1)", 0.2), ok("roundto_hundredths", "roundto(1.23456;-2)", 1.23),
        ok("roundto_negative_half", "roundto(-2.5;0)", -2), ok("roundto_digit_rounded", "roundto(1234;2.6)", 1000),
        err("roundto_digit_too_large", "roundto(1;21)", perr::InvalidParameter, 1),
        err("roundto_digit_too_small", "roundto(1;-21)", perr::InvalidParameter, 1),
        ok("sqrt", "sqrt(16)", 4), err("sqrt_negative", "sqrt(-1)", perr::InvalidParameter, 1),
        ok("sqr", "sqr(-3)", 9), ok("ceil", "ceil(-1.5)", -1), ok("ceil_up", "ceil(1.2)", 2),
        err("ceil_beyond_int32", "ceil(3e9)", perr::InvalidParameter, 1), ok("floor", "floor(-1.5)", -2),
        err("floor_beyond_int32", "floor(-3e9)", perr::InvalidParameter, 1), ok("sign_negative", "sign(-3)", -1),
        ok("sign_zero", "sign(0)", 0), ok("sign_positive", "sign(0.1)", 1), ok("int", "int(-2.7)", -2),
        ok("frac", "frac(2.75)", 0.75), ok("frac_negative", "frac(-2.75)", -0.75)),
    mathparser_test::caseName);

// asin and acos accept only arguments from -1 to 1. The last pole, tan(201*pi/2), is pi/2 +
// 100*pi, so poles far from zero are caught too, despite the rounding of the multiplied-out
// argument.
INSTANTIATE_TEST_SUITE_P(
    Trigonometry, Function,
    ::testing::Values(
        ok("sin", "sin(pi/6)", 0.5), ok("cos", "cos(0)", 1), ok("tan", "tan(pi/4)", 1), ok("asin", "asin(1)", kPi / 2),
        err("asin_outside", "asin(1.5)", perr::InvalidParameter, 1), ok("acos", "acos(-1)", kPi),
        err("acos_outside", "acos(-2)", perr::InvalidParameter, 1), ok("atan", "atan(1)", kPi / 4),
        ok("radtodeg", "radtodeg(pi)", 180), ok("degtorad", "degtorad(90)", kPi / 2),
        // every pole pi/2 + k*pi is refused
        err("tan_pole", "tan(pi/2)", perr::TangentPole, 1), err("tan_pole_3", "tan(3*pi/2)", perr::TangentPole, 1),
        err("tan_pole_negative", "tan(-pi/2)", perr::TangentPole, 1),
        err("tan_pole_far", "tan(201*pi/2)", perr::TangentPole, 1)),
    mathparser_test::caseName);

// The degree forms give exact textbook values such as sind(30)=0.5 and asind(0.5)=30. Their poles
// are 90 + k*180 degrees, and the two margin cases mark where a pole is detected.
INSTANTIATE_TEST_SUITE_P(
    TrigonometryDegrees, Function,
    ::testing::Values(ok("sind", "sind(30)", 0.5), ok("cosd", "cosd(60)", 0.5), ok("tand", "tand(45)", 1),
                      ok("asind", "asind(0.5)", 30), err("asind_outside", "asind(2)", perr::InvalidParameter, 1),
                      ok("acosd", "acosd(0.5)", 60), err("acosd_outside", "acosd(-1.1)", perr::InvalidParameter, 1),
                      ok("atand", "atand(1)", 45), err("tand_90", "tand(90)", perr::TangentPole, 1),
                      err("tand_270", "tand(270)", perr::TangentPole, 1),
                      err("tand_minus_90", "tand(-90)", perr::TangentPole, 1),
                      err("tand_450", "tand(450)", perr::TangentPole, 1),
                      // 0.005 degrees from the pole is 8.7e-5 rad, inside the 1e-4 rad margin
                      err("tand_inside_margin", "tand(89.995)", perr::TangentPole, 1),
                      // 0.01 degrees from the pole: cot(0.01 deg) = 5729.577893128937 (independent)
                      ok("tand_outside_margin", "tand(89.99)", 5729.577893128937)),
    mathparser_test::caseName);

// logn takes the base first: logn(2;8) is 3 and logn(4;2) is 0.5. Base 1, a zero argument and a
// negative base are all refused. exp(710) exceeds the largest double, whose natural log is about
// 709.78, so it reports InvalidOperation.
INSTANTIATE_TEST_SUITE_P(
    Logarithm, Function,
    ::testing::Values(ok("ln", "ln(1)", 0), ok("ln_e", "ln(exp(2))", 2), err("ln_zero", "ln(0)", perr::InvalidParameter, 1),
                      ok("lnxp1", "lnxp1(0)", 0), err("lnxp1_minus_one", "lnxp1(-1)", perr::InvalidParameter, 1),
                      ok("ldexp", "ldexp(3;4)", 48), ok("ldexp_negative", "ldexp(3;-1)", 1.5),
                      // the power 2.5 rounds to 2 (half to even)
                      ok("ldexp_half_even", "ldexp(1;2.5)", 4), ok("log10", "log10(1000)", 3),
                      err("log10_negative", "log10(-1)", perr::InvalidParameter, 1), ok("logn", "logn(2;8)", 3),
                      ok("logn_fraction", "logn(4;2)", 0.5), err("logn_base_one", "logn(1;8)", perr::InvalidParameter, 1),
                      err("logn_zero", "logn(2;0)", perr::InvalidParameter, 1),
                      err("logn_negative_base", "logn(-2;8)", perr::InvalidParameter, 1), ok("exp", "exp(0)", 1),
                      err("exp_overflow", "exp(710)", perr::InvalidOperation, 1)),
    mathparser_test::caseName);

// Name lookup ignores case and gives the index in the table, or -1 when the name is absent.
TEST(OperatorTable, FindsNamesIgnoringCase)
{
    fs::TMathParser p;
    const fs::TOperatoren& table = p.Operations();
    const int sin = table.IndexOfName(QStringLiteral("SIN"));
    ASSERT_GE(sin, 0);
    EXPECT_EQ(table.At(sin).Name(), QStringLiteral("sin"));
    // An empty name finds index 0 and neg sits at index 1, so these two entries precede every
    // named function.
    EXPECT_EQ(table.IndexOfName(QString()), 0); // the nameless entry comes first
    EXPECT_EQ(table.IndexOfName(QStringLiteral("neg")), 1);
    EXPECT_EQ(table.IndexOfName(QStringLiteral("nope")), -1);
    EXPECT_TRUE(table.Contains(QStringLiteral("LogN")));
}

// AddCustomOperation accepts names of letters, digits and underscores that do not start with a
// digit. Surrounding blanks are trimmed, and it returns false for every name it refuses.
TEST(OperatorTable, NameCheckOfCustomEntries)
{
    fs::TMathParser p;
    fs::TOperatoren& table = p.Operations();
    for (const char* good : {"x", "_a1", "my_op2", " Trimmed "})
        EXPECT_TRUE(table.AddCustomOperation(QString::fromUtf8(good), 1, 0)) << good;
    // The entry added as " Trimmed " is found as "trimmed", so the blanks were removed before it
    // was stored.
    EXPECT_TRUE(table.Contains(QStringLiteral("trimmed")));
    // "x" is refused here because it was added in the loop above. "SIN" clashes with the built-in
    // sin despite the case difference, and "e" and the non-ASCII "ä" are refused as well.
    for (const char* bad : {"e", "", "2x", "a-b", "SIN", "x", "ä"})
        EXPECT_FALSE(table.AddCustomOperation(QString::fromUtf8(bad), 1, 0)) << bad;

    // The old name is matched ignoring case, and afterwards only the new name is found.
    EXPECT_TRUE(table.RenameOperation(QStringLiteral("MY_OP2"), QStringLiteral("Other")));
    EXPECT_TRUE(table.Contains(QStringLiteral("other")));
    EXPECT_FALSE(table.Contains(QStringLiteral("my_op2")));
    EXPECT_FALSE(table.RenameOperation(QStringLiteral("missing"), QStringLiteral("fresh")));
    // Renaming refuses an empty new name and a name that is already taken.
    EXPECT_FALSE(table.RenameOperation(QStringLiteral("other"), QString()));
    EXPECT_FALSE(table.RenameOperation(QStringLiteral("other"), QStringLiteral("cos")));
}

// An entry added without a function parses, but evaluating it fails with InvalidOperation. The
// position 3 is where "twice" starts in "1+twice(2)", and the result is then 0.
TEST(OperatorTable, CustomEntryWithoutFunctionIsAnErrorWhenEvaluated)
{
    fs::TMathParser p;
    ASSERT_TRUE(p.Operations().AddCustomOperation(QStringLiteral("twice"), 1, 0));
    p.SetExpression(QStringLiteral("1+twice(2)"));
    EXPECT_TRUE(fs::exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::InvalidOperation);
    EXPECT_EQ(p.Error().FPosition, 3);
}

TEST(OperatorTable, RenamedFunctionIsFoundUnderItsNewName)
{
    fs::TMathParser p;
    ASSERT_TRUE(p.Operations().RenameOperation(QStringLiteral("sqrt"), QStringLiteral("root")));
    p.SetExpression(QStringLiteral("root(9)"));
    EXPECT_TRUE(fs::nearlyEqual(p.ParserResult(), 3.0));
    // With sqrt renamed, "sqrt" reads as an unknown variable multiplied by (9), so the error is
    // Unknown at position 1.
    p.SetExpression(QStringLiteral("sqrt(9)")); // now an undefined name times 9
    EXPECT_TRUE(fs::exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::Unknown);
    EXPECT_EQ(p.Error().FPosition, 1);
}

// Each code maps to a fixed message, and codes without a message give an empty text. The position
// passed to Create does not change the text.
TEST(ErrorText, CodesHaveTheirMessages)
{
    const std::pair<int, const char*> texts[] = {
        {0, ""},
        {1, "Cannot parse"},
        {2, "Invalid car"},
        {3, "Unknown function or variable"},
        {4, "Invalid float number"},
        {5, "Operator cannot be placed here"},
        {6, ""},
        {7, "Not enough arguments or operands"},
        {8, "Missing argument after separator"},
        {9, "Missing at least one left Bracket"},
        {10, "Missing at least one right Bracket"},
        {11, "Left Bracket cannot be placed here"},
        {12, "Right Bracket cannot be placed here"},
        {13, "Separator cannot be placed here"},
        {14, "Operator must be followed by argument"},
        {15, ""},
        {16, ""},
        {100, "Invalid operation"},
        {101, "Division by zero"},
        {102, "Invalid use of power function"},
        {103, "Invalid parameter value for function"},
        {104, "Invalid parameter value for tangens-function"},
        {105, ""},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(fs::TError::Create(code, 1).ToString(), QString::fromUtf8(text)) << code;
    // Clear turns the error back into no error and resets the position to -1.
    fs::TError e = fs::TError::Create(3, 7);
    EXPECT_FALSE(e.IsNoError());
    e.Clear();
    EXPECT_TRUE(e.IsNoError());
    EXPECT_EQ(e.FPosition, -1);
}

} // namespace
