// Building the tender text: the values of the variant and the operating point, the nominal-data
// modules, the value and accessory placeholders filled in, the tender texts read from the text
// database, and the proposed file name and saving as text or DOCX.
#include "TenderText.h"

#include "AccessoryText.h"
#include "AppData.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "curves/OperatingPoint.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/richtext/DocxWriter.h"
#include "texts/TenderBlocks.h"
#include "texts/TextTables.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextTable>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using fs::richtext::RichText;

namespace {

const QString kNDBegin = u"$B$ND"_s;
const QString kModuleEnd = u"$E$"_s;
const QString kTDBegin = u"$B_TD$"_s;
const QString kTDEnd = u"$E_TD$"_s;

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
    static const QStringList names = { u"TLS_Step"_s, u"TLS_Volstrom"_s, u"TLS_Schalldruck"_s, u"TLS_Leistungen"_s,
        u"TLS_DataSet1"_s, u"TLS_DataSet2"_s, u"TLS_DataSet3"_s };
    return names;
}

/// The module with "_n" appended to the first occurrence (any case) of each step name.
QString numberedStepModule(QString module, int n)
{
    const QString suffix = u"_"_s + QString::number(n);
    for (const QString& name : stepNames()) {
        const qsizetype at = module.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            module.insert(at + name.size(), suffix);
    }
    return module;
}

/// A value or unit of a variant's placeholder, read from the values and the variant.
using TenderValueOf = QString (*)(const TTenderValues& Values, const TVariante& Var);

/// A unit text as it stands in the source, in a form a template can take.
template <std::size_t N>
struct UnitText {
    char16_t text[N];
    constexpr UnitText(const char16_t (&t)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = t[i];
    }
};

/// A fixed unit in the program's language.
template <UnitText U>
QString translated(const TTenderValues&, const TVariante&)
{
    return T(QString::fromUtf16(U.text));
}

/// A fixed unit as written (the air curtain's data carry their units untranslated).
template <UnitText U>
QString asWritten(const TTenderValues&, const TVariante&)
{
    return QString::fromUtf16(U.text);
}

/// What a value placeholder stands for.
enum class TenderValueKind {
    Text,   ///< a text of the variant or the settings
    Title,  ///< a text naming a result of the operating point (its kind of sound or control)
    Result, ///< a result of the operating point: missing without a result, or when not computed
    Duty,   ///< the point's airflow or pressure: the requested one when the point has no result
};

/// One value placeholder of the variant: its name between "$B_TD$" and "$E_TD$", its value, and
/// the unit written after it, separated by a blank (none: the value alone). A result whose value
/// is empty (a value the engine does not compute for the fan) is missing.
struct TenderValueRule {
    const char16_t* name;
    TenderValueOf value;
    TenderValueOf unit;
    TenderValueKind kind = TenderValueKind::Text;
};

using V = const TTenderValues&; // the values of the rules below
using W = const TVariante&;     // the variant of the rules below

/// The number of a value the engine computes for the fan; empty for one it does not.
QString computed(const std::optional<double>& x)
{
    return x ? num(*x) : QString();
}

constexpr TenderValueKind kTitle = TenderValueKind::Title;
constexpr TenderValueKind kResult = TenderValueKind::Result;
constexpr TenderValueKind kDuty = TenderValueKind::Duty;

