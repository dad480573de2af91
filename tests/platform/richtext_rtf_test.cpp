// The RTF reader against small RTF texts whose documents were written by hand from the RTF rules.
#include "RichTextDescribe.h"

#include "platform/richtext/RtfReader.h"

#include "support/MetafileBuilders.h"
#include "support/ResidentMemory.h"
#include "support/RtfTables.h"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

using fs::richtext::readRtf;
using fs::richtext::RtfReadInfo;
using fs::richtext::testing::describe;

// One case in the table: the RTF bytes and the describe() text of the document it must give. The
// name also becomes the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct RtfCase {
    const char* name;
    const char* rtf;
    const char* expected; ///< describe() of the document, UTF-8
};

// Parameterised over RtfCase; each case reads into a fresh document.
class RtfRead : public ::testing::TestWithParam<RtfCase> {};

// A read that fails stops the case and prints the reader's error; otherwise describe() must match,
// and the RTF is printed beside any mismatch.
TEST_P(RtfRead, GivesTheHandWrittenDocument)
{
    const RtfCase& c = GetParam();
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(readRtf(QByteArray(c.rtf), doc, &error)) << error.toStdString();
    EXPECT_EQ(describe(doc).toStdString(), std::string(c.expected)) << c.rtf;
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfRead, ::testing::Values(
    // Groups and character formatting
    RtfCase{"plain_text", R"({\rtf1\ansi Hello World\par})", "[Hello World]"},
    RtfCase{"nested_groups", R"({\rtf1 a{\b b{\i c}d}e})", "[a][b|b][c|b,i][d|b][e]"},
    RtfCase{"plain_resets", R"({\rtf1\b\i x\plain y})", "[x|b,i][y]"},
    RtfCase{"bold_zero_ends_bold", R"({\rtf1\b x\b0 y})", "[x|b][y]"},
    RtfCase{"underline_strike", R"({\rtf1\ul u\ulnone n\strike s\strike0\uldb d})", "[u|u][n][s|s][d|u]"},
    RtfCase{"size_in_half_points", R"({\rtf1\fs20 ten{\fs33 half}})", "[ten|10pt][half|16.5pt]"},
    RtfCase{"super_and_subscript", R"({\rtf1 m{\super 3} H{\sub 2}O})", "[m][3|sup][ H][2|sub][O]"},
    RtfCase{"font_table", R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}a\f1 b\plain c})",
        "[a|font=Arial][b|font=Times New Roman][c|font=Arial]"},
    // "x" in the Symbol font is a xi, shown in the text's own font.
    RtfCase{"font_table_without_groups", R"({\rtf1{\fonttbl\f0\fnil Courier;\f3\fnil Symbol;}\f3 x})", "[ξ]"},
    RtfCase{"colour_table", R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}a\cf1 r\cf2\cb1 x\cf0 y})",
        "[a][r|fg=#ff0000][x|fg=#0000ff,bg=#ff0000][y|bg=#ff0000]"},
    RtfCase{"colour_beyond_table_is_automatic", R"({\rtf1{\colortbl;\red1\green2\blue3;}\cf7 x})", "[x]"},
    // Paragraphs
    RtfCase{"two_paragraphs", R"({\rtf1 one\par two\par})", "[one] / [two]"},
    RtfCase{"last_paragraph_without_par", R"({\rtf1 one\par two})", "[one] / [two]"},
    RtfCase{"empty_paragraph_between", R"({\rtf1 one\par\par two})", "[one] / () / [two]"},
    RtfCase{"line_and_tab", R"({\rtf1 a\line b\tab c})", "[a↵b→c]"},
    RtfCase{"alignments", R"({\rtf1\qc c\par\pard\qr r\par\pard\qj j\par\pard l})", "<c>[c] / <r>[r] / <j>[j] / [l]"},
    RtfCase{"alignment_set_late_in_paragraph", R"({\rtf1 x\qc\par y})", "<c>[x] / <c>[y]"},
    RtfCase{"pard_ends_inherited_alignment", R"({\rtf1\qc x\par\pard y})", "<c>[x] / [y]"},
    RtfCase{"paragraph_alignment_scoped_by_group", R"({\rtf1{\qr x\par}y})", "<r>[x] / [y]"},
    // Code pages
    RtfCase{"cp1252_default", R"({\rtf1\ansi gr\'fc\'df \'80 \'b3})", "[grüß € ³]"},
    RtfCase{"cp1251_declared", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", "[Аб]"},
    RtfCase{"font_charset_greek", R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset161 Arial Greek;}}\f1 \'e7\f0 \'e7})",
        "[η|font=Arial Greek][ç|font=Arial]"},
    RtfCase{"literal_8bit_byte", "{\\rtf1 \xe4}", "[ä]"},
    // The Symbol font: its positions are the glyphs of the font's own encoding (Greek letters on
    // the Latin ones, signs in the upper half, the bullet at 0xB7), whatever \fcharset says.
    RtfCase{"symbol_font_list_bullet",
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fnil\fcharset2 Symbol;}}\f0{\pntext\f1\'b7\tab}Punkt})", "[•→][Punkt|font=Arial]"},
    RtfCase{"symbol_font_greek_letters", R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Symbol;}}\f1 abgDWm\f0 a})",
        "[αβγΔΩμ][a|font=Arial]"},
    RtfCase{"symbol_font_signs", R"({\rtf1{\fonttbl{\f1\fcharset2 symbol;}}\f1 \'a3\'b3\'b1\'b0\'d6\'a5\'ae\'b4})",
        "[≤≥±°√∞→×]"},
    RtfCase{"symbol_font_literal_upper_byte", "{\\rtf1{\\fonttbl{\\f1 Symbol;}}\\f1 \xb7}", "[•]"},
    // Word writes a Symbol character as its private-use code U+F000 + position.
    RtfCase{"symbol_font_private_use_code", R"({\rtf1{\fonttbl{\f1 Symbol;}}\f1\u61623\'b7\u-3913?})", "[••]"},
    RtfCase{"private_use_code_outside_symbol_font", R"({\rtf1{\fonttbl{\f1 Symbol;}}\u61623?})", "[\uF0B7]"},
    RtfCase{"other_symbol_charset_font_not_mapped", R"({\rtf1{\fonttbl{\f2\fcharset2 Wingdings;}}\f2 \'b7a})",
        "[·a|font=Wingdings]"},
    // Unicode and its fallback
    RtfCase{"unicode_with_fallback", R"({\rtf1 a\u8804?b})", "[a≤b]"},
    RtfCase{"uc2_skips_two", R"({\rtf1\uc2 \u951 eta})", "[ηa]"},
    RtfCase{"uc0_skips_none", R"({\rtf1\uc0 \u179 x})", "[³x]"},
    RtfCase{"hex_fallback_counts_one", R"({\rtf1 \u228\'e4x})", "[äx]"},
    RtfCase{"fallback_ends_with_group", R"({\rtf1\uc3 {\u8364}abc})", "[€abc]"},
    RtfCase{"surrogate_pair_negative", R"({\rtf1 \u-10179?\u-8704?})", "[😀]"},
    // Destinations and symbols
    RtfCase{"unknown_destination_skipped", R"({\rtf1 a{\*\unknowndest secret{nested}}b})", "[ab]"},
    RtfCase{"info_and_stylesheet_skipped", R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}a{\*\generator x;}b})", "[ab]"},
    RtfCase{"unknown_word_ignored", R"({\rtf1 a\foo12 b})", "[ab]"},
    RtfCase{"field_result_read", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "[link]"},
    RtfCase{"escaped_braces", R"({\rtf1 \{a\}\\})", "[{a}\\]"},
    RtfCase{"special_characters", R"({\rtf1 a\~b\emdash c\endash\bullet\ldblquote q\rdblquote})", "[a\u00A0b—c–•“q”]"},
    RtfCase{"list_text_is_literal", R"({\rtf1{\pntext\'b7\tab}item})", "[·→item]"},
    RtfCase{"bin_skipped_in_destination", R"({\rtf1 a{\*\blob\bin3 }}}}b})", "[ab]"},
    // Damage
    RtfCase{"missing_closing_braces", R"({\rtf1 a{\b b)", "[a][b|b]"},
    RtfCase{"text_after_outer_group_ignored", R"({\rtf1 a}garbage)", "[a]"},
    RtfCase{"broken_hex_escape", R"({\rtf1 a\'zb})", "[azb]"},
    RtfCase{"huge_parameters_clamped", R"({\rtf1\fs99999999999999 x\uc99999999999 \u8805 yz})", "[x≥|1638pt]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refused text starts from a document holding "old content", so the isEmpty() check shows
// that a failed read clears the document instead of leaving it as it was.
TEST(RtfReadErrors, RefusedTextsGiveAnErrorAndAnEmptyDocument)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        const char* errorPart;
    };
    // The 300 braces are never closed, but missing closing braces on their own are accepted, so
    // this text is refused for its depth alone.
    const QByteArray deep = "{\\rtf1 x" + QByteArray(300, '{') + "y";
    // too_long is "{\rtf1 " plus kMaxRtfBytes letters, so it goes past the limit by exactly its
    // seven-byte prefix.
    const Case cases[] = {
        {"plain_text", "just text", "not an RTF text"},
        {"too_deep", deep, "nested deeper than 256"},
        {"too_long", QByteArray("{\\rtf1 ") + QByteArray(fs::richtext::kMaxRtfBytes, 'a'), "longer than the limit"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old content"));
        QString error;
        EXPECT_FALSE(readRtf(c.rtf, doc, &error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(doc.isEmpty()) << c.name;
    }
    // Blank input is an empty text, not an error.
    QTextDocument doc;
    // Preset, so that the check below sees a successful read clear the error string.
    QString error = QStringLiteral("unset");
    EXPECT_TRUE(readRtf(QByteArray(" \r\n"), doc, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(doc.isEmpty());
    // Nesting just below the limit is read.
    const QByteArray deepOk = "{\\rtf1 " + QByteArray(254, '{') + "x" + QByteArray(254, '}') + "}";
    EXPECT_TRUE(readRtf(deepOk, doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
}

// The QString overload takes "≤" and "ä" as the characters they are, while the escape \'e4 still
// goes through the default code page, so both spellings give "ä".
TEST(RtfReadString, CharactersOfAStringAreTakenAsTheyStand)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QStringLiteral(u"{\\rtf1 ≤ ä \\'e4}"), doc));
    EXPECT_EQ(describe(doc), QStringLiteral(u"[≤ ä ä]"));
}

TEST(RtfReadParagraphs, IndentsSpacingAndTabsInPixels)
{
    // 15 twips are one pixel at 96 dpi.
    QTextDocument doc;
    // Traced: \li720 is 48 px, \ri360 24, \fi-360 -24, \sb120 8, \sa240 16, \tx1440 96; \tqr marks
    // the following \tx4320 (288 px) as a right tab; \sl360 with \slmult1 is 360/240 of single
    // spacing. In the second paragraph \pard drops the indents and tabs, and a negative \sl fixes
    // the height at 240 twips, 16 px; in the third a positive \sl without \slmult sets a minimum
    // of 300 twips, 20 px.
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1\li720\ri360\fi-360\sb120\sa240\tx1440\tqr\tx4320\sl360\slmult1 x\par)"
                                   R"(\pard\sl-240 y\par\pard\sl300 z})"),
        doc));
    ASSERT_EQ(doc.blockCount(), 3);
    const QTextBlockFormat f = doc.begin().blockFormat();
    EXPECT_DOUBLE_EQ(f.leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(f.rightMargin(), 24.0);
    EXPECT_DOUBLE_EQ(f.textIndent(), -24.0);
    EXPECT_DOUBLE_EQ(f.topMargin(), 8.0);
    EXPECT_DOUBLE_EQ(f.bottomMargin(), 16.0);
    ASSERT_EQ(f.tabPositions().size(), 2);
    EXPECT_DOUBLE_EQ(f.tabPositions()[0].position, 96.0);
    EXPECT_EQ(f.tabPositions()[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(f.tabPositions()[1].position, 288.0);
    EXPECT_EQ(f.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_EQ(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_DOUBLE_EQ(f.lineHeight(), 150.0); // 360/240 lines
    const QTextBlockFormat g = doc.begin().next().blockFormat();
    EXPECT_DOUBLE_EQ(g.leftMargin(), 0.0);
    EXPECT_TRUE(g.tabPositions().isEmpty());
    EXPECT_EQ(g.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_DOUBLE_EQ(g.lineHeight(), 16.0);
    const QTextBlockFormat h = doc.lastBlock().blockFormat();
    EXPECT_EQ(h.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
    EXPECT_DOUBLE_EQ(h.lineHeight(), 20.0);
}

// Encodes the picture in the given format and returns its bytes as hex digits, ready to stand in a
// \pict group.
QByteArray imageHex(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toHex();
}

TEST(RtfReadPictures, PngAndJpegReadOthersSkipped)
{
    QImage red(2, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The JPEG is wrapped in a \*\shppict group and has a line break between \jpegblip and its hex
    // digits, yet it is expected to be read; the \nonshppict copy that follows is passed over
    // without being counted.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picw2\\pich1\\picwgoal300\\pichgoal150 " + imageHex(red, "PNG")
        + "}b{\\*\\shppict{\\pict\\jpegblip\r\n" + imageHex(blue, "JPEG") + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
        + "{\\pict\\emfblip 0102}{\\pict\\pngblip 00ff}c}";
    QTextDocument doc;
    RtfReadInfo info;
    // The error pointer is null here, and the read still succeeds and fills info with the counts
    // of read and skipped pictures.
    ASSERT_TRUE(readRtf(rtf, doc, nullptr, &info));
    // The goal size 300 x 150 twips is 20 x 10 pixels; without a goal the picture keeps its pixels.
    EXPECT_EQ(describe(doc), QStringLiteral("[a][img 20x10][b][img 4x3][c]"));
    EXPECT_EQ(info.pictures, 2);
    EXPECT_EQ(info.picturesSkipped, 2); // the EMF and the broken PNG; the non-shape fallback is no picture
    QList<QTextImageFormat> images;
    // Walks the fragments of the first and only paragraph in order, so images[0] is the PNG and
    // images[1] the JPEG.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    ASSERT_EQ(images.size(), 2);
    // The resources hold the encoded bytes as they stood in the text.
    const QVariant firstData = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name()));
    // The resource holds the encoded PNG as a QByteArray rather than a decoded QImage.
    ASSERT_EQ(firstData.userType(), QMetaType::QByteArray);
    QImage first;
    ASSERT_TRUE(first.loadFromData(firstData.toByteArray(), "PNG"));
    ASSERT_EQ(first.size(), QSize(2, 1));
    EXPECT_EQ(first.pixelColor(1, 0), QColor(Qt::red));
    QImage second;
    ASSERT_TRUE(second.loadFromData(doc.resource(QTextDocument::ImageResource, QUrl(images[1].name())).toByteArray(), "JPEG"));
    EXPECT_EQ(second.size(), QSize(4, 3));
    // Each picture gets its own resource name; with equal names, one resource would stand for
    // both.
    EXPECT_NE(images[0].name(), images[1].name());
}

TEST(RtfReadPictures, APngWhoseChunkReachesPastItIsSkipped)
{
    // A chunk after the pixels that names 1.7 GB but holds 4 bytes: reading the header, libpng
    // would take that much memory first.
    QImage red(2, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray png = QByteArray::fromHex(imageHex(red, "PNG"));
    // The last 12 bytes are the IEND chunk (length, type and CRC, with no data); the bad tEXt
    // chunk, big-endian length 0x65000000 but only "abcd" after it, goes in just before them.
    const QByteArray damaged = png.left(png.size() - 12) + QByteArray::fromHex("65000000") + "tEXt" + "abcd" + png.right(12);
    // The same chunk before the pixels, where the header read meets it.
    const qsizetype afterHeader = 8 + 25;
    // afterHeader is the 8-byte PNG signature plus the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC), so this copy carries the bad chunk ahead of the pixel data.
    const QByteArray early = png.left(afterHeader) + QByteArray::fromHex("65000000") + "tEXt" + "abcd" + png.mid(afterHeader);
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip " + damaged.toHex() + "}b{\\pict\\pngblip " + early.toHex()
                           + "}c{\\pict\\pngblip " + png.toHex() + "}d}";
    QTextDocument doc;
    RtfReadInfo info;
    // Resident memory is measured before the read and at its peak during it; the growth must stay
    // under 64 MiB, far below what the chunk's stated length would take.
    const qint64 before = fs::test::residentBytes();
    const qint64 peak = fs::test::peakResidentWhile([&] { ASSERT_TRUE(readRtf(rtf, doc, nullptr, &info)); });
    EXPECT_LT(peak - before, qint64(64) << 20);
    // Both damaged PNGs are skipped and leave nothing, so "a", "b" and "c" run together; only the
    // intact copy is shown.
    EXPECT_EQ(describe(doc), QStringLiteral("[abc][img 2x1][d]"));
    EXPECT_EQ(info.pictures, 1);
    EXPECT_EQ(info.picturesSkipped, 2);
}

TEST(RtfReadPictures, MetafilesAreDrawnAndKept)
{
    // A WMF as RTF holds it (no placeable header): the red rectangle with its black outline.
    const QByteArray wmf = fs::test::wmfRedRectangle(false);
    // An EMF with a red rectangle from (10, 10) to (60, 40) on 100 x 50 pixels.
    QByteArray records;
    records += fs::test::emfRecord(39, fs::test::LeBytes().u32(2).u32(0).u32(0x000000FF).u32(0).bytes);
    records += fs::test::emfRecord(37, fs::test::LeBytes().u32(2).bytes);
    records += fs::test::emfRecord(43, fs::test::LeBytes().i32(10).i32(10).i32(60).i32(40).bytes);
    const QByteArray emf = fs::test::emfFile(records, 100, 50, 3);
    // The goal 1500 x 750 twips is 100 x 50 pixels; without a goal, the metafile's extent of
    // 5292 x 2646 hundredths of a millimetre is 200 x 100 pixels at 96 dpi. A metafile cut before
    // its end record is skipped.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\wmetafile8\\picw5292\\pich2646\\picwgoal1500\\pichgoal750 " + wmf.toHex()
        + "}b{\\pict\\wmetafile8\\picw5292\\pich2646 " + wmf.toHex() + "}c{\\pict\\emfblip\\picwgoal1500\\pichgoal750 " + emf.toHex()
        + "}d{\\pict\\wmetafile8\\picwgoal1500\\pichgoal750 " + wmf.left(wmf.size() - 6).toHex() + "}e}";
    QTextDocument doc;
    RtfReadInfo info;
    ASSERT_TRUE(readRtf(rtf, doc, nullptr, &info));
    // The cut WMF leaves nothing between "d" and "e", so they form one fragment.
    EXPECT_EQ(describe(doc), QStringLiteral("[a][img 100x50][b][img 200x100][c][img 100x50][de]"));
    EXPECT_EQ(info.pictures, 3);
    // Only the cut WMF counts as skipped.
    EXPECT_EQ(info.picturesSkipped, 1);
    QList<QTextImageFormat> images;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    ASSERT_EQ(images.size(), 3);
    // Metafiles are stored already drawn, as PNG bytes under the image's name, while the metafile
    // itself is carried in the image format's properties.
    const auto drawn = [&doc](const QTextImageFormat& f) {
        QImage image;
        image.loadFromData(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).toByteArray(), "PNG");
        return image;
    };
    // Accepts colours near red as well as pure red, so the scaling of the drawing does not fail
    // the check.
    const auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    // The WMF is drawn through its window of 200 x 100 units: red in the rectangle, white right
    // of it (the window's frame in detail: RtfReadPictures.BareWmfIsFramedByItsWindowOrPicwPich).
    const QImage first = drawn(images[0]);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(isRed(first.pixel(first.width() / 2, first.height() / 2)));
    EXPECT_EQ(first.pixel(first.width() * 4 / 5, first.height() / 2), qRgb(255, 255, 255));
    // The WMF's own bytes and its kind are kept byte for byte on the image format, beside the
    // drawn PNG.
    EXPECT_EQ(images[0].property(fs::richtext::kRtfMetafileProperty).toByteArray(), wmf);
    EXPECT_EQ(images[0].property(fs::richtext::kRtfMetafileKindProperty).toString(), QStringLiteral("wmf"));
    // The EMF is drawn at its bounds: red inside the rectangle, white beside it.
    const QImage third = drawn(images[2]);
    ASSERT_FALSE(third.isNull());
    EXPECT_NEAR(third.width(), 100, 2);
    EXPECT_NEAR(third.height(), 50, 2);
    // (35, 25) is the centre of the rectangle from (10, 10) to (60, 40); x = 80 lies to its right.
    EXPECT_TRUE(isRed(third.pixel(35, 25))) << std::hex << third.pixel(35, 25);
    EXPECT_EQ(third.pixel(80, 25), qRgb(255, 255, 255));
    EXPECT_EQ(images[2].property(fs::richtext::kRtfMetafileProperty).toByteArray(), emf);
    EXPECT_EQ(images[2].property(fs::richtext::kRtfMetafileKindProperty).toString(), QStringLiteral("emf"));
}

TEST(RtfReadPictures, BareWmfIsFramedByItsWindowOrPicwPich)
{
    // A red rectangle from (20, 10) to (120, 90) in a frame of 200 x 100 units: the file's window,
    // or where it sets none, \picw and \pich of 7056 x 3528 hundredths of a millimetre (200 x 100
    // points, the player's unit for the file's). Shown 200 x 100 pixels (3000 x 1500 twips), the
    // drawing has the frame's shape, red from 10 % to 60 % of the width, white around.
    QByteArray shapes;
    shapes += fs::test::wmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}); // red brush
    shapes += fs::test::wmfRecord(0x012D, {0});
    // A rectangle record lists its corners in reverse order: bottom 90, right 120, top 10, left
    // 20.
    shapes += fs::test::wmfRecord(0x041B, {90, 120, 10, 20});
    // Three frames: the file's window with matching \picw/\pich; the same window against square
    // \picw/\pich, where the window must still win; and a file without a window, where \picw/\pich
    // set the frame.
    const struct {
        const char* name;
        QByteArray wmf;
        const char* sizes;
    } cases[] = {
        {"window", fs::test::wmfRedRectangle(false), "\\picw5292\\pich2646"},
        {"window before picw and pich", fs::test::wmfRedRectangle(false), "\\picw2000\\pich2000"},
        {"picw and pich", fs::test::wmfFile(shapes, 0, 0, false), "\\picw7056\\pich3528"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In every case the goal of 3000 x 1500 twips is 200 x 100 pixels, so only the frame
        // decides how the drawing is shaped.
        const QByteArray rtf = QByteArray("{\\rtf1{\\pict\\wmetafile8") + c.sizes + "\\picwgoal3000\\pichgoal1500 "
            + c.wmf.toHex() + "}}";
        QTextDocument doc;
        ASSERT_TRUE(readRtf(rtf, doc));
        ASSERT_EQ(describe(doc), QStringLiteral("[img 200x100]"));
        QImage drawn;
        for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                drawn.loadFromData(doc.resource(QTextDocument::ImageResource,
                    QUrl(it.fragment().charFormat().toImageFormat().name())).toByteArray(), "PNG");
        ASSERT_FALSE(drawn.isNull());
        // A width twice the height shows the 2:1 frame, not a square taken from
        // \picw2000\pich2000.
        EXPECT_NEAR(double(drawn.width()) / drawn.height(), 2.0, 0.05) << drawn.width() << "x" << drawn.height();
        // Samples the drawing at fractions of its size, so the checks hold whatever its pixel
        // size.
        const auto at = [&drawn](double x, double y) { return drawn.pixel(int(x * drawn.width()), int(y * drawn.height())); };
        // x 0.35, y 0.5 lies inside the rectangle, which covers 10 % to 60 % across and 10 % to 90
        // % down.
        EXPECT_EQ(qRed(at(0.35, 0.5)), 255);
        EXPECT_EQ(qGreen(at(0.35, 0.5)), 0);
        // 0.8 across lies right of the rectangle, and 0.04 down lies above its top at 10 %.
        EXPECT_EQ(at(0.8, 0.5), qRgb(255, 255, 255));
        EXPECT_EQ(at(0.35, 0.04), qRgb(255, 255, 255));
    }
}

TEST(RtfReadTables, RowsAndCellsBecomeAQTextTable)
{
    // Traced: "a" fills cell (0,0); b1\par b2 make two paragraphs in (0,1); the second row's bare
    // \intbl\cell leaves (1,0) empty; \pard ends the table, so "after" stands outside it.
    const QByteArray rtf = R"({\rtf1 before\par\trowd\cellx1500\cellx4500\intbl a\cell b1\par b2\cell\row)"
                           R"(\trowd\cellx1500\cellx4500\intbl\cell {\b d}\cell\row\pard after\par})";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, doc));
    // describe() lists each cell's paragraphs in order, with the empty cell as ().
    EXPECT_EQ(describe(doc), QStringLiteral("[before] / [a] / [b1] / [b2] / () / [d|b] / [after]"));
    QTextTable* table = nullptr;
    // The table is found as a child frame of the root frame.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame))
            table = t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100.0); // 1500 twips
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200.0); // 4500 - 1500 twips
    EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("b1"));
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), QString());
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("d"));
}

