#include "platform/core/DateTime.h"

#include <cmath>

namespace fs {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

qint64 epochJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

std::optional<TDateTime> encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                        int millisecond)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day) ||
        !QTime::isValid(hour, minute, second, millisecond))
        return std::nullopt;
    const qint64 days = QDate(year, month, day).toJulianDay() - epochJulianDay();
    const double fraction = double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / double(kMsPerDay);
    return double(days) + fraction;
}

TDateTime toDateTimeNumber(const QDateTime& dt)
{
    const qint64 days = dt.date().toJulianDay() - epochJulianDay();
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime fromDateTimeNumber(TDateTime value)
{
    // Negative values keep the date in the whole part and the time in the absolute fraction.
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(QDate::fromJulianDay(epochJulianDay() + days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace fs
