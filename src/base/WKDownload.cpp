// Downloads with libcurl: the transfer into a temporary file renamed over the target only when the
// whole body arrived with a success status, the progress display, the silent-download deadline and
// the abort of the transfers under way.
#include "base/WKDownload.h"

#include "base/CurlPolling.h"
#include "base/WKNotifier.h"
#include "platform/core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <curl/curl.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

TProxyProperties ProxySettings;

namespace {

TWKDownloadProgressFactory& progressFactory()
{
    static TWKDownloadProgressFactory factory;
    return factory;
}

constexpr qint64 kBytesPerStep = 16384;      // one progress step (four blocks of 4096 bytes)
constexpr long kReceiveBufferBytes = 131072; // large reads keep loopback and LAN transfers fast
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;            // less than 1 byte/s for this long breaks the transfer

std::atomic<long long> silentDeadlineMs{kSilentDownloadDeadline.count()};

/// AbortDownloads calls so far; a download whose count of them at its beginning differs ends.
std::atomic<std::uint64_t> abortCount{0};
/// The count of aborts this thread's downloads count as begun at (TDownloadsBegunAt); none: at
/// their start.
thread_local std::optional<std::uint64_t> threadBegunAt;

enum StatusCode {
    kStatusNoSession = -1,
    kStatusDone = 0,
    kStatusNoResponse = 206,
    kStatusServerUser = 207,
    kStatusServerPassword = 208,
    kStatusNotFound = 404,
    kStatusNoLocalFile = 555,
};

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

bool isSuccessStatus(long code)
{
    return code >= 200 && code < 300;
}

/// Content-Length of the answer as far as received; 0 when it carries none.
qint64 GetContentLength(CURL* curl)
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return qint64(length);
}

// The file a download is written to: the program's safe write (platform/core/SafeFile.h), a
// temporary file beside the target that replaces it only at commit(), after the sync and the size
// check. Dropped without commit, it is removed and the target stays as it was; a replaced copy
// keeps its permissions.
using TempTarget = fs::SafeFile;

struct Transfer {
    CURL* curl = nullptr;
    QString localPath;
    TWKDownloadProgress* progress = nullptr;
    std::unique_ptr<TempTarget> file;
    qint64 received = 0;
    qint64 nextStepAt = 0;
    bool lengthKnownToProgress = false;
    bool refusedByServer = false;
    bool localFileFailed = false;
    bool cancelled = false;

    bool openFile()
    {
        if (file)
            return !localFileFailed;
        file = std::make_unique<TempTarget>(localPath);
        if (!file->open(QIODevice::WriteOnly)) {
            localFileFailed = true;
            return false;
        }
        return true;
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    if (!isSuccessStatus(code)) {
        t->refusedByServer = true; // an error page is not stored
        return CURL_WRITEFUNC_ERROR;
    }
    if (!t->openFile())
        return CURL_WRITEFUNC_ERROR;
    if (t->progress) {
        if (!t->lengthKnownToProgress) {
            t->progress->SetStep(double(GetContentLength(t->curl)) / double(kBytesPerStep));
            t->lengthKnownToProgress = true;
        }
        // One step for every 16384-byte boundary this block starts or crosses, so the count does
        // not depend on how the network cuts the stream.
        while (t->nextStepAt < t->received + qint64(bytes)) {
            t->progress->NextStep();
            t->nextStepAt += kBytesPerStep;
        }
        if (t->progress->CancelRequested()) {
            t->cancelled = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (t->file->write(data, qint64(bytes)) != qint64(bytes)) {
        t->localFileFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += qint64(bytes);
    return bytes;
}

struct Options {
    QString proxy;
    QString proxyBypass;
    QString userName;
    QString password;
    bool viaProxy = false;
};

// Sets the options of one transfer; returns the failure status or 0.
int configure(CURL* curl, Transfer& t, const QByteArray& url, const Options& o, curl_slist* headers,
              std::vector<QByteArray>& keep)
{
    auto text = [&keep](const QString& s) {
        keep.push_back(s.toUtf8());
        return keep.back().constData();
    };
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kDownloadUserAgent);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers); // never served from a cache
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (!o.viaProxy) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        return 0;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, text(o.proxy));
    if (!o.userName.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, text(o.userName));
    if (!o.password.isEmpty())
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, text(o.password));
    // "<local>" names the hosts of this machine; other entries are host names as given.
    QString bypass = o.proxyBypass;
    bypass.replace(QStringLiteral("<local>"), QStringLiteral("localhost,127.0.0.1,::1"));
    bypass.replace(QLatin1Char(';'), QLatin1Char(','));
    curl_easy_setopt(curl, CURLOPT_NOPROXY, text(bypass));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
    if (!o.userName.isEmpty() && curl_easy_setopt(curl, CURLOPT_USERNAME, text(o.userName)) != CURLE_OK)
        return kStatusServerUser;
    if (!o.password.isEmpty() && curl_easy_setopt(curl, CURLOPT_PASSWORD, text(o.password)) != CURLE_OK)
        return kStatusServerPassword;
    return 0;
}

