// The category tiles, the four filter buttons and the type and fan lists on small catalogue trees
// built by hand, so that each case shows one rule.

#include "CategoryTiles.h"
#include "FanCatalogueView.h"
#include "fancomp/ListOfFans.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a filter state from the four buttons in the order 50 Hz, 60 Hz, AC, EC, so each table row
// can show its pressed buttons in one call.
TFilterState filter(bool f50, bool f60, bool ac, bool ec)
{
    TFilterState f;
    f.f50Hz = f50;
    f.f60Hz = f60;
    f.AC = ac;
    f.EC = ec;
    return f;
}

// ---- the filter of series and fans: one table ---------------------------------------------------

struct FilterCase {
    // Printed with each failed expectation, so a failure names its row.
    const char* name;
    const char16_t* motors; // the series' motor list, also the fan's motor type
    const char16_t* frequencies; // the series' frequency list, also the fan's frequency
    // The buttons pressed; the table shows that pressed buttons of one group are alternatives
    // ("50_60_pressed_list_60" passes with "60Hz" alone) and that both groups must pass
    // ("motor_passes_frequency_fails").
    TFilterState pressed;
    bool series; // CategoryMatchesFilter
    bool fan; // FanMatchesFilter
};

TEST(FanFilters, SeriesAndFansAgainstThePressedButtons)
{
    // With nothing pressed even empty lists pass, but once any button is pressed an empty list
    // fails ("empty_lists_with_buttons").
    const FilterCase cases[] = {
        { "nothing_pressed_passes_all", u"AC", u"60Hz", filter(false, false, false, false), true, true },
        { "nothing_pressed_empty_lists", u"", u"", filter(false, false, false, false), true, true },
        { "ac_pressed_list_ac_ec", u"AC,EC", u"50Hz", filter(false, false, true, false), true, true },
        { "ec_pressed_list_ac_ec", u"AC,EC", u"50Hz", filter(false, false, false, true), true, true },
        { "ac_pressed_list_ec_only", u"EC", u"50Hz", filter(false, false, true, false), false, false },
        { "ac_and_ec_pressed_list_ec", u"EC", u"50Hz", filter(false, false, true, true), true, true },
        { "60_pressed_dual_frequency", u"EC", u"50/60Hz", filter(false, true, false, false), true, true },
        // Only AC pressed: a series needs the pressed frequency itself; a fan for both passes.
        { "60_ac_pressed_dual_only", u"AC", u"50/60Hz", filter(false, true, true, false), false, true },
        { "60_ac_pressed_dual_and_60", u"AC", u"50/60Hz,60Hz", filter(false, true, true, false), true, true },
        { "60_ac_pressed_dual_and_50", u"AC", u"50/60Hz,50Hz", filter(false, true, true, false), false, true },
        { "60_ac_ec_pressed_dual_only", u"AC", u"50/60Hz", filter(false, true, true, true), true, true },
        { "50_pressed_list_60", u"EC", u"60Hz", filter(true, false, false, false), false, false },
        { "50_60_pressed_list_60", u"EC", u"60Hz", filter(true, true, false, false), true, true },
        { "letter_case_ignored", u"ec", u"50hz", filter(true, false, false, true), true, true },
        { "empty_lists_with_buttons", u"", u"", filter(true, false, false, true), false, false },
        { "motor_passes_frequency_fails", u"EC", u"60Hz", filter(true, false, false, true), false, false },
        // Only the comma separates: a blank does not split "60Hz 50Hz" into two entries.
        { "blank_is_no_separator", u"EC", u"60Hz 50Hz", filter(true, false, false, false), false, false },
        { "quoted_entry_with_comma", u"EC", u"\"50Hz,x\",60Hz", filter(true, false, false, false), false, false },
        { "second_entry_matches", u"AC,EC", u"50Hz,60Hz", filter(false, true, false, true), true, true },
    };
    // Each row fills the series and its fan with the same texts, so the two expectations differ
    // only in the rule each function keeps.
    for (const FilterCase& c : cases) {
        TCatListItem series(nullptr);
        series.FMotor = QString::fromUtf16(c.motors);
        series.FFrequenz = QString::fromUtf16(c.frequencies);
        // The fan is built on the series declared before it, so the series outlives the fan inside
        // each loop pass.
        TFanListItem fan(&series);
        fan.FMotortype = series.FMotor;
        fan.FFrequency = series.FFrequenz;
        EXPECT_EQ(CategoryMatchesFilter(series, c.pressed), c.series) << c.name;
        EXPECT_EQ(FanMatchesFilter(fan, c.pressed), c.fan) << c.name;
    }
}

