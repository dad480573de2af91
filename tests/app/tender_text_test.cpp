// The tender text of a variant assembled from a block, text modules, values and accessory texts,
// without a database: modules and texts come from small tables, the expected texts are written
// by hand from the placeholder rules.

#include "TenderText.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "texts/TenderBlocks.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using fs::richtext::RichText;

namespace {

// The only language that modulesOf answers for and that blockOf tags its text with; a lookup in
// any other language gets an empty module.
constexpr int kDE = 1031;

/// "0.8" written with the decimal separator in force.
QString dec(const QString& text)
{
    // Replaces every dot, so it only suits texts whose dots are all decimal points: with a comma
    // in force, "0.8 / 1.2 A" becomes "0,8 / 1,2 A".
    return QString(text).replace(u'.', GetDecimalSeparator());
}

/// Paragraphs joined by CR LF, as RichText::plainText gives them.
QString lines(const QStringList& l)
{
    return l.join(u"\r\n"_s);
}

/// An RTF text of plain paragraphs.
QString rtf(const QStringList& paragraphs)
{
    // The paragraphs are joined by \par with none after the last one, so the last paragraph
    // carries no paragraph mark.
    return u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "_s + paragraphs.join(u"\\par "_s) + u"}"_s;
}

/// A module as the text-module table holds it: one paragraph ending in a paragraph mark.
QString module(const QString& text)
{
    // Unlike rtf, the text ends in \par, as a stored module does.
    return u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "_s + text + u"\\par}"_s;
}

// The table moves into the lambda, so the source outlives its argument; an unknown key, like a
// language other than kDE, gives an empty string.
ModuleSource modulesOf(std::map<QString, QString> table)
{
    return [table = std::move(table)](const QString& key, int lang) {
        if (lang != kDE)
            return QString();
        const auto it = table.find(key);
        return it == table.end() ? QString() : it->second;
    };
}

// One German translation under a fixed name; the remaining TPITranslate fields stay as written.
TBlock blockOf(const QString& text)
{
    TBlock b;
    b.Kennung = u"AT_TEST"_s;
    b.Texte.Add(TPITranslate { text, kDE, 0, false });
    return b;
}

// Built once. ND_X maps to a module without any value placeholder, and ND_Schutzart maps to an
// empty string; these are the cases that test a deleted item.
const std::map<QString, QString>& nominalModules()
{
    static const std::map<QString, QString> m = {
        { u"$B$ND_Spannung$E$"_s, module(u"Spannung: $B_TD$ND_Spannung$E_TD$"_s) },
        { u"$B$ND_Strom$E$"_s, module(u"Strom: $B_TD$ND_Strom$E_TD$"_s) },
        { u"$B$ND_FMT$E$"_s, module(u"Temperatur: $B_TD$ND_FMT$E_TD$"_s) },
        { u"$B$ND_Abmessungen$E$"_s,
            module(u"Maße: $B_TD$ABL\\u228?nge$E_TD$ x $B_TD$ABBreite$E_TD$ x $B_TD$ABH\\u246?he$E_TD$"_s) },
        { u"$B$ND_Leistung$E$"_s, module(u"Leistung: $B_TD$ND_Leistung$E_TD$"_s) },
        { u"$B$ND_X$E$"_s, module(u"unbekannt"_s) },
        { u"$B$ND_Schutzart$E$"_s, QString() },
        { u"$B$ND_TLS_Stufen$E$"_s,
            module(u"Stufe $B_TD$TLS_Step$E_TD$: $B_TD$TLS_Volstrom$E_TD$, $B_TD$TLS_DataSet1$E_TD$"_s) },
        { u"$B$Betriebspunktdaten$E$"_s, module(u"Betriebspunkt: $B_TD$BP_VolStr$E_TD$"_s) },
    };
    return m;
}

// Var may be null; the units and the company address are set either way, so the HS_ placeholders
// resolve without a variant.
TTenderValues baseValues(const TVariante* var)
{
    TTenderValues v;
    v.Var = var;
    v.VolumeUnitText = u"m³/h"_s;
    v.PressureUnitText = u"Pa"_s;
    v.SoundUnitText = u"dB(A)"_s;
    v.SoundPowerSymbol = u"LwA"_s;
    v.Address.Firma = u"Lufttechnik GmbH"_s;
    v.Address.Stadt = u"Stuttgart"_s;
    return v;
}

// withOP and texts default to off and empty, so most cases assemble the block alone, without the
// operating-point part or accessory texts.
QString assemble(
    const QString& blockRtf, const TTenderValues& values, bool withOP = false, const TenderTextSource& texts = {})
{
    RichText editor;
    AssembleTenderText(editor, blockOf(blockRtf), withOP, values, kDE, modulesOf(nominalModules()), texts);
    return editor.plainText();
}

// With no language object loaded, unit keys such as "U/min" come back untranslated, and the
// expected strings depend on that.
class TenderTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts stay untranslated without a language object, so units read as their keys.
        ASSERT_EQ(GlobalLanguage, nullptr);
    }
};

struct NominalCase {
    const char* name;
    const char* placeholder;
    // Sets the nominal data on a fresh variant; a setup that does nothing leaves every value empty
    // or 0.
    std::function<void(TVariante&)> setup;
    QString expected; ///< the middle paragraph after assembling
};

