// TAccessoryPage and its rules: the rows of the bill of materials, ordering by a click, the
// in-place quantity edit with its allowed keys, and the quick information of the selected article.
#include "ViewerAccessories.h"

#include "AccessoryText.h"

#include "base/WKLanguage.h"
#include "base/WKPictures.h"
#include "base/widgets/WKInputValidators.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "platform/core/FloatText.h"
#include "platform/richtext/RichText.h"
#include "texts/TextModules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Digits the quantity editor takes: one more than the largest count has, so that a larger count
// reaches the page's rule (which keeps the old count) instead of being cut while typed.
constexpr int kQuantityDigits = 4;

// Column tag of the quantity column.
constexpr int kQuantityColumn = 0;
// The article column gets the width of the list less this margin, but never less than 100 (see
// resizeEvent): a list 600 wide gives 427, one 250 wide gives 100.
constexpr int kArticleColumnMargin = 173;
// Colours of the list (rows alternate).
const QColor kEvenRow(0xE6, 0xE9, 0xEA);
const QColor kOddRow(0xD2, 0xD6, 0xD9);
// Passed to the list as the text colour of checked rows; fillArtItem unchecks each row it fills.
const QColor kCheckedText(0x7F, 0x7F, 0x7F);
// How far a part is indented per level in the article column.
const QString kNestIndent = QStringLiteral("    ");

// Flattens an article tree into rows depth first, each article directly before its parts. Null
// items are skipped. Only the top level of the fans list is marked as a fan row, because the
// recursive call drops the fans flag.
void AddRows(std::vector<TAccessoryRow>& rows, TAccessoryList* list, int depth, bool fans = false)
{
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TAccessory* a = list->GetItem(i);
        if (!a)
            continue;
        rows.push_back({ a, depth, fans && depth == 0 });
        // Parts are followed down to depth 8; parts of an article at depth 8 are not listed.
        if (a->SubAccessories && depth < 8)
            AddRows(rows, a->SubAccessories.get(), depth + 1);
    }
}

// Only digits and backspace pass the key filter of the quantity editor; keys without text
// (arrows, delete, Enter, short cuts) pass unchanged.
bool QuantityKeyAllowed(const QKeyEvent* key)
{
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return true;
    // Ctrl and Meta combinations pass so that copy, paste and undo keep working. The check below
    // lets backspace (code 8) and unprintable characters through: "5" passes, "a" and "-" are
    // refused.
    const QChar c = text.front();
    return c == QChar(8) || !c.isPrint() || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

/// The in-place editor of the quantity column: a line edit with the digit filter, whose result
/// goes through the page's rules.
class TQuantityDelegate : public QStyledItemDelegate {
public:
    // The page is the delegate's Qt parent, so page_ stays valid for as long as the delegate
    // lives.
    explicit TQuantityDelegate(TAccessoryPage* page)
        : QStyledItemDelegate(page)
        , page_(page)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Only the quantity column is editable; returning null opens no editor for the other
        // columns.
        if (index.column() != kQuantityColumn)
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("QuantityEditor"));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Whole pieces only, typed or pasted.
        edit->setValidator(new TWKNumberValidator(TWKNumberValidator::Whole, kQuantityDigits, edit));
        // The delegate filters its own editor's keys, so refused digits never reach the line edit.
        // The const_cast is needed because createEditor is const.
        edit->installEventFilter(const_cast<TQuantityDelegate*>(this));
        return edit;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return;
        // The page applies its rules and returns the text to show, which is the old count when the
        // typed one was refused, so the cell never keeps rejected input.
        const QString shown = page_->quantityEdited(index.row(), edit->text());
        model->setData(index, shown);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows a refused key; every other event goes to the base filter, which
        // commits or closes the editor on Enter, Tab and Escape.
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)
            && !QuantityKeyAllowed(static_cast<QKeyEvent*>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TAccessoryPage* page_;
};

