// TFanSelectionPanel: building the filter buttons and the two trees, filling the type and fan
// lists, the selection of a type or fan, and the quick information with its short description.
#include "FanSelectionPanel.h"

#include "AppData.h"
#include "base/WKInputBlock.h"
#include "base/WKLanguage.h"
#include "base/WKPictures.h"
#include "base/widgets/WKRedrawLock.h"
#include "base/widgets/WKWaitCursor.h"
#include "fancomp/ListOfFans.h"
#include "texts/TextTables.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each tree item keeps its catalogue entry as an untyped pointer under this role. kKindRole
// records which type was stored, so the pointer is only cast back to that same type.
constexpr int kEntryRole = Qt::UserRole + 1;
// The kinds start at 1. An item that carries no kind data, such as a voltage group, reads 0 from
// toInt() and so matches neither kind.
enum class EntryKind { Category = 1, Fan = 2 };
constexpr int kKindRole = Qt::UserRole + 2;

// The pointer and its kind are always written together, because entryOf checks the kind before it
// hands back the pointer.
void setEntry(QTreeWidgetItem* item, void* entry, EntryKind kind)
{
    item->setData(0, kEntryRole, QVariant::fromValue(entry));
    item->setData(0, kKindRole, int(kind));
}

// Gives nullptr for a null item or for a kind mismatch. For example, asking a voltage-group row
// for a Fan reads kind 0 and returns nullptr, which is what makes SetSelectedFan ignore group
// rows.
void* entryOf(const QTreeWidgetItem* item, EntryKind kind)
{
    if (!item || item->data(0, kKindRole).toInt() != int(kind))
        return nullptr;
    return item->data(0, kEntryRole).value<void*>();
}

/// Main, sub and series number of a node (0 for levels below it).
struct Position {
    // main stays -1 only for a null node; sub and series stay 0 for a main category.
    int main = -1, sub = 0, series = 0;
    bool isSeries = false;
};

Position positionOf(const TCatListItem* node)
{
    Position p;
    if (!node)
        return p;
    // A node without a parent is a main category, and only its own number is filled in.
    if (!node->FParent) {
        p.main = node->FCategorie;
        return p;
    }
    // Any node with a parent is taken as a series, and its parent as the sub category.
    const TCatListItem* sub = node->FParent;
    p.isSeries = true;
    p.series = node->FCategorie;
    p.sub = sub->FCategorie;
    // When the sub category has no parent of its own, it also counts as the main. A node two
    // levels down gives main == sub, for example {9, 9, n}; a series 2 under sub 1 under main 9
    // gives {9, 1, 2}.
    p.main = sub->FParent ? sub->FParent->FCategorie : sub->FCategorie;
    return p;
}

// A tree that is read-only, selects whole rows and draws no lines between its levels.
QTreeWidget* makeTree(QWidget* parent, const QString& name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIndentation(14);
    return tree;
}

/// The selected row of a single-selection tree; nullptr when none.
QTreeWidgetItem* selectedItemOf(const QTreeWidget* tree)
{
    // With single selection the list holds at most one item.
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

// The index order 0 = 50 Hz, 1 = 60 Hz, 2 = AC, 3 = EC is the order that Filter(), SetFilter() and
// FilterButton() rely on.
const char* const kFilterNames[4] = { "GB_50Hz", "GB_60Hz", "GB_AC", "GB_EC" };
const char16_t* const kFilterCaptions[4] = { u"50 Hz", u"60 Hz", u"AC", u"EC" };

} // namespace

// buildPanel must run first because it creates richEdit_. Only then can the view be pointed at
// richText_'s document and the welcome state be shown.
TFanSelectionPanel::TFanSelectionPanel(TAppData& App, QWidget* parent)
    : QWidget(parent)
    , app_(App)
{
    setObjectName(u"FanSelectionPanel"_s);
    buildPanel();
    richEdit_->setDocument(&richText_.document());
    ShowFanQuickInfo(nullptr);
}

TFanSelectionPanel::~TFanSelectionPanel()
{
    // The view must let go of the document before the document goes.
    richEdit_->setDocument(nullptr);
}

