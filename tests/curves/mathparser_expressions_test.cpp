// Formula parser: whole expressions with their values, or error codes and positions, worked out
// by hand. Positions are 1-based; a number's position is the one just after it.
#include "mathparser_support.h"

#include "platform/core/FormatSettings.h"

namespace {

using mathparser_test::err;
using mathparser_test::kPi;
using mathparser_test::ok;
namespace perr = fs::perr;

// Fixture whose template argument is the german member of FormatSettings, while the Function cases
// use the english one; the cases below still write decimals with a point and separate arguments
// with a semicolon.
class Expression : public mathparser_test::CasesUnder<&fs::FormatSettings::german> {};

// Each parameter is one case built by ok (expected value) or err (expected code and position), and
// expectCase checks that case.
TEST_P(Expression, GivesValueOrError)
{
    mathparser_test::expectCase(GetParam());
}

// Worked values: "2+3*4" is 2+12=14, and "10-4-3" is (10-4)-3=3. "2^3^2" gives 64, not 2^9=512,
// because the power associates to the left. The signs in "---3" fold in pairs, so an odd count
// leaves -3 and "--3" leaves 3. Blanks around numbers and operators are skipped.
INSTANTIATE_TEST_SUITE_P(
    Precedence, Expression,
    ::testing::Values(ok("mul_before_add", "2+3*4", 14), ok("brackets_first", "(2+3)*4", 20),
                      ok("minus_left_assoc", "10-4-3", 3), ok("div_left_assoc", "8/4/2", 1),
                      // (2*3) % 4 = 6 - 4*1
                      ok("rem_same_level_as_mul", "2*3%4", 2),
                      // ^ associates to the left: (2^3)^2
                      ok("power_left_assoc", "2^3^2", 64),
                      // the sign binds tighter than ^: (-2)^2
                      ok("sign_before_power", "-2^2", 4), ok("sign_in_exponent", "2^-2", 0.25),
                      ok("sign_after_operator", "2*-3", -6), ok("leading_sign_product", "-2*3", -6),
                      ok("leading_plus", "+3", 3), ok("sign_before_bracket", "-(2+3)", -5),
                      ok("minus_of_negative", "2--3", 5), ok("two_signs", "--3", 3), ok("three_signs", "---3", -3),
                      ok("plus_minus", "+-3", -3), ok("minus_plus", "-+3", -3), ok("blanks", " 2 +  3 ", 5)),
    mathparser_test::caseName);

// Adjacent operands multiply with no explicit operator: "2 3" is 2*3=6, and "(1)(2)" is 2. All
// three bracket kinds pair and nest alike. "SIN(0)+Max(1;2)+PI-pi" works out as 0+2+pi-pi=2.
INSTANTIATE_TEST_SUITE_P(
    BracketsAndImplicitProduct, Expression,
    ::testing::Values(ok("number_times_pi", "2pi", 2 * kPi), ok("number_before_bracket", "2(3+4)", 14),
                      ok("three_bracket_kinds", "[1+2]*{3}", 9), ok("bracket_before_bracket", "(1)(2)", 2),
                      ok("two_numbers", "2 3", 6), ok("nested", "((2))*[{3}]", 6),
                      // SIN(0) + MAX(1;2): names ignore case
                      ok("upper_case_names", "SIN(0)+Max(1;2)+PI-pi", 2)),
    mathparser_test::caseName);

// "2^1e2" is 2^100, written out in full as the exact double. A conversion failure is reported just
// after the whole digit run: "1e999" has five characters, so the position is 6.
INSTANTIATE_TEST_SUITE_P(
    ExponentNotation, Expression,
    ::testing::Values(ok("plain", "1e3", 1000), ok("upper_case", "1E+2", 100), ok("negative", "1.5e-1", 0.15),
                      // the exponent belongs to the number: 2/(1e2), 2^(1e2)
                      ok("divisor", "2/1e2", 0.02), ok("power", "2^1e2", 1267650600228229401496703205376.0),
                      // after a bracket the exponent is a factor: (2) * 10^-1
                      ok("after_bracket", "(2)e-1", 0.2),
                      // "e" without digits is a name: 2 * e, and e is not defined
                      err("no_exponent_digits", "2e", perr::Unknown, 2),
                      // the whole run "1e3.5" does not convert; the position is just after it
                      err("fractional_exponent", "1e3.5", perr::InvalidFloat, 6),
                      err("out_of_range", "1e999", perr::InvalidFloat, 6)),
    mathparser_test::caseName);

// Argument counts are checked when the formula is evaluated, and the position is that of the
// function name. In "2+sin" the name starts at 3. A function with no bracket after it gets no
// arguments at all, so "sin 1" fails at 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Expression,
    ::testing::Values(ok("max_of_three", "max(1;5;3)", 5), ok("min_of_three", "min(4;-2;7)", -2),
                      ok("sum_of_four", "sum(1;2;3;4)", 10), ok("nested_calls", "max(sqrt(16);abs(-3))", 4),
                      ok("neg_typed_is_function", "neg(3)", -3),
                      // max with one value is refused when it is evaluated
                      err("max_one_value", "max(1)", perr::NotEnoughArguments, 1),
                      err("max_empty", "max()", perr::NotEnoughArguments, 1),
                      err("sin_empty", "sin()", perr::NotEnoughArguments, 1),
                      err("abs_two_values", "abs(1;2)", perr::TooManyArguments, 1),
                      err("function_without_brackets", "sin 1", perr::NotEnoughArguments, 1),
                      err("function_at_end", "2+sin", perr::NotEnoughArguments, 3)),
    mathparser_test::caseName);