TEST_F(TenderTextTest, NominalModulesByCondition)
{
    const std::vector<NominalCase> cases = {
        { "voltage_given", "$B$ND_Spannung$E$", [](TVariante& v) { v.fNenndaten.U = u"230"_s; }, u"Spannung: 230 V"_s },
        { "voltage_empty_deletes_item", "$B$ND_Spannung$E$", [](TVariante&) {}, QString() },
        { "current_pair", "$B$ND_Strom$E$",
            [](TVariante& v) {
                // With both currents the module writes "first / second A"; current_second_only
                // shows that an unset first current is left out without a slash.
                v.fNenndaten.I1 = 0.8;
                v.fNenndaten.I2 = 1.2;
            },
            dec(u"Strom: 0.8 / 1.2 A"_s) },
        { "current_second_only", "$B$ND_Strom$E$", [](TVariante& v) { v.fNenndaten.I2 = 1.2; },
            dec(u"Strom: 1.2 A"_s) },
        { "current_none_deletes_item", "$B$ND_Strom$E$", [](TVariante&) {}, QString() },
        // The temperature module goes in when a temperature is missing for one mode (as stated).
        { "temperature_one_mode", "$B$ND_FMT$E$", [](TVariante& v) { v.fNenndaten.FMT1 = 60; },
            u"Temperatur: 60 °C"_s },
        { "temperature_none", "$B$ND_FMT$E$", [](TVariante&) {}, u"Temperatur:  °C"_s },
        { "temperature_both_deletes_item", "$B$ND_FMT$E$",
            [](TVariante& v) {
                // With temperatures for both modes set, the temperature module does not apply, so
                // its item goes.
                v.fNenndaten.FMT1 = 60;
                v.fNenndaten.FMT2 = 40;
            },
            QString() },
        { "dimensions", "$B$ND_Abmessungen$E$",
            [](TVariante& v) {
                v.Laenge = 500;
                v.Breite = 400;
                v.Hoehe = 300;
            },
            u"Maße: 500 mm x 400 mm x 300 mm"_s },
        { "dimension_missing_deletes_item", "$B$ND_Abmessungen$E$",
            [](TVariante& v) {
                // Hoehe is not set: one missing dimension removes the whole dimension item.
                v.Laenge = 500;
                v.Breite = 400;
            },
            QString() },
        { "power_metric_motor", "$B$ND_Leistung$E$",
            [](TVariante& v) {
                // Only the HP power system, with no motor ID set: the unit stays KW. The next case
                // adds an ID and gets BHP.
                v.fNenndaten.P1 = 0.37;
                v.fMotordaten.PwrSystem = puHP;
            },
            dec(u"Leistung: 0.37 KW"_s) },
        { "power_imperial_motor", "$B$ND_Leistung$E$",
            [](TVariante& v) {
                v.fNenndaten.P1 = 0.37;
                v.fMotordaten.ID = 4;
                v.fMotordaten.PwrSystem = puHP;
            },
            dec(u"Leistung: 0.37 BHP"_s) },
        { "unknown_placeholder_deleted", "$B$ND_X$E$", [](TVariante& v) { v.fNenndaten.U = u"230"_s; }, QString() },
        { "empty_module_deletes_item", "$B$ND_Schutzart$E$", [](TVariante& v) { v.fNenndaten.IP = u"IP54"_s; },
            QString() },
    };
    for (const NominalCase& c : cases) {
        // The variant has no owning list; only its own fields are read.
        TVariante var(static_cast<TVarianten*>(nullptr));
        c.setup(var);
        // The placeholder stands alone in the middle paragraph, so whether it is kept or deleted
        // shows in the paragraph count.
        const QString text
            = assemble(rtf({ u"Kopf"_s, QString::fromUtf8(c.placeholder), u"Fuss"_s }), baseValues(&var));
        // A module that does not apply takes its paragraph with it.
        const QStringList expected = c.expected.isEmpty() ? QStringList { u"Kopf"_s, u"Fuss"_s }
                                                          : QStringList { u"Kopf"_s, c.expected, u"Fuss"_s };
        EXPECT_EQ(text, lines(expected)) << c.name;
    }
}

TEST_F(TenderTextTest, NominalPlaceholderDeletesOnlyItsOwnRun)
{
    // The placeholder in a bold run of its own: the text before it in the paragraph stays.
    TVariante var(static_cast<TVarianten*>(nullptr));
    // The placeholder is in a bold run after the plain text "Daten: ".
    const QString text = assemble(rtf({ u"Daten: {\\b $B$ND_Spannung$E$}"_s, u"Ende"_s }), baseValues(&var));
    EXPECT_EQ(text, lines({ u"Daten: "_s, u"Ende"_s }));
}

TEST_F(TenderTextTest, AirCurtainStepsRepeatTheStepModule)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    // Type 2 makes TLS_DataSet1 read the sixth field of each step with °C, which gives 40, 45 and
    // 50 °C.
    var.TLSDaten.DataType = 2;
    var.TLSDaten.TSteps = { { 1, 1000, 40, 0, u"8"_s, u"40"_s, u"200"_s, u"15"_s },
        { 2, 1500, 45, 0, u"10"_s, u"45"_s, u"250"_s, u"18"_s },
        { 3, 2000, 50, 0, u"12"_s, u"50"_s, u"300"_s, u"21"_s } };
    // The step module is repeated once per step, 3 here. The Extra paragraph names a step 4 that
    // does not exist.
    const QString text = assemble(
        rtf({ u"Kopf"_s, u"$B$ND_TLS_Stufen$E$"_s, u"Extra $B_TD$TLS_Step_4$E_TD$"_s, u"Fuss"_s }), baseValues(&var));
    EXPECT_EQ(text,
        lines(
            { u"Kopf"_s, u"Stufe 1: 1000 m³/h, 40 °C"_s, u"Stufe 2: 1500 m³/h, 45 °C"_s, u"Stufe 3: 2000 m³/h, 50 °C"_s,
                // step 4 does not exist: its whole item goes, and with it its paragraph
                u"Fuss"_s }));

    // Without steps the step placeholder stays as it is.
    TVariante none(static_cast<TVarianten*>(nullptr));
    // With no steps the module placeholder is left verbatim, not deleted.
    EXPECT_EQ(assemble(rtf({ u"$B$ND_TLS_Stufen$E$"_s }), baseValues(&none)), u"$B$ND_TLS_Stufen$E$"_s);
}

