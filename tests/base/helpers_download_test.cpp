// Downloads against a real HTTP server on 127.0.0.1: what the routine answers and what is on disk
// afterwards, for complete, refused, broken and cancelled transfers.
#include "HelpersTestPrint.h"
#include "support/LoopbackHttpServer.h"
#include "base/WKDownload.h"
#include "base/WKNotifier.h"
#include "base/widgets/SearchScreen.h"
#include "base/widgets/WKWidgetServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::string pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char('a' + (i * 7 + i / 251) % 26);
    return s;
}

const std::string kBody = pattern(50000);
const QByteArray kOldCopy = QByteArrayLiteral("old copy of the document");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

bool sendChunk(const LoopbackHttpServer::Send& send, const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return send(size, std::strlen(size)) && send(data.data(), data.size()) && send("\r\n", 2);
}

class RecordingNotifier : public TWKNotifier {
public:
    QStringList messages;
    void ShowMessage(const QString& text) override { messages << text; }
};

class ScopedNotifier {
public:
    explicit ScopedNotifier(TWKNotifier* n) : previous_(SetNotifier(n)) {}
    ~ScopedNotifier() { SetNotifier(previous_); }

private:
    TWKNotifier* previous_;
};

class ScopedProgressFactory {
public:
    explicit ScopedProgressFactory(TWKDownloadProgressFactory f) : previous_(SetDownloadProgressFactory(std::move(f))) {}
    ~ScopedProgressFactory() { SetDownloadProgressFactory(std::move(previous_)); }

private:
    TWKDownloadProgressFactory previous_;
};

// A progress window stand-in that records the calls and cancels after a number of steps.
struct ProgressLog {
    double steps = -1;
    int nextSteps = 0;
    int cancelAfterSteps = -1;
    bool shown = false;
    bool closed = false;
    QString info;
};

class FakeProgress : public TWKDownloadProgress {
public:
    explicit FakeProgress(ProgressLog& log) : log_(log) {}
    void AllowCancel() override {}
    void SetInfo(const QString& info) override { log_.info = info; }
    void SetStep(double steps) override { log_.steps = steps; }
    void Show() override { log_.shown = true; }
    void NextStep() override { ++log_.nextSteps; }
    bool CancelRequested() override { return log_.cancelAfterSteps >= 0 && log_.nextSteps >= log_.cancelAfterSteps; }
    void Close() override { log_.closed = true; }

private:
    ProgressLog& log_;
};

class Download : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The direct way must not be sent to a proxy of the environment.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        server_ = new LoopbackHttpServer;
        server_->on("/ok", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, kBody); });
        server_->on("/empty", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, std::string()); });
        server_->on("/chunked", [](const auto& send) {
            LoopbackHttpServer::sendHead(send, 200, "Transfer-Encoding: chunked\r\n");
            sendChunk(send, kBody.substr(0, 20000));
            sendChunk(send, kBody.substr(20000));
            send("0\r\n\r\n", 5);
        });
        server_->on("/missing", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 404, "<html><body>Not Found</body></html>");
        });
        server_->on("/error", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 500, "broken"); });
        server_->on("/cut", [](const auto& send) {
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: 100000\r\n");
            send(kBody.data(), 5000); // then the connection closes
        });
        server_->on("/cut-chunked", [](const auto& send) {
            LoopbackHttpServer::sendHead(send, 200, "Transfer-Encoding: chunked\r\n");
            sendChunk(send, kBody.substr(0, 20000)); // no closing chunk
        });
        server_->on("/moved", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 302, "moved", "Location: /ok\r\n");
        });
        server_->on("/slow", [](const auto& send) {
            // 10 MB announced, delivered slowly until the client gives up.
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: 10485760\r\n");
            const std::string block = pattern(16384);
            for (int i = 0; i < 640; ++i) {
                if (!send(block.data(), block.size()))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        server_->on("/trickle", [](const auto& send) {
            // 40 bytes at 20 bytes/s, fast enough for the stall limit: the whole answer takes 2 s.
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: 40\r\n");
            const std::string body = kBody.substr(0, 40);
            for (size_t i = 0; i < body.size(); i += 2) {
                if (!send(body.data() + i, 2))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        server_->on("/half-then-trickle", [](const auto& send) {
            // Half the body at once, then a byte every 100 ms until the client is gone, for at
            // most 6 s: then the connection closes with the body cut off.
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(kBody.size()) + "\r\n");
            if (!send(kBody.data(), kBody.size() / 2))
                return;
            for (size_t i = kBody.size() / 2; i < kBody.size() / 2 + 60; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!send(kBody.data() + i, 1))
                    return;
            }
        });
        server_->on("/64k", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, pattern(65536)); });
        server_->on("/64k+1", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, pattern(65537)); });
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        target_ = dir_.filePath(QStringLiteral("document.pdf"));
    }

    QString url(const char* path) const { return QString::fromStdString(server_->url(path)); }
    QStringList folderEntries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static LoopbackHttpServer* server_;
    QTemporaryDir dir_;
    QString target_;
};