struct CellBoundaryCase {
    const char* name;
    const char* boundaries;     ///< the \cellx words of the row
    std::vector<double> widths; ///< the table's column widths in pixels
};

class RtfReadCellBoundaries : public ::testing::TestWithParam<CellBoundaryCase> {};

// Cell boundaries stay within 0 to 22 inches (31680 twips, the widest page); a boundary left of the
// one before it gives a column of one twip.
TEST_P(RtfReadCellBoundaries, GiveColumnWidthsWithinAPage)
{
    // Each row holds one cell with the text "x"; only the boundaries differ from case to case.
    const CellBoundaryCase& c = GetParam();
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1\\trowd" + QByteArray(c.boundaries) + "\\intbl x\\cell\\row}", doc));
    const auto frames = doc.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    ASSERT_NE(table, nullptr);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), qsizetype(c.widths.size()));
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // Every column gets a fixed width, clamped ones included.
        EXPECT_EQ(widths[i].type(), QTextLength::FixedLength) << i;
        EXPECT_DOUBLE_EQ(widths[i].rawValue(), c.widths[std::size_t(i)]) << i;
    }
}

// Traced at 15 twips a pixel: 30000 is 2000 px, and 31680 - 30000 = 1680 twips is 112 px. In
// beyond_the_widest_page, 31700 is held to 31680, giving the same 112 px, and 40000, held there
// too, adds a column of one twip, 1/15 px. In left_of_the_margin, -500 is held to 0, and the next
// column still measures its 1500 twips from 0, which is 100 px.
INSTANTIATE_TEST_SUITE_P(Rtf, RtfReadCellBoundaries, ::testing::Values(
    CellBoundaryCase{"within_a_page", "\\cellx1500\\cellx4500", {100.0, 200.0}},
    CellBoundaryCase{"left_of_the_margin", "\\cellx-500\\cellx1500", {1.0 / 15.0, 100.0}},
    CellBoundaryCase{"widest_page", "\\cellx30000\\cellx31680", {2000.0, 112.0}},
    CellBoundaryCase{"beyond_the_widest_page", "\\cellx30000\\cellx31700\\cellx40000", {2000.0, 112.0, 1.0 / 15.0}},
    CellBoundaryCase{"far_beyond_any_page", "\\cellx1111102004\\cellx2222204008", {2112.0, 1.0 / 15.0}},
    CellBoundaryCase{"largest_numbers", "\\cellx2147483647\\cellx-2147483647\\cellx99999999999", {2112.0, 1.0 / 15.0, 1.0 / 15.0}}),
    [](const ::testing::TestParamInfo<CellBoundaryCase>& i) { return std::string(i.param.name); });

