// The path helpers: "\" turned into "/", the trailing separator added or removed, folder and name
// joined, and the check that a relative path stays inside its folder.
#include "base/WKPath.h"

#include <QStringList>

QString WKSlashPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString IncludeTrailingPathDelimiter(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    QString p = WKSlashPath(folder);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString ExcludeTrailingPathDelimiter(const QString& folder)
{
    QString p = WKSlashPath(folder);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString WKJoinPath(const QString& folder, const QString& name)
{
    QString n = WKSlashPath(name);
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (folder.isEmpty())
        return n;
    return IncludeTrailingPathDelimiter(folder) + n;
}

bool WKIsSafeRelativePath(const QString& relative)
{
    const QString p = WKSlashPath(relative);
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')))
        return false;
    // "C:" or "C:/..." names a drive on the system the archive or text was made on.
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}
