// The texts of the sound unit systems, translated.
#include "SoundUnits.h"

#include "base/WKLanguage.h"

TUnitTexts UpdateUnits(int noiseUnitSystem)
{
    if (noiseUnitSystem == 0)
        return {TranslateText(QStringLiteral("dB")), TranslateText(QStringLiteral("Lw")), QStringLiteral("L<sub>W</sub>")};
    return {TranslateText(QStringLiteral("dB(A)")), TranslateText(QStringLiteral("LwA")),
            QStringLiteral("L<sub>W</sub>A")};
}
