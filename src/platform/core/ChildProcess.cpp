// The reader program and its jobs, the program's side (ChildProcess.h, ChildWire.h).
#include "platform/core/ChildProcess.h"

#include "platform/core/ChildWire.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs {

namespace {

using childwire::writeAll;

using namespace std::chrono_literals;

constexpr char kProgress = '.';
constexpr char kDone = 'O';
constexpr char kFailed = 'E';
constexpr std::size_t kStderrKept = 4096;
/// How long the reader may take to prepare (its libraries, the fonts) before it serves.
constexpr auto kReaderReadyTimeout = 10s;
/// After a start that failed, the next is tried this much later at the earliest; until then a job
/// is told at once why there is no reader.
constexpr auto kStartRetry = 30s;
/// How long stop() waits for a start under way to end (it ends as soon as the starting thread
/// sees the stop).
constexpr auto kStopWait = 1s;
/// How long a job killed at its limit, or the reader asked to end, may take to be reaped before
/// the reader is taken for broken and killed itself.
constexpr auto kReapGrace = 5s;
/// A job's overall limit where it names none.
constexpr auto kDefaultTotalTime = std::chrono::minutes(10);

/// A descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

QString systemError(const char* what, int error)
{
    return QStringLiteral("cannot start the reader: %1 (%2)")
        .arg(QString::fromLocal8Bit(std::strerror(error)), QString::fromLocal8Bit(what));
}

QString lastLine(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    const qsizetype nl = s.lastIndexOf(QLatin1Char('\n'));
    return nl >= 0 ? s.mid(nl + 1).trimmed() : s;
}

/// The job's input as a file of its own, read from its start: a memory file, or /dev/null when
/// there is none.
Fd inputFile(const QByteArray& input, QString* error)
{
    if (input.isEmpty()) {
        Fd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!fd)
            *error = systemError("/dev/null", errno);
        return fd;
    }
    Fd fd(::memfd_create("reader-input", MFD_CLOEXEC));
    if (!fd) {
        *error = systemError("input", errno);
        return fd;
    }
    if (!writeAll(fd.get(), input.constData(), std::size_t(input.size())) || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
        *error = systemError("input", errno);
        fd.reset();
    }
    return fd;
}

/// fd moved above the standard descriptors (closed, and -1 when that fails): the reader's
/// descriptors are put in place in order, and one of ours at 0 to 2 would be overwritten first.
int aboveStandard(int fd)
{
    if (fd > STDERR_FILENO || fd < 0)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

bool makePipe(Fd* readEnd, Fd* writeEnd)
{
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0)
        return false;
    readEnd->reset(p[0]);
    writeEnd->reset(p[1]);
    return true;
}

/// Waits for the process and reaps it.
void reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

/// The reader's process and control socket, and the thread that starts and watches it.
///
/// The reader dies with the thread that started it (the parent-death signal follows the starting
/// thread, not the process), so it is started by a thread of its own that lives as long as this
/// state does, never by whichever worker asks first. That thread also waits for the reader to be
/// ready, passes on what the reader says on standard error, and reaps the reader at once when it
/// ends; no lock is held while it waits.
///
/// Whoever takes the reader's process out of the state (under the lock) kills and reaps it.
class ChildPrograms::State {
public:
    State(QString program, std::optional<std::vector<std::string>> environment)
        : program_(std::move(program)), environment_(std::move(environment)), slotsFree_(jobsAtOnce())
    {
        wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_)
            wakeError_ = errno;
    }

    ~State()
    {
        pid_t reader = -1;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            quit_ = true;
            reader = takeReaderLocked();
        }
        wake();
        changed_.notify_all();
        endProcess(reader);
        if (thread_.joinable())
            thread_.join();
    }

    pid_t owner() const { return owner_; }

    ChildResult run(const QString& job, const QStringList& arguments, const QByteArray& input,
                    const ChildLimits& limits);

    void prepare()
    {
        std::lock_guard lock(mutex_);
        if (phase_ == Phase::None && !stopped_ && !failedRecentlyLocked())
            (void)beginStartLocked(); // a failure is told to the first job
    }

    void stop()
    {
        pid_t reader = -1;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            reader = takeReaderLocked();
        }
        wake();
        changed_.notify_all();
        endProcess(reader);
        // A start under way ends as soon as the thread sees the stop; its reader is killed then.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kStopWait, [this] { return phase_ != Phase::Starting; });
    }

    qint64 readerPid()
    {
        std::lock_guard lock(mutex_);
        return readerPid_;
    }

