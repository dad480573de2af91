// Rounding, number texts, key filters and quoting of the base library.
#include "base/WKNumbers.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace {

// Reads each literal as UTF-8, so non-ASCII characters in expected texts are single characters.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Same value (also infinity), or both NaN; otherwise within the relative tolerance of doubles.
::testing::AssertionResult sameNumber(double actual, double expected)
{
    // NaN never compares equal to itself, so two NaNs are matched through isnan. Exact equality
    // catches infinities and exact values before the relative tolerance is tried.
    if ((std::isnan(actual) && std::isnan(expected)) || fs::exactlyEqual(actual, expected)
        || fs::nearlyEqual(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

// Shared by both rounding tests. n is the number of decimals for RoundToDecimals and of
// significant digits for RoundToSignificant. mode is 0, 1 or 2 as traced in the case comments, and
// any other mode leaves the value as it was.
struct RoundCase {
    const char* name;
    int n;
    int mode;
    double x;
    double expected;
};

TEST(RoundToDecimals, ModesAndEdges)
{
    // With decimals, mode 2 adds and mode 1 subtracts half a step on the scaled value before
    // halves go to even. So 1.21 scales to 12.1 + 0.5 = 12.6, rounds to 13 and gives 1.3, and
    // -1.21 scales to -12.6, rounds to -13 and gives -1.3. Without decimals, mode 1 cuts toward
    // zero instead. A scaled value beyond int64, NaN and infinity come back unchanged, and the
    // smallest int n gives 0.
    const RoundCase cases[] = {
        { "half_to_even_down", 0, 0, 2.5, 2.0 },
        { "half_to_even_up", 0, 0, 3.5, 4.0 },
        { "negative_half_to_even", 0, 0, -2.5, -2.0 },
        { "up_without_decimals", 0, 2, 2.3, 3.0 }, // Round(2.8)
        { "down_without_decimals_cuts", 0, 1, -2.3, -2.0 }, // Trunc, not floor
        { "down_without_decimals", 0, 1, 2.7, 2.0 },
        { "to_hundreds", -2, 0, 1234.0, 1200.0 }, // 12.34 -> 12
        { "to_hundreds_half_even", -2, 0, 1250.0, 1200.0 }, // 12.5 -> 12
        { "to_hundreds_half_even_up", -2, 0, 1350.0, 1400.0 }, // 13.5 -> 14
        { "one_decimal", 1, 0, 1.26, 1.3 }, // 12.6 -> 13
        { "one_decimal_up", 1, 2, 1.21, 1.3 }, // Round(12.6) = 13
        { "one_decimal_down", 1, 1, 1.29, 1.2 }, // Round(12.4) = 12
        { "one_decimal_down_negative", 1, 1, -1.21, -1.3 }, // Round(-12.6) = -13
        { "odd_grid_value_up", 2, 2, 1.25, 1.26 }, // Round(125.5) = 126 (halves to even)
        { "odd_grid_value_down", 2, 1, 1.25, 1.24 }, // Round(124.5) = 124
        { "two_decimals", 2, 0, 3.14159, 3.14 },
        { "whole_unchanged_up", 2, 2, 7.0, 7.0 },
        { "whole_unchanged_down", 0, 1, -3.0, -3.0 },
        { "whole_beyond_int64", 2, 0, 1e19, 1e19 },
        { "scaled_beyond_int64", 15, 0, 123456.789, 123456.789 }, // 1.2e20 cannot be rounded
        { "unknown_mode_without_decimals", 0, 5, 2.3, 2.3 },
        { "unknown_mode_leaves_scaled", 2, 5, 2.345, 2.345 },
        { "nan", 2, 0, kNaN, kNaN },
        { "infinity", 0, 0, kInf, kInf },
        { "most_decimals", std::numeric_limits<int>::max(), 0, 1.5, 1.5 },
        { "fewest_decimals", std::numeric_limits<int>::min(), 0, 1234.0, 0.0 },
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameNumber(RoundToDecimals(c.n, c.mode, c.x), c.expected));
    }
    // 0.125 and 0.375 are exact in binary: 12.5 -> 12, 37.5 -> 38.
    EXPECT_TRUE(sameNumber(RoundTo2(0.125), 0.12));
    EXPECT_TRUE(sameNumber(RoundTo2(0.375), 0.38));
    EXPECT_TRUE(sameNumber(RoundTo2(-0.125), -0.12));
}

TEST(RoundToSignificant, ModesAndEdges)
{
    // The value is scaled by its decade so that n digits lie before the point: 0.046 with n = 1
    // becomes 4.6, rounds to 5 and gives 0.05. A value with more whole digits than n is only
    // rounded to a whole number, whatever the mode (456.7 gives 457 even with mode 1). Values
    // below every decade, such as 1e-4 with n = 2, give 0.
    const RoundCase cases[] = {
        { "two_digits", 2, 0, 1.26, 1.3 },
        { "one_digit_small", 1, 0, 0.046, 0.05 }, // decade 10^-2: y = 4.6
        { "integer_digits_beyond_n", 1, 0, 45.6, 46.0 },
        { "exact_three_digits", 3, 0, 1.25, 1.25 }, // y = 125 has three characters
        { "negative", 2, 0, -1.26, -1.3 },
        { "negative_small", 1, 0, -0.046, -0.05 },
        { "too_small_for_any_decade", 2, 0, 1e-4, 0.0 },
        { "large_positive", 2, 0, 456.7, 457.0 },
        { "large_negative_mirrors", 2, 0, -456.7, -457.0 },
        { "larger_negative_mirrors", 2, 0, -45678.9, -45679.0 },
        { "large_ignores_mode", 2, 1, 456.7, 457.0 },
        { "three_digits_small", 3, 0, 0.0012345, 0.00123 }, // y = 123.45
        { "up", 2, 2, 1.21, 1.3 }, // Round(12.6)
        { "down", 2, 1, 1.29, 1.2 }, // Round(12.4)
        // 1.15 is stored as 1.1499999999999999; y = 114.99999999999999 reads "115" and stays.
        { "down_keeps_representation_error", 3, 1, 1.15, 1.15 },
        { "down_keeps_representation_error_2", 2, 1, 0.29, 0.29 },
        { "zero", 2, 0, 0.0, 0.0 },
        { "whole_unchanged", 3, 1, 3.0, 3.0 },
        { "no_digits_half_even", 0, 0, 2.5, 2.0 },
        { "no_digits_up", 0, 2, 2.3, 3.0 },
        { "no_digits_down_cuts", 0, 1, -2.7, -2.0 },
        { "negative_digits_unchanged", -1, 0, 2.345, 2.345 },
        { "beyond_int64_unchanged", 2, 0, 1e19 + 4096.0, 1e19 + 4096.0 },
        { "most_digits", std::numeric_limits<int>::max(), 0, 1.5, 1.5 },
        { "smallest_double", 2, 0, 4.9e-324, 0.0 },
        { "nan", 2, 0, kNaN, kNaN },
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameNumber(RoundToSignificant(c.n, c.mode, c.x), c.expected));
    }
}

// The result is the int ceiling, or 0 when that ceiling lies outside the 32-bit range or the input
// is NaN or infinite. That 0 equals the real ceiling of -0.5 or 0.0.
TEST(SafeCeil, WholeNumberAtOrAbove)
{
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        { 2.1, 3 },
        { -2.1, -2 },
        { 3.0, 3 },
        { -0.5, 0 },
        { 0.0, 0 },
        { 1e-9, 1 },
        { 2147483647.0, 2147483647 },
        { -2147483648.0, std::numeric_limits<int>::min() },
        { 2147483646.5, 2147483647 },
        { 2147483647.5, 0 }, // 2^31 is beyond the 32-bit range
        { 1e10, 0 },
        { kNaN, 0 },
        { -kInf, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeCeil(c.x), c.expected) << c.x;
}

// TextToFloatDef must read the same numbers whichever decimal separator is in force.
class TextToFloatDefLocale : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter "german" selects German settings and any other name selects English ones.
    fs::FormatSettings settings() const
    {
        return std::string(GetParam()) == "german" ? fs::FormatSettings::german() : fs::FormatSettings::english();
    }
};

