// TWKListView: the row rules as free functions (offsets, check-box place, shortened texts, CSV
// quoting), the item and colour properties, the row painting, check-box clicks, scroll following
// and saving as CSV.
#include "base/widgets/WKListView.h"

#include "base/widgets/WKRedrawLock.h"
#include "platform/core/SafeFile.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Item data kept in column 0 of each item (the sub-item pictures in their own column).
constexpr int kFontColorRole = Qt::UserRole + 101;
// Each role is offset from Qt::UserRole so it cannot collide with Qt's own roles; all but the
// sub-image role are kept in column 0.
constexpr int kCheckedRole = Qt::UserRole + 102;
constexpr int kStateIndexRole = Qt::UserRole + 103;
constexpr int kImageIndexRole = Qt::UserRole + 104;
constexpr int kSubImageRole = Qt::UserRole + 105;

// Reads an int role and gives fallback when the item never stored it, e.g. -1 for a sub-item whose
// picture was never set.
int intRole(const QTreeWidgetItem* item, int column, int role, int fallback)
{
    const QVariant v = item->data(column, role);
    return v.isValid() ? v.toInt() : fallback;
}

// Every row is as high as the list's ItemHeight.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    // Keeps the default width hint but forces the height, so doItemsLayout in SetItemHeight gives
    // every row the new height; the list as parent deletes it.
    explicit RowHeightDelegate(TWKListView* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), list_->ItemHeight()};
    }

private:
    TWKListView* list_;
};

} // namespace

// Selection wins over everything. Otherwise rows 0, 2, 4 take the even colour and 1, 3, 5 the odd
// one; a valid state colour at stateIndex replaces that background, and a checked row changes only
// the text colour. E.g. row 3, state 1 with a set colour, checked: the state colour with the
// checked-text colour.
TWKRowStyle WKListRowStyle(int index, bool selected, bool checked, int stateIndex, const QColor& itemFont,
                           const TWKListColors& colors)
{
    if (selected)
        return {colors.selection, colors.selectionText};
    TWKRowStyle style{index % 2 != 0 ? colors.oddItem : colors.evenItem, itemFont};
    if (stateIndex >= 0 && stateIndex < colors.stateColors.size() && colors.stateColors.at(stateIndex).isValid())
        style.brush = colors.stateColors.at(stateIndex);
    if (checked)
        style.font = colors.checkedText;
    return style;
}

// E.g. a 20 px row and 13 px content: top 0, bottom 7, centre 3 by integer halving. Content taller
// than the row gives a negative offset.
int WKListVerticalOffset(int rowHeight, int contentHeight, TVAlignment align)
{
    switch (align) {
    case vtaTop:
        return 0;
    case vtaBottom:
        return rowHeight - contentHeight;
    case vtaCenter:
        break;
    }
    return (rowHeight - contentHeight) / 2;
}

// Right alignment is tested first and sits flush without margin; left, or no horizontal flag,
// keeps a 2 px margin.
int WKListHorizontalOffset(int columnWidth, int textWidth, Qt::Alignment align)
{
    if (align & Qt::AlignRight)
        return columnWidth - textWidth;
    if (align & Qt::AlignHCenter)
        return (columnWidth - textWidth) / 2;
    return 2;
}

int WKListCheckBoxTop(int rowTop, int rowHeight, TVAlignment align)
{
    switch (align) {
    case vtaTop:
        return rowTop;
    case vtaBottom:
        return rowTop + rowHeight - kWKListCheckBoxSize;
    case vtaCenter:
        break;
    }
    // A row not taller than the box puts the box at the row's top instead of above it.
    return rowHeight > kWKListCheckBoxSize ? rowTop + (rowHeight - kWKListCheckBoxSize) / 2 : rowTop;
}

bool WKListCheckBoxHit(int x)
{
    // x is measured from the first column's left edge; both ends of the range count as hits.
    return x >= 0 && x <= kWKListCheckBoxHitRight;
}

QString WKListShortenText(const QString& text, int columnWidth, const std::function<int(const QString&)>& textWidth)
{
    // A column without width draws nothing.
    if (columnWidth <= 0)
        return {};
    // 3 px of the column stay free of text.
    const int room = columnWidth - 3;
    if (textWidth(text) <= room)
        return text;
    const QString dots = QStringLiteral("...");
    QString kept = text;
    while (!kept.isEmpty()) {
        // Each round removes one character (two code units for a surrogate pair) and tries the
        // rest followed by "..."; the last round tries "..." alone.
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1); // whole characters only
        if (textWidth(kept + dots) <= room)
            return kept + dots;
    }
    // Not even "..." fits: ".." and then "." are tried before an empty text comes back.
    QString shortDots = dots;
    while (!shortDots.isEmpty()) {
        shortDots.chop(1);
        if (textWidth(shortDots) <= room)
            return shortDots;
    }
    return {};
}

