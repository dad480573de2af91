// Thousand separators, the edit control's face and border rules, and the label's layout and
// rotated drawing.
#include "HelpersTestPrint.h"
#include "base/WKThousandSeparators.h"
#include "base/widgets/WKEdit.h"
#include "base/widgets/WKLabel.h"
#include "base/widgets/WKLabelLayout.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

struct GroupCase {
    const char* text;
    const char* expected;
};

// Under German settings the cases expect a dot between groups of three and a comma before
// decimals. Only the integer part is grouped and a leading sign is kept. Text that is not a plain
// number, such as letters, an exponent form, an existing dot or a leading blank, comes back
// unchanged.
TEST(ThousandSeparators, GermanSettings)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    const GroupCase cases[] = {
        {"1234567", "1.234.567"}, {"1234,5", "1.234,5"}, {"123", "123"},     {"1234", "1.234"},
        {"123456", "123.456"},    {"abc", "abc"},        {"", ""},           {"-123456", "-123.456"},
        {"-1234,25", "-1.234,25"}, {"+1234", "+1.234"},  {"1E10", "1E10"},   {"1,5E3", "1,5E3"},
        {"1.234", "1.234"},       {" 1234", " 1234"},    {"0,000001", "0,000001"},
    };
    for (const GroupCase& c : cases)
        EXPECT_EQ(InsertThousandSeparators(u8(c.text), true), u8(c.expected)) << c.text;
    // With the flag false the input is returned untouched even though it is a number.
    EXPECT_EQ(InsertThousandSeparators(QStringLiteral("1234567"), false), QStringLiteral("1234567"));

    // A second scope, made while the German one is still alive, switches to English settings.
    // Grouping then uses commas and the decimal point stays a dot.
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    EXPECT_EQ(InsertThousandSeparators(QStringLiteral("1234567.25"), true), QStringLiteral("1,234,567.25"));
}

// Top and left put the text at 1, while bottom and right put it at the plain difference of the
// sizes, with no margin. Centering halves the difference and rounds down. A text wider than the
// client area gets a negative x.
TEST(EditGeometry, TextOriginFollowsTheAlignments)
{
    struct Row {
        QSize client, text;
        TVAlignment v;
        Qt::Alignment h;
        QPoint expected;
    };
    const Row rows[] = {
        {{100, 20}, {40, 14}, vtaTop, Qt::AlignLeft, {1, 1}},
        {{100, 20}, {40, 14}, vtaCenter, Qt::AlignLeft, {1, 3}},     // (20 − 14) / 2
        {{100, 20}, {40, 14}, vtaBottom, Qt::AlignRight, {60, 6}},  // 100 − 40, 20 − 14
        {{101, 21}, {40, 14}, vtaCenter, Qt::AlignHCenter, {30, 3}}, // 61 / 2, 7 / 2 rounded down
        {{100, 20}, {150, 14}, vtaTop, Qt::AlignHCenter, {-25, 1}}, // −50 / 2
    };
    for (const Row& r : rows)
        EXPECT_EQ(WKEditTextOrigin(r.client, r.text, r.v, r.h), r.expected);
}

