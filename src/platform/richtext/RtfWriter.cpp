// The RTF writer: a QTextDocument's paragraphs, runs, tables and pictures written as RTF, with
// the font and colour tables collected first, and the text saved safely.
#include "platform/richtext/RtfWriter.h"

#include "platform/core/SafeFile.h"
#include "platform/metafile/Metafile.h"
#include "platform/richtext/CodePage.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RichTextUnits.h"
#include "platform/richtext/RtfReader.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace fs::richtext {

namespace {

// Text width of an A4 page with 2 cm margins in twips: the width of table columns without one.
constexpr int kTextWidthTwips = 11906 - 2 * 1134;
// A metafile's extent counts in 0.01 mm: 2540 to the inch, 96 pixels to the inch.
constexpr double kHundredthMmPerPixel = 2540.0 / 96.0;
// Picture data is written in lines of this many hex digits.
constexpr int kHexLine = 128;

/// A number for a control word: rounded, and kept within what RTF readers take, so that a length
/// far beyond any page (from a document made elsewhere) is written as the largest one instead of
/// wrapping round to a wrong or negative number.
int rtfNumber(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::round(value), double(-kMaxRtfNumber), double(kMaxRtfNumber)));
}

int twips(double pixels)
{
    return rtfNumber(pixels * kTwipsPerPixel);
}

/// A placeable Windows metafile begins with this key; the RTF \wmetafile data is the metafile
/// without that 22-byte header.
bool isPlaceableWmf(const QByteArray& b)
{
    return b.size() > 22 && b.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4));
}

/// A standard metafile header: type 1 (memory) or 2 (disk), header size 9 words.
bool isStandardWmf(const QByteArray& b)
{
    return b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc)
        : doc_(doc)
    {
    }

    QByteArray build();

private:
    void collectFormats();
    void collectFormat(const QTextCharFormat& f);
    void collectColour(const QBrush& brush);
    int fontIndex(const QTextCharFormat& f) const;
    int colourIndex(const QBrush& brush) const;

    void writeFrameContent(QTextFrame::iterator it, bool inTable);
    void writeTable(QTextTable* table);
    /// One side of a cell (word \clbrdrt ...) with its line; nothing for a side without one.
    void writeBorder(const char* word, double widthPx, QTextFrameFormat::BorderStyle style, const QBrush& brush);
    void writeParagraph(const QTextBlock& block, bool inTable, bool lastInCell);
    void writeParagraphProperties(const QTextBlockFormat& f, bool inTable);
    void writeFragment(const QTextFragment& fragment, bool inTable);
    void writeText(const QString& text);
    /// The character as a byte of code page 1252 (\'hh), or "?" (\'3f) where the code page has none.
    void writeFallback(QChar c);
    void writePicture(const QTextImageFormat& f);

    const QTextDocument& doc_;
    QByteArray out_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colours_; // the table's entries from 1 on (0 is "automatic")
    QHash<QRgb, int> colourIndex_;
};

void Writer::collectFormat(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !fontIndex_.contains(families.first())) {
        fontIndex_.insert(families.first(), int(fonts_.size()));
        fonts_ << families.first();
    }
    for (const QBrush& brush : {f.foreground(), f.background()})
        collectColour(brush);
}

void Writer::collectColour(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return;
    const QRgb rgb = brush.color().rgb();
    if (!colourIndex_.contains(rgb)) {
        colours_ << rgb;
        colourIndex_.insert(rgb, int(colours_.size()));
    }
}

void Writer::collectFormats()
{
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            collectFormat(it.fragment().charFormat());
    // The colours of the tables' lines.
    QList<QTextFrame*> frames{doc_.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        frames += frame->childFrames();
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        if (table->format().border() > 0)
            collectColour(table->format().borderBrush());
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
                for (const QBrush& brush : {f.topBorderBrush(), f.leftBorderBrush(), f.bottomBorderBrush(), f.rightBorderBrush()})
                    collectColour(brush);
            }
    }
}

int Writer::fontIndex(const QTextCharFormat& f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? -1 : fontIndex_.value(families.first(), -1);
}

int Writer::colourIndex(const QBrush& brush) const
{
    return brush.style() == Qt::NoBrush ? 0 : colourIndex_.value(brush.color().rgb(), 0);
}

