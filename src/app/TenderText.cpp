// Building the tender text: the values of the variant and the operating point, the nominal-data
// modules, the value and accessory placeholders filled in, the tender texts read from the text
// database, and the proposed file name and saving as text or DOCX.
#include "app/TenderText.h"

#include "app/AuxiliaryKFX.h"
#include "app/PIPreview.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/richtext/DocxWriter.h"
#include "texts/TenderBlocks.h"
#include "texts/TextTables.h"

#include <QFileInfo>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;
using fs::richtext::RichText;

namespace {

// The marker pairs that CollectPlaceholders is given: nominal-data modules run from kNDBegin to
// kModuleEnd, value placeholders from kTDBegin to kTDEnd, and accessory placeholders from kADBegin
// to kADEnd. A whole placeholder is looked up with its markers, while TenderValue and
// AccessoryValue only compare the name between them.
const QString kNDBegin = u"$B$ND"_s;
const QString kModuleEnd = u"$E$"_s;
const QString kTDBegin = u"$B_TD$"_s;
const QString kTDEnd = u"$E_TD$"_s;
const QString kADBegin = u"$B_AD$"_s;
const QString kADEnd = u"$E_AD$"_s;

QString num(double x)
{
    return fs::floatToStr(x);
}

QString T(const QString& text)
{
    return TranslateText(text);
}

/// "a / b" when both are above 0, the one above 0 when only one is, else empty.
QString pair(double a, double b)
{
    // When both values are 0 the result is empty, but the ND_ callers still append a blank and a
    // unit, so such a value placeholder is filled with the unit alone and is not removed.
    if (a > 0 && b > 0)
        return num(a) + u" / "_s + num(b);
    if (a > 0)
        return num(a);
    if (b > 0)
        return num(b);
    return {};
}

/// kW for fans without IEC motor or with a metric one, BHP for a motor rated in hp.
QString powerUnit(const TVariante& v)
{
    if (v.fMotordaten.ID < 1 || v.fMotordaten.PwrSystem == puKW)
        return T(u"KW"_s);
    return T(u"BHP"_s);
}

bool controlInHz(TControlType t)
{
    return t == ctFrequenz || t == ctFUFreq;
}

QString controlTitle(TControlType t)
{
    // Both ctUnknown and ctVoltage leave the switch and get the voltage title, just as any value
    // not listed would.
    switch (t) {
    case ctConVolt:
        return T(u"Steuerspannung [Uc]"_s);
    case ctFrequenz:
        return T(u"Frequenz [f]"_s);
    case ctFUFreq:
        return T(u"FU - Frequenz [fFU]"_s);
    case ctUnknown:
    case ctVoltage:
        break;
    }
    return T(u"Spannung [U]"_s);
}

/// The name of the air-curtain step placeholders, in the order the step module numbers them.
const QStringList& stepNames()
{
    // Built once, on the first call. TenderStepValue tests the names in this order, and
    // numberedStepModule numbers each one of them.
    static const QStringList names = { u"TLS_Step"_s, u"TLS_Volstrom"_s, u"TLS_Schalldruck"_s, u"TLS_Leistungen"_s,
        u"TLS_DataSet1"_s, u"TLS_DataSet2"_s, u"TLS_DataSet3"_s };
    return names;
}

/// The module with "_n" appended to the first occurrence (any case) of each step name.
QString numberedStepModule(QString module, int n)
{
    // For example, with n = 2, "$B_TD$TLS_Step$E_TD$" becomes "$B_TD$TLS_Step_2$E_TD$", which is
    // the form TenderStepValue parses. A second occurrence of the same name in the module stays
    // unnumbered. Each later search runs on the text the earlier insertions have already changed.
    const QString suffix = u"_"_s + QString::number(n);
    for (const QString& name : stepNames()) {
        const qsizetype at = module.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            module.insert(at + name.size(), suffix);
    }
    return module;
}

/// Deletes the text run that holds the found placeholder; a paragraph that consists of that run
/// alone goes with it, so that a missing value leaves no empty line.
void deleteItem(RichText& editor)
{
    // Counts the text fragments of the block the caret is in. Only a block with exactly one
    // fragment is removed whole; an empty block, with no fragments, goes through deleteCurrentRun.
    const QTextBlock block = editor.cursor().block();
    int runs = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        ++runs;
    if (runs == 1)
        editor.deleteCurrentParagraph();
    else
        editor.deleteCurrentRun();
}

} // namespace

