// The program restart: the own executable's path remembered at start, the restart requested and
// the process replacing itself with that executable.
#include "ProgramRestart.h"

#include <QCoreApplication>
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
