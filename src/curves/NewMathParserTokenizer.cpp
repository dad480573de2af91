// Tokenizer of the formula parser: text -> items in text order.
#include "curves/NewMathParser.h"

#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"

#include <charconv>
#include <cmath>

namespace fs {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isNumberChar(QChar c)
{
    return isDigit(c) || c == QLatin1Char(',') || c == QLatin1Char('.');
}

bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_') || isDigit(c);
}

/// The fixed name id of a one-character operator or bracket.
int symbolId(QChar c)
{
    switch (c.unicode()) {
    case '%': return TParserStack::nPercent;
    case '*': return TParserStack::nTimes;
    case '+': return TParserStack::nPlus;
    case '-': return TParserStack::nMinus;
    case '/': return TParserStack::nDivide;
    case '^': return TParserStack::nPower;
    case '(': return TParserStack::nLeftRound;
    case '[': return TParserStack::nLeftSquare;
    case '{': return TParserStack::nLeftCurly;
    case ')': return TParserStack::nRightRound;
    case ']': return TParserStack::nRightSquare;
    default: return TParserStack::nRightCurly;
    }
}

/// Whole numbers of up to this many digits are exact in a double, as the conversion gives them.
constexpr int kExactDigits = 15;

/// Longest number text converted without a QString of its own.
constexpr int kShortNumber = 64;

} // namespace

TParser::TParser(const TOperatoren& AOperations, TError& AError)
    : FError(&AError)
    , FOperations(AOperations)
{
}

TParserStack TParser::ExpressionToStack(const QString& Expression)
{
    TParserStack out;
    FExpression = Expression.toLower();
    FDecimalSeparator = formatSettings().decimalSeparator;
    FParsePosition = 1;
    FLastFunction = {};
    FLastVariable = {};
    FBefore = TTypeStack::tsOperator; // the first item stands where a sign may stand
    FSignPending = false;
    const int length = int(FExpression.size());
    // Room for every item and, for most texts, the multiplications the validation inserts, so
    // that the steps after this one work in this block instead of copying a long formula's items
    // from block to block. Memory never written to costs nothing.
    out.Reserve(length + length / 2 + 1);
    while (FError->IsNoError() && FParsePosition <= length) {
        const int p = FParsePosition;
        const QChar c = At(p);
        switch (c.unicode()) {
        case ' ':
            ++FParsePosition;
            break;
        case '%':
        case '*':
        case '+':
        case '-':
        case '/':
        case '^':
            Put(out, TParserItem(TTypeStack::tsOperator, p, symbolId(c)));
            ++FParsePosition;
            break;
        case '(':
        case '[':
        case '{':
            Put(out, TParserItem(TTypeStack::tsLeftBracket, p, symbolId(c)));
            ++FParsePosition;
            break;
        case '}':
            Put(out, TParserItem(TTypeStack::tsRightBracket, p, symbolId(c)));
            ++FParsePosition;
            break;
        case ')':
        case ']':
            Put(out, TParserItem(TTypeStack::tsRightBracket, p, symbolId(c)));
            FParsePosition = ReadBracketExponent(p + 1, out);
            break;
        case ';':
            Put(out, TParserItem(TTypeStack::tsSeparator, p, TParserStack::nEmpty));
            ++FParsePosition;
            break;
        default:
            if (isNumberChar(c))
                FParsePosition = ReadNumber(p, out);
            else if (isNameChar(c))
                FParsePosition = ReadName(p, out);
            else
                *FError = TError::Create(perr::InvalidChar, p);
            break;
        }
    }
    FExpression = QString(); // a long text's lowered copy is not kept
    return out;
}
void TParser::Put(TParserStack& Out, TParserItem Item)
{
    // A "+" where a sign may stand is dropped once another item follows it; the last item stays
    // so that the placement check reports it ("2*+", "+"). Whether an operator is a sign is
    // judged by the item before it as the text has it, a dropped "+" included.
    if (FSignPending) {
        Out.Resize(Out.Count() - 1);
        FSignPending = false;
    }
    const TTypeStack type = Item.Type();
    if (type == TTypeStack::tsOperator && SignFollows(FBefore)) {
        if (Item.NameId() == TParserStack::nPlus)
            FSignPending = true;
        else if (Item.NameId() == TParserStack::nMinus)
            Item.SetNameId(TParserStack::nNeg);
    }
    FBefore = type;
    // Between the end of an operand and the start of the next goes a "*", at the position of the
    // item before it.
    if (StartsOperand(type) && !Out.IsEmpty() && EndsOperand(Out[Out.Count() - 1].Type()))
        Out.Add(TParserItem(TTypeStack::tsOperator, Out[Out.Count() - 1].TextPos(), TParserStack::nTimes));
    Out.Add(Item);
}

int TParser::NumberRunEnd(int Start)
{
    const int length = int(FExpression.size());
    int end = Start;
    while (end <= length && isNumberChar(At(end)))
        ++end;
    // With "," as the decimal separator a "," that ends the run separates arguments:
    // max(2, 3) reads as max(2;3). The text itself is changed so that the next step reads it.
    if (end > Start && At(end - 1) == QLatin1Char(',') && FDecimalSeparator == QLatin1Char(',')) {
        --end;
        FExpression[end - 1] = QLatin1Char(';');
    }
    return end;
}

