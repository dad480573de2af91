// TAppData's life cycle, and splitting a dotted category code ("1.2.3") into its three numbers.
#include "AuxiliaryKFX.h"

#include "base/WKNumbers.h"
#include "fancomp/ListOfFans.h"

#include <QStringList>

#include <stdexcept>

TAppData::TAppData() = default;
TAppData::~TAppData() = default;

namespace {

int wholeNumber(const QString& part, const QString& text)
{
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a valid category code").arg(text).toStdString());
    return v;
}

} // namespace

void SplitDottedCode(const QString& text, int& A, int& B, int& C)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    switch (parts.size()) {
    case 1: {
        // No point: a text that is no number counts as 0.
        A = TextToIntDef(text, 0);
        B = 0;
        C = 0;
        break;
    }
    case 2:
        A = wholeNumber(parts[0], text);
        B = wholeNumber(parts[1], text);
        C = 0;
        break;
    case 3:
        A = wholeNumber(parts[0], text);
        B = wholeNumber(parts[1], text);
        C = wholeNumber(parts[2], text);
        break;
    default:
        break; // three or more points: unchanged
    }
}
