// The DOCX writer: the package read back by an independent reader (python3-docx) and the order of
// the property elements checked against the order of the WordprocessingML schema.
#include "platform/richtext/DocxWriter.h"
#include "platform/richtext/RtfReader.h"

#include "support/PandocTables.h"
#include "support/RtfTables.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <zip.h>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using fs::richtext::readRtf;
using fs::richtext::writeDocx;

QString pngHex(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toHex());
}

/// One entry of a ZIP file read with libzip; empty when it is missing.
QByteArray zipEntry(const QString& archive, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            out.resize(qsizetype(st.size));
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

QString python()
{
    // Debian's interpreter, which sees the python3-docx package, before any other on the path.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

bool pythonDocxAvailable()
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QStringLiteral("import docx")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The independent reader: every body paragraph as "<alignment>:" followed by its runs as
// "[text|attributes]" (b, i, u, size in points unless 12, colour), the tables' cell texts and the
// pictures' sizes in EMU, the document's default font and size (half points).
const char* const kReadScript = R"PY(
import sys, json, docx
d = docx.Document(sys.argv[1])
def run(r):
    a = []
    if r.bold: a.append("b")
    if r.italic: a.append("i")
    if r.underline: a.append("u")
    if r.font.size is not None and abs(r.font.size.pt - 12.0) > 1e-6: a.append("%g" % r.font.size.pt)
    if r.font.color is not None and r.font.color.type is not None: a.append(str(r.font.color.rgb))
    return "[" + r.text + ("|" + ",".join(a) if a else "") + "]"
out = {
  "paragraphs": ["%d:" % (int(p.alignment) if p.alignment is not None else 0) + "".join(run(r) for r in p.runs)
                 for p in d.paragraphs],
  "tables": [[[c.text for c in row.cells] for row in t.rows] for t in d.tables],
  "pictures": [[int(s.width), int(s.height)] for s in d.inline_shapes],
  "defaults": [str(v) for v in d.styles.element.xpath("w:docDefaults/w:rPrDefault/w:rPr/w:sz/@w:val | "
                                                      "w:docDefaults/w:rPrDefault/w:rPr/w:rFonts/@w:ascii")],
}
print(json.dumps(out, ensure_ascii=False))
)PY";

TEST(DocxWriter, IndependentReaderSeesTextFormattingTablesAndPictures)
{
    if (!pythonDocxAvailable())
        GTEST_SKIP() << "python3-docx is not installed (apt-get install python3-docx): the DOCX package "
                        "cannot be read back independently";
    const QString rtf = QStringLiteral(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
        R"(\qc{\b Fett} normal\par)"
        R"(\pard{\i kursiv}{\ul unter}{\fs28 gross}{\cf1 rot}\par)"
        R"(\pard\qr a\tab b\line c\par)"
        R"(\pard\qj Gr\'fc\'dfe \u8804? \u951? m\'b3\par)"
        R"(\pard{\pict\pngblip\picwgoal1500\pichgoal750 )") + pngHex(4, 2) + QStringLiteral(
        R"(}\par)"
        R"(\trowd\cellx2000\cellx4000\intbl A1\cell B1\cell\row\trowd\cellx2000\cellx4000\intbl A2\cell {\b B2}\cell\row)"
        R"(\pard Ende\par})");
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(readRtf(rtf, doc, &error)) << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tender.doc"));
    ASSERT_TRUE(writeDocx(doc, path, &error)) << error.toStdString();

    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kReadScript), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();

    // Alignment numbers of python-docx: 0 left, 1 centre, 2 right, 3 justified.
    const QStringList expectedParagraphs = {
        QStringLiteral("1:[Fett|b][ normal]"),
        QStringLiteral("0:[kursiv|i][unter|u][gross|14][rot|FF0000]"),
        QStringLiteral("2:[a\tb\nc]"),
        QStringLiteral(u"3:[Grüße ≤ η m³]"),
        QStringLiteral("0:[]"),
        QStringLiteral("0:[Ende]"),
    };
    const QJsonArray paragraphs = out.value(QStringLiteral("paragraphs")).toArray();
    ASSERT_EQ(paragraphs.size(), expectedParagraphs.size()) << QJsonDocument(paragraphs).toJson().toStdString();
    for (int i = 0; i < expectedParagraphs.size(); ++i)
        EXPECT_EQ(paragraphs[i].toString(), expectedParagraphs[i]) << "paragraph " << i;

    const QJsonArray tables = out.value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].toArray(), QJsonArray({QJsonArray({QStringLiteral("A1"), QStringLiteral("B1")}),
                                       QJsonArray({QStringLiteral("A2"), QStringLiteral("B2")})}));
    // 1500 x 750 twips = 100 x 50 pixels at 96 dpi = 952500 x 476250 EMU.
    EXPECT_EQ(out.value(QStringLiteral("pictures")).toArray(), QJsonArray({QJsonArray({952500, 476250})}));

    // Runs without a size of their own are 12 pt: the default the package declares.
    EXPECT_EQ(out.value(QStringLiteral("defaults")).toArray(), QJsonArray({QStringLiteral("Arial"), QStringLiteral("24")}));

    // The picture itself is in the package.
    const QByteArray media = zipEntry(path, "word/media/image1.png");
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(media, "PNG"));
    EXPECT_EQ(picture.size(), QSize(4, 2));
}