TEST_F(TenderTextTest, StepValuesAsTable)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    // Step 1's sixth field is "-", and its third field, 40.5, is a decimal sound level.
    var.TLSDaten.TSteps = { { 1, 1000, 40.5, 0, u"8"_s, u"-"_s, u"55"_s, u"20"_s },
        { 2, 1500, 45, 0, u"10"_s, u"35"_s, u"300"_s, u"25"_s } };
    const TTenderValues values = baseValues(&var);
    const struct {
        int dataType;
        const char* placeholder;
        bool isStep;
        QString expected;
    } cases[] = {
        { 1, "$B_TD$TLS_DataSet1_1$E_TD$", true, QString() }, // "-" gives no value
        { 1, "$B_TD$TLS_DataSet2_1$E_TD$", true, u"55 °C"_s },
        { 2, "$B_TD$TLS_DataSet1_2$E_TD$", true, u"35 °C"_s },
        { 2, "$B_TD$TLS_DataSet2_2$E_TD$", true, u"300 l/h"_s },
        { 2, "$B_TD$TLS_DataSet3_2$E_TD$", true, u"25 Pa"_s },
        { 3, "$B_TD$TLS_DataSet1_2$E_TD$", true, QString() },
        { 0, "$B_TD$TLS_Schalldruck_1$E_TD$", true, dec(u"40.5 dB(A)"_s) },
        { 0, "$B_TD$TLS_Leistungen_2$E_TD$", true, u"10 kW"_s },
        { 0, "$B_TD$TLS_Step_2$E_TD$", true, u"2"_s },
        { 0, "$B_TD$TLS_Step_0$E_TD$", true, QString() },
        { 0, "$B_TD$TLS_Step_3$E_TD$", true, QString() },
        { 0, "$B_TD$TLS_Step_x$E_TD$", true, QString() },
        { 0, "$B_TD$TLS_Frequenz$E_TD$", false, QString() },
    };
    for (const auto& c : cases) {
        // Changes the type in place between cases; values holds a pointer to var, so it sees each
        // change.
        var.TLSDaten.DataType = c.dataType;
        // Reset for each case, so a placeholder that is no step placeholder has to leave it false.
        bool isStep = false;
        // With type 1, DataSet1 reads the sixth field and DataSet2 the seventh; with type 2,
        // DataSet1 to DataSet3 read the sixth to eighth fields, in °C, l/h and Pa; type 3 reads
        // none. Step_0 and Step_3 name steps outside 1 and 2, and Step_x has no number, so all
        // three are empty.
        const QString value = TenderStepValue(QString::fromUtf8(c.placeholder), var, values, isStep);
        EXPECT_EQ(isStep, c.isStep) << c.placeholder;
        EXPECT_EQ(value, c.expected) << c.placeholder << " type " << c.dataType;
    }
}

TEST_F(TenderTextTest, ValuePlaceholdersAsTable)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    var.Bezeichnung = u"RKE 250"_s;
    var.KdArtNr = u"K-4711"_s;
    // The K factor comes back without a unit: "92".
    var.fNenndaten.KFactor = 92;
    var.FanWeight = 12.5;
    TTenderValues v = baseValues(&var);
    v.Vol = 1250;
    v.dp = 310;
    v.P = 0.42;
    v.PShaft = 1.5;
    v.I = 1.85;
    v.N = 2650;
    v.Lw = 72;
    v.Control = 7.5;
    v.FMT = 57.3;
    // The sound type combines SoundPowerSymbol with these two values: "LwA (OUT,IN)".
    v.OctaveType = u"OUT"_s;
    v.MainLWA = u"IN"_s;

    struct Case {
        const char* name;
        std::function<void(TVariante&, TTenderValues&)> setup;
        const char* placeholder;
        QString expected;
    };
    auto none = [](TVariante&, TTenderValues&) {};
    const std::vector<Case> cases = {
        { "airflow", none, "$B_TD$BP_VolStr$E_TD$", u"1250 m³/h"_s },
        { "pressure", none, "$B_TD$BP_Druck$E_TD$", u"310 Pa"_s },
        { "power", none, "$B_TD$BP_Power$E_TD$", dec(u"0.42 KW"_s) },
        { "shaft_power_no_motor", [](TVariante& a, TTenderValues&) { a.fMotordaten.PwrSystem = puHP; },
            "$B_TD$BP_Wellenleistung$E_TD$", dec(u"1.5 KW"_s) },
        { "shaft_power_hp_motor",
            [](TVariante& a, TTenderValues&) {
                // The HP system together with a motor ID turns the shaft power's unit into BHP;
                // with no ID it stays KW.
                a.fMotordaten.ID = 3;
                a.fMotordaten.PwrSystem = puHP;
            },
            "$B_TD$BP_Wellenleistung$E_TD$", dec(u"1.5 BHP"_s) },
        { "current", none, "$B_TD$BP_Strom$E_TD$", dec(u"1.85 A"_s) },
        { "speed", none, "$B_TD$BP_Drehzahl$E_TD$", u"2650 U/min"_s },
        { "sound_unweighted", none, "$B_TD$BP_Schall$E_TD$", u"72 Lw"_s },
        { "sound_weighted", [](TVariante&, TTenderValues& t) { t.NoiseSystem = nps_AW; }, "$B_TD$BP_Schall$E_TD$",
            u"72 Lw(A)"_s },
        { "sound_type", none, "$B_TD$BP_SchallTyp$E_TD$", u"LwA (OUT,IN)"_s },
        { "temperature_at_point", none, "$B_TD$BP_FMT$E_TD$", dec(u"57.3 °C"_s) },
        { "control_title_voltage", [](TVariante&, TTenderValues& t) { t.ControlTyp = ctUnknown; },
            "$B_TD$BP_ControlTitle$E_TD$", u"Spannung [U]"_s },
        { "control_title_control_voltage", [](TVariante&, TTenderValues& t) { t.ControlTyp = ctConVolt; },
            "$B_TD$BP_ControlTitle$E_TD$", u"Steuerspannung [Uc]"_s },
        { "control_title_inverter", [](TVariante&, TTenderValues& t) { t.ControlTyp = ctFUFreq; },
            "$B_TD$BP_ControlTitle$E_TD$", u"FU - Frequenz [fFU]"_s },
        { "control_volts", [](TVariante&, TTenderValues& t) { t.ControlTyp = ctConVolt; }, "$B_TD$BP_Control$E_TD$",
            dec(u"7.5 V"_s) },
        { "control_hertz", [](TVariante&, TTenderValues& t) { t.ControlTyp = ctFrequenz; }, "$B_TD$BP_Control$E_TD$",
            dec(u"7.5 Hz"_s) },
        { "current_pair_none", none, "$B_TD$ND_Strom$E_TD$", u" A"_s },
        { "current_pair_both",
            [](TVariante& a, TTenderValues&) {
                a.fNenndaten.I1 = 1.2;
                a.fNenndaten.I2 = 2.5;
            },
            "$B_TD$ND_Strom$E_TD$", dec(u"1.2 / 2.5 A"_s) },
        { "power_second_set_only_no_motor", [](TVariante& a, TTenderValues&) { a.fNenndaten.P2 = 0.75; },
            "$B_TD$ND_Leistung$E_TD$", dec(u"0.75 KW"_s) },
        { "speed_pair",
            [](TVariante& a, TTenderValues&) {
                a.fNenndaten.N1 = 1400;
                a.fNenndaten.N2 = 2800;
            },
            "$B_TD$ND_Drehzahl$E_TD$", u"1400 / 2800 U/min"_s },
        { "nominal_voltage", [](TVariante& a, TTenderValues&) { a.fNenndaten.U = u"230"_s; }, "$B_TD$ND_Spannung$E_TD$",
            u"230 V"_s },
        { "protection_class_no_unit", [](TVariante& a, TTenderValues&) { a.fNenndaten.IP = u"IP54"_s; },
            "$B_TD$ND_IP$E_TD$", u"IP54"_s },
        { "length_mm", [](TVariante& a, TTenderValues&) { a.Laenge = 150; }, "$B_TD$ABLänge$E_TD$", u"150 mm"_s },
        { "height_mm", [](TVariante& a, TTenderValues&) { a.Hoehe = 325; }, "$B_TD$ABHöhe$E_TD$", u"325 mm"_s },
        { "curtain_inlet_temperature", [](TVariante& a, TTenderValues&) { a.TLSDaten.InletTemp = u"18"_s; },
            "$B_TD$TLS_AnsaugTemp$E_TD$", u"18 °C"_s },
        { "curtain_heating_connection_no_unit", [](TVariante& a, TTenderValues&) { a.TLSDaten.Heat_Conn = u"DN 20"_s; },
            "$B_TD$TLS_Anschluss$E_TD$", u"DN 20"_s },
        { "curtain_voltage", [](TVariante& a, TTenderValues&) { a.TLSDaten.Voltage = u"400"_s; },
            "$B_TD$TLS_Spannung$E_TD$", u"400 V"_s },
        { "curtain_fan_power", [](TVariante& a, TTenderValues&) { a.TLSDaten.Fan_Power = 0.25; },
            "$B_TD$TLS_Leistung$E_TD$", dec(u"0.25 kW"_s) },
        { "curtain_fan_current", [](TVariante& a, TTenderValues&) { a.TLSDaten.Fan_Current = 1.1; },
            "$B_TD$TLS_Strom$E_TD$", dec(u"1.1 A"_s) },
        { "placeholder_without_markers", none, "BP_VolStr", QString() },
        { "k_factor", none, "$B_TD$ND_KFaktor$E_TD$", u"92"_s },
        { "weight", none, "$B_TD$ND_Gewicht$E_TD$", dec(u"12.5 kg"_s) },
        { "designation", none, "$B_TD$Typ$E_TD$", u"RKE 250"_s },
        { "article", none, "$B_TD$ArtNummer$E_TD$", u"K-4711"_s },
        { "company", none, "$B_TD$HS_Name$E_TD$", u"Lufttechnik GmbH"_s },
        { "company_without_variant", [](TVariante&, TTenderValues& t) { t.Var = nullptr; }, "$B_TD$HS_City$E_TD$",
            u"Stuttgart"_s },
        { "value_without_variant", [](TVariante&, TTenderValues& t) { t.Var = nullptr; }, "$B_TD$BP_VolStr$E_TD$",
            QString() },
        { "unknown", none, "$B_TD$Nichts$E_TD$", QString() },
    };
    // Every case gets a fresh variant that copies only the four shared fields, so one case's setup
    // cannot leak into the next.
    for (const Case& c : cases) {
        TVariante a(static_cast<TVarianten*>(nullptr));
        a.Bezeichnung = var.Bezeichnung;
        a.KdArtNr = var.KdArtNr;
        a.fNenndaten.KFactor = var.fNenndaten.KFactor;
        a.FanWeight = var.FanWeight;
        TTenderValues t = v;
        // The values copy is pointed at the fresh variant, since v still points at var.
        t.Var = &a;
        c.setup(a, t);
        EXPECT_EQ(TenderValue(QString::fromUtf8(c.placeholder), t), c.expected) << c.name;
    }
}

