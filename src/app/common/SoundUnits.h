#pragma once
// The texts of the sound unit system the user chose in the settings ("Zorvex.ini").

#include <QString>

/// The texts of a sound unit system, shown by the main window, the viewer and the data sheet.
struct TUnitTexts {
    QString SoundUnitText;        ///< "dB" or "dB(A)", translated
    QString SoundPowerSymbol;     ///< "Lw" or "LwA", translated
    QString SoundPowerSymbolHTML; ///< "L<sub>W</sub>" or "L<sub>W</sub>A"
    bool operator==(const TUnitTexts&) const = default;
};

/// The texts of noiseUnitSystem: 0 unweighted ("dB", "Lw"), any other value A-weighted ("dB(A)",
/// "LwA"; the settings hold only 0 and 1). The plain texts go through TranslateText.
TUnitTexts UpdateUnits(int noiseUnitSystem);
