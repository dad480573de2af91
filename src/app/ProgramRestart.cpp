// The program restart: the own executable's path remembered at start, the restart requested, the
// end of the start-up (event loop, or a restart straight away), and the process replacing itself
// with that executable.
#include "app/ProgramRestart.h"

#include "app/FormSplash.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QFile>
#include <QMetaObject>
#include <unistd.h>

namespace {
QString ownPath;
bool restartRequested = false;
} // namespace

void RememberOwnExecutable()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        ownPath = QFile::decodeName(QByteArray(buffer, int(n)));
}

QString OwnExecutablePath()
{
    return ownPath.isEmpty() ? QCoreApplication::applicationFilePath() : ownPath;
}

void RequestProgramRestart(bool quit)
{
    restartRequested = true;
    if (quit && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool ProgramRestartRequested()
{
    return restartRequested;
}

void RestartProgram(char** argv)
{
    const QByteArray path = QFile::encodeName(OwnExecutablePath());
    ::execv(path.constData(), argv);
}

int RunAfterStartUp(QWidget& window, TFormSplash* splash, bool restartRequested, const std::function<int()>& exec)
{
    if (restartRequested) {
        if (splash) {
            splash->Timer1Timer(); // the minimum display time no longer matters
            splash->SetInitializationDone(true);
        }
        window.close();
        return 0;
    }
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
    return exec();
}