TEST(RtfReadTables, ExtraCellsAddColumns)
{
    // The row defines one cell but holds three: the table grows to three columns.
    QTextDocument doc;
    // One \cellx but three \cell words: each extra cell gets a column of its own.
    ASSERT_TRUE(readRtf(QByteArray(R"({\rtf1\trowd\cellx1000\intbl x\cell y\cell z\cell\row})"), doc));
    const auto frames = doc.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    auto* table = qobject_cast<QTextTable*>(frames.first());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("z"));
}

// One table case: the rows, the describeTable() text expected, and optionally the column widths in
// twips.
struct TableCase {
    const char* name;
    const char* rtf;             ///< the rows, read inside "{\rtf1 ... }"
    const char* expected;        ///< fs::test::describeTable of the table, UTF-8
    std::vector<int> widths = {}; ///< the columns' widths in twips (empty: not checked)
};

class RtfReadTableCells : public ::testing::TestWithParam<TableCase> {};

// Cells merged across (marked \clmgf/\clmrg, or written as one cell over the boundaries of other
// rows, as word processors do) and down (\clvmgf/\clvmrg) become one cell of the QTextTable, the
// text of the cells merged away kept as paragraphs of their own; the lines are those the cells
// name, else the row's (its outer line at the table's edge, its inner line between cells).
TEST_P(RtfReadTableCells, MergedAndLinedAsTheRtfSays)
{
    // Each case's rows are wrapped in "{\rtf1 ... }" and must give exactly one table.
    const TableCase& c = GetParam();
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1 " + QByteArray(c.rtf) + "}", doc));
    const QList<QTextTable*> tables = fs::test::tablesOf(doc);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(fs::test::describeTable(*tables.first()), QString::fromUtf8(c.expected));
    if (!c.widths.empty()) {
        const QList<QTextLength> widths = tables.first()->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), qsizetype(c.widths.size()));
        // Widths are stored in pixels; multiplying by 15 gives back the case's twips.
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_DOUBLE_EQ(widths[i].rawValue() * 15.0, c.widths[std::size_t(i)]) << i;
    }
}

