// The DOCX writer: a QTextDocument's paragraphs, runs, pictures and tables written as the XML parts
// of a Word package, its default fonts taken from the document, and the package saved safely.
#include "platform/richtext/DocxWriter.h"

#include "platform/core/SafeFile.h"
#include "platform/core/TextChars.h"

#include "platform/richtext/DocxZip.h"
#include "platform/richtext/RichTextUnits.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace fs::richtext {

namespace {

// Namespace URIs, all declared once on the w:document root in build; writePicture declares the a
// and pic prefixes again on its own elements.
constexpr const char* kNsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// Relationship types of the document part's relationships file: one styles relationship and one
// image relationship per stored picture.
constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

// A4 portrait with 2 cm margins, in twips.
constexpr int kPageWidth = 11906;
// 11906 × 16838 twips is 210 × 297 mm, at 567 twips per centimetre.
constexpr int kPageHeight = 16838;
// 2 cm at 567 twips per centimetre; the same value is written for all four page margins in build.
constexpr int kPageMargin = 1134;
// 11906 − 2 × 1134 = 9638 twips, shared out evenly among table columns that have no fixed width.
constexpr int kTextWidth = kPageWidth - 2 * kPageMargin;

// Rounds to the nearest integer, halves away from zero, so 2.5 gives "3" and −2.5 gives "-3".
// Every twip, EMU and half-point value goes through it.
std::string num(double v)
{
    return std::to_string(std::lround(v));
}

/// UTF-8 of a text for the XML parts, without the characters XML forbids.
std::string utf8(const QString& s)
{
    // Every piece of document text reaches the XML through here, so no part ever holds a character
    // XML 1.0 forbids.
    return fs::withoutForbiddenChars(s).toStdString();
}

std::string colourHex(const QColor& c)
{
    // QColor::name() gives "#rrggbb"; dropping the '#' and uppercasing turns red into "FF0000",
    // the form w:color and w:fill take.
    return utf8(c.name().mid(1).toUpper());
}

// One stored image part: relId ties each a:blip to its entry in word/_rels/document.xml.rels, and
// target is the path relative to the word folder.
struct Picture {
    std::string relId;
    std::string target;
    // Read from the encoded bytes' header; it can be invalid, and writePicture then falls back to
    // 100 × 100.
    QSize pixels; ///< the picture's own size
};

// Builds every package part in memory. build must run before parts is read, and picture parts are
// added to parts while the body is written.
class Writer {
public:
    explicit Writer(const QTextDocument& doc)
        : doc_(doc)
    {
    }

    bool build(QString* error);
    // Image parts collect here during writing; after build it holds the fixed XML parts first,
    // then the images in order of first use.
    std::vector<DocxPart> parts;

private:
    void writeFrameContent(pugi::xml_node parent, QTextFrame::iterator it);
    void writeParagraph(pugi::xml_node parent, const QTextBlock& block);
    void writeTable(pugi::xml_node parent, QTextTable* table);
    void writeRuns(pugi::xml_node p, const QTextFragment& fragment);
    void writeRunProperties(pugi::xml_node r, const QTextCharFormat& f);
    void writePicture(pugi::xml_node p, const QTextImageFormat& f);
    const Picture* picture(const QString& name);

    void findDefaults();

