// A forked child process with progress reports, timeouts and a memory limit (ChildProcess.h).
#include "platform/core/ChildProcess.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs {

namespace {

constexpr char kProgress = '.';
constexpr char kDone = 'O';
constexpr char kFailed = 'E';
constexpr std::size_t kStderrKept = 4096;
constexpr qint64 kProgressReportMs = 50; // the child reports progress at most this often

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= std::size_t(n);
    }
}

/// The child's address space now, bytes (the first field of /proc/self/statm, in pages); 0 when
/// it cannot be read.
std::uint64_t addressSpaceNow()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[128] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    const unsigned long long pages = std::strtoull(buf, nullptr, 10);
    return std::uint64_t(pages) * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

void applyLimits(const ChildLimits& limits)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limits.extraMemoryBytes > 0) {
        // Counted from what the fork brought along: the parent's size varies, the work's need not.
        const std::uint64_t now = addressSpaceNow();
        if (now > 0) {
            const rlim_t cap = rlim_t(now + std::uint64_t(limits.extraMemoryBytes));
            const rlimit memory{cap, cap};
            ::setrlimit(RLIMIT_AS, &memory);
        }
    }
}

[[noreturn]] void runChild(const ChildWork& work, const ChildLimits& limits, int messageFd, int stderrFd)
{
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDOUT_FILENO);
    ::dup2(stderrFd, STDERR_FILENO);
    applyLimits(limits);
    QElapsedTimer sinceReport;
    sinceReport.start();
    const auto progress = [messageFd, &sinceReport] {
        if (sinceReport.elapsed() >= kProgressReportMs) {
            writeAll(messageFd, &kProgress, 1);
            sinceReport.restart();
        }
    };
    writeAll(messageFd, &kProgress, 1);
    QByteArray reply;
    bool ok = false;
    // Nothing may leave the child other than through _exit: an exception would unwind into the
    // caller's code, which would then go on in two processes.
    try {
        ok = work(&reply, progress);
    } catch (const std::bad_alloc&) {
        reply = QByteArrayLiteral("the reader ran out of memory; the file is probably damaged");
    } catch (const std::exception& e) {
        reply = QByteArrayLiteral("the reader failed: ") + QByteArray(e.what());
    } catch (...) {
        reply = QByteArrayLiteral("the reader failed");
    }
    const char verdict = ok ? kDone : kFailed;
    writeAll(messageFd, &verdict, 1);
    writeAll(messageFd, reply.constData(), std::size_t(reply.size()));
    ::_exit(ok ? 0 : 1);
}

QString lastLine(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    const qsizetype nl = s.lastIndexOf(QLatin1Char('\n'));
    return nl >= 0 ? s.mid(nl + 1).trimmed() : s;
}

QString systemError(const char* what)
{
    return QStringLiteral("cannot start the reader: %1 (%2)").arg(QString::fromLocal8Bit(std::strerror(errno)),
                                                                  QLatin1String(what));
}

} // namespace

bool runInChildProcess(const ChildWork& work, const ChildLimits& limits, QString* error, QByteArray* reply,
                       bool* started, const ChildForkOn& forkOn)
{
    if (started)
        *started = false;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    int messages[2];
    int stderrPipe[2];
    if (::pipe2(messages, O_CLOEXEC) != 0)
        return fail(systemError("pipe"));
    if (::pipe2(stderrPipe, O_CLOEXEC) != 0) {
        ::close(messages[0]);
        ::close(messages[1]);
        return fail(systemError("pipe"));
    }
    pid_t pid = -1;
    const auto forkChild = [&] {
        pid = ::fork();
        if (pid == 0) {
            ::close(messages[0]);
            ::close(stderrPipe[0]);
            runChild(work, limits, messages[1], stderrPipe[1]);
        }
    };
    if (forkOn)
        forkOn(forkChild);
    else
        forkChild();
    ::close(messages[1]);
    ::close(stderrPipe[1]);
    if (pid < 0) {
        ::close(messages[0]);
        ::close(stderrPipe[0]);
        return fail(systemError("fork"));
    }
    if (started)
        *started = true;

    std::string received;
    std::string childStderr;
    bool stalled = false;
    bool overran = false;
    pollfd fds[2] = {{messages[0], POLLIN, 0}, {stderrPipe[0], POLLIN, 0}};
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QElapsedTimer sinceStart;
    sinceStart.start();
    const qint64 total = limits.totalTimeout.count();
    std::string buf(65536, '\0');
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        qint64 left = limits.stallTimeout.count() - sinceProgress.elapsed();
        if (left <= 0) {
            stalled = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (total > 0) {
            const qint64 totalLeft = total - sinceStart.elapsed();
            if (totalLeft <= 0) {
                overran = true;
                ::kill(pid, SIGKILL);
                break;
            }
            left = std::min(left, totalLeft);
        }
        const int ready = ::poll(fds, 2, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p.fd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(p.fd);
                p.fd = -1;
                continue;
            }
            if (p.fd == messages[0]) {
                // Only the child's own messages count as progress: a library may print warnings
                // for ever while it loops.
                sinceProgress.restart();
                received.append(buf.data(), std::size_t(n));
            } else {
                childStderr.append(buf.data(), std::size_t(n));
                if (childStderr.size() > kStderrKept)
                    childStderr.erase(0, childStderr.size() - kStderrKept);
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);

    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);

    const std::size_t end = received.find_first_not_of(kProgress);
    const char verdict = end == std::string::npos ? '\0' : received[end];
    const bool exitedCleanly = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto payload = [&] {
        return QByteArray(received.data() + end + 1, qsizetype(received.size() - end - 1));
    };
    if (verdict == kDone && !stalled && !overran && (exitedCleanly || waited < 0)) {
        if (reply)
            *reply = payload();
        return true;
    }

    QString why;
    if (verdict == kFailed && !stalled && !overran)
        why = QString::fromUtf8(payload());
    else if (stalled)
        why = QStringLiteral("the reader stopped making progress for %1 s; the file is probably damaged")
                  .arg(double(limits.stallTimeout.count()) / 1000.0);
    else if (overran)
        why = QStringLiteral("the reader took longer than %1 s; the file is probably damaged")
                  .arg(double(total) / 1000.0);
    else if (waited == pid && WIFSIGNALED(status))
        why = QStringLiteral("the reader stopped on signal %1; the file is probably damaged").arg(WTERMSIG(status));
    else
        why = QStringLiteral("the reader ended unexpectedly; the file is probably damaged");
    const QString detail = lastLine(childStderr);
    if (!detail.isEmpty())
        why += QStringLiteral(" (reader's last message: %1)").arg(detail);
    return fail(why);
}

} // namespace fs
