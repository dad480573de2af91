// The HTML writer: a copy of the document whose pictures are named by data URLs or by picture
// files written beside the HTML, then Qt's HTML of that copy, saved safely.
#include "platform/richtext/HtmlWriter.h"

#include "platform/core/SafeFile.h"
#include "platform/core/TextChars.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <memory>

namespace fs::richtext {

namespace {

bool saveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written through the safe write: a failure keeps any earlier file and says why in German.
    return fs::writeFileSafely(path, bytes, error);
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
    // Qt writes every character as the document holds it; readers that parse HTML as XML stop at
    // the ones XML forbids.
    return fs::withoutForbiddenChars(html);
}

bool writeHtml(const QTextDocument& document, const QString& path, const QString& title, QString* error)
{
    const QString html = htmlText(document, title, QString(), error);
    return saveBytes(path, html.toUtf8(), error);
}

} // namespace fs::richtext