// A blank stays inside an entry, an empty text gives an empty list, a comma at either end gives an
// empty entry there, quotes keep a comma inside one entry and a doubled quote gives one quote
// character.
TEST(FanFilters, ListsSplitOnlyAtCommas)
{
    const struct {
        const char16_t* text;
        QStringList items;
    } cases[] = {
        { u"", {} },
        { u"50Hz", { u"50Hz"_s } },
        { u"50Hz,60Hz", { u"50Hz"_s, u"60Hz"_s } },
        { u"50 Hz,60Hz", { u"50 Hz"_s, u"60Hz"_s } },
        { u" 60Hz", { u" 60Hz"_s } },
        { u"AC,", { u"AC"_s, QString() } },
        { u",AC", { QString(), u"AC"_s } },
        { u"\"50 Hz\",60Hz", { u"50 Hz"_s, u"60Hz"_s } },
        { u"\"a,b\",c", { u"a,b"_s, u"c"_s } },
        { u"\"q\"\"r\"", { u"q\"r"_s } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAtCommas(QString::fromUtf16(c.text)), c.items) << QString::fromUtf16(c.text).toStdString();
}

// The rows show the rule: a frequency button is pressed when "50" or "60" occurs anywhere in the
// frequency list, and a motor button only when the motor list is exactly "AC" or "EC", case
// included; an empty series presses nothing.
TEST(FanFilters, FilterSetByACategory)
{
    const struct {
        const char16_t* frequencies;
        const char16_t* motors;
        TFilterState expected;
    } cases[] = {
        { u"50Hz,60Hz", u"AC,EC", filter(true, true, false, false) }, // several motor types: no motor filter
        { u"50/60Hz", u"EC", filter(true, true, false, true) }, // "50" and "60" as substrings
        { u"60Hz", u"AC", filter(false, true, true, false) },
        { u"50Hz", u"ec", filter(true, false, false, false) }, // the motor must match exactly
        { u"", u"", filter(false, false, false, false) },
    };
    for (const auto& c : cases) {
        TCatListItem series(nullptr);
        series.FFrequenz = QString::fromUtf16(c.frequencies);
        series.FMotor = QString::fromUtf16(c.motors);
        // On failure the message names both lists of the row.
        EXPECT_EQ(FilterFromCategory(series), c.expected)
            << QString::fromUtf16(c.frequencies).toStdString() << " " << QString::fromUtf16(c.motors).toStdString();
    }
}

// ---- a catalogue tree built by hand -------------------------------------------------------------

struct FanSpec {
    // Only the type has no default; every other field falls back to the value set below.
    const char16_t* type;
    const char16_t* voltage = u"1x230V";
    // Release codes are separated by blanks, as in "TAR DEM", and are merged up the tree.
    const char16_t* codes = u"TAR";
    bool archived = false;
    // The tests treat 0 as shown, 2 as a fan that is not ErP-ready and -3 as hidden.
    int erp = 0;
    const char16_t* frequency = u"50Hz";
    const char16_t* motor = u"EC";
};

// Adds a series m.s.r with its fans; the release codes, frequencies and motor types are gathered
// upward as the catalogue loader does.
TCatListItem* addSeries(
    TListOfFans& list, int m, int s, int r, const std::vector<FanSpec>& fans, const QString& picture = QString())
{
    // A main node is made only the first time its number comes, so later series with the same m
    // share it; the same holds for the sub node below.
    TCatListItem* main = list.FindItem(m);
    if (!main) {
        main = list.AddItem();
        main->FCategorie = m;
        main->FSelected = true;
        main->FCatText = u"Main %1"_s.arg(m);
    }
    TCatListItem* sub = main->FindItem(s);
    if (!sub) {
        sub = main->SubItems->AddItem(main);
        sub->FCategorie = s;
        sub->FSelected = true;
    }
    // The series is always added, even when r repeats, which lets a test create one category code
    // twice.
    TCatListItem* series = sub->SubItems->AddItem(sub);
    series->FCategorie = r;
    series->FSelected = true;
    series->FCatText = u"Series %1.%2.%3"_s.arg(m).arg(s).arg(r);
    series->FSeriesName = series->FCatText;
    series->FPicFile = picture;
    for (const FanSpec& f : fans) {
        TFanListItem* fan = series->FanList->AddItem(series);
        // Type and display type get the same text, so lists that show either one read the spec's
        // type.
        fan->FvTyp = fan->FDisplayTyp = QString::fromUtf16(f.type);
        fan->FVoltage = QString::fromUtf16(f.voltage);
        fan->FCodes = QString::fromUtf16(f.codes);
        fan->FArchiv = f.archived;
        fan->FERPState = f.erp;
        fan->FFrequency = QString::fromUtf16(f.frequency);
        fan->FMotortype = QString::fromUtf16(f.motor);
        // Every fan's values are merged into its series, sub and main node, so each level holds
        // the values of all fans below it.
        for (TCatListItem* node : { series, sub, main }) {
            node->FCodes = MergeReleaseCodes(node->FCodes, fan->FCodes);
            // A value is appended only when absent, so two 50 Hz fans and one 60 Hz fan leave
            // "50Hz,60Hz" on each of the three nodes.
            QStringList freq = SplitAtCommas(node->FFrequenz), motor = SplitAtCommas(node->FMotor);
            if (!freq.contains(fan->FFrequency))
                freq << fan->FFrequency;
            if (!motor.contains(fan->FMotortype))
                motor << fan->FMotortype;
            node->FFrequenz = freq.join(u',');
            node->FMotor = motor.join(u',');
        }
    }
    // The series is returned so a test can reach it without a lookup.
    return series;
}

// Reduces the tiles to their codes, so a whole expected list is compared at once.
QStringList codesOf(const std::vector<TCategoryTile>& tiles)
{
    QStringList codes;
    for (const TCategoryTile& t : tiles)
        codes << t.Code;
    return codes;
}

// Traced: the second 1.1.1 is dropped as a duplicate, 1.1.2 lacks TAR, 1.2.1 has only an archived
// fan, 2.1.1 has no ErP-ready fan, 2.1.2 is hidden, 2.1.3 fails its own filter, 3.1.1 has code X;
// 2.1.4 and 4.1.1 (its codes include TAR) remain.
TEST(CategoryTiles, OneTilePerReleasedCategoryThatShowsFans)
{
    TListOfFans list;
    addSeries(list, 1, 1, 1, { { u"A1" } });
    addSeries(list, 1, 1, 1, { { u"A1b" } }); // the same category code a second time
    TCatListItem* dem = addSeries(list, 1, 1, 2, { { u"B1", u"1x230V", u"DEM" } });
    addSeries(list, 1, 2, 1, { { u"C1", u"1x230V", u"TAR", true } }); // its only fan archived
    addSeries(list, 2, 1, 1, { { u"D1", u"1x230V", u"TAR", false, 2 } }); // no ErP-ready fan
    addSeries(list, 2, 1, 2, { { u"E1", u"1x230V", u"TAR", false, -3 } }); // its only fan hidden
    // An AC series for both mains frequencies: its click presses AC, 50 Hz and 60 Hz, under which
    // a series needs "50Hz" or "60Hz" itself.
    addSeries(list, 2, 1, 3, { { u"F1", u"1x230V", u"TAR", false, 0, u"50/60Hz", u"AC" } });
    addSeries(list, 2, 1, 4, { { u"G1", u"1x230V", u"TAR", false, 0, u"60Hz", u"AC" } });
    TCatListItem* demMain = addSeries(list, 3, 1, 1, { { u"H1", u"1x230V", u"X" } });
    addSeries(list, 4, 1, 1, { { u"I1", u"1x230V", u"TAR DEM", false, 0, u"50/60Hz", u"EC" } });

    // Pictures are looked up under "/pics/"; the release code TAR decides which series may give
    // tiles.
    const std::vector<TCategoryTile> tiles = CollectCategoryTiles(list, u"TAR"_s, u"/pics/"_s);
    EXPECT_EQ(codesOf(tiles), (QStringList { u"1.1.1"_s, u"2.1.4"_s, u"4.1.1"_s }));
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0].Caption, u"Series 1.1.1"_s);
    EXPECT_TRUE(tiles[0].PictureFile.isEmpty()) << "a series without a picture name has no picture";
    // Without the code: not allowed down to the fans' series, the node itself not selected.
    EXPECT_FALSE(dem->Allowed());
    EXPECT_FALSE(dem->Selected());
    // Main 3 has only code X: it fails itself, and its sub node and series inherit the not-allowed
    // state while staying selected.
    EXPECT_FALSE(demMain->FParent->Allowed());
    EXPECT_FALSE(list.FindItem(3)->Allowed());
    EXPECT_FALSE(list.FindItem(3)->Selected());
    EXPECT_FALSE(demMain->Allowed()) << "not allowed spreads below";
    EXPECT_TRUE(demMain->Selected()) << "not selected only on the node that failed";
    EXPECT_TRUE(list.FindItem(1)->Allowed());
    EXPECT_TRUE(list.FindItem(1)->FindItem(1)->Allowed());
}

