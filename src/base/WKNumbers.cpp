// Rounding, number texts, key filters and quoting (dates are in WKNumbersDate.cpp).
#include "base/WKNumbers.h"

#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr QChar kBackspace(8);

/// 10^k as a double; exact for 0 <= k <= 22, the nearest double otherwise.
double powerOfTen(int k)
{
    return std::pow(10.0, double(k));
}

/// Whole-number test of the rounding routines: x equals its rounded value. Empty when x cannot be
/// rounded (NaN, infinity, beyond the 64-bit range).
std::optional<bool> isWhole(double x)
{
    const auto r = fs::roundHalfEven(x);
    if (!r)
        return std::nullopt;
    return fs::exactlyEqual(double(*r), x);
}

/// Rounding without decimals in one of the three modes; empty when it cannot be done or the mode
/// is unknown.
std::optional<double> roundWhole(int mode, double x)
{
    std::optional<std::int64_t> r;
    switch (mode) {
    case 0:
        r = fs::roundHalfEven(x);
        break;
    case 1:
        r = fs::truncToInt64(x);
        break;
    case 2:
        r = fs::roundHalfEven(x + 0.5);
        break;
    default:
        return std::nullopt;
    }
    if (!r)
        return std::nullopt;
    return double(*r);
}

/// Rounds the scaled value y in one of the three modes; any other mode leaves y. Empty when the
/// rounding cannot be done.
std::optional<double> roundScaled(int mode, double y)
{
    std::optional<std::int64_t> r;
    switch (mode) {
    case 0:
        r = fs::roundHalfEven(y);
        break;
    case 1:
        r = fs::roundHalfEven(y - 0.5);
        break;
    case 2:
        r = fs::roundHalfEven(y + 0.5);
        break;
    default:
        return y;
    }
    if (!r)
        return std::nullopt;
    return double(*r);
}

QString withoutBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace()) // blanks, no-break spaces, tabs and line breaks
            out += c;
    return out;
}

QString quoted(const QString& text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 2);
    out += quote;
    for (QChar c : text) {
        out += c;
        if (c == quote)
            out += c;
    }
    out += quote;
    return out;
}

} // namespace

QChar GetDecimalSeparator()
{
    return fs::formatSettings().decimalSeparator;
}

double RoundToDecimals(int n, int mode, double x)
{
    const auto whole = isWhole(x);
    if (!whole)
        return x;
    if (*whole && n >= 0)
        return x;
    if (n == 0)
        return roundWhole(mode, x).value_or(x);
    // Negative n divides by an exact power of ten instead of multiplying by an inexact 10^n.
    // Beyond 400 decimals either way every double is whole or rounds to 0.
    const double f = powerOfTen(std::min(std::abs(std::max(n, -400)), 400));
    const double y = n > 0 ? x * f : x / f;
    const auto r = roundScaled(mode, y);
    if (!r)
        return x;
    if (fs::exactlyEqual(*r, 0.0))
        return 0.0;
    const double result = n > 0 ? *r / f : *r * f;
    return std::isfinite(result) ? result : x;
}

double RoundToSignificant(int n, int mode, double x)
{
    if (n < 0 || !std::isfinite(x))
        return x;
    const double ax = std::fabs(x);
    const double decimalLog = ax > 0.0 ? std::log10(ax) : 0.0;
    // Integer digits of |x| (at most 0 below 1); computed from the magnitude so that negative
    // values round like their positive mirror.
    const int d = fs::exactlyEqual(ax, 0.0) ? 0 : int(std::trunc(decimalLog + 1.0));
    if (d >= n && n > 0) {
        const auto r = fs::roundHalfEven(x);
        return r ? double(*r) : x;
    }
    // The decade of |x| gives the decimals that n significant digits need; a value too small for
    // any decade (below 10^(-n-1)) keeps k = -1 and rounds to 0.
    int k = -1;
    if (ax > 0.0) {
        // The decade i with 10^(i-1) <= |x| < 10^i, estimated by log10 and settled by comparing
        // with the powers themselves; it counts only within -n .. n.
        int i = int(std::floor(decimalLog)) + 1;
        if (ax < powerOfTen(i - 1))
            --i;
        else if (ax >= powerOfTen(i))
            ++i;
        if (i >= -n && i <= n)
            k = n - i;
    }
    const auto whole = isWhole(x);
    if (!whole)
        return x;
    if (*whole)
        return x;
    if (n == 0)
        return roundWhole(mode, x).value_or(x);
    const double f = powerOfTen(k);
    double y = x * f;
    // y has n integer digits once a decade was found: when its 15-digit text shows no fraction (114.99999999999999
    // reads "115") it is taken as it stands, so that modes 1 and 2 do not cut a representation
    // error down or up.
    if (fs::floatTextLength(std::fabs(y)) != n) {
        const auto r = roundScaled(mode, y);
        if (!r)
            return x;
        y = *r;
    }
    return y / f;
}