/// Children of every element named parent must come in the order of the sequence.
void expectSchemaOrder(const QByteArray& xml, const QString& parent, const QStringList& sequence, int* checked)
{
    QXmlStreamReader r(xml);
    int depth = 0;
    int parentDepth = -1;
    int last = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            const QString name = r.name().toString();
            if (depth == parentDepth + 1 && parentDepth >= 0) {
                const int index = int(sequence.indexOf(name));
                EXPECT_GE(index, 0) << "w:" << name.toStdString() << " is no child of w:" << parent.toStdString();
                EXPECT_GT(index, last) << "w:" << name.toStdString() << " out of order in w:" << parent.toStdString();
                last = index;
                ++*checked;
            }
            if (name == parent && r.namespaceUri() == QStringLiteral(
                    "http://schemas.openxmlformats.org/wordprocessingml/2006/main")) {
                parentDepth = depth;
                last = -1;
            }
        } else if (r.isEndElement()) {
            if (depth == parentDepth)
                parentDepth = -1;
            --depth;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
}

TEST(DocxWriter, PropertyElementsInSchemaOrder)
{
    // Every property the writer knows at once, so that each order is really exercised.
    const QString rtf = QStringLiteral(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green255\blue0;})"
        R"(\li720\ri100\fi-360\sb120\sa120\sl360\slmult1\tx1000\qj\f0\b\i\strike\ul\cf1\cb2\fs28\super x\par)"
        // Most of the text in another font and size, so that the first run differs from the defaults.
        R"(\pard\plain\f1 most of the text of the document stands in this font\par)"
        // A cell merged down with lines of its own, one merged across.
        R"(\trowd\clvmgf\clbrdrt\brdrs\brdrw10 \cellx2000\clmgf\cellx4000\clmrg\cellx6000)"
        R"(\intbl a\cell b\cell\cell\row\trowd\clvmrg\clbrdrb\brdrdb\brdrw10 \cellx2000\cellx4000\cellx6000)"
        R"(\intbl\cell c\cell d\cell\row\pard z})");
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, doc));
    // A table built in code, with lines of its own round every cell.
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("e"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.docx"));
    QString error;
    ASSERT_TRUE(writeDocx(doc, path, &error)) << error.toStdString();
    const QByteArray xml = zipEntry(path, "word/document.xml");
    ASSERT_FALSE(xml.isEmpty());

    // Sequences copied from ECMA-376 Part 1 (transitional): CT_RPr (EG_RPrBase), CT_PPrBase,
    // CT_TblPr, CT_TcPr, CT_Tbl, CT_Body's end.
    const QStringList rPr = QStringLiteral(
        "rStyle rFonts b bCs i iCs caps smallCaps strike dstrike outline shadow emboss imprint noProof snapToGrid "
        "vanish webHidden color spacing w kern position sz szCs highlight u effect bdr shd fitText vertAlign rtl cs "
        "em lang eastAsianLayout specVanish oMath").split(QLatin1Char(' '));
    const QStringList pPr = QStringLiteral(
        "pStyle keepNext keepLines pageBreakBefore framePr widowControl numPr suppressLineNumbers pBdr shd tabs "
        "suppressAutoHyphens kinsoku wordWrap overflowPunct topLinePunct autoSpaceDE autoSpaceDN bidi adjustRightInd "
        "snapToGrid spacing ind contextualSpacing mirrorIndents suppressOverlap jc textDirection textAlignment "
        "textboxTightWrap outlineLvl divId cnfStyle rPr sectPr pPrChange").split(QLatin1Char(' '));
    const QStringList tblPr = QStringLiteral(
        "tblStyle tblpPr tblOverlap bidiVisual tblStyleRowBandSize tblStyleColBandSize tblW jc tblCellSpacing tblInd "
        "tblBorders shd tblLayout tblCellMar tblLook").split(QLatin1Char(' '));
    const QStringList tcPr = QStringLiteral(
        "cnfStyle tcW gridSpan hMerge vMerge tcBorders shd noWrap tcMar textDirection tcFitText vAlign hideMark")
                                 .split(QLatin1Char(' '));
    const QStringList tbl = {QStringLiteral("tblPr"), QStringLiteral("tblGrid"), QStringLiteral("tr")};
    const QStringList borders = QStringLiteral("top left bottom right insideH insideV").split(QLatin1Char(' '));
    const QStringList cellBorders = QStringLiteral("top left bottom right insideH insideV tl2br tr2bl").split(QLatin1Char(' '));

    int runProps = 0, paraProps = 0, tableProps = 0, cellProps = 0, tableParts = 0, borderParts = 0, cellBorderParts = 0;
    expectSchemaOrder(xml, QStringLiteral("tcBorders"), cellBorders, &cellBorderParts);
    expectSchemaOrder(xml, QStringLiteral("rPr"), rPr, &runProps);
    expectSchemaOrder(xml, QStringLiteral("pPr"), pPr, &paraProps);
    expectSchemaOrder(xml, QStringLiteral("tblPr"), tblPr, &tableProps);
    expectSchemaOrder(xml, QStringLiteral("tcPr"), tcPr, &cellProps);
    expectSchemaOrder(xml, QStringLiteral("tblBorders"), borders, &borderParts);
    // tr repeats: only the first child order matters, so check the sequence without repeats.
    QXmlStreamReader r(xml);
    QStringList tableChildren;
    int depth = 0, tblDepth = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == tblDepth + 1 && tblDepth >= 0 && !tableChildren.contains(r.name().toString()))
                tableChildren << r.name().toString();
            if (r.name() == QStringLiteral("tbl"))
                tblDepth = depth;
        } else if (r.isEndElement()) {
            if (depth == tblDepth)
                tblDepth = -1;
            --depth;
        }
    }
    EXPECT_EQ(tableChildren, tbl);
    tableParts = int(tableChildren.size());
    // The first run carries all ten run properties, the first paragraph four paragraph properties.
    EXPECT_GE(runProps, 10);
    EXPECT_GE(paraProps, 4);
    EXPECT_GE(tableProps, 3);
    EXPECT_GE(cellProps, 2);
    EXPECT_EQ(borderParts, 6);
    EXPECT_EQ(cellBorderParts, 8); // the four sides of both grid cells of the cell merged down
    EXPECT_EQ(tableParts, 3);
    // Each paragraph's properties come first in it, each run's first in the run.
    const QString text = QString::fromUtf8(xml);
    EXPECT_TRUE(text.contains(QStringLiteral("<w:p><w:pPr><w:tabs>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<w:r><w:rPr><w:rFonts")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</w:sectPr></w:body></w:document>")));
}

/// The XML parts of a ZIP file (".xml" and ".rels") by name, read with libzip.
QList<QPair<QString, QByteArray>> xmlParts(const QString& archive)
{
    QList<QPair<QString, QByteArray>> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))
            out.append({name, zipEntry(archive, name.toUtf8().constData())});
    return out;
}

