// The category tiles and the fan page of the main window on the small sample data set, offscreen:
// tiles and fan entries per category, the filter buttons written to "Zorvex.ini" and read back,
// a selection that survives a filter change, fan selection and the short description.

#include "CategoryTiles.h"
#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "FormViewer.h"
#include "base/WKFileAccess.h"
#include "base/WKInputBlock.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"
#include "support/QtPrint.h"

#include "app/MainWindowStubs.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using apptest::SilentDialogs;
using apptest::Writable;

QStringList fanTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (TFanSelectionPanel::FanOf(*it))
            out << (*it)->text(0);
    return out;
}

QStringList topTexts(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

class FanPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
        folder = dir.path() + u'/';
    }

    std::unique_ptr<TFormMain> start()
    {
        const TFormMainOptions options = apptest::windowOptions(folder, access, dialogs);
        auto w = std::make_unique<TFormMain>(options);
        w->FormCreate();
        EXPECT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
        return w;
    }

    QTemporaryDir dir;
    QString folder;
    SilentDialogs dialogs;
    Writable access;
};

TEST_F(FanPageTest, TilesAndFanEntriesPerCategory)
{
    auto w = start();
    TCategoryTilesPage* tiles = w->CategoryTiles();
    // The small sample's ten series, in catalogue order; in 9.1 the EC grids (series 2) come
    // before the retrofit grids (series 1), as their first fan type sorts first.
    const QStringList codes { u"1.1.1"_s, u"2.1.1"_s, u"3.1.1"_s, u"4.1.1"_s, u"4.2.1"_s, u"5.1.1"_s, u"9.1.2"_s,
        u"9.1.1"_s, u"9.2.1"_s, u"9.3.1"_s };
    ASSERT_EQ(tiles->VisibleTileCount(), 10);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(tiles->TileCode(n), codes[n - 1]) << n;

    // The fans a click on each tile lists. RKE: 250 (1x230V), 400 and 310 (3x400V); the archived
    // 355, the 450 of code DEM and the 500 of ErP state -3 are left out. RKA 200 is one type for
    // 50 and for 60 Hz mains, so its two entries name their frequency.
    const struct {
        const char16_t* code;
        QStringList fans;
        QStringList groups;
    } cases[] = {
        { u"1.1.1", { u"RKE 250-1EC"_s, u"RKE 400-3EC"_s, u"RKE 310-3EC"_s }, { u"1~230V"_s, u"3~400V"_s } },
        { u"2.1.1", { u"RKA 200-4E (50Hz)"_s, u"RKA 200-4E (60Hz)"_s }, { u"1~230V"_s } },
        { u"3.1.1", { u"AXA 355-4E'Ex"_s }, { u"1~230V"_s } },
        { u"4.1.1", { u"RKN 400"_s, u"RKN 315"_s }, { u"3~400V"_s } },
        { u"4.2.1", { u"RKR 500"_s }, { u"3~400V"_s } },
        { u"5.1.1", { u"TLS 120-2E"_s }, { u"1~230V"_s } },
        { u"9.1.2", { u"FWE 450-3EC"_s }, { u"3~400V"_s } },
        { u"9.1.1", { u"FWR 450-3EC"_s }, { u"3~400V"_s } },
        { u"9.2.1", { u"FWN 500"_s }, { u"3~400V"_s } },
        { u"9.3.1", { u"FWA 315-4D"_s }, { u"3~400V"_s } },
    };
    TFanSelectionPanel* panel = w->FanSelection();
    for (const auto& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        w->CategoryClicked(code);
        EXPECT_EQ(w->CurrentPage(), w->FanViewerPage()) << code.toStdString();
        const TCatListItem* series = TFanSelectionPanel::CategoryOf(panel->TypeTree()->currentItem());
        ASSERT_TRUE(series) << code.toStdString();
        EXPECT_EQ(CategoryCode(*series), code);
        EXPECT_EQ(fanTexts(panel->FanTree()), c.fans) << code.toStdString();
        EXPECT_EQ(topTexts(panel->FanTree()), c.groups) << code.toStdString();
        EXPECT_EQ(panel->TypeTextEdit()->text(), u"Ventilator wählen"_s);
    }

    // The EC centrifugal tile presses 50 Hz, 60 Hz and EC: the type tree holds the EC series.
    w->CategoryClicked(u"1.1.1"_s);
    EXPECT_EQ(panel->Filter(), (TFilterState { true, true, false, true }));
    EXPECT_EQ(topTexts(panel->TypeTree()), (QStringList { u"Radialventilatoren EC"_s, u"Ventilatorwände"_s }));
    // A code no tile writes changes only the page.
    w->CategoryClicked(u"x.y"_s);
    EXPECT_EQ(w->CurrentPage(), w->FanViewerPage());
    w->close();
}

