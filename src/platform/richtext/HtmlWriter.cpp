// The HTML writer: a copy of the document whose tabs are marked and whose pictures are named by
// data URLs or by picture files written beside the HTML, then Qt's HTML of that copy with the tabs
// as boxes of their width and the cell lines in one declaration each, saved safely.
#include "platform/richtext/HtmlWriter.h"

#include "platform/core/SafeFile.h"
#include "platform/core/TextChars.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace fs::richtext {

namespace {

bool saveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written through the safe write: a failure keeps any earlier file and says why in German.
    return fs::writeFileSafely(path, bytes, error);
}

/// A private-use character the document does not hold, to mark places in Qt's HTML.
QChar freeMarker(const QString& text, char16_t from)
{
    for (char16_t c = from; c < 0xF8FF; ++c)
        if (!text.contains(QChar(c)))
            return QChar(c);
    return QChar(0xF8FF);
}

/// The tabs of the document as spaces that keep its columns: Qt writes a tab as it stands, which
/// a browser moves on to the next multiple of eight blanks and pandoc reads as one blank, so the
/// columns of the tab stops are lost. Each tab is replaced by marker, and the HTML for the i-th
/// marker is returned as element i: a box as wide as the tab reaches in the document's own layout
/// (which browsers keep), holding no-break spaces of about that width (which readers that take no
/// widths, pandoc among them, keep as spacing, where they would fold plain blanks into one).
QStringList replaceTabs(QTextDocument& doc, double textWidth, QChar marker)
{
    struct Tab {
        int position;
        double width;
        QTextCharFormat format;
    };
    QList<Tab> tabs;
    if (textWidth > 0)
        doc.setTextWidth(textWidth);
    doc.documentLayout()->documentSize(); // lays the document out
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString text = f.text();
            for (qsizetype k = 0; k < text.size(); ++k) {
                if (text[k] != QLatin1Char('\t'))
                    continue;
                const int inBlock = f.position() + int(k) - b.position();
                double width = 0;
                if (layout) {
                    const QTextLine line = layout->lineForTextPosition(inBlock);
                    if (line.isValid())
                        width = std::max(0.0, line.cursorToX(inBlock + 1) - line.cursorToX(inBlock));
                }
                tabs.append({f.position() + int(k), width, f.charFormat()});
            }
        }
    }
    QStringList html;
    for (const Tab& t : tabs) {
        const QFontMetricsF metrics(t.format.font().resolve(doc.defaultFont()));
        const double average = std::max(1.0, metrics.averageCharWidth());
        const int spaces = std::max(1, int(std::lround(t.width / average)));
        QString nbsp;
        for (int i = 0; i < spaces; ++i)
            nbsp += QStringLiteral("&#160;");
        html << QStringLiteral("<span style=\"display:inline-block; width:%1px;\">%2</span>")
                    .arg(QString::number(t.width, 'f', 1), nbsp);
        QTextCursor c(&doc);
        c.setPosition(t.position);
        c.setPosition(t.position + 1, QTextCursor::KeepAnchor);
        c.insertText(QString(marker), t.format);
    }
    return html;
}

/// Qt writes each line of a table cell as three declarations ("border-top:1px;
/// border-top-color:#000000; border-top-style:solid;"), which browsers put together but other
/// readers (LibreOffice) do not, drawing no line: each side becomes one declaration
/// ("border-top:1px solid #000000").
QString withCellLinesInOne(const QString& html)
{
    static const QRegularExpression cell(QStringLiteral("<td([^>]*) style=\"([^\"]*)\""));
    static const char* const sides[] = {"top", "right", "bottom", "left"};
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    for (auto it = cell.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList kept;
        QHash<QString, QString> lines;
        for (const QString& declaration : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            const QString name = declaration.left(colon).trimmed();
            const QString value = declaration.mid(colon + 1).trimmed();
            bool line = false;
            for (const char* side : sides) {
                const QString base = QStringLiteral("border-") + QLatin1String(side);
                line = line || name == base || name == base + QStringLiteral("-color") || name == base + QStringLiteral("-style");
            }
            if (line)
                lines.insert(name, value);
            else
                kept << name + u':' + value;
        }
        for (const char* side : sides) {
            const QString base = QStringLiteral("border-") + QLatin1String(side);
            const QString width = lines.value(base);
            const QString style = lines.value(base + QStringLiteral("-style"));
            if (width.isEmpty() || style.isEmpty())
                continue;
            const QString colour = lines.value(base + QStringLiteral("-color"));
            kept << base + u':' + width + u' ' + style + (colour.isEmpty() ? QString() : u' ' + colour);
        }
        out += QStringView(html).mid(from, m.capturedStart() - from);
        out += QStringLiteral("<td") + m.captured(1) + QStringLiteral(" style=\"") + kept.join(QStringLiteral("; "))
            + QStringLiteral(";\"");
        from = m.capturedEnd();
    }
    out += QStringView(html).mid(from);
    return out;
}

} // namespace