TEST_P(TextToFloatDefLocale, ReadsPointAndComma)
{
    fs::ScopedFormatSettings scope(settings());
    constexpr double kDef = -99.5;
    struct Case {
        const char* text;
        double expected;
    };
    // Under either setting, "," and "." both read as the decimal separator, and blanks inside are
    // dropped ("1 234,5"). With two separators the first is removed as a thousands mark. Three
    // separators still leave two after that and give the default, as do overflow and trailing
    // letters.
    const Case cases[] = {
        { "1 234,5", 1234.5 },
        { "1,5", 1.5 },
        { "1.5", 1.5 },
        { "-2,5", -2.5 },
        { " 7 ", 7.0 },
        { "1.234,5", 1234.5 }, // the first of two separators is a thousands mark
        { "1,234.5", 1234.5 },
        { "1,5E3", 1500.0 },
        { "1.234.567,8", kDef }, // three separators: still two after removing the first
        { "", kDef },
        { "   ", kDef },
        { "abc", kDef },
        { "12abc", kDef },
        { "1e999", kDef }, // overflow is no number
        { ",", kDef },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(sameNumber(TextToFloatDef(u8(c.text), kDef), c.expected));
    }
}

TEST_P(TextToFloatDefLocale, DotTextIsTheSameOnEveryLocale)
{
    fs::ScopedFormatSettings scope(settings());
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[]
        = { { 2.5, "2.5" }, { -0.25, "-0.25" }, { 1200.0, "1200" }, { 1e-6, "1E-6" }, { 1.5e20, "1.5E20" } };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToDotStr(c.x), u8(c.text));
        EXPECT_TRUE(sameNumber(TextToFloatDef(FloatToDotStr(c.x), 0.0), c.x)) << c.text; // round trip
    }
}

