#pragma once
// The tender text of a variant: the variant's text block with its text modules, completed with
// the nominal data, the values of the operating point, the user's company data and the tender
// texts of the ordered accessories. Placeholders are plain text inside the rich text:
//   "$B$ND…$E$"     nominal-data text modules, inserted when the variant has the value;
//   "$B_TD$…$E_TD$" values with their units;
//   "$B_AD$…$E_AD$" values of an accessory.
// Everything here works on a fs::richtext::RichText without a widget; the viewer's tender page
// (ViewerTenderPage.h) shows the result and saves it.

#include "AccessoryText.h"
#include "base/WKAddress.h"
#include "fancomp/KesvanTypes.h"
#include "platform/richtext/RichText.h"
#include "texts/TextModules.h"

#include <QString>
#include <functional>
#include <optional>

class TAccessory;
class TBlock;
class TKesvan;
class TVariante;
struct TAppData;

/// What the value placeholders read besides the variant: the rounded main operating point of the
/// component, its sound and control settings, the unit texts and the user's address.
struct TTenderValues {
    const TVariante* Var = nullptr; ///< the selected variant; nullptr: only the company values
    // The rounded main operating point (m³/h or the unit of VolumeUnitText, Pa, kW, A, 1/min, dB,
    // control value in V or Hz, permissible medium temperature in °C).
    double Vol = 0.0, dp = 0.0, P = 0.0, N = 0.0, Lw = 0.0, Control = 0.0;
    // Values the engine computes for some fans only (TKesvan::ComputesShaftPower and the like);
    // empty for a fan it does not compute them for.
    std::optional<double> PShaft = 0.0, I = 0.0, FMT = 0.0;
    double sVol = 0.0, sdp = 0.0; ///< the requested airflow and pressure (units as Vol and dp)
    TNoisePowerSystem NoiseSystem = nps_NW;
    QString OctaveType; ///< kind of the main spectrum ("IN", "OUT", "CAS")
    QString MainLWA; ///< the catalogue's main sound type
    TControlType ControlTyp = ctVoltage;
    QString VolumeUnitText, PressureUnitText, SoundUnitText, SoundPowerSymbol;
    TAddress Address;
};

/// The values of the component's rounded main point, its sound and control settings, with the
/// unit texts and address of app.
TTenderValues TenderValuesOf(TKesvan& Kesvan, const TVariante* Var, const TAppData& App);
/// The same without unit texts and address.
TTenderValues OperatingPointValuesOf(TKesvan& Kesvan, const TVariante* Var);

/// Whether the nominal-data module of the placeholder (markers included, compared exactly) goes
/// into the text for the variant: each module needs its value to be given; the permissible
/// temperature module "$B$ND_FMT$E$" goes in when FMT1 or FMT2 is not above 0. Unknown
/// placeholders never go in.
bool NominalModuleApplies(const QString& Placeholder, const TVariante& Var);

/// Replaces the "$B$ND…$E$" placeholders of the editor's text by their modules (language Lang)
/// or, when the module does not apply or is empty, deletes the text run that holds the
/// placeholder. "$B$ND_TLS_Stufen…" is replaced by one numbered copy of its module per
/// air-curtain step (left in place without steps or module). Without a variant nothing changes.
void ReplaceNominalPlaceholders(
    fs::richtext::RichText& Editor, const TVariante* Var, int Lang, const ModuleSource& Modules);

/// What a "$B_TD$…$E_TD$" value placeholder is replaced by.
struct TTenderValue {
    QString Text; ///< the value with its unit; empty when the placeholder is unknown or has no value
    /// A result of the operating point that is missing: the point has no result (neither airflow
    /// nor pressure: the component could not compute it), or the engine does not compute that
    /// value for the fan. Such a value is no 0: it is left out with the words that name it (see
    /// ReplaceOperatingPointPlaceholders).
    bool Missing = false;
    /// Text is the requested airflow or pressure of a point without result: the duty is named
    /// with the word that it is not reached ("20000 m³/h bei 5000 Pa nicht erreicht").
    bool RequestedDuty = false;
};

/// The value of a "$B_TD$…$E_TD$" placeholder. Step placeholders ("$B_TD$TLS_Step_<n>$E_TD$" and
/// the like) are answered by TenderStepValue, the company ones also without a variant. For a
/// point without result the airflow and pressure placeholders give the requested airflow and
/// pressure with their units, and the point's other results are missing.
TTenderValue LookUpTenderValue(const QString& Placeholder, const TTenderValues& Values);
/// Its text alone.
QString TenderValue(const QString& Placeholder, const TTenderValues& Values);
/// The value of an air-curtain step placeholder; IsStep tells whether it is one at all. A step
/// number that is no number or outside the steps gives the empty text.
QString TenderStepValue(const QString& Placeholder, const TVariante& Var, const TTenderValues& Values, bool& IsStep);

