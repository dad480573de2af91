// The update step's lock on the program folder: one holder at a time, in one process and across
// processes, never left stale by a holder that died, a lock file that cannot be used told apart
// from a held lock, and a lock file that serves every user of a shared program folder.
#include "base/WKUpdateLock.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(UpdateLock, OneHolderAtATimeInOneProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TWKUpdateLock first, second;
    ASSERT_EQ(first.TryTake(dir.path()), TUpdateLockTake::Taken);
    EXPECT_EQ(first.TryTake(dir.path()), TUpdateLockTake::Taken) << "taking it again while held";
    EXPECT_EQ(second.TryTake(dir.path()), TUpdateLockTake::HeldElsewhere);
    EXPECT_EQ(second.Fault(), TUpdateLockFault::None);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.TryTake(dir.path()), TUpdateLockTake::Taken);
    EXPECT_EQ(first.TryTake(dir.path()), TUpdateLockTake::HeldElsewhere);
    {
        TWKUpdateLock scoped;
        second.Release();
        EXPECT_EQ(scoped.TryTake(dir.path()), TUpdateLockTake::Taken);
    } // released by the destructor
    EXPECT_EQ(first.TryTake(dir.path()), TUpdateLockTake::Taken);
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
    while (!deadline.hasExpired() && (taken = lock.TryTake(dir.path()) == TUpdateLockTake::Taken)) {
        lock.Release();
        QThread::msleep(10);
    }
    EXPECT_FALSE(taken) << "the other process never held the lock";
    // Killed (no chance to clean up): the system drops its lock, none stays behind.
    // (The lock tool's own short-lived process shares the descriptor until it has exited too.)
    holder.kill();
    holder.waitForFinished();
    QDeadlineTimer released(5000);
    while (lock.TryTake(dir.path()) != TUpdateLockTake::Taken && !released.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(lock.Held());
}

// What may stand at the lock file's name besides a usable file: none of it is followed, changed or
// taken for another instance's lock.
struct UnusableCase {
    const char* name;
    std::function<void(const QString& lockPath, const QString& elsewhere)> make;
    TUpdateLockFault fault;
};

class UpdateLockUnusable : public ::testing::TestWithParam<UnusableCase> { };

TEST_P(UpdateLockUnusable, IsToldApartFromAHeldLock)
{
    const UnusableCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(TWKUpdateLock::FileName());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    c.make(path, elsewhere);
    const QFileInfo before(elsewhere);
    TWKUpdateLock lock;
    EXPECT_EQ(lock.TryTake(dir.path()), TUpdateLockTake::Unusable);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(lock.Fault(), c.fault);
    // Nothing is made or changed where a link points.
    EXPECT_EQ(QFileInfo::exists(elsewhere), before.exists());
    if (before.exists()) {
        EXPECT_EQ(QFileInfo(elsewhere).permissions(), before.permissions());
    }
}

INSTANTIATE_TEST_SUITE_P(AtTheName, UpdateLockUnusable,
    ::testing::Values(
        UnusableCase { "link_to_a_file",
            [](const QString& path, const QString& elsewhere) {
                fs::test::writeFile(elsewhere, "");
                ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner));
                ASSERT_TRUE(QFile::link(elsewhere, path));
            },
            TUpdateLockFault::Link },
        UnusableCase { "dangling_link",
            [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); },
            TUpdateLockFault::Link },
        UnusableCase { "folder", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); },
            TUpdateLockFault::NotAFile },
        UnusableCase { "pipe",
            [](const QString& path, const QString&) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            },
            TUpdateLockFault::NotAFile }),
    [](const auto& info) { return std::string(info.param.name); });

// Runs take in a child process as another user (uid and gid 65534) and gives its outcome. Needs
// root; the child does nothing but take the lock and end.
std::optional<TUpdateLockTake> takeAsAnotherUser(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        TWKUpdateLock lock;
        ::_exit(int(lock.TryTake(QFile::decodeName(path))));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 2)
        return std::nullopt;
    return TUpdateLockTake(WEXITSTATUS(status));
}

// A program folder that several users update: whoever made the lock file, the others use it (and
// are kept out while it is held), whatever umask the first one had.
TEST(UpdateLockSharedFolder, TheFileOneUserMadeServesAnother)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "taking the lock as another user needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
    const QString path = dir.filePath(TWKUpdateLock::FileName());

    struct Made {
        const char* name;
        std::function<void()> make;
    };
    const Made cases[] = {
        { "made_by_the_first_user_under_a_narrow_umask",
            [&] {
                const mode_t old = ::umask(077);
                TWKUpdateLock first;
                EXPECT_EQ(first.TryTake(dir.path()), TUpdateLockTake::Taken);
                ::umask(old);
            } },
        // Left by a third user (an earlier version made it under umask 022): readable by all,
        // writable by its owner only, and neither of the two users here may change that.
        { "left_by_a_third_user_readable_by_all",
            [&] {
                fs::test::writeFile(path, "");
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65533, 65533), 0);
            } },
    };
    for (const Made& m : cases) {
        SCOPED_TRACE(m.name);
        QFile::remove(path);
        m.make();
        ASSERT_TRUE(QFileInfo::exists(path));
        TWKUpdateLock first;
        ASSERT_EQ(first.TryTake(dir.path()), TUpdateLockTake::Taken);
        EXPECT_EQ(takeAsAnotherUser(dir.path()), TUpdateLockTake::HeldElsewhere);
        first.Release();
        EXPECT_EQ(takeAsAnotherUser(dir.path()), TUpdateLockTake::Taken);
    }
}

} // namespace
