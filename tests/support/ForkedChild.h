#pragma once
// Runs a piece of a test in a forked child process under resource limits that would disturb the
// test process itself: a maximum file size (RLIMIT_FSIZE, as a full disk shows itself to a
// writer; SIGXFSZ is ignored, so a write fails with EFBIG instead of ending the process) and,
// when the tests run as root, the rights of an ordinary user (so that file and folder permissions
// apply, as CI runs the tests as root). The child reports a small result through a pipe and ends
// with _exit, without running the test process's destructors.
//
// A folder such a child works in must be reachable by that user: OrdinaryUserTemporaryDir makes
// one below a temporary folder every user can pass through and hands it to the user.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs::test {

/// The ordinary user a child of root runs as ("nobody").
inline constexpr uid_t kOrdinaryUserId = 65534;
inline constexpr gid_t kOrdinaryGroupId = 65534;

struct ChildLimits {
    long long maxFileBytes = -1; ///< RLIMIT_FSIZE; -1 leaves the limit as it is
    bool asOrdinaryUser = false; ///< when root: run as "nobody" (uid and gid 65534, no other groups)
};

/// Whether every folder from the root down to folder lets other users pass (search right), so
/// that an ordinary user can reach what lies below it.
inline bool everyUserCanPass(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH))
            return false;
        if (path == QStringLiteral("/"))
            return true;
        const qsizetype slash = path.lastIndexOf(u'/');
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
}

/// A temporary folder (removed with the object) that a child running as the ordinary user can
/// work in: made below the system's temporary folder when every user can reach it, below "/tmp"
/// otherwise (a TMPDIR inside root's home). Root hands it, with everything below it, to the
/// ordinary user with giveToOrdinaryUser once it is filled; for any other user it stays theirs.
class OrdinaryUserTemporaryDir {
public:
    OrdinaryUserTemporaryDir()
    {
        const QString base = everyUserCanPass(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
        dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/kfx-test-XXXXXX"));
    }
    bool isValid() const { return dir_->isValid() && everyUserCanPass(QFileInfo(dir_->path()).path()); }
    QString path() const { return dir_->path(); }
    QString filePath(const QString& name) const { return dir_->filePath(name); }

    /// When running as root: gives the folder and everything below it (links themselves, never
    /// what they point to) to the ordinary user. False when a file could not be given.
    bool giveToOrdinaryUser() const
    {
        if (::geteuid() != 0)
            return true;
        return ::nftw(QFile::encodeName(dir_->path()).constData(),
                   [](const char* p, const struct stat*, int, FTW*) {
                       return ::lchown(p, kOrdinaryUserId, kOrdinaryGroupId) == 0 ? 0 : 1;
                   },
                   32, FTW_PHYS)
            == 0;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

/// The text the child's function returned, or an empty optional with why when the child failed
/// to report (crashed, timed out, could not drop its rights).
struct ChildOutcome {
    std::optional<std::string> result;
    std::string failure;
};

inline ChildOutcome runInChild(const ChildLimits& limits, const std::function<std::string()>& fn,
                               int timeoutMs = 60000)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {std::nullopt, "pipe failed"};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {std::nullopt, "fork failed"};
    }
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        bool ready = true;
        if (limits.maxFileBytes >= 0) {
            const rlimit rl{rlim_t(limits.maxFileBytes), rlim_t(limits.maxFileBytes)};
            ready = setrlimit(RLIMIT_FSIZE, &rl) == 0;
        }
        if (ready && limits.asOrdinaryUser && geteuid() == 0)
            ready = setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroupId) == 0 && setuid(kOrdinaryUserId) == 0;
        const std::string text = ready ? "R" + fn() : std::string("E");
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, timeoutMs);
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut)
        return {std::nullopt, "the child did not finish in time"};
    if (!WIFEXITED(status))
        return {std::nullopt, "the child ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ")"};
    if (text.empty() || text[0] != 'R')
        return {std::nullopt, "the child could not set its limits"};
    return {text.substr(1), std::string()};
}

} // namespace fs::test
