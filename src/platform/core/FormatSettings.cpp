#include "platform/core/FormatSettings.h"

#include <QLocale>

namespace fs {

namespace {

FormatSettings& current()
{
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}

} // namespace

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings s;
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    s.decimalSeparator = dec.size() == 1 ? dec.at(0) : QLatin1Char('.');
    s.thousandSeparator = group.size() == 1 ? group.at(0) : QLatin1Char(',');
    if (s.thousandSeparator == s.decimalSeparator)
        s.thousandSeparator = s.decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    return s;
}

FormatSettings FormatSettings::german()
{
    return FormatSettings{};
}

FormatSettings FormatSettings::english()
{
    FormatSettings s;
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    s.dateSeparator = QLatin1Char('/');
    s.shortDateFormat = QStringLiteral("MM/dd/yyyy");
    return s;
}

const FormatSettings& formatSettings()
{
    return current();
}

void setFormatSettings(const FormatSettings& settings)
{
    current() = settings;
}

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& settings)
    : previous_(formatSettings())
{
    setFormatSettings(settings);
}

ScopedFormatSettings::~ScopedFormatSettings()
{
    setFormatSettings(previous_);
}

} // namespace fs
