// The program KFX: the splash, the main window with its start-up, and the event loop.

#include "app/FormMain.h"
#include "app/FormSplash.h"
#include "app/KFXApplication.h"
#include "app/ProgramRestart.h"
#include "app/WebUpdate.h"
#include "base/WKAppInfo.h"
#include "base/widgets/SearchScreen.h"
#include "base/widgets/WKWidgetServices.h"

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

private:
    QPointer<TFormSplash> splash_;
};

} // namespace

int main(int argc, char** argv)
{
    RememberOwnExecutable();
    TKFXApplication app(argc, argv);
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
    // The splash closes once its minimum time is over too.
    if (splash)
        splash->SetInitializationDone(true);
    // The whole screen also where no window manager maximises the window.
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    // The window appears when the splash has gone (at the end of its minimum time).
    if (splash && !splash->IsClosed())
        QObject::connect(splash, &TFormSplash::Closed, &window, [&window] { window.showMaximized(); });
    else
        window.showMaximized();
    const int result = app.exec();
    // After an update that replaced the program, or the user's update request.
    if (ProgramRestartRequested())
        RestartProgram(argv);
    return result;
}
