// The SQL condition of the release codes, and the motor pole numbers for a belt-drive speed.
#include "fancomp/VariantsRules.h"

#include "base/WKDBConn.h"

#include <QStringList>
#include <cmath>

std::optional<QString> ReleaseCodeFilter(const QString& Codes, const QString& Provider, const QString& Field)
{
    QStringList terms;
    for (const QString& piece : Codes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString code = piece.trimmed();
        if (code.isEmpty())
            continue;
        for (const QChar c : code)
            if (!c.isLetterOrNumber())
                return std::nullopt;
        terms.append(
            Field + QStringLiteral(" LIKE ") + QuoteForProvider(QLatin1Char('%') + code + QLatin1Char('%'), Provider));
    }
    if (terms.isEmpty())
        return QString();
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ");
}

namespace {

/// Speed threshold (1/min) of the motor with 2k poles at f Hz: 50·f/k rounded to a whole number
/// (2500, 1250, 833, 625, 500, 417 at 50 Hz).
int poleThreshold(int f, int k)
{
    return int(std::lround(50.0 * f / k));
}

} // namespace

int MotorPolesForSpeed(int f, double n)
{
    int poles = 0;
    for (int k = 6; k >= 1; --k)
        if (n >= poleThreshold(f, k))
            poles = 2 * k;
    return poles;
}

int MotorPolesAboveSpeed(int f, double n)
{
    int poles = 0;
    for (int k = 1; k <= 6; ++k)
        if (n < poleThreshold(f, k))
            poles = 2 * k;
    return poles;
}
