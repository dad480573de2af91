// Rows of the viewer's nominal-data and sound lists, built without a widget.

#include "ViewerLists.h"

#include "base/WKNumbers.h"
#include "curves/OperatingPoint.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanVariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Qt::StringLiterals;

namespace {

/// "0.37" written with the decimal separator in force.
QString dec(const char* text) { return QString::fromLatin1(text).replace(u'.', GetDecimalSeparator()); }

TOctaves spectrum(const char* typ, double total, std::array<double, 8> b)
{
    TOctaves o;
    o.Typ = QString::fromLatin1(typ);
    o.Total = total;
    o.Oct63Hz = b[0];
    o.Oct125Hz = b[1];
    o.Oct250Hz = b[2];
    o.Oct500Hz = b[3];
    o.Oct1kHz = b[4];
    o.Oct2kHz = b[5];
    o.Oct4kHz = b[6];
    o.Oct8kHz = b[7];
    return o;
}

std::vector<QStringList> texts(const std::vector<TOctaveRow>& rows)
{
    std::vector<QStringList> out;
    for (const TOctaveRow& r : rows) {
        QStringList l{ r.Caption };
        for (const QString& c : r.Cells)
            l << c;
        out.push_back(l);
    }
    return out;
}

} // namespace

TEST(ViewerSoundRows, CellTextsAsTable)
{
    struct Case {
        double value;
        bool first63;
        const char* text;
    };
    const Case cases[] = {
        { 62.5, false, "62" },  // halves to even
        { 63.5, false, "64" },
        { 55.0, true, "55" },
        { 0.0, true, "-" },     // 63 Hz: 0 means not measured
        { 0.0, false, "0" },
        { -1000.0, false, "-" },
        { -1000.0, true, "-" },
        { -930.0, false, "-" }, // a missing band moved by an operating-point offset
        { 71.49, false, "71" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OctaveBandText(c.value, c.first63), QString::fromLatin1(c.text)) << c.value << " " << c.first63;
    EXPECT_EQ(OctaveTotalText(71.9), u"71"_s); // truncated, not rounded
    EXPECT_EQ(OctaveTotalText(0.4), QString());
    EXPECT_EQ(OctaveTotalText(0.0), QString());
    EXPECT_EQ(OctaveTotalText(-3.7), u"-3"_s);
}

TEST(ViewerSoundRows, SpectraOfCatalogueAndOperatingPoint)
{
    TSoundData sound;
    sound.OctIN = spectrum("IN", 71.9, { 0, 60, 62.5, 63.5, 64, 65, 66, 67 });
    sound.OctOUT = spectrum("OUT", 0.4, { 55, 61, 62, 63, 64, 65, 66, -1000 });
    sound.OctCAS = spectrum("CAS", 70, { -1000, 50, 51, 52, 53, 54, 55, -1000 });
    TOperatingPoint op(false);
    op.Vol = 2150; // a computed point
    op.dp = 310;
    op.OctavesIN = spectrum("IN", 80.2, { -930, 70, 71, 72, 73, 74, 75, 76 });
    op.OctavesOUT = spectrum("OUT", 79, { 56.5, 60, 61, 62, 63, 64, 65, -930 });
    op.OctavesCAS = spectrum("CAS", 60, { 1, 2, 3, 4, 5, 6, 7, -930 });

    const auto free = BuildOctaveRows(sound, op, false, u"LwA"_s, u"dB(A)"_s);
    const std::vector<QStringList> expectFree = {
        { u"LwAIN [dB(A)]"_s, u"71"_s, u"-"_s, u"60"_s, u"62"_s, u"64"_s, u"64"_s, u"65"_s, u"66"_s, u"67"_s },
        { u"LwAOUT [dB(A)]"_s, u""_s, u"55"_s, u"61"_s, u"62"_s, u"63"_s, u"64"_s, u"65"_s, u"66"_s, u"-"_s },
        { u"LwACAS [dB(A)]"_s, u"70"_s, u"-"_s, u"50"_s, u"51"_s, u"52"_s, u"53"_s, u"54"_s, u"55"_s, u"-"_s },
    };
    EXPECT_EQ(texts(free), expectFree);
    // 8 kHz has a value in the IN row only; 63 Hz in the OUT row; every column stays.
    const auto shown = OctaveColumnsShown(free);
    for (bool s : shown)
        EXPECT_TRUE(s);

    const auto fixed = BuildOctaveRows(sound, op, true, u"Lw"_s, u"dB"_s);
    const std::vector<QStringList> expectFixed = {
        { u"LwIN [dB]"_s, u"80"_s, u"-"_s, u"70"_s, u"71"_s, u"72"_s, u"73"_s, u"74"_s, u"75"_s, u"76"_s },
        { u"LwOUT [dB]"_s, u"79"_s, u"56"_s, u"60"_s, u"61"_s, u"62"_s, u"63"_s, u"64"_s, u"65"_s, u"-"_s },
        { u"LwCAS [dB]"_s, u"60"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"-"_s },
    };
    EXPECT_EQ(texts(fixed), expectFixed);
}

TEST(ViewerSoundRows, SixtyThreeHzZeroIsAValueOnceAnEarlierRowShowedOne)
{
    // The 63 Hz bands of IN, OUT and CAS and what the list shows for them: 0 reads "not measured"
    // only until a row above has shown a 63 Hz value; a missing band stays "-" throughout.
    struct Case {
        const char* name;
        std::array<double, 3> band63;
        std::array<const char*, 3> shown;
    };
    const Case cases[] = {
        { "zero_before_and_after_a_value", { 0, 55, 0 }, { "-", "55", "0" } },
        { "value_first_then_zero_and_missing", { 55, 0, -1000 }, { "55", "0", "-" } },
        { "missing_is_no_value", { -1000, 0, 60 }, { "-", "-", "60" } },
        { "zeros_only", { 0, 0, 0 }, { "-", "-", "-" } },
    };
    for (const Case& c : cases) {
        TSoundData sound;
        sound.OctIN = spectrum("IN", 70, { c.band63[0], 60, 61, 62, 63, 64, 65, 66 });
        sound.OctOUT = spectrum("OUT", 71, { c.band63[1], 60, 61, 62, 63, 64, 65, 66 });
        sound.OctCAS = spectrum("CAS", 72, { c.band63[2], 60, 61, 62, 63, 64, 65, 66 });
        // At a fixed point the operating point's spectra follow the same rule.
        TOperatingPoint op(false);
        op.Vol = 2150;
        op.dp = 310;
        op.OctavesIN = sound.OctIN;
        op.OctavesOUT = sound.OctOUT;
        op.OctavesCAS = sound.OctCAS;
        for (bool fixed : { false, true }) {
            const auto rows = BuildOctaveRows(sound, op, fixed, u"LwA"_s, u"dB(A)"_s);
            ASSERT_EQ(rows.size(), 3u) << c.name;
            for (std::size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(rows[r].Cells[1], QString::fromLatin1(c.shown[r])) << c.name << " row " << r << " fixed " << fixed;
            const bool anyShown = std::any_of(std::begin(c.shown), std::end(c.shown),
                                              [](const char* t) { return std::string(t) != "-"; });
            EXPECT_EQ(OctaveColumnsShown(rows)[1], anyShown) << c.name;
        }
    }
}

TEST(ViewerSoundRows, FixedPointWithoutResultShowsNoNumbers)
{
    // A fixed point the component could not compute keeps neither airflow nor pressure, and its
    // spectra are no sound values (levels derived from that zero point). A point on a curve's
    // pressure or flow axis is a result and shows its spectra.
    TSoundData sound;
    sound.OctIN = spectrum("IN", 71.9, { 58, 60, 62, 63, 64, 65, 66, 67 });
    sound.OctOUT = spectrum("OUT", 73, { 57, 61, 62, 63, 64, 65, 66, -1000 });
    struct Case {
        const char* name;
        bool fixed;
        double vol, dp;
        std::vector<QStringList> rows;
    };
    // How the operating point's spectra (set in the loop) show.
    const std::vector<QStringList> atPoint = {
        { u"LwAIN [dB(A)]"_s, u"63"_s, u"48"_s, u"52"_s, u"55"_s, u"57"_s, u"58"_s, u"56"_s, u"52"_s, u"47"_s },
        { u"LwAOUT [dB(A)]"_s, u"64"_s, u"49"_s, u"53"_s, u"56"_s, u"58"_s, u"59"_s, u"57"_s, u"53"_s, u"-"_s },
    };
    const std::vector<Case> cases = {
        { "fixed_without_result", true, 0, 0, // the total shows the bands' sign
          { { u"LwAIN [dB(A)]"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s },
            { u"LwAOUT [dB(A)]"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s } } },
        { "fixed_on_pressure_axis", true, 0, 480, atPoint },
        { "fixed_on_flow_axis", true, 2000, 0, atPoint },
        { "not_fixed_shows_the_catalogue", false, 0, 0,
          { { u"LwAIN [dB(A)]"_s, u"71"_s, u"58"_s, u"60"_s, u"62"_s, u"63"_s, u"64"_s, u"65"_s, u"66"_s, u"67"_s },
            { u"LwAOUT [dB(A)]"_s, u"73"_s, u"57"_s, u"61"_s, u"62"_s, u"63"_s, u"64"_s, u"65"_s, u"66"_s, u"-"_s } } },
    };
    for (const Case& c : cases) {
        TOperatingPoint op(false);
        op.Vol = c.vol;
        op.dp = c.dp;
        op.OctavesIN = spectrum("IN", 63.4, { 48, 52, 55, 57, 58, 56, 52, 47 });
        op.OctavesOUT = spectrum("OUT", 64.9, { 49, 53, 56, 58, 59, 57, 53, -930 });
        const auto rows = BuildOctaveRows(sound, op, c.fixed, u"LwA"_s, u"dB(A)"_s);
        EXPECT_EQ(texts(rows), c.rows) << c.name;
    }
}

TEST(ViewerSoundRows, UnloadedSpectrumGivesNoRowAndEmptyColumnsHide)
{
    TSoundData sound;
    sound.OctIN = spectrum("IN", 0, { 0, -1000, 0, 0, -1000, 0, 0, 0 }); // not loaded
    sound.OctOUT = spectrum("OUT", 66, { -1000, 60, 61, 62, 63, 64, 65, -1000 });
    TOperatingPoint op(false);
    const auto rows = BuildOctaveRows(sound, op, false, u"LwA"_s, u"dB(A)"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Caption, u"LwAOUT [dB(A)]"_s);
    const auto shown = OctaveColumnsShown(rows);
    EXPECT_TRUE(shown[0]);  // Summe
    EXPECT_FALSE(shown[1]); // 63 Hz missing everywhere
    EXPECT_TRUE(shown[2]);
    EXPECT_FALSE(shown[8]); // 8 kHz missing everywhere
    EXPECT_TRUE(BuildOctaveRows(TSoundData(), op, true, u"LwA"_s, u"dB(A)"_s).empty());

    // A fixed point without result shows no level in any cell, but its columns stay those of
    // the catalogue: the headers do not vanish with the values.
    const auto noLevels = BuildOctaveRows(sound, op, true, u"LwA"_s, u"dB(A)"_s);
    ASSERT_EQ(noLevels.size(), 1u);
    for (const QString& cell : noLevels[0].Cells)
        EXPECT_EQ(cell, u"-"_s);
    EXPECT_EQ(OctaveColumnsShown(noLevels), shown);
}

TEST(ViewerNominalRows, PairsPresenceAndUnits)
{
    TVariante v(static_cast<TVarianten*>(nullptr));
    TNominalData& n = v.fNenndaten;
    n.U = u"230"_s;
    n.U2 = u"400"_s;
    n.f2 = u"60"_s;         // only the second value
    n.P1 = 0.37;            // second value 0: left out
    n.I1 = 0;               // (0, 0): no row
    n.minT2 = -20;          // first not given
    n.FMT1 = 60;
    n.FMT2 = 40;
    n.dpst1 = 120;
    n.IA_Fact = 4.5;
    n.IP = u"IP54"_s;
    v.FanWeight = 12.5;

    const auto rows = BuildNominalRows(&v, u"Pa"_s);
    struct Row {
        QString title, value, unit;
    };
    const std::vector<Row> expected = {
        { u"Spannung"_s, u"230 / 400"_s, u"V"_s },
        { u"Frequenz"_s, u"60"_s, u"Hz"_s },
        { u"Eingangsleistung"_s, dec("0.37"), u"kW"_s },
        { u"min. Fördermitteltemp."_s, u"-20"_s, u"°C"_s },
        { u"max. Fördermitteltemp."_s, u"60 / 40"_s, u"°C"_s },
        { u"min. Anlagendruck"_s, u"120"_s, u"Pa"_s },
        { u"Anlaufstrom Ia/In"_s, dec("4.5"), QString() },
        { u"Schutzart"_s, u"IP54"_s, QString() },
        { u"Gewicht"_s, dec("12.5"), u"kg"_s },
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Title, expected[i].title) << i;
        EXPECT_EQ(rows[i].Value, expected[i].value) << i;
        EXPECT_EQ(rows[i].Unit, expected[i].unit) << i;
    }
    EXPECT_TRUE(BuildNominalRows(nullptr, u"Pa"_s).empty());
}
