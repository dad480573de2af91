// The reader program's main loop and its jobs' processes (ChildServer.h, ChildWire.h).
#include "platform/core/ChildServer.h"

#include "platform/core/ChildWire.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs {

namespace {

using childwire::writeAll;

constexpr char kProgress = '.';
constexpr char kDone = 'O';
constexpr char kFailed = 'E';
constexpr long kProgressReportNs = 50'000'000; // progress is reported at most this often

/// Closes every descriptor from first on.
void closeFrom(int first)
{
    if (::close_range(unsigned(first), ~0u, 0) == 0)
        return;
    // Kernels before close_range: the descriptors this process has, as the system lists them.
    std::vector<int> open;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(dir)) {
            const int fd = std::atoi(e->d_name);
            if (fd >= first && fd != ::dirfd(dir))
                open.push_back(fd);
        }
        ::closedir(dir);
    }
    for (const int fd : open)
        ::close(fd);
}

/// This process's address space now, bytes (the first field of /proc/self/statm, in pages); 0
/// when it cannot be read.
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

/// Dies with the process parent when it ends; false when it has ended already (this process then
/// belongs to another).
bool dieWithParent(pid_t parent)
{
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

/// The threads of this process as the system lists them; 0 when they cannot be listed.
int threadCount()
{
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(dir))
            n += e->d_name[0] != '.';
        ::closedir(dir);
    }
    return n;
}

/// Shuts the job in before it reads anything: it gains no rights (no set-user-ID program, no file
/// capability) and may no longer start a program, make a process (threads it may), open a socket
/// of any family (a local one reaches the session's buses, which start programs too), trace or
/// read another process, or set up io_uring (whose requests pass by the system-call filter). What
/// it is refused fails with EPERM, as a system without that service would answer. Returns 0, or
/// the errno of what failed (the job must then not run).
int shutIn()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return ENOMEM;
    const auto refuse = [filter](int call) { return ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0); };
    int rc = 0;
    for (const int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(socket),
                           SCMP_SYS(socketpair), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
                           SCMP_SYS(process_vm_writev), SCMP_SYS(io_uring_setup)}) {
        if (rc == 0)
            rc = refuse(call);
    }
    // A thread shares its process's memory (CLONE_THREAD); a clone without it is a new process.
    scmp_arg_cmp newProcess{};
    newProcess.arg = 0; // the flags
    newProcess.op = SCMP_CMP_MASKED_EQ;
    newProcess.datum_a = CLONE_THREAD;
    newProcess.datum_b = 0;
    if (rc == 0)
        rc = ::seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, &newProcess);
    // clone3 takes its flags in memory, where a filter cannot look: refused as unknown, on which the
    // C library makes its threads with clone.
    if (rc == 0)
        rc = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    if (rc == 0)
        rc = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return rc < 0 ? -rc : rc;
}

void sendStatus(int fd, char kind, std::int32_t value)
{
    childwire::StatusMessage m;
    m.kind = kind;
    m.value = value;
    // The program may have gone away from this job: then no one reads it.
    (void)::send(fd, &m, sizeof m, MSG_NOSIGNAL);
}

// The job's answer channel and the verdict its processor limit writes there, for the signal that
// says the limit is reached (which may write and end the process, nothing else).
int answerChannel = -1;
char processorVerdict[160];
std::size_t processorVerdictBytes = 0;

extern "C" void onProcessorLimit(int)
{
    // The job's own verdict: its file needs more work than a file may take.
    (void)!::write(answerChannel, processorVerdict, processorVerdictBytes);
    ::_exit(1);
}