bool TParser::ExponentAt(int Pos) const
{
    const int length = int(FExpression.size());
    if (Pos + 1 > length || At(Pos) != QLatin1Char('e'))
        return false;
    const QChar next = At(Pos + 1);
    if (isDigit(next))
        return true;
    return (next == QLatin1Char('+') || next == QLatin1Char('-')) && Pos + 2 <= length && isDigit(At(Pos + 2));
}

std::optional<double> TParser::NumberValue(int Start, int End, bool ExponentOnly) const
{
    // The exponent after a bracket stands for 1 times the power of ten.
    const int length = End - Start + (ExponentOnly ? 1 : 0);
    if (!ExponentOnly && length <= kExactDigits) {
        qint64 whole = 0;
        int pos = Start;
        while (pos < End && isDigit(At(pos)))
            whole = whole * 10 + (At(pos++).unicode() - '0');
        if (pos == End)
            return double(whole);
    }
    if ((FDecimalSeparator == QLatin1Char('.') || FDecimalSeparator == QLatin1Char(',')) && length <= kShortNumber) {
        // The text holds digits, "," and "." (both the decimal point here), "e" and signs only; it
        // is read as strToFloat reads it, without building a string for every number.
        char text[kShortNumber];
        int n = 0;
        bool seenDigit = false;
        if (ExponentOnly) {
            text[n++] = '1';
            seenDigit = true;
        }
        for (int pos = Start; pos < End; ++pos) {
            const QChar c = At(pos);
            if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                text[n++] = '.';
            } else if (isDigit(c) || c == QLatin1Char('e') || c == QLatin1Char('+') || c == QLatin1Char('-')) {
                seenDigit = seenDigit || isDigit(c);
                text[n++] = char(c.unicode());
            } else {
                return std::nullopt;
            }
        }
        if (!seenDigit)
            return std::nullopt;
        double v = 0;
        const auto [ptr, ec] = std::from_chars(text, text + n, v);
        if (ec != std::errc() || ptr != text + n || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    QString text = FExpression.mid(Start - 1, End - Start);
    if (ExponentOnly)
        text.prepend(QLatin1Char('1'));
    // "," and "." both stand for the decimal separator in force.
    for (QChar& ch : text)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            ch = FDecimalSeparator;
    return strToFloat(text, FDecimalSeparator);
}

int TParser::ReadNumber(int Start, TParserStack& Out)
{
    int end = NumberRunEnd(Start);
    if (end == Start)
        return Start; // a lone "," that became a separator
    // The exponent belongs to the number, so 2/1e2 is 2/100 and 2^1e2 is 2^100.
    if (isDigit(At(end - 1)) && ExponentAt(end)) {
        const int signOrDigit = end + 1;
        const bool signed_ = !isDigit(At(signOrDigit));
        end = NumberRunEnd(signed_ ? signOrDigit + 1 : signOrDigit);
    }
    const auto value = NumberValue(Start, end, false);
    if (!value) {
        *FError = TError::Create(perr::InvalidFloat, end);
        return end;
    }
    Put(Out, TParserItem(*value, end)); // a number's position is the one just after it
    return end;
}

int TParser::ReadBracketExponent(int Start, TParserStack& Out)
{
    // (2)e-1 is (2) times 10^-1: the exponent becomes a number of its own, which the validation
    // multiplies with the bracket like any number that follows a bracket.
    if (!ExponentAt(Start))
        return Start;
    const bool signed_ = !isDigit(At(Start + 1));
    const int end = NumberRunEnd(signed_ ? Start + 2 : Start + 1);
    const auto value = NumberValue(Start, end, true);
    if (!value) {
        *FError = TError::Create(perr::InvalidFloat, end);
        return end;
    }
    Put(Out, TParserItem(*value, end));
    return end;
}

bool TParser::SameName(const TLastName& Last, int Start, int Length) const
{
    return Last.NameId >= 0 && Last.Length == Length &&
           QStringView(FExpression).mid(Last.Start - 1, Length) == QStringView(FExpression).mid(Start - 1, Length);
}

int TParser::ReadName(int Start, TParserStack& Out)
{
    const int length = int(FExpression.size());
    int end = Start;
    while (end <= length && isNameChar(At(end)))
        ++end;
    const int size = end - Start;
    if (SameName(FLastFunction, Start, size)) {
        Put(Out, TParserItem(TTypeStack::tsFunction, Start, FLastFunction.NameId));
        return end;
    }
    if (SameName(FLastVariable, Start, size)) {
        Put(Out, TParserItem(TTypeStack::tsVariable, Start, FLastVariable.NameId));
        return end;
    }
    const QStringView name = QStringView(FExpression).mid(Start - 1, size);
    const int index = FOperations.IndexOfName(name);
    if (index >= 0) {
        // "neg" typed in the text is a function. The item takes the table's name, which a name of
        // letters, digits and "_" matches only when it is no operator sign.
        FLastFunction = {Start, size, Out.NameId(FOperations.At(index).Name())};
        Put(Out, TParserItem(TTypeStack::tsFunction, Start, FLastFunction.NameId));
    } else {
        FLastVariable = {Start, size, Out.NameId(name.toString())};
        Put(Out, TParserItem(TTypeStack::tsVariable, Start, FLastVariable.NameId));
    }
    return end;
}

} // namespace fs