void Writer::writeText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out_ += '\\';
            out_ += char(u);
        } else if (u == '\t') {
            out_ += "\\tab ";
        } else if (u == 0x2028 || u == 0x2029 || u == '\n') {
            out_ += "\\line ";
        } else if (u == QChar::ObjectReplacementCharacter || u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out_ += char(u);
        } else {
            // One UTF-16 unit per \u (a surrogate pair as two), signed as RTF counts. The one
            // character of fallback (\uc1) is for readers that do not know \u, and some that do
            // still read it: the character's byte in the declared code page 1252 where it has
            // one ("ü" is \u252\'fc), "?" (\'3f) only where it has none.
            out_ += "\\u" + QByteArray::number(int(static_cast<qint16>(u)));
            writeFallback(c);
        }
    }
}

void Writer::writeFallback(QChar c)
{
    // "?" goes as its byte too: readers that know \u (unrtf, pandoc) take a bare "?" after \uN for
    // the end of the word and skip the character after it instead, be it a space or a letter.
    const int byte = cp1252Byte(c);
    out_ += "\\'" + QByteArray::number(byte >= 0x80 ? byte : int('?'), 16);
}

void Writer::writeFragment(const QTextFragment& fragment, bool inTable)
{
    const QTextCharFormat f = fragment.charFormat();
    if (f.isImageFormat()) {
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(f.toImageFormat());
        return;
    }
    // Each run is a group of its own, so the state outside the groups is always the default
    // character format and a run needs no \plain to start from it. Outside tables \plain stays as
    // it always was; in a table cell it is left out: some readers (pandoc) reset the paragraph's
    // \intbl with it, and then read every cell as a table of its own nested in the one before.
    out_ += inTable ? "{" : "{\\plain";
    if (const int font = fontIndex(f); font >= 0)
        out_ += "\\f" + QByteArray::number(font);
    const double points =
        f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize() : kDefaultFontPoints;
    out_ += "\\fs" + QByteArray::number(rtfNumber(points * 2.0));
    if (f.fontWeight() >= QFont::Bold)
        out_ += "\\b";
    if (f.fontItalic())
        out_ += "\\i";
    if (f.fontUnderline())
        out_ += "\\ul";
    if (f.fontStrikeOut())
        out_ += "\\strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out_ += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out_ += "\\sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        if (const int c = colourIndex(f.foreground()); c > 0)
            out_ += "\\cf" + QByteArray::number(c);
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        if (const int c = colourIndex(f.background()); c > 0)
            out_ += "\\chcbpat" + QByteArray::number(c) + "\\cb" + QByteArray::number(c);
    out_ += ' ';
    writeText(fragment.text());
    out_ += '}';
}

void Writer::writePicture(const QTextImageFormat& f)
{
    const QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray bytes;
    const char* kind = nullptr;
    bool metafile = true;
    QSize pixels;
    // A metafile keeps its records: the one a picture was drawn from (read from RTF, the document
    // holds the drawing), or the document's own bytes. Any other picture is written as the HTML
    // writer takes it: PNG and JPEG bytes as they are, everything else encoded as PNG.
    const QByteArray drawnFrom = f.property(kRtfMetafileProperty).toByteArray();
    const QByteArray raw = !drawnFrom.isEmpty() ? drawnFrom
        : v.userType() == QMetaType::QByteArray ? v.toByteArray()
                                                : QByteArray();
    if (isPlaceableWmf(raw)) {
        bytes = raw.mid(22);
        kind = "\\wmetafile8";
    } else if (isStandardWmf(raw)) {
        bytes = raw;
        kind = "\\wmetafile8";
    } else if (fs::metafile::kindOf(raw) == fs::metafile::Kind::Emf) {
        bytes = raw;
        kind = "\\emfblip";
    } else {
        metafile = false;
        QByteArray format;
        bytes = pictureBytes(doc_, f.name(), &format);
        if (bytes.isEmpty())
            return; // a picture without data is left out
        kind = format == "jpeg" ? "\\jpegblip" : "\\pngblip";
        QBuffer probe(&bytes);
        probe.open(QIODevice::ReadOnly);
        pixels = QImageReader(&probe).size();
    }
    QSizeF size(f.width(), f.height());
    if (size.width() <= 0 || size.height() <= 0)
        size = pixels.isValid() ? QSizeF(pixels) : QSizeF(100, 100);
    // \picw and \pich: a bitmap's pixels (the shown size where its own are not known); a
    // metafile's extent in 0.01 mm (the shown size), which frames a WMF that sets no window of its own.
    const double extentScale = metafile ? kHundredthMmPerPixel : 1.0;
    const QSize extent = !metafile && pixels.isValid()
        ? pixels
        : QSize(rtfNumber(size.width() * extentScale), rtfNumber(size.height() * extentScale));
    out_ += "{\\pict";
    out_ += kind;
    if (kind[1] == 'w')
        out_ += "\\picbmp0";
    out_ += "\\picw" + QByteArray::number(extent.width()) + "\\pich" + QByteArray::number(extent.height());
    out_ += "\\picwgoal" + QByteArray::number(twips(size.width())) + "\\pichgoal"
        + QByteArray::number(twips(size.height())) + "\r\n";
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += kHexLine) {
        out_ += hex.mid(i, kHexLine);
        out_ += "\r\n";
    }
    out_ += '}';
}

