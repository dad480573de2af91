// The program KFX: the splash, the main window with its start-up, and the event loop.

#include "FormMain.h"
#include "FormSplash.h"
#include "KFXApplication.h"
#include "ProgramRestart.h"
#include "UpdateFromServer.h"
#include "base/WKAppInfo.h"
#include "base/widgets/SearchScreen.h"
#include "base/widgets/WKWidgetServices.h"
#include "platform/core/ChildProcess.h"

#include <QPointer>
#include <QScreen>

namespace {

// The start-up's steps move the splash's progress.
class SplashSteps : public TSplashProgress {
public:
    explicit SplashSteps(QPointer<TFormSplash> splash) : splash_(std::move(splash)) {}
    void SetSteps(int steps) override
    {
        if (splash_)
            splash_->SetCircProgress(steps);
    }
    void Step() override
    {
        if (splash_)
            splash_->NextStep();
    }
    void SetSubSteps(int steps) override
    {
        if (splash_)
            splash_->SetCircSubProgress(steps);
    }
    void SubStep() override
    {
        if (splash_)
            splash_->NextSubStep();
    }
    bool UpdateCancelRequested() override
    {
        const TFormSplash* splash = splash_.data();
        return splash != nullptr && splash->UpdateCancelRequested();
    }
    void ShowUpdateCheck(bool running) override
    {
        if (splash_)
            splash_->ShowUpdateCheck(running);
    }

private:
    QPointer<TFormSplash> splash_;
};

} // namespace

int main(int argc, char** argv)
{
    RememberOwnExecutable();
    TKFXApplication app(argc, argv);
    // The reader program prepares in the background while the window starts: the catalogue's
    // import and the first drawing need not wait for it.
    fs::readerPrograms().prepare();
    InstallWidgetServices();

    const QString appFolder = TWKAppInfo().AppDirectory();
    QPointer<TFormSplash> splash = new TFormSplash(appFolder);
    splash->ApplyProgramStyle();
    splash->SetSplashPic(QStringLiteral("Source\\Splash_Screen.png"));
    if (const QScreen* screen = splash->screen())
        splash->move(screen->availableGeometry().center() - splash->rect().center());
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    SplashSteps steps(splash);
    TFormMainOptions options;
    options.Splash = &steps;
    QString programFolder = appFolder;
    if (!programFolder.endsWith(u'/'))
        programFolder += u'/';
    TWebUpdate update(programFolder, programFolder + QStringLiteral("Source/"));
    options.Update = &update;
    TFormMain window(options);
    window.FormCreate();
    const int result = RunAfterStartUp(window, splash, ProgramRestartRequested(), [&app] { return app.exec(); });
    // What the reader still works on has no page to go to: it ends now, so that the window's end
    // waits for no drawing.
    fs::readerPrograms().stop();
    // After an update that replaced the program, or the user's update request.
    if (ProgramRestartRequested())
        RestartProgram(argv);
    return result;
}