// The expectations show that dropping the border shifts the edit 2 px towards its aligned side,
// with a left/top edit moving from (10,20) to (12,22). A centered axis does not move. Restoring a
// bordered mode puts the edit back at its first position.
TEST(EditControl, BorderlessModesMoveTheEditAndBack)
{
    QWidget parent;
    auto* edit = new TWKEdit(&parent);
    edit->move(10, 20);
    edit->SetTransparentMode(tmAll); // left, vtaTop
    EXPECT_EQ(edit->pos(), QPoint(12, 22));
    EXPECT_FALSE(edit->hasFrame());
    // Switching from one borderless mode to another must not add a second shift.
    edit->SetTransparentMode(tmBorder); // still borderless: no further move
    EXPECT_EQ(edit->pos(), QPoint(12, 22));
    edit->SetAlignVertical(vtaBottom); // same rule with the new alignment
    // With bottom alignment the vertical shift flips to −2, so y goes from the original 20 to 18
    // rather than from 22.
    EXPECT_EQ(edit->pos(), QPoint(12, 18));
    edit->SetTransparentMode(tmNone);
    EXPECT_EQ(edit->pos(), QPoint(10, 20));
    EXPECT_TRUE(edit->hasFrame());
    edit->SetAlignVertical(vtaTop); // bordered: no move
    EXPECT_EQ(edit->pos(), QPoint(10, 20));

    auto* right = new TWKEdit(&parent);
    right->setAlignment(Qt::AlignRight);
    right->move(50, 50);
    right->SetAlignVertical(vtaCenter);
    right->SetTransparentMode(tmBorder);
    // Right alignment moves x 2 px left, and vertical centering leaves y unchanged.
    EXPECT_EQ(right->pos(), QPoint(48, 50));
    right->SetTransparentMode(tmBkgrnd);
    EXPECT_EQ(right->pos(), QPoint(50, 50));
    EXPECT_TRUE(right->hasFrame());
}

// FaceText(false) is the unfocused face, built from the prefix, the grouped text or the
// placeholder, and the suffix. FaceText(true) is the raw text that is edited.
TEST(EditControl, FaceTextWithPrefixSuffixAndPlaceholder)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TWKEdit e;
    e.SetEmptyStr(QStringLiteral("n/a"));
    // With no text the unfocused face falls back to the placeholder, while the editing face stays
    // empty.
    EXPECT_EQ(e.FaceText(false), QStringLiteral("n/a"));
    EXPECT_EQ(e.FaceText(true), QString());

    e.setText(QStringLiteral("5"));
    e.SetPrefix(QStringLiteral("ca. "));
    e.SetSuffix(u8(" m³/h"));
    EXPECT_EQ(e.ShownText(), u8("ca. 5 m³/h"));
    EXPECT_EQ(e.FaceText(false), u8("ca. 5 m³/h"));
    EXPECT_EQ(e.FaceText(true), QStringLiteral("5"));

    e.setText(QString());
    // With no text, ShownText drops the prefix and suffix unless the ShowWhenEmpty flags are set.
    // FaceText still shows the placeholder between whichever affixes are on.
    EXPECT_EQ(e.ShownText(), QString());
    EXPECT_EQ(e.FaceText(false), QStringLiteral("n/a"));
    e.SetShowPrefixWhenEmpty(true);
    EXPECT_EQ(e.ShownText(), QStringLiteral("ca. "));
    EXPECT_EQ(e.FaceText(false), QStringLiteral("ca. n/a"));
    e.SetShowSuffixWhenEmpty(true);
    EXPECT_EQ(e.FaceText(false), u8("ca. n/a m³/h"));

    e.setText(QStringLiteral("1234567"));
    e.SetShowThousandSeparator(true);
    // Separators follow the active German settings and only affect the unfocused face, never the
    // raw text.
    EXPECT_EQ(e.FaceText(false), u8("ca. 1.234.567 m³/h"));
    EXPECT_EQ(e.FaceText(true), QStringLiteral("1234567"));
}