LoopbackHttpServer* Download::server_ = nullptr;

struct DownloadCase {
    const char* name;
    const char* path; // nullptr: a port where nothing listens
    bool ok;
    int status;
    std::string content; // what the target holds afterwards; empty string + !ok: the old copy
};

class DownloadTable : public Download, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadTable, AnswersAndLeavesOnlyCompleteFiles)
{
    const DownloadCase& c = GetParam();
    writeFile(target_, kOldCopy);
    const QString address = c.path ? url(c.path)
                                   : QStringLiteral("http://127.0.0.1:%1/ok").arg(closedLoopbackPort());
    RecordingNotifier notifier;
    ScopedNotifier scope(&notifier);
    int status = 12345;
    EXPECT_EQ(DownloadFileDirect(address, target_, status, false), c.ok);
    EXPECT_EQ(status, c.status);
    const QByteArray expected = c.ok ? QByteArray::fromStdString(c.content) : kOldCopy;
    EXPECT_EQ(readAll(target_), expected);
    // No temporary file is left beside the target.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("document.pdf")});
    EXPECT_TRUE(notifier.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, DownloadTable,
    ::testing::Values(DownloadCase{"ok_with_length", "/ok", true, 0, kBody},
                      DownloadCase{"chunked_without_length", "/chunked", true, 0, kBody},
                      DownloadCase{"empty_body_with_length_zero", "/empty", true, 0, std::string()},
                      DownloadCase{"redirect_followed", "/moved", true, 0, kBody},
                      DownloadCase{"not_found_page_with_length", "/missing", false, 404, {}},
                      DownloadCase{"server_error_page", "/error", false, 404, {}},
                      DownloadCase{"path_unknown_to_server", "/nothing-here", false, 404, {}},
                      DownloadCase{"connection_closed_mid_body", "/cut", false, 206, {}},
                      DownloadCase{"chunked_stream_cut_off", "/cut-chunked", false, 206, {}},
                      DownloadCase{"closed_port", nullptr, false, 206, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocalFileCase {
    const char* name;
    const char* path; // nullptr: a closed port
    int status;
    bool told;        // "Cannot create local file: " shown
};

class UncreatableLocalFile : public Download, public ::testing::WithParamInterface<LocalFileCase> {};

// Once the server has answered, whatever its status, a local file that cannot be created gives 555
// and the message; an address that cannot be reached fails before the file is tried.
TEST_P(UncreatableLocalFile, Gives555AndTellsTheUserOnceTheServerAnswered)
{
    const LocalFileCase& c = GetParam();
    RecordingNotifier notifier;
    ScopedNotifier scope(&notifier);
    const QString local = dir_.filePath(QStringLiteral("no-such-folder/document.pdf"));
    const QString address = c.path ? url(c.path)
                                   : QStringLiteral("http://127.0.0.1:%1/ok").arg(closedLoopbackPort());
    int status = 12345;
    EXPECT_FALSE(DownloadFileDirect(address, local, status, false));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(notifier.messages,
              c.told ? QStringList{QStringLiteral("Cannot create local file: ") + local} : QStringList{});
    EXPECT_TRUE(folderEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UncreatableLocalFile,
    ::testing::Values(LocalFileCase{"document", "/ok", 555, true},
                      LocalFileCase{"empty_document", "/empty", 555, true},
                      LocalFileCase{"not_found_page", "/missing", 555, true},
                      LocalFileCase{"server_error_page", "/error", 555, true},
                      LocalFileCase{"closed_port", nullptr, 206, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Download, AddressOtherThanHttpIsRefused)
{
    writeFile(target_, kOldCopy);
    int status = 0;
    EXPECT_FALSE(DownloadFileDirect(QStringLiteral("file:///etc/hostname"), target_, status, false));
    EXPECT_EQ(status, 206);
    EXPECT_EQ(readAll(target_), kOldCopy);
}

TEST_F(Download, ProgressAdvancesOneStepPer16384Bytes)
{
    struct Row {
        const char* path;
        double steps;  // Content-Length / 16384
        int nextSteps; // one per started 16384-byte unit
    };
    // 65536 = 4 × 16384; 65537 needs a fifth unit for its last byte.
    for (const Row& r : {Row{"/64k", 4.0, 4}, Row{"/64k+1", 65537.0 / 16384.0, 5}}) {
        ProgressLog log;
        ScopedProgressFactory factory([&log] { return std::make_unique<FakeProgress>(log); });
        int status = -5;
        EXPECT_TRUE(DownloadFileDirect(url(r.path), target_, status, true)) << r.path;
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(log.shown && log.closed);
        EXPECT_EQ(log.info, QStringLiteral("Download..."));
        EXPECT_DOUBLE_EQ(log.steps, r.steps) << r.path;
        EXPECT_EQ(log.nextSteps, r.nextSteps) << r.path;
    }
}

TEST_F(Download, CancelLeavesNoFileAndKeepsTheOldCopy)
{
    writeFile(target_, kOldCopy);
    ProgressLog log;
    log.cancelAfterSteps = 3;
    ScopedProgressFactory factory([&log] { return std::make_unique<FakeProgress>(log); });
    int status = -5;
    EXPECT_FALSE(DownloadFileDirect(url("/slow"), target_, status, true));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(log.closed);
    EXPECT_EQ(readAll(target_), kOldCopy);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("document.pdf")});
}

class ScopedSilentDeadline {
public:
    explicit ScopedSilentDeadline(std::chrono::milliseconds d) : previous_(SetSilentDownloadDeadline(d)) {}
    ~ScopedSilentDeadline() { SetSilentDownloadDeadline(previous_); }

private:
    std::chrono::milliseconds previous_;
};

// A server that trickles its answer (2 bytes every 100 ms, 2 s in all) against a deadline of
// 500 ms: a download without a window ends at the deadline as a broken transfer and leaves the old
// copy; with a window the user decides, so the same answer arrives whole; and the program's own
// limit lets a silent download of it finish.
TEST_F(Download, SilentDownloadEndsAtItsDeadline)
{
    writeFile(target_, kOldCopy);
    {
        ScopedSilentDeadline deadline(std::chrono::milliseconds(500));
        int status = -5;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(DownloadFileDirect(url("/trickle"), target_, status, false));
        EXPECT_EQ(status, 206);
        EXPECT_GE(clock.elapsed(), 400);
        EXPECT_LT(clock.elapsed(), 1800);
        EXPECT_EQ(readAll(target_), kOldCopy);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("document.pdf")});

        ProgressLog log;
        ScopedProgressFactory factory([&log] { return std::make_unique<FakeProgress>(log); });
        EXPECT_TRUE(DownloadFileDirect(url("/trickle"), target_, status, true));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(readAll(target_), QByteArray::fromStdString(kBody.substr(0, 40)));
    }
    QFile::remove(target_);
    ASSERT_GT(kSilentDownloadDeadline, std::chrono::seconds(4)); // well above the trickle's 2 s
    int status = -5;
    EXPECT_TRUE(DownloadFileDirect(url("/trickle"), target_, status, false));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(target_), QByteArray::fromStdString(kBody.substr(0, 40)));
}

// A transfer under way on another thread, half its body in the temporary file beside the old copy
// and the rest trickling: AbortDownloads ends it at once as cancelled, with or without a progress
// window, leaving the old copy and no temporary file. A download of work asked for before the
// abort ends before it asks the server; one begun after the abort runs as usual.
class AbortedDownload : public Download, public ::testing::WithParamInterface<bool> {};

TEST_P(AbortedDownload, EndsAtOnceLeavingTheOldCopyAndNoTemporaryFile)
{
    const bool window = GetParam();
    ProgressLog log;
    ScopedProgressFactory factory([&log] { return std::make_unique<FakeProgress>(log); });
    writeFile(target_, kOldCopy);
    const std::uint64_t asked = DownloadAborts();
    std::atomic<bool> ok{true};
    std::atomic<int> status{-5};
    std::thread transfer([&] {
        int s = -5;
        ok = DownloadFileDirect(url("/half-then-trickle"), target_, s, window);
        status = s;
    });
    QElapsedTimer clock;
    const auto abort = [&] {
        clock.start();
        AbortDownloads();
        transfer.join();
    };
    const auto ended = qScopeGuard([&] {
        if (transfer.joinable())
            abort();
    });
    QElapsedTimer waited;
    waited.start();
    while (folderEntries().size() < 2 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(folderEntries().size(), 2) << "the transfer's temporary file beside the old copy";
    abort();
    EXPECT_LT(clock.elapsed(), 1500); // the trickle goes on for 6 s
    EXPECT_FALSE(ok);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log.shown, window);
    EXPECT_EQ(readAll(target_), kOldCopy);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("document.pdf")});

