// The update step as the user meets it on the splash: the button "Abbrechen" that ends a slow
// update run so that the program starts with the catalogue it has, and the end of the start-up
// when the update replaced the program (a restart straight away, not an event loop that a splash
// within its minimum time would keep running).

#include "ConfigFiles.h"
#include "FormMain.h"
#include "FormSplash.h"
#include "ProgramRestart.h"
#include "UpdateFromServer.h"
#include "base/update/UpdateClient.h"
#include "samplegen/SampleGen.h"
#include "samplegen/UpdateTree.h"
#include "support/LoopbackHttpServer.h"
#include "support/SilentServer.h"
#include "support/TestFiles.h"

#include "app/MainWindowStubs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

/// A left click in the middle of the widget, as the mouse delivers it.
void click(QWidget* w)
{
    const QPointF pos = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

/// A minimum display time that ends only when the test says so.
class HandTimer : public TSplashTimer {
public:
    void Start(int, std::function<void()> onTimeout) override { callback = std::move(onTimeout); }
    void Stop() override { callback = nullptr; }
    void Fire()
    {
        if (auto f = callback)
            f();
    }
    std::function<void()> callback;
};

TEST(SplashCancel, TheButtonIsThereWhileFilesAreFetchedAndAsksToCancel)
{
    QTemporaryDir dir;
    auto timer = std::make_unique<HandTimer>();
    auto* splash = new TFormSplash(dir.path(), std::move(timer));
    splash->ApplyProgramStyle();
    splash->show();
    QPushButton* cancel = splash->CancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    splash->SetCircSubProgress(3);
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), u"Abbrechen"_s);
    // Beside the second progress, inside the window, not over the info text.
    EXPECT_TRUE(splash->rect().contains(cancel->geometry()));
    EXPECT_FALSE(splash->UpdateCancelRequested());
    click(cancel);
    EXPECT_TRUE(splash->UpdateCancelRequested());
    EXPECT_FALSE(cancel->isEnabled());
    splash->HideSubProgress();
    EXPECT_FALSE(cancel->isVisible());
    delete splash;
}

// The splash as main() hands it to the start-up, with a hook where the test acts as the user.
class RealSplash : public TSplashProgress {
public:
    explicit RealSplash(TFormSplash* splash)
        : splash_(splash)
    {
    }
    void SetSteps(int steps) override { splash_->SetCircProgress(steps); }
    void Step() override { splash_->NextStep(); }
    void SetSubSteps(int steps) override
    {
        splash_->SetCircSubProgress(steps);
        if (onSubSteps)
            onSubSteps();
    }
    void SubStep() override { splash_->NextSubStep(); }
    bool UpdateCancelRequested() override { return splash_->UpdateCancelRequested(); }
    void ShowUpdateCheck(bool running) override
    {
        splash_->ShowUpdateCheck(running);
        if (running && onCheck)
            onCheck();
    }

    std::function<void()> onSubSteps;
    std::function<void()> onCheck;

private:
    TFormSplash* splash_;
};

/// A click on the splash's "Abbrechen" after ms milliseconds, when the button shows then;
/// onClick is told how late the click came (the event loop runs only when the start-up lets it).
void cancelAfter(TFormSplash* splash, int ms, std::function<void(qint64 lateMs)> onClick = {})
{
    QElapsedTimer due;
    due.start();
    QTimer::singleShot(ms, splash, [splash, ms, due, onClick] {
        QPushButton* b = splash->CancelButton();
        if (!b->isVisible())
            return;
        if (onClick)
            onClick(due.elapsed() - ms);
        click(b);
    });
}

class AcceptingDialogs : public apptest::SilentDialogs {
public:
    int AskUpdate(QWidget*) override { return kUpdateDialogAccept; }
};

/// Points the program folder app (a sample) at the update control file url.
void setUpdateUrl(const QString& app, const QByteArray& url)
{
    QByteArray cfg = fs::test::readFile(app + u"DBConn.cfg"_s);
    cfg += "UpdateURL=" + url + "\r\n";
    fs::test::writeFile(app + u"DBConn.cfg"_s, cfg);
}

