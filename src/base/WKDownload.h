#pragma once
// HTTP downloads of documents, drawings and pictures from the maker's download server.
//
// A download is written to a temporary file beside the local path and renamed over it only when
// the server answered with a success status (2xx) and the whole body arrived: as many bytes as its
// Content-Length says, or, without a length, a properly ended chunked or connection-closed body. A
// refused, broken, cancelled or aborted transfer leaves no file behind and an older copy intact.
//
// Status codes (the out-parameter of the download routines):
//   -1   the HTTP session could not be set up
//   206  no usable response: the address could not be reached or the transfer broke off
//   555  the server answered (with any status) but the local file could not be created (the user
//        is told "Cannot create local file: " + path)
//   404  the server answered without success (not found or any other error status)
//   0    the transfer ran to its end, or it was cancelled: by the user or by AbortDownloads (then
//        the result is false)
//   207, 208  proxy way only: the server user name or password could not be set

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// Proxy settings of the downloads. The program offers no way to fill them, so UseProxy stays
/// false and every download goes the direct way. The password lives in memory only and is never
/// logged.
struct TProxyProperties {
    bool UseProxy = false;
    QString Password;
    int Port = 0;
    QString Server;
    QString Username;
};

/// The one instance the download routines read.
extern TProxyProperties ProxySettings;

/// The progress window a download shows (implemented by the widget library, see
/// base/widgets/WKWidgetServices.h). The download calls these on the user-interface thread.
class TWKDownloadProgress {
public:
    virtual ~TWKDownloadProgress() = default;
    virtual void AllowCancel() = 0;
    virtual void SetInfo(const QString& info) = 0;
    /// Number of steps the whole transfer takes (0 counts as 1).
    virtual void SetStep(double steps) = 0;
    virtual void Show() = 0;
    /// One step further; processes pending events, so the user can cancel.
    virtual void NextStep() = 0;
    /// Processes pending events and tells whether the user has cancelled (or the window is gone).
    virtual bool CancelRequested() = 0;
    virtual void Close() = 0;
};

using TWKDownloadProgressFactory = std::function<std::unique_ptr<TWKDownloadProgress>()>;

/// Installs how downloads with a progress window create it. Without a factory such downloads run
/// without a window. Returns the previous factory.
TWKDownloadProgressFactory SetDownloadProgressFactory(TWKDownloadProgressFactory factory);

/// Overall time limit of a download without a progress window (pictures fetched in the
/// background): such a download has no cancel button, so a server that trickles its answer, or
/// one that accepts the connection and never answers, would otherwise hold it for as long as it
/// sends a byte now and then, or until the stall limit below. When the limit passes, the
/// download ends as a broken transfer (status 206, no file). Downloads with a progress window have
/// no limit: the user cancels them. Any download also breaks off when it receives less than 1 byte
/// per second for 60 s.
inline constexpr std::chrono::milliseconds kSilentDownloadDeadline{std::chrono::seconds(10)};

/// Sets the limit silent downloads use from now on (kSilentDownloadDeadline at start; tests set a
/// short one); a value of zero or below means no limit. Returns the previous limit.
std::chrono::milliseconds SetSilentDownloadDeadline(std::chrono::milliseconds deadline);

/// Ends the downloads under way at once, on every thread, and also those that work asked for
/// before this call begins later (see TDownloadsBegunAt): each ends as cancelled (false, status
/// 0), its temporary file removed and an older copy intact, within about kCurlPollIntervalMs of
/// base/CurlPolling.h. The window calls it as it closes: the program's end waits for the
/// transfers under way, which a server that never answers would hold until their deadline.
/// Downloads begun after the call run as usual.
void AbortDownloads();

/// How many times AbortDownloads has been called. Work that downloads later on another thread (a
/// picture fetched in the background) takes it when it is asked for and downloads within a
/// TDownloadsBegunAt of it, so that an abort in between ends those downloads too.
std::uint64_t DownloadAborts();

/// While it lives, the downloads this thread makes count as begun when DownloadAborts() gave
/// Aborts: an abort since then ends them at once. Without one a download counts as begun when it
/// starts.
class TDownloadsBegunAt {
public:
    explicit TDownloadsBegunAt(std::uint64_t Aborts);
    ~TDownloadsBegunAt();
    TDownloadsBegunAt(const TDownloadsBegunAt&) = delete;
    TDownloadsBegunAt& operator=(const TDownloadsBegunAt&) = delete;

private:
    std::optional<std::uint64_t> previous_;
};

/// The user agent every download sends.
inline constexpr const char* kDownloadUserAgent = "Mozilla/3.0 (compatible; Kesvan10)";

/// Downloads url to localPath through the proxy of ProxySettings when UseProxy is set, otherwise
/// directly. See DownloadFileDirect.
bool DownloadFile(const QString& url, const QString& localPath, int& status, bool showProgress);

/// Downloads url (http or https, redirects followed) to localPath; the folder of localPath must
/// exist. With showProgress a cancellable progress window ("Download...") advances one step per
/// 16384 bytes. True only for a complete download (status 0); false with the status of the table
/// above otherwise. Blocks until the transfer ends; with a window, events are processed meanwhile.
bool DownloadFileDirect(const QString& url, const QString& localPath, int& status, bool showProgress);

/// As DownloadFileDirect, through the proxy "server:port" with the proxy and server credentials;
/// bypass lists hosts reached directly ("<local>": this machine). Connecting times out after 2 s.
bool DownloadFileViaProxy(const QString& url, const QString& localPath, const QString& proxy, bool showProgress,
                          int& status, const QString& password, const QString& userName, const QString& bypass);
