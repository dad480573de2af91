// The HTML writer: the output parsed as XML and by Qt's HTML reader holds the title, the text with
// its formats and the pictures, inline as data URLs or as files beside the HTML.
#include "platform/richtext/HtmlWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using fs::richtext::htmlText;
using fs::richtext::writeHtml;

struct Parsed {
    QString title;
    QStringList imageSources;
    QStringList imageSizes; ///< "WxH" from the width and height attributes
    QString boldText;       ///< text of the spans whose style makes them bold
    bool wellFormed = false;
};

Parsed parse(const QString& html)
{
    Parsed out;
    QXmlStreamReader xml(html);
    QString element;
    bool inBold = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            element = xml.name().toString();
            const auto attrs = xml.attributes();
            if (element == QLatin1String("img")) {
                out.imageSources << attrs.value(QLatin1String("src")).toString();
                out.imageSizes << attrs.value(QLatin1String("width")).toString() + QLatin1Char('x')
                        + attrs.value(QLatin1String("height")).toString();
            }
            inBold = element == QLatin1String("span") && attrs.value(QLatin1String("style")).contains(QLatin1String("font-weight:700"));
        } else if (token == QXmlStreamReader::Characters) {
            if (element == QLatin1String("title"))
                out.title += xml.text();
            if (inBold)
                out.boldText += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            inBold = false;
            element.clear();
        }
    }
    out.wellFormed = !xml.hasError();
    return out;
}

QByteArray png(const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// "Ventilator <b>RKE</b> " and a 6 x 4 red PNG shown 12 x 8, then a picture without data.
void buildDocument(QTextDocument& doc, const QByteArray& picture)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Ventilator "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("RKE & Söhne"), bold);
    c.insertText(QStringLiteral(" "), QTextCharFormat());
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpict:1")), picture);
    QTextImageFormat f;
    f.setName(QStringLiteral("rtfpict:1"));
    f.setWidth(12);
    f.setHeight(8);
    c.insertImage(f);
    QTextImageFormat missing;
    missing.setName(QStringLiteral("rtfpict:nothing"));
    c.insertImage(missing);
}

TEST(HtmlWrite, PicturesInlineAsDataUrls)
{
    const QByteArray picture = png(Qt::red, QSize(6, 4));
    QTextDocument doc;
    buildDocument(doc, picture);
    const QString html = htmlText(doc, QStringLiteral("Ausschreibung <RKE>"));
    const Parsed p = parse(html);
    ASSERT_TRUE(p.wellFormed) << html.toStdString();
    EXPECT_EQ(p.title, QStringLiteral("Ausschreibung <RKE>"));
    EXPECT_EQ(p.boldText, QStringLiteral("RKE & Söhne"));
    // The picture without data is left out; the other one carries its PNG bytes.
    ASSERT_EQ(p.imageSources.size(), 1) << html.toStdString();
    EXPECT_EQ(p.imageSizes.first(), QStringLiteral("12x8"));
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(p.imageSources.first().startsWith(prefix));
    EXPECT_EQ(QByteArray::fromBase64(p.imageSources.first().mid(prefix.size()).toLatin1()), picture);

    // Qt's own HTML reader finds the text and decodes the inline picture.
    QTextDocument back;
    back.setHtml(html);
    EXPECT_EQ(back.toPlainText().trimmed(), QStringLiteral("Ventilator RKE & Söhne ") + QChar::ObjectReplacementCharacter);
    const QImage shown = back.resource(QTextDocument::ImageResource, QUrl(p.imageSources.first())).value<QImage>();
    ASSERT_EQ(shown.size(), QSize(6, 4));
    EXPECT_EQ(shown.pixelColor(5, 3), QColor(Qt::red));
}

TEST(HtmlWrite, CharactersXmlForbidsAreLeftOut)
{
    // Bold text and a title holding a control character, U+FFFF, U+FFFE and a broken surrogate
    // pair: the HTML parses as XML and keeps every letter and the allowed characters around them.
    QString bold = QStringLiteral("R");
    bold += QChar(0x0001) + QStringLiteral("K") + QChar(0xFFFF) + QStringLiteral("E") + QChar(0xD800);
    bold += QStringLiteral(u" 😀") + QChar(0xFFFE) + QStringLiteral(u"ü");
    QTextDocument doc;
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    QTextCursor(&doc).insertText(bold, format);
    const QString html = htmlText(doc, QStringLiteral("Aus") + QChar(0x000B) + QStringLiteral("schreibung") + QChar(0xFFFF));
    const Parsed p = parse(html);
    EXPECT_TRUE(p.wellFormed) << html.toStdString();
    EXPECT_EQ(p.boldText, QStringLiteral(u"RKE 😀ü"));
    EXPECT_EQ(p.title, QStringLiteral("Ausschreibung"));
}

TEST(HtmlWrite, PicturesAsFilesBesideTheHtmlAndSafeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray picture = png(Qt::blue, QSize(3, 3));
    QTextDocument doc;
    buildDocument(doc, picture);
    QString error;
    const QString html = htmlText(doc, QStringLiteral("T"), dir.path(), &error);
    ASSERT_FALSE(html.isEmpty()) << error.toStdString();
    const Parsed p = parse(html);
    ASSERT_EQ(p.imageSources, QStringList{QStringLiteral("img1.png")});
    QFile file(dir.filePath(QStringLiteral("img1.png")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);

    // A folder that cannot take the pictures: an error, no HTML.
    EXPECT_TRUE(htmlText(doc, QStringLiteral("T"), dir.filePath(QStringLiteral("fehlt/nicht")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // The file: UTF-8, pictures inline; a missing folder gives an error naming the file.
    const QString path = dir.filePath(QStringLiteral("block.html"));
    ASSERT_TRUE(writeHtml(doc, path, QStringLiteral("Block"), &error)) << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const Parsed fromFile = parse(QString::fromUtf8(written.readAll()));
    EXPECT_EQ(fromFile.boldText, QStringLiteral("RKE & Söhne"));
    ASSERT_EQ(fromFile.imageSources.size(), 1);
    EXPECT_TRUE(fromFile.imageSources.first().startsWith(QStringLiteral("data:image/png;base64,")));
    const QString bad = dir.filePath(QStringLiteral("fehlt/block.html"));
    EXPECT_FALSE(writeHtml(doc, bad, QStringLiteral("Block"), &error));
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
}

} // namespace
