// The viewer's pictures fetched without holding the window, on the small sample data set with the
// main window shown offscreen: against a server that accepts connections and never answers, a fan
// clicked in the fan tree is loaded at once and its picture pages say that their pictures are
// being loaded; against a slow server the picture goes in when it arrives, and a picture that
// arrives after the user has moved on to another fan is dropped. A metafile drawing is converted on
// a thread of the fetches, never on the window's; one too heavy to draw costs its picture, not the
// program's memory.

#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "FormViewer.h"
#include "BackgroundFetch.h"
#include "ViewerDrawingFiles.h"
#include "base/widgets/WKListView.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include "app/MainWindowStubs.h"
#include "platform/metafile/Metafile.h"
#include "support/LoopbackHttpServer.h"
#include "support/MetafileBuilders.h"
#include "support/ResidentMemory.h"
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
#include <QThread>
#include <QThreadPool>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

/// What a click on a fan may take while its pictures are fetched: far below the 10 s a silent
/// server holds a download, above what the sanitizer build took at load 14 (1.3 s).
constexpr qint64 kClickBound_ms = 5000;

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

    /// Serves the sample's download tree, every answer delay late, with replaced files in place of
    /// the sample's (by their path below the tree).
    void serveTree(LoopbackHttpServer& server, std::chrono::milliseconds delay,
                   const std::map<QString, QByteArray>& replaced = {})
    {
        const QString tree = folder + u"Server/"_s;
        for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString rel = file.mid(tree.size());
            const auto other = replaced.find(rel);
            const QByteArray body = other != replaced.end() ? other->second : QByteArray();
            const bool own = other == replaced.end();
            server.on("/" + rel.toStdString(), [file, body, own, delay](const LoopbackHttpServer::Send& send) {
                std::this_thread::sleep_for(delay);
                QFile f(file);
                const QByteArray bytes = !own ? body : f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                LoopbackHttpServer::sendResponse(send, 200, bytes.toStdString());
            });
        }
    }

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
    // A click that waited for the silent server would wait for its deadline of 10 s; the bound
    // leaves a loaded machine and the sanitizer build their time.
    EXPECT_LT(took, kClickBound_ms);
    ASSERT_TRUE(w->FanViewer()->SelVar());
    QLabel* label = drawing();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->text(), u"Zeichnung wird geladen …"_s);
    // The window still answers: a second fan, while the first fan's fetches wait, loads at once.
    const qint64 second = clickFan(u"2.1.1"_s, u"RKA 200-4E (50Hz)"_s);
    EXPECT_GE(second, 0);
    EXPECT_LT(second, kClickBound_ms);
    EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);
    w->close();
    w.reset(); // the pages go before the server does; the waiting fetches then end
}

/// The files below a folder (hidden ones too), by their path.
QStringList filesBelow(const QString& top)
{
    QStringList out;
    for (QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    out.sort();
    return out;
}

TEST_F(ViewerPictureFetch, ClosingEndsTheFetchesUnderWayAtOnceAndLeavesNoPartOfAFile)
{
    // The server sends half of a picture at once and then a byte every 100 ms until the client
    // is gone; it serves one connection at a time, so the fan's other pictures wait unanswered.
    LoopbackHttpServer server;
    const QString tree = folder + u"Server/"_s;
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        const std::string body = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
        server.on("/" + f.fileName().mid(tree.size()).toStdString(), [body](const LoopbackHttpServer::Send& send) {
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(body.size()) + "\r\n");
            if (!send(body.data(), body.size() / 2))
                return;
            for (size_t i = body.size() / 2; i < body.size(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!send(body.data() + i, 1))
                    return;
            }
        });
    }
    ASSERT_TRUE(server.start());
    start(QString::fromStdString(server.url("/")));
    const QString downloads = folder + u"Source/Data/"_s;
    const QStringList before = filesBelow(downloads);
    clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s);
    // Half a picture in a temporary file of the download folders.
    const auto partial = [&] {
        for (const QString& f : filesBelow(downloads))
            if (!before.contains(f) && f.contains(u".save-"_s))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(partial, 10000)) << "no transfer under way";
    EXPECT_EQ(drawing()->text(), u"Zeichnung wird geladen …"_s);

    // The window closes and goes; the program's end then waits for the fetches.
    QElapsedTimer clock;
    clock.start();
    w->close();
    w.reset();
    EXPECT_TRUE(WaitForBackgroundFetches(std::chrono::seconds(30)));
    EXPECT_LT(clock.elapsed(), 5000); // the silent downloads' deadline is 10 s, the pictures' trickle hours
    EXPECT_EQ(filesBelow(downloads), before) << "a temporary file or a part of a picture stayed behind";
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
        EXPECT_LT(took, kClickBound_ms);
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
    serveTree(server, std::chrono::milliseconds(400));
    ASSERT_TRUE(server.start());
    start(QString::fromStdString(server.url("/")));

    // The first fan's drawing: loading at first, then shown.
    // A click that waited for the drawing would find it shown, not loading.
    EXPECT_LT(clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s), kClickBound_ms);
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

/// The threads on which ReadPictureFile met a metafile that had to be converted: each read that
/// converted one, or waited for its conversion, while a Conversions object lives.
class Conversions {
public:
    Conversions()
    {
        threads().clear();
        SetMetafileConversionWatch(&record);
    }
    ~Conversions() { SetMetafileConversionWatch(nullptr); }
    Conversions(const Conversions&) = delete;
    Conversions& operator=(const Conversions&) = delete;