TEST_F(TenderTextTest, PointWithoutResultReadsNotReachedInsteadOfZeros)
{
    // A fixed duty the component found no point for leaves the rounded point at zero: the duty
    // placeholders give the requested airflow and pressure, the point's other results are missing
    // (no zeros, no "nicht erreicht" per value); titles, sound type and nominal data stay.
    TVariante var(static_cast<TVarianten*>(nullptr));
    var.fNenndaten.U = u"230"_s;
    TTenderValues none = baseValues(&var);
    none.OctaveType = u"IN"_s;
    none.MainLWA = u"A"_s;
    // The requested duty. Vol and dp stay 0, so no point was found for this duty.
    none.sVol = 20000;
    none.sdp = 5000;
    TTenderValues shutOff = none; // a point on the pressure axis is a result
    // Airflow 0 at 480 Pa is a point on the pressure axis; it counts as reached, so its zeros are
    // shown.
    shutOff.dp = 480;
    struct Case {
        const char* placeholder;
        QString withoutResult;
        bool missing;
        QString onPressureAxis;
    };
    const std::vector<Case> cases = {
        { "$B_TD$BP_VolStr$E_TD$", u"20000 m³/h"_s, false, u"0 m³/h"_s },
        { "$B_TD$BP_Druck$E_TD$", u"5000 Pa"_s, false, u"480 Pa"_s },
        { "$B_TD$BP_Power$E_TD$", QString(), true, u"0 KW"_s },
        { "$B_TD$BP_Wellenleistung$E_TD$", QString(), true, u"0 KW"_s },
        { "$B_TD$BP_Strom$E_TD$", QString(), true, u"0 A"_s },
        { "$B_TD$BP_Drehzahl$E_TD$", QString(), true, u"0 U/min"_s },
        { "$B_TD$BP_Schall$E_TD$", QString(), true, u"0 Lw"_s },
        { "$B_TD$BP_FMT$E_TD$", QString(), true, u"0 °C"_s },
        { "$B_TD$BP_Control$E_TD$", QString(), true, u"0 V"_s },
        { "$B_TD$BP_SchallTyp$E_TD$", u"LwA (IN,A)"_s, false, u"LwA (IN,A)"_s },
        { "$B_TD$BP_ControlTitle$E_TD$", u"Spannung [U]"_s, false, u"Spannung [U]"_s },
        { "$B_TD$ND_Spannung$E_TD$", u"230 V"_s, false, u"230 V"_s },
    };
    for (const Case& c : cases) {
        const TTenderValue got = LookUpTenderValue(QString::fromUtf8(c.placeholder), none);
        EXPECT_EQ(got.Text, c.withoutResult) << c.placeholder;
        EXPECT_EQ(got.Missing, c.missing) << c.placeholder;
        const TTenderValue reached = LookUpTenderValue(QString::fromUtf8(c.placeholder), shutOff);
        EXPECT_EQ(reached.Text, c.onPressureAxis) << c.placeholder;
        // On a reached point no value counts as missing and none as the requested duty.
        EXPECT_FALSE(reached.Missing || reached.RequestedDuty) << c.placeholder;
    }

    // The operating-point module as the text database holds it: the duty named once with the
    // word, every paragraph of a missing result gone, the text around it kept.
    const QString module = rtf({ u"Kopf"_s, u"Betriebspunkt: $B_TD$BP_VolStr$E_TD$ bei $B_TD$BP_Druck$E_TD$"_s,
        u"Leistung $B_TD$BP_Power$E_TD$ (Welle $B_TD$BP_Wellenleistung$E_TD$), Strom $B_TD$BP_Strom$E_TD$"_s,
        u"$B_TD$BP_SchallTyp$E_TD$: $B_TD$BP_Schall$E_TD$; $B_TD$BP_ControlTitle$E_TD$ $B_TD$BP_Control$E_TD$"_s,
        u"Temperatur $B_TD$BP_FMT$E_TD$"_s, u"Spannung $B_TD$ND_Spannung$E_TD$"_s });
    // Only the duty paragraph gets the word, once after its last duty value. The paragraph with
    // sound and control goes entirely, although its sound type and control title have values.
    EXPECT_EQ(assemble(module, none, true),
        lines({ u"Kopf"_s, u"Betriebspunkt: 20000 m³/h bei 5000 Pa nicht erreicht"_s, u"Spannung 230 V"_s }));

    // Where the word goes: behind the last duty placeholder of each paragraph.
    TTenderValues decimal = none;
    // A requested airflow with a fraction shows it as the other value placeholders would, with the
    // decimal separator in force.
    decimal.sVol = 4512.5;
    const struct {
        const char* name;
        QStringList paragraphs;
        const TTenderValues* values;
        QString expected;
    } words[] = {
        { "pressure_before_airflow", { u"Druck $B_TD$BP_Druck$E_TD$ bei $B_TD$BP_VolStr$E_TD$."_s }, &none,
            u"Druck 5000 Pa bei 20000 m³/h nicht erreicht."_s },
        { "airflow_alone", { u"Volumenstrom: $B_TD$BP_VolStr$E_TD$"_s }, &none,
            u"Volumenstrom: 20000 m³/h nicht erreicht"_s },
        { "each_in_a_paragraph_of_its_own",
            { u"Volumenstrom: $B_TD$BP_VolStr$E_TD$"_s, u"Druck: $B_TD$BP_Druck$E_TD$"_s }, &none,
            lines({ u"Volumenstrom: 20000 m³/h nicht erreicht"_s, u"Druck: 5000 Pa nicht erreicht"_s }) },
        { "requested_number_as_written_elsewhere", { u"$B_TD$BP_VolStr$E_TD$ / $B_TD$BP_Druck$E_TD$"_s },
            &decimal, dec(u"4512.5 m³/h / 5000 Pa nicht erreicht"_s) },
        { "reached_point_says_nothing", { u"$B_TD$BP_VolStr$E_TD$ bei $B_TD$BP_Druck$E_TD$"_s }, &shutOff,
            u"0 m³/h bei 480 Pa"_s },
    };
    // withOP is true, so the operating-point rules run.
    for (const auto& w : words)
        EXPECT_EQ(assemble(rtf(w.paragraphs), *w.values, true), w.expected) << w.name;
}