// Twelve series over three main nodes: r from 1 to 4 falls under main 1, 5 to 8 under main 2, 9 to
// 12 under main 3.
TEST(CategoryTiles, TwelveSeriesGiveTenTilesAndAMissingPictureLeavesTheTileEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pics = dir.path() + u'/';
    QImage picture(80, 80, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(pics + u"cat_b.png"_s));
    TListOfFans list;
    for (int r = 1; r <= 12; ++r)
        addSeries(list, 1 + (r - 1) / 4, 1, r, { { u"T" } }, r == 1 ? u"missing.png"_s : u"cat_b.png"_s);
    const std::vector<TCategoryTile> tiles = CollectCategoryTiles(list, u"TAR"_s, pics);
    // Collection keeps all twelve; only the page limits them to ten.
    ASSERT_EQ(tiles.size(), 12u);
    // The picture path is the folder plus the name even when the file does not exist.
    EXPECT_EQ(tiles[0].PictureFile, pics + u"missing.png"_s);

    TCategoryTilesPage page;
    page.Fill(tiles);
    EXPECT_EQ(page.VisibleTileCount(), 10);
    // Tile numbers start at 1; tile 10 is series 10 under main 1 + (10-1)/4 = 3, and numbers past
    // the shown tiles give an empty code.
    EXPECT_EQ(page.TileCode(1), u"1.1.1"_s);
    EXPECT_EQ(page.TileCode(10), u"3.1.10"_s);
    EXPECT_TRUE(page.TileCode(11).isEmpty());
    // The tile widgets are found by their object names, numbered like the tiles.
    auto* first = page.findChild<QLabel*>(u"CatImage_1"_s);
    auto* second = page.findChild<QLabel*>(u"CatImage_2"_s);
    ASSERT_TRUE(first && second);
    // The missing file leaves the first image label without a pixmap rather than stopping the
    // fill.
    EXPECT_TRUE(first->pixmap().isNull());
    EXPECT_FALSE(second->pixmap().isNull()) << "the next tile is filled after a missing picture";
    EXPECT_EQ(page.findChild<QLabel*>(u"CatLabel_2"_s)->text(), u"Series 1.1.2"_s);

    // Filling again with fewer tiles hides the rest.
    page.Fill({ tiles[0], tiles[1] });
    EXPECT_EQ(page.VisibleTileCount(), 2);
}