/// The placeholders of a variant's values; names compared exactly.
constexpr TenderValueRule kTenderValueRules[] = {
    // The rounded main operating point.
    { u"BP_VolStr", [](V x, W) { return num(x.Vol); }, [](V x, W) { return x.VolumeUnitText; }, kDuty },
    { u"BP_Druck", [](V x, W) { return num(x.dp); }, [](V x, W) { return x.PressureUnitText; }, kDuty },
    { u"BP_Power", [](V x, W) { return num(x.P); }, translated<u"KW">, kResult },
    { u"BP_Wellenleistung", [](V x, W) { return computed(x.PShaft); }, [](V, W v) { return powerUnit(v); },
        kResult },
    { u"BP_Strom", [](V x, W) { return computed(x.I); }, translated<u"A">, kResult },
    { u"BP_Drehzahl", [](V x, W) { return num(x.N); }, translated<u"U/min">, kResult },
    { u"BP_Schall", [](V x, W) { return num(x.Lw); },
        [](V x, W) { return T(x.NoiseSystem == nps_AW ? u"Lw(A)"_s : u"Lw"_s); }, kResult },
    { u"BP_SchallTyp", [](V x, W) { return x.SoundPowerSymbol + u" ("_s + x.OctaveType + u","_s + x.MainLWA + u")"_s; },
        nullptr, kTitle },
    { u"BP_FMT", [](V x, W) { return computed(x.FMT); }, translated<u"°C">, kResult },
    { u"BP_ControlTitle", [](V x, W) { return controlTitle(x.ControlTyp); }, nullptr, kTitle },
    { u"BP_Control", [](V x, W) { return num(x.Control); },
        [](V x, W) { return T(controlInHz(x.ControlTyp) ? u"Hz"_s : u"V"_s); }, kResult },
    // Nominal data; a pair is "first / second" of the values above 0.
    { u"ND_Spannung", [](V, W v) { return v.fNenndaten.U; }, translated<u"V"> },
    { u"ND_Frequenz", [](V, W v) { return v.fNenndaten.f; }, translated<u"Hz"> },
    { u"ND_Leistung", [](V, W v) { return pair(v.fNenndaten.P1, v.fNenndaten.P2); },
        [](V, W v) { return powerUnit(v); } },
    { u"ND_Strom", [](V, W v) { return pair(v.fNenndaten.I1, v.fNenndaten.I2); }, translated<u"A"> },
    { u"ND_Drehzahl", [](V, W v) { return pair(v.fNenndaten.N1, v.fNenndaten.N2); }, translated<u"U/min"> },
    { u"ND_FMT", [](V, W v) { return pair(v.fNenndaten.FMT1, v.fNenndaten.FMT2); }, translated<u"°C"> },
    { u"ND_IP", [](V, W v) { return v.fNenndaten.IP; }, nullptr },
    { u"ND_EffClass", [](V, W v) { return v.fNenndaten.EffClass; }, nullptr },
    { u"ND_KFaktor", [](V, W v) { return num(v.fNenndaten.KFactor); }, nullptr },
    { u"ND_Gewicht", [](V, W v) { return num(v.FanWeight); }, translated<u"kg"> },
    // The outer dimensions.
    { u"ABLänge", [](V, W v) { return num(v.Laenge); }, translated<u"mm"> },
    { u"ABBreite", [](V, W v) { return num(v.Breite); }, translated<u"mm"> },
    { u"ABHöhe", [](V, W v) { return num(v.Hoehe); }, translated<u"mm"> },
    // The air curtain's data, most of them held as texts.
    { u"TLS_AnsaugTemp", [](V, W v) { return v.TLSDaten.InletTemp; }, asWritten<u"°C"> },
    { u"TLS_Ruecklauf", [](V, W v) { return v.TLSDaten.RetTemp; }, asWritten<u"°C"> },
    { u"TLS_Vorlauf", [](V, W v) { return v.TLSDaten.PreTemp; }, asWritten<u"°C"> },
    { u"TLS_Frequenz", [](V, W v) { return v.TLSDaten.Frequency; }, asWritten<u"Hz"> },
    { u"TLS_Anschluss", [](V, W v) { return v.TLSDaten.Heat_Conn; }, nullptr },
    { u"TLS_Spannung", [](V, W v) { return v.TLSDaten.Voltage; }, asWritten<u"V"> },
    { u"TLS_Leistung", [](V, W v) { return num(v.TLSDaten.Fan_Power); }, asWritten<u"kW"> },
    { u"TLS_Strom", [](V, W v) { return num(v.TLSDaten.Fan_Current); }, asWritten<u"A"> },
    // The variant itself.
    { u"Typ", [](V, W v) { return v.Bezeichnung; }, nullptr },
    { u"ArtNummer", [](V, W v) { return v.KdArtNr; }, nullptr },
};

/// Whether the paragraph of the editor's selection holds another airflow or pressure placeholder
/// after the selection: the duty goes on there, and the word that it is not reached follows it.
bool dutyFollowsInParagraph(const RichText& Editor)
{
    const QTextCursor& c = Editor.cursor();
    const QTextBlock block = c.block();
    const QString rest = block.text().mid(c.selectionEnd() - block.position());
    return rest.contains(kTDBegin + u"BP_VolStr"_s + kTDEnd) || rest.contains(kTDBegin + u"BP_Druck"_s + kTDEnd);
}