QString QuoteCSVField(const QString& text, QChar delimiter)
{
    // Quoted only when the field holds the delimiter, a quote, CR or LF; inner quotes are doubled,
    // so a"b is written as "a""b".
    const bool quote = text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ---------------------------------------------------------------------------------------------

TWKListView::TWKListView(QWidget* parent) : QTreeWidget(parent)
{
    // Starts without columns, each one comes from AddColumn; the settings below leave a flat list
    // of top-level items without indentation or expand marks.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Uniform heights match the delegate, which gives every row ItemHeight.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Columns keep the widths given by AddColumn or the user; the last one is not stretched.
    header()->setStretchLastSection(false);
    setItemDelegate(new RowHeightDelegate(this));

    // Even and odd rows both start on the base colour, so rows are striped only after
    // SetEvenItemColor or SetOddItemColor.
    const QPalette pal = palette();
    colors_.selection = pal.color(QPalette::Highlight);
    colors_.selectionText = pal.color(QPalette::HighlightedText);
    colors_.checkedText = pal.color(QPalette::Text);
    colors_.evenItem = pal.color(QPalette::Base);
    colors_.oddItem = pal.color(QPalette::Base);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TWKListView::followScroll);
    connect(header(), &QHeaderView::sectionResized, this, &TWKListView::columnResized);
    // A mouse release on the header viewport is how eventFilter learns that a divider drag has
    // ended.
    header()->viewport()->installEventFilter(this);
}

int TWKListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    // The new column's index is the old count, e.g. 2 for a list with two columns; its header text
    // is also centred vertically.
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, caption);
    head->setTextAlignment(column, alignment | Qt::AlignVCenter);
    header()->resizeSection(column, width);
    return column;
}

int TWKListView::AddItem(const QString& caption, const QStringList& subItems)
{
    // The caption goes to column 0 and sub-item j to column j + 1; the defaults stored below are
    // what the getters read back.
    auto* item = new QTreeWidgetItem;
    item->setText(0, caption);
    for (qsizetype j = 0; j < subItems.size(); ++j)
        item->setText(static_cast<int>(j + 1), subItems.at(j));
    // The default text colour is the palette's at the time of adding; later palette changes do not
    // reach items already added.
    item->setData(0, kFontColorRole, palette().color(QPalette::Text));
    item->setData(0, kCheckedRole, false);
    item->setData(0, kStateIndexRole, -1);
    item->setData(0, kImageIndexRole, -1);
    addTopLevelItem(item);
    // Appended at the end, so the new row index is the count minus one.
    return topLevelItemCount() - 1;
}

void TWKListView::DeleteItem(int index)
{
    if (index < 0 || index >= topLevelItemCount())
        return;
    // takeTopLevelItem detaches the item and delete frees it; the rows after it move up by one
    // index.
    delete takeTopLevelItem(index);
}

int TWKListView::SubItemCount(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    // Counts the columns the item itself holds, minus the caption column, which can differ from
    // the list's column count.
    return item ? std::max(0, item->columnCount() - 1) : 0;
}

bool TWKListView::Checked(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item && item->data(0, kCheckedRole).toBool();
}

void TWKListView::SetChecked(int index, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, kCheckedRole, checked);
}

int TWKListView::StateIndex(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? intRole(item, 0, kStateIndexRole, -1) : -1;
}

void TWKListView::SetStateIndex(int index, int stateIndex)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, kStateIndexRole, stateIndex);
}

int TWKListView::ImageIndex(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? intRole(item, 0, kImageIndexRole, -1) : -1;
}

void TWKListView::SetImageIndex(int index, int imageIndex)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, kImageIndexRole, imageIndex);
}

int TWKListView::SubItemImage(int index, int subItem) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    // Sub-item s lives in column s + 1; a sub-item beyond the item's own columns has no picture
    // and cannot be given one.
    if (!item || subItem < 0 || subItem + 1 >= item->columnCount())
        return -1;
    return intRole(item, subItem + 1, kSubImageRole, -1);
}