    const QTextDocument& doc_;
    // Empty when most text names no family. Runs are then compared with the empty name, and the
    // styles part writes Arial.
    QString defaultFamily_;        ///< the family of most of the text, written once in the styles
    double defaultPoints_ = kDefaultFontPoints;
    // Keyed by the image resource name, so a picture used many times is stored once and every use
    // shares one relationship.
    QHash<QString, Picture> pictures_;
    // Filled in the same order as parts receives the images, and turned into relationships in
    // build.
    std::vector<std::pair<std::string, std::string>> imageRels_; // id, target
    // Set when an image part of that kind is stored; build then adds its Default content type to
    // [Content_Types].xml.
    bool hasPng_ = false;
    bool hasJpeg_ = false;
    // Incremented before each use, so drawing ids start at 1 and stay unique across the whole
    // document.
    int drawingId_ = 0;
};

// Serialises a pugixml tree with a hand-written standalone declaration and CRLF. pugixml's own
// declaration is switched off so that only one appears, and format_raw adds no indentation
// whitespace.
QByteArray xmlBytes(const pugi::xml_document& doc, qsizetype expectedSize = 4096)
{
    struct Sink : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    } sink;
    // Room for the whole text at once: growing step by step copies it again and again.
    sink.bytes.reserve(expectedSize);
    sink.bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    // The name space prefixes are written as literal attributes, so the tree is saved as it
    // stands, with no namespace processing.
    doc.save(sink, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return sink.bytes;
}

// Called after the runs are written, so w:pPr is prepended: it must be the paragraph's first
// child. It is created only when some property differs from the defaults.
void writeParagraphProperties(pugi::xml_node p, const QTextBlockFormat& f)
{
    // Order of CT_PPrBase: ... tabs, ... spacing, ind, ... jc.
    pugi::xml_node ppr;
    auto props = [&]() {
        if (!ppr)
            ppr = p.prepend_child("w:pPr");
        return ppr;
    };
    const QList<QTextOption::Tab> tabs = f.tabPositions();
    if (!tabs.isEmpty()) {
        pugi::xml_node t = props().append_child("w:tabs");
        for (const QTextOption::Tab& tab : tabs) {
            const char* val = "left";
            if (tab.type == QTextOption::RightTab)
                val = "right";
            else if (tab.type == QTextOption::CenterTab)
                val = "center";
            else if (tab.type == QTextOption::DelimiterTab)
                val = "decimal";
            pugi::xml_node e = t.append_child("w:tab");
            e.append_attribute("w:val") = val;
            // Tab stops are in pixels and are converted to twips.
            e.append_attribute("w:pos") = num(tab.position * kTwipsPerPixel).c_str();
        }
    }
    const double before = f.topMargin();
    const double after = f.bottomMargin();
    const int lineType = f.lineHeightType();
    // Single line height with no space before or after writes no w:spacing at all.
    if (before > 0 || after > 0 || lineType != QTextBlockFormat::SingleHeight) {
        pugi::xml_node s = props().append_child("w:spacing");
        if (before > 0)
            s.append_attribute("w:before") = num(before * kTwipsPerPixel).c_str();
        if (after > 0)
            s.append_attribute("w:after") = num(after * kTwipsPerPixel).c_str();
        if (lineType == QTextBlockFormat::ProportionalHeight) {
            // With lineRule "auto", w:line counts 240ths of a line, so a proportional height of
            // 150% gives 150 × 240 / 100 = 360.
            s.append_attribute("w:line") = num(f.lineHeight() * 240.0 / 100.0).c_str();
            s.append_attribute("w:lineRule") = "auto";
        } else if (lineType == QTextBlockFormat::MinimumHeight) {
            s.append_attribute("w:line") = num(f.lineHeight() * kTwipsPerPixel).c_str();
            s.append_attribute("w:lineRule") = "atLeast";
        } else if (lineType == QTextBlockFormat::FixedHeight) {
            s.append_attribute("w:line") = num(f.lineHeight() * kTwipsPerPixel).c_str();
            s.append_attribute("w:lineRule") = "exact";
        }
    }
    const double left = f.leftMargin();
    const double right = f.rightMargin();
    const double first = f.textIndent();
    // Indents under half a pixel round away; a left margin of 0.3 writes no w:ind.
    if (std::abs(left) >= 0.5 || std::abs(right) >= 0.5 || std::abs(first) >= 0.5) {
        pugi::xml_node ind = props().append_child("w:ind");
        if (std::abs(left) >= 0.5)
            ind.append_attribute("w:left") = num(left * kTwipsPerPixel).c_str();
        if (std::abs(right) >= 0.5)
            ind.append_attribute("w:right") = num(right * kTwipsPerPixel).c_str();
        // A positive text indent is a first-line indent; a negative one is written as a positive
        // w:hanging, so −20 px becomes a hanging indent of 20 px in twips.
        if (first >= 0.5)
            ind.append_attribute("w:firstLine") = num(first * kTwipsPerPixel).c_str();
        else if (first <= -0.5)
            ind.append_attribute("w:hanging") = num(-first * kTwipsPerPixel).c_str();
    }
    // Only the horizontal bits count. Left alignment, and anything else unmatched, writes no w:jc,
    // which leaves Word's default.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    const char* jc = nullptr;
    if (a == Qt::AlignHCenter)
        jc = "center";
    else if (a == Qt::AlignRight)
        jc = "right";
    else if (a == Qt::AlignJustify)
        jc = "both";
    if (jc)
        props().append_child("w:jc").append_attribute("w:val") = jc;
}

} // namespace