    // Work asked for before the abort: its download ends before it begins.
    const QString other = dir_.filePath(QStringLiteral("other.pdf"));
    {
        const TDownloadsBegunAt begun(asked);
        int s = -5;
        EXPECT_FALSE(DownloadFileDirect(url("/ok"), other, s, window));
        EXPECT_EQ(s, 0);
        EXPECT_FALSE(QFile::exists(other));
    }
    // Begun after the abort: as usual.
    int s = -5;
    EXPECT_TRUE(DownloadFileDirect(url("/ok"), other, s, window));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(readAll(other), QByteArray::fromStdString(kBody));
}

INSTANTIATE_TEST_SUITE_P(Window, AbortedDownload, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "with_progress_window" : "silent"; });

TEST_F(Download, EscInTheProgressWindowCancels)
{
    InstallWidgetServices();
    // Once the window shows, press Esc in it.
    QTimer esc;
    esc.setInterval(50);
    QObject::connect(&esc, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TFormSearchScreen*>(w); form && form->isVisible()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(form, &press);
            }
        }
    });
    esc.start();
    int status = -5;
    QElapsedTimer clock;
    clock.start();
    const bool ok = DownloadFileDirect(url("/slow"), target_, status, true);
    esc.stop();
    SetNotifier(nullptr);
    SetDownloadProgressFactory({});
    EXPECT_FALSE(ok);
    EXPECT_EQ(status, 0);
    EXPECT_LT(clock.elapsed(), 2500); // the whole slow answer would take more than 3 s
    EXPECT_FALSE(QFile::exists(target_));
    EXPECT_TRUE(folderEntries().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFormSearchScreen*>(w) && w->isVisible()) << "progress window still open";
}

