#pragma once
// HTTP for the update: the control file into memory, the listed files into staging files, each
// hashed while it streams in.
//
// Rules (CurlFetcher): only status 200 counts; redirects are followed by hand, at most
// kMaxRedirects, and only to the same origin (scheme, host and port); "https" is the only
// scheme, except that a loopback host (127.0.0.0/8, ::1, "localhost") may also be reached by
// "http" and never through a proxy; connecting gives up after the connect timeout, a transfer
// slower than the low-speed limit for the low-speed time is aborted, and every transfer has an
// overall deadline (transferDeadlineMs: a fixed allowance plus the time the largest accepted body
// takes at the minimum average rate), so that a server trickling just above the low-speed limit
// cannot hold the start-up for hours; a caller may set an earlier deadline over several transfers
// (the version check's). A transfer wakes every 50 ms while it waits, so the pump runs while a
// server is silent too. No cookies, no netrc, TLS certificates checked. The user agent is
// "TWebUpdate".

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>

namespace fs::update {

inline constexpr int kMaxRedirects = 3;
/// How far libcurl's transfer timer and ours may part: libcurl's timer starts a little later and
/// counts in its own clock, so it can end a transfer at the deadline before ours has reached it.
inline constexpr qint64 kDeadlineClockSlackMs = 50;
inline constexpr const char* kUpdateUserAgent = "TWebUpdate";

struct FetchLimits {
    long connectTimeoutMs = 5000;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
    /// The slowest average rate a whole transfer may have, in bytes per second (32 KiB/s: a
    /// 50 MB archive may take about 26 minutes).
    long minAverageBytesPerSecond = 32 * 1024;
    /// Time every transfer gets on top of its size at the minimum average rate (connecting,
    /// redirects, the server's first answer), in milliseconds.
    long deadlineAllowanceMs = 30000;
};

/// The overall deadline of one transfer of at most maxBytes (redirects included), in
/// milliseconds: the allowance plus maxBytes at the minimum average rate.
qint64 transferDeadlineMs(const FetchLimits& limits, qint64 maxBytes);

struct FetchResult {
    bool ok = false;
    QString error; ///< why it failed (names the address, never a secret)
    qint64 bytes = 0; ///< bytes received
    QByteArray sha256; ///< hex digest of the bytes received (files only)
    /// A time limit ended it: a deadline, the connect timeout or the low-speed limit.
    bool timedOut = false;
    bool cancelled = false; ///< the pump cancelled it
};

class IHttpFetcher {
public:
    virtual ~IHttpFetcher() = default;
    /// Fetches url into out; fails when more than maxBytes arrive or the transfer's deadline passes.
    virtual FetchResult fetchToMemory(const QString& url, qint64 maxBytes, QByteArray& out) = 0;
    /// Fetches url into a new file at path (created exclusively, mode 0600; removed again on any
    /// failure); fails when more than maxBytes arrive or the transfer's deadline passes.
    virtual FetchResult fetchToFile(const QString& url, const QString& path, qint64 maxBytes) = 0;
    /// Called now and then during transfers (the splash repaints); returning false cancels.
    std::function<bool()> pump;
    /// When not forever, every transfer also ends when it passes (a time limit over several
    /// transfers); the transfer's own deadline still holds when it comes earlier.
    QDeadlineTimer deadline { QDeadlineTimer::Forever };
};

/// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString& host);

class CurlFetcher : public IHttpFetcher {
public:
    explicit CurlFetcher(FetchLimits limits = {});
    FetchResult fetchToMemory(const QString& url, qint64 maxBytes, QByteArray& out) override;
    FetchResult fetchToFile(const QString& url, const QString& path, qint64 maxBytes) override;

private:
    struct Sink;
    FetchResult fetch(const QString& url, Sink& sink);
    FetchLimits limits_;
};

} // namespace fs::update