// Must run before any text child is appended, since w:rPr has to be the first child of w:r. An
// empty w:rPr is removed again at the end.
void Writer::writeRunProperties(pugi::xml_node r, const QTextCharFormat& f)
{
    // Order of CT_RPr: rFonts, b, i, strike, color, sz, szCs, u, shd, vertAlign.
    pugi::xml_node rpr = r.append_child("w:rPr");
    const QStringList families = f.fontFamilies().toStringList();
    // A family is written only when it differs from the document default that findDefaults chose;
    // a format with no family writes none.
    if (!families.isEmpty() && families.first() != defaultFamily_) {
        const std::string family = utf8(families.first());
        pugi::xml_node fonts = rpr.append_child("w:rFonts");
        fonts.append_attribute("w:ascii") = family.c_str();
        fonts.append_attribute("w:hAnsi") = family.c_str();
        fonts.append_attribute("w:cs") = family.c_str();
    }
    // Weights from QFont::Bold (700) upward count as bold; semibold and below do not.
    if (f.fontWeight() >= QFont::Bold)
        rpr.append_child("w:b");
    if (f.fontItalic())
        rpr.append_child("w:i");
    if (f.fontStrikeOut())
        rpr.append_child("w:strike");
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        rpr.append_child("w:color").append_attribute("w:val") = colourHex(f.foreground().color()).c_str();
    // Text without a size of its own is 12 pt, as RTF has it.
    const double points =
        f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize() : kDefaultFontPoints;
    // Sizes are written in half points only when they differ from the default: 10.5 pt under a 12
    // pt default gives w:sz 21.
    if (std::abs(points - defaultPoints_) > 0.01) {
        const std::string halfPoints = num(points * 2.0);
        rpr.append_child("w:sz").append_attribute("w:val") = halfPoints.c_str();
        rpr.append_child("w:szCs").append_attribute("w:val") = halfPoints.c_str();
    }
    if (f.fontUnderline())
        rpr.append_child("w:u").append_attribute("w:val") = "single";
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        pugi::xml_node shd = rpr.append_child("w:shd");
        shd.append_attribute("w:val") = "clear";
        shd.append_attribute("w:color") = "auto";
        shd.append_attribute("w:fill") = colourHex(f.background().color()).c_str();
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        rpr.append_child("w:vertAlign").append_attribute("w:val") = "superscript";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        rpr.append_child("w:vertAlign").append_attribute("w:val") = "subscript";
    // Nothing was added, so the empty w:rPr is dropped and the run holds only text.
    if (!rpr.first_child())
        r.remove_child(rpr);
}

