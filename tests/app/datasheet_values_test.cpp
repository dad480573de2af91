// The data sheet's values, data sets and preparation on plain states: the motor-type tables, the
// temperature and pressure texts, the operating-point names, the sound and article rows, which
// pages, bands and memos print, and the colours given while printing.

#include "Datasheet.h"
#include "DatasheetValues.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/KesvanRecords.h"
#include "curves/OperatingPoint.h"

#include "../support/QtPrint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Qt::StringLiterals;
using fs::report::ReportObject;
using fs::report::ReportValue;

namespace {

// Tolerance for the millimetre comparisons and the centring check. It only absorbs floating
// rounding, so a height that is off by any real amount still fails.
constexpr double kTol = 1e-9;

// Fills every field the motor-type expectations read, so each test only overrides what it varies.
// For AC, ND.C 8 becomes ND_C1_Value "8". For EC, the same field reads VoltAtI1 "230". OP.Vol 1234
// is what BPV_1 prints.
TDatasheetState baseState(const QString& motor)
{
    TDatasheetState s;
    s.MotorType = motor;
    s.Bezeichnung = u"RKE 250-1EC"_s;
    s.ND.U = u"400"_s;
    s.ND.C = 8;
    s.ND.VoltAtI1 = u"230"_s;
    s.ND.EffClass = u"IE4"_s;
    s.OP.Vol = 1234;
    s.SoundPowerSymbolHTML = u"L<sub>WA</sub>"_s;
    s.SoundUnitText = u"dB(A)"_s;
    return s;
}

// One motor type and the field values expected for it. Keyed by field name, so each type lists
// only the names that matter for it.
struct MotorCase {
    const char* motor;
    std::map<QString, ReportValue> expected;
};

// Compares the text and the markup flag and nothing else. Equal text with a different flag still
// fails, which is what separates html from plain expectations.
bool sameValue(const ReportValue& a, const ReportValue& b) { return a.text == b.text && a.markup == b.markup; }

} // namespace

// Each case builds a fresh state for one motor type and checks only the names listed for it. AC
// and EC swap titles, and EC also swaps the value behind ND_C1_Value. Any other type, the empty
// one included, blanks the nominal and operating-point fields but still prints the general ones
// such as Type.
TEST(DatasheetValues, MotorTypeDecidesTitlesAndValues)
{
    // The two factories differ only in the markup flag that sameValue compares. Taking them as
    // values keeps the case table compact.
    const auto plain = ReportValue::plain;
    const auto html = ReportValue::html;
    const std::vector<MotorCase> cases = {
        { "AC",
          { { u"ND_P_Title"_s, html(u"P<sub>e</sub> [kW]"_s) },
            { u"ND_C1_Value"_s, plain(u"8"_s) },
            { u"ND_C_Title"_s, plain(u"C [µF]"_s) },
            { u"ND_IAIN_Title"_s, html(u"I<sub>A</sub> / I<sub>N</sub>"_s) },
            { u"BPT_4"_s, html(u"η<sub>e,fs</sub>"_s) },
            { u"BPU_14"_s, plain(QString()) },
            { u"BPV_1"_s, plain(u"1234"_s) },
            { u"ND_U1_Value"_s, plain(u"400"_s) },
            { u"Type"_s, plain(u"RKE 250-1EC"_s) } } },
        { "EC",
          { { u"ND_P_Title"_s, html(u"P<sub>ed</sub> [kW]"_s) },
            { u"ND_C1_Value"_s, plain(u"230"_s) },
            { u"ND_C_Title"_s, plain(u"Data @ [V]"_s) },
            { u"ND_IAIN_Title"_s, plain(u"Eff.-Klasse"_s) },
            { u"BPT_4"_s, html(u"η<sub>ed,fs</sub>"_s) },
            { u"BPT_14"_s, html(u"t<sub>R, OP</sub>"_s) },
            { u"BPU_14"_s, plain(QString()) }, // the row has no value, so no unit beside it
            { u"BPV_1"_s, plain(u"1234"_s) },
            { u"ND_U1_Value"_s, plain(u"400"_s) },
            { u"Type"_s, plain(u"RKE 250-1EC"_s) } } },
        // Other motor types get no nominal or operating-point values, but the general ones.
        { "IEC",
          { { u"ND_P_Title"_s, plain(QString()) },
            { u"ND_C1_Value"_s, plain(QString()) },
            { u"ND_IAIN_Title"_s, plain(QString()) },
            { u"BPT_4"_s, plain(QString()) },
            { u"BPV_1"_s, plain(QString()) },
            { u"Type"_s, plain(u"RKE 250-1EC"_s) } } },
        { "",
          { { u"ND_P_Title"_s, plain(QString()) },
            { u"BPU_14"_s, plain(QString()) },
            { u"Type"_s, plain(u"RKE 250-1EC"_s) } } },
    };
    // The failure message names the motor, the field, the text received and its markup flag, so
    // one message identifies the failing cell.
    for (const MotorCase& c : cases) {
        // The empty C string becomes an empty motor type, which exercises the last case.
        const TDatasheetState s = baseState(QString::fromLatin1(c.motor));
        for (const auto& [name, want] : c.expected) {
            const ReportValue got = DatasheetValue(s, name);
            EXPECT_TRUE(sameValue(got, want)) << c.motor << " " << name.toStdString() << ": got \""
                                              << got.text.toStdString() << "\" markup " << got.markup;
        }
    }
}