TEST_F(FanPageTest, FilterStatesAreWrittenAndReadBack)
{
    {
        auto w = start();
        TFanSelectionPanel* panel = w->FanSelection();
        // The sample's settings file presses 50 Hz, AC and EC.
        EXPECT_EQ(panel->Filter(), (TFilterState { true, false, true, true }));
        EXPECT_TRUE(panel->FilterButton(0)->font().bold());
        EXPECT_FALSE(panel->FilterButton(1)->font().bold());
        panel->FilterButton(0)->click(); // 50 Hz released
        panel->FilterButton(1)->click(); // 60 Hz pressed
        panel->FilterButton(3)->click(); // EC released
        EXPECT_EQ(panel->Filter(), (TFilterState { false, true, true, false }));
        EXPECT_FALSE(panel->FilterButton(0)->font().bold());
        EXPECT_TRUE(panel->FilterButton(1)->font().bold());
        w->close();
    }
    QFile ini(folder + u"Zorvex.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    ini.close();
    EXPECT_TRUE(text.contains(u"50Hz=0"_s) && text.contains(u"60Hz=1"_s) && text.contains(u"AC=1"_s)
        && text.contains(u"EC=0"_s))
        << text.toStdString();
    {
        auto w = start();
        EXPECT_EQ(w->FanSelection()->Filter(), (TFilterState { false, true, true, false }));
        w->close();
    }
    // Names of no filter button are ignored when read.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Selection]\r\n30Hz=1\r\n50Hz=1\r\nDC=1\r\n60Hz=0\r\nAC=0\r\nEC=1\r\nUC=1\r\n");
    ini.close();
    auto w = start();
    EXPECT_EQ(w->FanSelection()->Filter(), (TFilterState { true, false, false, true }));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    w->close();
}

TEST_F(FanPageTest, SelectionSurvivesAFilterChangeThatKeepsItsSeries)
{
    auto w = start();
    TFanSelectionPanel* panel = w->FanSelection();
    w->CategoryClicked(u"1.1.1"_s);
    const QTreeWidgetItem* before = panel->TypeTree()->currentItem();
    ASSERT_TRUE(before);
    panel->FilterButton(1)->click(); // 60 Hz released: the EC series for both frequencies stays
    const TCatListItem* series = TFanSelectionPanel::CategoryOf(panel->TypeTree()->currentItem());
    ASSERT_TRUE(series);
    EXPECT_EQ(CategoryCode(*series), u"1.1.1"_s);
    EXPECT_EQ(fanTexts(panel->FanTree()).size(), 3);
    panel->FilterButton(3)->click(); // EC released
    panel->FilterButton(2)->click(); // AC pressed: the EC series goes
    EXPECT_EQ(panel->TypeTree()->currentItem(), nullptr);
    EXPECT_EQ(panel->FanTree()->topLevelItemCount(), 0);
    EXPECT_EQ(panel->TypeTextEdit()->text(), u"Willkommen"_s);
    EXPECT_EQ(topTexts(panel->TypeTree()),
        (QStringList {
            u"Radialventilatoren AC"_s, u"Axialventilatoren"_s, u"Torluftschleier"_s, u"Ventilatorwände"_s }));
    w->close();
}

TEST_F(FanPageTest, FanEntriesSelectTheFanAndShowItsShortDescription)
{
    auto w = start();
    TFanSelectionPanel* panel = w->FanSelection();
    w->CategoryClicked(u"1.1.1"_s);
    QTreeWidget* fans = panel->FanTree();
    ASSERT_GE(fans->topLevelItemCount(), 1);
    // A voltage item selects nothing.
    panel->SetSelectedFan(fans->topLevelItem(0));
    EXPECT_EQ(w->FanViewer()->SelFan(), nullptr);
    QTreeWidgetItem* rke250 = fans->topLevelItem(0)->child(0);
    ASSERT_TRUE(rke250);
    fans->setCurrentItem(rke250);
    TFanListItem* fan = TFanSelectionPanel::FanOf(rke250);
    ASSERT_TRUE(fan);
    EXPECT_EQ(w->FanViewer()->SelFan(), fan);
    EXPECT_FALSE(BlockMouseInput);
    EXPECT_EQ(panel->TypeTextEdit()->text(), u"RKE 250"_s);
    // Its short description is stored under "KB_LÜFTER_RKE"; the type names it "kb_lüfter_rke".
    // Shown on screen, the paragraph marked for print ("$B$NZ_PRINT_2$E$ Maße siehe Zeichnung.")
    // goes, and no placeholder is left.
    EXPECT_EQ(panel->ShortDescription().plainText(), u"Kompakter Lüfter für Wohnräume – geräuscharm, \"leise\" und sparsam."_s);
    EXPECT_EQ(panel->ShortDescriptionView()->toPlainText(), panel->ShortDescription().plainText());

    // Keys are values, never SQL or column names: a quote cannot widen the search, and "de" (the
    // language column's name) finds no row.
    for (const QString& key : { u"KB_RKE\" OR \"1\"=\"1"_s, u"KB_RKE' OR '1'='1"_s, u"de"_s, u"Kennung"_s }) {
        panel->LoadShortDescription(key);
        EXPECT_TRUE(panel->ShortDescription().plainText().isEmpty()) << key.toStdString();
    }
    panel->LoadShortDescription(u"kb_rka"_s);
    EXPECT_TRUE(panel->ShortDescription().plainText().startsWith(u"Radialventilator mit vorwärts"_s));
    w->close();
}

/// Clicks the row of item with the left mouse button, as a user does.
void clickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    QApplication::processEvents();
}

