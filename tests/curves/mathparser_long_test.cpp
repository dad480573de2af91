// Formula parser: long formulas. The validation works in passes over the items instead of a scan
// per item, so it is checked here against the plain definitions (a scan per function for the
// argument count, signs dropped and multiplications inserted one at a time from the end) on random
// item sequences, and on long formulas whose values are known by hand. A text beyond the length
// limit is refused with its own error.
#include "mathparser_support.h"

#include "platform/core/FormatSettings.h"

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

namespace perr = fs::perr;
using fs::TTypeStack;

// ---- the plain definitions --------------------------------------------------------------------

/// An item as the plain definitions see it: its type, name and text position.
struct PlainItem {
    TTypeStack type;
    QString name;
    int pos;
};

bool unaryAt(const std::vector<PlainItem>& items, std::size_t i)
{
    if (i == 0)
        return true;
    const TTypeStack t = items[i - 1].type;
    return t == TTypeStack::tsOperator || t == TTypeStack::tsLeftBracket || t == TTypeStack::tsSeparator;
}

/// Signs from the last item to the first: a unary "+" is removed (unless it is the current last
/// item), a unary "-" becomes "neg"; then a "*" inserted between every operand pair, from the
/// last-but-one item down.
std::vector<PlainItem> plainSignsAndMultiplications(std::vector<PlainItem> items)
{
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].type != TTypeStack::tsOperator || !unaryAt(items, i))
            continue;
        if (items[i].name == QLatin1String("+")) {
            if (i != items.size() - 1)
                items.erase(items.begin() + std::ptrdiff_t(i));
        } else if (items[i].name == QLatin1String("-")) {
            items[i].name = QStringLiteral("neg");
        }
    }
    for (std::size_t i = items.size() >= 2 ? items.size() - 1 : 0; i-- > 0;) {
        const TTypeStack a = items[i].type;
        const TTypeStack b = items[i + 1].type;
        const bool left = a == TTypeStack::tsValue || a == TTypeStack::tsRightBracket || a == TTypeStack::tsVariable;
        const bool right = b == TTypeStack::tsValue || b == TTypeStack::tsFunction || b == TTypeStack::tsLeftBracket ||
                           b == TTypeStack::tsVariable;
        if (left && right)
            items.insert(items.begin() + std::ptrdiff_t(i) + 1, PlainItem{TTypeStack::tsOperator, QStringLiteral("*"), items[i].pos});
    }
    return items;
}

/// Random items of every kind, brackets not necessarily balanced.
std::vector<PlainItem> randomItems(std::mt19937& rng, int count)
{
    const char* const symbols[] = {"+", "-", "*", "/", "^", "(", "(", ")", ")", "sin", "max", "x"};
    const TTypeStack types[] = {TTypeStack::tsOperator, TTypeStack::tsOperator, TTypeStack::tsOperator,
        TTypeStack::tsOperator, TTypeStack::tsOperator, TTypeStack::tsLeftBracket, TTypeStack::tsLeftBracket,
        TTypeStack::tsRightBracket, TTypeStack::tsRightBracket, TTypeStack::tsFunction, TTypeStack::tsFunction,
        TTypeStack::tsVariable};
    std::uniform_int_distribution<int> pick(0, 14);
    std::vector<PlainItem> items;
    for (int pos = 1; pos <= count; ++pos) {
        const int k = pick(rng);
        if (k < 12)
            items.push_back({types[k], QString::fromLatin1(symbols[k]), pos});
        else if (k == 12)
            items.push_back({TTypeStack::tsSeparator, QString(), pos});
        else
            items.push_back({TTypeStack::tsValue, QString(), pos});
    }
    return items;
}

/// The items in a stack; a number's value is its position.
fs::TParserStack stackOf(const std::vector<PlainItem>& items)
{
    fs::TParserStack stack;
    for (const PlainItem& item : items) {
        if (item.type == TTypeStack::tsValue)
            stack.Add(double(item.pos), item.pos);
        else
            stack.Add(item.type, item.pos, item.name);
    }
    return stack;
}

TEST(MathParserLong, ArgumentCountsOfAllFunctionsMatchTheScanPerFunction)
{
    std::mt19937 rng(4242u);
    for (int round = 0; round < 3000; ++round) {
        fs::TParserStack stack = stackOf(randomItems(rng, 1 + round % 40));
        stack.SetArgCount();
        for (int i = 0; i < stack.Count(); ++i) {
            if (stack[i].Type() == TTypeStack::tsFunction) {
                ASSERT_EQ(stack[i].ArgumentsCount(), stack.ArgCount(i)) << "round " << round << ", item " << i;
            }
        }
    }
    // By hand: max counts the three separated items of its own group; sin counts the group that
    // the first bracket after it opens, even past a number; a right bracket first gives 0.
    fs::TMathParser table;
    fs::TError error;
    fs::TParser tokenizer(table.Operations(), error);
    fs::TParserStack stack = tokenizer.ExpressionToStack(QStringLiteral("max(1;(2;3);4)+sin 1 (2;3;4)+(cos)"));
    ASSERT_TRUE(error.IsNoError());
    stack.SetArgCount();
    std::vector<int> counts;
    for (const fs::TParserItem& item : stack)
        if (item.Type() == TTypeStack::tsFunction)
            counts.push_back(item.ArgumentsCount());
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 0}));
}

