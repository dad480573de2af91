// The update step's lock on the program folder: an flock on "WUFolder.lock", taken without
// waiting and dropped by the system when the holder ends.
#include "base/WKUpdateLock.h"

#include "base/WKPath.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString TWKUpdateLock::FileName()
{
    return QStringLiteral("WUFolder.lock");
}

TWKUpdateLock::~TWKUpdateLock()
{
    Release();
}

TUpdateLockTake TWKUpdateLock::unusable(TUpdateLockFault fault, int error)
{
    fault_ = fault;
    faultErrno_ = error;
    return TUpdateLockTake::Unusable;
}

TUpdateLockTake TWKUpdateLock::TryTake(const QString& programFolder)
{
    fault_ = TUpdateLockFault::None;
    faultErrno_ = 0;
    if (fd_ >= 0)
        return TUpdateLockTake::Taken;
    const QString folder = IncludeTrailingPathDelimiter(programFolder);
    const QByteArray name = QFile::encodeName(folder + FileName());
    // A link at the name fails the open (O_NOFOLLOW), also one that points nowhere; a pipe there
    // must not block it (O_NONBLOCK). Read and write where the user may; reading is enough for
    // the lock itself, so a file another user left that this one may only read serves as well.
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | kFlags, 0644);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_RDONLY | kFlags, 0644);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ELOOP:
            return unusable(TUpdateLockFault::Link, error);
        case EISDIR:
            return unusable(TUpdateLockFault::NotAFile, error);
        case EACCES:
        case EPERM:
            return unusable(TUpdateLockFault::NoAccess, error);
        default:
            return unusable(TUpdateLockFault::Other, error);
        }
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return unusable(TUpdateLockFault::Other, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return unusable(TUpdateLockFault::NotAFile, 0);
    }
    // Every user who may update the folder (who may write in it) may use the file: readable by
    // all, writable as the folder is (some network file systems lock only files open for
    // writing). Only the file's owner can widen it, whatever umask made it narrower.
    struct stat dir { };
    if (st.st_uid == ::geteuid() && ::stat(QFile::encodeName(folder).constData(), &dir) == 0) {
        const mode_t wanted = (st.st_mode & 07777) | 0644 | (dir.st_mode & (S_IWGRP | S_IWOTH));
        if (wanted != (st.st_mode & 07777))
            ::fchmod(fd, wanted);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return TUpdateLockTake::HeldElsewhere;
        return unusable(TUpdateLockFault::Other, error);
    }
    fd_ = fd;
    return TUpdateLockTake::Taken;
}

void TWKUpdateLock::Release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
