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
#include <limits>
#include <string>

namespace fs::db {

namespace {

// Access accepts dates from 100-01-01 (-657434) to 9999-12-31 (2958465) plus a time of day.
constexpr double kFirstAccessDay = -657434.0;
constexpr double kLastAccessDay = 2958465.0;
constexpr qint64 kSecondsPerDay = 86400;
constexpr int kMaxDecimalScale = 28;

// "Date/Time Extended": "<19 digits>:<19 digits>:<digit>", days since 0001-01-01 (up to
// 9999-12-31, day 3652058) and the time of day in units of 100 ns.
constexpr int kExtendedFieldDigits = 19;
constexpr int kExtendedTextLength = 2 * kExtendedFieldDigits + 3;
constexpr qint64 kLastExtendedDay = 3652058;
constexpr qint64 kTicksPerSecond = 10000000;
constexpr qint64 kTicksPerDay = kSecondsPerDay * kTicksPerSecond;

/// The number written with exactly `digits` decimal digits at text; empty otherwise.
std::optional<qint64> fixedDigits(const char* text, int digits)
{
    qint64 value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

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

std::optional<double> accessCalculatedDecimalValue(const unsigned char* stored16)
{
    // Rewritten into the stored form of a Decimal column: the sign byte, then four 32-bit words,
    // most significant first (here 0, the high word, and the two halves of the low part).
    QByteArray plain(17, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    out[0] = stored16[3] & 0x80;
    const quint32 high = qFromLittleEndian<quint32>(stored16 + 4);
    const quint64 low = qFromLittleEndian<quint64>(stored16 + 8);
    qToLittleEndian(high, out + 5);
    qToLittleEndian(quint32(low >> 32), out + 9);
    qToLittleEndian(quint32(low & 0xffffffffu), out + 13);
    return accessDecimalValue(plain, stored16[2]);
}

std::optional<QString> accessExtendedDateTimeText(const QByteArray& stored)
{
    if (stored.size() < kExtendedTextLength)
        return std::nullopt;
    const char* s = stored.constData();
    const char* timePart = s + kExtendedFieldDigits + 1;
    if (s[kExtendedFieldDigits] != ':' || timePart[kExtendedFieldDigits] != ':' || s[kExtendedTextLength - 1] < '0' ||
        s[kExtendedTextLength - 1] > '9')
        return std::nullopt;
    const auto day = fixedDigits(s, kExtendedFieldDigits);
    const auto ticks = fixedDigits(timePart, kExtendedFieldDigits);
    if (!day || !ticks || *day > kLastExtendedDay || *ticks >= kTicksPerDay)
        return std::nullopt;
    // Whole seconds and the fraction to the 100 ns stored, so nothing of the value is lost.
    const qint64 seconds = *ticks / kTicksPerSecond;
    const qint64 fraction = *ticks % kTicksPerSecond;
    const QDate date = QDate(1, 1, 1).addDays(*day);
    if (!date.isValid())
        return std::nullopt;
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                                     int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (fraction != 0)
        text += QString::asprintf(".%07lld", static_cast<long long>(fraction));
    return text;
}

} // namespace fs::db