TTenderValues TenderValuesOf(TKesvan& Kesvan, const TVariante* Var, const TAppData& App)
{
    // The units and the address come only from the application data. OperatingPointValuesOf leaves
    // them default, so with its result the company placeholders and the unit texts come out empty.
    TTenderValues v = OperatingPointValuesOf(Kesvan, Var);
    v.VolumeUnitText = App.VolumeUnitText;
    v.PressureUnitText = App.PressureUnitText;
    v.SoundUnitText = App.SoundUnitText;
    v.SoundPowerSymbol = App.SoundPowerSymbol;
    v.Address = App.Settings.Address;
    return v;
}

TTenderValues OperatingPointValuesOf(TKesvan& Kesvan, const TVariante* Var)
{
    TTenderValues v;
    v.Var = Var;
    // Every value is read from the main operating point and the nominal data of Kesvan. Var is
    // only stored and may be null, and TenderValue checks for that.
    const TOperatingPoint& op = Kesvan.rMainOP();
    v.Vol = op.Vol;
    v.dp = op.dp;
    v.P = op.P;
    v.PShaft = op.PShaft;
    v.I = op.I;
    v.N = op.N;
    v.Lw = op.Lw;
    v.Control = op.Control;
    v.FMT = op.FMT;
    v.NoiseSystem = Kesvan.NoiseSystem();
    v.OctaveType = Kesvan.MainOct().Typ;
    v.MainLWA = Kesvan.MainLWA();
    v.ControlTyp = Kesvan.NennDaten().ControlTyp;
    return v;
}

// Each row pairs a complete placeholder, markers included, with whether the variant has the data
// its module shows. For example, Abmessungen needs all three dimensions above 0, so Laenge 500,
// Breite 400 and Hoehe 0 give false. An unknown placeholder also gives false, and
// ReplaceNominalPlaceholders then removes it.
bool NominalModuleApplies(const QString& Placeholder, const TVariante& Var)
{
    const TNominalData& nd = Var.fNenndaten;
    const TTLSData& tls = Var.TLSDaten;
    const struct {
        const char16_t* key;
        bool applies;
    } table[] = {
        { u"$B$ND_Abmessungen$E$", Var.Laenge > 0 && Var.Breite > 0 && Var.Hoehe > 0 },
        { u"$B$ND_Drehzahl$E$", nd.N1 > 0 || nd.N2 > 0 },
        // The permissible-temperature module goes in when a temperature is missing for a mode.
        { u"$B$ND_FMT$E$", nd.FMT1 <= 0 || nd.FMT2 <= 0 },
        { u"$B$ND_Frequenz$E$", !nd.f.isEmpty() },
        { u"$B$ND_Gewicht$E$", Var.FanWeight > 0 },
        { u"$B$ND_EffClass$E$", !nd.EffClass.isEmpty() },
        { u"$B$ND_KFaktor$E$", nd.KFactor > 0 },
        { u"$B$ND_Leistung$E$", nd.P1 > 0 || nd.P2 > 0 },
        { u"$B$ND_Schutzart$E$", !nd.IP.isEmpty() },
        { u"$B$ND_Spannung$E$", !nd.U.isEmpty() },
        { u"$B$ND_Strom$E$", nd.I1 > 0 || nd.I2 > 0 },
        { u"$B$ND_TLS_AnsaugTemp$E$", !tls.InletTemp.isEmpty() },
        { u"$B$ND_TLS_Frequenz$E$", !tls.Frequency.isEmpty() },
        { u"$B$ND_TLS_Leistung$E$", tls.Fan_Power > 0 },
        { u"$B$ND_TLS_RegAnschluss$E$", !tls.Heat_Conn.isEmpty() },
        { u"$B$ND_TLS_RuecklaufTemp$E$", !tls.RetTemp.isEmpty() },
        { u"$B$ND_TLS_Spannung$E$", !tls.Voltage.isEmpty() },
        { u"$B$ND_TLS_Strom$E$", tls.Fan_Current > 0 },
        { u"$B$ND_TLS_VorlaufTemp$E$", !tls.PreTemp.isEmpty() },
    };
    // A linear search over a table that is rebuilt on every call.
    for (const auto& row : table)
        if (Placeholder == QString::fromUtf16(row.key))
            return row.applies;
    return false;
}