// Tiles follow catalogue order, so series 1.1.1 is tile 1 and 9.2.7 is tile 2, whatever order they
// were added in.
TEST(CategoryTiles, ClickOnAnyPartOfATileReportsItsCode)
{
    TListOfFans list;
    addSeries(list, 1, 1, 1, { { u"A" } });
    addSeries(list, 9, 2, 7, { { u"B" } });
    TCategoryTilesPage page;
    page.Fill(CollectCategoryTiles(list, u"TAR"_s, QString()));
    QStringList clicked;
    // The callback collects every reported code, the empty ones included.
    page.OnCategoryClicked = [&clicked](const QString& code) { clicked << code; };
    for (const char16_t* name : { u"CatPanel_2", u"CatImage_2", u"CatLabel_1", u"CatInfo_1", u"CatPanel_7" })
        page.CatClick(page.findChild<QObject*>(QString::fromUtf16(name)));
    // A click with no sender also reports an empty code instead of being skipped.
    page.CatClick(nullptr);
    // Tile 7 is not filled: its click reports no code (the fan page still shows).
    EXPECT_EQ(clicked, (QStringList { u"9.2.7"_s, u"9.2.7"_s, u"1.1.1"_s, u"1.1.1"_s, QString(), QString() }));
}

// ---- type list ----------------------------------------------------------------------------------

