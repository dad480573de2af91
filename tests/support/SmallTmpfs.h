#pragma once
// A small tmpfs mounted on a folder for one test, so that "disk full" and "read-only file system"
// are real and not simulated. Mounting needs root; mounted() is false otherwise, and why() says
// why (for GTEST_SKIP). The file system is unmounted when the object goes.

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class SmallTmpfs {
public:
    /// options as for mount -o, e.g. "size=64k".
    SmallTmpfs(const QString& folder, const char* options)
        : folder_(folder)
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("needs root to mount a tmpfs");
            return;
        }
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) != 0) {
            why_ = QStringLiteral("mount of a tmpfs refused (errno %1)").arg(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    bool remountReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }
    /// Fills the file system with one file "filler" until nothing more fits.
    void fillUp() const
    {
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1) {
        }
    }

private:
    QString folder_;
    QString why_;
    bool mounted_ = false;
};

} // namespace testsupport
