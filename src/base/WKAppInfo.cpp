// TWKAppInfo: the program folder and version, the number of running instances of a program (read
// from /proc), file sizes, the temp folder and the current user.
#include "base/WKAppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#ifndef FS_PROJECT_VERSION
#error "FS_PROJECT_VERSION must name the program version (set by the build)"
#endif

namespace {

QString ownExecutablePath()
{
    const QString fromProc = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return fromProc.isEmpty() ? QCoreApplication::applicationFilePath() : fromProc;
}

// Executable of a process: the /proc link when readable, else the name it was started with.
QString processExecutable(const QString& pid)
{
    const QString base = QStringLiteral("/proc/") + pid;
    QString exe = QFile::symLinkTarget(base + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        const QString deleted = QStringLiteral(" (deleted)");
        if (exe.endsWith(deleted))
            exe.chop(deleted.size());
        return exe;
    }
    QFile cmdline(base + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray args = cmdline.read(4096);
    return QFile::decodeName(args.left(args.indexOf('\0') < 0 ? args.size() : args.indexOf('\0')));
}

bool isNumber(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

TWKAppInfo::TWKAppInfo(QObject* owner) : QObject(owner) {}

QString TWKAppInfo::AppDirectory() const
{
    return QFileInfo(ownExecutablePath()).absolutePath() + QLatin1Char('/');
}

QString TWKAppInfo::GetAppVersion() const
{
    return QStringLiteral(FS_PROJECT_VERSION);
}

QString TWKAppInfo::GetFileVers(const QString& path) const
{
    const QString p = path.trimmed();
    if (!p.isEmpty() && QFileInfo(p).canonicalFilePath() != QFileInfo(ownExecutablePath()).canonicalFilePath())
        return QStringLiteral("No version specification");
    QStringList parts = GetAppVersion().split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

int TWKAppInfo::GetAppCount(const QString& appName) const
{
    // Without a name only processes that run this very program file count: a program of the same
    // name in another folder is another program.
    QString own = appName.isEmpty() ? ownExecutablePath() : QString();
    // A program file replaced by an update while it runs is still this program.
    if (own.endsWith(QStringLiteral(" (deleted)")))
        own.chop(10);
    const QString wanted = appName.isEmpty() ? QFileInfo(own).fileName() : appName;
    QDir proc(QStringLiteral("/proc"));
    if (wanted.isEmpty() || !proc.exists())
        return 1;
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (pids.isEmpty())
        return 1;
    int count = 0;
    for (const QString& pid : pids) {
        if (!isNumber(pid))
            continue;
        const QString exe = processExecutable(pid);
        if (exe.isEmpty())
            continue; // kernel threads and processes that have ended meanwhile
        const bool same = own.isEmpty() ? exe.compare(wanted, Qt::CaseInsensitive) == 0 ||
                                              QFileInfo(exe).fileName().compare(wanted, Qt::CaseInsensitive) == 0
                                        : exe == own;
        if (same)
            ++count;
    }
    // The running program itself always counts; not finding it means the list was not readable.
    if (appName.isEmpty() && count == 0)
        return 1;
    return count;
}

qint32 TWKAppInfo::GetSizeOfFile(const QString& fileName) const
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists() || fi.isDir())
        return 0;
    return qint32(quint32(quint64(fi.size()) & 0xFFFFFFFFu));
}

QString TWKAppInfo::GetTempDirectory() const
{
    return QDir::tempPath() + QLatin1Char('/');
}

QString TWKAppInfo::GetCurrentUser() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
        return QString();
    return QString::fromLocal8Bit(result->pw_name);
}
