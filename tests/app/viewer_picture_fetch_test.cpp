// The viewer's pictures fetched without holding the window, on the small sample data set with the
// main window shown offscreen: against a server that accepts connections and never answers, a fan
// clicked in the fan tree is loaded at once and its picture pages say that their pictures are
// being loaded; against a slow server the picture goes in when it arrives, and a picture that
// arrives after the user has moved on to another fan is dropped.

#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "FormViewer.h"
#include "base/widgets/WKListView.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include "app/MainWindowStubs.h"
#include "support/LoopbackHttpServer.h"
#include "support/SilentServer.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ViewerPictureFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
        folder = dir.path() + u'/';
    }
    void TearDown() override
    {
        if (w)
            w->close();
        w.reset();
    }

    void start(const QString& downloadUrl)
    {
        {
            QSettings cfg(folder + QString::fromUtf8(fs::samplegen::config::kFileName), QSettings::IniFormat);
            cfg.setValue(u"Connection/DownloadURL"_s, downloadUrl);
        }
        w = std::make_unique<TFormMain>(apptest::windowOptions(folder, access, dialogs));
        w->resize(1600, 900);
        w->FormCreate();
        ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
        w->show();
        QApplication::processEvents();
    }

    /// Clicks the fan row with this text in the series of the tile code; the time the click took.
    qint64 clickFan(const QString& code, const QString& text)
    {
        w->CategoryClicked(code);
        QTreeWidget* tree = w->FanTree();
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
            if (TFanSelectionPanel::FanOf(*it) && (*it)->text(0) == text)
                item = *it;
        if (!item) {
            ADD_FAILURE() << "no fan " << text.toStdString();
            return -1;
        }
        tree->scrollToItem(item);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        const qint64 took = clock.elapsed();
        EXPECT_EQ(w->FanViewer()->SelFan(), TFanSelectionPanel::FanOf(item)) << text.toStdString();
        return took;
    }

    QLabel* drawing() const { return w->FanViewer()->DrawingPage()->findChild<QLabel*>(u"ImageDrawingProg"_s); }

    QTemporaryDir dir;
    QString folder;
    apptest::SilentDialogs dialogs;
    apptest::Writable access;
    std::unique_ptr<TFormMain> w;
};

TEST_F(ViewerPictureFetch, ASilentServerNeverHoldsTheWindow)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    start(u"http://127.0.0.1:%1/"_s.arg(server.port()));
    // No local copies: every picture of the fan is asked of the silent server.
    const qint64 took = clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 1000);
    ASSERT_TRUE(w->FanViewer()->SelVar());
    QLabel* label = drawing();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->text(), u"Zeichnung wird geladen …"_s);
    // The window still answers: a second fan, while the first fan's fetches wait, loads at once.
    const qint64 second = clickFan(u"2.1.1"_s, u"RKA 200-4E (50Hz)"_s);
    EXPECT_GE(second, 0);
    EXPECT_LT(second, 1000);
    EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);
    w->close();
    w.reset(); // the pages go before the server does; the waiting fetches then end
}

TEST_F(ViewerPictureFetch, FetchesLeaveTheGlobalPoolToQt)
{
    // Qt's painter and its image scaling hand parts of their work to the global thread pool and
    // wait for them: a fetch waiting there on a silent server would hold every repaint. One
    // worker in that pool, as on a machine with one processor.
    QThreadPool* global = QThreadPool::globalInstance();
    const int globalThreads = global->maxThreadCount();
    global->setMaxThreadCount(1);
    const auto restore = qScopeGuard([global, globalThreads] { global->setMaxThreadCount(globalThreads); });
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    start(u"http://127.0.0.1:%1/"_s.arg(server.port()));
    const struct {
        const char* code;
        const char* fan;
    } fans[] = { { "1.1.1", "RKE 400-3EC" }, { "2.1.1", "RKA 200-4E (50Hz)" }, { "1.1.1", "RKE 250-1EC" } };
    for (const auto& f : fans) {
        SCOPED_TRACE(f.fan);
        QElapsedTimer clock;
        clock.start();
        clickFan(QString::fromLatin1(f.code), QString::fromUtf8(f.fan));
        // The fan's page drawn as the window shows it, its lists filled.
        w->repaint();
        const qint64 took = clock.elapsed();
        EXPECT_LT(took, 1000);
        ASSERT_TRUE(w->FanViewer()->SelVar());
        EXPECT_TRUE(w->FanViewer()->VariantList()->isVisible());
        EXPECT_GT(w->FanViewer()->VariantList()->ItemCount(), 0);
        EXPECT_GT(w->FanViewer()->NominalList()->ItemCount(), 0);
        EXPECT_GT(w->FanViewer()->OctaveList()->ItemCount(), 0);
        EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);
    }
    w->close();
    w.reset();
}

TEST_F(ViewerPictureFetch, ThePictureGoesInWhenItArrivesUnlessTheUserMovedOn)
{
    // The sample's download tree, each answer 400 ms late.
    LoopbackHttpServer server;
    const QString tree = folder + u"Server/"_s;
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        server.on("/" + file.mid(tree.size()).toStdString(), [file](const LoopbackHttpServer::Send& send) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            QFile f(file);
            const QByteArray body = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            LoopbackHttpServer::sendResponse(send, 200, body.toStdString());
        });
    }
    ASSERT_TRUE(server.start());
    start(QString::fromStdString(server.url("/")));

    // The first fan's drawing: loading at first, then shown.
    EXPECT_LT(clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s), 1000);
    EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);
    ASSERT_TRUE(waitFor([&] { return !drawing()->pixmap().isNull(); }, 10000)) << drawing()->text().toStdString();
    EXPECT_TRUE(drawing()->text().isEmpty());

    // Another fan, and at once a fan type without variants: the other fan's drawing still
    // arrives on disk, but the drawing page stays empty.
    const QString rkaDrawing = folder + u"Source/Data/Drawing/MB_RKA200-4E.png"_s;
    ASSERT_FALSE(QFileInfo::exists(rkaDrawing));
    clickFan(u"2.1.1"_s, u"RKA 200-4E (50Hz)"_s);
    EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);
    clickFan(u"4.2.1"_s, u"RKR 500"_s);
    EXPECT_EQ(w->FanViewer()->SelVar(), nullptr);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(rkaDrawing); }, 10000));
    waitFor([] { return false; }, 500); // time for the arrival to reach the page
    EXPECT_TRUE(drawing()->pixmap().isNull());
    EXPECT_TRUE(drawing()->text().isEmpty()) << drawing()->text().toStdString();
}

} // namespace
