// The general float-to-text conversion (15 significant digits, fixed or scientific notation) and
// its reverse, both with the decimal separator in force or a given one, independent of the C locale.
#include "platform/core/FloatText.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <cmath>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace fs {

namespace {

constexpr int kGeneralPrecision = 15; // significant digits of the general format
constexpr int kMinFixedExponent = -5; // below 1E-5 the text switches to scientific notation

/// The significant digits of the general text of a finite, non-zero x: at most 15, without
/// trailing zeros, and the decimal exponent of the first one.
struct GeneralDigits {
    bool negative = false;
    int count = 0;
    int exponent = 0;
    char digits[kGeneralPrecision] = {};
};

GeneralDigits generalDigits(double x)
{
    // Scientific form with exactly 15 significant digits, correctly rounded and independent of
    // the C locale: [-]d.dddddddddddddde±xx
    char buf[64];
    const char* const end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
        kGeneralPrecision - 1).ptr;
    GeneralDigits g;
    const char* p = buf;
    g.negative = *p == '-';
    if (g.negative)
        ++p;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            g.digits[g.count++] = *p;
    while (g.count > 1 && g.digits[g.count - 1] == '0')
        --g.count;
    // The exponent: 'e', its sign, at least two digits.
    const bool negativeExponent = p + 1 < end && p[1] == '-';
    for (p += 2; p < end; ++p)
        g.exponent = g.exponent * 10 + (*p - '0');
    if (negativeExponent)
        g.exponent = -g.exponent;
    return g;
}

/// True when the general text of g is in fixed notation.
bool fixedNotation(const GeneralDigits& g)
{
    return g.exponent >= kMinFixedExponent && g.exponent + 1 <= kGeneralPrecision;
}

} // namespace

QString floatToStr(double x, QChar decimalSeparator)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (exactlyEqual(x, 0.0)) // zero (also -0) has one text
        return QStringLiteral("0");

    const GeneralDigits g = generalDigits(x);
    const QLatin1String digits(g.digits, g.count);
    QString out;
    if (g.negative)
        out += QLatin1Char('-');
    const int intDigits = g.exponent + 1;
    if (fixedNotation(g)) {
        if (intDigits <= 0) {
            out += QLatin1Char('0');
            out += decimalSeparator;
            out += QString(-intDigits, QLatin1Char('0'));
            out += digits;
        } else if (g.count > intDigits) {
            out += digits.first(intDigits);
            out += decimalSeparator;
            out += digits.sliced(intDigits);
        } else {
            out += digits;
            out += QString(intDigits - g.count, QLatin1Char('0'));
        }
    } else {
        out += digits.first(1);
        if (g.count > 1) {
            out += decimalSeparator;
            out += digits.sliced(1);
        }
        out += QLatin1Char('E');
        out += QString::number(g.exponent);
    }
    return out;
}

int floatTextLength(double x)
{
    if (std::isnan(x))
        return 3;
    if (std::isinf(x))
        return x > 0 ? 3 : 4;
    if (exactlyEqual(x, 0.0))
        return 1;
    const GeneralDigits g = generalDigits(x);
    const int sign = g.negative ? 1 : 0;
    const int intDigits = g.exponent + 1;
    if (fixedNotation(g)) {
        if (intDigits <= 0)
            return sign + 2 - intDigits + g.count; // "0", separator, leading zeros, digits
        return sign + intDigits + (g.count > intDigits ? 1 + g.count - intDigits : 0);
    }
    // d[,ddd]E[-]x
    int exponentChars = g.exponent < 0 ? 2 : 1;
    for (int e = std::abs(g.exponent); e >= 10; e /= 10)
        ++exponentChars;
    return sign + 1 + (g.count > 1 ? g.count : 0) + 1 + exponentChars;
}

QString floatToStr(double x)
{
    return floatToStr(x, formatSettings().decimalSeparator);
}

std::optional<double> strToFloat(const QString& text, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    std::string s;
    s.reserve(std::size_t(t.size()));
    bool seenDigit = false;
    for (QChar c : t) {
        if (c == decimalSeparator) {
            s.push_back('.');
        } else if (c.unicode() < 128 && (std::isdigit(c.unicode()) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                         c == QLatin1Char('e') || c == QLatin1Char('E'))) {
            seenDigit = seenDigit || std::isdigit(c.unicode());
            s.push_back(char(c.unicode()));
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // from_chars is independent of the C locale and accepts no leading "+".
    const char* first = s.c_str();
    const char* last = first + s.size();
    if (*first == '+' && s.size() > 1 && s[1] != '-')
        ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> strToFloat(const QString& text)
{
    return strToFloat(text, formatSettings().decimalSeparator);
}

} // namespace fs