TEST(TypeList, MainCategoriesKeepOnlySeriesThatPass)
{
    // Traced for 50 Hz and EC: 1.1.2 and main 2 fail the motor, main 3 has only archived fans,
    // 4.1.1 is not selected and 4.2.1 has no ErP-ready fan, so only main 1 with series 1.1.1 is
    // left, and a main with no passing series is not listed.
    TListOfFans list;
    addSeries(list, 1, 1, 1, { { u"EC 1" } });
    addSeries(list, 1, 1, 2, { { u"AC 1", u"1x230V", u"TAR", false, 0, u"50Hz", u"AC" } });
    addSeries(list, 2, 1, 1, { { u"AC 2", u"1x230V", u"TAR", false, 0, u"50Hz", u"AC" } }); // fails an EC filter
    addSeries(list, 3, 1, 1, { { u"old", u"1x230V", u"TAR", true } }); // only archived fans
    addSeries(list, 4, 1, 1, { { u"EC 4" } });
    addSeries(list, 4, 2, 1, { { u"EC 4b", u"1x230V", u"TAR", false, 2 } }); // no ErP-ready fan
    // The lookups go main, sub, series by their category numbers.
    list.FindItem(4)->FindItem(1)->FindItem(1)->FSelected = false; // not selected
    // Flattens the groups into lines, series indented under their main, so order and nesting
    // compare in one list.
    const auto names = [](const std::vector<TTypeListGroup>& groups) {
        QStringList out;
        for (const TTypeListGroup& g : groups) {
            out << g.Main->FCatText;
            for (const TCatListItem* s : g.Series)
                out << u"  "_s + s->FSeriesName;
        }
        return out;
    };
    EXPECT_EQ(names(BuildTypeList(list, filter(true, false, false, true), u"TAR"_s)),
        (QStringList { u"Main 1"_s, u"  Series 1.1.1"_s }));
    EXPECT_EQ(names(BuildTypeList(list, filter(false, false, false, false), u"TAR"_s)),
        (QStringList { u"Main 1"_s, u"  Series 1.1.1"_s, u"  Series 1.1.2"_s, u"Main 2"_s, u"  Series 2.1.1"_s }));
    // An unselected main drops all its series, even ones that pass the AC filter.
    list.FindItem(2)->FSelected = false;
    EXPECT_EQ(names(BuildTypeList(list, filter(false, false, true, false), u"TAR"_s)),
        (QStringList { u"Main 1"_s, u"  Series 1.1.2"_s }));
}

// ---- fan list -----------------------------------------------------------------------------------