// Each position points at the item that is out of place. In "max(1;;2)" the second separator is
// character 7. In "1.2.3" the five-character run fails as one number, so the position is 6. "1;2"
// has no single item at fault and reports position -1.
INSTANTIATE_TEST_SUITE_P(
    Placement, Expression,
    ::testing::Values(err("missing_right_bracket", "(1+2", perr::MissingRightBracket, 1),
                      err("missing_left_bracket", "1+2)", perr::MissingLeftBracket, 4),
                      err("operator_without_left", "*2", perr::OperatorPlacement, 1),
                      err("operator_at_end", "2*", perr::OperatorNeedsArgument, 2),
                      err("bracket_after_operator", "(2+)", perr::RightBracketPlacement, 4),
                      err("separator_first", ";1", perr::SeparatorPlacement, 1),
                      err("separator_after_bracket", "(;1)", perr::SeparatorPlacement, 2),
                      err("two_separators", "max(1;;2)", perr::MissingArgument, 7),
                      err("two_values_no_function", "1;2", perr::CannotParse, -1),
                      err("unknown_character", "abc$", perr::InvalidChar, 4),
                      err("two_decimal_points", "1.2.3", perr::InvalidFloat, 6)),
    mathparser_test::caseName);

// Inputs that would leave an operator without its values: each is an error at the item.
INSTANTIATE_TEST_SUITE_P(
    NoOperandLeft, Expression,
    ::testing::Values(err("sign_at_end", "2*-", perr::OperatorNeedsArgument, 3),
                      err("plus_at_end", "2*+", perr::OperatorNeedsArgument, 3),
                      err("lone_plus", "+", perr::OperatorNeedsArgument, 1),
                      err("lone_minus", "-", perr::OperatorNeedsArgument, 1),
                      err("brackets_reversed", ")(", perr::MissingLeftBracket, 1),
                      err("bracket_closed_before_opened", "(1))(", perr::MissingLeftBracket, 4),
                      err("empty_brackets", "()", perr::RightBracketPlacement, 2),
                      err("empty_brackets_as_operand", "2*()", perr::RightBracketPlacement, 4)),
    mathparser_test::caseName);

// Evaluation errors stand at the operator or at the function name. In "5/0" the '/' is character
// 2. In "1e200*1e200" the '*' is character 6, and the product of 1e400 exceeds the double range.
INSTANTIATE_TEST_SUITE_P(
    Evaluation, Expression,
    ::testing::Values(err("division_by_zero", "5/0", perr::DivisionByZero, 2),
                      err("remainder_by_zero", "7%0", perr::DivisionByZero, 2),
                      err("negative_root", "sqrt(-1)", perr::InvalidParameter, 1),
                      err("undefined_variable", "x+1", perr::Unknown, 1),
                      // 0^-1 is 1/0
                      err("zero_to_negative_power", "0^-1", perr::DivisionByZero, 2),
                      // results that overflow the double range
                      err("exp_overflow", "exp(1000)", perr::InvalidOperation, 1),
                      err("product_overflow", "1e200*1e200", perr::InvalidOperation, 6),
                      err("square_overflow", "sqr(1e200)", perr::InvalidOperation, 1)),
    mathparser_test::caseName);

} // namespace
