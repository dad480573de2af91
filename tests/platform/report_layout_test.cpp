// The report layer: where bands land on sheets (moved to the next sheet when they do not fit,
// grown with their memos, repeated headers of master bands), page header and footer on every
// sheet, values filled in once and escaped, long texts shrunk, and the PDF written safely.

#include "platform/report/ReportEngine.h"

#include "../support/PdfTools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using namespace fs::report;

namespace {

constexpr double kTol = 1e-6;

/// A page 100 mm high: margins 10 at top and bottom, header and footer 10 each, so bands sit
/// between 20 and 80 mm.
ReportPage smallPage()
{
    ReportPage p;
    p.name = u"P"_s;
    p.size_mm = QSizeF(100, 100);
    p.margins_mm = QMarginsF(10, 10, 10, 10);
    p.pageHeader.name = u"Header"_s;
    p.pageHeader.height_mm = 10;
    p.pageFooter.name = u"Footer"_s;
    p.pageFooter.height_mm = 10;
    return p;
}

ReportObject memo(const QString& text, QRectF rect)
{
    ReportObject o;
    o.name = u"M"_s;
    o.text = text;
    o.rect_mm = rect;
    return o;
}

struct BandCase {
    const char* name;
    std::vector<double> heights; ///< a negative height is a hidden band of that height
    std::vector<std::pair<int, double>> expected; ///< sheet and top (mm) of each visible band
    int sheets;
    bool cut;
};

class BandPlacement : public ::testing::TestWithParam<BandCase> {};

/// Rows of a data set holding nothing but a count.
class CountingSet : public ReportDataSet {
public:
    explicit CountingSet(int rows)
        : rows_(rows)
    {
    }
    void first() override { i_ = 0; }
    void next() override { ++i_; }
    bool eof() override { return i_ >= rows_; }
    ReportValue value(const QString& field) override
    {
        return field == u"No" ? ReportValue::plain(QString::number(i_ + 1)) : ReportValue::plain(QString());
    }

private:
    int rows_;
    int i_ = 0;
};

} // namespace