TEST_F(TenderTextTest, ValuesTheEngineDoesNotComputeLeaveTheirItemOut)
{
    // A reached point (4500 m³/h at 350 Pa): the engine computes the shaft power only for fans with
    // an IEC motor (and then no current), the medium temperature only for EC fans. A value it does
    // not compute is no 0: a paragraph that names nothing else goes with it; a 0 it computes is a
    // result and stays.
    TVariante var(static_cast<TVarianten*>(nullptr));
    TTenderValues reached = baseValues(&var);
    reached.Vol = 4500;
    reached.dp = 350;
    reached.P = 1.48;
    const QString block = rtf({ u"Leistung: $B_TD$BP_Power$E_TD$"_s, u"Welle: $B_TD$BP_Wellenleistung$E_TD$"_s,
        u"Strom: $B_TD$BP_Strom$E_TD$"_s, u"Temperatur: $B_TD$BP_FMT$E_TD$"_s, u"Ende"_s });
    // An empty optional marks a value the engine did not compute, unlike 0.0, which is a computed
    // result.
    const std::optional<double> none;
    const struct {
        const char* name;
        std::optional<double> shaft, current, temperature;
        QStringList expected;
    } cases[] = {
        { "ec_fan", none, 2.1, 45.0, { dec(u"Leistung: 1.48 KW"_s), dec(u"Strom: 2.1 A"_s), u"Temperatur: 45 °C"_s } },
        { "ac_fan", none, 2.1, none, { dec(u"Leistung: 1.48 KW"_s), dec(u"Strom: 2.1 A"_s) } },
        { "iec_fan", 1.3, none, none, { dec(u"Leistung: 1.48 KW"_s), dec(u"Welle: 1.3 KW"_s) } },
        { "computed_zeros_are_results", 0.0, 0.0, 0.0,
            { dec(u"Leistung: 1.48 KW"_s), u"Welle: 0 KW"_s, u"Strom: 0 A"_s, u"Temperatur: 0 °C"_s } },
    };
    for (const auto& c : cases) {
        TTenderValues v = reached;
        // The optionals replace the copy's values, so each case stands alone.
        v.PShaft = c.shaft;
        v.I = c.current;
        v.FMT = c.temperature;
        EXPECT_EQ(assemble(block, v, true), lines(c.expected + QStringList { u"Ende"_s })) << c.name;
    }
}

