// The update step's lock on the program folder: one holder at a time, in one process and across
// processes, and never left stale by a holder that died.
#include "base/WKUpdateLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(UpdateLock, OneHolderAtATimeInOneProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TWKUpdateLock first, second;
    ASSERT_TRUE(first.TryTake(dir.path()));
    EXPECT_TRUE(first.TryTake(dir.path())) << "taking it again while held";
    EXPECT_FALSE(second.TryTake(dir.path()));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_TRUE(second.TryTake(dir.path()));
    EXPECT_FALSE(first.TryTake(dir.path()));
    {
        TWKUpdateLock scoped;
        second.Release();
        EXPECT_TRUE(scoped.TryTake(dir.path()));
    } // released by the destructor
    EXPECT_TRUE(first.TryTake(dir.path()));
}

TEST(UpdateLock, AnotherProcessHoldsItUntilItEnds)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (tool.isEmpty())
        GTEST_SKIP() << "the flock tool is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(TWKUpdateLock::FileName());
    QProcess holder;
    // One process holds it: the shell opens the lock file, locks it with the tool and becomes
    // "sleep" itself, so that killing the process ends the only holder.
    holder.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>\"$1\"; \"$2\" -n 9 && exec sleep 30"), QStringLiteral("sh"), file,
            tool });
    ASSERT_TRUE(holder.waitForStarted());
    TWKUpdateLock lock;
    // Wait until the other process holds it (it takes the lock right after starting).
    QDeadlineTimer deadline(10000);
    while (QFile::exists(file) == false && !deadline.hasExpired())
        QThread::msleep(10);
    bool taken = true;
    while (!deadline.hasExpired() && (taken = lock.TryTake(dir.path()))) {
        lock.Release();
        QThread::msleep(10);
    }
    EXPECT_FALSE(taken) << "the other process never held the lock";
    // Killed (no chance to clean up): the system drops its lock, none stays behind.
    // (The lock tool's own short-lived process shares the descriptor until it has exited too.)
    holder.kill();
    holder.waitForFinished();
    QDeadlineTimer released(5000);
    while (!lock.TryTake(dir.path()) && !released.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(lock.Held());
}

TEST(UpdateLock, ALinkAtTheLockFileIsNotFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(TWKUpdateLock::FileName())));
    TWKUpdateLock lock;
    EXPECT_FALSE(lock.TryTake(dir.path()));
    EXPECT_FALSE(QFile::exists(elsewhere));
}

} // namespace