// Returns the cached entry for a resource name, or stores the image as a new part. It returns
// null, and stores nothing, when the resource yields no image or PNG encoding fails. The pointer
// points into the hash, so it is used before the next call inserts.
const Picture* Writer::picture(const QString& name)
{
    const auto found = pictures_.constFind(name);
    if (found != pictures_.constEnd())
        return &*found;
    const QVariant v = doc_.resource(QTextDocument::ImageResource, QUrl(name));
    QByteArray bytes;
    QByteArray ext;
    if (v.userType() == QMetaType::QByteArray) {
        // Encoded bytes kept as they are when they are PNG or JPEG.
        const QByteArray raw = v.toByteArray();
        // The PNG and JPEG file signatures: such bytes go into the package unchanged, and no
        // re-encoding takes place.
        if (raw.startsWith("\x89PNG\r\n\x1a\n")) {
            bytes = raw;
            ext = "png";
        } else if (raw.startsWith("\xff\xd8\xff")) {
            bytes = raw;
            ext = "jpeg";
        }
    }
    // Other encoded formats, QImage and QPixmap resources are decoded and written again as PNG.
    if (bytes.isEmpty()) {
        QImage image;
        if (v.userType() == QMetaType::QImage)
            image = v.value<QImage>();
        else if (v.userType() == QMetaType::QPixmap)
            image = v.value<QPixmap>().toImage();
        else if (v.userType() == QMetaType::QByteArray)
            image.loadFromData(v.toByteArray());
        if (image.isNull())
            return nullptr;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return nullptr;
        ext = "png";
    }
    QBuffer probe(&bytes);
    probe.open(QIODevice::ReadOnly);
    // Reads only the header for the size; the image is not decoded a second time.
    QImageReader reader(&probe);
    const QSize pixels = reader.size();
    (ext == "png" ? hasPng_ : hasJpeg_) = true;
    // Computed before the insert and only for stored pictures, so names run rIdImg1,
    // media/image1.png, rIdImg2 and so on, with no gaps.
    const int n = int(pictures_.size()) + 1;
    Picture p;
    p.relId = "rIdImg" + std::to_string(n);
    p.target = "media/image" + std::to_string(n) + "." + ext.toStdString();
    p.pixels = pixels;
    parts.push_back({QByteArray("word/") + QByteArray::fromStdString(p.target), bytes, false});
    imageRels_.emplace_back(p.relId, p.target);
    // QHash::insert returns an iterator to the stored copy, which is the one kept for later
    // lookups.
    return &*pictures_.insert(name, p);
}

// Writes one inline DrawingML picture as a run of its own, sized from the format or else from the
// image.
void Writer::writePicture(pugi::xml_node p, const QTextImageFormat& f)
{
    const Picture* pict = picture(f.name());
    if (!pict)
        return; // a picture without data is left out
    QSizeF size(f.width(), f.height());
    // A format with no width or no height takes the whole size from the image, so one given side
    // alone is ignored.
    if (size.width() <= 0 || size.height() <= 0)
        size = pict->pixels.isValid() ? QSizeF(pict->pixels) : QSizeF(100, 100);
    const std::string cx = num(size.width() * kEmuPerPixel);
    const std::string cy = num(size.height() * kEmuPerPixel);
    // docPr and cNvPr share this id; each drawing needs its own.
    const std::string id = std::to_string(++drawingId_);
    pugi::xml_node inl = p.append_child("w:r").append_child("w:drawing").append_child("wp:inline");
    // Zero distance between the picture and the text around it on all four sides.
    for (const char* d : {"distT", "distB", "distL", "distR"})
        inl.append_attribute(d) = "0";
    pugi::xml_node extent = inl.append_child("wp:extent");
    extent.append_attribute("cx") = cx.c_str();
    extent.append_attribute("cy") = cy.c_str();
    pugi::xml_node docPr = inl.append_child("wp:docPr");
    docPr.append_attribute("id") = id.c_str();
    docPr.append_attribute("name") = ("Picture " + id).c_str();
    pugi::xml_node graphic = inl.append_child("a:graphic");
    graphic.append_attribute("xmlns:a") = kNsA;
    pugi::xml_node data = graphic.append_child("a:graphicData");
    data.append_attribute("uri") = kNsPic;
    pugi::xml_node pic = data.append_child("pic:pic");
    pic.append_attribute("xmlns:pic") = kNsPic;
    pugi::xml_node nv = pic.append_child("pic:nvPicPr");
    pugi::xml_node cNvPr = nv.append_child("pic:cNvPr");
    cNvPr.append_attribute("id") = id.c_str();
    cNvPr.append_attribute("name") = pict->target.c_str();
    nv.append_child("pic:cNvPicPr");
    pugi::xml_node fill = pic.append_child("pic:blipFill");
    // The relationship id links this picture to its image part through the document's
    // relationships.
    fill.append_child("a:blip").append_attribute("r:embed") = pict->relId.c_str();
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node sp = pic.append_child("pic:spPr");
    pugi::xml_node xfrm = sp.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = "0";
    off.append_attribute("y") = "0";
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = cx.c_str();
    ext.append_attribute("cy") = cy.c_str();
    pugi::xml_node geom = sp.append_child("a:prstGeom");
    geom.append_attribute("prst") = "rect";
    geom.append_child("a:avLst");
}