// Every test of the fixture runs once per settings name, and each run is named after it in gtest
// output.
INSTANTIATE_TEST_SUITE_P(Separators, TextToFloatDefLocale, ::testing::Values("german", "english"),
    [](const auto& info) { return std::string(info.param); });

TEST(TextToIntDef, DecimalWholeNumbersOnly)
{
    constexpr int kDef = -7777;
    struct Case {
        const char* text;
        int expected;
    };
    // Only whole decimal numbers in int range are read. Blanks, tabs and line ends are skipped,
    // inside the number too ("1 000"), and a leading + or - is allowed. Decimals, exponents,
    // trailing letters, a lone sign and 2147483648 all give the default.
    const Case cases[] = {
        { " 12 ", 12 },
        { "1 000", 1000 },
        { "\t12\n", 12 },
        { "-7", -7 },
        { "+7", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", kDef },
        { "", kDef },
        { "-", kDef },
        { "abc", kDef },
        { "12.0", kDef },
        { "12a", kDef },
        { "1e3", kDef },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToIntDef(u8(c.text), kDef), c.expected) << c.text;
}

// An empty text comes back for zero in any case and for negatives unless the first argument allows
// them. Other values use the decimal separator in force.
TEST(FloatToTextOrEmpty, PositiveOrAllowedNegative)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(FloatToTextOrEmpty(false, 2.5), u8("2,5"));
    EXPECT_EQ(FloatToTextOrEmpty(false, 0.0), QString());
    EXPECT_EQ(FloatToTextOrEmpty(true, 0.0), QString());
    EXPECT_EQ(FloatToTextOrEmpty(false, -1.0), QString());
    EXPECT_EQ(FloatToTextOrEmpty(true, -1.5), u8("-1,5"));
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(FloatToTextOrEmpty(false, 2.5), u8("2.5"));
}

// The key is held as char16_t, so characters outside Latin-1 such as the euro sign or Arabic-Indic
// digits fit.
struct KeyCase {
    const char* text;
    char16_t key;
    bool passes;
};

// NumberKeyFilter takes the key by reference. A refused key is overwritten with QChar::Null, an
// accepted one stays, and both the result and the key are checked.
void checkNumberKeys(const KeyCase* begin, const KeyCase* end)
{
    for (const KeyCase* c = begin; c != end; ++c) {
        QChar key(c->key);
        const bool result = NumberKeyFilter(u8(c->text), key);
        EXPECT_EQ(result, c->passes) << c->text << " + U+" << std::hex << int(c->key);
        EXPECT_EQ(key, c->passes ? QChar(c->key) : QChar(QChar::Null)) << c->text;
    }
}

