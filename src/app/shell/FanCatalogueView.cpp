// The catalogue tree as the main window lists it, without widgets: the filter rules, the category
// tiles, the type list and the fan list grouped by voltage with its entry texts.
#include "FanCatalogueView.h"

#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "base/WKQuotedText.h"
#include "fancomp/ListOfFans.h"

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString k50Hz = QStringLiteral("50Hz");
const QString k60Hz = QStringLiteral("60Hz");
const QString k5060Hz = QStringLiteral("50/60Hz");
const QString kAC = QStringLiteral("AC");
const QString kEC = QStringLiteral("EC");

// No motor box ticked lets every entry pass; otherwise the entry needs one of the ticked kinds as
// a whole list item, compared without case.
bool motorPasses(const QStringList& motors, const TFilterState& f)
{
    if (!f.AC && !f.EC)
        return true;
    return (f.AC && motors.contains(kAC, Qt::CaseInsensitive)) || (f.EC && motors.contains(kEC, Qt::CaseInsensitive));
}

// Example: under a filter of only AC and 60Hz, a series listing "50/60Hz" passes only if it also
// lists "60Hz", while a fan listing "50/60Hz" passes because dualAlwaysPasses is true.
bool frequencyPasses(const QStringList& frequencies, const TFilterState& f, bool dualAlwaysPasses)
{
    if (!f.f50Hz && !f.f60Hz)
        return true;
    // A fan for both mains frequencies: a series with such fans is left out only under a pure AC
    // filter, whose fans are listed by frequency.
    if (frequencies.contains(k5060Hz, Qt::CaseInsensitive) && (dualAlwaysPasses || !(f.AC && !f.EC)))
        return true;
    return (f.f50Hz && frequencies.contains(k50Hz, Qt::CaseInsensitive))
        || (f.f60Hz && frequencies.contains(k60Hz, Qt::CaseInsensitive));
}

bool hasShowableFan(const TCatListItem& series, const TFilterState& filter, const QString& releaseCode)
{
    // The whole fan list is built just to learn whether it has any entry.
    const std::vector<TFanListNode> nodes = BuildFanList(series, filter, releaseCode);
    return !nodes.empty();
}

} // namespace

// "AC,EC," gives "AC", "EC" and a last empty item; "AC,,EC" keeps the empty middle item; an empty
// text gives no items. Spaces are kept, so "AC, EC" yields " EC", which the whole-item comparison
// of the filters does not match.
QStringList SplitAtCommas(const QString& Text)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n) {
        QString item;
        if (Text[i] == u'"') {
            item = ReadQuotedItem(Text, i);
            // Text between the closing quote and the next comma belongs to the item.
            while (i < n && Text[i] != u',')
                item += Text[i++];
        } else {
            while (i < n && Text[i] != u',')
                item += Text[i++];
        }
        items.append(item);
        if (i < n) { // at a comma
            ++i;
            if (i == n)
                items.append(QString());
        }
    }
    return items;
}

bool CategoryMatchesFilter(const TCatListItem& Series, const TFilterState& Filter)
{
    return motorPasses(SplitAtCommas(Series.FMotor), Filter)
        && frequencyPasses(SplitAtCommas(Series.FFrequenz), Filter, false);
}

bool FanMatchesFilter(const TFanListItem& Fan, const TFilterState& Filter)
{
    return motorPasses(SplitAtCommas(Fan.FMotortype), Filter)
        && frequencyPasses(SplitAtCommas(Fan.FFrequency), Filter, true);
}

TFilterState FilterFromCategory(const TCatListItem& Series)
{
    TFilterState f;
    // Frequencies are found as substrings, so "50/60Hz" ticks both boxes; the motor needs exact,
    // case-sensitive equality, so "AC,EC" ticks neither, and such a filter lets every motor pass.
    f.f50Hz = Series.FFrequenz.contains(u"50");
    f.f60Hz = Series.FFrequenz.contains(u"60");
    f.EC = Series.FMotor == kEC;
    f.AC = Series.FMotor == kAC;
    return f;
}

QString CategoryCode(const TCatListItem& Node)
{
    QStringList parts;
    // Walks up through the parents to the root, putting each number in front: main 3, sub 2,
    // series 1 give "3.2.1".
    for (const TCatListItem* n = &Node; n; n = n->FParent)
        parts.prepend(QString::number(n->FCategorie));
    return parts.join(u'.');
}

bool TypeListShowsSeries(const TCatListItem& Series, const TFilterState& Filter, const QString& ReleaseCode)
{
    // Only the sub category above the series is checked here; the main category's selection and
    // archives are checked by the callers.
    const TCatListItem* sub = Series.FParent;
    if (sub && (sub->HasOnlyArchives() || !sub->CheckCodes(ReleaseCode)))
        return false;
    return !Series.HasOnlyArchives() && Series.CheckCodes(ReleaseCode) && CategoryMatchesFilter(Series, Filter)
        && Series.HasErPFans() && Series.Selected();
}

