// The RTF writer: documents built in code (and documents read from hand-written RTF) written as RTF
// and read back by the RTF reader give the same text, formats, tables and pictures.
#include "RichTextDescribe.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include "support/MetafileBuilders.h"
#include "support/PandocTables.h"
#include "support/RtfTables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using fs::richtext::readRtf;
using fs::richtext::RtfReadInfo;
using fs::richtext::rtfText;
using fs::richtext::writeRtf;
using fs::richtext::testing::describe;

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame))
            return t;
    return nullptr;
}

QList<QTextImageFormat> images(const QTextDocument& doc)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out << it.fragment().charFormat().toImageFormat();
    return out;
}

QImage resourceImage(const QTextDocument& doc, const QTextImageFormat& f)
{
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    if (v.userType() == QMetaType::QImage)
        return v.value<QImage>();
    QImage image;
    image.loadFromData(v.toByteArray());
    return image;
}

/// A tender-text-like document: formatted paragraph, a 2 x 2 table, a paragraph with two pictures.
void buildDocument(QTextDocument& doc, const QByteArray& pngBytes, const QImage& plainImage)
{
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(20);
    centred.setTopMargin(4);
    centred.setBottomMargin(6);
    centred.setTextIndent(-10);
    centred.setTabPositions({QTextOption::Tab(200, QTextOption::RightTab)});
    c.setBlockFormat(centred);
    QTextCharFormat heading;
    heading.setFontFamilies(QStringList{QStringLiteral("Arial")});
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(11);
    heading.setForeground(QColor(0xC0, 0, 0));
    c.insertText(QStringLiteral("Lüftung "), heading);
    QTextCharFormat special;
    special.setFontItalic(true);
    special.setFontUnderline(true);
    c.insertText(QStringLiteral("{x}\\y"), special);
    QTextCharFormat plain;
    c.insertText(QStringLiteral(" m"), plain);
    QTextCharFormat sup;
    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("3"), sup);
    QTextCharFormat marked;
    marked.setFontStrikeOut(true);
    marked.setBackground(QColor(0xFF, 0xFF, 0));
    marked.setFontFamilies(QStringList{QStringLiteral("Times New Roman")});
    c.insertText(QStringLiteral("€ ≤ 😀"), marked);
    c.insertText(QStringLiteral("a\tb") + QChar(0x2028) + QStringLiteral("c"), plain);

    QTextBlockFormat normal;
    c.insertBlock(normal, plain);
    QTextTableFormat tf;
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = c.insertTable(2, 2, tf);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A1"), plain);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("B1"), bold);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("A2"), plain);
    QTextCursor b2 = table->cellAt(1, 1).firstCursorPosition();
    b2.insertText(QStringLiteral("B2 eins"), plain);
    b2.insertBlock(normal, plain);
    b2.insertText(QStringLiteral("B2 zwei"), plain);

    c = QTextCursor(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Bild "), plain);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:png")), pngBytes);
    QTextImageFormat png;
    png.setName(QStringLiteral("test:png"));
    png.setWidth(30);
    png.setHeight(20);
    c.insertImage(png);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:image")), plainImage);
    QTextImageFormat img;
    img.setName(QStringLiteral("test:image"));
    c.insertImage(img); // no size of its own: the picture's pixels
}

