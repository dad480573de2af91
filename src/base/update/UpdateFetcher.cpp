// CurlFetcher: one HTTP transfer under the update's rules (same-origin redirects by hand, https or
// loopback http, time and speed limits and an overall deadline), into memory or into a file,
// hashed as it arrives.
#include "base/update/UpdateFetcher.h"

#include "base/CurlPolling.h"
#include "base/update/UpdateVerify.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs::update {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray h = host.toLatin1();
    in_addr v4 {};
    if (::inet_pton(AF_INET, h.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return ::inet_pton(AF_INET6, h.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Adds a fixed allowance to the time needed to move maxBytes at the minimum average rate, rounded
// up to whole ms. For example, at 1000 bytes/s and 2500 bytes: 2500/1000*1000 = 2000, plus
// (500*1000+999)/1000 = 500, so 2500 ms plus the allowance. The rate is clamped to at least 1,
// which avoids dividing by zero, and a negative size counts as 0.
qint64 transferDeadlineMs(const FetchLimits& limits, qint64 maxBytes)
{
    const qint64 rate = std::max<qint64>(1, limits.minAverageBytesPerSecond);
    const qint64 bytes = std::max<qint64>(0, maxBytes);
    // bytes / rate seconds, rounded up to whole milliseconds without overflowing for huge sizes.
    const qint64 transferMs = bytes / rate * 1000 + (bytes % rate * 1000 + rate - 1) / rate;
    return std::max<qint64>(0, limits.deadlineAllowanceMs) + transferMs;
}

// Holds the state of one transfer, shared by libcurl's write and progress callbacks. It lives
// across every redirect hop, so the byte count, the deadline and a cancel carry from one request
// to the next.
struct CurlFetcher::Sink {
    qint64 maxBytes = 0;
    qint64 bytes = 0;
    qint64 discarded = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool cancelled = false;
    CURL* curl = nullptr;
    QByteArray* memory = nullptr;
    int fd = -1;
    Sha256Stream hash;
    std::function<bool()>* pump = nullptr;
    QElapsedTimer lastPump;
    QElapsedTimer started; ///< since the first request of the transfer
    qint64 deadlineMs = 0;
    bool pastDeadline = false;

    /// False once the deadline has passed or the pump cancels (it runs at most every 50 ms).
    bool keepGoing()
    {
        if (started.elapsed() > deadlineMs) {
            pastDeadline = true;
            return false;
        }
        if (cancelled)
            return false;
        if (!pump || !*pump)
            return true;
        if (lastPump.isValid() && lastPump.elapsed() < 50)
            return true;
        lastPump.start();
        cancelled = !(*pump)();
        return !cancelled;
    }

    // Returning anything other than size makes libcurl abort the transfer with a write error,
    // which is how the size cap and a failed write stop it.
    size_t write(const char* data, size_t size)
    {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {
            // The body of any other answer is read and dropped (a short page at most), so that a
            // redirect's target is still known at the end.
            discarded += qint64(size);
            // Bodies of non-200 answers are counted and dropped; past 64 KiB the transfer is
            // aborted.
            return discarded > 65536 ? 0 : size;
        }
        // The cap is checked before anything is stored, so neither the buffer nor the file ever
        // holds more than maxBytes.
        if (bytes + qint64(size) > maxBytes) {
            tooLarge = true;
            return 0;
        }
        if (memory)
            memory->append(data, qsizetype(size));
        else {
            size_t left = size;
            const char* p = data;
            // ::write may take fewer bytes than asked, so it loops until the whole chunk is on
            // disk. A zero or negative result ends the transfer.
            while (left > 0) {
                const ssize_t n = ::write(fd, p, left);
                if (n <= 0) {
                    writeFailed = true;
                    return 0;
                }
                p += n;
                left -= size_t(n);
            }
            // Only the file target is hashed, and a chunk is hashed only after all its bytes are
            // written.
            hash.add(data, size);
        }
        bytes += qint64(size);
        return size;
    }
};

CurlFetcher::CurlFetcher(FetchLimits limits)
    : limits_(limits)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

// Redirects are followed by hand: each hop uses a fresh easy handle, reads the Location that
// libcurl reports and goes on only within the same origin. The whole chain shares one deadline,
// and each hop's libcurl timeout is set to what is left of it.
FetchResult CurlFetcher::fetch(const QString& startUrl, Sink& sink)
{
    FetchResult r;
    const QUrl origin(startUrl);
    const auto sameOrigin = [&origin](const QUrl& u) {
        return u.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0
            && u.host().compare(origin.host(), Qt::CaseInsensitive) == 0
            && u.port(u.scheme() == QStringLiteral("https") ? 443 : 80)
            == origin.port(origin.scheme() == QStringLiteral("https") ? 443 : 80);
    };
    const bool loopback = isLoopbackHost(origin.host());
    const QString scheme = origin.scheme().toLower();
    // An invalid address, or plain http to a host other than this machine, is refused before any
    // request is made.
    if (!origin.isValid() || !(scheme == QStringLiteral("https") || (loopback && scheme == QStringLiteral("http")))) {
        r.error = QStringLiteral("%1: only https addresses are accepted (http only on this machine)").arg(startUrl);
        return r;
    }
    QString url = startUrl;
    // The time limit is the smaller of the size-based limit and what is left of the fetcher's
    // overall deadline, when one is set; a deadline already past gives 0.
    sink.deadlineMs = transferDeadlineMs(limits_, sink.maxBytes);
    if (!deadline.isForever())
        sink.deadlineMs = std::min(sink.deadlineMs, std::max<qint64>(0, deadline.remainingTime()));
    sink.started.start();
    for (int hop = 0;; ++hop) {
        // Time already spent on earlier hops counts against the deadline. A chain that has used it
        // up ends here as timed out.
        const qint64 leftMs = sink.deadlineMs - sink.started.elapsed();
        if (leftMs <= 0) {
            r.error = QStringLiteral("%1: not complete within %2 s").arg(startUrl).arg(sink.deadlineMs / 1000.0);
            r.timedOut = true;
            return r;
        }
        CURL* curl = curl_easy_init();
        if (!curl) {
            r.error = QStringLiteral("the HTTP session could not be set up");
            return r;
        }
        sink.curl = curl;
        const QByteArray urlBytes = url.toUtf8();
        char curlError[CURL_ERROR_SIZE] = {};
        // Protocols are also restricted at the libcurl level, so no other scheme can be used even
        // by libcurl itself.
        const char* protocols = loopback ? "http,https" : "https";
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kUpdateUserAgent);
        // The connect timeout never exceeds the time that is left.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(limits_.connectTimeoutMs, long(leftMs)));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(leftMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits_.lowSpeedBytesPerSecond);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedSeconds);
        // This lets libcurl refuse early when the server announces a larger length; the sink's own
        // check covers answers of unknown length.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.maxBytes));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // No credentials are read from a .netrc file.
        curl_easy_setopt(curl, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        // On loopback, proxy settings from the environment are ignored, so local traffic stays
        // local.
        if (loopback)
            curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        using WriteFn = size_t (*)(char*, size_t, size_t, void*);
        // A lambda without captures converts to a plain function pointer, the exact C type the
        // variadic setopt needs.
        const WriteFn write = [](char* data, size_t size, size_t count, void* user) -> size_t {
            return static_cast<Sink*>(user)->write(data, size * count);
        };
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        using ProgressFn = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
        const ProgressFn progress = [](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            return static_cast<Sink*>(user)->keepGoing() ? 0 : 1;
        };
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
        // The transfer-info callback, and with it the pump and the deadline check during a
        // transfer, is called only with progress enabled.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

        // Polled in short waits: the pump (the splash's repaint and its cancel) runs while the
        // server is silent too.
        const CURLcode code = PerformPolling(curl, [&sink] { return sink.keepGoing(); });
        // Status and Location are read before cleanup, because the Location string belongs to the
        // handle.
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        const QString next = location ? QString::fromUtf8(location) : QString();
        curl_easy_cleanup(curl);
        sink.curl = nullptr;
        r.bytes = sink.bytes;

        // Only a 3xx that carries a Location is a redirect; a 3xx without one is reported as the
        // server's answer.
        if (status >= 300 && status < 400 && !next.isEmpty()) {
            if (hop >= kMaxRedirects) {
                r.error = QStringLiteral("%1: more than %2 redirects").arg(startUrl).arg(kMaxRedirects);
                return r;
            }
            if (!sameOrigin(QUrl(next))) {
                r.error = QStringLiteral("%1: redirected to another server (%2)").arg(url, next);
                return r;
            }
            url = next;
            continue;
        }
        // Errors are classified in a fixed order: cancel, then deadline, size, local write, HTTP
        // status, then libcurl's code. A cancelled transfer is never reported as timed out.
        r.cancelled = sink.cancelled;
        r.timedOut = !sink.cancelled && (sink.pastDeadline || code == CURLE_OPERATION_TIMEDOUT);
        if (sink.cancelled)
            r.error = QStringLiteral("%1: cancelled").arg(url);
        // libcurl's own timer, set to what was left of the deadline, may end the transfer a few
        // milliseconds before ours reads the deadline as passed: that is the deadline too.
        else if (sink.pastDeadline
                 || (code == CURLE_OPERATION_TIMEDOUT && sink.started.elapsed() + kDeadlineClockSlackMs >= sink.deadlineMs))
            r.error = QStringLiteral("%1: not complete within %2 s (%3 bytes arrived; at least %4 bytes/s expected)")
                          .arg(url)
                          .arg(sink.deadlineMs / 1000.0)
                          .arg(sink.bytes)
                          .arg(limits_.minAverageBytesPerSecond);
        else if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            r.error = QStringLiteral("%1: larger than the %2 bytes expected").arg(url).arg(sink.maxBytes);
        else if (sink.writeFailed)
            r.error = QStringLiteral("%1: the local file could not be written").arg(url);
        else if (status != 200 && status != 0)
            r.error = QStringLiteral("%1: the server answered %2").arg(url).arg(status);
        else if (code != CURLE_OK)
            r.error = QStringLiteral("%1: %2").arg(
                url, QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(code)));
        else
            r.ok = true;
        return r;
    }
}

// out is cleared on entry and again on failure, so a partial body is never handed back. No hash is
// computed for memory transfers.
FetchResult CurlFetcher::fetchToMemory(const QString& url, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    Sink sink;
    sink.maxBytes = maxBytes;
    sink.memory = &out;
    sink.pump = &pump;
    FetchResult r = fetch(url, sink);
    if (!r.ok)
        out.clear();
    return r;
}

FetchResult CurlFetcher::fetchToFile(const QString& url, const QString& path, qint64 maxBytes)
{
    FetchResult r;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the open fail if anything already exists at the path, a link included, so
    // nothing there is overwritten or followed. The file is readable only by its owner.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        r.error = QStringLiteral("%1 cannot be created").arg(path);
        return r;
    }
    Sink sink;
    sink.maxBytes = maxBytes;
    sink.fd = fd;
    sink.pump = &pump;
    r = fetch(url, sink);
    // A transfer counts as complete only once its data is flushed to disk.
    if (r.ok && ::fsync(fd) != 0) {
        r.ok = false;
        r.error = QStringLiteral("%1 cannot be written").arg(path);
    }
    ::close(fd);
    // The hash is reported only on success. On any failure, including a failed flush, the partial
    // file is removed.
    if (r.ok)
        r.sha256 = sink.hash.finishHex();
    else
        ::unlink(name.constData());
    return r;
}

} // namespace fs::update