void TWKListView::SetSubItemImage(int index, int subItem, int imageIndex)
{
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item || subItem < 0 || subItem + 1 >= item->columnCount())
        return;
    item->setData(subItem + 1, kSubImageRole, imageIndex);
}

void TWKListView::SetCheckboxes(bool on)
{
    checkboxes_ = on;
    repaintRows();
}

void TWKListView::BeginUpdate()
{
    // Calls nest: every BeginUpdate counts up and locks redraw; only the EndUpdate that brings the
    // count back to 0 unlocks it.
    ++updateCount_;
    LockRedraw(this, true);
}

void TWKListView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ > 0)
        return;
    LockRedraw(this, false);
    // The header and the rows are repainted once for all changes made while locked.
    header()->viewport()->update();
    repaintRows();
}

void TWKListView::SetItemFontColor(int index, const QColor& color)
{
    if (QTreeWidgetItem* item = topLevelItem(index))
        item->setData(0, kFontColorRole, color);
}

QColor TWKListView::GetItemFontColor(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    const QVariant v = item ? item->data(0, kFontColorRole) : QVariant();
    // Without an item or a stored colour the palette's text colour comes back.
    return v.isValid() ? v.value<QColor>() : palette().color(QPalette::Text);
}

int TWKListView::AddItemStateColor(const QColor& color)
{
    colors_.stateColors.append(color);
    // The returned index is what SetStateIndex takes to give a row this colour; appending does not
    // repaint.
    return static_cast<int>(colors_.stateColors.size() - 1);
}

void TWKListView::SetItemStateColor(int index, const QColor& color)
{
    if (index < 0 || index >= colors_.stateColors.size())
        return;
    colors_.stateColors[index] = color;
    repaintRows();
}

void TWKListView::ClearItemStateColors()
{
    colors_.stateColors.clear();
    repaintRows();
}

QColor TWKListView::GetItemStateColor(int index) const
{
    // Out of range gives an invalid QColor, which WKListRowStyle ignores.
    if (index < 0 || index >= colors_.stateColors.size())
        return {};
    return colors_.stateColors.at(index);
}

int TWKListView::GetIndexAtPoint(int x, int y) const
{
    // x and y are viewport coordinates; the row is the top-level item's index, as the list is
    // flat.
    const QModelIndex idx = indexAt(QPoint(x, y));
    return idx.isValid() ? idx.row() : -1;
}

int TWKListView::GetColumnAtPoint(int x, int y) const
{
    const QModelIndex idx = indexAt(QPoint(x, y));
    return idx.isValid() ? idx.column() : -1;
}

void TWKListView::SetSelectionColor(const QColor& c)
{
    colors_.selection = c;
    repaintRows();
}

void TWKListView::SetSelectionTextColor(const QColor& c)
{
    colors_.selectionText = c;
    repaintRows();
}

void TWKListView::SetCheckedTextColor(const QColor& c)
{
    colors_.checkedText = c;
    repaintRows();
}

void TWKListView::SetEvenItemColor(const QColor& c)
{
    colors_.evenItem = c;
    repaintRows();
}

void TWKListView::SetOddItemColor(const QColor& c)
{
    colors_.oddItem = c;
    repaintRows();
}

void TWKListView::SetItemHeight(int height)
{
    // A non-positive or unchanged height keeps the layout; the rows are still repainted.
    if (height > 0 && height != itemHeight_) {
        itemHeight_ = height;
        doItemsLayout(); // rows are measured again
    }
    repaintRows();
}

void TWKListView::SetvaAlignment(TVAlignment align)
{
    vAlignment_ = align;
    repaintRows();
}

void TWKListView::SetSmallImages(const QList<QPixmap>& images)
{
    smallImages_ = images;
    repaintRows();
}

void TWKListView::SetSubImages(const QList<QPixmap>& images)
{
    subImages_ = images;
    repaintRows();
}

void TWKListView::SetShowTextBySubImages(bool on)
{
    showTextBySubImages_ = on;
    repaintRows();
}

