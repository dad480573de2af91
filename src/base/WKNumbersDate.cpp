// Date helpers of WKNumbers.h: query values to date-times, dates read by mask and by layout, and
// date and time texts by layout.
#include "base/WKNumbers.h"
#include "platform/core/FormatSettings.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <optional>

namespace {

/// The parts of a date layout: day and month of two digits, the year of four or of two.
enum class DatePart { Day, Month, Year, ShortYear };

/// One date layout: its parts in the order they are written, one separator between two parts.
struct DateLayout {
    int count;
    std::array<DatePart, 3> parts;
};

using enum DatePart;

// Layouts 0 .. 9: dd.mm.yyyy, dd.mm.yy, mm.dd.yyyy, mm.dd.yy, dd.mm, mm.yyyy, mm.yy, yyyy.mm.dd,
// yy.mm.dd, yyyy.dd.mm. Reading by layout and writing by layout both follow this table.
constexpr std::array<DateLayout, 10> kDateLayouts { {
    { 3, { Day, Month, Year } },
    { 3, { Day, Month, ShortYear } },
    { 3, { Month, Day, Year } },
    { 3, { Month, Day, ShortYear } },
    { 2, { Day, Month } },
    { 2, { Month, Year } },
    { 2, { Month, ShortYear } },
    { 3, { Year, Month, Day } },
    { 3, { ShortYear, Month, Day } },
    { 3, { Year, Day, Month } },
} };

constexpr int partWidth(DatePart part)
{
    return part == Year ? 4 : 2;
}

/// Character positions (0-based start, length) of one date part in a layout; length 0 = absent.
struct PartPos {
    int start;
    int length;
};

struct LayoutPos {
    PartPos day;
    PartPos month;
    PartPos year;
};

/// Where each part stands in a text of the layout written with a one-character separator.
constexpr LayoutPos positionsOf(const DateLayout& layout)
{
    LayoutPos pos { { 0, 0 }, { 0, 0 }, { 0, 0 } };
    int start = 0;
    for (int i = 0; i < layout.count; ++i) {
        const DatePart part = layout.parts[std::size_t(i)];
        const PartPos at { start, partWidth(part) };
        if (part == Day)
            pos.day = at;
        else if (part == Month)
            pos.month = at;
        else
            pos.year = at;
        start += at.length + 1;
    }
    return pos;
}

bool isNumericVariant(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

/// The date format in force with day and month allowed as one or two digits.
QString looseDateFormat()
{
    QString f = fs::formatSettings().shortDateFormat;
    f.replace(QStringLiteral("dd"), QStringLiteral("d"));
    f.replace(QStringLiteral("MM"), QStringLiteral("M"));
    return f;
}

std::optional<QDate> dateFromText(const QString& text)
{
    if (text.isEmpty())
        return QDate(1899, 12, 30); // a time alone lies on day 0
    for (const QString& format :
        { QStringLiteral("yyyy-MM-dd"), fs::formatSettings().shortDateFormat, looseDateFormat() }) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

/// Date-time of a text: an ISO date ("2024-03-05") or a date in the short date format in force,
/// optionally followed by a blank or "T" and a time "H:mm" or "H:mm:ss"; or a time alone (on day 0).
/// Read without time zones, so no local daylight-saving gap can invalidate a time.
std::optional<fs::TDateTime> dateTimeFromText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(.*?)[ T]?(?:(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString datePart = m.captured(1);
    const bool hasTime = m.capturedLength(2) > 0;
    // "2024-03-05T" or a date running into digits without a separator is no date-time text.
    if (hasTime && !datePart.isEmpty() && m.capturedStart(2) == datePart.size())
        return std::nullopt;
    const auto date = dateFromText(datePart);
    if (!date)
        return std::nullopt;
    const int hour = hasTime ? m.captured(2).toInt() : 0;
    const int minute = hasTime ? m.captured(3).toInt() : 0;
    const int second = m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0;
    return fs::encodeDateTime(date->year(), date->month(), date->day(), hour, minute, second);
}

std::optional<fs::TDateTime> dateTimeOfVariant(const QVariant& v, bool cutAtPoint)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (isNumericVariant(v)) {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok || !std::isfinite(x))
            return std::nullopt;
        return x;
    }
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return fs::toDateTimeNumber(dt);
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return std::nullopt;
        return fs::encodeDateTime(d.year(), d.month(), d.day());
    }
    case QMetaType::QTime: { // a time alone lies on day 0
        const QTime t = v.toTime();
        if (!t.isValid())
            return std::nullopt;
        return fs::encodeDateTime(1899, 12, 30, t.hour(), t.minute(), t.second(), t.msec());
    }
    default:
        break;
    }
    QString text = v.toString();
    if (cutAtPoint) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        text = point < 0 ? QString() : text.left(point);
    }
    // A date-time text with milliseconds ("2024-03-05 14:07:09.123") is cut to its seconds.
    if (text.size() >= 20)
        text.truncate(19);
    return dateTimeFromText(text);
}