// kNoValue marks a missing minimum, and a maximum of 0 means none is given. Traces: minimum -20
// with maximum 60 gives "-20 .. +60". With no minimum only "60" prints. With maximum 0 the first
// text is "-" even though a minimum exists, while a second maximum of 0 gives an empty text. A
// second set without its own minimum borrows the first one: -20 with 70 gives "-20 .. +70".
TEST(DatasheetValues, PermissibleTemperatureTexts)
{
    struct Case {
        const char* name;
        double minT1, FMT1, minT2, FMT2;
        const char* tR1;
        const char* tR2;
    };
    const std::vector<Case> cases = {
        { "range", -20, 60, kNoValue, 0, "-20 .. +60", "" },
        { "maximum_only", kNoValue, 60, kNoValue, 0, "60", "" },
        { "no_maximum_is_dash", -20, 0, kNoValue, 0, "-", "" },
        { "second_falls_back_to_first_minimum", -20, 60, kNoValue, 70, "-20 .. +60", "-20 .. +70" },
        { "second_with_own_minimum", -20, 60, -10, 70, "-20 .. +60", "-10 .. +70" },
        { "second_without_any_minimum", kNoValue, 60, kNoValue, 70, "60", "70" },
    };
    for (const Case& c : cases) {
        TDatasheetState s = baseState(u"AC"_s);
        s.ND.minT1 = c.minT1;
        s.ND.FMT1 = c.FMT1;
        s.ND.minT2 = c.minT2;
        s.ND.FMT2 = c.FMT2;
        EXPECT_EQ(DatasheetValue(s, u"ND_tR1_Value"_s).text, QString::fromUtf8(c.tR1)) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"ND_tR2_Value"_s).text, QString::fromUtf8(c.tR2)) << c.name;
    }
}

// A nonzero KFactor selects the k title and prints "106" in both ND_KFact1 and NDC_KFact1.
// Otherwise a nonzero dpst in either data set switches to the minimum-pressure title. With nothing
// given, the k title stays and both first values show "-". The second column is empty unless dpst2
// is set.
TEST(DatasheetValues, KFactorOrMinimumPressure)
{
    struct Case {
        const char* name;
        double kFactor, dpst1, dpst2, secondDpst1;
        const char* title;
        const char* value1;
        const char* value2;
        const char* secondValue1; ///< NDC_KFact1_Value
    };
    const char* k10 = "k<sub>10</sub> [m²s/h]";
    const char* pfs = "p<sub>fs,min</sub> [Pa]";
    const std::vector<Case> cases = {
        { "k_factor", 106, 50, 0, 0, k10, "106", "", "106" },
        { "nothing_given", 0, 0, 0, 0, k10, "-", "", "-" },
        { "minimum_pressure", 0, 50, 0, 0, pfs, "50", "", "-" },
        { "two_minimum_pressures", 0, 50, 80, 0, pfs, "50", "80", "-" },
        { "only_the_second_data_set_has_one", 0, 0, 0, 40, pfs, "-", "", "40" },
    };
    for (const Case& c : cases) {
        TDatasheetState s = baseState(u"EC"_s);
        // The expected minimum-pressure title shows this unit in brackets, so it is set for every
        // case.
        s.PressureUnitText = u"Pa"_s;
        s.ND.KFactor = c.kFactor;
        s.ND.dpst1 = c.dpst1;
        s.ND.dpst2 = c.dpst2;
        // Only the second data set's first pressure is varied. Its 40 alone is enough to change
        // the shared title.
        s.SecondND.dpst1 = c.secondDpst1;
        EXPECT_EQ(DatasheetValue(s, u"ND_KFact_Title"_s).text, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"ND_KFact1_Value"_s).text, QString::fromUtf8(c.value1)) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"ND_KFact2_Value"_s).text, QString::fromUtf8(c.value2)) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"NDC_KFact1_Value"_s).text, QString::fromUtf8(c.secondValue1)) << c.name;
    }
}