// With a null Var, every nominal placeholder stays in the text as it is.
void ReplaceNominalPlaceholders(RichText& Editor, const TVariante* Var, int Lang, const ModuleSource& Modules)
{
    QStringList list;
    CollectPlaceholders(Editor.plainText(), kNDBegin, kModuleEnd, list);
    for (const QString& placeholder : list) {
        // Each search starts again from the top, because earlier replacements have shifted the
        // text and moved the caret.
        Editor.moveToStart();
        if (!Var || !Editor.find(placeholder))
            continue;
        // Any placeholder that starts with these 16 characters is a step module. The module is
        // fetched once and inserted once for each air-curtain step, numbered 1 to count, so three
        // steps give copies numbered _1, _2 and _3. With no module or no steps, the selected
        // placeholder is left untouched.
        if (placeholder.left(16) == u"$B$ND_TLS_Stufen"_s) {
            const QString module = Modules ? Modules(placeholder, Lang) : QString();
            const TTLSSteps& steps = Var->TLSDaten.TSteps;
            if (module.isEmpty() || steps.empty())
                continue; // the placeholder stays
            const int count = int(steps.size());
            for (int n = 1; n <= count; ++n) {
                const QString copy = numberedStepModule(module, n);
                const QString stripped = StripTrailingPar(copy);
                // The first copy replaces the selected placeholder; the caret then stands behind
                // each inserted copy. Every copy but the last keeps the paragraph mark it ends
                // with, so each step is a paragraph of its own.
                Editor.insertRtf(stripped);
                // A line break is only inserted when StripTrailingPar actually removed something.
                // Without a trailing paragraph mark in the module, the copies follow one another
                // in the same paragraph.
                if (n < count && stripped != copy)
                    Editor.insertText(u"\r\n"_s);
            }
            continue;
        }
        // NominalModuleApplies is tested before the source is called, so the source is never asked
        // for a module whose data are missing. The trailing paragraph mark is stripped so that
        // inserting the module adds no extra paragraph.
        QString module;
        if (NominalModuleApplies(placeholder, *Var) && Modules)
            module = StripTrailingPar(Modules(placeholder, Lang));
        // A module that is missing, or that insertRtf fails to insert, removes the placeholder's
        // run, and its paragraph too when the run stood alone.
        if (module.isEmpty() || !Editor.insertRtf(module))
            deleteItem(Editor);
    }
}

