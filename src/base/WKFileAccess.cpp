// The write-access checks of the start-up: the permission test on a path, the real write test with
// a temporary file, and the system implementation of the folder-access seam.
#include "base/WKFileAccess.h"

#include "base/WKPath.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool HasFileAccess(quint32 mask, const QString& path)
{
    int mode = 0;
    if (mask & (kGenericRead | kGenericAll))
        mode |= R_OK;
    if (mask & (kGenericWrite | kGenericAll))
        mode |= W_OK;
    if (mask & (kGenericExecute | kGenericAll))
        mode |= X_OK;
    if (mode == 0 || path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(ExcludeTrailingPathDelimiter(path));
    // AT_EACCESS: judge with the effective user and groups, the ids the process opens files with,
    // so the answer matches what a later write actually meets.
    return faccessat(AT_FDCWD, native.constData(), mode, AT_EACCESS) == 0;
}

namespace {

enum class Probe { Written, Exists, Failed };

Probe probe(const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST ? Probe::Exists : Probe::Failed;
    // Removed before it is closed, so that no crash in between can leave it behind.
    ::unlink(native.constData());
    ::close(fd);
    return Probe::Written;
}

} // namespace

bool CanWriteToFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = WKJoinPath(folder, QStringLiteral("Access.test"));
    const QByteArray native = QFile::encodeName(path);
    switch (probe(native)) {
    case Probe::Written:
        return true;
    case Probe::Failed:
        return false;
    case Probe::Exists:
        break;
    }
    // A leftover of an earlier run: only a plain file (or a link) is removed, never a folder.
    const QFileInfo leftover(path);
    if (leftover.isDir() && !leftover.isSymLink())
        return false;
    if (::unlink(native.constData()) != 0)
        return false;
    return probe(native) == Probe::Written;
}

bool TWKSystemFolderAccess::HasFileAccess(quint32 mask, const QString& path) const
{
    return ::HasFileAccess(mask, path);
}

bool TWKSystemFolderAccess::CanWriteToFolder(const QString& folder) const
{
    return ::CanWriteToFolder(folder);
}