TEST(MathParserLong, SignsAndMultiplicationsMatchTheOneAtATimeDefinition)
{
    std::mt19937 rng(99u);
    fs::TMathParser table; // the full operator table
    for (int round = 0; round < 3000; ++round) {
        const std::vector<PlainItem> items = randomItems(rng, 1 + round % 40);
        const std::vector<PlainItem> expected = plainSignsAndMultiplications(items);
        fs::TParserStack stack = stackOf(items);
        fs::TError error;
        fs::TValidate validate(stack, table.Operations(), error);
        validate.Prozess();
        ASSERT_EQ(stack.Count(), int(expected.size())) << "round " << round;
        for (int i = 0; i < stack.Count(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", item " << i);
            EXPECT_EQ(stack[i].Type(), expected[std::size_t(i)].type);
            EXPECT_EQ(stack.Name(i), expected[std::size_t(i)].name);
            EXPECT_EQ(stack[i].TextPos(), expected[std::size_t(i)].pos);
        }
    }
}

/// n times the text.
QString times(const char* text, int n)
{
    return QString::fromLatin1(text).repeated(n);
}

struct LongCase {
    const char* name;
    QString text;
    double value; // by hand
};

TEST(MathParserLong, LongFormulasGiveTheirValuesInLinearTime)
{
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    constexpr int n = 60000; // 180,000 to 300,000 characters: far beyond a minute for a scan per item
    double iteratedSine = 0.5;
    for (int i = 0; i < n; ++i)
        iteratedSine = std::sin(iteratedSine);
    const LongCase cases[] = {
        // (2)(2)(0.5)(0.5)...: every pair multiplies to 1.
        {"implicit_products", times("(2)(0.5)", n / 2), 1.0},
        // 1*+1*+...*+1 with a sign after every operator: 1.
        {"signs_after_operators", times("1*+", n) + QStringLiteral("1"), 1.0},
        // -1*-1*...*1: n factors -1 (n even) and 1.
        {"alternating_signs", times("-1*", n) + QStringLiteral("1"), 1.0},
        {"nested_sine", times("sin(", n) + QStringLiteral("0.5") + times(")", n), iteratedSine},
        {"nested_brackets", times("(", 5 * n) + QStringLiteral("7") + times(")", 5 * n), 7.0},
        // max(1;max(1;...max(1;3)...)) counts two arguments at every depth.
        {"nested_max", times("max(1;", n) + QStringLiteral("3") + times(")", n), 3.0},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        fs::TMathParser p;
        p.SetExpression(c.text);
        const double result = p.ParserResult();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(p.Error().IsNoError()) << p.Error().FCode << " at " << p.Error().FPosition;
        EXPECT_TRUE(fs::nearlyEqual(result, c.value)) << result << ", expected " << c.value;
        // A scan per item took minutes here; linear work takes well under a second even in a
        // debug build under the sanitizers.
        EXPECT_LT(seconds, 10.0);
    }
}

TEST(MathParserLong, ErrorPositionsAtTheEndOfLongFormulas)
{
    constexpr int n = 50000;
    const QString brackets = times("(1)", n); // 3n characters
    struct ErrorCase {
        const char* name;
        QString text;
        int code;
        int position;
    };
    const ErrorCase cases[] = {
        // an operator with nothing after it, as the last item
        {"trailing_operator", brackets + QStringLiteral("*"), perr::OperatorNeedsArgument, 3 * n + 1},
        // one left bracket never closed: the first left bracket
        {"unclosed_bracket", brackets + QStringLiteral("(1"), perr::MissingRightBracket, 1},
        // one right bracket too many: the last right bracket
        {"extra_right_bracket", brackets + QStringLiteral(")"), perr::MissingLeftBracket, 3 * n + 1},
        // sin() deep inside: the function's position
        {"empty_function_call", times("sin(", n) + QStringLiteral("sin()") + times(")", n), perr::NotEnoughArguments,
         4 * n + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::TMathParser p;
        p.SetExpression(c.text);
        EXPECT_TRUE(fs::exactlyEqual(p.ParserResult(), 0.0));
        EXPECT_EQ(p.Error().FCode, c.code);
        EXPECT_EQ(p.Error().FPosition, c.position);
    }
}

TEST(MathParserLong, TextBeyondTheLimitIsRefusedWithItsOwnError)
{
    constexpr int limit = fs::TMathParser::kMaxExpressionLength;
    static_assert(limit == 1048576);
    // "1+1+...+1" padded with blanks to the limit: 1 MiB of text still parses.
    const int ones = 1000;
    QString atLimit = times("1+", ones - 1) + QStringLiteral("1");
    atLimit += QString(limit - int(atLimit.size()), QLatin1Char(' '));
    ASSERT_EQ(atLimit.size(), limit);
    fs::TMathParser p;
    int reports = 0;
    p.SetOnError([&reports](fs::TMathParser&, const fs::TError&) { ++reports; });
    p.SetExpression(atLimit);
    EXPECT_TRUE(fs::nearlyEqual(p.ParserResult(), double(ones)));
    EXPECT_TRUE(p.Error().IsNoError());

    // One character more: refused at the first character beyond the limit, reported once, and the
    // error stands at every read.
    p.SetExpression(atLimit + QLatin1Char(' '));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(p.Error().FCode, perr::ExpressionTooLong);
    EXPECT_EQ(p.Error().FPosition, limit + 1);
    EXPECT_EQ(p.Error().ToString(), QStringLiteral("Expression too long"));
    EXPECT_TRUE(fs::exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_TRUE(fs::exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::ExpressionTooLong);

    // A short formula afterwards parses as usual.
    p.SetExpression(QStringLiteral("2*3"));
    EXPECT_TRUE(fs::nearlyEqual(p.ParserResult(), 6.0));
    EXPECT_TRUE(p.Error().IsNoError());
}

} // namespace