double RoundTo2(double x)
{
    return RoundToDecimals(2, 0, x);
}

int SafeCeil(double x)
{
    const auto t = fs::truncToInt64(x);
    if (!t)
        return 0;
    std::int64_t result = *t;
    if (x - double(*t) > 0.0)
        ++result;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return 0;
    return int(result);
}

bool DigitKeyFilter(QChar& Key)
{
    if (Key == kBackspace || (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
        return true;
    Key = QChar(QChar::Null);
    return false;
}

bool NumberKeyFilter(const QString& Text, QChar& Key)
{
    const QChar separator = GetDecimalSeparator();
    if (Key.unicode() <= 255) {
        if (Key == kBackspace || (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
            return true;
        if (Key == separator && CountChar(Text, QString(separator)) < 1)
            return true;
    }
    Key = QChar(QChar::Null);
    return false;
}

bool IsNumberEntryText(const QString& Text, int MaxLength, bool Whole)
{
    if (Text.size() > MaxLength)
        return false;
    int separators = 0;
    for (const QChar c : Text) {
        if (c >= u'0' && c <= u'9')
            continue;
        if (!Whole && (c == u',' || c == u'.') && ++separators == 1)
            continue;
        return false;
    }
    return true;
}

int CountChar(const QString& Text, const QString& Ch)
{
    if (Ch.size() != 1)
        return 0;
    return int(Text.count(Ch.at(0)));
}

void RemoveFirstChar(QString& Text, const QString& Ch)
{
    if (Ch.size() != 1)
        return;
    for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
        if (Text.at(i) == Ch.at(0)) {
            Text.remove(i, 1);
            return;
        }
    }
}

QString FloatToDotStr(double x)
{
    return fs::floatToStr(x, QLatin1Char('.'));
}

double TextToFloatDef(const QString& Text, double Default)
{
    if (Text.isEmpty())
        return Default;
    const QChar separator = GetDecimalSeparator();
    QString t = withoutBlanks(Text);
    for (QChar& c : t)
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            c = separator;
    // Two separators: the first is a thousands mark ("1.234,5"). With three or more the text still
    // holds two after this and does not convert.
    if (CountChar(t, QString(separator)) > 1)
        RemoveFirstChar(t, QString(separator));
    if (t.isEmpty())
        return Default;
    return fs::strToFloat(t, separator).value_or(Default);
}

int TextToIntDef(const QString& Text, int Default)
{
    const QString t = withoutBlanks(Text);
    qsizetype i = 0;
    if (!t.isEmpty() && (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')))
        i = 1;
    if (i >= t.size())
        return Default;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t.at(j) < QLatin1Char('0') || t.at(j) > QLatin1Char('9'))
            return Default;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Default;
    return int(v);
}

QString FloatToTextOrEmpty(bool AllowNegative, double x)
{
    if (x > 0.0 || (AllowNegative && !fs::exactlyEqual(x, 0.0)))
        return fs::floatToStr(x);
    return QString();
}

QString ReplacePhaseNotation(const QString& Text)
{
    QString out = Text;
    out.replace(QStringLiteral("1x"), QStringLiteral("1~"));
    out.replace(QStringLiteral("3x"), QStringLiteral("3~"));
    return out;
}

QString QuoteSingle(const QString& Text)
{
    return quoted(Text, QLatin1Char('\''));
}

QString QuoteDouble(const QString& Text)
{
    return quoted(Text, QLatin1Char('"'));
}