// Writes a fragment as one run, or as drawings when it is an image. Tabs and line breaks become
// w:tab and w:br inside the same run, between w:t pieces.
void Writer::writeRuns(pugi::xml_node p, const QTextFragment& fragment)
{
    const QTextCharFormat f = fragment.charFormat();
    if (f.isImageFormat()) {
        // Each character of an image fragment is an object replacement character standing for one
        // picture, so a fragment of length 2 writes two drawings.
        for (int i = 0; i < fragment.length(); ++i)
            writePicture(p, f.toImageFormat());
        return;
    }
    pugi::xml_node r = p.append_child("w:r");
    writeRunProperties(r, f);
    const QString text = fragment.text();
    QString pending;
    auto flushText = [&]() {
        if (pending.isEmpty())
            return;
        pugi::xml_node t = r.append_child("w:t");
        // Keeps leading and trailing spaces that XML readers would otherwise strip.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(utf8(pending).c_str());
        pending.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            flushText();
            r.append_child("w:tab");
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n')) {
            flushText();
            r.append_child("w:br");
        } else if (c != QChar::ObjectReplacementCharacter && c != QLatin1Char('\r')) {
            pending += c;
        }
    }
    flushText();
}

// The runs are written before the properties, which writeParagraphProperties then prepends so that
// w:pPr still comes first.
void Writer::writeParagraph(pugi::xml_node parent, const QTextBlock& block)
{
    pugi::xml_node p = parent.append_child("w:p");
    for (auto it = block.begin(); !it.atEnd(); ++it)
        writeRuns(p, it.fragment());
    writeParagraphProperties(p, block.blockFormat());
}

namespace {

// Maps Qt border styles to w:val names. Solid, and any style not listed, becomes "single".
const char* borderValue(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double: return "double";
    case QTextFrameFormat::BorderStyle_Dotted: return "dotted";
    case QTextFrameFormat::BorderStyle_Dashed: return "dashed";
    case QTextFrameFormat::BorderStyle_DotDash: return "dotDash";
    case QTextFrameFormat::BorderStyle_DotDotDash: return "dotDotDash";
    case QTextFrameFormat::BorderStyle_Groove: return "threeDEngrave";
    case QTextFrameFormat::BorderStyle_Ridge: return "threeDEmboss";
    case QTextFrameFormat::BorderStyle_Inset: return "inset";
    case QTextFrameFormat::BorderStyle_Outset: return "outset";
    default: return "single";
    }
}