TEST(RtfWrite, DocumentReadsBackWithTextFormatsTableAndPictures)
{
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QByteArray pngBytes = encoded(red, "PNG");
    QImage green(5, 4, QImage::Format_RGB32);
    green.fill(QColor(0, 128, 0));
    QTextDocument original;
    buildDocument(original, pngBytes, green);
    // What was built, written out by hand from the steps above; the second picture has no size
    // of its own and is written (and read back) at its pixel size.
    const QString text = QStringLiteral(
        "<c>[Lüftung |b,11pt,font=Arial,fg=#c00000][{x}\\y|i,u][ m][3|sup][€ ≤ 😀|s,font=Times New Roman,bg=#ffff00]"
        "[a→b↵c] / () / [A1] / [B1|b] / [A2] / [B2 eins] / [B2 zwei] / [Bild ][img 30x20]");
    ASSERT_EQ(describe(original), text + QStringLiteral("[img 0x0]"));
    const QString expected = text + QStringLiteral("[img 5x4]");

    const QByteArray rtf = rtfText(original);
    // Plain 7-bit bytes: every other character is escaped.
    for (const char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80u);
    QTextDocument back;
    QString error;
    RtfReadInfo info;
    ASSERT_TRUE(readRtf(rtf, back, &error, &info)) << error.toStdString();
    EXPECT_EQ(describe(back), expected) << rtf.toStdString();
    EXPECT_EQ(info.pictures, 2);
    EXPECT_EQ(info.picturesSkipped, 0);

    const QTextBlockFormat first = back.begin().blockFormat();
    EXPECT_DOUBLE_EQ(first.leftMargin(), 20.0);
    EXPECT_DOUBLE_EQ(first.topMargin(), 4.0);
    EXPECT_DOUBLE_EQ(first.bottomMargin(), 6.0);
    EXPECT_DOUBLE_EQ(first.textIndent(), -10.0);
    ASSERT_EQ(first.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(first.tabPositions()[0].position, 200.0);
    EXPECT_EQ(first.tabPositions()[0].type, QTextOption::RightTab);

    QTextTable* table = firstTable(back);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100.0);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200.0);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("B2 eins"));
    EXPECT_EQ(table->cellAt(1, 1).lastCursorPosition().block().text(), QStringLiteral("B2 zwei"));

    const QList<QTextImageFormat> pictures = images(back);
    ASSERT_EQ(pictures.size(), 2);
    // PNG bytes travel unchanged; a decoded image is written as PNG and keeps its pixels.
    EXPECT_EQ(back.resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray(), pngBytes);
    const QImage second = resourceImage(back, pictures[1]);
    ASSERT_EQ(second.size(), QSize(5, 4));
    EXPECT_EQ(second.pixelColor(4, 3), QColor(0, 128, 0));
}

TEST(RtfWrite, JpegBytesStayJpeg)
{
    QImage blue(8, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QByteArray jpeg = encoded(blue, "JPEG");
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:jpeg")), jpeg);
    QTextImageFormat f;
    f.setName(QStringLiteral("test:jpeg"));
    f.setWidth(16);
    f.setHeight(12);
    QTextCursor(&doc).insertImage(f);
    const QByteArray rtf = rtfText(doc);
    EXPECT_TRUE(rtf.contains("\\jpegblip")) << rtf.toStdString();
    QTextDocument back;
    ASSERT_TRUE(readRtf(rtf, back));
    const QList<QTextImageFormat> pictures = images(back);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(back.resource(QTextDocument::ImageResource, QUrl(pictures[0].name())).toByteArray(), jpeg);
    EXPECT_EQ(describe(back), QStringLiteral("[img 16x12]"));
}

TEST(RtfWrite, MetafileBytesAreWrittenAsWmetafile)
{
    // A placeable metafile: the 22-byte placeable header, then the standard header (type 1, 9
    // words, version 0x300, 12 words in all) and the end record. RTF carries it without the
    // placeable header.
    const QByteArray placeable = QByteArray::fromHex("d7cdc69a" "0000" "000000006400" "6400" "a005" "00000000" "0000");
    const QByteArray body = QByteArray::fromHex("010009000003" "0c000000" "0000" "03000000" "0000" "030000000000");
    ASSERT_EQ(placeable.size(), 22);
    ASSERT_EQ(body.size(), 24);
    const QByteArray wmf = placeable + body;
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:wmf")), wmf);
    QTextImageFormat f;
    f.setName(QStringLiteral("test:wmf"));
    f.setWidth(40);
    f.setHeight(40);
    QTextCursor(&doc).insertImage(f);
    const QByteArray rtf = rtfText(doc);
    // A metafile's extent in 0.01 mm: 40 pixels at 96 dpi are 40 / 96 x 2540 = 1058.
    const QByteArray expected = "{\\pict\\wmetafile8\\picbmp0\\picw1058\\pich1058\\picwgoal600\\pichgoal600\r\n"
        + body.toHex() + "\r\n}";
    EXPECT_TRUE(rtf.contains(expected)) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("d7cdc69a")) << rtf.toStdString();
}

