#pragma once
// What the program and its reader program (ChildProcess.h, ChildServer.h) say to each other.
//
// The program holds one end of a sequenced-packet socket pair; the reader has the other as its
// standard input. The reader writes kReady on it once it is prepared. Each job is one message from
// the program: a RequestHeader, then the job's name and arguments, each ended by a zero byte, with
// four descriptors attached: the job's input (read from its start), the write ends of its reply and
// error pipes, and its end of a stream socket pair, the job's status channel. On the status channel
// the reader writes a StatusMessage kStarted with the job's process number once it runs (or
// kForkFailed with errno), and kWaited with its wait status once it has ended and been reaped.
// When the program closes or shuts down its end of the status channel, the reader kills the job.
// A message of any other form (empty, short, too long, without its four descriptors, with limits
// out of range) is dropped with its descriptors; the program sees the status channel end.

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <string>

#include <unistd.h>

namespace fs::childwire {

inline constexpr char kReady = 'R';
inline constexpr std::uint32_t kMagic = 0x5258464Bu; // "KFXR"
inline constexpr int kRequestFds = 4;
/// Longest request: header, job name and arguments (paths).
inline constexpr std::uint32_t kMaxRequestBytes = 64 * 1024;

/// Largest limits a request may name: far beyond any job's need, and small enough that adding them
/// to what a process has, or a second to them, cannot overflow.
inline constexpr std::int64_t kMaxExtraMemoryBytes = std::int64_t(1) << 46; // 64 TiB
inline constexpr std::int64_t kMaxProcessorSeconds = std::int64_t(366) * 24 * 3600;

struct RequestHeader {
    std::uint32_t magic = kMagic;
    std::uint32_t textBytes = 0;    ///< bytes of job name and arguments that follow
    std::int64_t extraMemoryBytes = 0; ///< address space the job may add to what it has; 0: no limit
    std::int64_t processorSeconds = 0; ///< RLIMIT_CPU of the job beyond what it has used; 0: none
};

/// One request as the reader reads it.
struct Request {
    RequestHeader header;
    std::string job;
    QStringList arguments;
};

/// The request in a message of size bytes that came with descriptors descriptors and was cut
/// (MSG_TRUNC, MSG_CTRUNC) or not; false when it is not of the form above.
bool parseRequest(const char* data, std::size_t size, std::size_t descriptors, bool truncated, Request* request);

inline constexpr char kStarted = 'S';
inline constexpr char kForkFailed = 'F';
inline constexpr char kWaited = 'W';

struct StatusMessage {
    char kind = 0;
    char unused[3] = {};
    std::int32_t value = 0;
};

/// Writes all of data to fd, going on after interruptions; false when the descriptor fails.
inline bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace fs::childwire