// Parses "$B_TD$<name>_<n>$E_TD$". For "$B_TD$TLS_Volstrom_2$E_TD$", from = 6 + 12 + 1 = 19, the
// digits read "2", and the result is the second step's airflow in m³/h. IsStep is true for any
// step name, even when the value comes out empty.
QString TenderStepValue(const QString& Placeholder, const TVariante& Var, const TTenderValues& Values, bool& IsStep)
{
    IsStep = false;
    QString name;
    for (const QString& n : stepNames())
        if (Placeholder.startsWith(kTDBegin + n + u"_"_s)) {
            name = n;
            break;
        }
    if (name.isEmpty())
        return {};
    IsStep = true;
    const qsizetype from = kTDBegin.size() + name.size() + 1;
    const qsizetype end = Placeholder.indexOf(kTDEnd, from);
    bool ok = false;
    const int n = Placeholder.mid(from, end < 0 ? -1 : end - from).toInt(&ok);
    const TTLSData& tls = Var.TLSDaten;
    // A number that does not parse, is below 1, or is above the step count gives an empty value,
    // which the caller removes.
    if (!ok || n < 1 || n > int(tls.TSteps.size()))
        return {};
    const TTLSStep& s = tls.TSteps[size_t(n - 1)];
    if (name == u"TLS_Step"_s)
        return QString::number(s.Step);
    if (name == u"TLS_Volstrom"_s)
        return num(s.Airflow) + u" m³/h"_s;
    if (name == u"TLS_Schalldruck"_s)
        return num(s.Noise) + u" "_s + Values.SoundUnitText;
    if (name == u"TLS_Leistungen"_s)
        return s.HeatPower + u" kW"_s;
    // The last character of the name picks the data set, and anything other than 1 or 2 takes
    // DataSet3. DataType 1 gives every set in °C and turns "-" into no value. DataType 2 gives °C,
    // l/h or Pa by set. Any other DataType gives nothing.
    const int set = name.right(1).toInt(); // TLS_DataSet1 … 3
    const QString& data = set == 1 ? s.DataSet1 : set == 2 ? s.DataSet2 : s.DataSet3;
    if (tls.DataType == 1)
        return data == u"-"_s ? QString() : data + u" °C"_s;
    if (tls.DataType == 2)
        return data + (set == 1 ? u" °C"_s : set == 2 ? u" l/h"_s : u" Pa"_s);
    return {};
}

