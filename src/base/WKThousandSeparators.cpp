// Inserting the thousand separator in force into the whole part of a number text.
#include "base/WKThousandSeparators.h"

#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"

namespace {

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString InsertThousandSeparators(const QString& text, bool group)
{
    if (!group || !fs::strToFloat(text).has_value())
        return text;
    const fs::FormatSettings& fmt = fs::formatSettings();
    if (fmt.thousandSeparator.isNull())
        return text;

    const qsizetype decimalPos = text.indexOf(fmt.decimalSeparator);
    QString integerPart = decimalPos < 0 ? text : text.left(decimalPos);
    const QString rest = decimalPos < 0 ? QString() : text.mid(decimalPos);

    QString sign;
    if (integerPart.startsWith(QLatin1Char('-')) || integerPart.startsWith(QLatin1Char('+'))) {
        sign = integerPart.left(1);
        integerPart.remove(0, 1);
    }
    // Only a plain run of digits is grouped; exponent forms and texts with blanks keep their form.
    if (!allDigits(integerPart) || (!rest.isEmpty() && rest.contains(QLatin1Char('e'), Qt::CaseInsensitive)))
        return text;

    // Cut from the right into pieces of three; the leftmost piece may be shorter.
    QString grouped;
    grouped.reserve(integerPart.size() + integerPart.size() / 3);
    const qsizetype n = integerPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += fmt.thousandSeparator;
        grouped += integerPart.at(i);
    }
    return sign + grouped + rest;
}
