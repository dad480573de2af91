#pragma once
// This process's resident memory, and its largest value while a piece of a test runs: for the
// tests that a damaged input does not make the program take more than a bound.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs::test {

/// True in a build with AddressSanitizer, whose shadow memory and quarantine make the process
/// several hundred megabytes larger from the start: there a test bounds what a piece of it adds,
/// not the process's whole size.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

/// This process's resident size now, bytes (0 when /proc cannot be read). It takes no memory of
/// the heap: the watching thread below must hold no allocator lock when another thread forks a
/// child (the sanitizers' allocator, unlike the C library's, does not take its locks across a
/// fork, and a child that needs one its parent held at the fork waits for ever).
inline qint64 residentBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    // Total pages, then resident pages.
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    const long long pages = std::strtoll(end, nullptr, 10);
    return qint64(pages) * ::sysconf(_SC_PAGESIZE);
}

/// The largest resident size of this process while work runs, bytes (looked at every 5 ms by a
/// thread of its own).
inline qint64 peakResidentWhile(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::atomic<qint64> peak{residentBytes()};
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    work();
    done = true;
    watch.join();
    return std::max(peak.load(), residentBytes());
}

} // namespace fs::test