/// The main window started on the program folder app with the program's update component (its
/// restarts counted) and the splash; the update question is answered "aktualisieren".
struct UpdatingStart {
    UpdatingStart(const QString& app, TSplashProgress& splash)
        : web(app, app + u"Source/"_s, {}, [this] { ++restarts; })
    {
        TFormMainOptions options = apptest::windowOptions(app, access, dialogs);
        options.Splash = &splash;
        options.Update = &web;
        window = std::make_unique<TFormMain>(options);
        QElapsedTimer clock;
        clock.start();
        window->FormCreate();
        ms = clock.elapsed();
    }
    const TStartUpOutcome& outcome() const { return window->StartUpOutcome(); }

    AcceptingDialogs dialogs;
    apptest::Writable access;
    int restarts = 0;
    TWebUpdate web;
    std::unique_ptr<TFormMain> window;
    qint64 ms = 0; ///< the start-up's time
};

TEST(SplashCancel, ASlowUpdateCancelledOnTheSplashStartsTheProgramWithItsCatalogue)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    const QString update = app + u"Server/Update/"_s;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    for (const char* name : { "ZORVEX.INF", "ZORVEX.INF.sig" }) {
        const QByteArray bytes = fs::test::readFile(update + QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        server.on(std::string("/Update/") + name, [bytes](const LoopbackHttpServer::Send& send) {
            LoopbackHttpServer::sendResponse(send, 200, bytes.toStdString());
        });
    }
    // The archive trickles in: all of it would take 16 s, well within the download's deadline.
    const QByteArray archive = fs::test::readFile(update + u"data/KFX.dbzip"_s);
    ASSERT_GT(archive.size(), 8000);
    server.on("/Update/data/KFX.dbzip", [archive](const LoopbackHttpServer::Send& send) {
        if (!LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(archive.size()) + "\r\n"))
            return;
        const qsizetype piece = archive.size() / 80;
        for (qsizetype at = 0; at < archive.size(); at += piece) {
            if (!send(archive.constData() + at, size_t(std::min(piece, archive.size() - at))))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    setUpdateUrl(app, QByteArray::fromStdString(server.url("/Update/ZORVEX.INF")));

    auto* form = new TFormSplash(app, std::make_unique<HandTimer>());
    form->show();
    RealSplash splash(form);
    // The user gives up on the slow update a moment after the files start to arrive.
    splash.onSubSteps = [form] { cancelAfter(form, 400); };
    UpdatingStart start(app, splash);

    EXPECT_TRUE(form->UpdateCancelRequested());
    ASSERT_EQ(start.outcome().End, TStartUpEnd::Completed) << start.outcome().Error.toStdString();
    // Half the archive's time: the cancel ended the download, with room for a loaded machine.
    EXPECT_LT(start.ms, 8000);
    EXPECT_TRUE(start.web.LastError().contains(u"cancelled"_s)) << start.web.LastError().toStdString();
    // The catalogue it had, nothing half-fetched left behind, no restart.
    EXPECT_EQ(start.window->AppData().DataVersion, u"2024.2"_s);
    EXPECT_FALSE(QFileInfo::exists(app + u"Source/KFX.dbzip"_s));
    EXPECT_FALSE(QFileInfo::exists(app + u"version"_s));
    EXPECT_FALSE(QFileInfo::exists(app + u"WUFolder"_s));
    EXPECT_EQ(start.restarts, 0);
    delete form;
}

// ---- the version check against a server that never answers -----------------------------------

struct SilentCheckCase {
    const char* name;
    bool userUpdate; ///< the user asked for the update: the run's own check asks the server
    bool cancel; ///< "Abbrechen" pressed while the check waits
};

class SilentUpdateServer : public ::testing::TestWithParam<SilentCheckCase> { };

TEST_P(SilentUpdateServer, TheCheckEndsInTimeOrAtTheCancelAndCountsNoUpdate)
{
    const SilentCheckCase& c = GetParam();
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    setUpdateUrl(app, "http://127.0.0.1:" + QByteArray::number(server.port()) + "/Update/ZORVEX.INF");
    // One counted attempt from an earlier start that never reached its close.
    ASSERT_TRUE(WriteUpdateID(app, 1));
    if (c.userUpdate) {
        ASSERT_TRUE(WriteUserUpdate(app, true));
    }

    auto* form = new TFormSplash(app, std::make_unique<HandTimer>());
    form->ApplyProgramStyle();
    form->show();
    RealSplash splash(form);
    QString checkText;
    bool cancelShown = false;
    int checks = 0;
    QElapsedTimer clicked;
    qint64 clickLateMs = -1;
    splash.onCheck = [&] {
        ++checks;
        checkText = form->InfoText();
        cancelShown = form->CancelButton()->isVisible() && form->CancelButton()->isEnabled();
        if (c.cancel)
            cancelAfter(form, 300, [&](qint64 late) {
                clickLateMs = late;
                clicked.start();
            });
    };
    UpdatingStart start(app, splash);

    ASSERT_EQ(start.outcome().End, TStartUpEnd::Completed) << start.outcome().Error.toStdString();
    // The splash said what it waited for and offered to stop waiting, from the start of the check.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(checkText, u"Suche nach Aktualisierungen …"_s);
    EXPECT_TRUE(cancelShown);
    // The check ends at its deadline (10 s) or at the cancel, not at the transfers' own limits
    // (30 s and more); twice the deadline leaves a loaded machine room for the rest of the start.
    EXPECT_LT(start.ms, 2 * fs::update::kVersionCheckDeadlineMs);
    if (c.cancel) {
        ASSERT_TRUE(clicked.isValid()) << "the button did not show during the check";
        // The splash answers the click while the check waits (the check lets events in every
        // 50 ms), and the window follows at once. Without either, the click or the window would
        // wait for the check's deadline (10 s); a fifth of it leaves a loaded machine room.
        constexpr qint64 kPromptMs = fs::update::kVersionCheckDeadlineMs / 5;
        EXPECT_LT(clickLateMs, kPromptMs);
        EXPECT_LT(clicked.elapsed(), kPromptMs);
        EXPECT_TRUE(start.web.LastError().contains(u"cancelled"_s)) << start.web.LastError().toStdString();
    } else {
        EXPECT_TRUE(start.web.LastError().contains(u"within the version check's 10 s"_s))
            << start.web.LastError().toStdString();
        EXPECT_FALSE(form->CancelButton()->isVisible());
        EXPECT_TRUE(form->InfoText().isEmpty()) << form->InfoText().toStdString();
    }
    EXPECT_TRUE(start.web.CheckCutShort());
    // The program started with the catalogue it had, and no update was counted.
    EXPECT_EQ(start.window->AppData().DataVersion, u"2024.2"_s);
    TUpdateInfo info;
    ASSERT_TRUE(ReadUpdateInfo(app, info));
    EXPECT_EQ(info.UpdateID, 1);
    EXPECT_EQ(start.restarts, 0);
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Starts, SilentUpdateServer,
    ::testing::Values(SilentCheckCase { "offer_check_runs_out_of_time", false, false },
        SilentCheckCase { "offer_check_cancelled", false, true },
        SilentCheckCase { "requested_run_check_runs_out_of_time", true, false },
        SilentCheckCase { "requested_run_check_cancelled", true, true }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the end of the start-up ------------------------------------------------------------------

class CountingWindow : public QWidget {
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        event->accept();
    }
};

struct FinishCase {
    const char* name;
    bool restartRequested;
    bool eventLoop;
};

class StartUpFinish : public ::testing::TestWithParam<FinishCase> { };

TEST_P(StartUpFinish, RestartsStraightAwayWhenTheUpdateReplacedTheProgram)
{
    const FinishCase& c = GetParam();
    QTemporaryDir dir;
    auto owned = std::make_unique<HandTimer>();
    HandTimer* timer = owned.get();
    // The splash is still within its minimum display time, as after a quick update run.
    auto* splash = new TFormSplash(dir.path(), std::move(owned));
    const QPointer<TFormSplash> alive(splash);
    int splashClosed = 0;
    QObject::connect(splash, &TFormSplash::Closed, [&splashClosed] { ++splashClosed; });
    splash->show();
    CountingWindow window;
    int loops = 0;
    const int result = RunAfterStartUp(window, splash, c.restartRequested, [&loops] { return ++loops, 7; });
    EXPECT_EQ(loops, c.eventLoop ? 1 : 0);
    EXPECT_EQ(result, c.eventLoop ? 7 : 0);
    if (c.eventLoop) {
        // The window appears once the splash has gone.
        EXPECT_EQ(splashClosed, 0);
        EXPECT_FALSE(window.isVisible());
        timer->Fire();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.closeEvents, 0);
    } else {
        // Nothing left open that could keep the old program running: its shut-down has run.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.closeEvents, 1);
    }
    EXPECT_EQ(splashClosed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // the closed splash deletes itself
}

INSTANTIATE_TEST_SUITE_P(Ends, StartUpFinish,
    ::testing::Values(FinishCase { "update_replaced_the_program", true, false },
        FinishCase { "normal_start", false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
