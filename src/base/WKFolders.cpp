// Folder routines: listing a folder's entries by extension, creating a folder path (optionally
// emptied), and deleting a folder or its contents silently, never the program folder.
#include "base/WKFolders.h"

#include "base/WKPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Extension of a file name with its point: from the last point on, so that a name made of an
// extension alone is all extension (".bashrc" for ".bashrc") and a name without a point has none
// ("README"). The extension filters compare this text whole.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QStringList parsePatterns(const QString& extensions)
{
    static const QRegularExpression separators(QStringLiteral("[;,| \\t]+"));
    QStringList patterns;
    for (QString p : extensions.split(separators, Qt::SkipEmptyParts)) {
        while (p.startsWith(QLatin1Char('*')))
            p.remove(0, 1);
        if (p.isEmpty())
            continue;
        if (!p.startsWith(QLatin1Char('.')))
            p.prepend(QLatin1Char('.'));
        patterns << p;
    }
    return patterns;
}

bool extensionListed(const QString& ext, const QStringList& patterns)
{
    if (ext.isEmpty())
        return false;
    for (const QString& p : patterns) {
        if (ext.compare(p, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QFileInfoList directEntries(const QString& folder)
{
    QDir dir(ExcludeTrailingPathDelimiter(folder));
    if (folder.isEmpty() || !dir.exists())
        return {};
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void GetFileList(const QString& folder, const QString& extensions, bool exclude, QStringList& list, bool fullPath,
                 bool files, bool folders)
{
    list.clear();
    if (!files && !folders)
        return;
    const QStringList patterns = parsePatterns(extensions);
    const QString prefix = IncludeTrailingPathDelimiter(folder);
    for (const QFileInfo& fi : directEntries(folder)) {
        const bool isDir = fi.isDir();
        if ((isDir && !folders) || (!isDir && !files))
            continue;
        const QString name = fi.fileName();
        if (name.isEmpty())
            continue;
        if (extensionListed(extensionOf(name), patterns) == exclude)
            continue;
        list << (fullPath ? prefix + name : name);
    }
}

void GetFolderEntries(const QString& folder, bool folders, bool files, QStringList& list, bool fullPath)
{
    list.clear();
    const QString prefix = IncludeTrailingPathDelimiter(folder);
    for (const QFileInfo& fi : directEntries(folder)) {
        const QString name = fi.fileName();
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || fi.isSymLink())
            continue;
        bool take = false;
        if (fi.isDir())
            take = folders;
        else if (fi.isFile())
            take = files && fi.permission(QFile::WriteOwner);
        if (take)
            list << (fullPath ? prefix + name : name);
    }
}

QString ForceFolderPath(const QString& base, const QString& relative, bool clear)
{
    if (relative.isEmpty())
        return base;
    QString rel = WKSlashPath(relative);
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    while (rel.endsWith(QLatin1Char('/')))
        rel.chop(1);
    if (rel.isEmpty())
        return base;
    if (!WKIsSafeRelativePath(rel))
        return QString();

    const QString result = IncludeTrailingPathDelimiter(base) + rel + QLatin1Char('/');
    if (!QFileInfo(result).isDir()) {
        QString level = IncludeTrailingPathDelimiter(base);
        for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            level += part;
            if (part != QLatin1String(".") && !QFileInfo(level).isDir())
                QDir().mkdir(level); // a failure shows in the caller's later use of the folder
            level += QLatin1Char('/');
        }
    } else if (clear) {
        DeleteFolderContents(result);
    }
    return result;
}

namespace {

// True when folder is the program's folder or a folder above it ("/" included): deleting it would
// delete the program itself.
bool holdsProgramFolder(const QFileInfo& folder)
{
    const QString target = folder.canonicalFilePath();
    if (target.isEmpty())
        return false;
    if (target == QStringLiteral("/"))
        return true;
    const QString program = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    return !program.isEmpty() && (program == target || program.startsWith(target + QLatin1Char('/')));
}

} // namespace

bool DeleteFolder(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString p = ExcludeTrailingPathDelimiter(path);
    const QFileInfo fi(p);
    // A link is refused: what it points to may be anywhere. Links met inside the tree are removed
    // themselves, never followed.
    if (fi.isSymLink())
        return false;
    if (!fi.exists())
        return false;
    if (fi.isDir() && holdsProgramFolder(fi))
        return false;
    if (fi.isDir())
        return QDir(p).removeRecursively();
    return QFile::remove(p);
}

void DeleteFolderContents(const QString& folder)
{
    QStringList entries;
    GetFolderEntries(folder, true, true, entries, true);
    for (const QString& e : entries)
        DeleteFolder(e);
}