// A missing value of the operating point and the words that name it. The text of a paragraph is
// read in parts: a part runs between two of the marks below (or the paragraph's ends). A part
// that holds nothing but missing values, titles of results and words ("Strom $B_TD$BP_Strom$E_TD$",
// "(Welle $B_TD$BP_Wellenleistung$E_TD$)") says nothing without its value and goes whole, with
// one list mark beside it or with its brackets. In a part that holds more (another value, a
// number, a picture) only the placeholder goes, with the blank it would leave dangling.

/// Where a "$B_TD$…$E_TD$" placeholder stands in a paragraph's text.
struct PlaceholderAt {
    qsizetype at = 0;
    qsizetype size = 0;
};

QList<PlaceholderAt> placeholdersIn(const QString& text)
{
    QList<PlaceholderAt> out;
    for (qsizetype from = 0;;) {
        const qsizetype begin = text.indexOf(kTDBegin, from);
        const qsizetype end = begin < 0 ? -1 : text.indexOf(kTDEnd, begin + kTDBegin.size());
        if (end < 0)
            return out;
        out.push_back({ begin, end + kTDEnd.size() - begin });
        from = end + kTDEnd.size();
    }
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar::Nbsp;
}

bool isLineEnd(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r';
}

bool isListMark(QChar c)
{
    return c == u',' || c == u';';
}

bool isOpening(QChar c)
{
    return c == u'(' || c == u'[';
}

bool isClosing(QChar c)
{
    return c == u')' || c == u']';
}

bool endsPart(QChar c)
{
    return isLineEnd(c) || isListMark(c) || isOpening(c) || isClosing(c);
}

/// The kind of the value a placeholder stands for; Text for one that is no value of a variant.
TenderValueKind kindOf(const QString& Placeholder)
{
    const QStringView name
        = QStringView(Placeholder).mid(kTDBegin.size(), Placeholder.size() - kTDBegin.size() - kTDEnd.size());
    for (const TenderValueRule& rule : kTenderValueRules)
        if (name == QStringView(rule.name))
            return rule.kind;
    return TenderValueKind::Text;
}

/// Whether the part text[from, to) holds nothing but missing values, titles of results and words.
bool onlyNamesTheMissing(const QString& text, qsizetype from, qsizetype to, const TTenderValues& Values)
{
    qsizetype i = from;
    for (const PlaceholderAt& p : placeholdersIn(text)) {
        if (p.at < from || p.at + p.size > to)
            continue;
        for (; i < p.at; ++i)
            if (text[i].isDigit() || text[i] == QChar::ObjectReplacementCharacter || text[i] == u'$')
                return false;
        const QString placeholder = text.mid(p.at, p.size);
        if (!LookUpTenderValue(placeholder, Values).Missing && kindOf(placeholder) != TenderValueKind::Title)
            return false;
        i = p.at + p.size;
    }
    for (; i < to; ++i)
        if (text[i].isDigit() || text[i] == QChar::ObjectReplacementCharacter || text[i] == u'$')
            return false;
    return true;
}

