#pragma once
// The catalogue tree on the fan page as a plain tree: main categories, sub categories, series and
// their fan types, each fan shown only when it carries the program's release code. A click on a
// fan selects it in the viewer. (The category tiles and the filtered type and fan trees replace
// it once they are built.)

#include <QTreeWidget>

#include <functional>

class TListOfFans;
class TFanListItem;

class TFanListTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFanListTree(QWidget* parent = nullptr);

    /// Fills the tree from the catalogue tree, category names translated, everything expanded; fans
    /// without releaseCode are left out, and so are nodes left empty. The entries are not owned: the catalogue tree must outlive the tree view.
    void Fill(const TListOfFans& fans, const QString& releaseCode);
    /// Number of fan entries shown.
    int FanCount() const { return fanCount_; }
    /// The entry of a tree item; nullptr for a category or series item.
    static TFanListItem* FanOf(const QTreeWidgetItem* item);

    /// Called with the fan of a clicked (or keyboard-selected) fan item.
    std::function<void(TFanListItem*)> OnFanSelected;

private:
    int fanCount_ = 0;
};
