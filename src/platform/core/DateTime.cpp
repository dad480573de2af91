// Date-time numbers: a calendar date and time turned into days since 1899-12-30 and back into a
// QDateTime, keeping the time of day in the absolute fraction before day 0.
#include "platform/core/DateTime.h"

#include <cmath>

namespace fs {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

qint64 epochJulianDay()
{
    return QDate(1899, 12, 30).toJulianDay();
}

/// The date-time number of a day count and a time of day: before day 0 the time is subtracted, so
/// that the whole part stays the day and the absolute fraction the time (day -1 at 06:00 is -1.25).
TDateTime dayAndTime(qint64 days, double fraction)
{
    return days < 0 ? double(days) - fraction : double(days) + fraction;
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
    return dayAndTime(days, fraction);
}

TDateTime toDateTimeNumber(const QDateTime& dt)
{
    const qint64 days = dt.date().toJulianDay() - epochJulianDay();
    return dayAndTime(days, double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay));
}

QDateTime fromDateTimeNumber(TDateTime value)
{
    // Negative values keep the date in the whole part and the time in the absolute fraction.
    const double whole = std::trunc(value);
    // Outside the years 1 .. 9999 (also NaN) the day count has no date, and beyond the 64-bit
    // range it would not even convert.
    if (!(whole >= kMinDateTime && value < kMaxDateTime))
        return QDateTime();
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(QDate::fromJulianDay(epochJulianDay() + days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace fs