private:
    enum class Phase { None, Starting, Running };

    /// A job's turn: at most jobsAtOnce() jobs are under way. False when the program is ending.
    bool takeTurn()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || slotsFree_ > 0; });
        if (stopped_)
            return false;
        --slotsFree_;
        return true;
    }

    void endTurn()
    {
        {
            std::lock_guard lock(mutex_);
            ++slotsFree_;
        }
        changed_.notify_all();
    }

    bool failedRecentlyLocked() const
    {
        return failed_ && std::chrono::steady_clock::now() - failedAt_ < kStartRetry;
    }

    /// Asks the thread to start the reader; false with failure_ set when there can be no thread.
    bool beginStartLocked()
    {
        if (!thread_.joinable()) {
            try {
                if (!wake_)
                    throw std::system_error(wakeError_, std::generic_category());
                thread_ = std::thread([this] { threadMain(); });
            } catch (const std::system_error& e) {
                failed_ = true;
                failedAt_ = std::chrono::steady_clock::now();
                failure_ = QStringLiteral("cannot start the reader: no thread to start it (%1)")
                               .arg(QString::fromLocal8Bit(e.what()));
                return false;
            }
        }
        phase_ = Phase::Starting;
        wake();
        return true;
    }

    /// The control socket of the running reader, started when none runs (waiting for that start,
    /// also one another caller began); -1 with error when there is none.
    int acquireReaderLocked(std::unique_lock<std::mutex>& lock, QString* error)
    {
        for (;;) {
            if (stopped_) {
                *error = QStringLiteral("cannot start the reader: the program is ending");
                return -1;
            }
            if (phase_ == Phase::Running)
                return control_.get();
            if (phase_ == Phase::Starting) {
                changed_.wait(lock);
                continue;
            }
            if (failedRecentlyLocked() || !beginStartLocked()) {
                *error = failure_;
                return -1;
            }
        }
    }

    /// The running reader's process, taken out of the state: the caller ends it (endProcess).
    pid_t takeReaderLocked()
    {
        const pid_t pid = readerPid_;
        readerPid_ = -1;
        control_.reset();
        if (phase_ == Phase::Running)
            phase_ = Phase::None;
        ++generation_;
        return pid;
    }

    static void endProcess(pid_t pid)
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap(pid);
        }
    }

    void wake()
    {
        const std::uint64_t one = 1;
        if (wake_)
            (void)!::write(wake_.get(), &one, sizeof one);
    }

    void drainWake()
    {
        std::uint64_t count = 0;
        while (::read(wake_.get(), &count, sizeof count) == ssize_t(sizeof count)) {
        }
    }

    /// The thread's loop: starts the reader when asked, passes on its standard error, and reaps it
    /// when it ends.
    void threadMain();

    /// Starts the reader and waits until it is ready, it ends, the program stops or kReaderReadyTimeout
    /// has passed. On success the reader's process, control socket and standard error's read end.
    bool startReader(pid_t* pid, Fd* control, Fd* readerErr, QString* error);

    /// Sends one job's request; false with errno set when the reader is gone.
    bool sendLocked(const QByteArray& request, const int (&fds)[childwire::kRequestFds]);

    const QString program_;
    const std::optional<std::vector<std::string>> environment_;
    const pid_t owner_ = ::getpid();

    std::mutex mutex_; // everything below but wake_ and thread_'s own variables
    std::condition_variable changed_;
    Phase phase_ = Phase::None;
    pid_t readerPid_ = -1;
    Fd control_;
    std::uint64_t generation_ = 0; ///< counts the readers taken out of the state
    bool stopped_ = false;
    bool quit_ = false;
    bool failed_ = false;
    std::chrono::steady_clock::time_point failedAt_;
    QString failure_;
    int slotsFree_;

    Fd wake_;
    int wakeError_ = 0; ///< why wake_ could not be made
    std::thread thread_;
};