// Field names are a prefix (BPV value, BPU unit, BPT title), an underscore and a row number from 1
// to 12. BPV_08 shows that a leading zero is accepted. A missing underscore, a missing or empty
// number, an unknown prefix and row 13 all give empty text.
TEST(DatasheetValues, OperatingPointNamesCarryTheirRow)
{
    TDatasheetState s = baseState(u"AC"_s);
    // Aggregate order follows the printed rows: Vol is row 1, 250 is the pressure of row 2, 1325
    // is row 8, 4.834 is row 11 and 450 is row 12.
    s.OP = { 1234, 250, 14, 44.6, 47.6, 0.155, 0.76, 1325, 80, 213, 4.834, 450 };
    s.MainOctTyp = u"<A>"_s;
    s.MainLWA = u"IN"_s;
    // Only "U/min" is mapped. BPU_8 coming back as "rpm" shows that unit texts go through
    // Translate.
    s.Translate = [](const QString& t) { return t == u"U/min"_s ? u"rpm"_s : t; };
    const std::vector<std::pair<QString, QString>> cases = {
        { u"BPV_1"_s, u"1234"_s },
        { u"BPV_2"_s, u"250"_s },
        { u"BPV_08"_s, u"1325"_s },
        { u"BPV_11"_s, u"4.83"_s },  // the velocity to two decimals
        { u"BPV_12"_s, u"450"_s },   // SFP: 0.155 kW over 1234 m³/h is 452 W·s/m³, 2 digits
        { u"BPV_13"_s, QString() },  // rows beyond the twelve printed have no value
        { u"BPU_8"_s, u"rpm"_s },    // translated
        { u"BPU_12"_s, u"Ws/m³"_s },
        { u"BPT_9"_s, u"L<sub>WA</sub> <sub>&lt;A&gt;,IN</sub>"_s }, // catalogue part escaped
        { u"BPT_10"_s, u"U"_s },
        { u"BPV1"_s, QString() },    // no "_"
        { u"BPV_x"_s, QString() },   // no number
        { u"BPV_"_s, QString() },
        { u"BPX_1"_s, QString() },
    };
    for (const auto& [name, want] : cases) {
        QString got = DatasheetValue(s, name).text;
        // The two-decimal velocity may carry a comma as its decimal separator. Normalising it
        // keeps the expectation independent of the locale.
        if (name == u"BPV_11"_s)
            got.replace(u',', u'.');
        EXPECT_EQ(got, want) << name.toStdString();
    }
}

// The requested-point fields appear only when the point is fixed and the result is not popReached.
// popInTolerance counts as not reached, while an unfixed point hides them whatever the result.
TEST(DatasheetValues, RequestedPointOnlyWhenFixedAndNotReached)
{
    struct Case {
        const char* name;
        bool fixed;
        TProcessOPResult result;
        bool shown;
    };
    const std::vector<Case> cases = { { "fixed_not_reached", true, popNotReached, true },
                                      { "fixed_in_tolerance", true, popInTolerance, true },
                                      { "fixed_reached", true, popReached, false },
                                      { "not_fixed", false, popNotReached, false } };
    for (const Case& c : cases) {
        TDatasheetState s = baseState(u"EC"_s);
        s.Fixed = c.fixed;
        s.OPResult = c.result;
        s.sVol = 12.345; // 3 significant digits: 12.3
        s.sdp = 123.2;   // a whole number rounded up: 124
        // The decimal separator is normalised, as for the velocity row.
        EXPECT_EQ(DatasheetValue(s, u"SBPV_Vol"_s).text.replace(u',', u'.'), c.shown ? u"12.3"_s : QString()) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"SBPV_dp"_s).text, c.shown ? u"124"_s : QString()) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"SBPT_Vol"_s).text, c.shown ? u"q<sub>V</sub>"_s : QString()) << c.name;
        EXPECT_EQ(DatasheetValue(s, u"SBPU_dp"_s).text, c.shown ? u"Pa"_s : QString()) << c.name;
    }
}