// Series and fans picked with the mouse: each series clicked in the type tree lists its own fans
// and its own quick information (the fan tree once kept the series of the keyboard's last pick),
// and each fan clicked is the one the viewer loads. The keyboard still moves the selection too.
TEST_F(FanPageTest, SeriesAndFansClickedWithTheMouse)
{
    auto w = start();
    w->resize(1600, 900);
    w->show();
    QApplication::processEvents();
    TFanSelectionPanel* panel = w->FanSelection();
    w->CategoryClicked(u"1.1.1"_s); // 50 Hz, 60 Hz and EC: the EC centrifugal series and the EC walls
    QTreeWidget* types = panel->TypeTree();
    // The sample's series and their fans (the generator's plan, as in the tile test above).
    const QHash<QString, QStringList> fansOf {
        { u"1.1.1"_s, { u"RKE 250-1EC"_s, u"RKE 400-3EC"_s, u"RKE 310-3EC"_s } },
        { u"9.1.2"_s, { u"FWE 450-3EC"_s } },
        { u"9.1.1"_s, { u"FWR 450-3EC"_s } },
    };
    // The quick information names the main category and the series (the plan's captions).
    const QHash<QString, QString> infoOf {
        { u"1.1.1"_s, u"Radialventilatoren EC\r\nEC-Radialventilatoren"_s },
        { u"9.1.2"_s, u"Ventilatorwände\r\nEC-Ventilatorwände"_s },
        { u"9.1.1"_s, u"Ventilatorwände\r\nVentilatorwände Nachrüstung"_s },
    };
    std::vector<QTreeWidgetItem*> series;
    for (QTreeWidgetItemIterator it(types); *it; ++it)
        if ((*it)->parent() && TFanSelectionPanel::CategoryOf(*it))
            series.push_back(*it);
    ASSERT_GE(series.size(), 2u);
    // Every series once, then the first again: each click changes what the fan tree lists.
    series.push_back(series.front());
    int compared = 0;
    for (QTreeWidgetItem* item : series) {
        const TCatListItem* cat = TFanSelectionPanel::CategoryOf(item);
        const QString code = CategoryCode(*cat);
        SCOPED_TRACE(code.toStdString());
        clickItem(types, item);
        EXPECT_TRUE(item->isSelected());
        EXPECT_EQ(panel->TypeTextEdit()->text(), u"Ventilator wählen"_s);
        if (fansOf.contains(code)) {
            EXPECT_EQ(fanTexts(panel->FanTree()), fansOf.value(code));
            EXPECT_EQ(panel->ShortDescription().plainText(), infoOf.value(code));
            ++compared;
        }
    }
    EXPECT_GE(compared, 3);

    // A fan of the first series, then one of another series, each clicked.
    QTreeWidget* fans = panel->FanTree();
    const auto fanItem = [&](const QString& text) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(fans); *it; ++it)
            if (TFanSelectionPanel::FanOf(*it) && (*it)->text(0) == text)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem* rke400 = fanItem(u"RKE 400-3EC"_s);
    ASSERT_TRUE(rke400);
    clickItem(fans, rke400);
    EXPECT_EQ(w->FanViewer()->SelFan(), TFanSelectionPanel::FanOf(rke400));
    EXPECT_EQ(panel->TypeTextEdit()->text(), TFanSelectionPanel::FanOf(rke400)->FvTypAnzeige);
    // A voltage group is no fan: clicking it keeps the fan loaded.
    clickItem(fans, fans->topLevelItem(0));
    EXPECT_EQ(w->FanViewer()->SelFan(), TFanSelectionPanel::FanOf(rke400));

    QTreeWidgetItem* walls = nullptr;
    for (QTreeWidgetItem* item : series)
        if (CategoryCode(*TFanSelectionPanel::CategoryOf(item)) == u"9.1.1"_s)
            walls = item;
    ASSERT_TRUE(walls);
    clickItem(types, walls);
    QTreeWidgetItem* fwr = fanItem(u"FWR 450-3EC"_s);
    ASSERT_TRUE(fwr);
    clickItem(fans, fwr);
    EXPECT_EQ(w->FanViewer()->SelFan(), TFanSelectionPanel::FanOf(fwr));

    // The keyboard: Up from the walls' series selects the series above it, and its fans show.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Up);
    QApplication::processEvents();
    // The walls' two series follow each other: the EC walls (9.1.2) above the retrofit walls.
    const TCatListItem* above = TFanSelectionPanel::CategoryOf(types->currentItem());
    ASSERT_TRUE(above);
    EXPECT_EQ(CategoryCode(*above), u"9.1.2"_s);
    EXPECT_EQ(fanTexts(fans), fansOf.value(u"9.1.2"_s));
    w->close();
}

TEST(FanSelectionPanel, MouseInputIsReleasedWhenTheLoadThrows)
{
    TAppData app;
    TFanSelectionPanel panel(app);
    TCatListItem series(nullptr);
    TFanListItem fan(&series);
    fan.FvTypAnzeige = u"X 1"_s;
    // An entry of the fan tree as the panel makes them: a fan under a voltage group.
    auto* group = new QTreeWidgetItem(panel.FanTree(), { u"1~230V"_s });
    auto* item = new QTreeWidgetItem(group, { u"X 1"_s });
    TFanSelectionPanel::SetFanOf(item, &fan);
    ASSERT_EQ(TFanSelectionPanel::FanOf(item), &fan);
    bool blockedDuringLoad = false;
    panel.OnFanSelected = [&blockedDuringLoad](TFanListItem*) {
        blockedDuringLoad = BlockMouseInput;
        throw std::runtime_error("load failed");
    };
    EXPECT_THROW(panel.SetSelectedFan(item), std::runtime_error);
    EXPECT_TRUE(blockedDuringLoad);
    EXPECT_FALSE(BlockMouseInput);
    EXPECT_EQ(panel.TypeTextEdit()->text(), u"X 1"_s);
}

} // namespace