TEST_F(TenderTextTest, AMissingValueTakesOnlyTheWordsThatNameIt)
{
    // A reached point, 4500 m³/h at 350 Pa, 1.48 kW at 1380 1/min, for an AC fan (current, no
    // shaft power) and a fan with an IEC motor (shaft power, no current); a duty of 20000 m³/h at
    // 5000 Pa that no point reaches. A missing value goes with the words of its part of the
    // paragraph (between ",", ";", brackets and line ends); other values, numbers and text stay.
    TVariante var(static_cast<TVarianten*>(nullptr));
    TTenderValues ac = baseValues(&var);
    ac.Vol = 4500;
    ac.dp = 350;
    ac.P = 1.48;
    ac.N = 1380;
    // An AC fan: the shaft power is reset, so it is missing, while the current is set.
    ac.PShaft.reset();
    ac.I = 2.1;
    ac.FMT.reset();
    // The IEC fan starts as a copy of the AC fan and swaps which of the two values it has.
    TTenderValues iec = ac;
    iec.PShaft = 1.3;
    iec.I.reset();
    // No Vol or dp, only a requested duty, so every point result is missing.
    TTenderValues unreached = baseValues(&var);
    unreached.sVol = 20000;
    unreached.sdp = 5000;
    // The shaft power is in brackets and the other values are separated by commas, so each case
    // shows which separators bound a missing value's words.
    const QString oneParagraph = u"Leistung $B_TD$BP_Power$E_TD$ (Welle $B_TD$BP_Wellenleistung$E_TD$), "
                                 u"Strom $B_TD$BP_Strom$E_TD$, Drehzahl $B_TD$BP_Drehzahl$E_TD$"_s;
    const struct {
        const char* name;
        QStringList paragraphs;
        const TTenderValues* values;
        QString expected;
    } cases[] = {
        { "ac_fan_keeps_power_current_and_speed", { oneParagraph }, &ac,
            dec(u"Leistung 1.48 KW, Strom 2.1 A, Drehzahl 1380 U/min"_s) },
        { "iec_fan_keeps_its_shaft_power", { oneParagraph }, &iec,
            dec(u"Leistung 1.48 KW (Welle 1.3 KW), Drehzahl 1380 U/min"_s) },
        { "unreached_duty_stays_with_its_word",
            { u"Betriebspunkt: $B_TD$BP_VolStr$E_TD$ bei $B_TD$BP_Druck$E_TD$, Drehzahl $B_TD$BP_Drehzahl$E_TD$"_s },
            &unreached, u"Betriebspunkt: 20000 m³/h bei 5000 Pa nicht erreicht"_s },
        { "unreached_point_leaves_no_words_without_values",
            { u"Kopf"_s, oneParagraph,
                u"$B_TD$BP_SchallTyp$E_TD$: $B_TD$BP_Schall$E_TD$; $B_TD$BP_ControlTitle$E_TD$ $B_TD$BP_Control$E_TD$; "
                u"Temperatur $B_TD$BP_FMT$E_TD$"_s,
                u"Ende"_s },
            &unreached, lines({ u"Kopf"_s, u"Ende"_s }) },
        { "first_of_a_list", { u"Strom $B_TD$BP_Strom$E_TD$, Drehzahl $B_TD$BP_Drehzahl$E_TD$"_s }, &iec,
            u"Drehzahl 1380 U/min"_s },
        { "aside_at_the_start", { u"(Welle $B_TD$BP_Wellenleistung$E_TD$), Strom $B_TD$BP_Strom$E_TD$"_s }, &ac,
            dec(u"Strom 2.1 A"_s) },
        { "aside_in_a_run_of_its_own",
            { u"Leistung $B_TD$BP_Power$E_TD$ {\\i (Welle $B_TD$BP_Wellenleistung$E_TD$)}, Strom $B_TD$BP_Strom$E_TD$"_s },
            &ac, dec(u"Leistung 1.48 KW, Strom 2.1 A"_s) },
        { "a_number_keeps_the_words", { u"Strom bei 400 V $B_TD$BP_Strom$E_TD$, Drehzahl $B_TD$BP_Drehzahl$E_TD$"_s },
            &iec, u"Strom bei 400 V, Drehzahl 1380 U/min"_s },
        { "one_blank_between_the_words_left", { u"Strom $B_TD$BP_Strom$E_TD$ bei 400 V"_s }, &iec,
            u"Strom bei 400 V"_s },
        { "another_value_in_the_part_stays",
            { u"Leistung $B_TD$BP_Power$E_TD$ / Welle $B_TD$BP_Wellenleistung$E_TD$"_s }, &ac,
            dec(u"Leistung 1.48 KW / Welle"_s) },
        { "a_line_of_a_paragraph_goes_with_one_line_break",
            { u"Leistung\\tab $B_TD$BP_Power$E_TD$\\line Strom\\tab $B_TD$BP_Strom$E_TD$\\line "
              u"Drehzahl\\tab $B_TD$BP_Drehzahl$E_TD$"_s },
            &iec, dec(u"Leistung\t1.48 KW\r\nDrehzahl\t1380 U/min"_s) },
        { "the_last_line_too", { u"Drehzahl $B_TD$BP_Drehzahl$E_TD$\\line Strom $B_TD$BP_Strom$E_TD$"_s }, &iec,
            u"Drehzahl 1380 U/min"_s },
    };
    // withOP is true in every case.
    for (const auto& c : cases)
        EXPECT_EQ(assemble(rtf(c.paragraphs), *c.values, true), c.expected) << c.name;

    // In a table the value's cell stays, empty, beside the cell of its title.
    RichText table;
    ASSERT_TRUE(table.loadRtf(u"{\\rtf1\\ansi \\trowd\\cellx2000\\cellx4000\\intbl Strom\\cell "
                              u"$B_TD$BP_Strom$E_TD$\\cell\\row \\trowd\\cellx2000\\cellx4000\\intbl "
                              u"Drehzahl\\cell $B_TD$BP_Drehzahl$E_TD$\\cell\\row}"_s));
    // Runs the operating-point replacement alone on a table, without a module source or a block.
    ReplaceOperatingPointPlaceholders(table, iec);
    // Takes the first child frame that is a table; a frame that is not a table leaves grid null.
    QTextTable* grid = nullptr;
    for (QTextFrame* frame : table.document().rootFrame()->childFrames())
        if (!grid)
            grid = qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->rows(), 2);
    ASSERT_EQ(grid->columns(), 2);
    // Reads the first block of a cell, enough for one-line cells.
    const auto cell
        = [grid](int row, int column) { return grid->cellAt(row, column).firstCursorPosition().block().text(); };
    EXPECT_EQ(cell(0, 0), u"Strom"_s);
    // The IEC fan has no current, so the cell is emptied rather than removed, and the grid keeps
    // its two by two shape.
    EXPECT_EQ(cell(0, 1), QString());
    EXPECT_EQ(cell(1, 0), u"Drehzahl"_s);
    EXPECT_EQ(cell(1, 1), u"1380 U/min"_s);
}

