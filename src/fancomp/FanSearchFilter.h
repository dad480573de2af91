#pragma once
// The clauses of the selection search's WHERE text, built from the texts of a search filter.
// Every value taken from a filter text reaches SQL only as a quoted literal (QuoteForProvider,
// which doubles the quote character) or as a number formatted by the program; field names are the
// program's own.

#include <QString>
#include <QStringList>
#include <optional>

/// How ListFilter compares: texts ("=" or, with "%", "LIKE"), whole numbers, numbers.
enum class TListFilterKind { Text, Integer, Number };

/// The items of a filter list: the text split at ";" (for every kind but Number also at ","),
/// leading and trailing separators removed, each item trimmed.
QStringList FilterListItems(const QString& List, bool CommaSeparates = true);

/// For each item of List: Text: "(Field=" + quoted item + ")", or "(Field LIKE " + quoted item + ")"
/// when the item holds "%", skipping empty items and "%"; Integer: "Field=n" for items that are
/// whole numbers; Number: "(Field=x)" for items that are numbers ("," read as decimal point, x
/// written with "."). 0 counts only with AllowZero. The terms joined by " OR " in parentheses;
/// the empty text when there is none.
QString ListFilter(
    TListFilterKind Kind, const QString& Field, const QString& List, bool AllowZero, const QString& Provider);

/// The frequency clause of a filter's Freq text: "%50%" when it holds "5", "%60%" when it holds
/// "6", as LIKE terms on "Frequenz".
QString FrequencyFilter(const QString& Freq, const QString& Provider);

/// The motor clause (see the search filter's rules): empty for no type and MotorID < 0;
/// "MotorID=n" for an ID alone; the Text list filter on "Motortyp" for types alone; with both,
/// one term per type, IEC types tied to MotorID (and to maker 0 when MotorID is not 0).
QString MotorFilter(const QString& Motortype, int MotorID, const QString& Provider);

/// The phase clause: "1" when Phase holds "1", "3" when it holds "3", as Text terms on "Phase".
QString PhaseFilter(const QString& Phase, const QString& Provider);

/// The category clause of the parallel lists MainCat, SubCat, SerieID: per main number
/// "(MainKategorie=m[ AND SubKategorie=s][ AND Serie_ID=r])" joined by " OR " (a sub or series
/// item that is empty or "0" adds nothing). Empty optional, with BadItem set, when an item is not
/// a whole number: the numbers go into SQL as the program formats them.
std::optional<QString> CategoryFilter(
    const QString& MainCat, const QString& SubCat, const QString& SerieID, QString* BadItem = nullptr);

/// The type-name clause of FanLimit: groups separated by "$AND$", each group's ";" items as
/// "(vTypAnzeige LIKE '%item%')" joined by " OR ", groups in parentheses joined by " AND "; "*"
/// stands for "%". Empty items are skipped; the empty text when nothing remains.
QString TypeNameFilter(const QString& FanLimit, const QString& Provider);

/// "(SuchSpg LIKE '%VoltLimit%')"; empty for an empty text.
QString VoltageFilter(const QString& VoltLimit, const QString& Provider);

/// The release code a search filter uses: ActiveCode, or "DEM" when it is empty or holds blanks
/// only (a code of blanks names no release and would leave the WHERE text without a condition).
QString SearchReleaseCode(const QString& ActiveCode);

/// The article numbers of an ArtNoLimit text (a ";" list, "," counting as ";"), each trimmed,
/// empty items dropped.
QStringList ArticleLimitItems(const QString& ArtNoLimit);

/// True when ArtNr is one of the items of ArtNoLimit, compared as whole article numbers without
/// regard to letter case; false for an empty ArtNr.
bool ArticleInLimit(const QString& ArtNr, const QStringList& LimitItems);

/// A Boolean text: "true"/"false" in any letter case, or a whole number (0 false, else true);
/// empty for any other text.
std::optional<bool> FilterTextToBoolean(const QString& Text);
