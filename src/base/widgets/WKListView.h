#pragma once
// A report-style list that paints its rows itself: alternating row colours, a font colour per
// item, background colours chosen by an item's state index, a text colour for checked items, its
// own check boxes, a picture per sub-item, a fixed row height and a vertical alignment of the
// cell contents. It batches redraws, reports clicks on its check boxes and finished column
// resizing, can follow another list's horizontal scrolling and can save itself as CSV.
//
// Built on QTreeWidget without tree decoration: it brings the item store (texts per column, item
// data for the callers' records, in-place editing), the header with its column widths, display
// order and hiding, selection and scrolling. Only the row painting is replaced (drawRow); the
// rules it follows are the free functions below, so they can be checked without a window.

#include "base/widgets/WKEdit.h" // TVAlignment

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

/// The colours a list paints its rows with. An invalid QColor among the state colours stands for
/// a system colour, which counts as no entry.
struct TWKListColors {
    QColor selection;
    QColor selectionText;
    QColor checkedText;
    QColor evenItem;
    QColor oddItem;
    QList<QColor> stateColors;
};

/// Background and text colour of one row.
struct TWKRowStyle {
    QColor brush;
    QColor font;
};

/// The colours of row index: a selected row has the selection colours, whatever else holds.
/// Otherwise the background is the odd or even row colour (index 0 is even), replaced by the state
/// colour at stateIndex when stateIndex ≥ 0 names a valid entry of colors.stateColors; the text
/// has itemFont, or colors.checkedText for a checked row.
TWKRowStyle WKListRowStyle(int index, bool selected, bool checked, int stateIndex, const QColor& itemFont,
                           const TWKListColors& colors);

/// Offset from the row top of content contentHeight high in a row rowHeight high: vtaTop 0,
/// vtaBottom rowHeight − contentHeight, vtaCenter half of that (rounded toward zero).
int WKListVerticalOffset(int rowHeight, int contentHeight, TVAlignment align);

/// Offset from the column's left edge of a text textWidth wide: right-aligned columnWidth −
/// textWidth, centred half of that (rounded toward zero), otherwise 2.
int WKListHorizontalOffset(int columnWidth, int textWidth, Qt::Alignment align);

/// Side of the square check box.
inline constexpr int kWKListCheckBoxSize = 14;
/// How far the check box moves the first column's text and the row fill to the right.
inline constexpr int kWKListCheckBoxShift = 18;
/// The check box is drawn from the row's left + 2; a click at this x (from the row's left) or
/// less hits it.
inline constexpr int kWKListCheckBoxHitRight = 14;

/// Top of the check box in a row: the row top for vtaTop, row bottom − 14 for vtaBottom, and for
/// vtaCenter centred when the row is higher than the box, else the row top.
int WKListCheckBoxTop(int rowTop, int rowHeight, TVAlignment align);

/// True when a click at x pixels from the row's left edge hits the check box (0 ≤ x ≤ 14).
bool WKListCheckBoxHit(int x);

/// The text as it fits into a column columnWidth wide: unchanged when textWidth(text) ≤
/// columnWidth − 3; otherwise characters come off its end, with "..." appended, until the whole
/// fits; when no character is left, the dots come off one by one. A column of width 0 or less
/// gets an empty text. textWidth measures a text in pixels.
QString WKListShortenText(const QString& text, int columnWidth, const std::function<int(const QString&)>& textWidth);

/// A CSV field as RFC 4180 writes it: in double quotes, with every inner quote doubled, when the
/// text holds the delimiter, a double quote, CR or LF; otherwise unchanged.
QString QuoteCSVField(const QString& text, QChar delimiter);

class TWKListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TWKListView(QWidget* parent = nullptr);

    // Columns and items. Item k's caption is column 0, its sub-item j column j + 1.

    /// Appends a column with a header caption, a width in pixels and a text alignment; returns
    /// its index.
    int AddColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    /// Appends an item, unchecked, with state and image index −1 and the list's current text
    /// colour as its font colour; returns its index.
    int AddItem(const QString& caption, const QStringList& subItems = {});
    /// Removes the item (and with it its font colour); nothing for an index outside the items.
    void DeleteItem(int index);
    int ItemCount() const { return topLevelItemCount(); }
    /// The item at index, or nullptr.
    QTreeWidgetItem* Item(int index) const { return topLevelItem(index); }
    /// Number of sub-items of the item (texts after the caption); 0 outside the items.
    int SubItemCount(int index) const;

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    int StateIndex(int index) const;
    void SetStateIndex(int index, int stateIndex);
    int ImageIndex(int index) const;
    void SetImageIndex(int index, int imageIndex);
    /// Picture index (into SubImages) of sub-item subItem of the item; −1 when none.
    int SubItemImage(int index, int subItem) const;
    void SetSubItemImage(int index, int subItem, int imageIndex);

    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);

    /// Stops redrawing of the list and its header; calls nest.
    void BeginUpdate();
    /// Ends one BeginUpdate; the last one switches redrawing on again and repaints. Nothing
    /// without a matching BeginUpdate.
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    /// Sets the font colour of an existing item; ignored outside the items.
    void SetItemFontColor(int index, const QColor& color);
    /// The item's font colour; the list's text colour outside the items.
    QColor GetItemFontColor(int index) const;
    /// Appends a state colour (an invalid colour counts as none) and returns its index.
    int AddItemStateColor(const QColor& color);
    /// Replaces a state colour; ignored outside the list.
    void SetItemStateColor(int index, const QColor& color);
    void ClearItemStateColors();
    /// The state colour; an invalid colour outside the list.
    QColor GetItemStateColor(int index) const;

    /// The item under a point of the visible area (viewport coordinates), −1 when none.
    int GetIndexAtPoint(int x, int y) const;
    /// The column under that point when an item lies there, else −1.
    int GetColumnAtPoint(int x, int y) const;

    QColor SelectionColor() const { return colors_.selection; }
    void SetSelectionColor(const QColor& c);
    QColor SelectionTextColor() const { return colors_.selectionText; }
    void SetSelectionTextColor(const QColor& c);
    QColor CheckedTextColor() const { return colors_.checkedText; }
    void SetCheckedTextColor(const QColor& c);
    QColor EvenItemColor() const { return colors_.evenItem; }
    void SetEvenItemColor(const QColor& c);
    QColor OddItemColor() const { return colors_.oddItem; }
    void SetOddItemColor(const QColor& c);

    /// Row height in pixels (13 at first). A value of 0 or less keeps the previous height;
    /// every assignment repaints.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    TVAlignment vaAlignment() const { return vAlignment_; }
    void SetvaAlignment(TVAlignment align);

    /// Pictures in front of the first column's text, addressed by ImageIndex (all of the size of
    /// the first one).
    const QList<QPixmap>& SmallImages() const { return smallImages_; }
    void SetSmallImages(const QList<QPixmap>& images);
    /// Pictures in sub-item columns, addressed by SubItemImage (all of the size of the first).
    const QList<QPixmap>& SubImages() const { return subImages_; }
    void SetSubImages(const QList<QPixmap>& images);
    /// Stored for the form layouts; the painting does not consult it.
    bool ShowSubImages() const { return showSubImages_; }
    void SetShowSubImages(bool on) { showSubImages_ = on; }
    /// Whether a sub-item with a picture also shows its text (true at first).
    bool ShowTextBySubImages() const { return showTextBySubImages_; }
    void SetShowTextBySubImages(bool on);

    /// CSV delimiter; a null character means ",".
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar c) { delimiter_ = c; }
    bool SaveHeader() const { return saveHeader_; }
    void SetSaveHeader(bool on) { saveHeader_ = on; }

    /// Writes the list as CSV (UTF-8, lines ended by CR LF, fields quoted by QuoteCSVField): with
    /// SaveHeader a line of the column captions, then one line per item; both take the columns in
    /// display order, and an item with fewer sub-items than columns gets empty fields. Written
    /// through a safe write: the file is replaced only when complete. A list without columns or
    /// items writes nothing and fails, as does a file that cannot be written; errorText says why.
    bool SaveToCSV(const QString& fileName, QString* errorText = nullptr) const;

    /// Another list that follows this list's horizontal scrolling by the same number of pixels;
    /// nothing when it is this list or itself follows this list. Not owned.
    TWKListView* SyncListView() const { return syncListView_; }
    void SetSyncListView(TWKListView* other) { syncListView_ = other; }

    /// The colours of the list as the row painting uses them.
    const TWKListColors& Colors() const { return colors_; }

Q_SIGNALS:
    /// A click on the check box of item iItem changed its checked state to state.
    void CheckboxClick(int iItem, bool state);
    /// A column's width has been changed (after the user let go of the header divider).
    void ColumnSized();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintRows();
    void followScroll(int value);
    void columnResized();
    QRect checkBoxRect(int rowTop, int rowHeight) const;

    TWKListColors colors_;
    int itemHeight_ = 13;
    TVAlignment vAlignment_ = vtaCenter;
    bool checkboxes_ = false;
    int updateCount_ = 0;
    QList<QPixmap> smallImages_;
    QList<QPixmap> subImages_;
    bool showSubImages_ = false;
    bool showTextBySubImages_ = true;
    QChar delimiter_;
    bool saveHeader_ = false;
    QPointer<TWKListView> syncListView_;
    int lastHorizontalScroll_ = 0;
    bool followingScroll_ = false;
    bool trackingResize_ = false;
};