bool TWKListView::SaveToCSV(const QString& fileName, QString* errorText) const
{
    auto fail = [errorText](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    const int columns = columnCount();
    // An empty list writes no file and reports why.
    if (columns == 0 || topLevelItemCount() == 0)
        return fail(QStringLiteral("The list has no columns or no rows; %1 was not written").arg(fileName));

    // A null delimiter means a comma.
    const QChar delimiter = delimiter_.isNull() ? QLatin1Char(',') : delimiter_;
    QList<int> order;
    // Fields follow the header's visual order, so a moved column is saved where the user sees it;
    // hidden columns are written too.
    for (int visual = 0; visual < columns; ++visual)
        order.append(header()->logicalIndex(visual));

    // Every line, the header line included, ends in CR LF.
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    // addLine takes a function from a logical column to its text and writes one quoted, delimited
    // line in visual order.
    auto addLine = [&](auto field) {
        QStringList fields;
        for (int column : order)
            fields.append(QuoteCSVField(field(column), delimiter));
        text += fields.join(delimiter) + lineEnd;
    };
    if (saveHeader_)
        addLine([this](int column) { return headerItem()->text(column); });
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        // Columns an item does not hold give empty fields, so every line has as many fields as the
        // list has columns.
        addLine([item](int column) { return column < item->columnCount() ? item->text(column) : QString(); });
    }

    QString why;
    // The text goes out as UTF-8 through fs::writeFileSafely, whose error text is handed on.
    if (!fs::writeFileSafely(fileName, text.toUtf8(), &why))
        return fail(why);
    return true;
}

void TWKListView::repaintRows()
{
    viewport()->update();
}

void TWKListView::followScroll(int value)
{
    // The value is stored before the guard, so a list moved by another still measures its own next
    // move from where it really is; e.g. 40 to 55 moves the partner by 15.
    const int difference = value - lastHorizontalScroll_;
    lastHorizontalScroll_ = value;
    // A list moved by the one it follows does not pass the movement on: only direct followers
    // follow, and lists that name each other cannot drive each other in a circle.
    if (followingScroll_ || difference == 0)
        return;
    TWKListView* other = syncListView_;
    // A list naming itself moves nothing, and the partner moves only when it does not name this
    // list in turn.
    if (!other || other == this || other->SyncListView() == this)
        return;
    other->followingScroll_ = true;
    // The difference is added rather than the value copied, so lists scrolled apart keep their
    // distance; setValue holds the result to the partner's range.
    other->horizontalScrollBar()->setValue(other->horizontalScrollBar()->value() + difference);
    other->followingScroll_ = false;
}

void TWKListView::columnResized()
{
    repaintRows();
    // While the user drags a divider the list is only repainted; letting go reports the new width
    // (see eventFilter). A width set by the program is reported at once.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        trackingResize_ = true;
    else
        Q_EMIT ColumnSized();
}

bool TWKListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport() && event->type() == QEvent::MouseButtonRelease && trackingResize_) {
        // Cleared first, so a later release without a drag sends nothing.
        trackingResize_ = false;
        repaintRows();
        Q_EMIT ColumnSized();
    }
    // The event always passes on to QTreeWidget.
    return QTreeWidget::eventFilter(watched, event);
}