void TFanSelectionPanel::buildPanel()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* filters = new QWidget(this);
    filters->setObjectName(u"FilterButtons"_s);
    auto* filterRow = new QHBoxLayout(filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(4);
    // The buttons are connected through clicked, which a user press emits but setChecked does not.
    // This is why SetFilter can change the pressed states without rebuilding the trees.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(filters);
        b->setObjectName(QString::fromLatin1(kFilterNames[i]));
        b->setText(QString::fromUtf16(kFilterCaptions[i]));
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setMinimumWidth(56);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setStyleSheet(u"QToolButton { border: 1px solid #B0B4B8; border-radius: 3px; padding: 4px 6px;"
                         u" background: #F4F5F6; color: #505456; }"
                         u" QToolButton:checked { background: #00468C; color: white; border-color: #00468C; }"_s);
        connect(b, &QToolButton::clicked, this, [this] { filterClicked(); });
        filterRow->addWidget(b);
        filterButtons_[i] = b;
    }
    column->addWidget(filters);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    typeTree_ = makeTree(split, u"TreeViewTypeList"_s);
    fanTree_ = makeTree(split, u"TreeViewFanList"_s);
    // Both trees follow the selection, not the current item: a mouse press makes the pressed row
    // current before it selects it, the keyboard selects first, so only the selection's change
    // comes after both have happened. A row that is not selectable (a voltage group) selects nothing.
    connect(typeTree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // rebuilding_ is set while the panel clears or refills a tree itself. clear() and
        // setCurrentItem also emit itemSelectionChanged, and those emissions must not reload
        // anything.
        if (!rebuilding_)
            SetSelectedType(selectedItemOf(typeTree_));
    });
    connect(fanTree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!rebuilding_)
            SetSelectedFan(selectedItemOf(fanTree_));
    });

    quickInfo_ = new QWidget(split);
    quickInfo_->setObjectName(u"SmoothPanel_QuickInfo"_s);
    quickInfo_->setAutoFillBackground(true);
    auto* infoColumn = new QVBoxLayout(quickInfo_);
    infoColumn->setContentsMargins(0, 4, 0, 0);
    auto* infoRow = new QHBoxLayout;
    imageCategory_ = new QLabel(quickInfo_);
    imageCategory_->setObjectName(u"ImageCategory"_s);
    imageCategory_->setFixedSize(80, 80);
    imageCategory_->setAlignment(Qt::AlignCenter);
    editVtyp_ = new QLineEdit(quickInfo_);
    editVtyp_->setObjectName(u"Edit_vtyp"_s);
    editVtyp_->setReadOnly(true);
    editVtyp_->setFrame(false);
    QFont bold = editVtyp_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    editVtyp_->setFont(bold);
    infoRow->addWidget(imageCategory_);
    infoRow->addWidget(editVtyp_, 1, Qt::AlignVCenter);
    infoColumn->addLayout(infoRow);
    richEdit_ = new QTextEdit(quickInfo_);
    richEdit_->setObjectName(u"RichVEditKB"_s);
    richEdit_->setReadOnly(true);
    richEdit_->setFrameShape(QFrame::NoFrame);
    infoColumn->addWidget(richEdit_, 1);

    // The three widgets already have the splitter as parent. Adding them here fixes their order
    // from top to bottom: type tree, fan tree, quick information.
    split->addWidget(typeTree_);
    split->addWidget(fanTree_);
    split->addWidget(quickInfo_);
    // The free height is shared 3 : 4 : 3, so the fan tree gets the largest part.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 3);
    column->addWidget(split, 1);
}

// ---- filter buttons ---------------------------------------------------------------------------

TFilterState TFanSelectionPanel::Filter() const
{
    TFilterState f;
    f.f50Hz = filterButtons_[0]->isChecked();
    f.f60Hz = filterButtons_[1]->isChecked();
    f.AC = filterButtons_[2]->isChecked();
    f.EC = filterButtons_[3]->isChecked();
    return f;
}

