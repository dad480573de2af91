// RichText: the rich-text operations on its document and cursor (RTF loading and inserting,
// search, insert and delete, paragraph formats, text styles and pictures).
#include "platform/richtext/RichText.h"

#include "platform/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInteger>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace fs::richtext {

namespace {

// Shared by every RichText in the process, so picture names stay unique across documents; atomic
// so concurrent inserts never draw the same number.
QAtomicInteger<quint64> gPictureCounter;

// The frame holding the block's start; deleteCurrentParagraph compares it to tell whether a
// neighbouring paragraph lies in the same frame.
QTextFrame* frameOf(const QTextBlock& block)
{
    return QTextCursor(block).currentFrame();
}

} // namespace

RichText::RichText()
    : doc_(std::make_unique<QTextDocument>())
    , cursor_(doc_.get())
{
    // No undo history builds up from the edits made in code.
    doc_->setUndoRedoEnabled(false);
}

void RichText::clear()
{
    doc_->clear();
    // A fresh cursor at position 0: the old one may point past the emptied document.
    cursor_ = QTextCursor(doc_.get());
}

bool RichText::loadRtf(const QString& rtf, QString* error)
{
    const bool ok = readRtf(rtf, *doc_, error);
    // Switched off again after reading, whatever state readRtf leaves the document in.
    doc_->setUndoRedoEnabled(false);
    cursor_ = QTextCursor(doc_.get());
    return ok;
}

// Gives the pictures of an inserted document their data in doc_: only names that resolve in from
// are copied, and a repeated name simply adds the same resource again.
void RichText::copyPictures(const QTextDocument& from)
{
    for (QTextBlock b = from.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            const QVariant picture = from.resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                doc_->addResource(QTextDocument::ImageResource, name, picture);
        }
    }
}

bool RichText::insertRtf(const QString& rtf, QString* error)
{
    // Read into a separate document first, so an unreadable text returns before doc_ is touched.
    QTextDocument module;
    if (!readRtf(rtf, module, error))
        return false;
    // Taken before the insert moves the caret: the range to reformat runs from this start to the
    // caret's end position.
    const QTextBlockFormat remembered = cursor_.blockFormat();
    const int start = cursor_.selectionStart();
    insertDocument(module);
    // Qt gives the inserted paragraphs the module's own formats; the paragraph that received the
    // text keeps its look, so every inserted paragraph takes its format again.
    QTextCursor range(doc_.get());
    range.setPosition(start);
    range.setPosition(cursor_.position(), QTextCursor::KeepAnchor);
    // For example, with the caret in a centred paragraph, three inserted paragraphs all become
    // centred.
    range.setBlockFormat(remembered);
    return true;
}

void RichText::insertDocument(const QTextDocument& other)
{
    copyPictures(other);
    // There is nothing to insert, so only the selection is removed and the caret stays there.
    if (other.isEmpty()) {
        cursor_.removeSelectedText();
        return;
    }
    cursor_.insertFragment(QTextDocumentFragment(&other));
}

QString RichText::plainText() const
{
    QString out;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        // Separators go between paragraphs only: paragraphs "a" and "b" give "a\r\nb", with none
        // at the end.
        if (b != doc_->begin())
            out += QStringLiteral("\r\n");
        const QString text = b.text();
        for (const QChar c : text) {
            // Skipped because this character stands for a picture in the block text.
            if (c == QChar::ObjectReplacementCharacter)
                continue;
            if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                out += QStringLiteral("\r\n");
            else
                out += c;
        }
    }
    return out;
}

void RichText::moveToStart()
{
    cursor_ = QTextCursor(doc_.get());
}

bool RichText::find(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Searching from cursor_ starts at the end of its selection, so a repeated find moves on past
    // the previous hit.
    const QTextCursor hit = doc_->find(text, cursor_); // ignores letter case by default
    if (hit.isNull())
        return false;
    cursor_ = hit;
    return true;
}

void RichText::insertText(const QString& text)
{
    QString normalised = text;
    // CR LF is replaced first so that it does not become two breaks: "a\r\nb\rc" gives the three
    // lines a, b and c.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    cursor_.beginEditBlock();
    cursor_.removeSelectedText();
    // Taken after the selection is gone, so every line uses the format at the insertion point.
    const QTextCharFormat format = cursor_.charFormat();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line after the first opens a paragraph; an empty line makes an empty paragraph, and
        // an empty text inserts nothing.
        if (i > 0)
            cursor_.insertBlock(cursor_.blockFormat(), format);
        if (!lines[i].isEmpty())
            cursor_.insertText(lines[i], format);
    }
    cursor_.endEditBlock();
}

void RichText::deleteSelection()
{
    cursor_.removeSelectedText();
}

int RichText::currentParagraph() const
{
    return cursor_.blockNumber();
}