std::vector<TAccessoryRow> AccessoryRows(const TVariante* variant)
{
    std::vector<TAccessoryRow> rows;
    if (!variant)
        return rows;
    // Fan rows come first, then the accessories; a null variant gives no rows.
    AddRows(rows, variant->fFans.get(), 0, true);
    AddRows(rows, variant->fAccessories.get(), 0);
    return rows;
}

QString AccessoryQuantityText(const TAccessory& article)
{
    // Included articles show an empty quantity cell, since their count is not the user's to set.
    return article.AccIncluded ? QString() : fs::floatToStr(article.Anzahl());
}

TAccessoryClick ClickAccessory(TAccessory& article, bool countHit)
{
    TAccessoryClick result;
    const double old = article.Anzahl();
    // A click orders only an article whose count is 0 and that is neither required nor included.
    // It sets the minimum count when that is above 1, else 1: Min_Count 3 gives 3, Min_Count 0
    // gives 1.
    if (old == 0 && !article.MustHave && !article.AccIncluded)
        article.SetAnzahl(article.Min_Count > 1 ? article.Min_Count : 1);
    result.changed = article.Anzahl() != old;
    // A click in the quantity column defers the tender rebuild, because the editor opens next and
    // the change is settled when it closes.
    result.rebuildTender = result.changed && !countHit;
    return result;
}

bool CanEditQuantity(const TAccessory& article, bool countHit)
{
    return countHit && !article.MustHave && !article.AccIncluded;
}

TQuantityEdit EditAccessoryQuantity(TAccessory& article, const QString& typed)
{
    TQuantityEdit result;
    const double old = article.Anzahl();
    // Text that is no number counts as 0.
    double value = fs::strToFloat(typed.trimmed()).value_or(0.0);
    // A pasted negative number is no order: 0.
    if (!(value > 0))
        value = 0;
    // Above the limit the article is left untouched, accepted stays false, and the old count is
    // shown again.
    if (value > kMaxAccessoryQuantity) {
        result.text = fs::floatToStr(old);
        return result;
    }
    article.SetAnzahl(value);
    // A positive count below the minimum is raised to it: with Min_Count 5, typing 2 gives 5. A
    // count of 0 stays 0 and cancels the order.
    if (article.Anzahl() > 0 && article.Anzahl() < article.Min_Count)
        article.SetAnzahl(article.Min_Count);
    result.accepted = true;
    result.text = fs::floatToStr(article.Anzahl());
    // The tender text is rebuilt only when the article moves between ordered and not ordered: 0 to
    // 5 rebuilds, 3 to 7 does not.
    result.rebuildTender = (old > 0) != (article.Anzahl() > 0);
    return result;
}