QString TenderValue(const QString& Placeholder, const TTenderValues& Values)
{
    // A placeholder that lacks either marker gets an empty name, which matches nothing and so
    // yields an empty value.
    const QString name = Placeholder.startsWith(kTDBegin) && Placeholder.endsWith(kTDEnd)
        ? Placeholder.mid(kTDBegin.size(), Placeholder.size() - kTDBegin.size() - kTDEnd.size())
        : QString();
    const TAddress& a = Values.Address;
    const struct {
        const char16_t* key;
        const QString* value;
    } company[] = { { u"HS_Name", &a.Firma }, { u"HS_Street", &a.Strasse }, { u"HS_HouseNo", &a.HausNummer },
        { u"HS_Land", &a.LandCode }, { u"HS_ZIP", &a.PLZ }, { u"HS_City", &a.Stadt }, { u"HS_Webside", &a.Web } };
    // The company address is answered before the variant check, so it is filled even when there is
    // no variant.
    for (const auto& c : company)
        if (name == QString::fromUtf16(c.key))
            return *c.value;
    // Every name below needs a variant. Without one, the value is empty and the caller deletes the
    // placeholder text.
    if (!Values.Var)
        return {};
    const TVariante& v = *Values.Var;
    const TNominalData& nd = v.fNenndaten;
    const TTLSData& tls = v.TLSDaten;
    const QString sp = u" "_s;
    if (name == u"BP_VolStr"_s)
        return num(Values.Vol) + sp + Values.VolumeUnitText;
    if (name == u"BP_Druck"_s)
        return num(Values.dp) + sp + Values.PressureUnitText;
    if (name == u"BP_Power"_s)
        return num(Values.P) + sp + T(u"KW"_s);
    if (name == u"BP_Wellenleistung"_s)
        return num(Values.PShaft) + sp + powerUnit(v);
    if (name == u"BP_Strom"_s)
        return num(Values.I) + sp + T(u"A"_s);
    if (name == u"BP_Drehzahl"_s)
        return num(Values.N) + sp + T(u"U/min"_s);
    if (name == u"BP_Schall"_s)
        return num(Values.Lw) + sp + T(Values.NoiseSystem == nps_AW ? u"Lw(A)"_s : u"Lw"_s);
    if (name == u"BP_SchallTyp"_s)
        return Values.SoundPowerSymbol + u" ("_s + Values.OctaveType + u","_s + Values.MainLWA + u")"_s;
    if (name == u"BP_FMT"_s)
        return num(Values.FMT) + sp + T(u"°C"_s);
    if (name == u"BP_ControlTitle"_s)
        return controlTitle(Values.ControlTyp);
    if (name == u"BP_Control"_s)
        return num(Values.Control) + sp + T(controlInHz(Values.ControlTyp) ? u"Hz"_s : u"V"_s);
    if (name == u"ND_Spannung"_s)
        return nd.U + sp + T(u"V"_s);
    if (name == u"ND_Frequenz"_s)
        return nd.f + sp + T(u"Hz"_s);
    if (name == u"ND_Leistung"_s)
        return pair(nd.P1, nd.P2) + sp + powerUnit(v);
    if (name == u"ND_Strom"_s)
        return pair(nd.I1, nd.I2) + sp + T(u"A"_s);
    if (name == u"ND_Drehzahl"_s)
        return pair(nd.N1, nd.N2) + sp + T(u"U/min"_s);
    if (name == u"ND_FMT"_s)
        return pair(nd.FMT1, nd.FMT2) + sp + T(u"°C"_s);
    if (name == u"ND_IP"_s)
        return nd.IP;
    if (name == u"ND_EffClass"_s)
        return nd.EffClass;
    if (name == u"ND_KFaktor"_s)
        return num(nd.KFactor);
    if (name == u"ND_Gewicht"_s)
        return num(v.FanWeight) + sp + T(u"kg"_s);
    // The outer dimensions, in millimetres.
    const struct {
        const char16_t* key;
        double value;
    } dimensions[] = { { u"ABLänge", v.Laenge }, { u"ABBreite", v.Breite }, { u"ABHöhe", v.Hoehe } };
    for (const auto& d : dimensions)
        if (name == QStringView(d.key))
            return num(d.value) + sp + T(u"mm"_s);
    // The air curtain's data held as texts, each followed by its unit.
    const struct {
        const char16_t* key;
        const QString* value;
        // A text value gets its unit even when it is empty, so an empty InletTemp gives " °C" and
        // is inserted rather than removed. TLS_Anschluss has no unit.
        const char16_t* unit;
    } heating[] = { { u"TLS_AnsaugTemp", &tls.InletTemp, u" °C" }, { u"TLS_Ruecklauf", &tls.RetTemp, u" °C" },
        { u"TLS_Vorlauf", &tls.PreTemp, u" °C" }, { u"TLS_Frequenz", &tls.Frequency, u" Hz" },
        { u"TLS_Anschluss", &tls.Heat_Conn, u"" }, { u"TLS_Spannung", &tls.Voltage, u" V" } };
    for (const auto& h : heating)
        if (name == QStringView(h.key))
            return *h.value + QString::fromUtf16(h.unit);
    if (name == u"TLS_Leistung"_s)
        return num(tls.Fan_Power) + u" kW"_s;
    if (name == u"TLS_Strom"_s)
        return num(tls.Fan_Current) + u" A"_s;
    if (name == u"Typ"_s)
        return v.Bezeichnung;
    if (name == u"ArtNummer"_s)
        return v.KdArtNr;
    // Any name not listed here gives an empty value.
    return {};
}

