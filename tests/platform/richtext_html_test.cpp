// The HTML writer: the output parsed as XML and by Qt's HTML reader holds the title, the text with
// its formats and the pictures, inline as data URLs or as files beside the HTML.
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfReader.h"

#include "support/PandocTables.h"
#include "support/RtfTables.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using fs::richtext::htmlText;
using fs::richtext::readRtf;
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

/// The tables of the HTML (parsed as XML) row by row: each td as "[text spans|lines]" with
/// "→n" for its colspan, "↓n" for its rowspan, and each side its style gives a line (in one
/// declaration: "border-top:1px solid #000000;", as every reader takes it) as side letter and
/// width in twips (15 to the CSS pixel), "#rrggbb" for a colour other than black.
/// "border=n" leads a table whose border attribute is not 0.
QStringList htmlTables(const QString& html)
{
    QStringList tables, rows, cells;
    QString text, spans;
    QStringList lines;
    bool inCell = false;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (name == QLatin1String("table")) {
                rows.clear();
                if (const QString border = a.value(QStringLiteral("border")).toString(); border != QLatin1String("0"))
                    rows << QStringLiteral("border=") + border;
            } else if (name == QLatin1String("tr")) {
                cells.clear();
            } else if (name == QLatin1String("td")) {
                inCell = true;
                text.clear();
                spans.clear();
                lines.clear();
                if (const QString n = a.value(QStringLiteral("colspan")).toString(); !n.isEmpty() && n != u'1')
                    spans += QStringLiteral(" →") + n;
                if (const QString n = a.value(QStringLiteral("rowspan")).toString(); !n.isEmpty() && n != u'1')
                    spans += QStringLiteral(" ↓") + n;
                const QString style = a.value(QStringLiteral("style")).toString();
                for (const char* side : {"top", "left", "bottom", "right"}) {
                    // One declaration a side: width, style, colour.
                    const auto m = QRegularExpression(QStringLiteral("border-") + QLatin1String(side)
                        + QStringLiteral(":([0-9.]+)px ([a-z]+) (#[0-9a-f]{6});")).match(style);
                    if (!m.hasMatch() || m.captured(2) == QLatin1String("none"))
                        continue;
                    QString line = QLatin1Char(side[0]) + QString::number(std::lround(m.captured(1).toDouble() * 15.0));
                    if (m.captured(3) != QLatin1String("#000000"))
                        line += m.captured(3);
                    lines << line;
                }
            } else if (name == QLatin1String("p") && inCell && !text.isEmpty()) {
                text += QStringLiteral("¶");
            }
        } else if (xml.isCharacters() && inCell) {
            text += xml.text().toString().trimmed();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("td")) {
                inCell = false;
                cells << QStringLiteral("[") + text + spans + (lines.isEmpty() ? QString() : QStringLiteral("|") + lines.join(u' '))
                        + QStringLiteral("]");
            } else if (name == QLatin1String("tr")) {
                rows << cells.join(u' ');
            } else if (name == QLatin1String("table")) {
                tables << rows.join(QStringLiteral(" / "));
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return tables;
}

TEST(HtmlWrite, MergedCellsLinesAndTabStopsAsTheRtfGivesThem)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(fs::test::kRtfTables), doc));
    const QString html = htmlText(doc, QStringLiteral("Tabellen"));
    ASSERT_TRUE(parse(html).wellFormed) << html.toStdString();

    // Merged cells span the columns and rows they cover; every side keeps its line, the table
    // without lines has none.
    EXPECT_EQ(htmlTables(html), QStringList({QString::fromUtf8(fs::test::kRtfTablesBordered),
                                    QString::fromUtf8(fs::test::kRtfTablesBorderless)}))
        << html.toStdString();

    // The tabs: boxes as wide as the tabs reach, so that "qV" begins at the left stop (2835 twips
    // = 189 px) and "1.250 m³/h" ends at the right one (6804 twips = 453.6 px) in the text's font,
    // holding no-break spaces that readers without widths keep.
    const QRegularExpression box(QStringLiteral("<span style=\"display:inline-block; width:([0-9.]+)px;\">((?:&#160;)+)</span>"));
    QList<double> widths;
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        widths << m.captured(1).toDouble();
        EXPECT_GE(m.captured(2).count(QStringLiteral("&#160;")), 2) << m.captured(0).toStdString();
    }
    ASSERT_EQ(widths.size(), 2) << html.toStdString();
    QFont arial;
    arial.setFamilies({QStringLiteral("Arial")});
    arial.setPointSizeF(12);
    const QFontMetricsF metrics(arial);
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("Volumenstrom")) + widths[0], 189.0, 1.5);
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("Volumenstrom")) + widths[0]
            + metrics.horizontalAdvance(QStringLiteral("qV")) + widths[1]
            + metrics.horizontalAdvance(QStringLiteral(u"1.250 m³/h")),
        453.6, 1.5);

    // pandoc reads the merged cells and keeps the spacing of the tabs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tabellen.html"));
    ASSERT_TRUE(writeHtml(doc, path, QStringLiteral("Tabellen")));
    const QJsonObject json = fs::test::pandocJson(QStringLiteral("html"), path);
    if (json.isEmpty()) {
        std::cout << "pandoc is not installed: the HTML is not read by pandoc\n";
        return;
    }
    EXPECT_EQ(fs::test::pandocTables(json),
        QStringList({QStringLiteral("[Kopf →2] [Einheit] / [Druck] [250] [Pa ↓2] / [Drehzahl] [1400]"),
            QStringLiteral("[ohne] [Linien] / [zweite] [Zeile]")}));
    const QString first = fs::test::pandocWords(json.value(QStringLiteral("blocks")).toArray().at(0));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral(u"^Volumenstrom\u00A0{2,}qV\u00A0{2,}1.250 m³/h$"))))
        << first.toStdString();
}

} // namespace
