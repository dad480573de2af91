#pragma once
// Date-time numbers as the catalogue and the program keep them: days since 1899-12-30 as a
// double, the fraction being the time of day. 0 is 1899-12-30 00:00, 2 is 1900-01-01. Before
// 1899-12-30 the whole part is the (negative) day and the absolute fraction the time of day:
// -1.25 is 1899-12-29 06:00.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace fs {

using TDateTime = double;

/// Date-time number of a calendar date and time; empty when the parts do not form a valid date
/// and time (month 13, 30 February, hour 24).
std::optional<TDateTime> encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                        int millisecond = 0);
/// Date-time number of a QDateTime (its local date and time).
TDateTime toDateTimeNumber(const QDateTime& dt);
/// Date and time of a date-time number, rounded to the millisecond. An invalid QDateTime for NaN,
/// infinity and a number outside the years 1 .. 9999 (kMinDateTime .. kMaxDateTime).
QDateTime fromDateTimeNumber(TDateTime value);

/// The first date of the catalogue's defaults: 1900-01-01 00:00.
inline constexpr TDateTime kDate1900 = 2.0;
/// 0001-01-01 00:00, the first date-time number with a date.
inline constexpr TDateTime kMinDateTime = -693593.0;
/// 10000-01-01 00:00: every date-time number with a date lies below it.
inline constexpr TDateTime kMaxDateTime = 2958466.0;

} // namespace fs
