// Tokenizer of the formula parser: text -> items in text order.
#include "curves/NewMathParser.h"

#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"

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

/// The name of a one-character operator or bracket item. The texts are literals, so the items
/// of a long formula share them instead of holding a string each.
QString symbolName(QChar c)
{
    switch (c.unicode()) {
    case '%': return QStringLiteral("%");
    case '*': return QStringLiteral("*");
    case '+': return QStringLiteral("+");
    case '-': return QStringLiteral("-");
    case '/': return QStringLiteral("/");
    case '^': return QStringLiteral("^");
    case '(': return QStringLiteral("(");
    case '[': return QStringLiteral("[");
    case '{': return QStringLiteral("{");
    case ')': return QStringLiteral(")");
    case ']': return QStringLiteral("]");
    case '}': return QStringLiteral("}");
    default: return QString(c);
    }
}

} // namespace

TParser::TParser(const TOperatoren& AOperations, TError& AError)
    : FError(&AError)
    , FOperations(AOperations)
{
}

std::vector<TParserItem> TParser::ExpressionToStack(const QString& Expression)
{
    std::vector<TParserItem> out;
    FExpression = Expression.toLower();
    FDecimalSeparator = formatSettings().decimalSeparator;
    FParsePosition = 1;
    const int length = int(FExpression.size());
    // Room for every item and, for most texts, the multiplications the validation inserts, so
    // that the steps after this one work in this block instead of copying a long formula's items
    // from block to block. Memory never written to costs nothing.
    out.reserve(std::size_t(length) + std::size_t(length) / 2 + 1);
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
        case '(':
        case '[':
        case '{':
        case '}':
            out.emplace_back(symbolName(c), p);
            ++FParsePosition;
            break;
        case ')':
        case ']':
            out.emplace_back(symbolName(c), p);
            FParsePosition = ReadBracketExponent(p + 1, out);
            break;
        case ';':
            out.emplace_back(TTypeStack::tsSeparator, p, QString());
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
    return out;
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

int TParser::ReadNumber(int Start, std::vector<TParserItem>& Out)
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
    QString text = FExpression.mid(Start - 1, end - Start);
    // "," and "." both stand for the decimal separator in force.
    for (QChar& ch : text)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            ch = FDecimalSeparator;
    const auto value = strToFloat(text, FDecimalSeparator);
    if (!value) {
        *FError = TError::Create(perr::InvalidFloat, end);
        return end;
    }
    Out.emplace_back(*value, end); // a number's position is the one just after it
    return end;
}

int TParser::ReadBracketExponent(int Start, std::vector<TParserItem>& Out)
{
    // (2)e-1 is (2) times 10^-1: the exponent becomes a number of its own, which the validation
    // multiplies with the bracket like any number that follows a bracket.
    if (!ExponentAt(Start))
        return Start;
    const bool signed_ = !isDigit(At(Start + 1));
    const int end = NumberRunEnd(signed_ ? Start + 2 : Start + 1);
    QString text = QStringLiteral("1") + FExpression.mid(Start - 1, end - Start);
    for (QChar& ch : text)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            ch = FDecimalSeparator;
    const auto value = strToFloat(text, FDecimalSeparator);
    if (!value) {
        *FError = TError::Create(perr::InvalidFloat, end);
        return end;
    }
    Out.emplace_back(*value, end);
    return end;
}

int TParser::ReadName(int Start, std::vector<TParserItem>& Out)
{
    const int length = int(FExpression.size());
    int end = Start;
    while (end <= length && isNameChar(At(end)))
        ++end;
    const QString name = FExpression.mid(Start - 1, end - Start);
    const int index = FOperations.IndexOfName(name);
    if (index >= 0)
        Out.emplace_back(FOperations.At(index).Name(), Start); // "neg" typed in the text is a function
    else
        Out.emplace_back(TTypeStack::tsVariable, Start, name);
    return end;
}

} // namespace fs
