#pragma once
// Text modules and placeholders of the rich texts of the text databases: placeholders "$B$"…"$E$"
// in the running text name text modules (RTF snippets of table "TextBausteine"), which replace
// them; "$B$NZ_<type>_<count>$E$" placeholders stand for line breaks. The texts are finally saved
// as wrapped plain text.
//
// The module texts come from a ModuleSource, so that the expansion can be driven without a
// database; textModulesFromConnection gives the one over the text-module database.

#include "base/WKDBConn.h"
#include "platform/richtext/RichText.h"

#include <QString>
#include <QStringList>

#include <functional>

/// Which line-break placeholders apply: all, only type PRINT, only type PROG.
enum TNZType { ntBoth, ntPrint, ntProg };

/// The RTF text of the module whose key is the whole placeholder (markers included) in the
/// language (a language number such as 1031); the empty text when there is none.
using ModuleSource = std::function<QString(const QString& key, int lang)>;

/// Whether the text is RTF: it begins with "{\rtf" (leading blanks and line breaks aside). Texts
/// of the text databases that are not are plain text.
bool IsRtfText(const QString& text);

/// Modules from table "TextBausteine" (key column "Kennung", one column per language) of the
/// connection; the key goes into the SQL only through the engine's safe quoting. A missing
/// connection, row or column, or language 0, gives the empty text.
ModuleSource textModulesFromConnection(TADOConnection* connection);

/// Appends to list every placeholder of text from begin to end marker (both included), in text
/// order. Markers are matched exactly (letter case counts). An end marker standing before the
/// begin marker gives an empty entry; the search goes on after that end marker. Without any end
/// marker an empty entry is appended and the search goes on after the first end-marker-length
/// characters, so the loop always ends.
void CollectPlaceholders(const QString& text, const QString& beginMarker, const QString& endMarker,
    QStringList& list);

/// The RTF text without a trailing paragraph mark: in a text longer than 10 characters, the last
/// complete "\par" control word that starts 5 to 11 characters before the end (the next character
/// not a letter, so "\pard" is left alone) is removed. Shorter texts, and a "\par" that ends at the
/// very last character, stay as they are.
QString StripTrailingPar(const QString& rtf);

/// The text without the first occurrence of marker1 and then the first of marker2, both found
/// without regard to letter case.
QString RemoveMarkers(const QString& text, const QString& marker1, const QString& marker2);

/// Appends the pieces of line wrapped at maxLength characters: a piece ends at the last blank
/// (dropped) or hyphen (kept) within the first maxLength characters, else it is cut hard after
/// maxLength - 1 characters. A maximum below 2 cuts one character per piece (a blank becomes an
/// empty piece), so the loop always ends. The rest (also an empty line) is appended last.
/// A character is one as the reader sees it (a grapheme cluster): a letter with its combining
/// marks, an emoji of two 16-bit units or a sequence of joined ones, a flag. So a line of 40 holds
/// 40 visible characters, and no cut falls inside a surrogate pair or before a combining mark. A
/// blank or hyphen that carries a combining mark is no break point.
void WrapTextLine(int maxLength, const QString& line, QStringList& list);

/// Loads the RTF into the editor and expands its text modules. The placeholders of the loaded
/// text are collected once and processed in order, each searched from the top: "$B$NZ_" ones
/// stay; "$B$ND_" ones stay (the nominal data fill them later); one whose first 21 characters are
/// "$B$Betriebspunktdaten" (any case) is deleted without an operating point; "$B$BP_" ones are
/// module keys with or without an operating point, since nothing fills them later and a saved
/// tender text must not carry a bare placeholder;
/// every other one is replaced by its module (a module's trailing "\par" removed, its paragraphs
/// taking the format of the paragraph that held the placeholder; an empty or missing module
/// removes the placeholder; a module stored as plain text goes in as a text of one paragraph in
/// the format at the placeholder; a damaged RTF module leaves the placeholder). A text that is no
/// RTF (see IsRtfText) is taken as a text of one paragraph, its line breaks kept as breaks within
/// it. A language below 0 means 1031; language 0 gives empty modules. False with error when an
/// RTF text cannot be read (the editor is then empty).
bool ExpandTextModules(bool withOperatingPoint, const QString& rtf, fs::richtext::RichText& editor, int lang,
    const ModuleSource& modules, QString* error = nullptr);

/// The same without the operating-point rules: "$B$ND_", "$B$BP_" and "$B$Betriebspunktdaten"
/// placeholders are module keys like any other; only "$B$NZ_" ones stay.
bool ExpandTextModulesPlain(const QString& rtf, fs::richtext::RichText& editor, int lang,
    const ModuleSource& modules, QString* error = nullptr);

/// Clears the editor, expands (plain rules) and, when asked, scrolls to the top.
bool LoadRTFWithTextModules(fs::richtext::RichText& editor, const QString& rtf, int lang, bool scrollToTop,
    const ModuleSource& modules, QString* error = nullptr);
/// The same with the operating-point rules.
bool LoadRTFWithTextModulesOP(bool withOperatingPoint, fs::richtext::RichText& editor, const QString& rtf,
    bool scrollToTop, int lang, const ModuleSource& modules, QString* error = nullptr);

/// Resolves the "$B$NZ_<type>_<count>$E$" placeholders of the editor's text: the count (0 when it
/// is no number) applies when type fits nzType (PRINT for ntPrint, PROG for ntProg, any for ntBoth,
/// type compared in capitals), else 0. With count 0 the whole paragraph that holds the
/// placeholder is deleted, the text before and after it included (the paragraph belongs to the
/// other kind of text). Otherwise the placeholder is replaced by count paragraph breaks; the
/// text before and after it stays, and the paragraph after the breaks is deleted when it is
/// left empty.
void ApplyLineBreakPlaceholders(fs::richtext::RichText& editor, TNZType nzType);

/// Removes every placeholder still in the editor's text, since nothing fills it any more: "$B$…$E$"
/// (a module or line break no step resolved, also one that arrived with a module),
/// "$B_TD$…$E_TD$" and "$B_AD$…$E_AD$" (values of a variant or accessory the text is shown
/// without). A paragraph left empty goes with its placeholder.
void RemovePlaceholders(fs::richtext::RichText& editor);

/// Loads a text to be shown on screen: its modules expanded by the plain rules
/// (ExpandTextModulesPlain), the line breaks meant for the screen applied (type PROG; a
/// paragraph with one of type PRINT goes), fill called for the values the caller has (empty: none),
/// then every other placeholder removed (RemovePlaceholders). The caret ends at the start. False
/// with error when an RTF text cannot be read (the editor is then empty).
bool LoadScreenText(fs::richtext::RichText& editor, const QString& rtf, int lang, const ModuleSource& modules,
    const std::function<void(fs::richtext::RichText&)>& fill = {}, QString* error = nullptr);

/// Writes the editor's plain text to the file, wrapped at maxLength when it is above 0: UTF-8 with
/// a byte-order mark, every line followed by CR LF; an empty document gives an empty file. Safe
/// write: the file is complete or untouched. Afterwards (also on failure) the caret stands at the
/// start of the document. False with error when the file cannot be written.
bool SaveRichTextAsText(fs::richtext::RichText& editor, const QString& fileName, int maxLength,
    QString* error = nullptr);