QByteArray pictureBytes(const QTextDocument& document, const QString& name, QByteArray* format)
{
    const QVariant v = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (format)
        format->clear();
    QImage image;
    if (v.userType() == QMetaType::QByteArray) {
        const QByteArray raw = v.toByteArray();
        if (raw.startsWith("\x89PNG\r\n\x1a\n")) {
            if (format)
                *format = "png";
            return raw;
        }
        if (raw.startsWith("\xff\xd8\xff")) {
            if (format)
                *format = "jpeg";
            return raw;
        }
        image.loadFromData(raw);
    } else if (v.userType() == QMetaType::QImage) {
        image = v.value<QImage>();
    } else if (v.userType() == QMetaType::QPixmap) {
        image = v.value<QPixmap>().toImage();
    }
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    if (format)
        *format = "png";
    return bytes;
}

QString htmlText(const QTextDocument& document, const QString& title, const QString& pictureFolder, QString* error)
{
    const std::unique_ptr<QTextDocument> copy(document.clone());
    // Qt writes the title as it stands, markup and all: a marker goes in, the escaped title
    // replaces it afterwards.
    const QString titleMarker = QStringLiteral("\uE000title\uE000");
    const QString plain = document.toPlainText();
    const QChar tabMarker = freeMarker(plain, 0xE001);
    const QStringList tabs = replaceTabs(*copy, document.textWidth(), tabMarker);
    copy->setMetaInformation(QTextDocument::DocumentTitle, title.isEmpty() ? QString() : titleMarker);
    // The pictures' fragments first, renamed afterwards (renaming changes the fragments).
    struct Place {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Place> places;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                places.append({it.fragment().position(), it.fragment().length(),
                    it.fragment().charFormat().toImageFormat()});
    // Names in document order (img1 is the first picture), then the fragments from the end, so
    // that a picture left out does not move the ones still to rename.
    QHash<QString, QString> renamed;
    for (const Place& p : places) {
        const QString name = p.format.name();
        if (renamed.contains(name))
            continue;
        QByteArray kind;
        const QByteArray bytes = pictureBytes(document, name, &kind);
        QString target;
        if (!bytes.isEmpty() && pictureFolder.isEmpty()) {
            target = QStringLiteral("data:image/") + QString::fromLatin1(kind) + QStringLiteral(";base64,")
                + QString::fromLatin1(bytes.toBase64());
        } else if (!bytes.isEmpty()) {
            target = QStringLiteral("img%1.%2").arg(renamed.size() + 1).arg(QString::fromLatin1(kind));
            if (!saveBytes(QDir(pictureFolder).filePath(target), bytes, error))
                return {};
        }
        renamed.insert(name, target);
    }
    for (auto p = places.crbegin(); p != places.crend(); ++p) {
        const QString target = renamed.value(p->format.name());
        QTextCursor c(copy.get());
        c.setPosition(p->position);
        c.setPosition(p->position + p->length, QTextCursor::KeepAnchor);
        if (target.isEmpty()) {
            c.removeSelectedText(); // no data: the picture is left out
            continue;
        }
        QTextImageFormat f = p->format;
        f.setName(target);
        c.setCharFormat(f);
    }
    if (error)
        error->clear();
    QString html = copy->toHtml();
    if (!title.isEmpty())
        html.replace(titleMarker, title.toHtmlEscaped());
    if (!tabs.isEmpty()) {
        QString withTabs;
        withTabs.reserve(html.size() + tabs.size() * 80);
        qsizetype from = 0;
        for (const QString& tab : tabs) {
            const qsizetype at = html.indexOf(tabMarker, from);
            if (at < 0)
                break;
            withTabs += QStringView(html).mid(from, at - from);
            withTabs += tab;
            from = at + 1;
        }
        withTabs += QStringView(html).mid(from);
        html = std::move(withTabs);
    }
    // Qt writes every character as the document holds it; readers that parse HTML as XML stop at
    // the ones XML forbids.
    return fs::withoutForbiddenChars(withCellLinesInOne(html));
}

bool writeHtml(const QTextDocument& document, const QString& path, const QString& title, QString* error)
{
    const QString html = htmlText(document, title, QString(), error);
    return saveBytes(path, html.toUtf8(), error);
}

} // namespace fs::richtext