TEST(DatasheetValues, PointWithoutResultPrintsNoZeros)
{
    // A duty the fan does not reach where the component found no point at all leaves the rounded
    // point at zero: its rows stay empty and a fixed point says so in the first row. A point on
    // the pressure axis (no airflow) is a result and prints as one.
    struct Case {
        // Labels the case in failure messages.
        const char* name;
        TDatasheetOP op;
        bool fixed;
        std::vector<const char*> rows; ///< BPV_1 to BPV_12
    };
    // A default-initialised TDatasheetOP is all zeros, which is the "no point computed" state. The
    // shut-off case has zero airflow but 480 pressure, so every row prints, zeros included.
    const std::vector<Case> cases = {
        { "fixed_not_computed", {}, true, { "nicht erreicht", "", "", "", "", "", "", "", "", "", "", "" } },
        { "not_fixed_not_computed", {}, false, { "", "", "", "", "", "", "", "", "", "", "", "" } },
        { "shut_off_point",
          { 0, 480, 0, 0, 0, 0.12, 0.5, 1400, 70, 10, 0, 0 },
          true,
          { "0", "480", "0", "0", "0", "0.12", "0.5", "1400", "70", "10", "0", "0" } },
    };
    for (const Case& c : cases) {
        TDatasheetState s = baseState(u"EC"_s);
        s.Fixed = c.fixed;
        s.OPResult = popNotReached;
        s.OP = c.op;
        // Guards the rows[n - 1] indexing below against a case table that lists too few rows.
        ASSERT_EQ(c.rows.size(), 12u);
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(DatasheetValue(s, u"BPV_%1"_s.arg(n)).text.replace(u',', u'.'), QString::fromUtf8(c.rows[n - 1]))
                << c.name << " row " << n;
        // Titles stay; a unit only beside a value (none beside "nicht erreicht").
        const char* units[] = { "m³/h", "Pa", "Pa", "%", "%", "kW", "A", "U/min", "dB(A)", "V", "m/s", "Ws/m³" };
        // Row 2 decides whether units appear. Row 1 may hold "nicht erreicht", which has no unit,
        // so it cannot be used.
        const bool values = c.rows[1] != std::string();
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(DatasheetValue(s, u"BPU_%1"_s.arg(n)).text, values ? QString::fromUtf8(units[n - 1]) : QString())
                << c.name << " row " << n;
        // Titles print in every case. The last row keeps "SFP" even when no values print.
        EXPECT_EQ(DatasheetValue(s, u"BPT_12"_s).text, u"SFP"_s) << c.name;
    }
}

// User and catalogue texts come back as plain text with their tags, quotes and ampersand intact,
// and they are not interpreted. Program titles such as ID_V_Title carry markup.
TEST(DatasheetValues, UserAndCatalogueTextsArePlainProgramTitlesMarkup)
{
    TDatasheetState s = baseState(u"AC"_s);
    s.Project.Name = u"<b>[Version]</b>"_s;
    s.ND.Comments = u"Gehäuse 12\" <verzinkt>"_s;
    s.Address.Firma = u"A & B"_s;
    s.Address.Telefon = u"1"_s;
    for (const char* name : { "Project", "FanComment", "AddressLine", "Type" })
        EXPECT_FALSE(DatasheetValue(s, QString::fromLatin1(name)).markup) << name;
    EXPECT_EQ(DatasheetValue(s, u"Project"_s).text, u"<b>[Version]</b>"_s);
    // The comment keeps its quote characters (they no longer need removing for the sheet).
    EXPECT_EQ(DatasheetValue(s, u"FanComment"_s).text, u"Gehäuse 12\" <verzinkt>"_s);
    // The address line joins Firma and "Tel: " plus Telefon with a carriage return and a space.
    EXPECT_EQ(DatasheetValue(s, u"AddressLine"_s).text, u"A & B\r Tel: 1"_s);
    EXPECT_TRUE(DatasheetValue(s, u"ID_V_Title"_s).markup);
    // The page labels carry bold tags. "Seite" opens bold after itself, and "von" closes bold
    // before itself and opens it again after.
    EXPECT_EQ(DatasheetValue(s, u"Seite"_s).text, u"Seite<b>"_s);
    EXPECT_EQ(DatasheetValue(s, u"von"_s).text, u"</b>von<b>"_s);
    // An unknown field name yields empty text rather than an error.
    EXPECT_EQ(DatasheetValue(s, u"NoSuchName"_s).text, QString());
}

// Four rows are given, but the third has no caption. Reading stops there, so the data set yields
// the header plus the IN and OUT rows, and "LwA CAS" is never reached. The header shows the
// translated "Frequency" and Σ for the total. Its 63 Hz title is blank when with63 is false.
TEST(DatasheetDataSets, OctaveRowsHeaderThenRowsUpToTheFirstWithoutCaption)
{
    TDatasheetState s;
    s.Translate = [](const QString& t) { return t == u"Frequenz"_s ? u"Frequency"_s : t; };
    // Each cell holds 60 plus its index: cell 0 is the total "60", cell 1 the 63 Hz band, cell 5
    // the 1 kHz band "65" and cell 8 the 8 kHz band "68". Without with63, only cell 1 lacks a
    // value and shows "-".
    const auto row = [](const QString& caption, bool with63) {
        TOctaveRow r;
        r.Caption = caption;
        for (int i = 0; i < kOctaveCells; ++i) {
            r.Cells[std::size_t(i)] = QString::number(60 + i);
            r.HasValue[std::size_t(i)] = i != 1 || with63;
        }
        if (!with63)
            r.Cells[1] = u"-"_s;
        return r;
    };
    for (const bool with63 : { true, false }) {
        s.Octaves = { row(u"LwA IN"_s, with63), row(u"LwA OUT"_s, false), row(QString(), with63),
                      row(u"LwA CAS"_s, with63) };
        TOctaveDataSet set(s);
        std::vector<QStringList> rows;
        // first() must run before value() is read. eof() turns true after the last row that is
        // yielded.
        for (set.first(); !set.eof(); set.next())
            rows.push_back({ set.value(u"LWA_Typ"_s).text, set.value(u"Summe"_s).text, set.value(u"63Hz"_s).text,
                             set.value(u"1KHz"_s).text, set.value(u"8KHz"_s).text });
        ASSERT_EQ(rows.size(), 3u) << with63;
        EXPECT_EQ(rows[0], (QStringList{ u"Frequency"_s, u"Σ"_s, with63 ? u"63Hz"_s : QString(), u"1kHz"_s, u"8kHz"_s }));
        EXPECT_EQ(rows[1], (QStringList{ u"LwA IN"_s, u"60"_s, with63 ? u"61"_s : u"-"_s, u"65"_s, u"68"_s }));
        EXPECT_EQ(rows[2][0], u"LwA OUT"_s);
    }
}

