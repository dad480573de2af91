// Folder routines: listing a folder's entries by extension, creating a folder path (optionally
// emptied), and deleting a folder or its contents silently, never the program folder.
#include "base/WKFolders.h"

#include "base/WKPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

enum class LevelState { Existed, Created, Failed };

// Makes level a real folder. A link standing at its name is removed itself (what it points to is
// never touched) and a real folder is made in its place when replaceLink is set; otherwise the
// link is taken as it is. A file at the name stays and the level fails.
LevelState makeRealFolder(const QString& level, bool replaceLink)
{
    const QByteArray name = QFile::encodeName(level);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return LevelState::Existed;
        if (S_ISLNK(st.st_mode) && !replaceLink)
            return QFileInfo(level).isDir() ? LevelState::Existed : LevelState::Failed;
        if (!S_ISLNK(st.st_mode) || ::unlink(name.constData()) != 0)
            return LevelState::Failed;
    }
    return ::mkdir(name.constData(), 0777) == 0 ? LevelState::Created : LevelState::Failed;
}

} // namespace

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
    // Each level in turn; a failure shows in the caller's later use of the folder. Only a folder
    // that was there as a real folder at every level is emptied: a link on the way is never
    // followed into a clearing.
    bool existed = true;
    QString level = IncludeTrailingPathDelimiter(base);
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        level += part;
        if (part != QLatin1String(".") && makeRealFolder(level, clear) != LevelState::Existed)
            existed = false;
        level += QLatin1Char('/');
    }
    if (existed && clear)
        DeleteFolderContents(result);
    return result;
}

namespace {

bool clearOpenFolder(int fd, bool topLevelRules);

// Removes the entry name of the open folder dirFd with everything below it. A link is removed
// itself, never followed; a folder is opened with O_NOFOLLOW, so that a folder swapped for a link
// in the meantime is not entered either. True when the entry is gone.
bool removeTreeAt(int dirFd, const char* name)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool cleared = clearOpenFolder(fd, false);
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 && cleared;
}

// Removes the entries of the open folder fd (which it closes). With topLevelRules the entries
// that GetFolderEntries leaves out stay: hidden names and files the owner may not write; links
// are removed themselves either way.
bool clearOpenFolder(int fd, bool topLevelRules)
{
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n != "." && n != "..")
            names.push_back(n);
    }
    bool ok = true;
    for (const QByteArray& n : names) {
        if (topLevelRules) {
            struct stat st {};
            if (n.startsWith('.') || ::fstatat(::dirfd(d), n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
                continue;
        }
        ok = removeTreeAt(::dirfd(d), n.constData()) && ok;
    }
    ::closedir(d);
    return ok;
}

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
    if (!fi.isDir())
        return QFile::remove(p);
    const int parent = ::open(QFile::encodeName(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool ok = removeTreeAt(parent, QFile::encodeName(fi.fileName()).constData());
    ::close(parent);
    return ok;
}

void DeleteFolderContents(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    const QFileInfo fi(ExcludeTrailingPathDelimiter(folder));
    if (fi.isDir() && holdsProgramFolder(fi))
        return;
    // O_NOFOLLOW: a folder that is a link is not emptied at all.
    const int fd = ::open(QFile::encodeName(fi.filePath()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        clearOpenFolder(fd, true);
}
