// ShellOpen: a web address or file opened with the desktop's default application; the program's
// own executable is started as a process with its parameters instead.
#include "base/WKShellOpen.h"

#include "base/WKPath.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

bool isOwnExecutable(const QString& path)
{
    const QString own = QCoreApplication::applicationFilePath();
    if (own.isEmpty())
        return false;
    const QFileInfo target(path);
    return target.exists() && target.canonicalFilePath() == QFileInfo(own).canonicalFilePath();
}

QUrl urlFor(const QString& target, const QString& folder)
{
    // "scheme://..." and "mailto:" texts are addresses; anything else ("C:\\x", "a:b.pdf") names a file.
    const QUrl url(target, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().size() > 1 &&
        (target.contains(QLatin1String("://")) || url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0))
        return url;
    QString path = WKSlashPath(target);
    if (QFileInfo(path).isRelative() && !folder.isEmpty())
        path = WKJoinPath(folder, path);
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool ShellOpen(const QString& target, const QString& parameters, const QString& folder, TWKShowMode showMode)
{
    Q_UNUSED(showMode);
    if (target.trimmed().isEmpty())
        return false;
    if (isOwnExecutable(target)) {
        const QString workDir = folder.isEmpty() ? QFileInfo(target).absolutePath() : WKSlashPath(folder);
        return QProcess::startDetached(target, QProcess::splitCommand(parameters), workDir);
    }
    return QDesktopServices::openUrl(urlFor(target, folder));
}