void Writer::writeParagraphProperties(const QTextBlockFormat& f, bool inTable)
{
    out_ += "\\pard";
    if (inTable)
        out_ += "\\intbl";
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a == Qt::AlignHCenter)
        out_ += "\\qc";
    else if (a == Qt::AlignRight)
        out_ += "\\qr";
    else if (a == Qt::AlignJustify)
        out_ += "\\qj";
    auto length = [&](const char* word, double pixels) {
        if (const int tw = twips(pixels); tw != 0)
            out_ += QByteArray(word) + QByteArray::number(tw);
    };
    length("\\li", f.leftMargin());
    length("\\ri", f.rightMargin());
    length("\\fi", f.textIndent());
    length("\\sb", f.topMargin());
    length("\\sa", f.bottomMargin());
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        out_ += "\\sl" + QByteArray::number(rtfNumber(f.lineHeight() * 240.0 / 100.0)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        out_ += "\\sl" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        out_ += "\\sl" + QByteArray::number(-twips(f.lineHeight())) + "\\slmult0";
        break;
    default: break;
    }
    for (const QTextOption::Tab& tab : f.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            out_ += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            out_ += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            out_ += "\\tqdec";
        out_ += "\\tx" + QByteArray::number(twips(tab.position));
    }
    out_ += ' ';
}

void Writer::writeParagraph(const QTextBlock& block, bool inTable, bool lastInCell)
{
    writeParagraphProperties(block.blockFormat(), inTable);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        writeFragment(it.fragment(), inTable);
    if (lastInCell)
        out_ += "\\cell\r\n";
    else if (block.next().isValid() || inTable)
        out_ += "\\par\r\n"; // the last paragraph of the document needs no mark
}

void Writer::writeBorder(const char* word, double widthPx, QTextFrameFormat::BorderStyle style, const QBrush& brush)
{
    if (!(widthPx > 0) || style == QTextFrameFormat::BorderStyle_None)
        return;
    // \brdrw goes up to 75 twips: a wider single line is written as a thick one (\brdrth, twice
    // its \brdrw).
    int tw = std::max(twips(widthPx), 1);
    out_ += word;
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double: out_ += "\\brdrdb"; break;
    case QTextFrameFormat::BorderStyle_Dotted: out_ += "\\brdrdot"; break;
    case QTextFrameFormat::BorderStyle_Dashed:
    case QTextFrameFormat::BorderStyle_DotDash:
    case QTextFrameFormat::BorderStyle_DotDotDash: out_ += "\\brdrdash"; break;
    default:
        if (tw > 75) {
            out_ += "\\brdrth";
            tw = (tw + 1) / 2;
        } else {
            out_ += "\\brdrs";
        }
        break;
    }
    out_ += "\\brdrw" + QByteArray::number(std::min(tw, 75));
    if (brush.style() != Qt::NoBrush)
        if (const int c = colourIndex(brush); c > 0)
            out_ += "\\brdrcf" + QByteArray::number(c);
}