// Bounding box of the pixels of one colour.
QRect pixelsOf(const QImage& img, QColor colour)
{
    // Each matching pixel is joined into the box as a 1×1 rect. The colour must match exactly, so
    // antialiased edge pixels are not counted, and an image with no match gives an empty QRect.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Bounding box of pixels clearly darker than the background.
QRect inkOf(const QImage& img)
{
    // The threshold is a grey level below 128, which counts dark glyph pixels on a white
    // background and ignores light frame shades.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage render(QWidget& w)
{
    // The image is filled white first, so any area the widget leaves unpainted reads as white
    // rather than as undefined memory.
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

TEST(EditControl, FaceIsDrawnUnfocusedAndInTheDisableColour)
{
    TWKEdit e;
    e.resize(160, 24);
    QPalette pal = e.palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    e.setPalette(pal);
    // With a white base and black text, any pixel darker than the threshold would have to come
    // from drawn text.
    EXPECT_TRUE(inkOf(render(e)).isEmpty()) << "an empty edit without placeholder shows no text";
    e.SetEmptyStr(QStringLiteral("nothing yet"));
    const QRect ink = inkOf(render(e));
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.left(), 20) << "left aligned";

    e.SetDisableColor(QColor(0, 0, 255));
    e.setEnabled(false);
    // The exact blue is searched for, so the disabled face must be drawn in the disable colour
    // rather than the palette's disabled text colour.
    EXPECT_FALSE(pixelsOf(render(e), QColor(0, 0, 255)).isEmpty());
}

TEST(EditControl, TransparentModesShowTheParentBehind)
{
    // The red parent background is the marker. The point (140,25) is in parent coordinates and
    // lies inside the edit's rectangle from (10,10) to (160,40).
    QWidget parent;
    parent.resize(200, 60);
    QPalette pp = parent.palette();
    pp.setColor(QPalette::Window, QColor(255, 0, 0));
    parent.setPalette(pp);
    parent.setAutoFillBackground(true);
    auto* edit = new TWKEdit(&parent);
    edit->setGeometry(10, 10, 150, 30);
    QPalette ep = edit->palette();
    ep.setColor(QPalette::Base, Qt::white);
    edit->setPalette(ep);
    const QPoint inside(140, 25); // inside the edit, right of any text
    const QColor red(255, 0, 0);

    EXPECT_NE(render(parent).pixelColor(inside), red) << "tmNone fills its own background";
    for (TTransMode mode : {tmBkgrnd, tmAll}) {
        edit->SetTransparentMode(mode);
        EXPECT_EQ(render(parent).pixelColor(inside), red) << "mode " << mode;
    }
    edit->SetTransparentMode(tmBorder);
    // Dropping only the border still fills the edit's own base, so red must not show through.
    EXPECT_NE(render(parent).pixelColor(inside), red);
}

TEST(EditControl, SelectionOfAFocusedEditIsPaintedInSelColor)
{
    TWKEdit e;
    e.resize(200, 26);
    e.setText(QStringLiteral("abcdefghi"));
    e.SetSelColor(QColor(255, 0, 0));
    e.SetSelTxtColor(Qt::white);
    e.show();
    e.activateWindow();
    e.setFocus();
    QApplication::processEvents();
    // The test skips rather than fails when focus is unavailable, as can happen on headless
    // platforms, because the selection colour is only checked for a focused edit.
    if (!e.hasFocus())
        GTEST_SKIP() << "the platform gives no focus to windows";
    // A selection starting at 3 with length 3 covers "def". The width gets 3 px of tolerance, and
    // the right edge check allows 6 px for the text margin.
    e.setSelection(3, 3);
    const QRect sel = pixelsOf(render(e), QColor(255, 0, 0));
    ASSERT_FALSE(sel.isEmpty());
    const QFontMetrics fm(e.font());
    const int abc = fm.horizontalAdvance(QStringLiteral("abc"));
    const int def = fm.horizontalAdvance(QStringLiteral("def"));
    // The red band covers "def" only: it starts after "abc" and is about as wide as "def".
    EXPECT_GE(sel.left(), abc);
    EXPECT_NEAR(sel.width(), def, 3);
    EXPECT_LT(sel.right(), fm.horizontalAdvance(QStringLiteral("abcdefghi")) + 6);
}

// Text width in the tests: each word has a width, a blank is 5.
TWKTextWidth wordWidths(QMap<QString, int> words)
{
    // The lambda captures the map by value, so it stays valid after wordWidths returns. Words are
    // split on single blanks. Words missing from the map cost 10 per character, and each blank
    // adds 5, so "w1 w2" costs 60 + 30 + 5 = 95.
    return [words](const QString& s) {
        int w = 0;
        const QStringList parts = s.split(QLatin1Char(' '));
        for (const QString& p : parts)
            w += words.value(p, int(p.size()) * 10);
        return w + 5 * int(parts.size() - 1);
    };
}

TWKTextWidth tenPerChar()
{
    // A fixed 10 px per character, so a width of 65 holds six characters.
    return [](const QString& s) { return int(s.size()) * 10; };
}

TEST(LabelLayout, WordWrapAndEllipsis)
{
    const auto widths = wordWidths({{QStringLiteral("w1"), 60}, {QStringLiteral("w2"), 30}, {QStringLiteral("w3"), 50},
                                    {QStringLiteral("big"), 120}});
    // 60 + 5 + 30 = 95 fits into 100, adding 5 + 50 does not.
    EXPECT_EQ(WKWrapWords(QStringLiteral("w1 w2 w3"), 100, widths), (QStringList{u8("w1 w2"), u8("w3")}));
    // A word wider than the limit, here "big" at 120 against 100, ends up on its own line,
    // preceded by an empty line.
    EXPECT_EQ(WKWrapWords(QStringLiteral("big w2"), 100, widths), (QStringList{QString(), u8("big"), u8("w2")}));
    EXPECT_EQ(WKWrapWords(QStringLiteral("w2"), 100, widths), QStringList{u8("w2")});

    // 10 px per character: "abc..." is 60 ≤ 65, "abcd..." 70 is not.
    EXPECT_EQ(WKEllipsizeEnd(QStringLiteral("abcdefghij"), 65, tenPerChar()), QStringLiteral("abc..."));
    // When even "abc..." cannot fit, only the three dots are returned, even though their 30 px
    // still exceed the limit of 20.
    EXPECT_EQ(WKEllipsizeEnd(QStringLiteral("abcdefghij"), 20, tenPerChar()), QStringLiteral("..."));
    EXPECT_EQ(WKEllipsizeEnd(QStringLiteral("abc"), 30, tenPerChar()), QStringLiteral("abc"));

    TWKLabelLayoutInput in;
    in.caption = in.text = QStringLiteral("abcdefghij");
    in.controlSize = QSize(65, 30);
    in.lineHeight = 30;
    in.ellipsis = epEndEllipsis;
    EXPECT_EQ(WKLayoutLabel(in, tenPerChar()).lines, QStringList{u8("abc...")});
    in.ellipsis = epNone;
    const TWKLabelLayout whole = WKLayoutLabel(in, tenPerChar());
    EXPECT_EQ(whole.lines, QStringList{u8("abcdefghij")});
    // Without an ellipsis the block has the text's natural size of 100×30, wider than the 65 px
    // control.
    EXPECT_EQ(whole.block, QSize(100, 30));

    // Three wrapped lines in room for two: the second becomes the last, with dots, cut to fit.
    in.caption = in.text = QStringLiteral("aaaa bbbb cccc");
    // At width 60, "aaaa bbbb" costs 85, so each word wraps alone. A height of 45 with a line
    // height of 20 holds two lines. An end ellipsis trims "bbbb..." (70) to "bbb..." (60), while a
    // path ellipsis keeps "bbbb...".
    in.wordWrap = true;
    in.controlSize = QSize(60, 45);
    in.lineHeight = 20;
    in.ellipsis = epEndEllipsis;
    EXPECT_EQ(WKLayoutLabel(in, tenPerChar()).lines, (QStringList{u8("aaaa"), u8("bbb...")}));
    in.ellipsis = epPathEllipsis;
    EXPECT_EQ(WKLayoutLabel(in, tenPerChar()).lines, (QStringList{u8("aaaa"), u8("bbbb...")}));
    in.ellipsis = epNone;
    const TWKLabelLayout all = WKLayoutLabel(in, tenPerChar());
    EXPECT_EQ(all.lines.size(), 3);
    // All three lines are kept, so the block is the widest line, 40, by 3 × 20 = 60.
    EXPECT_EQ(all.block, QSize(40, 60));
}

TEST(LabelLayout, SizeAndOriginPerDirection)
{
    struct Row {
        const char* name;
        TTextDirection direction;
        QSize controlSize;
        QPoint origin;
    };
    // Line height 30, text width 193: W = 193, H = 30.
    const Row rows[] = {
        {"normal", tdNormal, {193, 30}, {0, 0}},
        {"clockwise", tdClockwise, {30, 195}, {30, 0}},
        {"upside_down", tdUpsideDown, {193, 32}, {193, 30}},
        {"counter_clockwise", tdCounterClockwise, {30, 195}, {-2, 195}},
    };
    // Each result is sized to the text rather than to the 400×400 input. Rotated and upside-down
    // layouts add 2 px along the text's cross axis, and the origin is the corner that the rotated
    // text starts from.
    for (const Row& r : rows) {
        TWKLabelLayoutInput in;
        in.caption = in.text = QStringLiteral("Projektdaten");
        in.direction = r.direction;
        in.controlSize = QSize(400, 400);
        in.lineHeight = 30;
        const TWKLabelLayout l = WKLayoutLabel(in, [](const QString&) { return 193; });
        EXPECT_EQ(l.controlSize, r.controlSize) << r.name;
        EXPECT_EQ(l.origin, r.origin) << r.name;
    }
}

TEST(LabelLayout, PlacementKeepsTheAnchor)
{
    const QRect old(100, 50, 80, 40);
    // Right/bottom keeps the old right and bottom edges, giving 100+80−30 = 150 and 50+40−20 = 70.
    // Centering rounds down, giving 100+49/2 = 124 and 50+19/2 = 59.
    EXPECT_EQ(WKAnchoredGeometry(old, {30, 20}, Qt::AlignLeft, tlTop), QRect(100, 50, 30, 20));
    EXPECT_EQ(WKAnchoredGeometry(old, {30, 20}, Qt::AlignRight, tlBottom), QRect(150, 70, 30, 20));
    EXPECT_EQ(WKAnchoredGeometry(old, {31, 21}, Qt::AlignHCenter, tlCenter), QRect(124, 59, 31, 21));

    TWKLabelLayout l;
    l.origin = QPoint(-2, 195);
    l.controlSize = QSize(30, 195);
    // The placed origin adds the anchored offset to the layout's origin. For right/bottom that is
    // (100−30)−2 = 68 and (300−195)+195 = 300. For center it is 35−2 = 33 and 52+195 = 247.
    EXPECT_EQ(WKPlacedOrigin(l, {100, 300}, Qt::AlignLeft, tlTop), QPoint(-2, 195));
    EXPECT_EQ(WKPlacedOrigin(l, {100, 300}, Qt::AlignRight, tlBottom), QPoint(68, 300));
    EXPECT_EQ(WKPlacedOrigin(l, {100, 300}, Qt::AlignHCenter, tlCenter), QPoint(33, 247));
}

TEST(LabelControl, CounterClockwiseCaptionIsSizedAndDrawnUpright)
{
    QWidget parent;
    parent.resize(400, 400);
    auto* label = new TWKLabel(&parent);
    label->move(10, 10);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->SetColor(Qt::white);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    label->SetTextDirection(tdCounterClockwise);
    // The spaced caption gives a long run of glyphs, so the rotated ink is clearly taller than it
    // is wide.
    label->SetCaption(QStringLiteral("P r o j e k t d a t e n"));

    const QFontMetrics fm(label->font());
    const int w = fm.horizontalAdvance(label->Caption());
    // Counter-clockwise swaps the sides to (line height, text width + 2) without moving the label.
    // The text origin matches the (−2, width + 2) layout row above.
    EXPECT_EQ(label->size(), QSize(fm.height(), w + 2));
    EXPECT_EQ(label->pos(), QPoint(10, 10));
    EXPECT_EQ(label->TextOrigin(), QPoint(-2, w + 2));

    const QRect ink = inkOf(render(*label));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 4 * ink.width()) << "the text runs upwards";
    EXPECT_GT(ink.height(), w * 3 / 4);

    label->SetTextDirection(tdNormal);
    // Switching back to normal direction drops the extra 2 px and swaps the sides again.
    EXPECT_EQ(label->size(), QSize(w, fm.height()));
    const QRect flat = inkOf(render(*label));
    EXPECT_GT(flat.width(), 4 * flat.height());
}

} // namespace
