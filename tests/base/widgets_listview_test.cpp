// The owner-drawn list view: its painting rules as functions, check-box clicks, update nesting,
// row height, CSV output, scroll following, and one painted list checked pixel by pixel.
#include "base/WKPictures.h"
#include "base/widgets/WKListView.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

struct StyleCase {
    const char* name;
    int index;
    bool selected, checked;
    int stateIndex;
    QColor brush, font;
};

TEST(ListRowStyle, ColoursTable)
{
    const QColor sel(0, 0, 128), selText(Qt::white), checkedText(0x7F, 0x7F, 0x7F);
    const QColor even(0xE6, 0xE9, 0xEA), odd(0xD2, 0xD6, 0xD9), item(Qt::black);
    const QColor s0(Qt::red), s1(Qt::green), s2(Qt::yellow);
    const TWKListColors colors{sel, selText, checkedText, even, odd, {s0, s1, s2, QColor()}};
    const StyleCase cases[] = {
        {"row0_even", 0, false, false, -1, even, item},
        {"row1_odd", 1, false, false, -1, odd, item},
        {"row2_even", 2, false, false, -1, even, item},
        {"selected_wins_over_checked_and_state", 3, true, true, 1, sel, selText},
        {"checked_text", 3, false, true, -1, odd, checkedText},
        {"third_state_colour", 4, false, false, 2, s2, item},
        {"state_and_checked", 5, false, true, 0, s0, checkedText},
        {"state_past_the_end", 5, false, false, 5, odd, item},
        {"state_system_colour", 6, false, false, 3, even, item},
        {"state_negative", 7, false, false, -1, odd, item},
    };
    for (const StyleCase& c : cases) {
        const TWKRowStyle s = WKListRowStyle(c.index, c.selected, c.checked, c.stateIndex, item, colors);
        EXPECT_EQ(s.brush, c.brush) << c.name;
        EXPECT_EQ(s.font, c.font) << c.name;
    }
}

TEST(ListRowStyle, OffsetsTable)
{
    struct V {
        int row, content;
        TVAlignment align;
        int expected;
    };
    const V vertical[] = {
        {17, 13, vtaCenter, 2}, {17, 13, vtaTop, 0},     {17, 13, vtaBottom, 4},
        {18, 13, vtaCenter, 2}, {13, 17, vtaCenter, -2}, {13, 17, vtaBottom, -4},
    };
    for (const V& v : vertical)
        EXPECT_EQ(WKListVerticalOffset(v.row, v.content, v.align), v.expected) << v.row << " " << v.content;

    struct H {
        int column, text;
        Qt::Alignment align;
        int expected;
    };
    const H horizontal[] = {
        {100, 30, Qt::AlignLeft, 2},   {100, 30, Qt::AlignRight, 70}, {100, 30, Qt::AlignHCenter, 35},
        {100, 31, Qt::AlignHCenter, 34}, // 69 / 2
        {20, 31, Qt::AlignHCenter, -5},  // −11 / 2 toward zero
    };
    for (const H& h : horizontal)
        EXPECT_EQ(WKListHorizontalOffset(h.column, h.text, h.align), h.expected) << h.column << " " << h.text;

    struct B {
        int top, height;
        TVAlignment align;
        int expected;
    };
    const B boxes[] = {
        {10, 17, vtaCenter, 11}, {10, 17, vtaTop, 10},   {10, 17, vtaBottom, 13},
        {10, 14, vtaCenter, 10}, {10, 12, vtaCenter, 10}, {10, 12, vtaBottom, 8},
    };
    for (const B& b : boxes)
        EXPECT_EQ(WKListCheckBoxTop(b.top, b.height, b.align), b.expected) << b.height << " " << b.align;

    EXPECT_TRUE(WKListCheckBoxHit(0));
    EXPECT_TRUE(WKListCheckBoxHit(14));
    EXPECT_FALSE(WKListCheckBoxHit(15));
    EXPECT_FALSE(WKListCheckBoxHit(-1));
}