/// The lines a cell names of its own (a table read from RTF has no lines but these), as the
/// cell's borders: each side with its line, or none ("nil") where the cell has none. A grid cell
/// of a cell merged down takes the top line in its first row and the bottom line in its last.
void writeCellBorders(pugi::xml_node tcPr, const QTextTableCell& cell, int row)
{
    // A cell naming none of the four borders writes no w:tcBorders, and the table's borders apply.
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    if (!f.hasProperty(QTextFormat::TableCellTopBorder) && !f.hasProperty(QTextFormat::TableCellLeftBorder)
        && !f.hasProperty(QTextFormat::TableCellBottomBorder) && !f.hasProperty(QTextFormat::TableCellRightBorder))
        return;
    // row is the grid row being written. For a cell spanning rows 2 to 4, first holds only at row
    // 2 and last only at row 4.
    const bool first = row == cell.row();
    const bool last = row == cell.row() + cell.rowSpan() - 1;
    struct Side {
        const char* name;
        double width;
        QTextFrameFormat::BorderStyle style;
        QBrush brush;
        bool shown;
    };
    const Side sides[] = {
        {"w:top", f.topBorder(), f.topBorderStyle(), f.topBorderBrush(), first},
        {"w:left", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush(), true},
        {"w:bottom", f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush(), last},
        {"w:right", f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush(), true},
    };
    pugi::xml_node borders = tcPr.append_child("w:tcBorders");
    for (const Side& side : sides) {
        pugi::xml_node b = borders.append_child(side.name);
        // The negated comparison also treats a NaN width as no line.
        if (!side.shown || !(side.width > 0) || side.style == QTextFrameFormat::BorderStyle_None) {
            b.append_attribute("w:val") = "nil";
            continue;
        }
        // Widths in eighths of a point, from 2 to 96 as word processors take them.
        const long eighths = std::clamp(std::lround(side.width * 0.75 * 8.0), 2L, 96L);
        b.append_attribute("w:val") = borderValue(side.style);
        b.append_attribute("w:sz") = std::to_string(eighths).c_str();
        b.append_attribute("w:space") = "0";
        // A border without a brush takes the colour "auto".
        const std::string colour = side.brush.style() == Qt::NoBrush ? std::string("auto") : colourHex(side.brush.color());
        b.append_attribute("w:color") = colour.c_str();
    }
}

} // namespace

// Writes the grid and then each row. A cell spanning columns writes one w:tc with gridSpan. A cell
// spanning rows writes a w:tc in every row, with its content only in the first.
void Writer::writeTable(pugi::xml_node parent, QTextTable* table)
{
    const int rows = table->rows();
    const int columns = table->columns();
    const QTextTableFormat format = table->format();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        const bool fixed = c < constraints.size() && constraints[c].type() == QTextLength::FixedLength;
        // Fixed widths convert from pixels; any other column gets an equal share: three columns
        // give 9638 / 3 = 3212 twips each.
        widths << (fixed ? int(std::lround(constraints[c].rawValue() * kTwipsPerPixel)) : kTextWidth / columns);
    }
    pugi::xml_node tbl = parent.append_child("w:tbl");
    // Order of CT_TblPr: tblW, ..., tblBorders, ..., tblLayout.
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    pugi::xml_node tblW = tblPr.append_child("w:tblW");
    tblW.append_attribute("w:w") = "0";
    tblW.append_attribute("w:type") = "auto";
    // Any table border width above zero gives the whole table thin single lines, w:sz 4 being half
    // a point, outside and between the cells.
    if (format.border() > 0) {
        pugi::xml_node borders = tblPr.append_child("w:tblBorders");
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            pugi::xml_node b = borders.append_child(side);
            b.append_attribute("w:val") = "single";
            b.append_attribute("w:sz") = "4";
            b.append_attribute("w:space") = "0";
            b.append_attribute("w:color") = "auto";
        }
    }
    // Fixed layout makes Word use the grid widths instead of fitting the columns to their content.
    tblPr.append_child("w:tblLayout").append_attribute("w:type") = "fixed";
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (const int w : widths)
        grid.append_child("w:gridCol").append_attribute("w:w") = std::to_string(w).c_str();
    for (int r = 0; r < rows; ++r) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the spanning cell for a covered position, so its column differs from
            // c there.
            if (cell.column() != c)
                continue; // covered by a cell spanning columns from the left
            pugi::xml_node tc = tr.append_child("w:tc");
            // Order of CT_TcPr: tcW, gridSpan, vMerge.
            pugi::xml_node tcPr = tc.append_child("w:tcPr");
            int width = 0;
            // The width sums the grid columns the cell spans: a span of 2 over 3212-twip columns
            // gives 6424. The bound on columns guards against a span running past the grid.
            for (int k = c; k < c + cell.columnSpan() && k < columns; ++k)
                width += widths[k];
            pugi::xml_node tcW = tcPr.append_child("w:tcW");
            tcW.append_attribute("w:w") = std::to_string(width).c_str();
            tcW.append_attribute("w:type") = "dxa";
            if (cell.columnSpan() > 1)
                tcPr.append_child("w:gridSpan").append_attribute("w:val") = std::to_string(cell.columnSpan()).c_str();
            // The first row of a merged cell starts the merge, and the rows below continue it. A
            // cell in a single row writes no w:vMerge.
            if (cell.rowSpan() > 1 || cell.row() != r)
                tcPr.append_child("w:vMerge").append_attribute("w:val") = cell.row() == r ? "restart" : "continue";
            writeCellBorders(tcPr, cell, r);
            // Continuation rows of a merged cell get no content; the check below gives them their
            // empty paragraph.
            if (cell.row() == r)
                writeFrameContent(tc, cell.begin());
            // A cell ends with a paragraph.
            if (!tc.last_child() || std::string_view(tc.last_child().name()) != "w:p")
                tc.append_child("w:p");
        }
    }
}

