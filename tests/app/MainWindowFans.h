#pragma once
// Picking a fan in the main window as a user does: the tile of its series' category, then the
// fan's entry in the fan tree.

#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "fancomp/ListOfFans.h"

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace apptest {

/// Shows the series whose fans start with prefix (the tile of its category clicked) and returns
/// the first fan item of the fan tree whose type starts with prefix; nullptr when there is none.
inline QTreeWidgetItem* firstFanItem(TFormMain& w, const QString& prefix)
{
    const TListOfFans& list = *w.AppData().ListOfFans;
    for (int m = 0; m < list.Count(); ++m)
        for (int s = 0; s < list.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = list.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r) {
                const TCatListItem* series = sub->SubItems->GetItem(r);
                if (series->FanList->Count() == 0 || !series->FanList->GetItem(0)->FvTyp.startsWith(prefix))
                    continue;
                w.CategoryClicked(CategoryCode(*series));
                for (QTreeWidgetItemIterator it(w.FanTree()); *it; ++it)
                    if (TFanListItem* fan = TFanSelectionPanel::FanOf(*it); fan && fan->FvTyp.startsWith(prefix))
                        return *it;
            }
        }
    return nullptr;
}

} // namespace apptest
