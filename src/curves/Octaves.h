#pragma once
// An octave-band sound spectrum (63 Hz to 8 kHz) with its total level.

#include <QString>

/// Band value of a band without data.
inline constexpr double kNoOctaveData = -1000.0;

struct TOctaves {
    QString Typ;    ///< kind of spectrum
    double Total = 0.0; ///< total level
    double LPx = 0.0;   ///< further level filled by the noise code
    double LP1 = 0.0;   ///< further level filled by the noise code
    QString Mounting;
    double Oct63Hz = 0.0;
    double Oct125Hz = 0.0;
    double Oct250Hz = 0.0;
    double Oct500Hz = 0.0;
    double Oct1kHz = 0.0;
    double Oct2kHz = 0.0;
    double Oct4kHz = 0.0;
    double Oct8kHz = 0.0;

    /// Empty when not Loaded; otherwise the eight bands from 63 Hz to 8 kHz as general number
    /// texts (decimal separator in force) joined by ";" ("60;61,5;...;67").
    QString OctString() const;
    /// Copies every field.
    void Assign(const TOctaves& Source);
    /// True when at least one of the eight bands is neither 0 nor -1000 (a NaN band counts).
    bool Loaded() const;
};

/// Copies every field of Source into Dest (the same as Dest.Assign(Source)).
void CopyOctaves(const TOctaves& Source, TOctaves& Dest);
/// Typ and Mounting empty, every number 0.
void ClearOctaves(TOctaves& Oct);
