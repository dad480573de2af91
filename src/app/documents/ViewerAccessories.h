#pragma once
// The viewer's accessories page: the bill of materials of the selected variant (its fan articles
// and accessories, the parts of composite articles nested below them) with their quantities, a
// quick-information panel for the selected row (picture, short description, download panels) and
// a free comment.
//
// Quantities decide which accessories the tender text and the data sheet list. A click on a row
// whose quantity is 0 orders it with its minimum quantity; the quantity column can be edited in
// place (a click on it or F2). A change of quantity that adds or removes an accessory (the
// quantity crosses 0) rebuilds the tender text through RebuildTenderText. A quantity taken from
// the editor sets the article's "alternative" mark from the row's check state (rows are filled
// unchecked, so an edited article prints as an ordinary one).

#include "DownloadPanels.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class QTreeWidgetItem;
class TAccessory;
class TAccessoryList;
class TVariante;
class TWKListView;

/// One row of the list: an article and how deep it is nested (0: an article of the variant,
/// 1: a part of it, ...).
struct TAccessoryRow {
    TAccessory* Article = nullptr;
    int Depth = 0;
    bool FanArticle = false; ///< one of the variant's fan articles (not a part of one)
};

/// The rows of a variant in list order: its fan articles, then its accessories, each followed by
/// the parts of its sub-list (nested to any depth). The data sheet reads Anzahl and Alternative of
/// these articles.
std::vector<TAccessoryRow> AccessoryRows(const TVariante* variant);

/// The quantity column's text: empty for an article included in the main article, else the
/// quantity as the shortest number text.
QString AccessoryQuantityText(const TAccessory& article);

/// A click on a row: an article with quantity exactly 0 that is neither fixed nor included gets
/// its minimum quantity (1 when that is 1 or less). The tender text is rebuilt when the quantity
/// changed and the click was not on the quantity column.
struct TAccessoryClick {
    bool changed = false;
    bool rebuildTender = false;
};
TAccessoryClick ClickAccessory(TAccessory& article, bool countHit);

/// The quantity may be edited: the click or F2 aimed at the quantity column, and the article is
/// neither fixed nor included.
bool CanEditQuantity(const TAccessory& article, bool countHit);

/// A quantity typed or pasted into the editor: a text that is no number counts as 0, a negative
/// number as 0; a value above 999 is refused (the old quantity stays); a value above 0 but below
/// the minimum quantity becomes the minimum. `Alternative` is left to the page (it takes the
/// row's check state). text: the text the row shows afterwards; rebuildTender: the quantity
/// crossed 0.
struct TQuantityEdit {
    QString text;
    bool accepted = false;
    bool rebuildTender = false;
};
TQuantityEdit EditAccessoryQuantity(TAccessory& article, const QString& typed);

/// Largest quantity that can be entered.
inline constexpr double kMaxAccessoryQuantity = 999;
/// The comment holds at most this many characters and lines.
inline constexpr int kMaxCommentLength = 450;
inline constexpr int kMaxCommentLines = 15;

class TAccessoryPage : public QWidget {
    Q_OBJECT
public:
    explicit TAccessoryPage(QWidget* parent = nullptr);
    ~TAccessoryPage() override;

    /// Refills the list for the variant (nullptr: empty list, quick information cleared).
    void FillAccessoryList(TVariante* variant);
    /// The article of a list row; nullptr outside the list.
    TAccessory* ArticleAt(int row) const;
    int RowCount() const { return int(rows_.size()); }
    const std::vector<TAccessoryRow>& Rows() const { return rows_; }
    TWKListView* List() const { return list_; }
    QPlainTextEdit* CommentEdit() const { return comment_; }
    /// The comment as the data sheet prints it.
    QString CommentText() const;
    /// The article number of the article whose quick information shows; empty when none.
    const QString& CurAccDoku() const { return curAccDoku_; }
    TDownloadPanelBox* DownloadBox() const { return downloads_; }
    QLabel* PictureLabel() const { return picture_; }
    QTextBrowser* ShortDescription() const { return description_; }
    bool CountHit() const { return countHit_; }

    /// Shows the quick information of an article (nullptr clears it).
    void ShowAccessoryDocs(TAccessory* article);
    void ClearAccessoryDocs();

    // ---- hooks -----------------------------------------------------------------------------------
    /// Rebuilds the tender text after the set of ordered accessories changed.
    std::function<void()> RebuildTenderText;
    /// The short description of a text key ("KBText"): RTF, HTML or plain text; empty: none.
    std::function<QString(const QString& key)> ShortDescriptionText;
    /// The text modules that replace the "$B$…$E$" placeholders of RTF and plain short
    /// descriptions (key with markers, language; RTF); unset: placeholders are removed. The
    /// article's "$B_AD$…$E_AD$" values are filled in after them.
    std::function<QString(const QString& key, int lang)> TextModules;
    /// Language of the text modules.
    int Language = 1031;
    /// The print picture of the selected fan entry's category (for fan-article rows); empty: none.
    std::function<QString()> FanCategoryPicture;
    /// A click on one of the quick information's download panels.
    std::function<void(const TDownloadPanel& panel, int tag, const QString& fileType, int mouseButton)> OnPanelClick;
    /// Folder of the panel pictures (with "/").
    QString IconFolder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TQuantityDelegate;
    void fillArtItem(int row);
    void mouseDown(const QPoint& pos);
    void startQuantityEdit();
    /// From the in-place editor: returns the text the row keeps.
    QString quantityEdited(int row, const QString& text);
    int rowOf(const QTreeWidgetItem* item) const;

    TWKListView* list_ = nullptr;
    QWidget* quickInfo_ = nullptr;
    QWidget* pictureBox_ = nullptr;
    QLabel* picture_ = nullptr;
    QTextBrowser* description_ = nullptr;
    TDownloadPanelBox* downloads_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    TVariante* variant_ = nullptr;
    std::vector<TAccessoryRow> rows_;
    bool countHit_ = false;
    QString curAccDoku_;
    /// A click on the quantity column ordered an article and left the tender text to the editor
    /// that follows: the quantity before the click, and the row.
    std::optional<double> quantityBeforeClick_;
    int clickRow_ = -1;
    /// Rebuilds the tender text when the click's article crossed 0 since the click (editor closed).
    void settleClick();
};