/// The job's process: its descriptors, its death with the reader, its limits, its input, the job.
[[noreturn]] void runJob(const int (&fds)[childwire::kRequestFds], const childwire::Request& request, pid_t reader,
                         const std::map<std::string, ChildJobFunction>& jobs)
{
    // A process group of its own, killed as one (the reader does the same from its side, so that
    // neither order of the two leaves a moment in which a kill of the group misses the job).
    ::setpgid(0, 0);
    const childwire::RequestHeader& header = request.header;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // A write past the file-size limit fails with an error the job reports, as a full disk does,
    // rather than ending the job without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    // Its input on standard input, its channel for the moment on standard output, its errors on
    // standard error, and no other descriptor: none of the reader's, none of another job's.
    ::dup2(fds[0], STDIN_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[2], STDERR_FILENO);
    closeFrom(STDERR_FILENO + 1);
    if (!dieWithParent(reader))
        ::_exit(3);
    // The answers go on a descriptor of their own: what a library prints on standard output must
    // not mix with them.
    const int channel = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (channel < 0 || devNull < 0)
        ::_exit(3);
    ::dup2(devNull, STDOUT_FILENO);
    ::close(devNull);

    // The limits before anything of the input is read. The address space is counted from what the
    // reader brought along: its size varies with its libraries, the job's need does not.
    if (header.extraMemoryBytes > 0) {
        const std::uint64_t now = addressSpaceNow();
        if (now > 0) {
            const rlim_t cap = rlim_t(now + std::uint64_t(header.extraMemoryBytes));
            const rlimit memory{cap, cap};
            ::setrlimit(RLIMIT_AS, &memory);
        }
    }
    if (header.processorSeconds > 0) {
        // A fork starts with no processor time used. Past the soft limit comes SIGXCPU, on which the
        // job says that its input needs more than it may take; a second later the hard limit ends it
        // whatever it does.
        answerChannel = channel;
        const int n = std::snprintf(processorVerdict, sizeof processorVerdict,
                                    "%cthe reader needed more than %lld s of processor time; the file is too large or damaged",
                                    kFailed, static_cast<long long>(header.processorSeconds));
        processorVerdictBytes = std::size_t(std::clamp(n, 0, int(sizeof processorVerdict) - 1));
        struct sigaction onLimit {};
        onLimit.sa_handler = onProcessorLimit;
        sigemptyset(&onLimit.sa_mask);
        ::sigaction(SIGXCPU, &onLimit, nullptr);
        const rlimit processor{rlim_t(header.processorSeconds), rlim_t(header.processorSeconds + 1)};
        ::setrlimit(RLIMIT_CPU, &processor);
    }
    if (const int error = shutIn(); error != 0) {
        std::fprintf(stderr, "the reader cannot shut its job in: %s\n", std::strerror(error));
        ::_exit(3);
    }

    timespec lastReport{};
    ::clock_gettime(CLOCK_MONOTONIC, &lastReport);
    writeAll(channel, &kProgress, 1);
    const auto progress = [channel, &lastReport] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (now.tv_sec - lastReport.tv_sec) * 1'000'000'000LL + (now.tv_nsec - lastReport.tv_nsec);
        if (ns >= kProgressReportNs) {
            writeAll(channel, &kProgress, 1);
            lastReport = now;
        }
    };

    QByteArray reply;
    bool ok = false;
    // Nothing may leave the job other than through _exit: an exception would unwind into the
    // reader's loop, which would then go on in two processes.
    try {
        ChildJob job;
        job.progress = progress;
        job.arguments = request.arguments;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::runtime_error("cannot read the input");
            if (n == 0)
                break;
            job.input.append(buf, qsizetype(n));
        }
        const auto found = jobs.find(request.job);
        if (found == jobs.end())
            reply = QByteArrayLiteral("the reader knows no job \"") + QByteArray::fromStdString(request.job) + '"';
        else
            ok = found->second(job, &reply);
    } catch (const std::bad_alloc&) {
        reply = QByteArrayLiteral("the reader ran out of memory; the file is probably damaged");
        ok = false;
    } catch (const std::exception& e) {
        reply = QByteArrayLiteral("the reader failed: ") + QByteArray(e.what());
        ok = false;
    } catch (...) {
        reply = QByteArrayLiteral("the reader failed");
        ok = false;
    }
    // The verdict is written whole: the processor limit's verdict may not come in between.
    sigset_t limit;
    sigemptyset(&limit);
    sigaddset(&limit, SIGXCPU);
    ::sigprocmask(SIG_BLOCK, &limit, nullptr);
    const char verdict = ok ? kDone : kFailed;
    writeAll(channel, &verdict, 1);
    writeAll(channel, reply.constData(), std::size_t(reply.size()));
    ::_exit(ok ? 0 : 1);
}

/// One message read from the control socket: a request with its four descriptors, a message of
/// another form (dropped, its descriptors closed), or the socket's end.
enum class Received { Request, Dropped, End };