// Three cells with boundaries at 2000, 4000 and 6000 twips, the finer grid that most cases merge
// over.
#define ROW3 R"(\cellx2000\cellx4000\cellx6000)"
// Traced for boundaries_between_each_other: rows at 3000/6000 and at 2000/4000/6000 give the union
// 2000, 3000, 4000, 6000, so columns of 2000, 1000, 1000 and 2000 twips; "a" covers 0 to 3000, two
// columns, and "y" 2000 to 4000, also two. In lines_of_the_row, cell "a" takes the outer top and
// left lines (10), the inner horizontal line below it (20) and the inner vertical line to its
// right (30).
INSTANTIATE_TEST_SUITE_P(Rtf, RtfReadTableCells, ::testing::Values(
    TableCase{"merged_across_marked",
        R"(\trowd\clmgf\cellx2000\clmrg\cellx4000\cellx6000\intbl a\cell b\cell c\cell\row)"
        R"(\trowd)" ROW3 R"(\intbl x\cell y\cell z\cell\row)",
        "[a¶b →2] [c] / [x] [y] [z]", {2000, 2000, 2000}},
    TableCase{"merged_down",
        R"(\trowd\cellx2000\clvmgf\cellx4000\intbl a\cell b\cell\row)"
        R"(\trowd\cellx2000\clvmrg\cellx4000\intbl c\cell\cell\row)"
        R"(\trowd\cellx2000\clvmrg\cellx4000\intbl d\cell\cell\row)",
        "[a] [b ↓3] / [c] / [d]"},
    TableCase{"merged_down_and_across",
        R"(\trowd\clvmgf\clmgf\cellx2000\clvmgf\clmrg\cellx4000\cellx6000\intbl a\cell\cell b\cell\row)"
        R"(\trowd\clvmrg\clmgf\cellx2000\clvmrg\clmrg\cellx4000\cellx6000\intbl\cell\cell c\cell\row)",
        "[a →2 ↓2] [b] / [c]"},
    TableCase{"wider_cell_in_the_first_row",
        R"(\trowd\cellx4000\cellx6000\intbl Kopf\cell Einheit\cell\row)"
        R"(\trowd)" ROW3 R"(\intbl a\cell b\cell c\cell\row)",
        "[Kopf →2] [Einheit] / [a] [b] [c]", {2000, 2000, 2000}},
    TableCase{"wider_cell_in_a_later_row",
        R"(\trowd)" ROW3 R"(\intbl a\cell b\cell c\cell\row)"
        R"(\trowd\cellx2000\cellx6000\intbl x\cell y\cell\row)",
        "[a] [b] [c] / [x] [y →2]", {2000, 2000, 2000}},
    TableCase{"boundaries_between_each_other",
        R"(\trowd\cellx3000\cellx6000\intbl a\cell b\cell\row)"
        R"(\trowd)" ROW3 R"(\intbl x\cell y\cell z\cell\row)",
        "[a →2] [b →2] / [x] [y →2] [z]", {2000, 1000, 1000, 2000}},
    TableCase{"wider_cell_merged_down",
        R"(\trowd\clvmgf\cellx4000\cellx6000\intbl a\cell b\cell\row)"
        R"(\trowd\clvmrg\cellx4000\cellx6000\intbl\cell c\cell\row)"
        R"(\trowd)" ROW3 R"(\intbl x\cell y\cell z\cell\row)",
        "[a →2 ↓2] [b] / [c] / [x] [y] [z]", {2000, 2000, 2000}},
    TableCase{"cells_defined_at_the_rows_end",
        R"(\intbl a\cell b\cell\trowd\cellx1000\cellx3000\row\intbl c\cell d\cell\trowd\cellx1000\cellx3000\row)",
        "[a] [b] / [c] [d]", {1000, 2000}},
    TableCase{"merge_marks_without_a_cell_to_join",
        R"(\trowd\clmrg\clvmrg\cellx2000\clvmrg\cellx4000\intbl a\cell b\cell\row)",
        "[a] [b]"},
    TableCase{"merged_down_under_cells_of_other_widths",
        R"(\trowd\cellx2000\cellx4000\intbl a\cell b\cell\row)"
        R"(\trowd\clvmrg\cellx4000\intbl c\cell\row)",
        "[a] [b] / [c →2]"},
    TableCase{"no_lines_without_border_words", R"(\trowd\cellx2000\cellx4000\intbl a\cell b\cell\row)", "[a] [b]"},
    TableCase{"lines_of_the_row",
        R"(\trowd\trbrdrt\brdrs\brdrw10 \trbrdrl\brdrs\brdrw10 \trbrdrb\brdrs\brdrw10 \trbrdrr\brdrs\brdrw10 )"
        R"(\trbrdrh\brdrs\brdrw20 \trbrdrv\brdrs\brdrw30 \cellx2000\cellx4000\intbl a\cell b\cell\row)"
        R"(\intbl c\cell d\cell\row)",
        "[a|t10 l10 b20 r30] [b|t10 l30 b20 r10] / [c|t20 l10 b10 r30] [d|t20 l30 b10 r10]"},
    TableCase{"a_cell_without_a_line_hides_the_rows",
        R"(\trowd\trbrdrt\brdrs\brdrw10 \trbrdrb\brdrs\brdrw10 \clbrdrt\brdrnone \cellx2000\cellx4000)"
        R"(\intbl a\cell b\cell\row)",
        "[a|b10] [b|t10 b10]"},
    TableCase{"line_styles_widths_and_colours",
        R"({\colortbl;\red0\green0\blue255;}\trowd\clbrdrt\brdrdb\brdrw30 \clbrdrl\brdrdot\brdrw10 )"
        R"(\clbrdrb\brdrth\brdrw20\brdrcf1 \clbrdrr\brdrdash \cellx2000\clbrdrt\brdrhair \clbrdrb\brdrs\brdrw900 )"
        R"(\cellx4000\intbl a\cell b\cell\row)",
        "[a|t30= l10: b40#0000ff r10-] [b|t8 b150]"},
    TableCase{"paragraph_lines_are_no_cell_lines",
        R"(\trowd\clbrdrt\brdrs\brdrw10 \cellx2000\pard\intbl\brdrb\brdrs\brdrw40 \box\brdrs a\cell\row)",
        "[a|t10]"}),
    [](const ::testing::TestParamInfo<TableCase>& i) { return std::string(i.param.name); });
#undef ROW3

TEST(RtfReadTables, TenderTextWithMergedCellsLinesAndTabStops)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArray(fs::test::kRtfTables), doc));
    const QList<QTextTable*> tables = fs::test::tablesOf(doc);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0]->rows(), 3);
    EXPECT_EQ(tables[0]->columns(), 3);
    EXPECT_EQ(fs::test::describeTable(*tables[0]), QString::fromUtf8(fs::test::kRtfTablesBordered));
    EXPECT_EQ(fs::test::describeTable(*tables[1]), QString::fromUtf8(fs::test::kRtfTablesBorderless));
    // Neither table has lines of its own besides its cells'.
    for (const QTextTable* t : tables)
        EXPECT_EQ(t->format().border(), 0.0);
    // The first paragraph's stops are 2835 and 6804 twips, 189 and 453.6 px, the same stops the
    // HTML test measures its tab boxes against.
    const QList<QTextOption::Tab> tabs = doc.begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 2835 / 15.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 6804 / 15.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(doc.begin().text(), QStringLiteral(u"Volumenstrom\tqV\t1.250 m³/h"));
}

} // namespace