// Runs the transfer, giving a progress window the chance to cancel between reads, and ending it
// when AbortDownloads was called since the count of aborts Begun.
CURLcode perform(CURL* curl, Transfer& t, std::uint64_t begun)
{
    return PerformPolling(curl, [&t, begun] {
        if (!t.cancelled && abortCount.load() != begun)
            t.cancelled = true;
        if (!t.cancelled && t.progress && t.progress->CancelRequested())
            t.cancelled = true;
        return !t.cancelled;
    });
}

bool download(const QString& url, const QString& localPath, int& status, bool showProgress, const Options& o,
              double fixedSteps = -1)
{
    status = kStatusNoSession;
    const std::uint64_t begun = threadBegunAt ? *threadBegunAt : abortCount.load();
    if (abortCount.load() != begun) {
        status = kStatusDone; // aborted before it began: nothing is asked of the server
        return false;
    }
    ensureCurlGlobalInit();
    std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    if (!curl || !headers)
        return false;

    Transfer t;
    t.curl = curl.get();
    t.localPath = localPath;
    std::vector<QByteArray> keep;
    keep.reserve(8);
    const QByteArray encodedUrl = url.toUtf8();
    status = kStatusNoResponse;
    if (const int failure = configure(curl.get(), t, encodedUrl, o, headers.get(), keep)) {
        status = failure;
        return false;
    }

    std::unique_ptr<TWKDownloadProgress> progress;
    if (showProgress && progressFactory())
        progress = progressFactory()();
    if (progress) {
        progress->AllowCancel();
        progress->SetInfo(QStringLiteral("Download..."));
        progress->SetStep(fixedSteps >= 0 ? fixedSteps : 0);
        progress->Show();
        t.progress = progress.get();
        t.lengthKnownToProgress = fixedSteps >= 0;
    } else if (const long long deadline = silentDeadlineMs.load(); deadline > 0) {
        // Nobody can cancel a download without a window: it gets an overall limit instead.
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(deadline));
    }

    const CURLcode result = perform(curl.get(), t, begun);
    long code = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &code);
    // 0 also for an answer without Content-Length, which counts as complete when curl saw its end.
    const qint64 announced = GetContentLength(curl.get());
    if (progress)
        progress->Close();

    // The server answered (with any status): the address was reached, and the local file must be
    // creatable before the answer counts. A refused download whose file cannot be created is
    // reported as the local failure the user can mend, not as the server's refusal.
    const bool answered = code != 0;
    bool ok = false;
    if (t.cancelled) {
        status = kStatusDone;
    } else if (t.localFileFailed || (answered && !t.openFile())) {
        status = kStatusNoLocalFile;
    } else if (t.refusedByServer || (result == CURLE_OK && !isSuccessStatus(code))) {
        status = kStatusNotFound;
    } else if (result != CURLE_OK || (announced > 0 && t.received != announced)) {
        status = kStatusNoResponse;
    } else if (!t.openFile() || !t.file->commit()) {
        status = kStatusNoLocalFile;
    } else {
        status = kStatusDone;
        ok = true;
    }
    if (status == kStatusNoLocalFile)
        WKNotify(QStringLiteral("Cannot create local file: ") + localPath);
    // Without commit the temporary file is removed here and an older copy stays as it was.
    t.file.reset();
    return ok;
}

} // namespace

void AbortDownloads()
{
    abortCount.fetch_add(1);
}

std::uint64_t DownloadAborts()
{
    return abortCount.load();
}

TDownloadsBegunAt::TDownloadsBegunAt(std::uint64_t Aborts) : previous_(threadBegunAt)
{
    threadBegunAt = Aborts;
}

TDownloadsBegunAt::~TDownloadsBegunAt()
{
    threadBegunAt = previous_;
}

std::chrono::milliseconds SetSilentDownloadDeadline(std::chrono::milliseconds deadline)
{
    return std::chrono::milliseconds(silentDeadlineMs.exchange(deadline.count()));
}

TWKDownloadProgressFactory SetDownloadProgressFactory(TWKDownloadProgressFactory factory)
{
    TWKDownloadProgressFactory previous = std::move(progressFactory());
    progressFactory() = std::move(factory);
    return previous;
}

bool DownloadFile(const QString& url, const QString& localPath, int& status, bool showProgress)
{
    if (ProxySettings.UseProxy) {
        return DownloadFileViaProxy(url, localPath,
                                    ProxySettings.Server + QLatin1Char(':') + QString::number(ProxySettings.Port),
                                    showProgress, status, ProxySettings.Password, ProxySettings.Username,
                                    QStringLiteral("<local>"));
    }
    return DownloadFileDirect(url, localPath, status, showProgress);
}

bool DownloadFileDirect(const QString& url, const QString& localPath, int& status, bool showProgress)
{
    return download(url, localPath, status, showProgress, Options{});
}

bool DownloadFileViaProxy(const QString& url, const QString& localPath, const QString& proxy, bool showProgress,
                          int& status, const QString& password, const QString& userName, const QString& bypass)
{
    Options o;
    o.viaProxy = true;
    o.proxy = proxy;
    o.proxyBypass = bypass;
    o.userName = userName;
    o.password = password;
    return download(url, localPath, status, showProgress, o, 1.0);
}