TEST_F(TenderTextTest, OperatingPointPartOnlyWhenThePointIsFixed)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    TTenderValues v = baseValues(&var);
    v.Vol = 1250;
    // An unknown value placeholder becomes empty and leaves its brackets: "Wert []".
    const QString block = rtf({ u"Kopf"_s, u"$B$Betriebspunktdaten$E$"_s, u"Wert [$B_TD$Nichts$E_TD$]"_s });
    EXPECT_EQ(assemble(block, v, true), lines({ u"Kopf"_s, u"Betriebspunkt: 1250 m³/h"_s, u"Wert []"_s }));
    // Without a fixed point the module's paragraph stays, empty, so three lines remain.
    EXPECT_EQ(assemble(block, v, false), lines({ u"Kopf"_s, QString(), u"Wert []"_s }));
}

TEST_F(TenderTextTest, WithoutVariantOnlyTheCompanyIsFilled)
{
    const QString text = assemble(rtf({ u"Firma $B_TD$HS_Name$E_TD$, $B_TD$HS_City$E_TD$"_s, u"$B$ND_Spannung$E$"_s,
                                      u"Typ [$B_TD$Typ$E_TD$]"_s }),
        baseValues(nullptr));
    // Without a variant the nominal-data module is left verbatim and the type is empty; only the
    // company placeholder is filled.
    EXPECT_EQ(text, lines({ u"Firma Lufttechnik GmbH, Stuttgart"_s, u"$B$ND_Spannung$E$"_s, u"Typ []"_s }));
}

TEST_F(TenderTextTest, AccessoryTextsFollowWithTheirValues)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    TAccessoryList& accs = var.Accessories();
    TAccessory* a = accs.AddItem();
    a->AText = u"AT_A"_s;
    // A quantity of 0 keeps the accessory in the list but leaves its text out.
    a->SetAnzahl(0);
    TAccessory* b = accs.AddItem();
    b->AText = u"AT_B"_s;
    b->Bezeichnung = u"Klappe"_s;
    b->KdArtNo = u"K-1"_s;
    b->Height = 200;
    // Weight is 0 and AddBlocks carries "Gewicht=3", so the weight line reads 3. "Typ=XY" gives XY
    // rather than the designation "Klappe".
    b->Weight = 0;
    b->AddBlocks = u"Typ=XY,Gewicht=3"_s;
    b->SetAnzahl(2);
    TAccessory* c = accs.AddItem(); // ordered, but without a text key
    c->SetAnzahl(1);

    const std::map<QString, QString> texts = {
        { u"AT_A"_s, rtf({ u"Zubehör A"_s }) },
        { u"AT_B"_s,
            rtf({ u"$B_AD$Typ$E_AD$ Art. $B_AD$ArtNummer$E_AD$"_s, u"Höhe $B_AD$Hoehe$E_AD$"_s,
                u"Gewicht $B_AD$Gewicht$E_AD$"_s, u"Tiefe $B_AD$Tiefe$E_AD$"_s }) },
    };
    // The source ignores the language and gives an empty text for any unknown key, as for the
    // accessory with no key.
    const TenderTextSource source = [&texts](const QString& key, int) {
        const auto it = texts.find(key);
        return it == texts.end() ? QString() : it->second;
    };
    const QString block = rtf({ u"Ventilator"_s });
    const QStringList accB = { u"XY Art. K-1"_s, u"Höhe 200"_s, u"Gewicht 3"_s }; // no depth: its line goes
    EXPECT_EQ(assemble(block, baseValues(&var), false, source), lines(QStringList { u"Ventilator"_s } + accB));

    // Raising the quantity of the first accessory adds its text at once, in list order.
    a->SetAnzahl(1);
    // Accessory A was added first, so its text comes before B's.
    EXPECT_EQ(assemble(block, baseValues(&var), false, source),
        lines(QStringList { u"Ventilator"_s, u"Zubehör A"_s } + accB));
}