/// The text of one date part in a layout; empty when the layout has no such part or Text is too
/// short for it.
QString partOf(const QString& text, PartPos pos)
{
    return pos.length == 0 ? QString() : text.mid(pos.start, pos.length);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

fs::TDateTime VariantToDateDef(const QVariant& V, fs::TDateTime Default)
{
    return dateTimeOfVariant(V, false).value_or(Default);
}

fs::TDateTime VariantToDateCut(const QVariant& V, fs::TDateTime Default)
{
    return dateTimeOfVariant(V, true).value_or(Default);
}

fs::TDateTime DateFromMask(const QString& Text, const QString& Mask, fs::TDateTime Default)
{
    QString year, month, day, hour, minute, second;
    if (Text.size() >= Mask.size()) {
        for (qsizetype i = 0; i < Mask.size(); ++i) {
            const QChar c = Text.at(i);
            switch (Mask.at(i).toUpper().unicode()) {
            case 'Y':
                year += c;
                break;
            case 'M':
                month += c;
                break;
            case 'D':
                day += c;
                break;
            case 'H':
                hour += c;
                break;
            case 'N':
                minute += c;
                break;
            case 'S':
                second += c;
                break;
            default:
                break;
            }
        }
    }
    auto orDefault = [](const QString& part, const char* fallback) {
        return part.isEmpty() ? QString::fromLatin1(fallback) : part;
    };
    const auto result
        = fs::encodeDateTime(TextToIntDef(orDefault(year, "1900"), 0), TextToIntDef(orDefault(month, "01"), 0),
            TextToIntDef(orDefault(day, "01"), 0), TextToIntDef(orDefault(hour, "00"), 0),
            TextToIntDef(orDefault(minute, "00"), 0), TextToIntDef(orDefault(second, "00"), 0));
    return result.value_or(Default);
}

fs::TDateTime DateFromLayout(const QString& Text, int Layout)
{
    if (Layout < 0 || Layout >= int(kDateLayouts.size()))
        return fs::kDate1900;
    const LayoutPos pos = positionsOf(kDateLayouts[std::size_t(Layout)]);
    int day = TextToIntDef(partOf(Text, pos.day), 1);
    int month = TextToIntDef(partOf(Text, pos.month), 1);
    int year = TextToIntDef(partOf(Text, pos.year), 1900);
    if (month == 0 || month > 12)
        month = 1;
    if (day == 0 || day > 31)
        day = 1;
    if (year == 0)
        year = 1900;
    return fs::encodeDateTime(year, month, day).value_or(fs::kDate1900);
}

QString FormatDateLayout(int Layout, const QString& Separator, fs::TDateTime x)
{
    const QDate date = fs::fromDateTimeNumber(x).date();
    if (!date.isValid())
        return QString();
    if (Layout < 0 || Layout >= int(kDateLayouts.size()))
        return QString();
    const DateLayout& layout = kDateLayouts[std::size_t(Layout)];
    const QString yyyy = QString::number(date.year());
    QString text;
    for (int i = 0; i < layout.count; ++i) {
        if (i > 0)
            text += Separator;
        switch (layout.parts[std::size_t(i)]) {
        case Day:
            text += twoDigits(date.day());
            break;
        case Month:
            text += twoDigits(date.month());
            break;
        case Year:
            text += yyyy;
            break;
        case ShortYear:
            text += yyyy.mid(2, 2);
            break;
        }
    }
    return text;
}

QString FormatTimeLayout(int Layout, const QString& Separator, fs::TDateTime x)
{
    const QDateTime dt = fs::fromDateTimeNumber(x);
    if (!dt.isValid())
        return QString();
    const QTime time = dt.time();
    const QString hh = twoDigits(time.hour());
    const QString nn = twoDigits(time.minute());
    const QString ss = twoDigits(time.second());
    switch (Layout) {
    case 0:
        return hh + Separator + nn + Separator + ss;
    case 1:
        return hh + Separator + nn;
    case 2:
        return nn + Separator + ss;
    default:
        return QString();
    }
}

QString FormatDateTimeLayout(int DateLayout, const QString& DateSeparator, int TimeLayout, const QString& TimeSeparator,
    const QString& Join, int Order, fs::TDateTime x)
{
    if (!fs::fromDateTimeNumber(x).isValid())
        return QString();
    const QString date = FormatDateLayout(DateLayout, DateSeparator, x);
    const QString time = FormatTimeLayout(TimeLayout, TimeSeparator, x);
    switch (Order) {
    case 0:
        return date + Join + time;
    case 1:
        return time + Join + date;
    default:
        return QString();
    }
}
