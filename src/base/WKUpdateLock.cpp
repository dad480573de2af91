// The update step's lock on the program folder: an flock on "WUFolder.lock", taken without
// waiting and dropped by the system when the holder ends.
#include "base/WKUpdateLock.h"

#include "base/WKPath.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString TWKUpdateLock::FileName()
{
    return QStringLiteral("WUFolder.lock");
}

TWKUpdateLock::~TWKUpdateLock()
{
    Release();
}

bool TWKUpdateLock::TryTake(const QString& programFolder)
{
    if (fd_ >= 0)
        return true;
    const QString path = IncludeTrailingPathDelimiter(programFolder) + FileName();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TWKUpdateLock::Release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