TEST(RtfWrite, FallbackIsTheCodePageByteWhereCodePage1252HasOne)
{
    // Bytes of Windows-1252 from its published table: ü 0xFC, ß 0xDF, no-break space 0xA0,
    // € 0x80, Œ 0x8C, em dash 0x97. Greek, mathematical signs and the upper planes have none:
    // their fallback is "?", written as its byte 0x3F like the others.
    const struct {
        const char* name;
        QString character;
        QByteArray written;
    } cases[] = {
        {"u umlaut", QStringLiteral(u"ü"), "\\u252\\'fc"},
        {"sharp s", QStringLiteral(u"ß"), "\\u223\\'df"},
        {"no-break space", QStringLiteral(u"\u00A0"), "\\u160\\'a0"},
        {"euro sign", QStringLiteral(u"€"), "\\u8364\\'80"},
        {"ligature OE", QStringLiteral(u"Œ"), "\\u338\\'8c"},
        {"em dash", QStringLiteral(u"—"), "\\u8212\\'97"},
        {"less or equal", QStringLiteral(u"≤"), "\\u8804\\'3f"},
        {"eta", QStringLiteral(u"η"), "\\u951\\'3f"},
        {"upper plane", QStringLiteral(u"😀"), "\\u-10179\\'3f\\u-8704\\'3f"},
    };
    QString all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("x") + c.character + QStringLiteral("y"));
        const QByteArray rtf = rtfText(doc);
        EXPECT_TRUE(rtf.contains("x" + c.written + "y")) << rtf.toStdString();
        all += c.character;
    }
    // Each fallback is one character (\uc1): the reader skips it whole and reads the text back.
    QTextDocument doc;
    QTextCursor(&doc).insertText(all);
    QTextDocument back;
    ASSERT_TRUE(readRtf(rtfText(doc), back));
    EXPECT_EQ(back.toRawText(), all);
}

/// stdout of a program run on a file; empty when it is not installed or fails.
QString runOn(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RtfWrite, OtherReadersReadTheUmlauts)
{
    // unrtf and pandoc both know \uN, yet read a bare "?" fallback wrongly (unrtf drops the rest of
    // the word, pandoc the next character): they need the code page's byte.
    const QString text = QStringLiteral(u"rückwärts gekrümmten Flügel ≤ 5 €");
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.rtf"));
    ASSERT_TRUE(writeRtf(doc, path));
    int readers = 0;
    if (const QString plain = runOn(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"),
            QStringLiteral("-t"), QStringLiteral("plain"), path});
        !plain.isEmpty()) {
        ++readers;
        EXPECT_EQ(plain.trimmed(), text);
    }
    if (const QString html = runOn(QStringLiteral("unrtf"), {QStringLiteral("--html"), path}); !html.isEmpty()) {
        ++readers;
        QTextDocument read;
        read.setHtml(html);
        EXPECT_EQ(read.toPlainText().trimmed(), text) << html.toStdString();
    }
    if (readers == 0)
        GTEST_SKIP() << "neither pandoc nor unrtf is installed (apt-get install pandoc unrtf)";
}

/// The text of a part of pandoc's JSON document: words and spaces, the paragraphs of a block
/// list joined by " / ".
QString pandocText(const QJsonValue& v)
{
    return fs::test::pandocWords(v, QStringLiteral(" / "));
}

/// Every table anywhere in pandoc's JSON, nested ones too.
void pandocTables(const QJsonValue& v, QList<QJsonArray>& out)
{
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray())
            pandocTables(item, out);
        return;
    }
    const QJsonObject o = v.toObject();
    if (o.value(QStringLiteral("t")).toString() == QLatin1String("Table"))
        out << o.value(QStringLiteral("c")).toArray();
    for (const QJsonValue& child : o)
        pandocTables(child, out);
}

/// A table's cell texts row by row: its head, the rows of its bodies, its foot (pandoc-types 1.21
/// on: cells are [attr, alignment, row span, column span, blocks]).
QList<QStringList> pandocGrid(const QJsonArray& table)
{
    QList<QJsonValue> rows;
    for (const QJsonValue& row : table.at(3).toArray().at(1).toArray())
        rows << row;
    for (const QJsonValue& body : table.at(4).toArray()) {
        for (const QJsonValue& row : body.toArray().at(2).toArray())
            rows << row;
        for (const QJsonValue& row : body.toArray().at(3).toArray())
            rows << row;
    }
    for (const QJsonValue& row : table.at(5).toArray().at(1).toArray())
        rows << row;
    QList<QStringList> grid;
    for (const QJsonValue& row : rows) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray().at(1).toArray())
            cells << pandocText(cell.toArray().at(4));
        grid << cells;
    }
    return grid;
}