TEST(FanList, GroupsByVoltageInCatalogueOrder)
{
    // Under 50 Hz and EC with TAR, the archived, hidden, DEM and 60-Hz-only fans are dropped,
    // while the 50/60 Hz fan stays.
    TListOfFans list;
    TCatListItem* series = addSeries(list, 1, 1, 1,
        { { u"a1", u"1x230V" }, { u"b1", u"3x400V" }, { u"b2", u"3x400V" }, { u"a2", u"1x230V" },
            { u"archived", u"1x230V", u"TAR", true }, { u"hidden", u"1x230V", u"TAR", false, -3 },
            { u"other code", u"1x230V", u"DEM" }, { u"60 Hz only", u"1x230V", u"TAR", false, 0, u"60Hz" },
            { u"dual", u"1x230V", u"TAR", false, 0, u"50/60Hz" }, { u"no voltage", u"" }, { u"a3", u"1x230V" } });
    // A node holding a fan stands alone for a fan without voltage; any other node is a voltage
    // group with a title and fans.
    const std::vector<TFanListNode> nodes = BuildFanList(*series, filter(true, false, false, true), u"TAR"_s);
    QStringList shown;
    for (const TFanListNode& n : nodes) {
        if (n.Fan) {
            shown << n.Fan->FvTyp;
            continue;
        }
        QStringList fans;
        for (const TFanListItem* f : n.Fans)
            fans << f->FvTyp;
        shown << n.Title + u": "_s + fans.join(u',');
    }
    // Voltages A, B, A give three groups; after a fan without voltage the last group goes on.
    EXPECT_EQ(shown, (QStringList { u"1~230V: a1"_s, u"3~400V: b1,b2"_s, u"1~230V: a2,dual,a3"_s, u"no voltage"_s }));
}

// Two fans of one type differ only by frequency; the one with no frequency text cannot be named by
// it.
TEST(FanList, EntriesOfOneTypeForTwoFrequenciesNameTheirFrequency)
{
    TListOfFans list;
    TCatListItem* series = addSeries(list, 2, 1, 1,
        { { u"RKA 200-4E", u"1x230V", u"TAR", false, 0, u"50Hz", u"AC" },
            { u"RKA 200-4E", u"1x230V", u"TAR", false, 0, u"60Hz", u"AC" },
            { u"RKA 250-4E", u"1x230V", u"TAR", false, 0, u"50Hz", u"AC" },
            { u"RKA 250-4E", u"", u"TAR", false, 0, u"", u"AC" } });
    const std::vector<TFanListNode> nodes = BuildFanList(*series, filter(false, false, false, false), u"TAR"_s);
    // The texts are keyed by the fan's address, so each entry is looked up per fan below.
    const QHash<const TFanListItem*, QString> texts = FanEntryTexts(nodes);
    QStringList shown;
    // Read in catalogue order, the order the expected list is written in.
    for (int i = 0; i < series->FanList->Count(); ++i)
        shown << texts.value(series->FanList->GetItem(i));
    // The fan without a frequency keeps its plain text; the other 250 gets its frequency.
    EXPECT_EQ(shown,
        (QStringList { u"RKA 200-4E (50Hz)"_s, u"RKA 200-4E (60Hz)"_s, u"RKA 250-4E (50Hz)"_s, u"RKA 250-4E"_s }));
}

// The rows show that each lowercase "x" after the phase count becomes "~", on both sides of a "/";
// an uppercase "X" and a voltage without a phase count stay as they are.
TEST(FanList, VoltageGroupTitles)
{
    const struct {
        const char16_t* voltage;
        const char16_t* title;
    } cases[] = {
        { u"1x230V", u"1~230V" },
        { u"3x400V", u"3~400V" },
        { u"1x115V/3x400V", u"1~115V/3~400V" },
        { u"230V", u"230V" },
        { u"1X230V", u"1X230V" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoltageGroupTitle(QString::fromUtf16(c.voltage)), QString::fromUtf16(c.title));
}

} // namespace