TEST_P(BandPlacement, BandThatDoesNotFitMovesToTheNextSheet)
{
    const BandCase& c = GetParam();
    Report r;
    ReportPage p = smallPage();
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
        ReportBand b;
        b.name = QString::number(i);
        b.height_mm = std::abs(c.heights[i]);
        b.visible = c.heights[i] > 0;
        p.bands.push_back(b);
    }
    r.pages.push_back(p);
    const Layout l = layoutReport(r);
    ASSERT_EQ(int(l.sheets.size()), c.sheets);
    std::vector<std::pair<int, double>> got;
    for (std::size_t s = 0; s < l.sheets.size(); ++s)
        for (const PlacedBand& b : l.sheets[s].bands)
            got.emplace_back(int(s), b.top_mm);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, c.expected[i].first) << "band " << i;
        EXPECT_NEAR(got[i].second, c.expected[i].second, kTol) << "band " << i;
    }
    EXPECT_EQ(!l.warnings.isEmpty(), c.cut);
    // Header and footer on every sheet, at the margins.
    for (const Sheet& s : l.sheets) {
        EXPECT_NEAR(s.header.top_mm, 10, kTol);
        EXPECT_NEAR(s.footer.top_mm, 80, kTol);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, BandPlacement,
    ::testing::Values(BandCase{ "all_fit", { 20, 20, 20 }, { { 0, 20 }, { 0, 40 }, { 0, 60 } }, 1, false },
                      BandCase{ "exact_fit_to_the_footer", { 30, 30 }, { { 0, 20 }, { 0, 50 } }, 1, false },
                      BandCase{ "third_moves_to_sheet_two", { 30, 20, 20 }, { { 0, 20 }, { 0, 50 }, { 1, 20 } }, 2, false },
                      BandCase{ "hidden_band_takes_no_room", { 30, -50, 20 }, { { 0, 20 }, { 0, 50 } }, 1, false },
                      BandCase{ "each_on_its_own_sheet", { 40, 40, 40 }, { { 0, 20 }, { 1, 20 }, { 2, 20 } }, 3, false },
                      BandCase{ "taller_than_a_sheet_is_cut", { 10, 70 }, { { 0, 20 }, { 1, 20 } }, 2, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportLayout, MasterRowsBreakWithTheirHeaderRepeated)
{
    // Header 10 mm, rows 15 mm, room 60 mm: header and three rows on the first sheet (20 + 10 +
    // 3 × 15 = 75), header and the last two rows on the second.
    CountingSet rows(5);
    Report r;
    ReportPage p = smallPage();
    ReportBand master;
    master.name = u"Row"_s;
    master.kind = BandKind::MasterData;
    master.dataSet = u"Rows"_s;
    master.height_mm = 15;
    master.objects.push_back(memo(u"Nr. [Rows.No]"_s, QRectF(0, 0, 50, 6)));
    ReportBand head;
    head.name = u"Head"_s;
    head.height_mm = 10;
    master.header.push_back(head);
    p.bands.push_back(master);
    r.pages.push_back(p);
    r.dataSets[u"Rows"_s] = &rows;

    const Layout l = layoutReport(r);
    ASSERT_EQ(l.sheets.size(), 2u);
    const auto names = [](const Sheet& s) {
        QStringList n;
        for (const PlacedBand& b : s.bands)
            n << b.name;
        return n;
    };
    EXPECT_EQ(names(l.sheets[0]), (QStringList{ u"Head"_s, u"Row"_s, u"Row"_s, u"Row"_s }));
    EXPECT_EQ(names(l.sheets[1]), (QStringList{ u"Head"_s, u"Row"_s, u"Row"_s }));
    EXPECT_NEAR(l.sheets[0].bands[3].top_mm, 60, kTol); // the third row: 20 + 10 + 2 × 15
    EXPECT_NEAR(l.sheets[1].bands[1].top_mm, 30, kTol);
    // Each row got its own value.
    EXPECT_EQ(l.sheets[1].bands[2].objects.at(0).text, u"Nr. 5"_s);
}

TEST(ReportLayout, GrowingMemoStretchesItsBandAndPushesTheNext)
{
    // Twelve lines at 9 pt need at least 12 × 9 pt = 38.1 mm; the memo starts 5 mm high.
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << u"Zeile %1"_s.arg(i);
    Report r;
    r.getValue = [&](const QString& name) {
        return name == u"Text"_s ? ReportValue::plain(lines.join(u'\n')) : ReportValue::plain(QString());
    };
    ReportPage p = smallPage();
    p.size_mm = QSizeF(100, 200); // room from 20 to 180 mm
    ReportBand first;
    first.name = u"First"_s;
    first.height_mm = 10;
    ReportObject grow = memo(u"[Text]"_s, QRectF(0, 2, 60, 5));
    grow.grow = true;
    first.objects.push_back(grow);
    // A cell beside it that ends at the band's bottom keeps ending there.
    first.objects.push_back(memo(u"Zelle"_s, QRectF(70, 0, 20, 10)));
    first.objects.push_back(memo(u"oben"_s, QRectF(70, 0, 20, 5)));
    ReportBand fixed = first;
    fixed.name = u"Fixed"_s;
    fixed.objects[0].grow = false;
    ReportBand next;
    next.name = u"Next"_s;
    next.height_mm = 10;
    p.bands = { first, fixed, next };
    r.pages.push_back(p);

    const Layout l = layoutReport(r);
    ASSERT_EQ(l.sheets.size(), 1u);
    const auto& bands = l.sheets[0].bands;
    ASSERT_EQ(bands.size(), 3u);
    const double grown = bands[0].height_mm;
    EXPECT_GE(grown, 2 + 12 * 9 * 25.4 / 72);
    EXPECT_LT(grown, 2 + 12 * 9 * 25.4 / 72 * 1.6); // line spacing well below 1.6 × the font size
    EXPECT_NEAR(bands[0].objects[0].rect_mm.height() + 2, grown, kTol);
    EXPECT_NEAR(bands[0].objects[1].rect_mm.bottom(), grown, kTol);
    EXPECT_NEAR(bands[0].objects[2].rect_mm.bottom(), 5, kTol);
    // A memo that does not grow keeps its size; the bands below follow the grown one.
    EXPECT_NEAR(bands[1].height_mm, 10, kTol);
    EXPECT_NEAR(bands[1].top_mm, 20 + grown, kTol);
    EXPECT_NEAR(bands[2].top_mm, 30 + grown, kTol);

    // Grown beyond the rest of the sheet, the band moves to the next one as a whole.
    r.pages[0].size_mm = QSizeF(100, 110); // room from 20 to 90 mm
    r.pages[0].bands = { next, next, next, first };
    const Layout moved = layoutReport(r);
    ASSERT_EQ(moved.sheets.size(), 2u);
    ASSERT_EQ(moved.sheets[1].bands.size(), 1u);
    EXPECT_EQ(moved.sheets[1].bands[0].name, u"First"_s);
    EXPECT_NEAR(moved.sheets[1].bands[0].height_mm, grown, kTol);
}

TEST(ReportLayout, LongTextShrinksInStepsOfOnePointDownToFive)
{
    struct Case {
        QString text;
        double expectedMax, expectedMin;
    };
    Report r;
    ReportPage p = smallPage();
    ReportBand b;
    b.name = u"B"_s;
    b.height_mm = 10;
    ReportObject o = memo(QString(), QRectF(0, 0, 60, 8));
    o.fontSize_pt = 14;
    o.wordWrap = false;
    o.shrinkToFit = true;
    // Short: stays at 14 pt. Some 40 characters in 60 mm: between 14 and 5 pt. Far too long:
    // stops at 5 pt. Sizes move in whole points.
    const std::vector<Case> cases = { { u"RKA 200"_s, 14, 14 },
                                      { u"RKE 400-3EC Hochleistungs-Radialventilator"_s, 13, 6 },
                                      { QString(200, u'W'), 5, 5 } };
    for (const Case& c : cases) {
        b.objects = { o };
        b.objects[0].text = c.text;
        p.bands = { b };
        r.pages = { p };
        const Layout l = layoutReport(r);
        ASSERT_EQ(l.sheets.size(), 1u);
        const ReportObject& placed = l.sheets[0].bands[0].objects.at(0);
        EXPECT_LE(placed.fontSize_pt, c.expectedMax) << c.text.toStdString();
        EXPECT_GE(placed.fontSize_pt, c.expectedMin) << c.text.toStdString();
        EXPECT_NEAR(placed.fontSize_pt, std::round(placed.fontSize_pt), kTol);
        // The text is unchanged.
        EXPECT_EQ(placed.text, c.text.toHtmlEscaped());
    }
}

TEST(ReportLayout, ShrinkStopsAtTheMemosSmallestSizeThenWrapsAndRowsBelowMove)
{
    // A row of label and value over a second row and a line, as in a project block: the value
    // shrinks to 7 pt at the least, then wraps, and what lies below it moves down with it.
    Report r;
    ReportPage p = smallPage();
    ReportBand b;
    b.name = u"B"_s;
    b.height_mm = 12;
    ReportObject value = memo(QString(), QRectF(20, 1, 60, 5));
    value.name = u"Value"_s;
    value.fontSize_pt = 9;
    value.shrinkToFit = true;
    value.minFontSize_pt = 7;
    value.grow = true;
    ReportObject beside = memo(u"rechts"_s, QRectF(82, 1, 8, 5)); // beside it: stays
    beside.name = u"Beside"_s;
    beside.shiftWithGrowth = true;
    ReportObject next = memo(u"zweite Zeile"_s, QRectF(0, 6, 80, 5));
    next.name = u"Next"_s;
    next.shiftWithGrowth = true;
    ReportObject fixed = memo(u"fest"_s, QRectF(82, 6, 8, 5)); // below, but does not move
    fixed.name = u"Fixed"_s;
    ReportObject rule;
    rule.name = u"Rule"_s;
    rule.kind = ObjectKind::Line;
    rule.rect_mm = QRectF(0, 11.5, 80, 0);
    rule.shiftWithGrowth = true;
    struct Case {
        const char* name;
        QString text;
        double font_pt;
        bool wraps;
    };
    // 60 mm take some 35 characters at 9 pt and some 45 at 7 pt.
    const std::vector<Case> cases = { { "fits", u"Halle 3"_s, 9, false },
                                      { "shrinks", u"Erweiterung der Lüftungsanlage in Halle 3N"_s, 8, false },
                                      { "wraps_at_seven", QString(u"Lüftung "_s).repeated(12).trimmed(), 7, true } };
    for (const Case& c : cases) {
        b.objects = { value, beside, next, fixed, rule };
        b.objects[0].text = c.text;
        p.bands = { b };
        r.pages = { p };
        const Layout l = layoutReport(r);
        ASSERT_EQ(l.sheets.size(), 1u) << c.name;
        const PlacedBand& placed = l.sheets[0].bands.at(0);
        std::map<QString, QRectF> at;
        for (const ReportObject& o : placed.objects)
            at[o.name] = o.rect_mm;
        const ReportObject& v = placed.objects.at(0);
        EXPECT_LE(v.fontSize_pt, c.font_pt + kTol) << c.name;
        EXPECT_GE(v.fontSize_pt, 7 - kTol) << c.name;
        // The whole text lies inside the memo.
        EXPECT_LE(memoContentHeight_mm(v, v.text), v.rect_mm.height() + kTol) << c.name;
        const double grown = v.rect_mm.height() - 5;
        EXPECT_EQ(grown > kTol, c.wraps) << c.name;
        EXPECT_NEAR(at[u"Beside"_s].top(), 1, kTol) << c.name;
        EXPECT_NEAR(at[u"Next"_s].top(), 6 + grown, kTol) << c.name;
        EXPECT_NEAR(at[u"Fixed"_s].top(), 6, kTol) << c.name;
        EXPECT_NEAR(at[u"Rule"_s].top(), 11.5 + grown, kTol) << c.name;
        EXPECT_NEAR(placed.height_mm, std::max(12.0, 11.5 + grown), kTol) << c.name;
    }
}

TEST(ReportLayout, BandThatMayShrinkTakesTheRestOfTheSheetWhenHalfOfItIsLeft)
{
    // Bands sit between 20 and 80 mm: a first band of some height, then a 50 mm picture band whose
    // picture keeps 2 mm to the band's bottom.
    struct Case {
        const char* name;
        double before_mm;
        bool shrinks;
        int sheet;        ///< where the picture band lands
        double height_mm; ///< its height there
    };
    const std::vector<Case> cases = {
        { "fits", 10, true, 0, 50 },
        { "shrinks_to_the_rest", 20, true, 0, 40 },
        { "less_than_half_left_moves_on", 40, true, 1, 50 },
        { "may_not_shrink_moves_on", 20, false, 1, 50 },
    };
    for (const Case& c : cases) {
        Report r;
        ReportPage p = smallPage();
        ReportBand first;
        first.name = u"First"_s;
        first.height_mm = c.before_mm;
        ReportBand pictureBand;
        pictureBand.name = u"Picture"_s;
        pictureBand.height_mm = 50;
        pictureBand.shrinkToSheet = c.shrinks;
        ReportObject pic;
        pic.name = u"Pic"_s;
        pic.kind = ObjectKind::Picture;
        pic.rect_mm = QRectF(0, 3, 80, 45);
        ReportObject caption = memo(u"Bild"_s, QRectF(0, 0, 80, 3));
        pictureBand.objects = { caption, pic };
        p.bands = { first, pictureBand };
        r.pages = { p };
        const Layout l = layoutReport(r);
        ASSERT_EQ(int(l.sheets.size()), c.sheet + 1) << c.name;
        const PlacedBand& placed = l.sheets[std::size_t(c.sheet)].bands.back();
        ASSERT_EQ(placed.name, u"Picture"_s) << c.name;
        EXPECT_NEAR(placed.height_mm, c.height_mm, kTol) << c.name;
        EXPECT_LE(placed.top_mm + placed.height_mm, 80 + kTol) << c.name;
        // The picture keeps its top and its distance to the band's bottom; the caption is untouched.
        EXPECT_NEAR(placed.objects.at(1).rect_mm.top(), 3, kTol) << c.name;
        EXPECT_NEAR(placed.objects.at(1).rect_mm.bottom(), c.height_mm - 2, kTol) << c.name;
        EXPECT_NEAR(placed.objects.at(0).rect_mm.height(), 3, kTol) << c.name;
    }
}

TEST(ReportValues, ValuesAreFilledInOnceAndEscapedUnlessMarkup)
{
    struct Case {
        const char* name;
        QString templ;
        ReportValue value;
        QString expected; ///< markup after filling in
    };
    const std::vector<Case> cases = {
        { "plain_value_escaped", u"[V]"_s, ReportValue::plain(u"a<b>&c"_s), u"a&lt;b&gt;&amp;c"_s },
        { "bracketed_value_not_expanded_again", u"x [V] y"_s, ReportValue::plain(u"[V] [W]"_s), u"x [V] [W] y"_s },
        { "markup_value_kept", u"[V]"_s, ReportValue::html(u"q<sub>V</sub>"_s), u"q<sub>V</sub>"_s },
        { "template_markup_kept", u"<b>[V]</b>"_s, ReportValue::plain(u"1 < 2"_s), u"<b>1 &lt; 2</b>"_s },
        { "line_breaks", u"[V]"_s, ReportValue::plain(u"a\rb\r\nc\nd"_s), u"a<br>b<br>c<br>d"_s },
        { "unknown_name_empty", u"<[X]>"_s, ReportValue::plain(u"v"_s), u"<>"_s },
        { "unclosed_bracket_stays", u"a [V"_s, ReportValue::plain(u"v"_s), u"a [V"_s },
    };
    for (const Case& c : cases) {
        Report r;
        r.getValue = [&](const QString& name) { return name == u"V"_s ? c.value : ReportValue::plain(QString()); };
        ReportPage p = smallPage();
        ReportBand b;
        b.name = u"B"_s;
        b.objects = { memo(c.templ, QRectF(0, 0, 50, 5)) };
        p.bands = { b };
        r.pages = { p };
        const Layout l = layoutReport(r);
        ASSERT_EQ(l.sheets.size(), 1u) << c.name;
        EXPECT_EQ(l.sheets[0].bands[0].objects.at(0).text, c.expected) << c.name;
    }
}

TEST(ReportOutput, PdfHasHeaderFooterAndSheetNumbersOnEverySheetAndUserTextAsWritten)
{
    Report r;
    r.getValue = [](const QString& name) {
        if (name == u"Name"_s)
            return ReportValue::plain(u"Fan <X> & [TotalPages#] [Version]"_s);
        if (name == u"Seite"_s)
            return ReportValue::html(u"Seite<b>"_s);
        if (name == u"von"_s)
            return ReportValue::html(u"</b>von<b>"_s);
        return ReportValue::plain(QString());
    };
    r.beforePrint = [](ReportObject& o) {
        if (o.name == u"Hidden"_s)
            o.visible = false;
    };
    ReportPage p;
    p.name = u"P"_s;
    p.pageHeader.height_mm = 15;
    p.pageHeader.objects = { memo(u"Kopfzeile"_s, QRectF(0, 2, 100, 8)) };
    p.pageFooter.height_mm = 10;
    p.pageFooter.objects = { memo(u"[Seite] [Page#] [von] [TotalPages#]"_s, QRectF(100, 2, 80, 6)) };
    for (int i = 0; i < 5; ++i) {
        ReportBand b;
        b.name = QString::number(i);
        b.height_mm = 80; // three bands per sheet do not fit in 297 - 20 - 25 = 252 mm
        b.objects = { memo(u"Band %1: [Name]"_s.arg(i), QRectF(0, 5, 180, 10)) };
        ReportObject hidden = memo(u"Geheim"_s, QRectF(0, 20, 50, 10));
        hidden.name = u"Hidden"_s;
        b.objects.push_back(hidden);
        p.bands.push_back(b);
    }
    r.pages = { p };
    const Layout l = layoutReport(r);
    ASSERT_EQ(l.sheets.size(), 2u); // 3 × 80 = 240 fit, the fourth moves; 2 on sheet two

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"r.pdf"_s);
    QString error;
    ASSERT_TRUE(exportPdf(l, pdf, &error)) << error.toStdString();
    ASSERT_EQ(fs::test::pdfPageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QString text = fs::test::pdfText(pdf, page).simplified();
        EXPECT_TRUE(text.contains(u"Kopfzeile"_s)) << page;
        EXPECT_TRUE(text.contains(u"Seite %1 von 2"_s.arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Fan <X> & [TotalPages#] [Version]"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"Geheim"_s));
    }
    EXPECT_TRUE(fs::test::pdfText(pdf, 2).contains(u"Band 4"_s));

    // Rendered as a picture, the sheet is not blank: header text pixels are dark.
    const QImage img = renderSheet(l, 0, 80);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), std::lround(210 / 25.4 * 80));
    int dark = 0;
    for (int y = 0; y < img.height() / 8; ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

TEST(ReportOutput, PdfThatCannotBeWrittenLeavesNothingBehind)
{
    Report r;
    r.pages = { smallPage() };
    const Layout l = layoutReport(r);
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(exportPdf(l, dir.filePath(u"missing/folder/r.pdf"_s), &error));
    EXPECT_TRUE(error.contains(u"missing/folder/r.pdf"_s)) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An existing file is replaced by the complete new one.
    const QString path = dir.filePath(u"r.pdf"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(exportPdf(l, path, &error)) << error.toStdString();
    QFile now(path);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_TRUE(now.readAll().startsWith("%PDF"));
}

TEST(ReportLayout, MemoTallerThanASheetBreaksBetweenLinesAndGoesOn)
{
    // Sixty lines at 9 pt need about 250 mm; the small page offers 60 mm per sheet.
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << u"Zeile %1"_s.arg(i);
    Report r;
    r.getValue = [&](const QString&) { return ReportValue::plain(lines.join(u'\n')); };
    ReportPage p = smallPage();
    ReportBand b;
    b.name = u"Text"_s;
    b.height_mm = 12;
    b.objects.push_back(memo(u"Beschreibung:"_s, QRectF(0, 0, 60, 5)));
    ReportObject grow = memo(u"[Text]"_s, QRectF(0, 6, 60, 5));
    grow.grow = true;
    b.objects.push_back(grow);
    ReportBand after;
    after.name = u"After"_s;
    after.height_mm = 5;
    after.objects.push_back(memo(u"Ende"_s, QRectF(0, 0, 60, 5)));
    p.bands = { b, after };
    r.pages = { p };

    const Layout l = layoutReport(r);
    EXPECT_TRUE(l.warnings.isEmpty()) << l.warnings.join(u"; "_s).toStdString();
    ASSERT_GE(l.sheets.size(), 4u);
    for (const Sheet& s : l.sheets)
        for (const PlacedBand& pb : s.bands)
            EXPECT_LE(pb.top_mm + pb.height_mm, 80 + kTol) << pb.name.toStdString();
    // The label prints once, with the first part; the continued parts hold the memo alone.
    EXPECT_EQ(l.sheets[0].bands[0].objects.size(), 2u);
    EXPECT_EQ(l.sheets[1].bands[0].objects.size(), 1u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"long.pdf"_s);
    ASSERT_TRUE(exportPdf(l, pdf));
    const QString text = fs::test::pdfText(pdf);
    // Every line exactly once, in order, none cut in half.
    qsizetype at = 0;
    for (int i = 1; i <= 60; ++i) {
        const QRegularExpression line(u"\\bZeile %1\\b"_s.arg(i));
        const auto m = line.match(text, at);
        ASSERT_TRUE(m.hasMatch()) << "line " << i;
        EXPECT_FALSE(line.match(text, m.capturedEnd()).hasMatch()) << "line " << i << " twice";
        at = m.capturedEnd();
    }
    EXPECT_EQ(text.count(u"Beschreibung:"_s), 1);
    EXPECT_GT(text.indexOf(u"Ende"_s), text.indexOf(u"Zeile 60"_s));
}

namespace {

/// A memo template of rich text as the text-block report hands it over: a red picture 20 × 20 mm
/// (in the report's 1/10 mm units), a two-cell table, then count lines of text.
QString richMarkup(int lines, bool pictureFirst)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString picture = u"<p><img src=\"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())
        + u"\" width=\"200\" height=\"200\" /></p>"_s;
    const QString table = u"<table border=\"1\" cellspacing=\"0\"><tr><td width=\"250\">Zelle A</td>"
                          "<td width=\"250\">Zelle B</td></tr></table>"_s;
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += u"<p>Zeile %1</p>"_s.arg(i);
    return pictureFirst ? picture + table + text : text + table + picture;
}

int redPixels(const QImage& sheet)
{
    int n = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return n;
}

} // namespace

TEST(ReportOutput, GrowingRichMemoDrawsItsPicturesAndTableCellsInPlace)
{
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken across sheets" : "whole");
        Report r;
        const QString markup = richMarkup(broken ? 60 : 2, !broken);
        r.getValue = [&](const QString&) { return ReportValue::html(markup); };
        ReportPage p = smallPage();
        ReportBand b;
        b.name = u"Text"_s;
        b.height_mm = 5;
        ReportObject grow = memo(u"[Rich]"_s, QRectF(0, 0, 80, 5));
        grow.grow = true;
        b.objects.push_back(grow);
        p.bands = {b};
        r.pages = {p};
        const Layout l = layoutReport(r);
        ASSERT_FALSE(l.sheets.empty());
        // 80 dpi: 1 mm is 3.15 pixels, the picture 20 mm about 63 pixels square.
        const QImage last = renderSheet(l, int(l.sheets.size()) - 1, 80);
        EXPECT_GT(redPixels(last), 50 * 50);
        if (!broken) {
            // First in the memo: the band starts at 20 mm, the memo's padding is 0.6 mm.
            EXPECT_EQ(last.pixelColor(int(20 * 80 / 25.4), int(30 * 80 / 25.4)), QColor(Qt::red));
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"rich.pdf"_s);
        ASSERT_TRUE(exportPdf(l, pdf));
        const QString text = fs::test::pdfText(pdf);
        EXPECT_EQ(text.count(u"Zelle A"_s), 1);
        EXPECT_EQ(text.count(u"Zelle B"_s), 1);
        // The cells stand side by side on one line, the second 25 mm to the right of the first.
        bool sideBySide = false;
        for (const QString& line : text.split(u'\n'))
            if (line.contains(u"Zelle A"_s) && line.indexOf(u"Zelle B"_s) > line.indexOf(u"Zelle A"_s) + 8)
                sideBySide = true;
        EXPECT_TRUE(sideBySide) << text.toStdString();
    }
}

TEST(ReportOutput, RichDocumentBrokenAcrossSheetsKeepsItsTableLines)
{
    // A document (lengths in the report's 1/10 mm) holding a table of 40 rows, "Zeile n" | "Wert
    // n", columns 30 mm wide, 1 mm cell padding, a 0.3 mm line on every side of every cell: on the
    // small page it runs over several sheets. The memo's text starts 10.6 mm from the sheet's left
    // edge (margin and padding), so the line between the columns runs at 40.6 mm.
    auto doc = std::make_shared<QTextDocument>();
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(10);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 300), QTextLength(QTextLength::FixedLength, 300)});
    constexpr int kRows = 40;
    QTextTable* table = QTextCursor(doc.get()).insertTable(kRows, 2, tf);
    QTextCharFormat text;
    text.setProperty(QTextFormat::FontPixelSize, 35); // 10 pt in 1/10 mm
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            f.setBorder(3);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderBrush(Qt::black);
            cell.setFormat(f);
            cell.firstCursorPosition().insertText((c == 0 ? u"Zeile %1"_s : u"Wert %1"_s).arg(r + 1), text);
        }
    Report r;
    r.getValue = [&](const QString&) { return ReportValue::rich(doc); };
    ReportPage p = smallPage();
    ReportBand b;
    b.name = u"Text"_s;
    b.height_mm = 5;
    ReportObject grow = memo(u"[Tabelle]"_s, QRectF(0, 0, 70, 5));
    grow.grow = true;
    b.objects.push_back(grow);
    p.bands = {b};
    r.pages = {p};
    const Layout l = layoutReport(r);
    EXPECT_TRUE(l.warnings.isEmpty()) << l.warnings.join(u"; "_s).toStdString();
    ASSERT_GE(l.sheets.size(), 3u);

    // Every sheet that holds a part of the table shows the line between the columns along that
    // part: dark pixels at 40.6 mm in most pixel rows of the band.
    constexpr double kDpi = 200;
    const auto px = [](double mm) { return int(std::lround(mm / 25.4 * kDpi)); };
    for (std::size_t s = 0; s < l.sheets.size(); ++s) {
        const QImage sheet = renderSheet(l, int(s), kDpi);
        const PlacedBand& band = l.sheets[s].bands.at(0);
        int rows = 0, lined = 0;
        for (int y = px(band.top_mm + 1); y < px(band.top_mm + band.height_mm - 1); ++y) {
            ++rows;
            for (int x = px(40.1); x <= px(41.1); ++x)
                if (qGray(sheet.pixel(x, y)) < 128) {
                    ++lined;
                    break;
                }
        }
        EXPECT_GT(lined, rows * 9 / 10) << "sheet " << s + 1;
    }
    // The lines are drawn without the text: each cell's text is in the PDF once.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"tabelle.pdf"_s);
    ASSERT_TRUE(exportPdf(l, pdf));
    const QString all = fs::test::pdfText(pdf);
    for (int i = 1; i <= kRows; ++i) {
        EXPECT_EQ(all.count(QRegularExpression(u"\\bZeile %1\\b"_s.arg(i))), 1) << i;
        EXPECT_EQ(all.count(QRegularExpression(u"\\bWert %1\\b"_s.arg(i))), 1) << i;
    }
}
