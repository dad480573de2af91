// Rows of the viewer's nominal-data and sound lists.

#include "ViewerLists.h"

#include "base/WKLanguage.h"
#include "curves/Octaves.h"
#include "curves/OperatingPoint.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanVariants.h"
#include "platform/core/FloatText.h"
#include "platform/core/Rounding.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString numberText(double x) { return fs::floatToStr(x); }

/// The text of a number when the test holds, else empty.
QString numberIf(bool present, double x) { return present ? numberText(x) : QString(); }

// Drops the row when its value text is empty, so a quantity that is not given leaves no row at all
// instead of a bare title and unit.
void addRow(std::vector<TNominalRow>& rows, const QString& title, const QString& value, const QString& unit)
{
    if (!value.isEmpty())
        rows.push_back({ title, value, unit });
}

/// A spectrum of the same kind with every band missing and no total.
TOctaves withoutLevels(const TOctaves& Spectrum)
{
    // Only the type is carried over, so the caption still names IN, OUT or CAS; every band is set
    // to the missing marker.
    TOctaves o;
    o.Typ = Spectrum.Typ;
    for (double* band : { &o.Oct63Hz, &o.Oct125Hz, &o.Oct250Hz, &o.Oct500Hz, &o.Oct1kHz, &o.Oct2kHz, &o.Oct4kHz,
                          &o.Oct8kHz })
        *band = kNoOctaveData;
    return o;
}

} // namespace

QString UnitBesideValue(const QString& Value, const QString& Unit)
{
    // A value of only blanks counts as empty: " " gets no unit beside it.
    return Value.trimmed().isEmpty() ? QString() : Unit;
}

// For example, "230" and "400" give "230 / 400"; "" and "400" give "400"; two empty texts give an
// empty text.
QString PairText(const QString& First, const QString& Second)
{
    if (First.isEmpty())
        return Second;
    if (Second.isEmpty())
        return First;
    return First + u" / "_s + Second;
}

std::vector<TNominalRow> BuildNominalRows(const TVariante* Variant, const QString& PressureUnit)
{
    std::vector<TNominalRow> rows;
    // No variant gives no rows, and the viewer then shows an empty nominal list.
    if (!Variant)
        return rows;
    const TNominalData& n = Variant->fNenndaten;
    const auto T = [](const char16_t* s) { return TranslateText(QString::fromUtf16(s)); };
    // Each half of a pair is shown only when it is above zero: with P1 = 0.55 and P2 = 0, the row
    // shows the text of 0.55 alone, and with both at 0 it disappears.
    const auto positive = [](double a, double b) { return PairText(numberIf(a > 0, a), numberIf(b > 0, b)); };

    addRow(rows, T(u"Spannung"), PairText(n.U, n.U2), T(u"V"));
    addRow(rows, T(u"Frequenz"), PairText(n.f, n.f2), T(u"Hz"));
    addRow(rows, u"Data @"_s, PairText(n.VoltAtI1, n.VoltAtI2), T(u"V"));
    addRow(rows, T(u"Eingangsleistung"), positive(n.P1, n.P2), T(u"kW"));
    addRow(rows, T(u"Strom"), positive(n.I1, n.I2), T(u"A"));
    addRow(rows, T(u"Drehzahl"), positive(n.N1, n.N2), T(u"U/min"));
    addRow(rows, T(u"Kondensator"), positive(n.C, n.C2), T(u"µF"));
    // Unlike the other pairs, the minimum temperatures are tested with HasValue instead of > 0, so
    // their rule for being shown differs from that of the maxima.
    addRow(rows, T(u"min. Fördermitteltemp."),
           PairText(numberIf(HasValue(n.minT1), n.minT1), numberIf(HasValue(n.minT2), n.minT2)), T(u"°C"));
    addRow(rows, T(u"max. Fördermitteltemp."), positive(n.FMT1, n.FMT2), T(u"°C"));
    addRow(rows, T(u"min. Anlagendruck"), positive(n.dpst1, n.dpst2), PressureUnit);
    addRow(rows, T(u"Delta I"), numberIf(n.dI > 0, n.dI), T(u"%"));
    // The title joins two separately translated texts with a space; the factor has no unit.
    addRow(rows, T(u"Anlaufstrom") + u' ' + T(u"Ia/In"), numberIf(n.IA_Fact > 0, n.IA_Fact), QString());
    addRow(rows, T(u"Eff.-Klasse"), n.EffClass, QString());
    addRow(rows, T(u"Schutzart"), n.IP, QString());
    addRow(rows, T(u"Gewicht"), numberIf(Variant->FanWeight > 0, Variant->FanWeight), T(u"kg"));
    addRow(rows, T(u"K-Faktor"), numberIf(n.KFactor > 0, n.KFactor), T(u"m² s/h"));
    return rows;
}

QStringList OctaveHeaders()
{
    return { u"Octaves"_s, u"Summe"_s, u"63 Hz"_s, u"125 Hz"_s, u"250 Hz"_s, u"500 Hz"_s,
             u"1 kHz"_s, u"2 kHz"_s, u"4 kHz"_s, u"8 kHz"_s };
}