TEST(RtfWrite, OtherReadersReadATableAsOneTableWithItsText)
{
    // A paragraph, a 2 x 3 table (a bold cell, a cell of two paragraphs, characters beyond ASCII),
    // a paragraph: pandoc reads one table of two rows and three cells between the two paragraphs,
    // never each cell as a table of its own; unrtf reads every text.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        GTEST_SKIP() << "pandoc is not installed (apt-get install pandoc): the table's reading by another reader "
                        "is not checked";
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    c.insertText(QStringLiteral("Vor"), plain);
    c.insertBlock();
    QTextTable* table = c.insertTable(2, 3);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Typ"), bold);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Volumenstrom"), plain);
    table->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("Druck"), plain);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("RKE 400"), plain);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral(u"4500 m³/h"), plain);
    QTextCursor twoParagraphs = table->cellAt(1, 2).firstCursorPosition();
    twoParagraphs.insertText(QStringLiteral("350 Pa"), plain);
    twoParagraphs.insertBlock();
    twoParagraphs.insertText(QStringLiteral(u"bei 20 °C"), plain);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Nach"), plain);
    const QList<QStringList> expected{{QStringLiteral("Typ"), QStringLiteral("Volumenstrom"), QStringLiteral("Druck")},
        {QStringLiteral("RKE 400"), QStringLiteral(u"4500 m³/h"), QStringLiteral(u"350 Pa / bei 20 °C")}};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.rtf"));
    ASSERT_TRUE(writeRtf(doc, path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray rtf = written.readAll();

    const QString json = runOn(QStringLiteral("pandoc"),
        {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("json"), path});
    ASSERT_FALSE(json.isEmpty()) << "pandoc failed on\n" << rtf.toStdString();
    const QJsonArray blocks = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("blocks")).toArray();
    QStringList kinds;
    for (const QJsonValue& block : blocks)
        kinds << block.toObject().value(QStringLiteral("t")).toString();
    EXPECT_EQ(kinds.join(QLatin1Char(' ')), QStringLiteral("Para Table Para")) << rtf.toStdString();
    QList<QJsonArray> tables;
    pandocTables(blocks, tables);
    ASSERT_EQ(tables.size(), 1) << json.toStdString();
    EXPECT_EQ(pandocGrid(tables.first()), expected) << json.toStdString();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(pandocText(blocks.at(0)), QStringLiteral("Vor"));
    EXPECT_EQ(pandocText(blocks.at(2)), QStringLiteral("Nach"));
    // The bold cell stays bold.
    EXPECT_TRUE(json.contains(QStringLiteral(R"({"t":"Strong","c":[{"t":"Str","c":"Typ"}]})"))) << json.toStdString();

    if (const QString html = runOn(QStringLiteral("unrtf"), {QStringLiteral("--html"), path}); !html.isEmpty()) {
        QTextDocument read;
        read.setHtml(html);
        const QString text = read.toPlainText();
        for (const QStringList& row : expected)
            for (const QString& cell : row)
                for (const QString& paragraph : cell.split(QStringLiteral(" / ")))
                    EXPECT_TRUE(text.contains(paragraph)) << paragraph.toStdString() << " in\n" << html.toStdString();
    }

    // Our own reader reads the same table back.
    QTextDocument back;
    ASSERT_TRUE(readRtf(rtf, back));
    EXPECT_EQ(describe(back), describe(doc));
    QTextTable* backTable = firstTable(back);
    ASSERT_NE(backTable, nullptr);
    ASSERT_EQ(backTable->rows(), 2);
    ASSERT_EQ(backTable->columns(), 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            const QTextTableCell cell = backTable->cellAt(r, col);
            QTextCursor all = cell.firstCursorPosition();
            all.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            EXPECT_EQ(all.selectedText().replace(QChar::ParagraphSeparator, QStringLiteral(" / ")), expected[r][col]);
        }
}