// Step placeholders are handled first, and only when a variant exists. An empty step value removes
// the whole run, or its paragraph, through deleteItem. An empty plain value only deletes the
// selected placeholder text, so the rest of its line stays.
void ReplaceOperatingPointPlaceholders(RichText& Editor, const TTenderValues& Values)
{
    QStringList list;
    CollectPlaceholders(Editor.plainText(), kTDBegin, kTDEnd, list);
    for (const QString& placeholder : list) {
        Editor.moveToStart();
        if (Values.Var) {
            bool isStep = false;
            const QString step = TenderStepValue(placeholder, *Values.Var, Values, isStep);
            if (isStep) {
                if (Editor.find(placeholder)) {
                    if (step.isEmpty())
                        deleteItem(Editor);
                    else
                        Editor.insertText(step);
                }
                // A step placeholder never falls through to TenderValue, even when it is not found
                // in the text.
                continue;
            }
        }
        const QString value = TenderValue(placeholder, Values);
        if (!Editor.find(placeholder))
            continue;
        if (value.isEmpty())
            Editor.deleteSelection();
        else
            Editor.insertText(value);
    }
}

// The fixed fields are read first, then AddBlocks may replace them. For example, AddBlocks
// "Hoehe=350,Note=x" with Name "hoehe" gives "350". The key comparison ignores case but not
// blanks, so " Hoehe=350" does not match. A key must have at least one character, and the first
// matching pair ends the search.
QString AccessoryValue(const QString& Name, const TAccessory& Acc)
{
    QString value;
    if (Name == u"Typ"_s)
        value = Acc.Bezeichnung;
    else if (Name == u"KurzTyp"_s)
        value = Acc.ShortCut;
    else if (Name == u"ArtNummer"_s)
        value = Acc.KdArtNo;
    else if (Name == u"Hoehe"_s)
        value = FloatToTextOrEmpty(false, Acc.Height);
    else if (Name == u"Breite"_s)
        value = FloatToTextOrEmpty(false, Acc.Width);
    else if (Name == u"Tiefe"_s)
        value = FloatToTextOrEmpty(false, Acc.Depth);
    else if (Name == u"Gewicht"_s)
        value = FloatToTextOrEmpty(false, Acc.Weight);
    // A pair of the additional blocks with that name has the last word (a comma always separates).
    for (const QString& item : Acc.AddBlocks.split(u',')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0 && item.left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            value = item.mid(eq + 1);
            break;
        }
    }
    return value;
}

void FillAccessoryPlaceholders(RichText& Editor, const TAccessory& Acc)
{
    QStringList list;
    CollectPlaceholders(Editor.plainText(), kADBegin, kADEnd, list);
    for (const QString& placeholder : list) {
        Editor.moveToStart();
        if (placeholder.isEmpty())
            continue;
        // The name is the text between the accessory markers and is passed to AccessoryValue.
        const QString name = placeholder.mid(kADBegin.size(), placeholder.size() - kADBegin.size() - kADEnd.size());
        const QString value = AccessoryValue(name, Acc);
        if (!Editor.find(placeholder))
            continue;
        // As with the step values, an empty value removes the run, or the paragraph when the run
        // stood alone.
        if (value.isEmpty())
            deleteItem(Editor);
        else
            Editor.insertText(value);
    }
}

void LoadAccessoryTenderText(
    RichText& Editor, const QString& Text, const TAccessory& Acc, int Lang, const ModuleSource& Modules)
{
    // The accessory placeholders are filled last, on the text that loading and the line-break step
    // leave behind.
    LoadRTFWithTextModules(Editor, Text, Lang, false, Modules);
    ApplyLineBreakPlaceholders(Editor, ntProg);
    FillAccessoryPlaceholders(Editor, Acc);
}

TenderTextSource tenderTextsFromConnection(TADOConnection* Connection)
{
    // Only the pointer is captured, so the connection must outlive the returned function.
    return [Connection](const QString& Key, int Lang) { return ReadTenderText(Connection, Key, Lang); };
}