TEST(ListShortenText, WithAFixedMetric)
{
    // Letters are 7 px wide, dots 3 px: "..." is 9 px.
    auto width = [](const QString& s) {
        int w = 0;
        for (QChar c : s)
            w += c == QLatin1Char('.') ? 3 : 7;
        return w;
    };
    struct Row {
        const char* text;
        int column;
        const char* expected;
    };
    const Row rows[] = {
        {"Hello", 40, "Hello"},  // 35 ≤ 37
        {"Hello", 38, "Hello"},  // 35 ≤ 35
        {"Hello", 37, "Hel..."}, // room 34: "Hell..." 37, "Hel..." 30
        {"Hello", 20, "H..."},   // room 17: "He..." 23, "H..." 16
        {"Hello", 12, "..."},    // room 9: the dots alone
        {"Hello", 10, ".."},     // room 7: "..." 9, ".." 6
        {"Hello", 8, "."},       // room 5: ".." 6, "." 3
        {"Hello", 5, ""},        // room 2: even one dot is too wide
        {"Hello", 0, ""},
        {"Hello", -4, ""},
        {"", 0, ""},
        {"", 20, ""},
    };
    for (const Row& r : rows) {
        const QString got = WKListShortenText(u8(r.text), r.column, width);
        EXPECT_EQ(got, u8(r.expected)) << r.text << " in " << r.column;
        EXPECT_TRUE(got.isEmpty() || width(got) <= r.column - 3) << r.text << " in " << r.column;
    }
    // A character outside the basic plane comes off whole.
    const QString emoji = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(WKListShortenText(emoji, 26, width), QStringLiteral("ab..."));
}

TEST(ListCsv, QuotingTable)
{
    struct Row {
        const char* text;
        char delimiter;
        const char* expected;
    };
    const Row rows[] = {
        {"abc", ',', "abc"},
        {"a,b", ',', "\"a,b\""},
        {"a;b", ',', "a;b"},
        {"a;b", ';', "\"a;b\""},
        {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
        {"2\" pipe, long", ',', "\"2\"\" pipe, long\""},
        {"line\nbreak", ',', "\"line\nbreak\""},
        {"cr\r", ',', "\"cr\r\""},
        {"", ',', ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QuoteCSVField(u8(r.text), QLatin1Char(r.delimiter)), u8(r.expected)) << r.text;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ListCsv, SaveInDisplayOrderThroughASafeWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TWKListView list;
    list.AddColumn(QStringLiteral("A"), 50);
    list.AddColumn(QStringLiteral("B"), 50);
    list.AddColumn(u8("Größe"), 50);
    const QString path = dir.filePath(QStringLiteral("list.csv"));

    QString error;
    EXPECT_FALSE(list.SaveToCSV(path, &error)); // no rows: nothing written
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    list.AddItem(QStringLiteral("1"), {QStringLiteral("x;y"), QStringLiteral("q\"t")});
    list.AddItem(QStringLiteral("2")); // fewer sub-items than columns
    list.header()->moveSection(2, 0);  // display order: Größe, A, B
    list.SetDelimiter(QLatin1Char(';'));
    list.SetSaveHeader(true);
    ASSERT_TRUE(list.SaveToCSV(path, &error)) << qPrintable(error);
    EXPECT_EQ(readAll(path), u8("Größe;A;B\r\n\"q\"\"t\";1;\"x;y\"\r\n;2;\r\n").toUtf8());

    // Without a delimiter set the comma is used, and without SaveHeader no caption line.
    list.SetDelimiter(QChar());
    list.SetSaveHeader(false);
    ASSERT_TRUE(list.SaveToCSV(path, &error)) << qPrintable(error);
    EXPECT_EQ(readAll(path), QByteArray("\"q\"\"t\",1,x;y\r\n,2,\r\n"));

    // A file that cannot be written: an error naming it, the old file of the same name untouched.
    const QString blocked = dir.filePath(QStringLiteral("missing/list.csv"));
    EXPECT_FALSE(list.SaveToCSV(blocked, &error));
    EXPECT_TRUE(error.contains(blocked)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(blocked));
}

// A list laid out like the accessory page's: no headers, whole-row selection, row height 17,
// the colours stored as $00BBGGRR.
class AccessoryList : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setHeaderHidden(true);
        list.SetItemHeight(17);
        list.SetEvenItemColor(ColorFromTColor(0xEAE9E6));
        list.SetOddItemColor(ColorFromTColor(0xD9D6D2));
        list.SetCheckedTextColor(ColorFromTColor(0x7F7F7F));
        list.SetSelectionColor(QColor(0, 0, 128));
        list.AddColumn(QStringLiteral("Quantity"), 40);
        list.AddColumn(QStringLiteral("ArtNo"), 110);
        list.AddColumn(QStringLiteral("Article"), 376);
        for (int i = 0; i < 4; ++i)
            list.AddItem(QString::number(i + 1), {QStringLiteral("A-%1").arg(i), QStringLiteral("MMMMMM")});
        list.resize(600, 120);
        list.show();
        QApplication::processEvents();
    }

    void click(int x, int y)
    {
        const QPointF local(x, y);
        const QPointF global = list.viewport()->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
    }

    TWKListView list;
};

