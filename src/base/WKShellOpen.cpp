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
    // A scheme of two or more letters marks an address; "C:" style texts are paths.
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        const QUrl url(target, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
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
