#pragma once
// What the main window shows of the catalogue tree, without any widget: the category tiles, the
// four filter buttons (50 Hz, 60 Hz, AC, EC) and what they let through, the type list (main
// categories with their series) and the fan list of one series grouped by voltage. The tile page
// and the fan page (CategoryTiles.h, FanSelectionPanel.h) show these lists; tests and the
// benchmark use them directly.
//
// The catalogue entries are not owned: the catalogue tree must outlive every list built from it.

#include "ConfigFiles.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TCatListItem;
class TFanListItem;
class TListOfFans;

/// Number of tiles the category page has; codes beyond it get no tile.
inline constexpr int kCategoryTileCount = 10;

/// Items of a comma list split strictly at commas: blanks belong to the items, an item that starts
/// with a double quote runs to its closing quote (a doubled quote inside stands for one), a comma
/// at the very end gives a last empty item. The empty text gives no items.
QStringList SplitAtCommas(const QString& Text);

/// Whether a series passes the pressed filter buttons. Motor part: with AC or EC pressed, one
/// pressed motor type must be in the series' motor list. Frequency part: with 50 Hz or 60 Hz
/// pressed, "50Hz" (50 Hz pressed) or "60Hz" (60 Hz pressed) must be in its frequency list; a list
/// holding "50/60Hz" passes at once unless AC is pressed and EC is not. A part whose buttons are
/// all released passes. Lists split at commas only; entries compared ignoring letter case.
bool CategoryMatchesFilter(const TCatListItem& Series, const TFilterState& Filter);
/// The same on a fan's motor type and frequency, except that "50/60Hz" always passes the frequency
/// part.
bool FanMatchesFilter(const TFanListItem& Fan, const TFilterState& Filter);
/// The filter a tile click sets: 50 Hz pressed when the series' frequency list contains "50"
/// anywhere, 60 Hz when it contains "60"; EC pressed only when the motor list is exactly "EC", AC
/// only when it is exactly "AC" (a series of several motor types sets no motor filter).
TFilterState FilterFromCategory(const TCatListItem& Series);

/// The category code of a node: main, sub and series number joined by "." ("1.1.2"); the numbers
/// of missing levels are left out ("9.1" for a sub category, "9" for a main category).
QString CategoryCode(const TCatListItem& Node);

/// One tile of the category page.
struct TCategoryTile {
    QString Code; ///< category code of the series ("main.sub.series")
    QString Caption; ///< translated category text of the series
    QString PictureFile; ///< TilePicFolder + the series' picture name; empty when it names none
    TCatListItem* Series = nullptr;
};

/// Marks the catalogue tree for ReleaseCode and lists the tiles in catalogue order. A main
/// category, sub category or series without ReleaseCode is not allowed (with everything below)
/// and not selected (that node only), and nothing below it is visited; a node with it is allowed.
/// Every series that passes gives one tile per category code, unless a click on it would show
/// no fan (no series entry in the type list under the filter the click sets, or no fan in its
/// list). All tiles are returned; the page shows the first kCategoryTileCount.
std::vector<TCategoryTile> CollectCategoryTiles(
    TListOfFans& List, const QString& ReleaseCode, const QString& TilePicFolder);

/// Whether the type list shows Series under its main category, given that the main category is
/// listed: the sub category holds fans that are not all archived and carries ReleaseCode; the
/// series holds fans that are not all archived, carries ReleaseCode, passes the filter, has
/// ErP-ready fans and is selected.
bool TypeListShowsSeries(const TCatListItem& Series, const TFilterState& Filter, const QString& ReleaseCode);

/// One main category of the type list with the series shown below it (never empty).
struct TTypeListGroup {
    TCatListItem* Main = nullptr;
    std::vector<TCatListItem*> Series;
};

/// The type list: every selected main category that does not hold only archived fans, with the
/// series TypeListShowsSeries lets through, in catalogue order; main categories left without a
/// series are not listed.
std::vector<TTypeListGroup> BuildTypeList(
    const TListOfFans& List, const TFilterState& Filter, const QString& ReleaseCode);

/// A top node of the fan list: a voltage group with its fans, or a fan of its own (empty voltage).
struct TFanListNode {
    QString Title; ///< group title; empty for a fan of its own
    TFanListItem* Fan = nullptr; ///< the fan of a top-level fan node; nullptr for a group
    std::vector<TFanListItem*> Fans; ///< the fans of a group
};

/// The fans of a series in catalogue order, leaving out fans that are archived, lack ReleaseCode,
/// fail the filter or have ErP state -3. A fan whose voltage differs from the last group's opens a
/// new group titled VoltageGroupTitle(voltage); a fan with the last group's voltage joins the most
/// recent group; a fan with an empty voltage is a top node of its own (and leaves the last group
/// as it is).
std::vector<TFanListNode> BuildFanList(
    const TCatListItem& Series, const TFilterState& Filter, const QString& ReleaseCode);

/// The texts of the fan entries of a fan list: each fan's display type; when two listed fans
/// show the same display type (one fan type for 50 and for 60 Hz mains), each of them gets its
/// mains frequency in brackets, "RKA 200-4E (60Hz)", so that the entries can be told apart.
QHash<const TFanListItem*, QString> FanEntryTexts(const std::vector<TFanListNode>& Nodes);

/// The title of a voltage group: the voltage translated, then "1x" written "1~" and "3x" "3~".
QString VoltageGroupTitle(const QString& Voltage);
