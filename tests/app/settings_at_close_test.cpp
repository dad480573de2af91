// What closing the main window writes to "Zorvex.ini", on the small sample data set (whose
// settings hold the duty 3000 m³/h at 400 Pa): the duty the user had last, also when no fan was
// chosen, and every key even when an address line holds a line break; a duty in the file that
// the viewer's entry would refuse is neither shown nor written back.

#include "ConfigFiles.h"
#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "FormViewer.h"
#include "app/MainWindowStubs.h"
#include "samplegen/SampleGen.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

struct CloseCase {
    const char* name;
    std::function<void(TFormMain&)> act; // what the user does before closing
    double airflow, pressure;           // the duty written
    std::optional<QString> company;     // the company written; none: as read at start
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

void typeDuty(TFormMain& w, const QString& airflow, const QString& pressure)
{
    for (const auto& [edit, text] : { std::pair{ w.FanViewer()->EditAirflow(), airflow },
                               std::pair{ w.FanViewer()->EditPressure(), pressure } }) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
}

void chooseFan(TFormMain& w)
{
    w.CategoryClicked(u"1.1.1"_s);
    QTreeWidget* tree = w.FanTree();
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
        if (TFanSelectionPanel::FanOf(*it) && (*it)->text(0) == u"RKE 400-3EC"_s)
            item = *it;
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    ASSERT_TRUE(w.FanViewer()->SelFan());
}

/// Lays the small sample data set out in dir; its folder with a trailing "/".
void layOutSample(const QTemporaryDir& dir, QString& folder)
{
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    folder = dir.path() + u'/';
}

/// Starts the main window on folder at 1600 × 900, lets act work on it and closes it; the
/// messages it showed meanwhile.
void runWindow(const QString& folder, const std::function<void(TFormMain&)>& act, QStringList& messages)
{
    apptest::SilentDialogs dialogs;
    apptest::Writable access;
    {
        TFormMain w(apptest::windowOptions(folder, access, dialogs));
        w.resize(1600, 900);
        w.FormCreate();
        ASSERT_EQ(w.StartUpOutcome().End, TStartUpEnd::Completed);
        w.show();
        QApplication::processEvents();
        act(w);
        w.close();
    }
    messages = dialogs.messages;
}

class SettingsAtClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(SettingsAtClose, TheUsersLastStateIsWritten)
{
    QTemporaryDir dir;
    QString folder;
    ASSERT_NO_FATAL_FAILURE(layOutSample(dir, folder));
    TAppSettings atStart;
    ASSERT_EQ(ReadSettingsFile(folder, atStart), TSettingsRead::Read);
    ASSERT_DOUBLE_EQ(atStart.OPAirflow, 3000);
    ASSERT_DOUBLE_EQ(atStart.OPPressure, 400);
    QStringList messages;
    ASSERT_NO_FATAL_FAILURE(runWindow(folder, GetParam().act, messages));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    TAppSettings written;
    ASSERT_EQ(ReadSettingsFile(folder, written), TSettingsRead::Read);
    EXPECT_DOUBLE_EQ(written.OPAirflow, GetParam().airflow);
    EXPECT_DOUBLE_EQ(written.OPPressure, GetParam().pressure);
    EXPECT_EQ(written.Address.Firma, GetParam().company.value_or(atStart.Address.Firma));
    // The keys the user did not touch are written as they were read.
    EXPECT_EQ(written.Address.Stadt, atStart.Address.Stadt);
    EXPECT_DOUBLE_EQ(written.AirDensity, atStart.AirDensity);
    EXPECT_EQ(written.TenderTextMaxLength, atStart.TenderTextMaxLength);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsAtClose,
    ::testing::Values(
        CloseCase{ "nothing_done", [](TFormMain&) {}, 3000, 400, std::nullopt },
        CloseCase{ "series_shown_no_fan", [](TFormMain& w) { w.CategoryClicked(u"1.1.1"_s); }, 3000, 400,
                   std::nullopt },
        CloseCase{ "line_break_in_company",
                   [](TFormMain& w) { w.AppData().Settings.Address.Firma = u"Lufttechnik Süd\nGmbH"_s; }, 3000, 400,
                   u"Lufttechnik Süd GmbH"_s },
        // Typed and closed before the point was computed: the typed duty still counts.
        CloseCase{ "duty_typed_no_fan", [](TFormMain& w) { typeDuty(w, u"4500"_s, u"350"_s); }, 4500, 350,
                   std::nullopt },
        CloseCase{ "fan_chosen_with_duty",
                   [](TFormMain& w) {
                       chooseFan(w);
                       typeDuty(w, u"2500,5"_s, u"120"_s);
                       QElapsedTimer t;
                       t.start();
                       while (w.FanViewer()->OPTimer().Active() && t.elapsed() < 5000)
                           QApplication::processEvents(QEventLoop::AllEvents, 20);
                   },
                   2500.5, 120, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged duty in the settings file (a pressure of -5, which the entry refuses when typed) is
// not put into the viewer's entry, and closing writes the default in its place.
TEST(SettingsAtStart, DutyTheEntryWouldRefuseIsNeitherShownNorWrittenBack)
{
    QTemporaryDir dir;
    QString folder;
    ASSERT_NO_FATAL_FAILURE(layOutSample(dir, folder));
    const QString ini = folder + QString::fromLatin1(kSettingsFileName);
    QByteArray text = fs::test::readFile(ini);
    ASSERT_TRUE(text.contains("\r\nPressure=400\r\n"));
    text.replace("\r\nPressure=400\r\n", "\r\nPressure=-5\r\n");
    fs::test::writeFile(ini, text);
    QStringList messages;
    ASSERT_NO_FATAL_FAILURE(runWindow(
        folder,
        [](TFormMain& w) {
            EXPECT_EQ(w.FanViewer()->EditAirflow()->text(), u"3000"_s);
            EXPECT_EQ(w.FanViewer()->EditPressure()->text(), u"0"_s);
        },
        messages));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QByteArray written = fs::test::readFile(ini);
    EXPECT_TRUE(written.contains("\r\nAirflow=3000\r\nPressure=0\r\n")) << written.toStdString();
}

} // namespace
