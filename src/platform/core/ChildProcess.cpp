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
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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
constexpr auto kReaderReadyTimeout = 60s;
/// How long a job killed at its limit, or the reader asked to end, may take to be reaped before
/// the reader is taken for broken and killed itself.
constexpr auto kReapGrace = 5s;
/// A job's processor limit where it names none and has no overall limit.
constexpr auto kDefaultProcessorTime = std::chrono::minutes(10);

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

/// The reader's process and control socket, and the thread that starts the reader.
///
/// The reader dies with the thread that started it (the parent-death signal follows the starting
/// thread, not the process), so it is started by a thread of its own that lives as long as this
/// state does, never by whichever worker asks first.
class ChildPrograms::State {
public:
    explicit State(QString program) : program_(std::move(program)) {}

    ~State()
    {
        {
            std::lock_guard lock(mutex_);
            endReaderLocked();
        }
        {
            std::lock_guard lock(tasksMutex_);
            quit_ = true;
        }
        tasksChanged_.notify_all();
        if (starter_.joinable())
            starter_.join();
    }

    pid_t owner() const { return owner_; }

    ChildResult run(const QString& job, const QStringList& arguments, const QByteArray& input,
                    const ChildLimits& limits);

    void prepare()
    {
        post([this] {
            // When another thread is busy with the reader, it starts it if it must.
            std::unique_lock lock(mutex_, std::try_to_lock);
            if (lock.owns_lock()) {
                QString ignored;
                ensureReaderLocked(&ignored);
            }
        });
    }

    void stop()
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        endReaderLocked();
    }

    qint64 readerPid()
    {
        std::lock_guard lock(mutex_);
        return readerPid_;
    }