TEST_F(Download, DownloadFileGoesDirectWithoutProxy)
{
    ASSERT_FALSE(ProxySettings.UseProxy);
    int status = -5;
    EXPECT_TRUE(DownloadFile(url("/ok"), target_, status, false));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(target_), QByteArray::fromStdString(kBody));
}

TEST_F(Download, ProxyWayReachesHostsThroughTheProxyAndBypassesLocalOnes)
{
    // The loopback server also answers as a proxy for a host that does not exist.
    server_->on("http://downloads.example.invalid/doc.pdf",
                [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, kBody); });
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    int status = -5;
    EXPECT_TRUE(DownloadFileViaProxy(QStringLiteral("http://downloads.example.invalid/doc.pdf"), target_, proxy, false,
                                     status, QStringLiteral("pw"), QStringLiteral("user"), QStringLiteral("<local>")));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(target_), QByteArray::fromStdString(kBody));
    const std::string request = server_->lastRequest();
    EXPECT_NE(request.find("GET http://downloads.example.invalid/doc.pdf"), std::string::npos) << request;
    EXPECT_NE(request.find("Proxy-Authorization: Basic"), std::string::npos) << request;
    EXPECT_NE(request.find("User-Agent: Mozilla/3.0 (compatible; Kesvan10)"), std::string::npos) << request;

    // "<local>": this machine is reached directly, so the proxy sees a plain path.
    QFile::remove(target_);
    EXPECT_TRUE(DownloadFileViaProxy(url("/ok"), target_, QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort()),
                                     false, status, QString(), QString(), QStringLiteral("<local>")));
    EXPECT_EQ(server_->lastRequest().rfind("GET /ok ", 0), 0u);

    // DownloadFile takes the proxy way once the settings ask for it.
    ProxySettings.UseProxy = true;
    ProxySettings.Server = QStringLiteral("127.0.0.1");
    ProxySettings.Port = server_->port();
    QFile::remove(target_);
    const bool viaSettings = DownloadFile(QStringLiteral("http://downloads.example.invalid/doc.pdf"), target_, status, false);
    ProxySettings = TProxyProperties{};
    EXPECT_TRUE(viaSettings);
    EXPECT_EQ(server_->lastRequest().rfind("GET http://downloads.example.invalid/doc.pdf", 0), 0u);
}


} // namespace