// Anything below -900 is treated as missing, not only -1000 exactly, because shifted
// operating-point spectra also carry the marker.
bool IsMissingOctaveBand(double Value) { return std::isnan(Value) || Value < -900.0; }

QString OctaveBandText(double Value, bool First63)
{
    // A 63 Hz value within 1e-12 of zero still counts as zero here and shows "-".
    if (IsMissingOctaveBand(Value) || (First63 && std::fabs(Value) < 1e-12))
        return u"-"_s;
    // Halves round to even: 62.5 gives 62 and 63.5 gives 64. When the rounding yields no value,
    // the band shows "-".
    const auto r = fs::roundHalfEven(Value);
    return r ? QString::number(*r) : u"-"_s;
}

QString OctaveTotalText(double Total)
{
    // The total is truncated, not rounded: 87.9 gives "87", while -0.4 truncates to 0 and gives an
    // empty cell.
    const auto t = fs::truncToInt64(Total);
    return (t && *t != 0) ? QString::number(*t) : QString();
}

bool BuildOctaveRow(const TOctaves& Catalogue, const TOctaves& Shown, const QString& SoundPowerSymbol,
                    const QString& SoundUnitText, TOctaveRow& Row, bool& Found63Hz)
{
    if (!Catalogue.Loaded())
        return false;
    // The shown spectrum's type wins; the catalogue's type is used only when the shown one has
    // none.
    const QString typ = Shown.Typ.isEmpty() ? Catalogue.Typ : Shown.Typ;
    Row.Caption = SoundPowerSymbol + typ + u" ["_s + SoundUnitText + u']';
    const double bands[8] = { Shown.Oct63Hz, Shown.Oct125Hz, Shown.Oct250Hz, Shown.Oct500Hz,
                              Shown.Oct1kHz, Shown.Oct2kHz, Shown.Oct4kHz, Shown.Oct8kHz };
    Row.Cells[0] = OctaveTotalText(Shown.Total);
    for (int i = 0; i < 8; ++i)
        Row.Cells[std::size_t(i) + 1] = OctaveBandText(bands[i], i == 0 && !Found63Hz);
    for (std::size_t i = 0; i < Row.Cells.size(); ++i)
        Row.HasValue[i] = !Row.Cells[i].isEmpty() && Row.Cells[i] != u"-"_s;
    // HasData starts as a copy of HasValue; BuildOctaveRows replaces it for rows without levels.
    Row.HasData = Row.HasValue;
    // The flag is updated only after this row's cells are built, so a 0 in this row's own 63 Hz
    // band still shows "-".
    Found63Hz = Found63Hz || Row.HasValue[1];
    return true;
}

std::vector<TOctaveRow> BuildOctaveRows(const TSoundData& Sound, const TOperatingPoint& MainOP, bool Fixed,
                                        const QString& SoundPowerSymbol, const QString& SoundUnitText)
{
    std::vector<TOctaveRow> rows;
    // The two arrays share their index: 0 IN, 1 OUT, 2 CAS.
    const TOctaves* catalogue[3] = { &Sound.OctIN, &Sound.OctOUT, &Sound.OctCAS };
    const TOctaves* atPoint[3] = { &MainOP.OctavesIN, &MainOP.OctavesOUT, &MainOP.OctavesCAS };
    // A fixed point without result has no levels: the spectra it leaves were derived from no point.
    const bool levels = !Fixed || IsOperatingPointResult(MainOP.Vol, MainOP.dp);
    bool found63Hz = false; // once a row shows a 63 Hz value, a 0 there is a value in the rows after it
    bool catalogue63Hz = false; // the same for the catalogue spectra of rows without levels
    for (int i = 0; i < 3; ++i) {
        TOctaveRow row;
        // There are three cases: not fixed shows the catalogue spectrum, fixed with a result shows
        // the point's spectrum, and fixed without a result shows the point's spectrum emptied of
        // levels.
        const TOctaves& shown = !Fixed ? *catalogue[i] : levels ? *atPoint[i] : withoutLevels(*atPoint[i]);
        // A row exists only when its catalogue spectrum is loaded, even when the point's spectrum
        // has values.
        if (!BuildOctaveRow(*catalogue[i], shown, SoundPowerSymbol, SoundUnitText, row, found63Hz))
            continue;
        if (!levels) {
            // No total either, shown with the bands' sign; the columns stay those the fan type
            // has data for.
            row.Cells[0] = u"-"_s;
            TOctaveRow data;
            // This rebuild uses its own 63 Hz flag, so it cannot change how the shown rows display
            // a 0. Its return value is not checked because the call at 370 already confirmed the
            // catalogue is loaded.
            BuildOctaveRow(*catalogue[i], *catalogue[i], SoundPowerSymbol, SoundUnitText, data, catalogue63Hz);
            row.HasData = data.HasData;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::array<bool, kOctaveCells> OctaveColumnsShown(const std::vector<TOctaveRow>& Rows)
{
    // Every column starts hidden; one row with a value or data in a column is enough to show it.
    std::array<bool, kOctaveCells> shown{};
    for (const TOctaveRow& r : Rows)
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i] = shown[i] || r.HasValue[i] || r.HasData[i];
    return shown;
}