void Writer::writeTable(QTextTable* table)
{
    const int rows = table->rows();
    const int columns = table->columns();
    const QTextTableFormat format = table->format();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    // The boundaries add up in 64 bits: columns of a document made elsewhere may together reach
    // beyond the numbers RTF takes.
    QList<int> rights;
    qint64 right = 0;
    for (int c = 0; c < columns; ++c) {
        const bool fixed = c < constraints.size() && constraints[c].type() == QTextLength::FixedLength;
        right += fixed ? twips(constraints[c].rawValue()) : kTextWidthTwips / columns;
        rights << int(std::clamp<qint64>(right, -kMaxRtfNumber, kMaxRtfNumber));
    }
    // The table's own lines (a table built with a border, not read from RTF) go round every cell
    // that names no line of its own.
    const double tableBorder = format.border();
    for (int r = 0; r < rows; ++r) {
        out_ += "\\trowd\\trgaph30";
        for (int c = 0; c < columns; ++c) {
            // A cell merged across or down is written as the cells of the grid it covers: the
            // first marked as the start (\clmgf, \clvmgf), the others as merged into it (\clmrg,
            // \clvmrg). Each grid cell takes the merged cell's lines on the sides it shares with it.
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r)
                out_ += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                out_ += "\\clvmgf";
            if (cell.column() != c)
                out_ += "\\clmrg";
            else if (cell.columnSpan() > 1)
                out_ += "\\clmgf";
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            const bool own = f.hasProperty(QTextFormat::TableCellTopBorder) || f.hasProperty(QTextFormat::TableCellLeftBorder)
                || f.hasProperty(QTextFormat::TableCellBottomBorder) || f.hasProperty(QTextFormat::TableCellRightBorder);
            auto side = [&](bool outer, const char* word, double width, QTextFrameFormat::BorderStyle style,
                            const QBrush& brush) {
                if (!outer)
                    return;
                if (own)
                    writeBorder(word, width, style, brush);
                else
                    writeBorder(word, tableBorder, QTextFrameFormat::BorderStyle_Solid, format.borderBrush());
            };
            side(r == cell.row(), "\\clbrdrt", f.topBorder(), f.topBorderStyle(), f.topBorderBrush());
            side(c == cell.column(), "\\clbrdrl", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush());
            side(r == cell.row() + cell.rowSpan() - 1, "\\clbrdrb", f.bottomBorder(), f.bottomBorderStyle(),
                f.bottomBorderBrush());
            side(c == cell.column() + cell.columnSpan() - 1, "\\clbrdrr", f.rightBorder(), f.rightBorderStyle(),
                f.rightBorderBrush());
            out_ += "\\cellx" + QByteArray::number(rights[c]);
        }
        out_ += "\r\n";
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // Covered by a merged cell: an empty cell keeps the grid.
                out_ += "\\pard\\intbl\\cell\r\n";
                continue;
            }
            QList<QTextBlock> blocks;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid()
                 && b.position() <= cell.lastCursorPosition().position();
                 b = b.next())
                blocks << b;
            if (blocks.isEmpty()) {
                out_ += "\\pard\\intbl\\cell\r\n";
                continue;
            }
            for (qsizetype i = 0; i < blocks.size(); ++i)
                writeParagraph(blocks[i], true, i + 1 == blocks.size());
        }
        out_ += "\\row\r\n";
    }
    out_ += "\\pard\r\n";
}

void Writer::writeFrameContent(QTextFrame::iterator it, bool inTable)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                writeTable(table);
            else
                writeFrameContent(child->begin(), inTable);
        } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
            writeParagraph(block, inTable, false);
        }
    }
}

QByteArray Writer::build()
{
    collectFormats();
    out_.reserve(1024 + doc_.characterCount() * 4);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\uc1";
    if (!fonts_.isEmpty()) {
        out_ += "{\\fonttbl";
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            out_ += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            QString name = fonts_[i];
            name.replace(QLatin1Char(';'), QLatin1Char(' '));
            // Font names are read in Windows-1252: other characters become "?".
            for (const QChar c : name) {
                const char16_t u = c.unicode();
                if (u == '\\' || u == '{' || u == '}')
                    out_ += QByteArray("\\") + char(u);
                else if (u >= 0x20 && u < 0x80)
                    out_ += char(u);
                else
                    writeFallback(c);
            }
            out_ += ";}";
        }
        out_ += "}\r\n";
    }
    if (!colours_.isEmpty()) {
        out_ += "{\\colortbl;";
        for (const QRgb c : colours_)
            out_ += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                + QByteArray::number(qBlue(c)) + ';';
        out_ += "}\r\n";
    }
    writeFrameContent(doc_.rootFrame()->begin(), false);
    out_ += "}\r\n";
    return out_;
}

} // namespace

QByteArray rtfText(const QTextDocument& document)
{
    return Writer(document).build();
}

bool writeRtf(const QTextDocument& document, const QString& path, QString* error)
{
    const QByteArray bytes = rtfText(document);
    // Written through the safe write: a failure keeps any earlier file and says why in German.
    return fs::writeFileSafely(path, bytes, error);
}

} // namespace fs::richtext
