#pragma once
// The left column of the fan page: the four filter buttons, the type tree (main categories with
// their series), the fan tree (the fans of the chosen series grouped by voltage) and the quick
// information (category picture, type text and the short description, an RTF text of the text
// database "TxtSDesc.mdb"). Choosing a fan hands it to OnFanSelected, which loads it in the
// viewer.
//
// Type-tree items carry their TCatListItem, fan items their TFanListItem (voltage items carry
// none); neither is owned, so the catalogue tree must outlive the panel's lists.

#include "FanCatalogueView.h"
#include "platform/richtext/RichText.h"
#include "texts/TextModules.h"

#include <QWidget>
#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct TAppData;

namespace fs::db {
class Connection;
}

class TFanSelectionPanel : public QWidget {
    Q_OBJECT
public:
    /// The panel reads App at every use (catalogue tree, release code, folders, language).
    explicit TFanSelectionPanel(TAppData& App, QWidget* parent = nullptr);
    ~TFanSelectionPanel() override;

    /// The connection of the short descriptions (table "TexteKB"); nullptr: none are shown.
    void SetShortTextConnection(fs::db::Connection* Connection) { shortTexts_ = Connection; }
    /// The text modules the short descriptions name; empty: their placeholders are removed.
    void SetTextModules(ModuleSource Modules) { modules_ = std::move(Modules); }

    // ---- filter buttons ----------------------------------------------------------------------
    TFilterState Filter() const;
    /// Sets the pressed states and the buttons' fonts; the trees stay as they are.
    void SetFilter(const TFilterState& Filter);
    /// Pressed buttons show a bold font, released ones a normal font.
    void UpdateFilterButtonFonts();
    /// The filter of a tile's series (FilterFromCategory); the type tree's selection is cleared.
    void SetFilterFromCategory(const TCatListItem& Series);
    /// The button of GB_50Hz, GB_60Hz, GB_AC, GB_EC (0 .. 3).
    QToolButton* FilterButton(int Index) const;

    // ---- trees -------------------------------------------------------------------------------
    /// Rebuilds the type tree under the current filter and selects Cat when it is listed (a main
    /// category by its number, a series by main, sub and series number); without Cat the
    /// position of the selected item is kept when it is listed again. Then fills the fan tree.
    void LoadTypeList(const TCatListItem* Cat);
    /// Rebuilds the fan tree for a selected type-tree item holding a series; with any other item
    /// the fan tree stays empty. The quick information shows the welcome state, or the item's
    /// category; OnFanListCleared is called first.
    void FillFanList(QTreeWidgetItem* Node);
    void SetSelectedType(QTreeWidgetItem* Node);
    /// Loads the fan of a fan item: the quick information shows it, mouse input is blocked while
    /// OnFanSelected runs and released afterwards, also when it throws (the exception then reaches
    /// the caller). Nothing for a voltage item or nullptr.
    void SetSelectedFan(QTreeWidgetItem* Node);

    QTreeWidget* TypeTree() const { return typeTree_; }
    QTreeWidget* FanTree() const { return fanTree_; }
    /// The entries of tree items; nullptr for items without one.
    static TCatListItem* CategoryOf(const QTreeWidgetItem* Item);
    static TFanListItem* FanOf(const QTreeWidgetItem* Item);
    /// Makes Item a fan entry of Fan, as the fan tree's entries are.
    static void SetFanOf(QTreeWidgetItem* Item, TFanListItem* Fan);

    // ---- quick information -------------------------------------------------------------------
    /// With a fan: its series' tile picture (when the file exists; otherwise the picture stays),
    /// its type text and short description. Without: "No_Cat.png", "Willkommen", no text.
    void ShowFanQuickInfo(const TFanListItem* Fan);
    /// The category of a type-tree item: its picture, "Ventilator wählen" and the main and series
    /// texts for a series, "Ventilatortyp wählen" and the main text for a main category.
    void ShowTypeQuickInfo(const TCatListItem* Node);
    /// Shows the RTF short description stored under Kennung in the program language, as a text
    /// on screen (LoadScreenText: modules filled, the screen's line breaks applied, no placeholder
    /// left); an empty Kennung, a missing row or a text that is no RTF leave the text empty.
    void LoadShortDescription(const QString& Kennung);
    QLineEdit* TypeTextEdit() const { return editVtyp_; }
    QLabel* CategoryImage() const { return imageCategory_; }
    QTextEdit* ShortDescriptionView() const { return richEdit_; }
    const fs::richtext::RichText& ShortDescription() const { return richText_; }

    /// Called with the fan chosen in the fan tree.
    std::function<void(TFanListItem*)> OnFanSelected;
    /// Called whenever the fan tree is emptied (no fan is chosen any more).
    std::function<void()> OnFanListCleared;

private:
    void buildPanel();
    void filterClicked();
    void clearQuickText();
    void loadCategoryPicture(const QString& File);

    TAppData& app_;
    fs::db::Connection* shortTexts_ = nullptr;
    ModuleSource modules_;
    QToolButton* filterButtons_[4] = {};
    QTreeWidget* typeTree_ = nullptr;
    QTreeWidget* fanTree_ = nullptr;
    QWidget* quickInfo_ = nullptr;
    QLabel* imageCategory_ = nullptr;
    QLineEdit* editVtyp_ = nullptr;
    QTextEdit* richEdit_ = nullptr;
    fs::richtext::RichText richText_;
    bool rebuilding_ = false;
};