Received receiveRequest(int control, childwire::Request* request, int (&fds)[childwire::kRequestFds])
{
    std::vector<char> message(childwire::kMaxRequestBytes);
    iovec part{message.data(), message.size()};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * childwire::kRequestFds) + 64] = {};
    msghdr m{};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = space;
    m.msg_controllen = sizeof space;
    ssize_t n;
    do {
        n = ::recvmsg(control, &m, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? Received::Dropped : Received::End;
    std::vector<int> received;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            received.push_back(fd);
        }
    }
    if (childwire::parseRequest(message.data(), std::size_t(n), received.size(),
                                (m.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0, request)) {
        std::copy(received.begin(), received.end(), fds);
        return Received::Request;
    }
    for (const int fd : received)
        ::close(fd);
    if (n > 0)
        return Received::Dropped;
    // Nothing read is the socket's end, or an empty message: only the end leaves the peer's side
    // shut.
    pollfd p{control, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) ? Received::End : Received::Dropped;
}

struct RunningJob {
    pid_t pid;
    int status;       ///< the job's status channel
    bool killed = false;
};

/// Kills a job and whatever shares its process group.
void killJob(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

/// The variables of a desktop session that make Qt (or a library it loads on the way) load more
/// than the offscreen platform: an input method, a platform theme, a style, accessibility, plugins
/// from elsewhere, a connection to the session's bus.
constexpr const char* kDroppedPrefixes[] = {"QT_", "QML", "DBUS_", "AT_SPI", "GTK_", "KDE_", "GNOME_", "XDG_SESSION_"};
constexpr const char* kDroppedNames[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XMODIFIERS", "DISPLAY",
                                         "WAYLAND_DISPLAY", "NO_AT_BRIDGE"};

} // namespace

bool childwire::parseRequest(const char* data, std::size_t size, std::size_t descriptors, bool truncated, Request* request)
{
    if (truncated || descriptors != std::size_t(kRequestFds) || size < sizeof(RequestHeader) || size > kMaxRequestBytes)
        return false;
    RequestHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.magic != kMagic || header.textBytes != size - sizeof header)
        return false;
    if (header.extraMemoryBytes < 0 || header.extraMemoryBytes > kMaxExtraMemoryBytes || header.processorSeconds < 0
        || header.processorSeconds > kMaxProcessorSeconds)
        return false;
    // The job's name and its arguments, each ended by a zero byte.
    const char* text = data + sizeof header;
    const std::size_t textBytes = header.textBytes;
    if (textBytes == 0 || text[textBytes - 1] != '\0' || text[0] == '\0')
        return false;
    const std::size_t nameEnd = std::strlen(text);
    request->header = header;
    request->job.assign(text, nameEnd);
    request->arguments.clear();
    for (std::size_t at = nameEnd + 1; at < textBytes;) {
        const std::size_t length = std::strlen(text + at);
        request->arguments << QString::fromUtf8(text + at, qsizetype(length));
        at += length + 1;
    }
    return true;
}

bool detail::readerDropsVariable(const char* name)
{
    if (std::strcmp(name, "QT_QPA_PLATFORM") == 0)
        return false; // named anew, as offscreen
    for (const char* prefix : kDroppedPrefixes)
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    for (const char* exact : kDroppedNames)
        if (std::strcmp(name, exact) == 0)
            return true;
    return false;
}

bool childServeRequested(int argc, char** argv)
{
    return argc == 3 && std::strcmp(argv[1], "serve") == 0;
}

void refuseToServe(const char* program, const char* reason)
{
    std::fprintf(stderr, "%s: %s\n", program ? program : "reader", reason);
    std::fflush(stderr);
    ::_exit(2);
}

namespace {

/// The program's process number from "serve <number>", or 0 when it is not one.
pid_t parentOf(char** argv)
{
    char* end = nullptr;
    errno = 0;
    const long parent = std::strtol(argv[2], &end, 10);
    return end == argv[2] || *end != '\0' || errno != 0 || parent <= 1 || parent > INT_MAX ? 0 : pid_t(parent);
}

/// Dies with the program named in argv from now on; ends at once when it has gone already.
void armDeathWithProgram(char** argv)
{
    const pid_t parent = parentOf(argv);
    if (parent == 0 || !dieWithParent(parent))
        refuseToServe(argv[0], "the program that started it is gone");
}

} // namespace