/// The text of every w:t element of the main part, paragraphs separated by "|".
QString documentText(const QByteArray& xml, QString* parseError)
{
    QXmlStreamReader r(xml);
    QString text;
    bool firstParagraph = true;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("p")) {
            if (!firstParagraph)
                text += QLatin1Char('|');
            firstParagraph = false;
        } else if (r.isStartElement() && r.name() == QLatin1String("t")) {
            text += r.readElementText();
        }
    }
    *parseError = r.hasError() ? r.errorString() : QString();
    return text;
}

TEST(DocxWriter, CharactersXmlForbidsNeverReachAPart)
{
    // Tender texts whose escapes make characters no text shows (all but U+1FFFF forbidden in XML
    // too): a control byte, vertical tab and form feed as \u, the non-characters U+FFFF and
    // U+1FFFF, and a number far beyond 16 bits (clamped, it ends in U+FFFF as well). The letters
    // around them stay in the document and in the package; python-docx (when installed) opens
    // the package and reads them.
    const struct {
        const char* name;
        const char* rtf;
    } cases[] = {
        {"control byte", R"({\rtf1\ansi Gr\'01\'fcn})"},
        {"vertical tab", R"({\rtf1\ansi Gr\u11?\'fcn})"},
        {"form feed", R"({\rtf1\ansi Gr\u12?\'fcn})"},
        {"U+FFFF", R"({\rtf1\ansi Gr\u65535?\'fcn})"},
        {"overflowing number", R"({\rtf1\ansi Gr\u99999999999?\'fcn})"},
        {"U+FFFF without a fallback", R"({\rtf1\ansi\uc0 Gr\u-1\'fcn})"},
        {"non-character of an upper plane", R"({\rtf1\ansi Gr\u-10177?\u-8193?\'fcn})"}, // U+1FFFF
    };
    const bool withPython = pythonDocxAvailable();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(QByteArray(c.rtf), doc));
        // What the preview shows.
        EXPECT_EQ(doc.toPlainText(), QStringLiteral(u"Grün"));
        const QString path = dir.filePath(QStringLiteral("text%1.doc").arg(++n));
        QString error;
        ASSERT_TRUE(writeDocx(doc, path, &error)) << error.toStdString();
        const auto parts = xmlParts(path);
        ASSERT_EQ(parts.size(), 5);
        for (const auto& [name, xml] : parts) {
            QXmlStreamReader r(xml);
            while (!r.atEnd())
                r.readNext();
            EXPECT_FALSE(r.hasError()) << name.toStdString() << ": " << r.errorString().toStdString();
        }
        QString parseError;
        EXPECT_EQ(documentText(zipEntry(path, "word/document.xml"), &parseError), QStringLiteral(u"Grün"));
        if (withPython) {
            QProcess p;
            p.start(python(), {QStringLiteral("-c"),
                QStringLiteral("import sys, docx; print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))"),
                path});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral(u"Grün"));
        }
    }
    if (!withPython)
        std::cout << "python3-docx is not installed: the packages were parsed, not opened by python-docx\n";
}