// Walks a frame's children in order. Tables become w:tbl; other nested frames are flattened into
// the same parent, so their paragraphs are written as if they stood at that level.
void Writer::writeFrameContent(pugi::xml_node parent, QTextFrame::iterator it)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                writeTable(parent, table);
            else
                writeFrameContent(parent, child->begin());
        } else {
            const QTextBlock block = it.currentBlock();
            if (block.isValid())
                writeParagraph(parent, block);
        }
    }
}

void Writer::findDefaults()
{
    // The family and size that most characters have become the document defaults, so that runs
    // name only what differs (a smaller package, written faster).
    QHash<QString, qsizetype> families;
    QHash<int, qsizetype> halfPoints;
    // Counted in characters per fragment, so one long run outweighs many short ones.
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const qsizetype n = it.fragment().length();
            const QStringList fam = f.fontFamilies().toStringList();
            // Fragments with no family count under the empty name, which can win and leaves
            // defaultFamily_ empty.
            families[fam.isEmpty() ? QString() : fam.first()] += n;
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                halfPoints[int(std::lround(f.fontPointSize() * 2.0))] += n;
            else
                halfPoints[int(std::lround(kDefaultFontPoints * 2.0))] += n;
        }
    }
    qsizetype best = 0;
    for (auto it = families.cbegin(); it != families.cend(); ++it)
        if (it.value() > best || (it.value() == best && it.key() < defaultFamily_)) {
            best = it.value();
            defaultFamily_ = it.key();
        }
    best = 0;
    int bestHalf = int(kDefaultFontPoints * 2.0);
    for (auto it = halfPoints.cbegin(); it != halfPoints.cend(); ++it)
        if (it.value() > best || (it.value() == best && it.key() < bestHalf)) {
            best = it.value();
            bestHalf = it.key();
        }
    defaultPoints_ = bestHalf / 2.0;
}