    /// The threads of the conversions so far, in their order.
    std::vector<QThread*> Threads() const
    {
        const std::lock_guard lock(mutex());
        return threads();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<QThread*>& threads()
    {
        static std::vector<QThread*> t;
        return t;
    }
    static void record()
    {
        const std::lock_guard lock(mutex());
        threads().push_back(QThread::currentThread());
    }
};

TEST_F(ViewerPictureFetch, AHeavyMetafileDrawingIsDrawnOffTheWindowsThread)
{
    // RKE 400-3EC's drawing in the download folder: 3 MB of polylines, which take seconds to draw.
    const QByteArray emf = fs::test::emfPolylines(3 << 20, 400, 300);
    const QString name = u"Drawing/MB_RKE400-3EC.emf"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"Source/Data/Drawing"_s));
    QFile local(folder + u"Source/Data/"_s + name);
    ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write(emf) == emf.size());
    local.close();
    LoopbackHttpServer server;
    serveTree(server, std::chrono::milliseconds(0), {{name, emf}});
    ASSERT_TRUE(server.start());
    start(QString::fromStdString(server.url("/")));

    const std::uint64_t conversions = fs::metafile::detail::metafilesConverted();
    const Conversions converted;
    // A drawing converted on the window's thread holds it for the whole conversion, seconds.
    clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s);
    EXPECT_EQ(drawing()->text().toStdString(), "Zeichnung wird geladen …");
    // Seconds of processor time, which a loaded machine hands out slowly.
    waitFor([&] { return !drawing()->pixmap().isNull(); }, 40000);
    EXPECT_FALSE(drawing()->pixmap().isNull()) << drawing()->text().toStdString();
    EXPECT_EQ(fs::metafile::detail::metafilesConverted(), conversions + 1);
    const std::vector<QThread*> threads = converted.Threads();
    ASSERT_FALSE(threads.empty()) << "no conversion seen";
    for (QThread* t : threads)
        EXPECT_NE(t, QCoreApplication::instance()->thread()) << "converted on the window's thread";
}

struct BadMetafileCase {
    const char* name;
    int bitmaps;      ///< bitmaps of 1 x 1 pixels by their header, each a PNG of 5700 x 5700
    bool localCopy;   ///< the drawing is in the download folder already (and served again)
    const char* says; ///< what the drawing page says in the end
};

class BadMetafileDrawing : public ViewerPictureFetch, public ::testing::WithParamInterface<BadMetafileCase> {};

TEST_P(BadMetafileDrawing, CostsItsPictureNeitherTheWindowNorTheMemory)
{
    const BadMetafileCase& c = GetParam();
    // RKE 400-3EC's drawing, which passes the record check: its PNGs take 130 MB each decoded.
    // Each case's file is a file of its own (its width), so each is converted in its own right.
    const QByteArray png = fs::test::transparentPng(5700, 5700);
    QByteArray records;
    for (int i = 0; i < c.bitmaps; ++i)
        records += fs::test::emfStretchDibits(1, 1, 5, png);
    const QByteArray emf = fs::test::emfFile(records, 400 + (c.localCopy ? 1 : 0), 300, c.bitmaps);
    const QString name = u"Drawing/MB_RKE400-3EC.emf"_s;
    if (c.localCopy) {
        ASSERT_TRUE(QDir().mkpath(folder + u"Source/Data/Drawing"_s));
        QFile local(folder + u"Source/Data/"_s + name);
        ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write(emf) == emf.size());
    }
    LoopbackHttpServer server;
    serveTree(server, std::chrono::milliseconds(0), {{name, emf}});
    ASSERT_TRUE(server.start());
    start(QString::fromStdString(server.url("/")));

    const std::uint64_t conversions = fs::metafile::detail::metafilesConverted();
    const Conversions converted;
    bool loaded = false;
    const qint64 before = fs::test::residentBytes();
    const qint64 peak = fs::test::peakResidentWhile([&] {
        clickFan(u"1.1.1"_s, u"RKE 400-3EC"_s);
        loaded = waitFor([&] { return !drawing()->text().contains(u"wird geladen"_s); }, 40000);
    });
    ASSERT_TRUE(loaded) << "still loading after 40 s";
    // Neither the conversion nor a wait for it on the window's thread.
    const std::vector<QThread*> threads = converted.Threads();
    ASSERT_FALSE(threads.empty()) << "no conversion seen";
    for (QThread* t : threads)
        EXPECT_NE(t, QCoreApplication::instance()->thread()) << "converted on the window's thread";
    EXPECT_TRUE(drawing()->pixmap().isNull());
    EXPECT_EQ(drawing()->text().toStdString(), c.says);
    EXPECT_LT(peak - before, qint64(200) << 20);
    if (!fs::test::kAddressSanitizer) {
        EXPECT_LT(peak, qint64(400) << 20);
    }
    // Converted once: not again for the fetch's check, the page and the copy fetched once more.
    EXPECT_EQ(fs::metafile::detail::metafilesConverted(), conversions + 1);
}

constexpr const char* kDamaged = "Die Zeichnung ist beschädigt: Die Datei ist kein lesbares Bild.";
constexpr const char* kMetafileNote = "Zeichnung im Format EMF kann nicht angezeigt werden";

INSTANTIATE_TEST_SUITE_P(Drawing, BadMetafileDrawing,
                         ::testing::Values(BadMetafileCase{"served_8_bitmaps", 8, false, kDamaged},
                                           BadMetafileCase{"served_24_bitmaps", 24, false, kDamaged},
                                           BadMetafileCase{"local_copy_8_bitmaps", 8, true, kMetafileNote},
                                           BadMetafileCase{"local_copy_24_bitmaps", 24, true, kMetafileNote}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
