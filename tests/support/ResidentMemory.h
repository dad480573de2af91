#pragma once
// This process's resident memory, and its largest value while a piece of a test runs: for the
// tests that a damaged input does not make the program take more than a bound.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

namespace fs::test {

/// This process's resident size now, bytes (0 when /proc cannot be read).
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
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
