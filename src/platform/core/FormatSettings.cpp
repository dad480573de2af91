// The program-wide format settings: taken from a locale (separators, short date with a four-digit
// year, long time without a zone), the German and English presets, and the scoped override for tests.
#include "platform/core/FormatSettings.h"

#include <QList>
#include <QLocale>

namespace fs {

namespace {

FormatSettings& current()
{
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}

/// A QDate/QTime format text split into its fields and literals. Quoted literals ('...') are kept
/// with their quotes.
struct FormatPart {
    QString text;
    bool field = false; ///< a run of one format letter ("dd", "yy", "t")
};

QList<FormatPart> splitFormat(const QString& format)
{
    QList<FormatPart> parts;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        qsizetype j = i + 1;
        bool field = false;
        if (c == QLatin1Char('\'')) {
            while (j < n && format.at(j) != QLatin1Char('\''))
                ++j;
            j = qMin(j + 1, n);
        } else if (c.isLetter() && c.unicode() < 128) {
            while (j < n && format.at(j) == c)
                ++j;
            field = true;
        } else {
            while (j < n && format.at(j) != QLatin1Char('\'') && !(format.at(j).isLetter() && format.at(j).unicode() < 128))
                ++j;
        }
        parts.append({format.mid(i, j - i), field});
        i = j;
    }
    return parts;
}

/// The first character of a literal between two fields: the separator the format uses.
QChar separatorOf(const QList<FormatPart>& parts, QChar fallback)
{
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        const QString& t = parts.at(i).text;
        if (!parts.at(i).field && parts.at(i - 1).field && parts.at(i + 1).field && !t.startsWith(QLatin1Char('\''))) {
            const QString trimmed = t.trimmed();
            if (!trimmed.isEmpty() && !trimmed.at(0).isLetter())
                return trimmed.at(0);
        }
    }
    return fallback;
}

QString shortDateOf(const QLocale& locale)
{
    QString out;
    for (FormatPart p : splitFormat(locale.dateFormat(QLocale::ShortFormat))) {
        if (p.field && p.text.startsWith(QLatin1Char('y')) && p.text.size() < 4)
            p.text = QStringLiteral("yyyy"); // a date that a catalogue or log holds for decades
        else if (p.field && p.text.startsWith(QLatin1Char('M')) && p.text.size() > 2)
            p.text = QStringLiteral("MM"); // month names do not read back in every language
        out += p.text;
    }
    return out;
}

QString longTimeOf(const QLocale& locale)
{
    // The time-zone field "t" goes with the blanks and brackets around it: dates of the catalogue
    // and of the program's files are local times without a zone.
    QString out;
    for (const FormatPart& p : splitFormat(locale.timeFormat(QLocale::LongFormat)))
        if (!(p.field && p.text.startsWith(QLatin1Char('t'))))
            out += p.text;
    out.replace(QStringLiteral("()"), QString());
    return out.simplified();
}

} // namespace

FormatSettings FormatSettings::fromSystemLocale()
{
    return fromLocale(QLocale::system());
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return english();
    FormatSettings s;
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    s.decimalSeparator = dec.size() == 1 ? dec.at(0) : QLatin1Char('.');
    s.thousandSeparator = group.size() == 1 ? group.at(0) : QLatin1Char(',');
    if (s.thousandSeparator == s.decimalSeparator)
        s.thousandSeparator = s.decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    s.shortDateFormat = shortDateOf(locale);
    s.longTimeFormat = longTimeOf(locale);
    s.dateSeparator = separatorOf(splitFormat(s.shortDateFormat), QLatin1Char('/'));
    s.timeSeparator = separatorOf(splitFormat(s.longTimeFormat), QLatin1Char(':'));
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