/// Fills the "$B_TD$…$E_TD$" placeholders: a value replaces its placeholder; an empty value
/// removes the placeholder text, except for a step placeholder, whose whole text item is deleted.
/// The requested duty of a point without result is followed by " nicht erreicht" (translated)
/// after the last of its airflow and pressure placeholders in the paragraph, so the duty is named
/// once with the word.
/// A missing result of the operating point (TTenderValue::Missing) takes only what names it. A
/// paragraph is read in parts between ",", ";", brackets and line ends: a part that holds nothing
/// but missing values, titles of results ("$B_TD$BP_SchallTyp$E_TD$", "$B_TD$BP_ControlTitle$E_TD$")
/// and words goes whole, with one list mark beside it or with its brackets ("Leistung 1,5 kW
/// (Welle $B_TD$BP_Wellenleistung$E_TD$), Strom …" reads "Leistung 1,5 kW, Strom …"); in a part
/// that also holds another value, a number or a picture only the placeholder goes, with a blank
/// it would leave dangling. A paragraph left with nothing but blanks and punctuation goes.
void ReplaceOperatingPointPlaceholders(fs::richtext::RichText& Editor, const TTenderValues& Values);

/// Loads the tender text of an accessory (the RTF or plain text of its "TexteA" row) into the
/// editor: text modules expanded with the plain rules (no operating-point rules: an accessory's
/// text has no nominal data or operating point of its own), line-break placeholders of the
/// program resolved, the accessory's values filled in. The preview and the saved file both take
/// it from here.
void LoadAccessoryTenderText(fs::richtext::RichText& Editor, const QString& Text, const TAccessory& Acc, int Lang,
    const ModuleSource& Modules);

/// Loads the block's text in Lang into Editor (emptied first): text modules expanded with the
/// operating-point rules (WithOP), line-break placeholders of type NLType resolved. A block
/// without a text in Lang gives an empty document.
void LoadBlockText(fs::richtext::RichText& Editor, bool WithOP, const TBlock& Block, int Lang, TNZType NLType,
    const ModuleSource& Modules);

/// The RTF of the tender-text row ("TexteA") of a key in a language; empty when there is none.
using TenderTextSource = std::function<QString(const QString& Key, int Lang)>;
/// Tender texts of table "TexteA" of the connection (nullptr: none).
TenderTextSource tenderTextsFromConnection(TADOConnection* Connection);

/// Fills the placeholders of the loaded tender text (nominal-data modules, then the values) and,
/// for each accessory of the variant with a quantity above 0 and a text key, appends a new
/// paragraph with its text (LoadAccessoryTenderText; its first paragraph keeps its own format,
/// not that of the text's last paragraph). The caret ends at the start.
void CompleteTenderText(fs::richtext::RichText& Editor, const TTenderValues& Values, int Lang,
    const ModuleSource& Modules, const TenderTextSource& Texts);

/// Assembles the tender text into Editor: the block in Lang with its modules and the line breaks
/// of the program (the operating-point parts only when WithOP), the nominal-data modules, the
/// values, then for each accessory of the variant with a quantity above 0 and a text key, a new
/// paragraph at the end with its text (modules expanded, its values filled). Pictures of the
/// block are not handled here (see TFormPIPreview).
void AssembleTenderText(fs::richtext::RichText& Editor, const TBlock& Block, bool WithOP, const TTenderValues& Values,
    int Lang, const ModuleSource& Modules, const TenderTextSource& Texts);

/// The file name proposed for saving: the designation with every "/", "\", ":" and control
/// character replaced by "_", blanks and dots at both ends trimmed ("Ausschreibungstext" when
/// nothing is left), plus the extension (with its dot).
QString ProposedTenderFileName(const QString& Bezeichnung, const QString& Extension);
/// The chosen name with the extension (with its dot) in place of another or missing one.
QString WithTenderExtension(const QString& FileName, const QString& Extension);

/// Saves the tender text: with MaxLength above 0 as plain text wrapped at MaxLength characters
/// (also for ".doc"); otherwise AsDoc writes a DOCX document of the text and !AsDoc the plain
/// text without wrapping. Safe write; false with error when the file cannot be written.
bool SaveTenderText(
    fs::richtext::RichText& Editor, const QString& FileName, bool AsDoc, int MaxLength, QString* Error = nullptr);