TEST(DatasheetDataSets, SoundTableOfAPointWithoutLevelsShowsOneSignUnderItsHeaders)
{
    // The viewer's rows of a fixed point without result: no level in any cell, the total shown
    // with the bands' sign; the header keeps "63Hz" for a fan type with 63 Hz data, as the
    // viewer's list keeps that column.
    TSoundData sound;
    // Both octave sets carry real levels, so the dashes expected below come from the point having
    // no result, not from missing sound data.
    for (TOctaves* o : { &sound.OctIN, &sound.OctOUT }) {
        o->Total = 72;
        for (double* band : { &o->Oct63Hz, &o->Oct125Hz, &o->Oct250Hz, &o->Oct500Hz, &o->Oct1kHz, &o->Oct2kHz,
                              &o->Oct4kHz, &o->Oct8kHz })
            *band = 60;
    }
    sound.OctIN.Typ = u"IN"_s;
    sound.OctOUT.Typ = u"OUT"_s;
    TOperatingPoint none(false); // neither airflow nor pressure
    TDatasheetState s;
    // The point has neither airflow nor pressure, so every cell of both rows becomes "-". The
    // header still lists the 63 Hz column and keeps "Frequenz" untranslated.
    s.Octaves = BuildOctaveRows(sound, none, true, u"LwA"_s, u"dB(A)"_s);
    TOctaveDataSet set(s);
    static const char* const fields[] = { "Summe", "63Hz", "125Hz", "250Hz", "500Hz", "1KHz", "2KHz", "4KHz", "8KHz" };
    std::vector<QStringList> rows;
    for (set.first(); !set.eof(); set.next()) {
        QStringList row{ set.value(u"LWA_Typ"_s).text };
        for (const char* f : fields)
            row << set.value(QString::fromLatin1(f)).text;
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{ u"Frequenz"_s, u"Σ"_s, u"63Hz"_s, u"125Hz"_s, u"250Hz"_s, u"500Hz"_s, u"1kHz"_s,
                                     u"2kHz"_s, u"4kHz"_s, u"8kHz"_s }));
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].mid(1), QStringList(kOctaveCells, u"-"_s)) << rows[r][0].toStdString();
}

namespace {

// Appends an article and sets its number, text key, designation and quantity. It returns the
// pointer so that callers can set flags such as Alternative or AccIncluded.
TAccessory* addArticle(TAccessoryList& list, const QString& no, double count, const QString& langID = {},
                       const QString& name = {})
{
    TAccessory* a = list.AddItem();
    a->KdArtNo = no;
    a->LangID = langID;
    a->Bezeichnung = name;
    a->SetAnzahl(count);
    return a;
}

} // namespace