void ChildPrograms::State::threadMain()
{
    Fd readerErr;          // the running reader's standard error
    std::uint64_t watched = 0; // its generation
    pid_t watchedPid = -1;
    std::vector<char> buf(4096);
    for (;;) {
        pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {readerErr.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            std::this_thread::sleep_for(10ms); // nothing sensible to do but try again
        if (fds[0].revents & POLLIN)
            drainWake();
        if (readerErr && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(readerErr.get(), buf.data(), buf.size());
            if (n > 0) {
                (void)writeAll(STDERR_FILENO, buf.data(), std::size_t(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The reader has ended (or closed its standard error, which it never does).
                readerErr.reset();
                pid_t ended = -1;
                {
                    std::lock_guard lock(mutex_);
                    if (generation_ == watched && readerPid_ == watchedPid)
                        ended = takeReaderLocked();
                }
                changed_.notify_all();
                endProcess(ended);
            }
        }
        {
            std::unique_lock lock(mutex_);
            if (quit_)
                return;
            if (phase_ != Phase::Starting)
                continue;
            if (stopped_) {
                phase_ = Phase::None;
                lock.unlock();
                changed_.notify_all();
                continue;
            }
        }
        pid_t pid = -1;
        Fd control;
        Fd err;
        QString why;
        const bool ready = startReader(&pid, &control, &err, &why);
        pid_t late = -1;
        bool ending = false;
        {
            std::lock_guard lock(mutex_);
            ending = stopped_;
            if (ready && stopped_) {
                late = pid;
                why = QStringLiteral("cannot start the reader: the program is ending");
            } else if (ready) {
                readerPid_ = pid;
                control_ = std::move(control);
                readerErr = std::move(err);
                watched = generation_;
                watchedPid = pid;
            } else if (!stopped_) {
                failed_ = true;
                failedAt_ = std::chrono::steady_clock::now();
                failure_ = why;
            }
            phase_ = ready && !stopped_ ? Phase::Running : Phase::None;
        }
        changed_.notify_all();
        endProcess(late);
        // The program's log names why there is no reader, unless the program ends anyway.
        if (!ready && !ending)
            qWarning("%s", qUtf8Printable(why));
    }
}

bool ChildPrograms::State::startReader(pid_t* pidOut, Fd* controlOut, Fd* errOut, QString* error)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        *error = systemError("socket", errno);
        return false;
    }
    Fd ours(pair[0]);
    Fd theirs(aboveStandard(pair[1]));
    Fd errRead, errWrite;
    if (!makePipe(&errRead, &errWrite)) {
        *error = systemError("pipe", errno);
        return false;
    }
    errWrite.reset(aboveStandard(errWrite.release()));
    if (!theirs || !errWrite) {
        *error = systemError("descriptor", errno);
        return false;
    }
    const QByteArray path = QFile::encodeName(program_);
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    const std::vector<std::string> environment = environment_ ? *environment_ : detail::readerEnvironment(environ);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its control socket as standard input, nothing on standard output, a pipe of ours as standard
    // error (its reason when it cannot serve; passed on to the program's own afterwards), and no
    // other descriptor.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // No signal blocked or ignored as the program has them.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char serve[] = "serve";
    char* argv[] = {const_cast<char*>(path.constData()), serve, const_cast<char*>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    theirs.reset();
    errWrite.reset();
    if (spawned != 0) {
        *error = systemError(path.constData(), spawned);
        return false;
    }

    // It says when it is ready to serve; until then it prepares, or fails to and says why on its
    // standard error before it ends.
    std::string said;
    bool errOpen = true;
    const auto readErr = [&](int timeout_ms) {
        pollfd p{errRead.get(), POLLIN, 0};
        while (errOpen && ::poll(&p, 1, timeout_ms) > 0) {
            char chunk[1024];
            const ssize_t n = ::read(errRead.get(), chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                errOpen = false;
                break;
            }
            said.append(chunk, std::size_t(n));
            if (said.size() > kStderrKept)
                said.erase(0, said.size() - kStderrKept);
            if (timeout_ms != 0)
                continue;
            break;
        }
    };
    const auto fail = [&](const QString& why) {
        ::kill(pid, SIGKILL);
        // What it wrote before it ended: its reason.
        QElapsedTimer draining;
        draining.start();
        while (errOpen && draining.elapsed() < 1000)
            readErr(int(1000 - draining.elapsed()));
        reap(pid);
        *error = why;
        const QString reason = lastLine(said);
        if (!reason.isEmpty())
            *error += QStringLiteral(": ") + reason;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = std::chrono::milliseconds(kReaderReadyTimeout).count() - waited.elapsed();
        if (left <= 0)
            return fail(QStringLiteral("cannot start the reader: %1 was not ready within %2 s")
                            .arg(program_)
                            .arg(std::chrono::seconds(kReaderReadyTimeout).count()));
        pollfd fds[3] = {{ours.get(), POLLIN, 0}, {errOpen ? errRead.get() : -1, POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        const int n = ::poll(fds, 3, int(left));
        if (n < 0 && errno != EINTR)
            return fail(systemError("poll", errno));
        if (n <= 0)
            continue;
        if (fds[2].revents & POLLIN) {
            drainWake();
            std::lock_guard lock(mutex_);
            if (stopped_ || quit_)
                return fail(QStringLiteral("cannot start the reader: the program is ending"));
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            readErr(0);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char ready = 0;
            if (::recv(ours.get(), &ready, 1, MSG_DONTWAIT) == 1 && ready == childwire::kReady)
                break;
            return fail(QStringLiteral("cannot start the reader: %1 ended before it was ready").arg(program_));
        }
        if (!errOpen) {
            // Its standard error closed: it has ended, or will in a moment.
            pollfd p{ours.get(), POLLIN, 0};
            if (::poll(&p, 1, 1000) > 0) {
                char ready = 0;
                if (::recv(ours.get(), &ready, 1, MSG_DONTWAIT) == 1 && ready == childwire::kReady)
                    break;
            }
            return fail(QStringLiteral("cannot start the reader: %1 ended before it was ready").arg(program_));
        }
    }
    // What it said while it prepared belongs to the program's standard error like the rest.
    if (!said.empty())
        (void)writeAll(STDERR_FILENO, said.data(), said.size());
    *pidOut = pid;
    *controlOut = std::move(ours);
    *errOut = std::move(errRead);
    return true;
}

bool ChildPrograms::State::sendLocked(const QByteArray& request, const int (&fds)[childwire::kRequestFds])
{
    iovec part{const_cast<char*>(request.constData()), std::size_t(request.size())};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * childwire::kRequestFds)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int) * childwire::kRequestFds);
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    for (;;) {
        const ssize_t n = ::sendmsg(control_.get(), &message, MSG_NOSIGNAL);
        if (n == ssize_t(request.size()))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n >= 0)
            errno = EPIPE;
        return false;
    }
}