TAccessoryPage::TAccessoryPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AdvTS4_Offer"));
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);

    // The list with its captions.
    auto* listColumn = new QVBoxLayout;
    auto* captions = new QHBoxLayout;
    captions->setSpacing(0);
    // Caption widths are fixed except where the width is 0; that caption gets stretch factor 1 and
    // takes the rest of the row.
    const struct {
        const char16_t* text;
        int width;
    } heads[] = { { u"Anzahl", 52 }, { u"Artikel - Nr.", 98 }, { u"Artikelbezeichnung", 0 } };
    for (const auto& h : heads) {
        auto* l = new QLabel(TranslateText(QString::fromUtf16(h.text)), this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        if (h.width > 0)
            l->setFixedWidth(h.width);
        captions->addWidget(l, h.width > 0 ? 0 : 1);
    }
    listColumn->addLayout(captions);
    list_ = new TWKListView(this);
    list_->setObjectName(QStringLiteral("MLV_Accessories"));
    list_->AddColumn(QStringLiteral("Quantity"), 40, Qt::AlignRight);
    list_->AddColumn(QStringLiteral("ArtNo"), 110);
    list_->AddColumn(QStringLiteral("Article"), 376);
    list_->header()->hide();
    list_->SetItemHeight(17);
    list_->SetEvenItemColor(kEvenRow);
    list_->SetOddItemColor(kOddRow);
    list_->SetCheckedTextColor(kCheckedText);
    // With no edit triggers, editing starts only through startQuantityEdit, on a mouse release in
    // the quantity column or on F2.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* delegate = new TQuantityDelegate(this);
    list_->setItemDelegateForColumn(kQuantityColumn, delegate);
    // An editor closed without a new quantity (Escape, focus lost) still settles its click.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { settleClick(); }, Qt::QueuedConnection);
    // The viewport receives the mouse presses and releases; the list itself receives the keys
    // (F2).
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // Shows the quick information of the article that becomes current; a row outside the list
    // clears it.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        const int row = rowOf(current);
        if (row >= 0)
            ShowAccessoryDocs(ArticleAt(row));
        else
            ClearAccessoryDocs();
    });
    listColumn->addWidget(list_, 1);

    // The comment below the list.
    auto* commentCaption = new QLabel(TranslateText(QStringLiteral("Bemerkungen:")), this);
    listColumn->addWidget(commentCaption);
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("BOM_Comment"));
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comment_->setFixedHeight(110);
    // Filtered so that Enter can be refused once the comment has its maximum number of lines.
    comment_->installEventFilter(this);
    // Input beyond the limits, typed or pasted anywhere in the comment, is refused where it
    // goes in; the comment itself is never cut.
    LimitPlainTextInput(comment_, kMaxCommentLength, kMaxCommentLines);
    listColumn->addWidget(comment_);
    top->addLayout(listColumn, 1);

    // The quick information.
    quickInfo_ = new QWidget(this);
    quickInfo_->setObjectName(QStringLiteral("Panel5"));
    quickInfo_->setFixedWidth(300);
    auto* info = new QVBoxLayout(quickInfo_);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(new QLabel(TranslateText(QStringLiteral("Quick - Info:")), quickInfo_));
    pictureBox_ = new QWidget(quickInfo_);
    pictureBox_->setObjectName(QStringLiteral("AdvSmoothPanel4"));
    auto* pictureLayout = new QVBoxLayout(pictureBox_);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(pictureBox_);
    picture_->setObjectName(QStringLiteral("Image_AccQI"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFixedHeight(160);
    pictureLayout->addWidget(picture_);
    // Hidden until an article with a picture is shown.
    pictureBox_->hide();
    info->addWidget(pictureBox_);
    description_ = new QTextBrowser(quickInfo_);
    description_->setObjectName(QStringLiteral("RVEAccKB"));
    description_->setOpenLinks(false);
    info->addWidget(description_, 1);
    downloads_ = new TDownloadPanelBox(0, quickInfo_);
    downloads_->setObjectName(QStringLiteral("SB_AccAddFiles"));
    downloads_->setMinimumHeight(3 * kDownloadPanelHeight);
    // Forwards a download button click only when the owner has set OnPanelClick.
    downloads_->OnClick = [this](const TDownloadPanel& panel, int tag, const QString& type, int button) {
        if (OnPanelClick)
            OnPanelClick(panel, tag, type, button);
    };
    info->addWidget(downloads_);
    top->addWidget(quickInfo_);
}

TAccessoryPage::~TAccessoryPage() = default;

void TAccessoryPage::FillAccessoryList(TVariante* variant)
{
    // variant_ is set before the rows are filled because fillArtItem reads the variant's name for
    // fan titles; any pending click of the old list is dropped.
    variant_ = variant;
    quantityBeforeClick_.reset();
    list_->BeginUpdate();
    // Blocks currentItemChanged while the list is cleared and refilled, so the quick information
    // is cleared once below instead of once per step.
    const QSignalBlocker block(list_);
    list_->clear();
    rows_ = AccessoryRows(variant);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int row = list_->AddItem(QString(), { QString(), QString() });
        // The editable flag lets editItem open the quantity editor even though the view has no
        // edit triggers.
        list_->Item(row)->setFlags(list_->Item(row)->flags() | Qt::ItemIsEditable);
        fillArtItem(row);
    }
    list_->EndUpdate();
    ClearAccessoryDocs();
}