/// The range of the paragraph's text that goes with the missing value at p.
std::pair<qsizetype, qsizetype> missingValueRange(const QString& text, PlaceholderAt p, const TTenderValues& Values)
{
    const qsizetype n = text.size();
    qsizetype left = p.at - 1; // the mark before the value's part, -1 at the paragraph's start
    while (left >= 0 && !endsPart(text[left]))
        --left;
    qsizetype right = p.at + p.size; // the mark after it, n at the paragraph's end
    while (right < n && !endsPart(text[right]))
        ++right;
    const auto skipBlanks = [&](qsizetype i) {
        while (i < n && isBlank(text[i]))
            ++i;
        return i;
    };
    const auto blanksBefore = [&](qsizetype i) {
        while (i > 0 && isBlank(text[i - 1]))
            --i;
        return i;
    };
    const bool markLeft = left >= 0, markRight = right < n;

    if (!onlyNamesTheMissing(text, left + 1, right, Values)) {
        // Only the placeholder goes, and a blank it would leave before a mark, after an opening
        // or twice.
        const qsizetype before = blanksBefore(p.at);
        const qsizetype after = skipBlanks(p.at + p.size);
        const QChar next = after < n ? text[after] : QChar();
        if (after == n || isLineEnd(next) || isClosing(next) || QStringView(u",;.:!?").contains(next))
            return { before, after };
        if (before == 0 || isLineEnd(text[before - 1]) || isOpening(text[before - 1]) || before < p.at)
            return { p.at, after };
        return { p.at, p.at + p.size };
    }
    // The part goes: with the list mark before it ("…, Strom $I$"), else with the one after it
    // and its blanks ("Leistung $P$, …").
    if (markLeft && isListMark(text[left]))
        return { left, right };
    if (markRight && isListMark(text[right]))
        return { left + 1, skipBlanks(right + 1) };
    // An aside in brackets goes with them and the blanks before them, or, at the start of a line,
    // with the blanks and a list mark after them.
    if (markLeft && isOpening(text[left]) && markRight && isClosing(text[right])) {
        const qsizetype before = blanksBefore(left);
        if (before > 0 && !isLineEnd(text[before - 1])) {
            const bool wordFollows = right + 1 < n && text[right + 1].isLetterOrNumber();
            return { wordFollows ? left : before, right + 1 };
        }
        qsizetype after = skipBlanks(right + 1);
        if (after < n && isListMark(text[after]))
            after = skipBlanks(after + 1);
        return { left, after };
    }
    // A whole line goes with one line end; a part beside a bracket keeps the blanks that part it
    // from the text after it.
    const bool lineStart = !markLeft || isLineEnd(text[left]);
    const bool lineEnd = !markRight || isLineEnd(text[right]);
    if (lineStart && lineEnd)
        return markLeft ? std::pair { left, right } : std::pair { qsizetype(0), markRight ? right + 1 : right };
    return { lineEnd ? left + 1 : skipBlanks(left + 1), right };
}

bool onlyBlanksAndPunctuation(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace() && !c.isPunct())
            return false;
    return true;
}

