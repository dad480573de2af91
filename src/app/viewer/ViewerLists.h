#pragma once
// The rows of the viewer's technical-data lists, built without a widget: the nominal data of a
// variant and the octave spectra of the loaded fan type. The sound rows are built once per fill
// and read both by the viewer's list and by the data sheet's octave table.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct TOctaves;
struct TSoundData;
class TOperatingPoint;
class TVariante;

/// One row of the nominal-data list: translated title, value text, unit text.
struct TNominalRow {
    QString Title;
    QString Value;
    QString Unit;
};

/// The nominal-data rows of a variant in list order; empty for no variant. PressureUnit is the
/// pressure unit text as it stands (not translated).
std::vector<TNominalRow> BuildNominalRows(const TVariante* Variant, const QString& PressureUnit);

/// The unit shown beside a value of the operating-point values (the viewer's result panel, the
/// data sheet's table): Unit beside a value, nothing beside an empty one, so that a row without a
/// result shows neither number nor unit.
QString UnitBesideValue(const QString& Value, const QString& Unit);

/// "a / b" when both texts are given, the one given otherwise, empty when neither.
QString PairText(const QString& First, const QString& Second);

/// Index of the sound list's columns after the caption: 0 "Summe", 1 "63 Hz" ... 8 "8 kHz".
inline constexpr int kOctaveCells = 9;
/// Header captions of the sound list, the caption column first.
QStringList OctaveHeaders();

/// One row of the sound list: caption ("LwA" + type + " [dB(A)]") and the cell texts. A band
/// without data shows "-"; a total that truncates to 0 shows nothing.
struct TOctaveRow {
    QString Caption;
    std::array<QString, kOctaveCells> Cells;
    /// Which cells carry a value (not "-", not empty).
    std::array<bool, kOctaveCells> HasValue{};
    /// Which columns the fan type has data for in this row: the cells with a value, and in a row
    /// without levels (a fixed point without result) the cells its catalogue spectrum fills.
    std::array<bool, kOctaveCells> HasData{};
};

/// True for a band value that stands for "no data": -1000, and the offset-shifted forms of it that
/// the operating-point spectra carry (anything below -900).
bool IsMissingOctaveBand(double Value);

/// The text of one band: "-" when missing; for the 63 Hz band (First63) also for 0; otherwise the
/// value rounded to a whole number, halves to even. First63 is true for the 63 Hz band until a
/// row of the same list has shown a 63 Hz value: from then on a 0 there is a value like any other.
QString OctaveBandText(double Value, bool First63);
/// The text of a total: truncated toward zero; empty when that is 0 or not a number.
QString OctaveTotalText(double Total);

/// The sound rows for IN, OUT and CAS: a row for each catalogue spectrum of Sound that is loaded;
/// the values come from the operating point's spectra when Fixed, else from the catalogue's. A
/// fixed point without result (IsOperatingPointResult) shows no levels: every cell "-", the total
/// too (the same sign as its bands), while its columns stay those of the catalogue spectrum.
/// A 63 Hz value of 0 shows "-" until an earlier row has shown a 63 Hz value, then 0.
std::vector<TOctaveRow> BuildOctaveRows(const TSoundData& Sound, const TOperatingPoint& MainOP, bool Fixed,
                                        const QString& SoundPowerSymbol, const QString& SoundUnitText);
/// One row from the catalogue spectrum Catalogue (tells whether the row exists) and the spectrum
/// Shown (its values); false and Row untouched when Catalogue is not loaded. Found63Hz tells
/// whether an earlier row of the list has shown a 63 Hz value (then a 0 there is shown as 0) and
/// becomes true when this row shows one.
bool BuildOctaveRow(const TOctaves& Catalogue, const TOctaves& Shown, const QString& SoundPowerSymbol,
                    const QString& SoundUnitText, TOctaveRow& Row, bool& Found63Hz);

/// Which of the kOctaveCells columns to show: those where some row has a value or data
/// (HasData), so a point without levels keeps the headers of the columns the fan type has data for.
std::array<bool, kOctaveCells> OctaveColumnsShown(const std::vector<TOctaveRow>& Rows);