TEST_F(AccessoryList, PaintsRowColoursAndCheckedText)
{
    list.SetChecked(1, true);
    list.setCurrentItem(list.Item(2)); // selects row 2
    const QImage img = list.viewport()->grab().toImage();
    ASSERT_GE(img.height(), 4 * 17);
    // Past the short texts of the article column the row colour shows pure.
    EXPECT_EQ(QColor(img.pixel(560, 8)), QColor(0xE6, 0xE9, 0xEA));  // row 0, even
    EXPECT_EQ(QColor(img.pixel(560, 25)), QColor(0xD2, 0xD6, 0xD9)); // row 1, odd
    EXPECT_EQ(QColor(img.pixel(560, 42)), QColor(0, 0, 128));        // row 2, selected
    EXPECT_EQ(QColor(img.pixel(560, 59)), QColor(0xD2, 0xD6, 0xD9)); // row 3, odd
    // The row boundaries lie every 17 pixels.
    EXPECT_EQ(QColor(img.pixel(560, 16)), QColor(0xE6, 0xE9, 0xEA));
    EXPECT_EQ(QColor(img.pixel(560, 17)), QColor(0xD2, 0xD6, 0xD9));

    // The darkest pixel of the article text: black in row 0, the checked grey in row 1 (the text
    // is antialiased, so only the fully covered pixels reach the text colour).
    auto darkest = [&img](int row) {
        int best = 255;
        for (int y = row * 17; y < row * 17 + 17; ++y)
            for (int x = 152; x < 300; ++x)
                best = std::min(best, qGray(img.pixel(x, y)));
        return best;
    };
    EXPECT_LT(darkest(0), 0x40);
    EXPECT_GE(darkest(1), 0x7F - 2);
    EXPECT_LT(darkest(1), 0xB0);
}

TEST_F(AccessoryList, CheckBoxClicks)
{
    list.SetCheckboxes(true);
    QList<std::pair<int, bool>> spy;
    QObject::connect(&list, &TWKListView::CheckboxClick, [&spy](int item, bool state) { spy.append({item, state}); });
    click(14, 17 + 8); // row 1
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).first, 1);
    EXPECT_TRUE(spy.at(0).second);
    EXPECT_TRUE(list.Checked(1));
    click(15, 17 + 8); // right of the hit area
    EXPECT_EQ(spy.size(), 1);
    EXPECT_TRUE(list.Checked(1));
    click(0, 17 + 8); // toggles back
    EXPECT_EQ(spy.size(), 2);
    EXPECT_FALSE(list.Checked(1));
    click(5, 4 * 17 + 10); // below the last row
    EXPECT_EQ(spy.size(), 2);
    for (int i = 0; i < list.ItemCount(); ++i)
        EXPECT_FALSE(list.Checked(i)) << i;

    // Without check boxes a click there checks nothing.
    list.SetCheckboxes(false);
    click(5, 8);
    EXPECT_EQ(spy.size(), 2);
    EXPECT_FALSE(list.Checked(0));
}