/// Deletes the paragraph with its paragraph mark. The only paragraph of a table cell stays, emptied,
/// and the cells around it keep their text.
void deleteParagraph(RichText& Editor, const QTextBlock& block)
{
    QTextTable* table = QTextCursor(block).currentTable();
    if (!table) {
        Editor.cursor().setPosition(block.position());
        Editor.deleteCurrentParagraph();
        return;
    }
    const QTextTableCell cell = table->cellAt(block.position());
    const int begin = block.position(), end = block.position() + block.length() - 1; // before the mark
    QTextCursor c(&Editor.document());
    if (end < cell.lastPosition()) {
        c.setPosition(begin);
        c.setPosition(end + 1, QTextCursor::KeepAnchor);
    } else {
        // The cell's last paragraph goes with the mark of the one before it, if there is one.
        c.setPosition(begin > cell.firstPosition() ? begin - 1 : begin);
        c.setPosition(end, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
}

/// Removes every missing value of the operating point from the editor's text, before any value
/// is filled in: beside a placeholder stands the text as written, the other values are still
/// placeholders. A paragraph left with nothing but blanks and punctuation goes.
void removeMissingValues(RichText& Editor, const TTenderValues& Values)
{
    QTextDocument& doc = Editor.document();
    for (int number = 0; number < doc.blockCount();) {
        const QTextBlock block = doc.findBlockByNumber(number);
        bool removed = false;
        for (;;) {
            const QString text = block.text();
            const QList<PlaceholderAt> all = placeholdersIn(text);
            const auto missing = std::find_if(all.begin(), all.end(),
                [&](const PlaceholderAt& p) { return LookUpTenderValue(text.mid(p.at, p.size), Values).Missing; });
            if (missing == all.end())
                break;
            const auto [from, to] = missingValueRange(text, *missing, Values);
            QTextCursor c(&doc);
            c.setPosition(block.position() + int(from));
            c.setPosition(block.position() + int(to), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            removed = true;
        }
        if (removed && onlyBlanksAndPunctuation(block.text())) {
            const int count = doc.blockCount();
            deleteParagraph(Editor, block);
            if (doc.blockCount() < count)
                continue; // the next paragraph has this number now
        }
        ++number;
    }
}

} // namespace

TTenderValues TenderValuesOf(TKesvan& Kesvan, const TVariante* Var, const TAppData& App)
{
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
    const TOperatingPoint& op = Kesvan.rMainOP();
    v.Vol = op.Vol;
    v.dp = op.dp;
    v.P = op.P;
    v.N = op.N;
    v.Lw = op.Lw;
    v.Control = op.Control;
    // A value the engine does not compute for this fan is held as 0; it is no result.
    v.PShaft = Kesvan.ComputesShaftPower() ? std::optional(op.PShaft) : std::nullopt;
    v.I = Kesvan.ComputesCurrent() ? std::optional(op.I) : std::nullopt;
    v.FMT = Kesvan.ComputesMediumTemp() ? std::optional(op.FMT) : std::nullopt;
    v.sVol = op.sVol;
    v.sdp = op.sdp;
    v.NoiseSystem = Kesvan.NoiseSystem();
    v.OctaveType = Kesvan.MainOct().Typ;
    v.MainLWA = Kesvan.MainLWA();
    v.ControlTyp = Kesvan.NennDaten().ControlTyp;
    return v;
}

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
    for (const auto& row : table)
        if (Placeholder == QString::fromUtf16(row.key))
            return row.applies;
    return false;
}

void ReplaceNominalPlaceholders(RichText& Editor, const TVariante* Var, int Lang, const ModuleSource& Modules)
{
    QStringList list;
    CollectPlaceholders(Editor.plainText(), kNDBegin, kModuleEnd, list);
    for (const QString& placeholder : list) {
        Editor.moveToStart();
        if (!Var || !Editor.find(placeholder))
            continue;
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
                if (n < count && stripped != copy)
                    Editor.insertText(u"\r\n"_s);
            }
            continue;
        }
        QString module;
        if (NominalModuleApplies(placeholder, *Var) && Modules)
            module = StripTrailingPar(Modules(placeholder, Lang));
        if (module.isEmpty() || !Editor.insertRtf(module))
            DeletePlaceholderItem(Editor);
    }
}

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
    const int set = name.right(1).toInt(); // TLS_DataSet1 … 3
    const QString& data = set == 1 ? s.DataSet1 : set == 2 ? s.DataSet2 : s.DataSet3;
    if (tls.DataType == 1)
        return data == u"-"_s ? QString() : data + u" °C"_s;
    if (tls.DataType == 2)
        return data + (set == 1 ? u" °C"_s : set == 2 ? u" l/h"_s : u" Pa"_s);
    return {};
}

TTenderValue LookUpTenderValue(const QString& Placeholder, const TTenderValues& Values)
{
    const QString name = Placeholder.startsWith(kTDBegin) && Placeholder.endsWith(kTDEnd)
        ? Placeholder.mid(kTDBegin.size(), Placeholder.size() - kTDBegin.size() - kTDEnd.size())
        : QString();
    const TAddress& a = Values.Address;
    const struct {
        const char16_t* key;
        const QString* value;
    } company[] = { { u"HS_Name", &a.Firma }, { u"HS_Street", &a.Strasse }, { u"HS_HouseNo", &a.HausNummer },
        { u"HS_Land", &a.LandCode }, { u"HS_ZIP", &a.PLZ }, { u"HS_City", &a.Stadt }, { u"HS_Webside", &a.Web } };
    for (const auto& c : company)
        if (name == QString::fromUtf16(c.key))
            return { *c.value };
    if (!Values.Var)
        return {};
    for (const TenderValueRule& rule : kTenderValueRules)
        if (name == QStringView(rule.name)) {
            const auto withUnit = [&](const QString& value) {
                return rule.unit ? value + u" "_s + rule.unit(Values, *Values.Var) : value;
            };
            // A point the component could not compute has no values; zeros would read as results.
            // Its duty is the one requested.
            const bool result = IsOperatingPointResult(Values.Vol, Values.dp);
            if (rule.kind == TenderValueKind::Duty && !result) {
                const double requested = name == u"BP_VolStr"_s ? Values.sVol : Values.sdp;
                return { withUnit(num(requested)), false, true };
            }
            if (rule.kind == TenderValueKind::Result && !result)
                return { QString(), true };
            const QString value = rule.value(Values, *Values.Var);
            if (rule.kind == TenderValueKind::Result && value.isEmpty())
                return { QString(), true };
            return { withUnit(value) };
        }
    return {};
}