int RichText::paragraphCount() const
{
    return doc_->blockCount();
}

QTextBlockFormat RichText::paragraphFormat(int index) const
{
    const QTextBlock b = doc_->findBlockByNumber(index);
    return b.isValid() ? b.blockFormat() : QTextBlockFormat();
}

void RichText::setParagraphFormat(int first, int last, const QTextBlockFormat& format)
{
    // Clamped to the document: with 5 paragraphs, first -2 and last 99 become 0..4; when first >
    // last, nothing changes.
    first = std::max(first, 0);
    last = std::min(last, doc_->blockCount() - 1);
    if (first > last)
        return;
    QTextCursor c(doc_->findBlockByNumber(first));
    // The selection reaches into the last paragraph, and setBlockFormat applies to every paragraph
    // that the selection touches.
    c.setPosition(doc_->findBlockByNumber(last).position(), QTextCursor::KeepAnchor);
    c.setBlockFormat(format);
}

void RichText::deleteCurrentParagraph()
{
    const QTextBlock block = cursor_.block();
    // A block's length counts its paragraph mark, hence the -1.
    const int end = block.position() + block.length() - 1; // before the paragraph mark
    QTextCursor c(doc_.get());
    const QTextBlock next = block.next();
    const QTextBlock previous = block.previous();
    // From this paragraph's start to the next one's start covers the text and its mark, so the
    // next paragraph moves up into its place.
    if (next.isValid() && frameOf(next) == frameOf(block)) {
        c.setPosition(block.position());
        c.setPosition(next.position(), QTextCursor::KeepAnchor);
    } else if (previous.isValid() && frameOf(previous) == frameOf(block)) {
        // The last paragraph goes with the mark of the one before it.
        c.setPosition(previous.position() + previous.length() - 1);
        c.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        c.setPosition(block.position());
        c.setPosition(end, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
    // The caret is left at the point where the text was deleted.
    cursor_ = c;
}

bool RichText::deleteCurrentRun()
{
    const int pos = cursor_.selectionStart();
    const QTextBlock block = doc_->findBlock(pos);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // At a paragraph's end, no fragment contains pos, so the loop ends without a match and the
        // result is false.
        if (f.contains(pos)) {
            QTextCursor c(doc_.get());
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            cursor_ = c;
            return true;
        }
    }
    return false;
}

QTextCharFormat RichText::textStyleFormat(TextStyle style)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    f.setFontPointSize(10);
    f.setFontWeight(style == TextStyle::MainCat ? QFont::Bold : QFont::Normal);
    if (style == TextStyle::SubCat)
        f.setForeground(QColor(0x80, 0x80, 0x80));
    return f;
}

void RichText::addParagraph(const QString& text, TextStyle style)
{
    const QTextCharFormat format = textStyleFormat(style);
    QTextCursor c(doc_.get());
    c.movePosition(QTextCursor::End);
    // An empty document already has one paragraph: it is reused, and its character format is set
    // so that the style applies from the start.
    if (doc_->isEmpty())
        c.setBlockCharFormat(format);
    else
        c.insertBlock(QTextBlockFormat(), format);
    c.insertText(text, format);
    cursor_ = c;
}

void RichText::insertPicture(const QImage& image, const QSizeF& sizePx)
{
    // The counter starts at 0 and +1 makes the first name "richpict:1".
    const QString name = QStringLiteral("richpict:%1").arg(gPictureCounter.fetchAndAddRelaxed(1) + 1);
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(sizePx.width());
    f.setHeight(sizePx.height());
    cursor_.insertImage(f);
}

QList<QImage> RichText::pictures() const
{
    QList<QImage> out;
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QVariant v = doc_->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            QImage image;
            // Resources may be held as bytes, pixmaps or images; any other kind yields a null
            // image through value<QImage>().
            if (v.userType() == QMetaType::QByteArray)
                image.loadFromData(v.toByteArray());
            else if (v.userType() == QMetaType::QPixmap)
                image = v.value<QPixmap>().toImage();
            else
                image = v.value<QImage>();
            // Neighbouring characters with the same image format form one fragment, so a fragment
            // of length n adds the picture n times.
            for (int i = 0; i < it.fragment().length(); ++i)
                out << image;
        }
    }
    return out;
}

void RichText::removeLists()
{
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList()) {
            // The text stays; the indent is set to 0 so that the former list paragraph lines up
            // with the plain text around it.
            list->remove(b);
            QTextCursor c(b);
            QTextBlockFormat f = b.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    }
}

QRectF RichText::lastParagraphRect() const
{
    if (doc_->isEmpty())
        return {};
    // Asking for the rectangle lays the document out as far as needed.
    return doc_->documentLayout()->blockBoundingRect(doc_->lastBlock());
}

} // namespace fs::richtext