TEST(RtfWrite, PicturesDrawnFromMetafilesGoBackAsTheirMetafiles)
{
    // Read from RTF, a metafile is held as its drawing; written again, it is the metafile itself
    // (the WMF as RTF carries it, the EMF whole), the shown size kept, \picw and \pich the shown
    // size in 0.01 mm (200 x 100 pixels: 5292 x 2646).
    const QByteArray wmf = fs::test::wmfRedRectangle(false);
    QByteArray records;
    records += fs::test::emfRecord(39, fs::test::LeBytes().u32(2).u32(0).u32(0x000000FF).u32(0).bytes);
    records += fs::test::emfRecord(37, fs::test::LeBytes().u32(2).bytes);
    records += fs::test::emfRecord(43, fs::test::LeBytes().i32(10).i32(10).i32(60).i32(40).bytes);
    const QByteArray emf = fs::test::emfFile(records, 100, 50, 3);
    const QByteArray rtf = "{\\rtf1 a{\\pict\\wmetafile8\\picw5292\\pich2646\\picwgoal3000\\pichgoal1500 " + wmf.toHex()
        + "}b{\\pict\\emfblip\\picwgoal1500\\pichgoal750 " + emf.toHex() + "}c}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, doc));
    ASSERT_EQ(describe(doc), QStringLiteral("[a][img 200x100][b][img 100x50][c]"));

    const QByteArray written = rtfText(doc);
    QByteArray joined = written;
    joined.replace("\r\n", "");
    EXPECT_TRUE(joined.contains("{\\pict\\wmetafile8\\picbmp0\\picw5292\\pich2646\\picwgoal3000\\pichgoal1500" + wmf.toHex() + "}"))
        << written.toStdString();
    EXPECT_TRUE(joined.contains("{\\pict\\emfblip\\picw2646\\pich1323\\picwgoal1500\\pichgoal750" + emf.toHex() + "}"))
        << written.toStdString();
    EXPECT_FALSE(written.contains("pngblip")) << written.toStdString();

    // Read back: the same pictures, each with its metafile.
    QTextDocument back;
    RtfReadInfo info;
    ASSERT_TRUE(readRtf(written, back, nullptr, &info));
    EXPECT_EQ(describe(back), describe(doc));
    EXPECT_EQ(info.pictures, 2);
    const QList<QTextImageFormat> pictures = images(back);
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].property(fs::richtext::kRtfMetafileProperty).toByteArray(), wmf);
    EXPECT_EQ(pictures[1].property(fs::richtext::kRtfMetafileProperty).toByteArray(), emf);
    const QImage first = resourceImage(back, pictures[0]);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), resourceImage(doc, images(doc)[0]).size());
}

struct RoundTripCase {
    const char* name;
    const char* rtf;
};