ChildResult ChildPrograms::State::run(const QString& job, const QStringList& arguments, const QByteArray& input,
                                      const ChildLimits& limits)
{
    ChildResult result;
    const auto notStarted = [&result](const QString& why) {
        result.outcome = ChildOutcome::NotStarted;
        result.error = why;
        return result;
    };

    // The request: its header, then the job's name and arguments, each ended by a zero byte.
    QByteArray text = job.toUtf8() + '\0';
    for (const QString& a : arguments)
        text += a.toUtf8() + '\0';
    if (text.size() > qsizetype(childwire::kMaxRequestBytes - sizeof(childwire::RequestHeader)))
        return notStarted(QStringLiteral("cannot start the reader: its arguments are too long"));
    const std::chrono::milliseconds total = limits.totalTimeout > 0ms ? limits.totalTimeout
                                                                      : std::chrono::milliseconds(kDefaultTotalTime);
    const std::chrono::milliseconds processor = limits.processorTime > 0ms ? limits.processorTime : total;
    childwire::RequestHeader header;
    header.textBytes = std::uint32_t(text.size());
    header.extraMemoryBytes = std::clamp<qint64>(limits.extraMemoryBytes, 0, childwire::kMaxExtraMemoryBytes);
    header.processorSeconds = std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::seconds>(processor).count(), 1,
                                                       childwire::kMaxProcessorSeconds);
    const QByteArray request = QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + text;
    // The verdict's byte and the answer the job may rightly give.
    const std::size_t maxReceived = std::size_t(std::max<qint64>(limits.maxReplyBytes, 0)) + 1;

    QString why;
    Fd in = inputFile(input, &why);
    if (!in)
        return notStarted(why);
    Fd replyRead, replyWrite, errRead, errWrite;
    if (!makePipe(&replyRead, &replyWrite) || !makePipe(&errRead, &errWrite))
        return notStarted(systemError("pipe", errno));
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return notStarted(systemError("socket", errno));
    Fd status(pair[0]);
    Fd statusTheirs(pair[1]);
    std::string buf;
    std::string received;
    std::string childStderr;
    try {
        // Everything this call needs before the job answers, so that an allocation cannot fail
        // while a job runs that no one would end.
        buf.resize(65536);
        received.reserve(std::min<std::size_t>(maxReceived, 1 << 16));
        childStderr.reserve(2 * kStderrKept);
    } catch (const std::bad_alloc&) {
        return notStarted(QStringLiteral("cannot start the reader: the program is out of memory"));
    }

    if (!takeTurn())
        return notStarted(QStringLiteral("cannot start the reader: the program is ending"));
    struct Turn {
        State* state;
        ~Turn() { state->endTurn(); }
    } turn{this};

    {
        std::unique_lock lock(mutex_);
        const int fds[childwire::kRequestFds] = {in.get(), replyWrite.get(), errWrite.get(), statusTheirs.get()};
        bool sent = false;
        // A reader that went away since the last job is started anew, once.
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            if (acquireReaderLocked(lock, &why) < 0)
                return notStarted(why);
            sent = sendLocked(request, fds);
            if (!sent) {
                why = systemError("send", errno);
                const pid_t gone = takeReaderLocked();
                lock.unlock();
                changed_.notify_all();
                endProcess(gone);
                lock.lock();
            }
        }
        if (!sent)
            return notStarted(why);
    }
    // The job holds its own ends now: the pipes end when it does.
    in.reset();
    replyWrite.reset();
    errWrite.reset();
    statusTheirs.reset();

    std::string statusBytes;
    bool started = false;
    bool waited = false;
    int waitStatus = 0;
    int forkError = 0;
    bool stalled = false;
    bool overran = false;
    bool tooLong = false;
    bool killAsked = false;
    bool readerBroken = false;
    bool verdictSeen = false;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceKill;
    // Asks the reader to kill the job: it does so when its end of the status channel ends.
    const auto killJob = [&] {
        if (!killAsked) {
            killAsked = true;
            ::shutdown(status.get(), SHUT_WR);
            sinceKill.start();
        }
    };
    try {
        pollfd fds[3] = {{replyRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}, {status.get(), POLLIN, 0}};
        while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
            qint64 left = 1000;
            if (killAsked) {
                const qint64 graceLeft = std::chrono::milliseconds(kReapGrace).count() - sinceKill.elapsed();
                if (graceLeft <= 0) {
                    readerBroken = true;
                    break;
                }
                left = std::min(left, graceLeft);
            } else {
                // Progress holds off the stall limit, never the overall one.
                const qint64 stallLeft = limits.stallTimeout.count() - sinceProgress.elapsed();
                const qint64 totalLeft = total.count() - sinceStart.elapsed();
                if (stallLeft <= 0 || totalLeft <= 0) {
                    (totalLeft <= 0 ? overran : stalled) = true;
                    killJob();
                    continue;
                }
                left = std::min({left, stallLeft, totalLeft});
            }
            const int ready = ::poll(fds, 3, int(left));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing more can be read: the job goes, and the reader with it when it does not answer.
                killJob();
                readerBroken = true;
                break;
            }
            for (pollfd& p : fds) {
                if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(p.fd, buf.data(), buf.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    p.fd = -1;
                    continue;
                }
                if (p.fd == replyRead.get()) {
                    // Only the job's own messages count as progress: a library may print warnings
                    // for ever while it loops.
                    sinceProgress.restart();
                    std::size_t from = 0;
                    if (!verdictSeen) {
                        // Progress marks until the verdict; they are not kept.
                        while (from < std::size_t(n) && buf[from] == kProgress)
                            ++from;
                        verdictSeen = from < std::size_t(n);
                    }
                    if (std::size_t(n) - from > maxReceived - received.size()) {
                        // More than it can rightly say: what it says is of no use.
                        tooLong = true;
                        killJob();
                        received.clear();
                        received.shrink_to_fit();
                        p.fd = -1;
                        replyRead.reset();
                        continue;
                    }
                    received.append(buf.data() + from, std::size_t(n) - from);
                } else if (p.fd == errRead.get()) {
                    childStderr.append(buf.data(), std::size_t(n));
                    if (childStderr.size() > kStderrKept)
                        childStderr.erase(0, childStderr.size() - kStderrKept);
                } else {
                    statusBytes.append(buf.data(), std::size_t(n));
                    while (statusBytes.size() >= sizeof(childwire::StatusMessage)) {
                        childwire::StatusMessage m;
                        std::memcpy(&m, statusBytes.data(), sizeof m);
                        statusBytes.erase(0, sizeof m);
                        if (m.kind == childwire::kStarted) {
                            started = true;
                        } else if (m.kind == childwire::kForkFailed) {
                            forkError = m.value;
                        } else if (m.kind == childwire::kWaited) {
                            waited = true;
                            waitStatus = m.value;
                        }
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // No memory for the reply: the job is of no use any more.
        killJob();
        readerBroken = !waited;
        received.clear();
        received.shrink_to_fit();
        result.outcome = ChildOutcome::Ended;
        result.error = QStringLiteral("the program ran out of memory for the reader's answer");
    }
    if (readerBroken && !waited) {
        // The reader did not reap its job in time: it is of no use, and the job dies with it.
        pid_t gone = -1;
        {
            std::lock_guard lock(mutex_);
            gone = takeReaderLocked();
        }
        changed_.notify_all();
        endProcess(gone);
    }
    if (result.outcome == ChildOutcome::Ended)
        return result;

    if (forkError != 0 && !started)
        return notStarted(systemError("fork", forkError));

    const char verdict = received.empty() ? '\0' : received[0];
    const auto payload = [&] { return QByteArray(received.data() + 1, qsizetype(received.size() - 1)); };
    const bool exited = waited && WIFEXITED(waitStatus);
    const int exitCode = exited ? WEXITSTATUS(waitStatus) : -1;
    const bool inTime = !stalled && !overran && !tooLong;
    if (verdict == kDone && inTime && exited && exitCode == 0) {
        result.outcome = ChildOutcome::Done;
        result.reply = payload();
        return result;
    }
    QString text2;
    if (tooLong) {
        result.outcome = ChildOutcome::Refused;
        text2 = QStringLiteral("the reader's answer was longer than the %1 bytes it may be; the file is probably damaged")
                    .arg(limits.maxReplyBytes);
    } else if (verdict == kFailed && inTime && exited) {
        result.outcome = ChildOutcome::Refused;
        text2 = QString::fromUtf8(payload());
    } else if (stalled) {
        result.outcome = ChildOutcome::TimedOut;
        text2 = QStringLiteral("the reader stopped making progress for %1 s; the file is probably damaged")
                    .arg(double(limits.stallTimeout.count()) / 1000.0);
    } else if (overran) {
        result.outcome = ChildOutcome::TimedOut;
        text2 = QStringLiteral("the reader took longer than %1 s; the file is probably damaged")
                    .arg(double(total.count()) / 1000.0);
    } else if (waited && WIFSIGNALED(waitStatus)) {
        result.outcome = ChildOutcome::Signalled;
        text2 = QStringLiteral("the reader stopped on signal %1; the file is probably damaged").arg(WTERMSIG(waitStatus));
    } else if (!waited) {
        result.outcome = ChildOutcome::Ended;
        text2 = QStringLiteral("the reader program ended while it worked");
    } else {
        result.outcome = ChildOutcome::Ended;
        text2 = QStringLiteral("the reader ended unexpectedly; the file is probably damaged");
    }
    const QString detail = lastLine(childStderr);
    if (!detail.isEmpty())
        text2 += QStringLiteral(" (reader's last message: %1)").arg(detail);
    result.error = text2;
    return result;
}

ChildPrograms::ChildPrograms(QString program, std::optional<std::vector<std::string>> environment)
    : state_(std::make_shared<State>(std::move(program), std::move(environment)))
{
}

ChildPrograms::~ChildPrograms()
{
    if (state_ && state_->owner() != ::getpid()) {
        // A copy made by fork: the reader and the starting thread belong to the process that made
        // them, and this one must neither kill that reader nor wait for a thread it does not have.
        new std::shared_ptr<State>(std::move(state_));
    }
}

ChildResult ChildPrograms::run(const QString& job, const QStringList& arguments, const QByteArray& input,
                               const ChildLimits& limits)
{
    return state_->run(job, arguments, input, limits);
}

void ChildPrograms::prepare()
{
    state_->prepare();
}

void ChildPrograms::stop()
{
    state_->stop();
}

qint64 ChildPrograms::readerProcessId() const
{
    return state_->readerPid();
}

int jobsAtOnce()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? CPU_COUNT(&allowed)
                               : int(std::thread::hardware_concurrency());
    return std::max(processors, 2);
}