// Only articles with a nonzero quantity are listed, with fans before accessories. Included
// accessories are left out, and alternatives print grey (#888888) while the rest print black. A
// text key is translated and wins over the designation: A-1 prints "Schutzhaube", not "Haube".
TEST(DatasheetDataSets, ArticleListFanFirstThenOrderedAccessoriesAlternativesGrey)
{
    // The variant is built with a null com pointer. The test only touches its fan and accessory
    // lists.
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    addArticle(v.Fans(), u"F-0"_s, 0, {}, u"nicht gewählt"_s);
    addArticle(v.Fans(), u"F-1"_s, 1, {}, u"Ventilator"_s);
    addArticle(v.Accessories(), u"A-0"_s, 0, u"$ACC0"_s);
    addArticle(v.Accessories(), u"A-1"_s, 2, u"$ACC1"_s, u"Haube"_s);
    addArticle(v.Accessories(), u"A-2"_s, 1, {}, u"inklusive"_s)->AccIncluded = true;
    addArticle(v.Accessories(), u"A-3"_s, 1, {}, u"Gitter"_s)->Alternative = true;
    TDatasheetState s;
    s.Variant = &v;
    s.Translate = [](const QString& t) { return t == u"$ACC1"_s ? u"Schutzhaube"_s : t; };

    const auto read = [&] {
        TAccessoryDataSet set(s);
        std::vector<QStringList> rows;
        for (set.first(); !set.eof(); set.next())
            rows.push_back({ set.value(u"ArtNo"_s).text, set.value(u"ArtName"_s).text, set.value(u"Quantity"_s).text,
                             set.PrintColor().name() });
        return rows;
    };
    const std::vector<QStringList> expected = { { u"F-1"_s, u"Ventilator"_s, u"1"_s, u"#000000"_s },
                                                { u"A-1"_s, u"Schutzhaube"_s, u"2"_s, u"#000000"_s },
                                                { u"A-3"_s, u"Gitter"_s, u"1"_s, u"#888888"_s } };
    EXPECT_EQ(read(), expected);

    // Without a chosen fan article the list starts with the accessories.
    v.Fans().GetItem(1)->SetAnzahl(0);
    EXPECT_EQ(read(), (std::vector<QStringList>(expected.begin() + 1, expected.end())));
    // Nothing ordered: no rows.
    v.Accessories().GetItem(1)->SetAnzahl(0);
    // A-1 and A-3 are zeroed. A-2 still has quantity 1 but is included, so the list ends up empty.
    v.Accessories().GetItem(3)->SetAnzahl(0);
    EXPECT_TRUE(read().empty());
}

// A fan article without a text key or designation takes the state's Bezeichnung as its name. An
// accessory in the same situation stays nameless.
TEST(DatasheetDataSets, FanArticleWithoutNameIsNamedAsItsVariant)
{
    // A fan article whose catalogue row has no text key (and the loaders give no designation).
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    addArticle(v.Fans(), u"F-1"_s, 1, {}, {});
    addArticle(v.Accessories(), u"A-1"_s, 1, {}, {});
    TDatasheetState s;
    s.Variant = &v;
    s.Bezeichnung = u"RKE 250-1EC"_s;
    TAccessoryDataSet set(s);
    std::vector<QStringList> rows;
    for (set.first(); !set.eof(); set.next())
        rows.push_back({ set.value(u"ArtNo"_s).text, set.value(u"ArtName"_s).text });
    // An accessory without a name is not named after the fan.
    EXPECT_EQ(rows, (std::vector<QStringList>{ { u"F-1"_s, u"RKE 250-1EC"_s }, { u"A-1"_s, QString() } }));
}

// ---- preparation ------------------------------------------------------------------------------------

namespace {

// Follows the page "PageDataSheet" to its band "ChildTechData". The result is dereferenced, so
// both names must exist in the prepared report.
const fs::report::ReportBand& techBand(TDatasheet& d)
{
    return *d.Report().find(u"PageDataSheet"_s)->find(u"ChildTechData"_s);
}

// Linear search by name. On a miss it records a non-fatal failure and returns a static empty
// object, so the caller's remaining checks still run.
const ReportObject& object(const fs::report::ReportBand& b, const char* name)
{
    for (const ReportObject& o : b.objects)
        if (o.name == QString::fromLatin1(name))
            return o;
    ADD_FAILURE() << "no object " << name;
    static const ReportObject none;
    return none;
}

} // namespace