void TFanSelectionPanel::SetFilter(const TFilterState& Filter)
{
    filterButtons_[0]->setChecked(Filter.f50Hz);
    filterButtons_[1]->setChecked(Filter.f60Hz);
    filterButtons_[2]->setChecked(Filter.AC);
    filterButtons_[3]->setChecked(Filter.EC);
    // setChecked changes no font by itself, so the fonts are brought in line after the states are
    // set.
    UpdateFilterButtonFonts();
}

void TFanSelectionPanel::UpdateFilterButtonFonts()
{
    for (QToolButton* b : filterButtons_) {
        QFont f = b->font();
        f.setBold(b->isChecked());
        b->setFont(f);
    }
}

QToolButton* TFanSelectionPanel::FilterButton(int Index) const
{
    // An index outside 0 .. 3 gives nullptr instead of reading past the array.
    return Index >= 0 && Index < 4 ? filterButtons_[Index] : nullptr;
}

// The filter is set first. Then the selection and current item are cleared under rebuilding_, so
// the selection change does not call SetSelectedType. With no current item, a later
// LoadTypeList(nullptr) has no position to restore. The saved flag is put back so that a caller
// already rebuilding stays so.
void TFanSelectionPanel::SetFilterFromCategory(const TCatListItem& Series)
{
    SetFilter(FilterFromCategory(Series));
    const bool was = rebuilding_;
    rebuilding_ = true;
    typeTree_->clearSelection();
    typeTree_->setCurrentItem(nullptr);
    rebuilding_ = was;
}

// Passing nullptr makes LoadTypeList keep the position of the current type item if it is listed
// under the new filter.
void TFanSelectionPanel::filterClicked()
{
    // The button toggled itself; the trees follow the new filter.
    UpdateFilterButtonFonts();
    LoadTypeList(nullptr);
}

// ---- trees ------------------------------------------------------------------------------------

TCatListItem* TFanSelectionPanel::CategoryOf(const QTreeWidgetItem* Item)
{
    // Because entryOf checks the kind, this cast only ever sees pointers that were stored as
    // categories.
    return static_cast<TCatListItem*>(entryOf(Item, EntryKind::Category));
}

TFanListItem* TFanSelectionPanel::FanOf(const QTreeWidgetItem* Item)
{
    return static_cast<TFanListItem*>(entryOf(Item, EntryKind::Fan));
}

// A null Item is ignored.
void TFanSelectionPanel::SetFanOf(QTreeWidgetItem* Item, TFanListItem* Fan)
{
    if (Item)
        setEntry(Item, Fan, EntryKind::Fan);
}

void TFanSelectionPanel::LoadTypeList(const TCatListItem* Cat)
{
    // The wanted place is taken as numbers, and it has to be read before clear() below deletes the
    // current item. Numbers are used because the old tree items, and any pointer to them, are gone
    // after the rebuild.
    const Position want = positionOf(Cat ? Cat : CategoryOf(typeTree_->currentItem()));
    QTreeWidgetItem* select = nullptr;
    // This blocks the selection handlers while clear() and setCurrentItem emit their signals. The
    // fan tree is then filled once, explicitly, at the end.
    rebuilding_ = true;
    typeTree_->setUpdatesEnabled(false);
    typeTree_->clear();
    if (app_.ListOfFans) {
        QList<QTreeWidgetItem*> tops;
        for (const TTypeListGroup& group : BuildTypeList(*app_.ListOfFans, Filter(), app_.ReleaseCode)) {
            auto* top = new QTreeWidgetItem({ TranslateText(group.Main->FCatText) });
            setEntry(top, group.Main, EntryKind::Category);
            QFont bold = top->font(0);
            bold.setBold(true);
            top->setFont(0, bold);
            // A main category is chosen only when a main category was wanted with the same number.
            // A series must match in all three numbers: a wanted {9, 1, 2} selects the child whose
            // positionOf gives {9, 1, 2}.
            if (!want.isSeries && group.Main->FCategorie == want.main)
                select = top;
            for (TCatListItem* series : group.Series) {
                auto* child = new QTreeWidgetItem(top, { series->FSeriesName });
                setEntry(child, series, EntryKind::Category);
                const Position p = positionOf(series);
                if (want.isSeries && p.main == want.main && p.sub == want.sub && p.series == want.series)
                    select = child;
            }
            tops.append(top);
        }
        // All top items are added in one call, with updates off, so the tree is laid out once.
        typeTree_->addTopLevelItems(tops);
    }
    typeTree_->expandAll();
    typeTree_->setUpdatesEnabled(true);
    // In a single-selection tree, setCurrentItem also selects the row. FillFanList depends on
    // that, because it only accepts a selected node.
    if (select) {
        typeTree_->setCurrentItem(select);
        typeTree_->scrollToItem(select);
    }
    // The flag is cleared before FillFanList, which saves and restores it itself. When nothing was
    // chosen, select is nullptr and the fan tree is left empty with the welcome text.
    rebuilding_ = false;
    FillFanList(select);
}

