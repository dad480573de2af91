// Column types read from a column's declared type, and the catalogue's stored date-time values:
// "yyyy-MM-dd HH:mm:ss" texts and day numbers, split into date and time and put together again.
#include "platform/db/Column.h"

#include <cmath>


namespace fs::db {

ColumnType columnTypeFromDeclared(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnType::Unknown;
    auto has = [&t](const char* s) { return t.contains(QLatin1String(s)); };
    // Order matters: "CURRENCY REAL" is currency, "DATETIME" is not an integer type, and SQLite's
    // own affinity rule (INT anywhere means integer) comes after the named types.
    if (has("CURRENCY"))
        return ColumnType::Currency;
    if (has("BOOL") || t == QLatin1String("BIT") || t == QLatin1String("YESNO"))
        return ColumnType::Boolean;
    if (has("DATE") || has("TIME"))
        return ColumnType::DateTime;
    if (has("INT") || has("COUNTER") || has("AUTOINCREMENT") || t == QLatin1String("BYTE"))
        return ColumnType::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT") || has("MEMO"))
        return ColumnType::Text;
    if (has("BLOB") || has("OLE") || has("BINARY") || has("IMAGE"))
        return ColumnType::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("SINGLE"))
        return ColumnType::Double;
    return ColumnType::Unknown;
}

std::optional<DateTimeParts> parseStoredDateTime(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.size() < 10)
        return std::nullopt;
    const QDate date = QDate::fromString(s.left(10).toString(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return DateTimeParts{date, QTime(0, 0)};
    const QChar sep = s.at(10);
    if (sep != QLatin1Char(' ') && sep != QLatin1Char('T'))
        return std::nullopt;
    // The time, with up to nine digits of a second after a point ("Date/Time Extended" values
    // keep seven); the fraction is rounded to the millisecond, into the next day if need be.
    QStringView rest = s.mid(11);
    QStringView fraction;
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        fraction = rest.mid(point + 1);
        rest = rest.left(point);
        if (fraction.isEmpty() || fraction.size() > 9)
            return std::nullopt;
        for (QChar c : fraction)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    }
    QTime time;
    for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        time = QTime::fromString(rest.toString(), QLatin1String(format));
        if (time.isValid())
            break;
    }
    if (!time.isValid() || (point >= 0 && rest.size() != 8))
        return std::nullopt;
    if (fraction.isEmpty())
        return DateTimeParts{date, time};
    const qint64 nanos = fraction.toString().leftJustified(9, QLatin1Char('0')).toLongLong();
    const qint64 ms = time.msecsSinceStartOfDay() + (nanos + 500000) / 1000000;
    constexpr qint64 kMsPerDayWhole = 86400000;
    if (ms >= kMsPerDayWhole) {
        if (date == QDate(9999, 12, 31)) // the last millisecond there is
            return DateTimeParts{date, QTime(23, 59, 59, 999)};
        return DateTimeParts{date.addDays(1), QTime::fromMSecsSinceStartOfDay(int(ms - kMsPerDayWhole))};
    }
    return DateTimeParts{date, QTime::fromMSecsSinceStartOfDay(int(ms))};
}

std::optional<DateTimeParts> dateTimePartsOfNumber(double days)
{
    // Split without a time zone, so that no daylight-saving gap moves the time.
    constexpr qint64 kMsPerDay = 86'400'000;
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return std::nullopt;
    qint64 whole = qint64(std::trunc(days));
    qint64 ms = std::llround(std::fabs(days - double(whole)) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(whole);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return DateTimeParts{date, QTime::fromMSecsSinceStartOfDay(int(ms))};
}

double dateTimeNumber(const DateTimeParts& parts)
{
    constexpr double kMsPerDay = 86'400'000.0;
    const double days = double(parts.date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    const double fraction = double(parts.time.isValid() ? parts.time.msecsSinceStartOfDay() : 0) / kMsPerDay;
    // Before 1899-12-30 the whole part counts backwards and the time of day stays positive.
    return days < 0 ? days - fraction : days + fraction;
}

QString formatStoredDateTime(const QDate& date, const QTime& time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace fs::db