TEST_F(TenderTextTest, AccessoryTextsUseThePlainRulesAndTheirOwnParagraphFormat)
{
    TVariante var(static_cast<TVarianten*>(nullptr));
    TAccessory* acc = var.Accessories().AddItem();
    acc->AText = u"AT_ACC"_s;
    acc->KdArtNo = u"K-7"_s;
    acc->SetAnzahl(1);
    // The accessory's text names modules that the operating-point rules would keep ("$B$ND_")
    // or delete ("$B$Betriebspunktdaten" without a fixed point); its text has neither.
    const QString accText = rtf({ u"Art. $B_AD$ArtNummer$E_AD$"_s, u"$B$ND_Spannung$E$"_s,
        u"$B$Betriebspunktdaten$E$"_s, u"$B$NZ_PRINT_1$E$ nur im Druck"_s });
    // Modules are replaced, but their value placeholders stay raw, since no operating-point rules
    // run. The ND and Betriebspunktdaten module paragraphs are kept, and the NZ_PRINT paragraph
    // goes.
    const QStringList expectedAcc
        = { u"Art. K-7"_s, u"Spannung: $B_TD$ND_Spannung$E_TD$"_s, u"Betriebspunkt: $B_TD$BP_VolStr$E_TD$"_s };
    // Only AT_ACC has a text; any other key gives an empty string.
    const TenderTextSource texts = [&accText](const QString& key, int) { return key == u"AT_ACC"_s ? accText : QString(); };

    // As saved from its download panel.
    RichText saved;
    // Loads the accessory's text alone, as for saving; it has to give the same lines as in the
    // preview.
    LoadAccessoryTenderText(saved, accText, *acc, kDE, modulesOf(nominalModules()));
    EXPECT_EQ(saved.plainText(), lines(expectedAcc));

    // In the preview after a variant text whose last paragraph is centred: the accessory's
    // paragraphs keep their own (left) alignment.
    RichText preview;
    AssembleTenderText(preview, blockOf(u"{\\rtf1 Ventilator\\par\\qc Mitte\\par}"_s), false, baseValues(&var), kDE,
        modulesOf(nominalModules()), texts);
    EXPECT_EQ(preview.plainText(), lines(QStringList { u"Ventilator"_s, u"Mitte"_s } + expectedAcc));
    // Two variant paragraphs plus three accessory paragraphs.
    ASSERT_EQ(preview.paragraphCount(), 5);
    // Only the second paragraph carries \qc; the three accessory paragraphs must not take over its
    // centring.
    const Qt::Alignment expected[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(preview.paragraphFormat(i).alignment() & Qt::AlignHorizontal_Mask, expected[i]) << "paragraph " << i;
}

TEST(TenderTextFiles, ProposedNameIsAPlainFileName)
{
    // Slash, backslash, colon and tab each become an underscore, and "../x" becomes "_x". A name
    // with nothing usable left, like " .. " or an empty name, falls back to "Ausschreibungstext".
    const struct {
        QString designation, extension, expected;
    } cases[] = {
        { u"RKE 250/1"_s, u".doc"_s, u"RKE 250_1.doc"_s },
        { u"a\\b:c"_s, u".txt"_s, u"a_b_c.txt"_s },
        { u"Tab\tName"_s, u".doc"_s, u"Tab_Name.doc"_s },
        { u"../x"_s, u".doc"_s, u"_x.doc"_s },
        { u" .. "_s, u".doc"_s, u"Ausschreibungstext.doc"_s },
        { QString(), u".txt"_s, u"Ausschreibungstext.txt"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedTenderFileName(c.designation, c.extension), c.expected) << c.designation.toStdString();

    // A different extension is replaced and a missing one is added. One that differs only in case
    // is kept. A dot in a folder name is not taken as an extension.
    const struct {
        QString chosen, extension, expected;
    } ext[] = {
        { u"/tmp/x.txt"_s, u".doc"_s, u"/tmp/x.doc"_s },
        { u"/tmp/x"_s, u".doc"_s, u"/tmp/x.doc"_s },
        { u"/tmp/x.DOC"_s, u".doc"_s, u"/tmp/x.DOC"_s },
        { u"/tmp/a.b/c"_s, u".txt"_s, u"/tmp/a.b/c.txt"_s },
    };
    for (const auto& c : ext)
        EXPECT_EQ(WithTenderExtension(c.chosen, c.extension), c.expected) << c.chosen.toStdString();
}

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of the test crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TenderTextFiles, PlainTextWrappedAtTheLineLengthAlsoForDoc)
{
    RichText editor;
    ASSERT_TRUE(editor.loadRtf(
        rtf({ u"Das Geh\\'e4use besteht aus verzinktem Stahlblech und ist pulverbeschichtet."_s, u"Ende"_s })));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Wrapped at 40: the last blank within the first 40 characters ends the first line.
    const QByteArray wrapped = QByteArray("\xEF\xBB\xBF")
        + u"Das Gehäuse besteht aus verzinktem\r\nStahlblech und ist pulverbeschichtet.\r\nEnde\r\n"_s.toUtf8();
    QString error;
    const QString doc = dir.filePath(u"t.doc"_s);
    // A line length of 40 makes even this .doc a wrapped plain text. "Das Gehäuse besteht aus
    // verzinktem" is 34 characters, adding " Stahlblech" would reach 45, and the 37-character rest
    // fits on one line.
    ASSERT_TRUE(SaveTenderText(editor, doc, true, 40, &error)) << error.toStdString();
    EXPECT_EQ(readAll(doc), wrapped);

    // Without a line length a ".txt" keeps each paragraph on one line.
    const QString txt = dir.filePath(u"t.txt"_s);
    // A line length of 0 and the other flag: no wrapping.
    ASSERT_TRUE(SaveTenderText(editor, txt, false, 0, &error)) << error.toStdString();
    EXPECT_EQ(readAll(txt),
        QByteArray("\xEF\xBB\xBF")
            + u"Das Gehäuse besteht aus verzinktem Stahlblech und ist pulverbeschichtet.\r\nEnde\r\n"_s.toUtf8());

    // A folder that does not exist: an error and no file.
    const QString missing = dir.filePath(u"nicht/da.txt"_s);
    // The save must fail, report an error and leave no file behind.
    EXPECT_FALSE(SaveTenderText(editor, missing, false, 0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

// Uses the system interpreter when it is present; otherwise it leaves the lookup to PATH.
QString python()
{
    return QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

TEST(TenderTextFiles, DocWithoutLineLengthIsAWordDocumentWithTheText)
{
    QProcess probe;
    probe.start(python(), { u"-c"_s, u"import docx"_s });
    // The check needs the docx module for python, so the test is skipped rather than failed when
    // it cannot be imported.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-docx is not installed (apt-get install python3-docx)";

    RichText editor;
    TVariante var(static_cast<TVarianten*>(nullptr));
    var.fNenndaten.U = u"230"_s;
    // Assembled directly, with the bold run, the company placeholder and the voltage module, so
    // the Word file has to carry the replaced text.
    AssembleTenderText(editor,
        blockOf(rtf({ u"{\\b Radialventilator} $B_TD$HS_Name$E_TD$"_s, u"$B$ND_Spannung$E$"_s })), false,
        baseValues(&var), kDE, modulesOf(nominalModules()), {});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Ausschreibung.doc"_s);
    QString error;
    // The same flag as in the wrapped case, but with a line length of 0 the .doc becomes a Word
    // document.
    ASSERT_TRUE(SaveTenderText(editor, path, true, 0, &error)) << error.toStdString();
    EXPECT_TRUE(readAll(path).startsWith("PK")); // a zip package, not plain text

    QProcess p;
    // The script prints the document's paragraphs joined by "\n", which is why the expected text
    // uses "\n" and not CR LF.
    p.start(python(),
        { u"-c"_s,
            u"import sys, docx\n"
            u"d = docx.Document(sys.argv[1])\n"
            u"sys.stdout.buffer.write('\\n'.join(p.text for p in d.paragraphs).encode('utf-8'))\n"_s,
            path });
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The bold run's text keeps its words, and the voltage module is filled from the variant.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), u"Radialventilator Lufttechnik GmbH\nSpannung: 230 V"_s);
}

} // namespace