void TFanSelectionPanel::FillFanList(QTreeWidgetItem* Node)
{
    // The flag is saved rather than simply reset, so a call made while the caller is still
    // rebuilding leaves it set.
    const bool was = rebuilding_;
    rebuilding_ = true;
    fanTree_->setUpdatesEnabled(false);
    fanTree_->clear();
    // The welcome state is shown first, and ShowTypeQuickInfo overwrites it when a node is given.
    // This way an empty or unselected node always ends in the welcome state.
    ShowFanQuickInfo(nullptr);
    if (OnFanListCleared)
        OnFanListCleared();
    // An item that is current but not selected counts as none.
    const TCatListItem* node = Node && Node->isSelected() ? CategoryOf(Node) : nullptr;
    if (node) {
        ShowTypeQuickInfo(node);
        // Only a node with a parent is a series. For a main category the quick information shows
        // its text, but the fan tree stays empty.
        if (node->FParent) {
            QList<QTreeWidgetItem*> tops;
            const std::vector<TFanListNode> nodes = BuildFanList(*node, Filter(), app_.ReleaseCode);
            const QHash<const TFanListItem*, QString> texts = FanEntryTexts(nodes);
            for (const TFanListNode& n : nodes) {
                // A node with Fan set is a fan of its own, with an empty voltage, and becomes a
                // top-level row.
                if (n.Fan) {
                    auto* item = new QTreeWidgetItem({ texts.value(n.Fan) });
                    setEntry(item, n.Fan, EntryKind::Fan);
                    tops.append(item);
                    continue;
                }
                auto* group = new QTreeWidgetItem({ n.Title });
                // Group rows cannot be selected, so clicking one changes no selection and never
                // reaches SetSelectedFan. They also carry no entry, so FanOf gives nullptr for
                // them.
                group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                for (TFanListItem* fan : n.Fans) {
                    auto* item = new QTreeWidgetItem(group, { texts.value(fan) });
                    setEntry(item, fan, EntryKind::Fan);
                }
                tops.append(group);
            }
            fanTree_->addTopLevelItems(tops);
        }
    }
    fanTree_->expandAll();
    fanTree_->setUpdatesEnabled(true);
    // After a rebuild the view starts at the first row.
    if (fanTree_->topLevelItemCount() > 0)
        fanTree_->scrollToItem(fanTree_->topLevelItem(0));
    rebuilding_ = was;
}

void TFanSelectionPanel::SetSelectedType(QTreeWidgetItem* Node)
{
    // A cleared selection passes nullptr and leaves the fan tree as it is.
    if (Node && Node->isSelected())
        FillFanList(Node);
}

void TFanSelectionPanel::SetSelectedFan(QTreeWidgetItem* Node)
{
    // For a voltage row or for nullptr there is no fan, so nothing is loaded and no cursor or lock
    // is taken.
    TFanListItem* fan = FanOf(Node);
    if (!fan)
        return;
    // The wait cursor lasts until the function returns, including the repaint at the end.
    const TWKWaitCursor wait;
    QWidget* top = window();
    {
        // The inner scope releases the redraw lock and the mouse block before top->update() below,
        // so that repaint happens with both released.
        const TWKRedrawLockScope lock(top);
        ShowFanQuickInfo(fan);
        // Clicks made while the fan loads are dropped, not queued; released however the load ends.
        const TWKMouseBlock block;
        if (OnFanSelected)
            OnFanSelected(fan);
    }
    top->update();
}

