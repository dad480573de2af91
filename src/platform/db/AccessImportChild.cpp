// The Access import in a child process, so that a damaged file that makes libmdb crash or loop
// ends in an error message instead of taking the program down.
//
// The child is a fork of the calling process. It runs the work and talks to the parent
// through a pipe: '.' when it starts and then at most every 50 ms while the work reports
// progress, at the end 'O' (done) followed by the work's result text, or 'E' followed by the
// error text.
// Its standard error (libmdb's warnings) goes to a second pipe, whose last line is added to the
// error message. The child never returns into the caller's code: it ends with _exit, so no
// destructor or buffered output of the parent runs twice. The parent waits while the child makes
// progress and kills it after stallTimeout without any.

#include "platform/db/AccessImport.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs::db {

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

[[noreturn]] void runChild(const detail::IsolatedWork& work, int messageFd, int stderrFd)
{
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDOUT_FILENO);
    ::dup2(stderrFd, STDERR_FILENO);
    QString error;
    QElapsedTimer sinceReport;
    sinceReport.start();
    const auto progress = [messageFd, &sinceReport] {
        if (sinceReport.elapsed() >= kProgressReportMs) {
            writeAll(messageFd, &kProgress, 1);
            sinceReport.restart();
        }
    };
    writeAll(messageFd, &kProgress, 1);
    const bool ok = work(&error, progress);
    const QByteArray text = (ok ? kDone : kFailed) + error.toUtf8();
    writeAll(messageFd, text.constData(), std::size_t(text.size()));
    ::_exit(ok ? 0 : 1);
}

QString lastLine(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    const qsizetype nl = s.lastIndexOf(QLatin1Char('\n'));
    return nl >= 0 ? s.mid(nl + 1).trimmed() : s;
}

} // namespace

bool detail::runIsolated(const IsolatedWork& work, std::chrono::milliseconds stallTimeout, QString* error,
                         QString* result)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    int messages[2];
    int stderrPipe[2];
    if (::pipe2(messages, O_CLOEXEC) != 0)
        return fail(QStringLiteral("cannot start the reader: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (::pipe2(stderrPipe, O_CLOEXEC) != 0) {
        ::close(messages[0]);
        ::close(messages[1]);
        return fail(QStringLiteral("cannot start the reader: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(messages[0]);
        ::close(stderrPipe[0]);
        runChild(work, messages[1], stderrPipe[1]);
    }
    ::close(messages[1]);
    ::close(stderrPipe[1]);
    if (pid < 0) {
        ::close(messages[0]);
        ::close(stderrPipe[0]);
        return fail(QStringLiteral("cannot start the reader: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }

    std::string reply;
    std::string childStderr;
    bool stalled = false;
    pollfd fds[2] = {{messages[0], POLLIN, 0}, {stderrPipe[0], POLLIN, 0}};
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    char buf[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const qint64 left = stallTimeout.count() - sinceProgress.elapsed();
        if (left <= 0) {
            stalled = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, 2, int(qMin<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(p.fd);
                p.fd = -1;
                continue;
            }
            if (p.fd == messages[0]) {
                // Only the child's own messages count as progress: libmdb may print warnings
                // for ever while it loops.
                sinceProgress.restart();
                reply.append(buf, std::size_t(n));
            } else {
                childStderr.append(buf, std::size_t(n));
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

    const std::size_t end = reply.find_first_not_of(kProgress);
    const char verdict = end == std::string::npos ? '\0' : reply[end];
    const bool exitedCleanly = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (verdict == kDone && (exitedCleanly || waited < 0)) {
        if (result)
            *result = QString::fromUtf8(reply.data() + end + 1, qsizetype(reply.size() - end - 1));
        return true;
    }

    QString why;
    if (verdict == kFailed)
        why = QString::fromUtf8(reply.data() + end + 1, qsizetype(reply.size() - end - 1));
    else if (stalled)
        why = QStringLiteral("the reader stopped making progress for %1 s; the file is probably damaged")
                  .arg(double(stallTimeout.count()) / 1000.0);
    else if (waited == pid && WIFSIGNALED(status))
        why = QStringLiteral("the reader stopped on signal %1; the file is probably damaged").arg(WTERMSIG(status));
    else
        why = QStringLiteral("the reader ended unexpectedly; the file is probably damaged");
    const QString detail = lastLine(childStderr);
    if (!detail.isEmpty())
        why += QStringLiteral(" (reader's last message: %1)").arg(detail);
    return fail(why);
}

bool importAccessFileIsolated(const QString& source, const QString& target, std::chrono::milliseconds stallTimeout,
                              QString* error, QStringList* warnings)
{
    // The warnings come back as the child's result, one a line.
    QString result;
    const bool ok = detail::runIsolated(
        [&](QString* message, const std::function<void()>& progress) {
            QStringList found;
            const bool imported = importAccessFile(source, target, message, progress, &found);
            if (imported)
                *message = found.join(QLatin1Char('\n'));
            return imported;
        },
        stallTimeout, error, &result);
    if (ok && warnings)
        *warnings = result.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ok;
}

} // namespace fs::db
