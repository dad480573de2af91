/*
 * Builds the catalogue tree as QTreeWidget items. Fill walks the main categories and hands each
 * one to addNode, which works depth first: it adds the sub nodes, then the released fans, and
 * deletes any category item that has no released fan below it. Each fan item holds its
 * TFanListItem pointer under kFanRole. FanOf reads that pointer back, and the currentItemChanged
 * handler passes it to OnFanSelected. Fill resets fanCount_ and addNode counts it up.
 */
#include "app/FanListTree.h"

#include "base/WKLanguage.h"
#include "fancomp/ListOfFans.h"

#include <QHeaderView>

namespace {

// A role above Qt::UserRole, so the pointer stays apart from the display text. Category and series
// items never set it, so FanOf gives nullptr for them.
constexpr int kFanRole = Qt::UserRole + 1;

// Adds the node's sub nodes and fans below parent; false when nothing released lies below.
bool addNode(QTreeWidgetItem* parent, const TCatListItem& node, const QString& releaseCode, int& fanCount)
{
    bool any = false;
    if (node.SubItems) {
        for (int i = 0; i < node.SubItems->Count(); ++i) {
            const TCatListItem* sub = node.SubItems->GetItem(i);
            if (!sub)
                continue;
            // The item is made before the recursion so that the sub node's children attach to it.
            // Deleting it afterwards also takes it out of its parent.
            auto* item = new QTreeWidgetItem(
                parent, {TranslateText(sub->FCatText.isEmpty() ? sub->FSeriesName : sub->FCatText)});
            if (addNode(item, *sub, releaseCode, fanCount))
                any = true;
            else
                delete item;
        }
    }
    if (node.FanList) {
        for (int i = 0; i < node.FanList->Count(); ++i) {
            TFanListItem* fan = node.FanList->GetItem(i);
            if (!fan || !fan->CheckCodes(releaseCode))
                continue;
            // The mains frequency beside the name: a type can be listed for 50 and for 60 Hz.
            QString name = fan->FvTypAnzeige.isEmpty() ? fan->FvTyp : fan->FvTypAnzeige;
            // The frequency "60" shows as "  (60 Hz)". The frequency "50/60" fails toInt and shows
            // unchanged as "  (50/60)".
            const QString frequency = fan->FFrequency.trimmed();
            bool plainNumber = false;
            frequency.toInt(&plainNumber);
            if (!frequency.isEmpty())
                name += QStringLiteral("  (%1)").arg(plainNumber ? frequency + QStringLiteral(" Hz") : frequency);
            auto* item = new QTreeWidgetItem(parent, {name});
            item->setData(0, kFanRole, QVariant::fromValue(static_cast<void*>(fan)));
            ++fanCount;
            any = true;
        }
    }
    return any;
}

} // namespace

TFanListTree::TFanListTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FanListTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    // Only fan items reach the callback. Moving onto a category item, or having no OnFanSelected
    // set, does nothing.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (TFanListItem* fan = FanOf(current); fan && OnFanSelected)
            OnFanSelected(fan);
    });
}

void TFanListTree::Fill(const TListOfFans& fans, const QString& releaseCode)
{
    // clear deletes only the tree items. The fan entries belong to the catalogue tree.
    clear();
    fanCount_ = 0;
    for (int i = 0; i < fans.Count(); ++i) {
        const TCatListItem* main = fans.GetItem(i);
        if (!main)
            continue;
        auto* item = new QTreeWidgetItem(this, {TranslateText(main->FCatText)});
        if (!addNode(item, *main, releaseCode, fanCount_))
            delete item;
    }
    expandAll();
}

TFanListItem* TFanListTree::FanOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<TFanListItem*>(item->data(0, kFanRole).value<void*>()) : nullptr;
}