TEST_F(AccessoryList, CheckBoxHitFollowsSidewaysScrolling)
{
    // Narrow the list so that it scrolls sideways, then scroll by 10 px: the box now lies at
    // x = −8…6 of the visible area, and the hit area (row x 0…14) at −10…4.
    list.resize(200, 120);
    QApplication::processEvents();
    ASSERT_GT(list.horizontalScrollBar()->maximum(), 10);
    list.horizontalScrollBar()->setValue(10);
    list.SetCheckboxes(true);
    click(5, 8); // row x 15
    EXPECT_FALSE(list.Checked(0));
    click(4, 8); // row x 14
    EXPECT_TRUE(list.Checked(0));
}

TEST_F(AccessoryList, PicturesBesideTheCheckBoxAndInSubItems)
{
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QPixmap blue(6, 6);
    blue.fill(Qt::blue);
    list.SetCheckboxes(true);
    list.SetSmallImages({red});
    list.SetImageIndex(0, 0);
    list.SetSubImages({blue});
    list.SetSubItemImage(0, 0, 0); // ArtNo column of row 0
    list.SetShowTextBySubImages(false);
    const QImage img = list.viewport()->grab().toImage();
    // The first column's picture starts right of the check box (x = 18; its text is not empty,
    // so no centring) and is centred vertically: (17 − 8) / 2 = 4.
    EXPECT_EQ(QColor(img.pixel(18, 4)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(25, 11)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(17, 8)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(26, 8)), QColor(Qt::red));
    // The sub-item's text is dropped, so its picture sits at the column's left (left alignment):
    // the ArtNo column starts at 40; vertically (17 − 6) / 2 = 5.
    EXPECT_EQ(QColor(img.pixel(40, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(45, 10)), QColor(Qt::blue));
    // No text after the picture: the rest of the ArtNo column is the plain row colour.
    int textPixels = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 46; x < 150; ++x)
            textPixels += QColor(img.pixel(x, y)) != QColor(0xE6, 0xE9, 0xEA);
    EXPECT_EQ(textPixels, 0);
    // Row 1 has no pictures.
    EXPECT_NE(QColor(img.pixel(20, 17 + 8)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(42, 17 + 8)), QColor(Qt::blue));
}

TEST_F(AccessoryList, UpdateNestingAndItemHeight)
{
    list.EndUpdate(); // without BeginUpdate: nothing
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_TRUE(list.updatesEnabled());
    list.BeginUpdate();
    list.BeginUpdate();
    EXPECT_FALSE(list.updatesEnabled());
    EXPECT_FALSE(list.header()->updatesEnabled());
    list.EndUpdate();
    EXPECT_EQ(list.UpdateCount(), 1);
    EXPECT_FALSE(list.updatesEnabled());
    list.EndUpdate();
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_TRUE(list.updatesEnabled());
    list.EndUpdate();
    EXPECT_EQ(list.UpdateCount(), 0);

    EXPECT_EQ(list.visualItemRect(list.Item(1)).height(), 17);
    EXPECT_EQ(list.visualItemRect(list.Item(1)).top(), 17);
    for (int h : {0, -3}) {
        list.SetItemHeight(h);
        EXPECT_EQ(list.ItemHeight(), 17) << h;
    }
    list.SetItemHeight(20);
    QApplication::processEvents();
    EXPECT_EQ(list.visualItemRect(list.Item(1)).top(), 20);
    EXPECT_EQ(list.GetIndexAtPoint(100, 45), 2);
    EXPECT_EQ(list.GetColumnAtPoint(100, 45), 1);
    EXPECT_EQ(list.GetIndexAtPoint(100, 4 * 20 + 5), -1);
    EXPECT_EQ(list.GetColumnAtPoint(100, 4 * 20 + 5), -1);
}

