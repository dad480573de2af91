// Conversions of stored Access values that must not go through locale text: Date/Time numbers to
// the catalogue's date text, Decimal and Currency to doubles.

#include "platform/db/AccessImport.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace fs::db {

namespace {

// Access accepts dates from 100-01-01 (-657434) to 9999-12-31 (2958465) plus a time of day.
constexpr double kFirstAccessDay = -657434.0;
constexpr double kLastAccessDay = 2958465.0;
constexpr qint64 kSecondsPerDay = 86400;
constexpr int kMaxDecimalScale = 28;

/// The number written in decimal digits (most significant first) with scale digits after the
/// point, rounded once to the nearest double (std::from_chars ignores the locale).
double digitsToDouble(bool negative, std::string digits, int scale)
{
    if (int(digits.size()) <= scale)
        digits.insert(0, std::size_t(scale + 1) - digits.size(), '0');
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - std::size_t(scale));
    if (scale > 0) {
        text += '.';
        text += digits.substr(digits.size() - std::size_t(scale));
    }
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::optional<QString> accessDateTimeText(double days)
{
    if (!std::isfinite(days) || days < kFirstAccessDay || days >= kLastAccessDay + 1.0)
        return std::nullopt;
    // Before 1899-12-30 the whole part counts days backwards and the fraction still is the time
    // of day: -1.25 is 1899-12-29 06:00.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * double(kSecondsPerDay));
    qint64 day = qint64(whole);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        day += 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                             int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

std::optional<double> accessDecimalValue(const QByteArray& stored17, int scale)
{
    if (stored17.size() != 17 || scale < 0 || scale > kMaxDecimalScale)
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(stored17.constData());
    const bool negative = (b[0] & 0x80) != 0;
    std::array<quint32, 4> words{}; // most significant first
    for (std::size_t i = 0; i < 4; ++i)
        words[i] = qFromLittleEndian<quint32>(b + 1 + 4 * i);

    // Long division by ten gives the decimal digits exactly, least significant first.
    std::string digits;
    while (std::any_of(words.begin(), words.end(), [](quint32 w) { return w != 0; })) {
        quint64 rest = 0;
        for (quint32& w : words) {
            const quint64 cur = (rest << 32) | w;
            w = quint32(cur / 10);
            rest = cur % 10;
        }
        digits.push_back(char('0' + rest));
    }
    if (digits.empty())
        return 0.0;
    std::reverse(digits.begin(), digits.end());
    return digitsToDouble(negative, digits, scale);
}

/// Value of an Access Currency field: a signed 64-bit count of 1/10000 units, little endian.
double accessCurrencyValue(const unsigned char* stored8)
{
    const qint64 units = qFromLittleEndian<qint64>(stored8);
    if (units == 0)
        return 0.0;
    // The magnitude as unsigned, so that the most negative count has one too.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    return digitsToDouble(units < 0, std::to_string(magnitude), 4);
}

} // namespace fs::db