TEST(KeyFilters, NumberKeysOneSeparator)
{
    {
        fs::ScopedFormatSettings german(fs::FormatSettings::german());
        // Under German settings, ASCII digits, backspace and one "," pass. Backspace passes even
        // after a separator. ".", "E", "-", letters, currency signs and non-ASCII digits are
        // refused.
        const KeyCase cases[] = {
            { "12", u'3', true }, { "12", u',', true }, { "1,2", u',', false }, // a second separator
            { "12", u'.', false }, { "", u'\b', true }, { "1,2", u'\b', true }, { "12", u'a', false },
            { "12", u'E', false }, { "12", u'-', false }, { "12", u'\u00e4', false }, { "12", u'\u20ac', false },
            { "12", u'\u0663', false }, // Arabic-Indic 3
        };
        checkNumberKeys(std::begin(cases), std::end(cases));
    }
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    // Under English settings, "." is the separator and passes once, "," is refused, and "1,2"
    // still accepts "." because only the active separator is counted.
    const KeyCase cases[]
        = { { "12", u'.', true }, { "12", u',', false }, { "1.2", u'.', false }, { "1,2", u'.', true } };
    checkNumberKeys(std::begin(cases), std::end(cases));
}

TEST(KeyFilters, DigitKeysOnly)
{
    // ASCII digits and backspace pass unchanged. Anything else, non-ASCII digits included, is
    // refused and set to QChar::Null.
    for (char16_t k : { u'0', u'9', u'\b' }) {
        QChar key(k);
        EXPECT_TRUE(DigitKeyFilter(key));
        EXPECT_EQ(key, QChar(k));
    }
    for (char16_t k : { u',', u'.', u'x', u' ', u'\u0663' }) {
        QChar key(k);
        EXPECT_FALSE(DigitKeyFilter(key));
        EXPECT_EQ(key, QChar(QChar::Null));
    }
}

TEST(CharHelpers, CountAndRemoveFirst)
{
    // Only single-character needles are counted, case-sensitive. A longer or empty needle gives 0.
    EXPECT_EQ(CountChar(u8("a,b,c"), u8(",")), 2);
    EXPECT_EQ(CountChar(u8("aAa"), u8("a")), 2); // case-sensitive
    EXPECT_EQ(CountChar(u8("abab"), u8("ab")), 0);
    EXPECT_EQ(CountChar(u8("abc"), QString()), 0);

    struct Case {
        const char* text;
        const char* ch;
        const char* expected;
    };
    // The first occurrence of a single character is removed unless it stands last. A
    // multi-character argument leaves the text as it was.
    const Case cases[] = {
        { "1.234.5", ".", "1234.5" },
        { "a.b.", ".", "ab." },
        { "12.", ".", "12." }, // the last character is never examined
        { "abc", "x", "abc" },
        { "", ".", "" },
        { "a..b", "..", "a..b" },
    };
    for (const Case& c : cases) {
        QString t = u8(c.text);
        RemoveFirstChar(t, u8(c.ch));
        EXPECT_EQ(t, u8(c.expected)) << c.text;
    }
}

TEST(TextHelpers, PhaseNotation)
{
    // The cases fix which x become ~: those in "1x", "3x", "11x" and the one after " / " do. An
    // upper-case X and the x's in "x2x" stay.
    const std::pair<const char*, const char*> cases[] = {
        { "1x230V", "1~230V" },
        { "3x400V", "3~400V" },
        { "1X230V", "1X230V" },
        { "3x400V / 1x230V", "3~400V / 1~230V" },
        { "11x", "11~" },
        { "x2x", "x2x" },
        { "", "" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ReplacePhaseNotation(u8(in)), u8(out)) << in;
}

// Each inner quote of the enclosing kind is doubled and the other kind is left alone. A null text
// gives just the pair of quotes.
TEST(TextHelpers, QuotesDoubleTheirInnerQuote)
{
    EXPECT_EQ(QuoteSingle(u8("abc")), u8("'abc'"));
    EXPECT_EQ(QuoteSingle(QString()), u8("''"));
    EXPECT_EQ(QuoteSingle(u8("O'Neil")), u8("'O''Neil'"));
    EXPECT_EQ(QuoteSingle(u8("x' OR '1'='1")), u8("'x'' OR ''1''=''1'"));
    EXPECT_EQ(QuoteSingle(u8("say \"hi\"")), u8("'say \"hi\"'"));
    EXPECT_EQ(QuoteDouble(u8("abc")), u8("\"abc\""));
    EXPECT_EQ(QuoteDouble(u8("12\" fan")), u8("\"12\"\" fan\""));
    EXPECT_EQ(QuoteDouble(u8("it's")), u8("\"it's\""));
}

} // namespace