TEST_F(AccessoryList, ColoursAndItemsKeepTheirLists)
{
    // Font colours travel with their items when an item is deleted.
    list.SetItemFontColor(2, Qt::red);
    list.SetItemFontColor(9, Qt::blue); // ignored
    list.DeleteItem(1);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(list.GetItemFontColor(1), QColor(Qt::red));
    EXPECT_EQ(list.GetItemFontColor(0), list.palette().color(QPalette::Text));
    EXPECT_EQ(list.GetItemFontColor(7), list.palette().color(QPalette::Text));
    list.DeleteItem(-1);
    list.DeleteItem(3);
    EXPECT_EQ(list.ItemCount(), 3);

    EXPECT_EQ(list.AddItemStateColor(Qt::red), 0);
    EXPECT_EQ(list.AddItemStateColor(Qt::green), 1);
    list.SetItemStateColor(1, Qt::yellow);
    list.SetItemStateColor(2, Qt::blue); // ignored
    EXPECT_EQ(list.GetItemStateColor(1), QColor(Qt::yellow));
    EXPECT_FALSE(list.GetItemStateColor(2).isValid());
    list.ClearItemStateColors();
    EXPECT_FALSE(list.GetItemStateColor(0).isValid());

    EXPECT_EQ(list.SubItemCount(0), 2);
    EXPECT_EQ(list.SubItemImage(0, 1), -1);
    list.SetSubItemImage(0, 1, 3);
    list.SetSubItemImage(0, 5, 3); // no such sub-item: ignored
    EXPECT_EQ(list.SubItemImage(0, 1), 3);
    EXPECT_EQ(list.SubItemCount(0), 2);
}

TEST(ListSync, FollowsHorizontalScrollingOneWay)
{
    TWKListView a;
    TWKListView b;
    for (TWKListView* l : {&a, &b}) {
        l->AddColumn(QStringLiteral("wide"), 800);
        l->AddItem(QStringLiteral("x"));
        l->resize(200, 100);
        l->show();
    }
    QApplication::processEvents();
    ASSERT_GT(a.horizontalScrollBar()->maximum(), 100);
    ASSERT_GT(b.horizontalScrollBar()->maximum(), 100);

    a.SetSyncListView(&b);
    a.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(b.horizontalScrollBar()->value(), 40);
    a.horizontalScrollBar()->setValue(30);
    EXPECT_EQ(b.horizontalScrollBar()->value(), 30);
    b.horizontalScrollBar()->setValue(70); // b does not lead a
    EXPECT_EQ(a.horizontalScrollBar()->value(), 30);
    // By the difference: b keeps its own lead.
    a.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(b.horizontalScrollBar()->value(), 80);

    // Two lists that name each other do not follow each other.
    b.SetSyncListView(&a);
    a.horizontalScrollBar()->setValue(10);
    EXPECT_EQ(b.horizontalScrollBar()->value(), 80);
    b.horizontalScrollBar()->setValue(50);
    EXPECT_EQ(a.horizontalScrollBar()->value(), 10);
}

TEST(ListColumns, ResizingByTheProgramReportsOnce)
{
    TWKListView list;
    list.AddColumn(QStringLiteral("a"), 40);
    list.AddColumn(QStringLiteral("b"), 60, Qt::AlignRight);
    int sized = 0;
    QObject::connect(&list, &TWKListView::ColumnSized, [&sized] { ++sized; });
    list.header()->resizeSection(1, 90);
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(list.header()->sectionSize(1), 90);
    EXPECT_EQ(Qt::Alignment(list.headerItem()->textAlignment(1)) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

} // namespace