std::vector<std::string> detail::readerEnvironment(const char* const* from)
{
    // What the reader's libraries read: where the user's files and caches are, the language,
    // fontconfig's set-up, the sanitizers' settings in their builds, and where the program's own
    // libraries are.
    static constexpr const char* kNames[] = {"HOME", "LANG", "LANGUAGE", "TZ", "TMPDIR", "LD_LIBRARY_PATH",
                                             "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                             "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_RUNTIME_DIR", "FONTCONFIG_FILE",
                                             "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"};
    static constexpr const char* kPrefixes[] = {"LC_", "FC_"};
    static constexpr std::string_view kSanitizerSuffix = "SAN_OPTIONS";
    std::vector<std::string> kept;
    for (const char* const* e = from; e && *e; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || eq == 0)
            continue;
        const std::string_view name = entry.substr(0, eq);
        const bool wanted = std::any_of(std::begin(kNames), std::end(kNames), [name](const char* n) { return name == n; })
                            || std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                                           [name](const char* p) { return name.substr(0, std::strlen(p)) == p; })
                            || (name.size() > kSanitizerSuffix.size() && name.ends_with(kSanitizerSuffix));
        if (wanted)
            kept.emplace_back(entry);
    }
    kept.emplace_back("QT_QPA_PLATFORM=offscreen");
    return kept;
}

QString readerProgramPath()
{
    // The executable's own folder as the system tells it, also where no application object exists.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + u'/' + QLatin1String(kReaderProgramName);
}

namespace {

std::mutex readerMutex;
pid_t readerOwner = -1;
ChildPrograms* programs = nullptr;

} // namespace

ChildPrograms& readerPrograms()
{
    // Never destroyed: jobs may still run on other threads while the program ends; the reader
    // notices the program's end by itself (its control socket closes, its parent dies).
    std::lock_guard lock(readerMutex);
    if (!programs || readerOwner != ::getpid()) {
        // Made at the first use, and anew in a fork of the program (tests run parts of themselves
        // so): a reader belongs to the process that started it.
        readerOwner = ::getpid();
        programs = new ChildPrograms(readerProgramPath());
    }
    return *programs;
}

void detail::useReaderProgram(const QString& program)
{
    ChildPrograms& before = readerPrograms();
    before.stop();
    std::lock_guard lock(readerMutex);
    // The one before stays: a thread may still hold it.
    static auto* stopped = new std::vector<ChildPrograms*>;
    stopped->push_back(programs);
    programs = new ChildPrograms(program);
}

} // namespace fs