void TWKListView::mousePressEvent(QMouseEvent* event)
{
    if (checkboxes_ && event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        // Measured from the first column's left edge, so the hit area moves with the drawn box
        // when the list is scrolled sideways.
        const int x = p.x() - header()->sectionViewportPosition(0);
        const QModelIndex idx = indexAt(p);
        if (WKListCheckBoxHit(x) && idx.isValid()) {
            const int row = idx.row();
            // Toggles the box and reports the new state; the press still goes to QTreeWidget
            // afterwards and is handled there as any other click.
            const bool state = !Checked(row);
            SetChecked(row, state);
            Q_EMIT CheckboxClick(row, state);
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void TWKListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const QTreeWidgetItem* item = itemFromIndex(index);
    const int rowTop = option.rect.top();
    const int rowHeight = option.rect.height();
    const int firstLeft = header()->sectionViewportPosition(0);
    // The right edge is the wider of the viewport and the scrolled end of the last column, so the
    // row colour reaches the viewport's end even when the columns are narrower.
    const int rowRight = std::max(viewport()->width(), header()->length() - header()->offset());
    // An index without an item is painted as plain background.
    if (!item || row < 0) {
        painter->fillRect(QRect(0, rowTop, rowRight, rowHeight), palette().base());
        return;
    }

    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    const TWKRowStyle rowStyle = WKListRowStyle(row, selected, Checked(row), StateIndex(row), GetItemFontColor(row), colors_);

    // Saved so the font and pen set here do not carry over into later rows.
    painter->save();
    painter->setFont(font());
    const QFontMetrics fm(font());
    const int textHeight = fm.height();
    // The baseline goes one ascent below y, so y is the top of the text.
    auto drawText = [&](int x, int y, const QString& s) {
        if (!s.isEmpty())
            painter->drawText(QPoint(x, y + fm.ascent()), s); // not clipped to the column
    };
    auto measure = [&fm](const QString& s) { return fm.horizontalAdvance(s); };

    // The check box keeps the list's own background; the row colour starts right of it.
    int rowLeft = firstLeft;
    if (checkboxes_) {
        // The check box area, from the viewport's left edge to the row colour's start, keeps the
        // base colour.
        painter->fillRect(QRect(0, rowTop, rowLeft + kWKListCheckBoxShift, rowHeight), palette().base());
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = checkBoxRect(rowTop, rowHeight);
        // Any on or off state taken over from initFrom is cleared before the row's own checked
        // state is set.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) | QStyle::State_Enabled |
                    (Checked(row) ? QStyle::State_On : QStyle::State_Off);
        box.features = QStyleOptionButton::Flat;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        rowLeft += kWKListCheckBoxShift;
    } else if (rowLeft > 0) {
        painter->fillRect(QRect(0, rowTop, rowLeft, rowHeight), palette().base());
    }
    // The row colour fills from rowLeft to the right edge, never with a negative width.
    painter->fillRect(QRect(rowLeft, rowTop, std::max(0, rowRight - rowLeft), rowHeight), rowStyle.brush);
    painter->setPen(rowStyle.font);

    // Columns that only the list or only the item has are not painted.
    const int painted = std::min(columnCount(), item->columnCount());
    for (int column = 0; column < painted; ++column) {
        if (header()->isSectionHidden(column))
            continue;
        const int columnWidth = header()->sectionSize(column);
        const Qt::Alignment align = Qt::Alignment(headerItem()->textAlignment(column));
        // Shortened first, so the alignment offset uses the shortened width.
        QString text = WKListShortenText(item->text(column), columnWidth, measure);
        const int vOffset = WKListVerticalOffset(rowHeight, textHeight, vAlignment_);
        int textOffset = WKListHorizontalOffset(columnWidth, measure(text), align);

        if (column == 0) {
            // The picture of the first column sits right of the check box, like the text.
            if (!smallImages_.isEmpty()) {
                const QSize imageSize = smallImages_.first().size();
                // Room for a picture is kept whenever small images exist, even when this row has
                // none, so the first-column texts stay in line; every picture is placed by the
                // first one's size.
                textOffset += imageSize.width();
                const int image = ImageIndex(row);
                if (image >= 0 && image < smallImages_.size()) {
                    // A row without text gets its picture centred in the column; e.g. a 100 px
                    // column and a 16 px picture put it 42 px in.
                    const int imageLeft = text.isEmpty() ? (columnWidth - imageSize.width()) / 2 : 0;
                    painter->drawPixmap(rowLeft + imageLeft,
                                        rowTop + WKListVerticalOffset(rowHeight, imageSize.height(), vAlignment_),
                                        smallImages_.at(image));
                    textOffset += imageLeft;
                }
            }
            drawText(rowLeft + textOffset, rowTop + vOffset, text);
            continue;
        }

        const int columnLeft = header()->sectionViewportPosition(column);
        const int image = SubItemImage(row, column - 1);
        if (!subImages_.isEmpty() && image >= 0 && image < subImages_.size()) {
            // Unless ShowTextBySubImages is on, a sub-item with a valid picture shows the picture
            // alone.
            if (!showTextBySubImages_)
                text.clear();
            const QSize imageSize = subImages_.first().size();
            int imageLeft = 0;
            // Only a picture without text follows the column alignment; next to text it sits at
            // the column's left edge.
            if (text.isEmpty()) {
                if (align & Qt::AlignRight)
                    imageLeft = columnWidth - imageSize.width();
                else if (align & Qt::AlignHCenter)
                    imageLeft = (columnWidth - imageSize.width()) / 2;
            }
            painter->drawPixmap(columnLeft + imageLeft,
                                rowTop + WKListVerticalOffset(rowHeight, imageSize.height(), vAlignment_),
                                subImages_.at(image));
            // The text starts after the picture.
            textOffset += imageSize.width() + imageLeft;
        }
        drawText(columnLeft + textOffset, rowTop + vOffset, text);
    }
    painter->restore();
}

QRect TWKListView::checkBoxRect(int rowTop, int rowHeight) const
{
    // The box sits 2 px right of the first column's left edge, so it moves with horizontal
    // scrolling.
    return {header()->sectionViewportPosition(0) + 2, WKListCheckBoxTop(rowTop, rowHeight, vAlignment_),
            kWKListCheckBoxSize, kWKListCheckBoxSize};
}