TEST(DocxWriter, DocumentBuiltInCodeLosesOnlyWhatXmlForbids)
{
    // Text put into a document by code, past the RTF reader: the writer drops a control character,
    // U+FFFE, U+FFFF and both halves of a broken surrogate pair, and keeps a character of the
    // upper planes and a private-use one in their places, in the text and in a font name.
    QString text = QStringLiteral("a");
    text += QChar(0x0001) + QStringLiteral("b") + QChar(0xFFFE) + QStringLiteral("c") + QChar(0xFFFF) + QStringLiteral("d");
    text += QChar(0xD800) + QStringLiteral("e") + QChar(0xDC00) + QStringLiteral(u"f😀g\uE000h");
    QTextDocument doc;
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Ari") + QChar(0xFFFF) + QStringLiteral("al")});
    QTextCursor(&doc).insertText(text, format);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("code.doc"));
    QString error;
    ASSERT_TRUE(writeDocx(doc, path, &error)) << error.toStdString();
    QString parseError;
    EXPECT_EQ(documentText(zipEntry(path, "word/document.xml"), &parseError), QStringLiteral(u"abcdef😀g\uE000h"));
    EXPECT_TRUE(parseError.isEmpty()) << parseError.toStdString();
    const QByteArray styles = zipEntry(path, "word/styles.xml");
    EXPECT_TRUE(styles.contains("w:ascii=\"Arial\"")) << styles.toStdString();
}