std::vector<TCategoryTile> CollectCategoryTiles(
    TListOfFans& List, const QString& ReleaseCode, const QString& TilePicFolder)
{
    std::vector<TCategoryTile> tiles;
    std::set<QString> codes;
    // A node without the release code: it and everything below are not allowed, the node itself
    // not selected (its codes are merged from below, so nothing below could carry the code).
    const auto passes = [&ReleaseCode](TCatListItem& node) {
        if (!node.CheckCodes(ReleaseCode)) {
            node.SetAllowed(false);
            node.FSelected = false;
            return false;
        }
        node.SetAllowed(true);
        return true;
    };
    // Three levels, main, sub and series, are walked in list order; the first series with a given
    // code gives its tile, and later ones with the same code are skipped.
    for (int m = 0; m < List.Count(); ++m) {
        TCatListItem* main = List.GetItem(m);
        if (!main || !passes(*main))
            continue;
        for (int s = 0; s < main->SubItems->Count(); ++s) {
            TCatListItem* sub = main->SubItems->GetItem(s);
            if (!sub || !passes(*sub))
                continue;
            for (int r = 0; r < sub->SubItems->Count(); ++r) {
                TCatListItem* series = sub->SubItems->GetItem(r);
                if (!series || !passes(*series))
                    continue;
                const QString code = CategoryCode(*series);
                if (codes.count(code))
                    continue;
                // Only a tile whose click shows fans: the click sets the series' filter and lists it.
                const TFilterState filter = FilterFromCategory(*series);
                // These checks run after passes, so the allowed flags of all three levels have
                // already been set even for a series that gets no tile.
                if (!main->Selected() || main->HasOnlyArchives() || !TypeListShowsSeries(*series, filter, ReleaseCode)
                    || !hasShowableFan(*series, filter, ReleaseCode))
                    continue;
                codes.insert(code);
                TCategoryTile tile;
                tile.Code = code;
                tile.Caption = TranslateText(series->FCatText);
                if (!series->FPicFile.isEmpty())
                    tile.PictureFile = TilePicFolder + series->FPicFile;
                tile.Series = series;
                tiles.push_back(std::move(tile));
            }
        }
    }
    return tiles;
}

std::vector<TTypeListGroup> BuildTypeList(
    const TListOfFans& List, const TFilterState& Filter, const QString& ReleaseCode)
{
    std::vector<TTypeListGroup> groups;
    for (int m = 0; m < List.Count(); ++m) {
        TCatListItem* main = List.GetItem(m);
        if (!main || !main->Selected() || main->HasOnlyArchives())
            continue;
        TTypeListGroup group;
        group.Main = main;
        for (int s = 0; s < main->SubItems->Count(); ++s) {
            const TCatListItem* sub = main->SubItems->GetItem(s);
            if (!sub || sub->HasOnlyArchives() || !sub->CheckCodes(ReleaseCode))
                continue;
            for (int r = 0; r < sub->SubItems->Count(); ++r) {
                TCatListItem* series = sub->SubItems->GetItem(r);
                if (series && TypeListShowsSeries(*series, Filter, ReleaseCode))
                    group.Series.push_back(series);
            }
        }
        // A main category none of whose series are shown gets no group.
        if (!group.Series.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<TFanListNode> BuildFanList(
    const TCatListItem& Series, const TFilterState& Filter, const QString& ReleaseCode)
{
    std::vector<TFanListNode> nodes;
    if (!Series.FanList)
        return nodes;
    // No fan has been grouped yet; lastGroup below zero marks this.
    QString lastVoltage = QStringLiteral("N/A");
    qsizetype lastGroup = -1;
    for (int i = 0; i < Series.FanList->Count(); ++i) {
        TFanListItem* fan = Series.FanList->GetItem(i);
        // Archived fans, fans without the release code, fans that fail the filter and fans whose
        // ERP state is -3 are left out.
        if (!fan || fan->FArchiv || !fan->CheckCodes(ReleaseCode) || !FanMatchesFilter(*fan, Filter)
            || fan->FERPState == -3)
            continue;
        if (fan->FVoltage.isEmpty()) {
            // A fan without voltage becomes a node of its own and leaves lastVoltage and lastGroup
            // as they are: for 230V, none, 230V the second 230V fan joins the first group, which
            // comes before the lone fan.
            TFanListNode node;
            node.Fan = fan;
            nodes.push_back(std::move(node));
            continue;
        }
        // A fan of the last group's voltage joins that group; before any group (a voltage written
        // "N/A") there is none to join, and the fan opens the first.
        if (fan->FVoltage != lastVoltage || lastGroup < 0) {
            TFanListNode group;
            group.Title = VoltageGroupTitle(fan->FVoltage);
            nodes.push_back(std::move(group));
            lastGroup = qsizetype(nodes.size()) - 1;
            lastVoltage = fan->FVoltage;
        }
        nodes[size_t(lastGroup)].Fans.push_back(fan);
    }
    return nodes;
}

QHash<const TFanListItem*, QString> FanEntryTexts(const std::vector<TFanListNode>& Nodes)
{
    std::vector<const TFanListItem*> fans;
    for (const TFanListNode& n : Nodes) {
        if (n.Fan)
            fans.push_back(n.Fan);
        fans.insert(fans.end(), n.Fans.begin(), n.Fans.end());
    }
    // Display names are counted over every fan of every node, lone or grouped.
    QHash<QString, int> uses;
    for (const TFanListItem* f : fans)
        ++uses[f->FDisplayTyp];
    QHash<const TFanListItem*, QString> texts;
    for (const TFanListItem* f : fans) {
        // A name used more than once gets its frequency added, e.g. "X (50Hz)" and "X (60Hz)"; a
        // repeated name without frequency stays plain.
        const bool twice = uses.value(f->FDisplayTyp) > 1 && !f->FFrequency.isEmpty();
        texts.insert(f, twice ? f->FDisplayTyp + u" ("_s + f->FFrequency + u')' : f->FDisplayTyp);
    }
    return texts;
}

QString VoltageGroupTitle(const QString& Voltage)
{
    // The voltage text is translated first; the phase notation is then replaced in the translated
    // text.
    return ReplacePhaseNotation(TranslateText(Voltage));
}