// The band is 17.4 mm with one data set and 21.9 mm once any second entry exists. A second voltage
// keeps U1 at one row, spans tR1 and IAIN over two rows and shows ND_U2. A second temperature
// limit does the reverse for tR1 and shows ND_tR2. A second pressure alone grows the band and
// spans every first memo, but no second memo prints.
TEST(DatasheetPrepare, NominalTableRowsAndHeights)
{
    struct Case {
        const char* name;
        std::function<void(TNominalData&)> set;
        double band;
        double u1, tR1, iain;   // memo heights (mm)
        bool u2, tR2;           // second memos print
    };
    // Memo heights in millimetres for one table row and for two rows.
    constexpr double one = 4.7, two = 9.4;
    const std::vector<Case> cases = {
        { "one_data_set", [](TNominalData&) {}, 17.4, one, one, one, false, false },
        { "second_voltage", [](TNominalData& n) { n.U2 = u"400"_s; }, 21.9, one, two, two, true, false },
        // With a second maximum temperature but no second minimum both temperature memos print:
        // the first keeps one row so that the two never overlap.
        { "second_maximum_only", [](TNominalData& n) { n.FMT2 = 60; }, 21.9, two, one, two, false, true },
        { "second_minimum_only", [](TNominalData& n) { n.minT2 = -5; }, 21.9, two, one, two, false, true },
        { "second_pressure_only", [](TNominalData& n) { n.dpst2 = 30; }, 21.9, two, two, two, false, false },
    };
    for (const Case& c : cases) {
        TDatasheetState s = baseState(u"AC"_s);
        c.set(s.ND);
        // The constructor prepares the report from the state and an empty picture set, and the
        // test reads it right after.
        TDatasheet d(s, {});
        const auto& b = techBand(d);
        EXPECT_NEAR(b.height_mm, c.band, kTol) << c.name;
        EXPECT_NEAR(object(b, "ND_U1").rect_mm.height(), c.u1, kTol) << c.name;
        EXPECT_NEAR(object(b, "ND_tR1").rect_mm.height(), c.tR1, kTol) << c.name;
        EXPECT_NEAR(object(b, "ND_IAIN").rect_mm.height(), c.iain, kTol) << c.name;
        EXPECT_EQ(object(b, "ND_U2").visible, c.u2) << c.name;
        EXPECT_EQ(object(b, "ND_tR2").visible, c.tR2) << c.name;
        // A memo spanning both rows is centred, one row high it sits at the top.
        const ReportObject& u1 = object(b, "ND_U1");
        // Vertical centring is expected exactly when the memo is taller than one row.
        EXPECT_EQ(bool(u1.alignment & Qt::AlignVCenter), u1.rect_mm.height() > one + kTol) << c.name;
        // The second memos never reach into the first ones.
        const ReportObject& tR1 = object(b, "ND_tR1");
        const ReportObject& tR2 = object(b, "ND_tR2");
        if (tR2.visible) {
            // The first temperature memo must end at or above the point where the second one
            // starts.
            EXPECT_LE(tR1.rect_mm.bottom(), tR2.rect_mm.top() + kTol) << c.name;
        }
    }
}

// The project page needs a comment, while the project band on the data sheet appears for a name or
// a comment. The article page needs a fan article with a quantity. The wiring and drawing pages
// need both the print flag and the image; with either missing they drop.
TEST(DatasheetPrepare, PagesAndBandsThatPrint)
{
    struct Case {
        const char* name;
        QString comment, projectName;
        bool printSB, printDrawing, fanArticle, wiringFile, drawingFile;
        QStringList pages;
        bool projectBand;
    };
    const QString P = u"PageProject"_s, D = u"PageDataSheet"_s, A = u"PageArticleList"_s, S = u"PageSchaltbild"_s,
                  Z = u"Pagezeichnung"_s;
    const std::vector<Case> cases = {
        { "sheet_only", {}, {}, false, false, false, true, true, { D }, false },
        { "name_without_comment_no_project_page", {}, u"Halle"_s, false, false, false, false, false, { D }, true },
        { "comment_gives_project_page", u"Bem."_s, {}, false, false, false, false, false, { P, D }, true },
        { "articles", {}, {}, false, false, true, false, false, { D, A }, false },
        { "both_pictures_asked_and_there", {}, {}, true, true, false, true, true, { D, S, Z }, false },
        { "pictures_asked_but_missing", {}, {}, true, true, false, false, false, { D }, false },
        { "pictures_there_not_asked", {}, {}, false, false, false, true, true, { D }, false },
        { "everything", u"x"_s, u"y"_s, true, true, true, true, true, { P, D, A, S, Z }, true },
    };
    for (const Case& c : cases) {
        TVariante v(static_cast<TWKADOCom*>(nullptr));
        if (c.fanArticle)
            addArticle(v.Fans(), u"F"_s, 1);
        TDatasheetState s = baseState(u"AC"_s);
        s.Project.Comment = c.comment;
        s.Project.Name = c.projectName;
        s.Project.PrintSB = c.printSB;
        s.Project.PrintDrawing = c.printDrawing;
        s.Variant = &v;
        TDatasheetPictures pics;
        // Any non-null image counts as a present picture.
        if (c.wiringFile)
            pics.Wiring = QImage(20, 20, QImage::Format_RGB32);
        if (c.drawingFile)
            pics.Drawing = QImage(20, 20, QImage::Format_RGB32);
        TDatasheet d(s, pics);
        QStringList pages;
        for (const auto& p : d.Report().pages)
            if (p.visible)
                pages << p.name;
        EXPECT_EQ(pages, c.pages) << c.name;
        EXPECT_EQ(d.Report().find(D)->find(u"ChildProjectData"_s)->visible, c.projectBand) << c.name;
        // The layout prints one sheet per visible page here.
        EXPECT_EQ(int(d.Layout().sheets.size()), c.pages.size()) << c.name;
    }
}