private:
    /// Runs task on the starting thread and returns at once.
    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(tasksMutex_);
            if (!starter_.joinable())
                starter_ = std::thread([this] { starterLoop(); });
            tasks_.push_back(std::move(task));
        }
        tasksChanged_.notify_all();
    }

    /// Runs task on the starting thread and waits for it.
    void runOnStarter(const std::function<void()>& task)
    {
        if (starter_.joinable() && std::this_thread::get_id() == starter_.get_id()) {
            task();
            return;
        }
        std::mutex doneMutex;
        std::condition_variable doneChanged;
        bool done = false;
        post([&] {
            task();
            std::lock_guard lock(doneMutex);
            done = true;
            doneChanged.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneChanged.wait(lock, [&] { return done; });
    }

    void starterLoop()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(tasksMutex_);
                tasksChanged_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    /// The control socket of a running reader, started when none runs; -1 with error otherwise.
    int ensureReaderLocked(QString* error);
    /// Kills and reaps the reader (its jobs die with it) and forgets it.
    void endReaderLocked()
    {
        if (readerPid_ > 0) {
            ::kill(readerPid_, SIGKILL);
            reap(readerPid_);
        }
        readerPid_ = -1;
        control_.reset();
    }

    /// Sends one job's request; false with errno set when the reader is gone.
    bool sendLocked(const QByteArray& request, const int (&fds)[childwire::kRequestFds]);

    const QString program_;
    const pid_t owner_ = ::getpid();

    std::mutex mutex_; // the reader's fields below
    pid_t readerPid_ = -1;
    Fd control_;
    bool stopped_ = false;

    std::mutex tasksMutex_;
    std::condition_variable tasksChanged_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    std::thread starter_;
};

int ChildPrograms::State::ensureReaderLocked(QString* error)
{
    if (stopped_) {
        *error = QStringLiteral("cannot start the reader: the program is ending");
        return -1;
    }
    if (control_ && readerPid_ > 0)
        return control_.get();
    endReaderLocked();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        *error = systemError("socket", errno);
        return -1;
    }
    Fd ours(pair[0]);
    Fd theirs(pair[1]);
    const QByteArray path = QFile::encodeName(program_);
    const QByteArray parent = QByteArray::number(qint64(::getpid()));
    pid_t pid = -1;
    int spawned = 0;
    runOnStarter([&] {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Its control socket as standard input, nothing on standard output, the program's
        // standard error for what the reader itself has to say, and no other descriptor.
        posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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
        spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    });
    theirs.reset();
    if (spawned != 0) {
        *error = systemError(path.constData(), spawned);
        return -1;
    }
    // It says when it is ready to serve; until then it prepares (or fails to).
    pollfd p{ours.get(), POLLIN, 0};
    QElapsedTimer waited;
    waited.start();
    char ready = 0;
    for (;;) {
        const qint64 left = std::chrono::milliseconds(kReaderReadyTimeout).count() - waited.elapsed();
        const int n = left > 0 ? ::poll(&p, 1, int(left)) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0 && ::recv(ours.get(), &ready, 1, 0) == 1 && ready == childwire::kReady)
            break;
        ::kill(pid, SIGKILL);
        reap(pid);
        *error = n == 0 ? QStringLiteral("cannot start the reader: %1 was not ready within %2 s")
                              .arg(program_)
                              .arg(std::chrono::seconds(kReaderReadyTimeout).count())
                        : QStringLiteral("cannot start the reader: %1 ended before it was ready").arg(program_);
        return -1;
    }
    readerPid_ = pid;
    control_ = std::move(ours);
    return control_.get();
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
    childwire::RequestHeader header;
    header.textBytes = std::uint32_t(text.size());
    header.extraMemoryBytes = std::max<qint64>(limits.extraMemoryBytes, 0);
    const auto processor = limits.processorTime > 0ms ? limits.processorTime
                           : limits.totalTimeout > 0ms ? limits.totalTimeout
                                                       : std::chrono::milliseconds(kDefaultProcessorTime);
    header.processorSeconds = std::chrono::ceil<std::chrono::seconds>(processor).count();
    const QByteArray request = QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + text;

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

    {
        std::lock_guard lock(mutex_);
        const int fds[childwire::kRequestFds] = {in.get(), replyWrite.get(), errWrite.get(), statusTheirs.get()};
        bool sent = false;
        // A reader that went away since the last job is started anew, once.
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            if (ensureReaderLocked(&why) < 0)
                return notStarted(why);
            sent = sendLocked(request, fds);
            if (!sent) {
                why = systemError("send", errno);
                endReaderLocked();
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

    std::string received;
    std::string childStderr;
    std::string statusBytes;
    bool started = false;
    bool waited = false;
    int waitStatus = 0;
    int forkError = 0;
    bool stalled = false;
    bool overran = false;
    bool killAsked = false;
    bool readerBroken = false;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceKill;
    const qint64 total = limits.totalTimeout.count();
    // Asks the reader to kill the job: it does so when its end of the status channel ends.
    const auto killJob = [&] {
        if (!killAsked) {
            killAsked = true;
            ::shutdown(status.get(), SHUT_WR);
            sinceKill.start();
        }
    };
    try {
        std::string buf(65536, '\0');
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
                const qint64 stallLeft = limits.stallTimeout.count() - sinceProgress.elapsed();
                const qint64 totalLeft = total > 0 ? total - sinceStart.elapsed() : LLONG_MAX;
                if (stallLeft <= 0 || totalLeft <= 0) {
                    (stallLeft <= 0 ? stalled : overran) = true;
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
                    received.append(buf.data(), std::size_t(n));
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
        std::lock_guard lock(mutex_);
        endReaderLocked();
    }
    if (result.outcome == ChildOutcome::Ended)
        return result;

    if (forkError != 0 && !started)
        return notStarted(systemError("fork", forkError));

    const std::size_t end = received.find_first_not_of(kProgress);
    const char verdict = end == std::string::npos ? '\0' : received[end];
    const auto payload = [&] {
        return QByteArray(received.data() + end + 1, qsizetype(received.size() - end - 1));
    };
    const bool exited = waited && WIFEXITED(waitStatus);
    const int exitCode = exited ? WEXITSTATUS(waitStatus) : -1;
    if (verdict == kDone && !stalled && !overran && exited && exitCode == 0) {
        result.outcome = ChildOutcome::Done;
        result.reply = payload();
        return result;
    }
    QString text2;
    if (verdict == kFailed && !stalled && !overran && exited) {
        result.outcome = ChildOutcome::Refused;
        text2 = QString::fromUtf8(payload());
    } else if (stalled) {
        result.outcome = ChildOutcome::TimedOut;
        text2 = QStringLiteral("the reader stopped making progress for %1 s; the file is probably damaged")
                    .arg(double(limits.stallTimeout.count()) / 1000.0);
    } else if (overran) {
        result.outcome = ChildOutcome::TimedOut;
        text2 = QStringLiteral("the reader took longer than %1 s; the file is probably damaged")
                    .arg(double(total) / 1000.0);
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

ChildPrograms::ChildPrograms(QString program) : state_(std::make_shared<State>(std::move(program))) {}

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