TAccessory* TAccessoryPage::ArticleAt(int row) const
{
    // Any row outside rows_, including -1, yields null.
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].Article : nullptr;
}

QString TAccessoryPage::CommentText() const { return comment_->toPlainText(); }

int TAccessoryPage::rowOf(const QTreeWidgetItem* item) const
{
    // -1 for a null item, and also for an item that is not a top-level item of the list.
    return item ? list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void TAccessoryPage::fillArtItem(int row)
{
    const TAccessory* a = ArticleAt(row);
    QTreeWidgetItem* item = list_->Item(row);
    if (!a || !item)
        return;
    item->setText(0, AccessoryQuantityText(*a));
    list_->SetChecked(row, false);
    list_->SetImageIndex(row, -1);
    item->setText(1, a->KdArtNo);
    const TAccessoryRow& r = rows_[std::size_t(row)];
    const QString title = ArticleName(*a, r.FanArticle, variant_ ? variant_->Bezeichnung : QString(),
                                      [](const QString& t) { return TranslateText(t); });
    // Each level of depth adds four spaces: a part at depth 2 starts with 8 spaces.
    item->setText(2, kNestIndent.repeated(r.Depth) + title);
}

void TAccessoryPage::mouseDown(const QPoint& pos)
{
    const int row = list_->GetIndexAtPoint(pos.x(), pos.y());
    // A press below the last row hits no row and is ignored.
    if (row < 0)
        return;
    TAccessory* a = ArticleAt(row);
    ShowAccessoryDocs(a);
    if (!a)
        return;
    list_->BeginUpdate();
    countHit_ = false;
    // The column whose span holds x decides (left edge < x <= right edge).
    int left = -list_->header()->offset();
    for (int c = 0; c < list_->columnCount(); ++c) {
        const int right = left + list_->columnWidth(c);
        if (pos.x() > left && pos.x() <= right) {
            countHit_ = c == kQuantityColumn;
            break;
        }
        left = right;
    }
    // Settles any click still pending from an earlier row before this click changes counts.
    settleClick();
    const TAccessoryClick click = ClickAccessory(*a, countHit_);
    if (click.changed && countHit_) {
        // The editor opens next; the tender text follows once it closes.
        quantityBeforeClick_ = 0.0; // a click orders only articles whose quantity is 0
        clickRow_ = row;
    }
    fillArtItem(row);
    list_->EndUpdate();
    ShowAccessoryDocs(a);
    if (click.rebuildTender && RebuildTenderText)
        RebuildTenderText();
}

void TAccessoryPage::startQuantityEdit()
{
    QTreeWidgetItem* item = list_->currentItem();
    const TAccessory* a = ArticleAt(rowOf(item));
    // When no editor may open, the pending click is settled at once so that its tender rebuild is
    // not lost.
    if (!a || !CanEditQuantity(*a, countHit_)) {
        settleClick();
        return;
    }
    list_->editItem(item, kQuantityColumn);
}

QString TAccessoryPage::quantityEdited(int row, const QString& text)
{
    TAccessory* a = ArticleAt(row);
    if (!a)
        return text;
    TQuantityEdit edit = EditAccessoryQuantity(*a, text);
    if (edit.accepted)
        a->Alternative = list_->Checked(row);
    if (quantityBeforeClick_ && clickRow_ == row) {
        // Ordered by the click that opened the editor: the tender text follows the change since then.
        edit.rebuildTender = (*quantityBeforeClick_ > 0) != (a->Anzahl() > 0);
        quantityBeforeClick_.reset();
    }
    fillArtItem(row);
    ShowAccessoryDocs(a);
    if (edit.rebuildTender && RebuildTenderText)
        RebuildTenderText();
    return edit.text;
}

void TAccessoryPage::settleClick()
{
    if (!quantityBeforeClick_)
        return;
    const double before = *quantityBeforeClick_;
    // Reset before the rebuild, so a second call (for example from closeEditor) does nothing.
    quantityBeforeClick_.reset();
    const TAccessory* a = ArticleAt(clickRow_);
    if (a && (before > 0) != (a->Anzahl() > 0) && RebuildTenderText)
        RebuildTenderText();
}

void TAccessoryPage::ShowAccessoryDocs(TAccessory* article)
{
    if (!article || !variant_) {
        ClearAccessoryDocs();
        return;
    }
    // The same article again is not redrawn; an empty article number is always redrawn.
    if (curAccDoku_ == article->ArtNo && !curAccDoku_.isEmpty())
        return;
    if (article->ArtType == atFan) {
        // A fan row shows a fixed short description key and, when one is given, the fan's category
        // picture.
        article->KBText = QStringLiteral("SieheDoku");
        if (FanCategoryPicture) {
            const QString picture = FanCategoryPicture();
            if (!picture.isEmpty())
                article->PicID = picture;
        }
    }
    // Repaints are held back while the panel is cleared and refilled, so no half-filled state is
    // drawn.
    quickInfo_->setUpdatesEnabled(false);
    ClearAccessoryDocs();
    curAccDoku_ = article->ArtNo;
    if (!article->PicID.isEmpty()) {
        pictureBox_->show();
        const TPictureLoad load = LoadPngFitted(article->PicID, QSize(quickInfo_->width(), picture_->height()));
        if (load.ok() && !load.picture.isNull())
            picture_->setPixmap(QPixmap::fromImage(load.picture));
    }
    const QString text = article->KBText.isEmpty() || !ShortDescriptionText ? QString() : ShortDescriptionText(article->KBText);
    // HTML is shown as it is; RTF and plain text go through the rich text loader below.
    if (!IsRtfText(text) && Qt::mightBeRichText(text)) {
        description_->setHtml(text);
    } else {
        // RTF or plain text as a text on screen, the article's own values filled in (short
        // descriptions name them as the accessory tender texts do).
        fs::richtext::RichText rich;
        LoadScreenText(rich, text, Language, TextModules,
            [article](fs::richtext::RichText& editor) { FillAccessoryPlaceholders(editor, *article); });
        // The clone is parented to the browser, so the browser owns it.
        description_->setDocument(rich.document().clone(description_)); // the old one goes with it
    }
    description_->moveCursor(QTextCursor::Start);
    downloads_->SetPanels(AccessoryPanels(*article, [](const QString& t) { return TranslateText(t); }), IconFolder);
    quickInfo_->setUpdatesEnabled(true);
}

void TAccessoryPage::ClearAccessoryDocs()
{
    // Clearing the shown article number makes the next ShowAccessoryDocs fill the panel even for
    // the same article.
    curAccDoku_.clear();
    pictureBox_->hide();
    picture_->clear();
    downloads_->Clear();
    description_->clear();
}

bool TAccessoryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            mouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The press has selected the row by now.
            if (countHit_ && list_->currentItem())
                QMetaObject::invokeMethod(this, [this] { startQuantityEdit(); }, Qt::QueuedConnection);
        }
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && list_->currentItem()) {
            // F2 counts as a hit on the quantity column; the key is consumed, so the list does not
            // handle it as well.
            countHit_ = true;
            startQuantityEdit();
            return true;
        }
    } else if (watched == comment_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is swallowed once the comment already has the maximum number of lines, since a new
        // line would exceed it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && comment_->document()->blockCount() >= kMaxCommentLines)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TAccessoryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first two columns keep their widths; the article column takes the rest, but at least
    // 100.
    list_->setColumnWidth(2, std::max(100, list_->width() - kArticleColumnMargin));
}