// The requested-point title, its rows and the warning picture are placed only when the point is
// fixed and not reached. Operating-point rows alternate light and dark fills regardless. The sound
// table starts with a header row in white on the header colour, then alternates light and dark by
// row.
TEST(DatasheetPrint, RowColoursRequestedPointAndWarning)
{
    struct Case {
        const char* name;
        bool fixed;
        TProcessOPResult result;
        bool requested;
    };
    for (const Case& c : { Case{ "not_reached", true, popNotReached, true }, Case{ "reached", true, popReached, false },
                           Case{ "not_fixed", false, popNotReached, false } }) {
        TDatasheetState s = baseState(u"EC"_s);
        s.Fixed = c.fixed;
        s.OPResult = c.result;
        TOctaveRow r;
        r.Caption = u"LwA IN"_s;
        // Two captioned rows give three MasterOctaves band instances: the header and the two rows.
        s.Octaves = { r, r };
        TDatasheet d(s, {});
        const fs::report::Layout l = d.Layout();
        ASSERT_FALSE(l.sheets.empty());
        std::map<QString, const ReportObject*> placed;
        std::vector<std::vector<const ReportObject*>> octRows;
        for (const auto& b : l.sheets[0].bands) {
            // Each MasterOctaves band is one printed row of the sound table, so a new collection
            // starts per band instance.
            if (b.name == u"MasterOctaves"_s)
                octRows.emplace_back();
            for (const ReportObject& o : b.objects) {
                // Keyed by name, so an object repeated in later bands overwrites earlier ones.
                // Per-row fills are therefore read from octRows instead.
                placed[o.name] = &o;
                if (b.name == u"MasterOctaves"_s && o.name == u"OCT_Summe"_s)
                    octRows.back().push_back(&o);
            }
        }
        EXPECT_EQ(placed.count(u"SBPTitle"_s), c.requested ? 1u : 0u) << c.name;
        EXPECT_EQ(placed.count(u"SBPV_H_Vol"_s), c.requested ? 1u : 0u) << c.name;
        EXPECT_EQ(placed.count(u"PictureAttention"_s), c.requested ? 1u : 0u) << c.name;
        if (c.requested) {
            EXPECT_EQ(placed[u"SBPV_H_Vol"_s]->fill, QColor::fromRgb(kSheetLightRow));
            EXPECT_EQ(placed[u"SBPV_D_dp"_s]->fill, QColor::fromRgb(kSheetDarkRow));
            EXPECT_FALSE(placed[u"SBPTitle"_s]->fill.isValid());
        }
        ASSERT_EQ(placed.count(u"BPTI1_H"_s), 1u);
        EXPECT_EQ(placed[u"BPTI1_H"_s]->fill, QColor::fromRgb(kSheetLightRow));
        EXPECT_EQ(placed[u"BPVI2_D"_s]->fill, QColor::fromRgb(kSheetDarkRow));
        // Sound table: header row, then rows light and dark by row number.
        ASSERT_EQ(octRows.size(), 3u);
        EXPECT_EQ(octRows[0][0]->fill, QColor::fromRgb(kSheetHeaderRow));
        EXPECT_EQ(octRows[0][0]->textColor, QColor(Qt::white));
        EXPECT_EQ(octRows[1][0]->fill, QColor::fromRgb(kSheetLightRow));
        EXPECT_EQ(octRows[2][0]->fill, QColor::fromRgb(kSheetDarkRow));
        EXPECT_EQ(octRows[2][0]->textColor, QColor(Qt::black));
    }
}

// The second sheet is the article list. MEMO81 occurs once per article row, black for the fan and
// grey for the alternative. The long designation shrinks Memo_Type's font to below 14 pt while
// keeping it at 5 pt or more.
TEST(DatasheetPrint, AlternativeArticlesPrintGreyAndLongTypeNamesShrink)
{
    TVariante v(static_cast<TWKADOCom*>(nullptr));
    addArticle(v.Fans(), u"F-1"_s, 1, {}, u"Ventilator"_s);
    addArticle(v.Accessories(), u"A-1"_s, 1, {}, u"Gitter"_s)->Alternative = true;
    TDatasheetState s = baseState(u"AC"_s);
    s.Variant = &v;
    s.Bezeichnung = u"RKE 400-3EC Hochleistungs-Radialventilator mit Wartungsschalter"_s;
    TDatasheet d(s, {});
    const fs::report::Layout l = d.Layout();
    // Only the data sheet and the article list print, since no comment or pictures are set.
    ASSERT_EQ(l.sheets.size(), 2u);
    std::vector<QColor> colours;
    double typeSize = 0;
    for (const auto& b : l.sheets[1].bands)
        for (const ReportObject& o : b.objects) {
            if (o.name == u"MEMO81"_s)
                colours.push_back(o.textColor);
            if (o.name == u"Memo_Type"_s)
                typeSize = o.fontSize_pt;
        }
    EXPECT_EQ(colours, (std::vector<QColor>{ QColor(Qt::black), QColor(0x88, 0x88, 0x88) }));
    EXPECT_LT(typeSize, 14);
    EXPECT_GE(typeSize, 5);
}
