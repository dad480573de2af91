#pragma once
// Runs a piece of a test in a forked child process under resource limits that would disturb the
// test process itself: a maximum file size (RLIMIT_FSIZE, as a full disk shows itself to a
// writer; SIGXFSZ is ignored, so a write fails with EFBIG instead of ending the process) and,
// when the tests run as root, the rights of an ordinary user (so that folder permissions apply).
// The child reports a small result through a pipe and ends with _exit, without running the test
// process's destructors.

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs::test {

struct ChildLimits {
    long long maxFileBytes = -1; ///< RLIMIT_FSIZE; -1 leaves the limit as it is
    bool asOrdinaryUser = false; ///< when root: run as "nobody" (uid and gid 65534)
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
            ready = setgid(65534) == 0 && setuid(65534) == 0;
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