// ---- quick information ------------------------------------------------------------------------

void TFanSelectionPanel::loadCategoryPicture(const QString& File)
{
    // The label changes only when a picture was actually read. A missing, unreadable or empty file
    // name leaves the previous picture on show.
    QPixmap picture;
    if (!File.isEmpty() && QFileInfo(File).isFile())
        picture = QPixmap::fromImage(ReadRasterPicture(File));
    if (!picture.isNull())
        imageCategory_->setPixmap(
            picture.scaled(imageCategory_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFanSelectionPanel::clearQuickText()
{
    // The text is emptied and the view's background is set back to white.
    richText_.clear();
    QPalette p = richEdit_->palette();
    p.setColor(QPalette::Base, Qt::white);
    richEdit_->setPalette(p);
}

void TFanSelectionPanel::ShowFanQuickInfo(const TFanListItem* Fan)
{
    const TWKRedrawLockScope lock(quickInfo_);
    if (Fan) {
        // An empty folder or a fan without a series keeps the previous picture. An empty picture
        // name yields the folder path itself, which isFile rejects.
        if (Fan->FParent && !app_.TilePicFolder.isEmpty())
            loadCategoryPicture(app_.TilePicFolder + Fan->FParent->FPicFile);
        editVtyp_->setText(Fan->FvTypAnzeige);
        LoadShortDescription(Fan->FShortDescription);
    } else {
        // The label is cleared first, so it stays blank when ResFolder is empty or "No_Cat.png"
        // cannot be read.
        imageCategory_->clear();
        if (!app_.ResFolder.isEmpty())
            loadCategoryPicture(app_.ResFolder + u"No_Cat.png"_s);
        editVtyp_->setText(u"Willkommen"_s);
        clearQuickText();
    }
}

void TFanSelectionPanel::ShowTypeQuickInfo(const TCatListItem* Node)
{
    const TWKRedrawLockScope lock(quickInfo_);
    // The old text goes first. A null Node then returns with the picture and type text left as
    // they were.
    clearQuickText();
    if (!Node)
        return;
    if (!Node->FPicFile.isEmpty() && !app_.TilePicFolder.isEmpty())
        loadCategoryPicture(app_.TilePicFolder + Node->FPicFile);
    if (Node->FParent) {
        editVtyp_->setText(TranslateText(u"Ventilator wählen"_s));
        const TCatListItem* sub = Node->FParent;
        // The main category is found the same way positionOf finds it: when the sub category has
        // no parent, it serves as the main.
        const TCatListItem* main = sub->FParent ? sub->FParent : sub;
        richText_.addParagraph(TranslateText(main->FCatText), fs::richtext::TextStyle::MainCat);
        richText_.addParagraph(TranslateText(Node->FCatText), fs::richtext::TextStyle::SubCat);
    } else {
        richText_.addParagraph(TranslateText(Node->FCatText), fs::richtext::TextStyle::MainCat);
        editVtyp_->setText(TranslateText(u"Ventilatortyp wählen"_s));
    }
}

void TFanSelectionPanel::LoadShortDescription(const QString& Kennung)
{
    richText_.clear();
    // With no key or no connection, the text stays empty because it was cleared above.
    if (Kennung.isEmpty() || !shortTexts_)
        return;
    // The key is bound as a value of the statement, never read as a column name or SQL.
    const QString rtf = ReadShortDescription(shortTexts_, Kennung, app_.LanguageID);
    // A text that is not RTF stays empty, since it was cleared above. If loading fails, whatever
    // was partly loaded is cleared as well.
    if (IsRtfText(rtf) && !LoadScreenText(richText_, rtf, app_.LanguageID, modules_))
        richText_.clear();
    // The caret goes back to the start, so the description is shown from its first line.
    richText_.moveToStart();
}
