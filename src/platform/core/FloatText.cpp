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

} // namespace

QString floatToStr(double x, QChar decimalSeparator)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (exactlyEqual(x, 0.0)) // zero (also -0) has one text
        return QStringLiteral("0");

    // Scientific form with exactly 15 significant digits, correctly rounded and independent of the
    // C locale: d.dddddddddddddde±xx
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, kGeneralPrecision - 1);
    std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (s[i] != '.')
            digits.push_back(s[i]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out;
    if (negative)
        out += QLatin1Char('-');
    const int intDigits = exponent + 1;
    if (exponent >= kMinFixedExponent && intDigits <= kGeneralPrecision) {
        if (intDigits <= 0) {
            out += QLatin1Char('0');
            out += decimalSeparator;
            out += QString(-intDigits, QLatin1Char('0'));
            out += QString::fromLatin1(digits.c_str());
        } else {
            const std::string whole = digits.size() > std::size_t(intDigits)
                                          ? digits.substr(0, std::size_t(intDigits))
                                          : digits + std::string(std::size_t(intDigits) - digits.size(), '0');
            out += QString::fromLatin1(whole.c_str());
            if (digits.size() > std::size_t(intDigits)) {
                out += decimalSeparator;
                out += QString::fromLatin1(digits.substr(std::size_t(intDigits)).c_str());
            }
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += QString::fromLatin1(digits.substr(1).c_str());
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    }
    return out;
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