// Writes the body first, since that fills imageRels_, hasPng_ and hasJpeg_ and the picture parts,
// which the content types and relationships below list. findDefaults must run before it, because
// writeRunProperties compares with the defaults. The function returns true on every path.
bool Writer::build(QString* error)
{
    findDefaults();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("w:document");
    root.append_attribute("xmlns:w") = kNsW;
    root.append_attribute("xmlns:r") = kNsR;
    root.append_attribute("xmlns:wp") = kNsWp;
    root.append_attribute("xmlns:a") = kNsA;
    root.append_attribute("xmlns:pic") = kNsPic;
    pugi::xml_node body = root.append_child("w:body");
    writeFrameContent(body, doc_.rootFrame()->begin());
    // w:sectPr is appended last, as the final child of w:body, which is where a document's last
    // section properties go: A4 with 2 cm margins.
    pugi::xml_node sect = body.append_child("w:sectPr");
    pugi::xml_node size = sect.append_child("w:pgSz");
    size.append_attribute("w:w") = std::to_string(kPageWidth).c_str();
    size.append_attribute("w:h") = std::to_string(kPageHeight).c_str();
    pugi::xml_node mar = sect.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        mar.append_attribute(side) = std::to_string(kPageMargin).c_str();
    // 709 twips is about 1.25 cm for header and footer distance.
    mar.append_attribute("w:header") = "709";
    mar.append_attribute("w:footer") = "709";
    mar.append_attribute("w:gutter") = "0";

    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    if (hasPng_)
        types += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    if (hasJpeg_)
        types += "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>";
    types += "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "<Override PartName=\"/word/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
             "</Types>";
    // The package's root relationship, pointing to the main document part.
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    pugi::xml_document rels;
    pugi::xml_node relsRoot = rels.append_child("Relationships");
    relsRoot.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
    pugi::xml_node styleRel = relsRoot.append_child("Relationship");
    styleRel.append_attribute("Id") = "rIdStyles";
    styleRel.append_attribute("Type") = kRelStyles;
    styleRel.append_attribute("Target") = "styles.xml";
    for (const auto& [id, target] : imageRels_) {
        pugi::xml_node rel = relsRoot.append_child("Relationship");
        rel.append_attribute("Id") = id.c_str();
        rel.append_attribute("Type") = kRelImage;
        rel.append_attribute("Target") = target.c_str();
    }
    // The defaults: the family and size of most of the text (runs name only what differs).
    pugi::xml_document stylesDoc;
    pugi::xml_node stylesRoot = stylesDoc.append_child("w:styles");
    stylesRoot.append_attribute("xmlns:w") = kNsW;
    pugi::xml_node defaults = stylesRoot.append_child("w:docDefaults");
    pugi::xml_node rPrDefault = defaults.append_child("w:rPrDefault").append_child("w:rPr");
    // The defaults written here are the ones runs were compared against, so a run naming no family
    // or size shows in these.
    const std::string family = defaultFamily_.isEmpty() ? std::string("Arial") : utf8(defaultFamily_);
    pugi::xml_node fonts = rPrDefault.append_child("w:rFonts");
    fonts.append_attribute("w:ascii") = family.c_str();
    fonts.append_attribute("w:hAnsi") = family.c_str();
    fonts.append_attribute("w:cs") = family.c_str();
    const std::string half = num(defaultPoints_ * 2.0);
    rPrDefault.append_child("w:sz").append_attribute("w:val") = half.c_str();
    rPrDefault.append_child("w:szCs").append_attribute("w:val") = half.c_str();
    rPrDefault.append_child("w:lang").append_attribute("w:val") = "de-DE";
    defaults.append_child("w:pPrDefault").append_child("w:pPr");
    pugi::xml_node normal = stylesRoot.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = "1";
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    const QByteArray styles = xmlBytes(stylesDoc);

    std::vector<DocxPart> all;
    all.push_back({"[Content_Types].xml", types, true});
    all.push_back({"_rels/.rels", rootRels, true});
    // The expected size reserves about 48 bytes per character to limit regrowth on large
    // documents.
    all.push_back({"word/document.xml", xmlBytes(document, 4096 + doc_.characterCount() * 48), true});
    all.push_back({"word/styles.xml", styles, true});
    all.push_back({"word/_rels/document.xml.rels", xmlBytes(rels), true});
    // The picture parts follow the five XML parts in the order they were stored.
    for (DocxPart& part : parts)
        all.push_back(std::move(part));
    parts = std::move(all);
    Q_UNUSED(error);
    return true;
}

// Empty bytes on failure, with the message left by build or zipParts.
QByteArray docxPackage(const QTextDocument& document, QString* error)
{
    Writer writer(document);
    if (!writer.build(error))
        return {};
    return zipParts(writer.parts, error);
}

bool writeDocx(const QTextDocument& document, const QString& path, QString* error)
{
    const QByteArray bytes = docxPackage(document, error);
    // Empty bytes mean the package failed, and its message is already in error; nothing is written
    // to path then.
    if (bytes.isEmpty())
        return false;
    return fs::writeFileSafely(path, bytes, error);
}

} // namespace fs::richtext