class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RtfRoundTrip, ReadWrittenReadAgainIsTheSame)
{
    QTextDocument first;
    ASSERT_TRUE(readRtf(QByteArray(GetParam().rtf), first));
    QTextDocument second;
    QString error;
    ASSERT_TRUE(readRtf(rtfText(first), second, &error)) << error.toStdString();
    EXPECT_EQ(describe(second), describe(first)) << rtfText(first).toStdString();
    for (QTextBlock a = first.begin(), b = second.begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        EXPECT_EQ(a.blockFormat().alignment(), b.blockFormat().alignment());
        EXPECT_EQ(a.blockFormat().lineHeightType(), b.blockFormat().lineHeightType());
        EXPECT_DOUBLE_EQ(a.blockFormat().lineHeight(), b.blockFormat().lineHeight());
    }
    EXPECT_EQ(first.blockCount(), second.blockCount());
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfRoundTrip, ::testing::Values(
    RoundTripCase{"code_pages", R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}{\f1\fcharset161 Arial Greek;}}\f0 \'c0\'e1 \f1 \'e7})"},
    RoundTripCase{"unicode_and_fallbacks", R"({\rtf1\uc2 \u951 xx a\u-10179?\u-8704? \u8804?})"},
    RoundTripCase{"empty_paragraphs_and_alignment", R"({\rtf1\qc one\par\par\pard\qr two\par\pard\qj three})"},
    RoundTripCase{"line_spacing", R"({\rtf1\sl360\slmult1 a\par\pard\sl-300 b\par\pard\sl280 c})"},
    RoundTripCase{"colours_and_sizes", R"({\rtf1{\colortbl;\red0\green0\blue128;\red128\green0\blue0;}\cf1\fs20 navy{\cf2\highlight1 m}\fs40 big})"},
    RoundTripCase{"special_characters", R"({\rtf1 a\~b\emdash c\tab d\line e \{\}\\})"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

/// One paragraph "x" in the given format.
void paragraph(QTextDocument& doc, const QTextBlockFormat& f)
{
    QTextCursor c(&doc);
    c.setBlockFormat(f);
    c.insertText(QStringLiteral("x"));
}

/// A picture of the given bytes shown width x height pixels.
void picture(QTextDocument& doc, const QByteArray& bytes, double width, double height)
{
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:picture")), bytes);
    QTextImageFormat f;
    f.setName(QStringLiteral("test:picture"));
    f.setWidth(width);
    f.setHeight(height);
    QTextCursor(&doc).insertImage(f);
}

struct LongLengthCase {
    const char* name;
    void (*build)(QTextDocument& doc);
    const char* written; ///< the control words in the written RTF
};

class RtfWriteLongLengths : public ::testing::TestWithParam<LongLengthCase> {};

// A length far beyond any page (a document may come from elsewhere than RTF) is written as the
// largest number an RTF control word holds, never wrapped round to a wrong or negative one; the
// boundaries of table columns add up without overflowing.
TEST_P(RtfWriteLongLengths, AreWrittenAsTheLargestRtfNumber)
{
    QTextDocument doc;
    GetParam().build(doc);
    const QByteArray rtf = rtfText(doc);
    EXPECT_TRUE(rtf.contains(GetParam().written)) << rtf.toStdString();
    QTextDocument back;
    QString error;
    EXPECT_TRUE(readRtf(rtf, back, &error)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfWriteLongLengths, ::testing::Values(
    LongLengthCase{"table_columns",
        [](QTextDocument& doc) {
            QTextTableFormat tf;
            tf.setBorder(0); // no lines: the boundaries follow each other
            const QTextLength wide(QTextLength::FixedLength, 1e8); // 1.5e9 twips
            tf.setColumnWidthConstraints({wide, wide, wide});
            QTextCursor(&doc).insertTable(1, 3, tf);
        },
        "\\cellx1500000000\\cellx2147483647\\cellx2147483647\r\n"},
    LongLengthCase{"indents",
        [](QTextDocument& doc) {
            QTextBlockFormat f;
            f.setLeftMargin(2e8);
            f.setRightMargin(1e12);
            f.setTextIndent(-2e8);
            paragraph(doc, f);
        },
        "\\li2147483647\\ri2147483647\\fi-2147483647 "},
    LongLengthCase{"spacing_and_fixed_line_height",
        [](QTextDocument& doc) {
            QTextBlockFormat f;
            f.setTopMargin(2e8);
            f.setBottomMargin(3e8);
            f.setLineHeight(2e8, QTextBlockFormat::FixedHeight);
            paragraph(doc, f);
        },
        "\\sb2147483647\\sa2147483647\\sl-2147483647\\slmult0 "},
    LongLengthCase{"proportional_line_height",
        [](QTextDocument& doc) {
            QTextBlockFormat f;
            f.setLineHeight(1e9, QTextBlockFormat::ProportionalHeight);
            paragraph(doc, f);
        },
        "\\sl2147483647\\slmult1 "},
    LongLengthCase{"tab_stop",
        [](QTextDocument& doc) {
            QTextBlockFormat f;
            f.setTabPositions({QTextOption::Tab(2e8, QTextOption::RightTab)});
            paragraph(doc, f);
        },
        "\\tqr\\tx2147483647 "},
    LongLengthCase{"picture_size",
        [](QTextDocument& doc) {
            QImage red(2, 1, QImage::Format_RGB32);
            red.fill(Qt::red);
            picture(doc, encoded(red, "PNG"), 2e8, 2);
        },
        "\\pngblip\\picw2\\pich1\\picwgoal2147483647\\pichgoal30\r\n"},
    LongLengthCase{"metafile_extent",
        [](QTextDocument& doc) { picture(doc, fs::test::wmfRedRectangle(true), 1e8, 40); },
        "\\wmetafile8\\picbmp0\\picw2147483647\\pich1058\\picwgoal1500000000\\pichgoal600\r\n"}),
    [](const ::testing::TestParamInfo<LongLengthCase>& i) { return std::string(i.param.name); });

TEST(RtfWrite, FileWrittenSafely)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("Text ä"));
    const QString path = dir.filePath(QStringLiteral("block.rtf"));
    QString error;
    ASSERT_TRUE(writeRtf(doc, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument back;
    ASSERT_TRUE(readRtf(file.readAll(), back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Text ä"));
    // A folder that does not exist: an error naming the file, nothing written.
    const QString missing = dir.filePath(QStringLiteral("nicht/da.rtf"));
    EXPECT_FALSE(writeRtf(doc, missing, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(RtfWrite, MergedCellsLinesAndTabStopsGoBackAsTheyWereRead)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(fs::test::kRtfTables), doc));
    const QByteArray rtf = rtfText(doc);
    // The merged cells are written as the cells of the grid they cover, marked as merged; the
    // table without lines gets no border words.
    const qsizetype second = rtf.lastIndexOf("\\trowd", rtf.indexOf("ohne"));
    ASSERT_GT(second, 0) << rtf.toStdString();
    const QByteArray bordered = rtf.left(second);
    const QByteArray borderless = rtf.mid(second);
    for (const char* word : {"\\clmgf", "\\clmrg", "\\clvmgf", "\\clvmrg", "\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"})
        EXPECT_TRUE(bordered.contains(word)) << word << " in " << bordered.toStdString();
    for (const char* word : {"\\clmgf", "\\clmrg", "\\clvm", "\\clbrdr", "\\brdr"})
        EXPECT_FALSE(borderless.contains(word)) << word << " in " << borderless.toStdString();

    QTextDocument back;
    QString error;
    ASSERT_TRUE(readRtf(rtf, back, &error)) << error.toStdString();
    const QList<QTextTable*> tables = fs::test::tablesOf(back);
    ASSERT_EQ(tables.size(), 2) << rtf.toStdString();
    EXPECT_EQ(fs::test::describeTable(*tables[0]), QString::fromUtf8(fs::test::kRtfTablesBordered)) << rtf.toStdString();
    EXPECT_EQ(fs::test::describeTable(*tables[1]), QString::fromUtf8(fs::test::kRtfTablesBorderless));
    EXPECT_EQ(describe(back), describe(doc));
    const QList<QTextOption::Tab> tabs = back.begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 2835 / 15.0);
    EXPECT_DOUBLE_EQ(tabs[1].position, 6804 / 15.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    // Written again, the text is the same.
    EXPECT_EQ(rtfText(back), rtf);
}

TEST(RtfWrite, TheLinesOfATableBuiltInCodeGoRoundItsCells)
{
    // A table made with a border of its own (as QTextTableFormat has by default: one pixel, dark
    // grey) shows a grid in every format: its RTF names that line on every side of every cell. One
    // made without a border names none.
    for (const double border : {1.0, 0.0}) {
        QTextDocument doc;
        QTextTableFormat tf;
        tf.setBorder(border);
        QTextTable* table = QTextCursor(&doc).insertTable(2, 2, tf);
        table->mergeCells(0, 0, 1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Kopf"));
        table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("a"));
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("b"));
        QTextDocument back;
        ASSERT_TRUE(readRtf(rtfText(doc), back));
        const QList<QTextTable*> tables = fs::test::tablesOf(back);
        ASSERT_EQ(tables.size(), 1);
        EXPECT_EQ(fs::test::describeTable(*tables[0]),
            border > 0 ? QStringLiteral("[Kopf →2|t15#808080 l15#808080 b15#808080 r15#808080] / "
                                        "[a|t15#808080 l15#808080 b15#808080 r15#808080] "
                                        "[b|t15#808080 l15#808080 b15#808080 r15#808080]")
                       : QStringLiteral("[Kopf →2] / [a] [b]"))
            << rtfText(doc).toStdString();
    }
}

} // namespace