bool beginChildServer(int argc, char** argv)
{
    if (!childServeRequested(argc, argv))
        return false;
    armDeathWithProgram(argv);
    // Names first, then out: unsetenv moves the entries after the one it takes out.
    std::vector<std::string> dropped;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        const std::string name = eq ? std::string(*e, std::size_t(eq - *e)) : std::string(*e);
        if (detail::readerDropsVariable(name.c_str()))
            dropped.push_back(name);
    }
    for (const std::string& name : dropped)
        ::unsetenv(name.c_str());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
}

int serveChildJobs(int argc, char** argv, const std::map<std::string, ChildJobFunction>& jobs)
{
    if (!childServeRequested(argc, argv)) {
        std::fprintf(stderr, "%s: runs only as the program's reader (serve <program's process>)\n",
                     argc > 0 ? argv[0] : "reader");
        return 2;
    }
    armDeathWithProgram(argv);
    closeFrom(STDERR_FILENO + 1);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    const int control = STDIN_FILENO;

    // Jobs that end are told by a signal descriptor, read in the same loop as the requests.
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &childEnded, nullptr);
    const int ended = ::signalfd(-1, &childEnded, SFD_CLOEXEC | SFD_NONBLOCK);
    if (ended < 0)
        refuseToServe(argv[0], (std::string("cannot watch its jobs: ") + std::strerror(errno)).c_str());
    // Every job is a fork of this process, which is sound only while it has one thread: a fork
    // keeps only the forking thread, and a lock another thread held stays locked in the job. What
    // the reader prepared before must not have left a thread behind.
    if (const int threads = threadCount(); threads > 1) {
        char reason[160];
        std::snprintf(reason, sizeof reason,
                      "has %d threads after its preparation; it serves no jobs, which would be forks of it", threads);
        refuseToServe(argv[0], reason);
    }
    const pid_t self = ::getpid();
    std::vector<RunningJob> running;
    const auto endAll = [&running] {
        for (const RunningJob& j : running)
            killJob(j.pid);
        ::_exit(0);
    };
    if (::send(control, &childwire::kReady, 1, MSG_NOSIGNAL) != 1)
        endAll();

    std::vector<pollfd> watched;
    for (;;) {
        watched.assign({{control, POLLIN, 0}, {ended, POLLIN, 0}});
        for (const RunningJob& j : running)
            watched.push_back({j.killed ? -1 : j.status, POLLIN, 0}); // a killed job is only reaped
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            endAll();
        }
        if (watched[1].revents & POLLIN) {
            signalfd_siginfo info;
            while (::read(ended, &info, sizeof info) == ssize_t(sizeof info)) {
            }
            for (;;) {
                int status = 0;
                const pid_t pid = ::waitpid(-1, &status, WNOHANG);
                if (pid <= 0)
                    break;
                const auto j = std::find_if(running.begin(), running.end(), [pid](const RunningJob& r) { return r.pid == pid; });
                if (j == running.end())
                    continue;
                sendStatus(j->status, childwire::kWaited, status);
                ::close(j->status);
                running.erase(j);
            }
        }
        // The program closed or shut down a job's status channel: it wants the job killed.
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const auto j = std::find_if(running.begin(), running.end(),
                                        [fd = watched[i].fd](const RunningJob& r) { return r.status == fd; });
            if (j == running.end() || j->killed)
                continue;
            char ignored[16];
            const ssize_t n = ::recv(j->status, ignored, sizeof ignored, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                || (watched[i].revents & (POLLHUP | POLLERR))) {
                killJob(j->pid);
                j->killed = true;
            }
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            childwire::Request request;
            int fds[childwire::kRequestFds];
            const Received r = receiveRequest(control, &request, fds);
            if (r == Received::End)
                endAll();
            if (r == Received::Request) {
                const pid_t pid = ::fork();
                const int forkError = errno;
                if (pid == 0)
                    runJob(fds, request, self, jobs);
                for (int k = 0; k < 3; ++k)
                    ::close(fds[k]);
                if (pid < 0) {
                    sendStatus(fds[3], childwire::kForkFailed, forkError);
                    ::close(fds[3]);
                } else {
                    ::setpgid(pid, pid);
                    sendStatus(fds[3], childwire::kStarted, pid);
                    running.push_back({pid, fds[3]});
                }
            }
        }
    }
}

} // namespace fs