TEST(DocxWriter, UnwritableTargetGivesAnErrorAndNoFile)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing-folder/out.doc"));
    QString error;
    EXPECT_FALSE(writeDocx(doc, path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // An empty document still makes a valid package with one paragraph.
    QTextDocument empty;
    const QString ok = dir.filePath(QStringLiteral("empty.docx"));
    ASSERT_TRUE(writeDocx(empty, ok, &error)) << error.toStdString();
    EXPECT_TRUE(zipEntry(ok, "word/document.xml").contains("<w:body><w:p/><w:sectPr>"));
    EXPECT_FALSE(zipEntry(ok, "[Content_Types].xml").contains("image/png"));
}

/// The tables of the main part as the XML gives them, row by row (" / " between rows): each w:tc
/// as "[...]" holding "gs<n>" for its w:gridSpan, "vm=<val>" for its w:vMerge, and each side of its
/// w:tcBorders that has a line as side letter and w:sz, "#<colour>" for a colour other than black;
/// "tblBorders" before a table that has table borders.
QStringList docxTables(const QByteArray& xml)
{
    QStringList tables;
    QStringList rows, cells, props;
    QXmlStreamReader r(xml);
    QString side;
    while (!r.atEnd()) {
        r.readNext();
        const QString name = r.name().toString();
        if (r.isStartElement()) {
            const QXmlStreamAttributes a = r.attributes();
            const QString val = a.value(QStringLiteral("w:val")).toString();
            if (name == QLatin1String("tbl"))
                rows.clear();
            else if (name == QLatin1String("tblBorders"))
                rows << QStringLiteral("tblBorders");
            else if (name == QLatin1String("tr"))
                cells.clear();
            else if (name == QLatin1String("tc"))
                props.clear();
            else if (name == QLatin1String("gridSpan"))
                props << QStringLiteral("gs") + val;
            else if (name == QLatin1String("vMerge"))
                props << QStringLiteral("vm=") + (val.isEmpty() ? QStringLiteral("continue") : val);
            else if (name == QLatin1String("tcBorders"))
                side = QStringLiteral("in");
            else if (!side.isEmpty() && val != QLatin1String("nil") && val != QLatin1String("none")) {
                QString line = name.left(1) + a.value(QStringLiteral("w:sz")).toString();
                const QString colour = a.value(QStringLiteral("w:color")).toString();
                if (colour != QLatin1String("000000") && colour != QLatin1String("auto"))
                    line += u'#' + colour;
                if (val != QLatin1String("single"))
                    line += u'=' + val;
                props << line;
            }
        } else if (r.isEndElement()) {
            if (name == QLatin1String("tcBorders"))
                side.clear();
            else if (name == QLatin1String("tc"))
                cells << QStringLiteral("[") + props.join(u' ') + QStringLiteral("]");
            else if (name == QLatin1String("tr"))
                rows << cells.join(u' ');
            else if (name == QLatin1String("tbl"))
                tables << rows.join(QStringLiteral(" / "));
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return tables;
}

// python-docx gives a cell merged across or down as one cell object over every place it covers.
const char* const kMergedCellsScript = R"PY(
import sys, json, docx
d = docx.Document(sys.argv[1])
out = []
for t in d.tables:
    seen = []
    rows = []
    for r in range(len(t.rows)):
        row = []
        for c in range(len(t.columns)):
            tc = t.cell(r, c)._tc
            if not any(tc is s for s in seen):
                seen.append(tc)
            row.append("%s#%d" % (t.cell(r, c).text, [i for i, s in enumerate(seen) if s is tc][0]))
        rows.append(" ".join(row))
    out.append(" / ".join(rows))
print(json.dumps(out, ensure_ascii=False))
)PY";

TEST(DocxWriter, MergedCellsAndLinesAsTheRtfGivesThem)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(fs::test::kRtfTables), doc));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tabellen.docx"));
    QString error;
    ASSERT_TRUE(writeDocx(doc, path, &error)) << error.toStdString();
    const QByteArray xml = zipEntry(path, "word/document.xml");

    // 10 twips = 0.5 pt = 4 eighths of a point, 30 twips = 12; the cell merged down has its top
    // line in its first row and its bottom line in its last; the table without lines has none.
    EXPECT_EQ(docxTables(xml),
        QStringList({QStringLiteral("[gs2 t4 l4 b12#C80000 r4] [t4 l4 b12#C80000 r4] / "
                                    "[t4 l4 b4 r4] [t4 l4 b4 r4] [vm=restart t4 l4 r4] / "
                                    "[t4 b4 r4] [t4 l4 b4 r4] [vm=continue l4 b4 r4]"),
            QStringLiteral("[] [] / [] []")}))
        << xml.toStdString();

    if (pythonDocxAvailable()) {
        QProcess p;
        p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(kMergedCellsScript), path});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QJsonArray tables = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        EXPECT_EQ(tables, QJsonArray({QStringLiteral("Kopf#0 Kopf#0 Einheit#1 / Druck#2 250#3 Pa#4 / Drehzahl#5 1400#6 Pa#4"),
                              QStringLiteral("ohne#0 Linien#1 / zweite#2 Zeile#3")}));
    } else {
        std::cout << "python3-docx is not installed: the merged cells are not read back independently\n";
    }
    const QJsonObject json = fs::test::pandocJson(QStringLiteral("docx"), path);
    if (!json.isEmpty()) {
        EXPECT_EQ(fs::test::pandocTables(json),
            QStringList({QStringLiteral("[Kopf →2] [Einheit] / [Druck] [250] [Pa ↓2] / [Drehzahl] [1400]"),
                QStringLiteral("[ohne] [Linien] / [zweite] [Zeile]")}));
    } else {
        std::cout << "pandoc is not installed: the merged cells are not read by pandoc\n";
    }
}

} // namespace