void CompleteTenderText(
    RichText& Editor, const TTenderValues& Values, int Lang, const ModuleSource& Modules, const TenderTextSource& Texts)
{
    // The nominal modules come first because the step modules they insert bring in value
    // placeholders, and the next call fills those.
    ReplaceNominalPlaceholders(Editor, Values.Var, Lang, Modules);
    ReplaceOperatingPointPlaceholders(Editor, Values);
    if (Values.Var && Values.Var->fAccessories) {
        const TAccessoryList& accs = *Values.Var->fAccessories;
        for (int i = 0; i < accs.Count(); ++i) {
            const TAccessory* acc = accs.GetItem(i);
            // An accessory is skipped when it is missing, its quantity is 0 or less, or it has no
            // text key.
            if (!acc || acc->Anzahl() <= 0 || acc->AText.isEmpty())
                continue;
            RichText temp;
            // Each accessory text is built in an editor of its own, so its placeholders are filled
            // from that accessory alone before the text is appended. Without a text source, an
            // empty text is loaded.
            LoadAccessoryTenderText(temp, Texts ? Texts(acc->AText, Lang) : QString(), *acc, Lang, Modules);
            // Accessory texts follow the variant's text, each in a paragraph of its own; that
            // paragraph takes the accessory text's format, not the one of the paragraph before.
            Editor.cursor().movePosition(QTextCursor::End);
            Editor.insertText(u"\r\n"_s);
            Editor.cursor().setBlockFormat(temp.paragraphFormat(0));
            Editor.insertDocument(temp.document());
        }
    }
    // Leaves the caret at the start of the finished text.
    Editor.moveToStart();
}

void AssembleTenderText(RichText& Editor, const TBlock& Block, bool WithOP, const TTenderValues& Values, int Lang,
    const ModuleSource& Modules, const TenderTextSource& Texts)
{
    // Loads the block's text, with or without the operating point as WithOP says, and then fills
    // it exactly as CompleteTenderText does.
    LoadBlockText(Editor, WithOP, Block, Lang, ntProg, Modules);
    CompleteTenderText(Editor, Values, Lang, Modules, Texts);
}

QString ProposedTenderFileName(const QString& Bezeichnung, const QString& Extension)
{
    QString name;
    name.reserve(Bezeichnung.size());
    // Slashes, backslashes, colons and control characters each become "_". For example, "KV
    // 400/2:E" becomes "KV 400_2_E".
    for (const QChar c : Bezeichnung) {
        const bool bad = c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control;
        name += bad ? u'_' : c;
    }
    // No name of only dots or blanks, no hidden file, no trailing dot before the extension.
    qsizetype first = 0, last = name.size();
    while (first < last && (name[first] == u' ' || name[first] == u'.'))
        ++first;
    while (last > first && (name[last - 1] == u' ' || name[last - 1] == u'.'))
        --last;
    name = name.mid(first, last - first);
    // For example, " ..abc. " is trimmed to "abc". A name made only of dots and blanks is trimmed
    // to nothing and gets the default name.
    if (name.isEmpty())
        name = u"Ausschreibungstext"_s;
    return name + Extension;
}

// "angebot.DOCX" with ".docx" is returned unchanged, "angebot.txt" becomes "angebot.docx", and
// "angebot" gets the extension appended. Any other suffix is replaced, so "KV 1.5" becomes "KV
// 1.docx".
QString WithTenderExtension(const QString& FileName, const QString& Extension)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    if (!suffix.isEmpty() && u"."_s + suffix.toLower() == Extension.toLower())
        return FileName;
    QString base = FileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + Extension;
}

bool SaveTenderText(RichText& Editor, const QString& FileName, bool AsDoc, int MaxLength, QString* Error)
{
    // A positive length limit forces plain text even when AsDoc is set, and a negative limit is
    // passed on as 0.
    if (MaxLength > 0 || !AsDoc)
        return SaveRichTextAsText(Editor, FileName, MaxLength > 0 ? MaxLength : 0, Error);
    return fs::richtext::writeDocx(Editor.document(), FileName, Error);
}