QString TenderValue(const QString& Placeholder, const TTenderValues& Values)
{
    return LookUpTenderValue(Placeholder, Values).Text;
}

void ReplaceOperatingPointPlaceholders(RichText& Editor, const TTenderValues& Values)
{
    removeMissingValues(Editor, Values);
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
                        DeletePlaceholderItem(Editor);
                    else
                        Editor.insertText(step);
                }
                continue;
            }
        }
        const TTenderValue value = LookUpTenderValue(placeholder, Values);
        if (!Editor.find(placeholder))
            continue;
        QString text = value.Text;
        if (value.RequestedDuty && !dutyFollowsInParagraph(Editor))
            text += u" "_s + T(u"nicht erreicht"_s);
        if (text.isEmpty())
            Editor.deleteSelection();
        else
            Editor.insertText(text);
    }
}

void LoadBlockText(fs::richtext::RichText& Editor, bool WithOP, const TBlock& Block, int Lang, TNZType NLType,
    const ModuleSource& Modules)
{
    Editor.clear();
    fs::richtext::RichText temp;
    const QString rtf = Block.Texte.GetTranslation(quint16(Lang));
    if (!rtf.isEmpty()) {
        LoadRTFWithTextModulesOP(WithOP, temp, rtf, false, Lang, Modules);
        ApplyLineBreakPlaceholders(temp, NLType);
    }
    Editor.insertDocument(temp.document());
    Editor.moveToStart();
}

void LoadAccessoryTenderText(
    RichText& Editor, const QString& Text, const TAccessory& Acc, int Lang, const ModuleSource& Modules)
{
    LoadRTFWithTextModules(Editor, Text, Lang, false, Modules);
    ApplyLineBreakPlaceholders(Editor, ntProg);
    FillAccessoryPlaceholders(Editor, Acc);
}

TenderTextSource tenderTextsFromConnection(TADOConnection* Connection)
{
    return [Connection](const QString& Key, int Lang) { return ReadTenderText(Connection, Key, Lang); };
}

void CompleteTenderText(
    RichText& Editor, const TTenderValues& Values, int Lang, const ModuleSource& Modules, const TenderTextSource& Texts)
{
    ReplaceNominalPlaceholders(Editor, Values.Var, Lang, Modules);
    ReplaceOperatingPointPlaceholders(Editor, Values);
    if (Values.Var && Values.Var->fAccessories) {
        const TAccessoryList& accs = *Values.Var->fAccessories;
        for (int i = 0; i < accs.Count(); ++i) {
            const TAccessory* acc = accs.GetItem(i);
            if (!acc || acc->Anzahl() <= 0 || acc->AText.isEmpty())
                continue;
            RichText temp;
            LoadAccessoryTenderText(temp, Texts ? Texts(acc->AText, Lang) : QString(), *acc, Lang, Modules);
            // Accessory texts follow the variant's text, each in a paragraph of its own; that
            // paragraph takes the accessory text's format, not the one of the paragraph before.
            Editor.cursor().movePosition(QTextCursor::End);
            Editor.insertText(u"\r\n"_s);
            Editor.cursor().setBlockFormat(temp.paragraphFormat(0));
            Editor.insertDocument(temp.document());
        }
    }
    Editor.moveToStart();
}

void AssembleTenderText(RichText& Editor, const TBlock& Block, bool WithOP, const TTenderValues& Values, int Lang,
    const ModuleSource& Modules, const TenderTextSource& Texts)
{
    LoadBlockText(Editor, WithOP, Block, Lang, ntProg, Modules);
    CompleteTenderText(Editor, Values, Lang, Modules, Texts);
}

QString ProposedTenderFileName(const QString& Bezeichnung, const QString& Extension)
{
    QString name;
    name.reserve(Bezeichnung.size());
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
    if (name.isEmpty())
        name = u"Ausschreibungstext"_s;
    return name + Extension;
}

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
    if (MaxLength > 0 || !AsDoc)
        return SaveRichTextAsText(Editor, FileName, MaxLength > 0 ? MaxLength : 0, Error);
    return fs::richtext::writeDocx(Editor.document(), FileName, Error);
}
