#pragma once
// The rich-text operations that the tender-text, short-description and accessory-text code needs,
// over one QTextDocument and a cursor that holds the caret and the selection: load and insert RTF,
// insert another document, plain text, search, replace and delete, paragraph formats, pictures and
// named text styles. No widget: a viewer shows document() and keeps scrollPosition().

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace fs::richtext {

/// Named text styles for texts built in code (quick information and lists).
enum class TextStyle {
    Normal,  ///< Segoe UI 10
    MainCat, ///< Segoe UI 10 bold
    SubCat,  ///< Segoe UI 10 grey
};

class RichText {
public:
    RichText();
    RichText(const RichText&) = delete;
    RichText& operator=(const RichText&) = delete;

    QTextDocument& document() { return *doc_; }
    const QTextDocument& document() const { return *doc_; }
    /// The caret and the selection all operations work on.
    QTextCursor& cursor() { return cursor_; }
    const QTextCursor& cursor() const { return cursor_; }

    /// Empties the document; the caret stands at its start.
    void clear();

    /// Replaces the content with the RTF text; the caret stands at the start. On failure (see
    /// readRtf) the document is empty and error says why.
    bool loadRtf(const QString& rtf, QString* error = nullptr);

    /// Replaces the selection with the RTF text. Every paragraph of the inserted text takes the
    /// paragraph format of the paragraph that held the caret (its alignment, indents, spacing);
    /// the character formats of the text stay. The caret ends behind the inserted text. A text
    /// that cannot be read changes nothing and returns false with the reason in error.
    bool insertRtf(const QString& rtf, QString* error = nullptr);

    /// Replaces the selection with the content of another document (formats and pictures kept).
    /// The caret ends behind the inserted content.
    void insertDocument(const QTextDocument& other);

    /// The text of the whole document: paragraphs (table cells included) separated by CR LF, a
    /// line break within a paragraph also as CR LF, pictures left out.
    QString plainText() const;

    /// Caret to the start of the document, nothing selected.
    void moveToStart();

    /// Searches downwards from the end of the selection (or the caret), ignoring letter case, and
    /// selects the first hit. Without a hit (or with an empty text) the selection stays and the
    /// result is false.
    bool find(const QString& text);

    /// Replaces the selection with plain text in the caret's character format; CR LF, LF or CR
    /// starts a new paragraph with the current paragraph format.
    void insertText(const QString& text);

    /// Deletes the selected text.
    void deleteSelection();

    /// Number of the paragraph that holds the caret (0 = the first), counting table cells' ones.
    int currentParagraph() const;
    int paragraphCount() const;
    /// The paragraph format of paragraph number index; a default format for an index out of range.
    QTextBlockFormat paragraphFormat(int index) const;
    /// Gives the paragraphs first..last (clamped to the document) the format.
    void setParagraphFormat(int first, int last, const QTextBlockFormat& format);

    /// Deletes the paragraph that holds the caret with its paragraph mark. The only paragraph of
    /// the document (or of a table cell) loses its text and stays as an empty paragraph.
    void deleteCurrentParagraph();

    /// Deletes the run of one character format that holds the start of the selection (the caret).
    /// A paragraph left without text stays as an empty paragraph. False when the caret stands at
    /// the end of a paragraph, where no run begins.
    bool deleteCurrentRun();

    /// Adds a paragraph with the text in the named style at the end of the document (the first one
    /// into the empty first paragraph).
    void addParagraph(const QString& text, TextStyle style);
    static QTextCharFormat textStyleFormat(TextStyle style);

    /// Inserts a picture of the given size in pixels at the caret (replacing the selection).
    void insertPicture(const QImage& image, const QSizeF& sizePx);
    /// The pictures of the document in document order (decoded; a null image for data that
    /// cannot be decoded).
    QList<QImage> pictures() const;

    /// Takes every paragraph out of its list (numbering and bullets), keeping the text.
    void removeLists();

    /// Where a viewer has scrolled the document to (pixels from the top left corner).
    QPoint scrollPosition() const { return scroll_; }
    void setScrollPosition(const QPoint& position) { scroll_ = position; }

    /// Rectangle of the last paragraph in document coordinates (laid out at the document's text
    /// width); empty for an empty document.
    QRectF lastParagraphRect() const;

private:
    void copyPictures(const QTextDocument& from);

    std::unique_ptr<QTextDocument> doc_;
    QTextCursor cursor_;
    QPoint scroll_;
};

} // namespace fs::richtext
