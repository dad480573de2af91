// Fuzz target of the HTTP answer handling of the downloads (DownloadFileDirect) and of the update
// fetcher (CurlFetcher into memory and into a file): a server on 127.0.0.1 answers each request
// with the next of up to four raw answers taken from the input (status line, headers, lengths,
// redirects, cut or endless bodies), then closes the connection.
//
// Input: one flag byte (bits 0-1: the reader: 0 the update fetcher into memory, 1 into a file,
// 2 and 3 the download; bits 2-3: the largest body the fetcher accepts, 16 << (2 * n) bytes), then
// the answers separated by the line "=====\n". "@PORT@" in an answer becomes the server's port, so
// that a redirect can point back to the same server.
//
// Properties checked besides "no crash, no undefined behaviour, no leak, no hang":
// - the fetcher: a success has at most the largest accepted size, its bytes (in memory, or in the
//   file with the SHA-256 it reports), and the first answer starts with a status line; a failure has an
//   error text and leaves no file and no bytes;
// - the download: a success reports status 0 and leaves the file; a failure leaves the older copy
//   as it was; no temporary file is left beside the target either way.
#include "FuzzSupport.h"

#include "base/WKDownload.h"
#include "base/update/UpdateFetcher.h"
#include "base/update/UpdateVerify.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

/// An answer that begins with a status line ("HTTP/", any letter case as libcurl reads it).
bool hasStatusLine(const QByteArray& answer)
{
    return answer.left(5).toUpper() == "HTTP/";
}

constexpr int kMaxAnswers = 4;
const QByteArray kOldCopy = "older copy\n";

/// The listening socket, opened once for the whole run.
int listeningSocket(int& port)
{
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        FS_FUZZ_CHECK(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0
                && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0,
            "no loopback server");
        boundPort = ntohs(a.sin_port);
    }
    port = boundPort;
    return fd;
}

/// Reads the request head (up to a blank line, 16 KiB or 1 s), so that the answer is sent after it.
void readRequest(int client)
{
    QByteArray head;
    char buffer[2048];
    while (!head.contains("\r\n\r\n") && head.size() < 16384) {
        pollfd p { client, POLLIN, 0 };
        if (::poll(&p, 1, 1000) <= 0)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
}

/// Answers connections one by one with the next answer until `done` is set.
void serve(int listener, const QList<QByteArray>& answers, const std::atomic<bool>& done)
{
    qsizetype next = 0;
    while (!done.load()) {
        pollfd p { listener, POLLIN, 0 };
        if (::poll(&p, 1, 2) <= 0)
            continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        readRequest(client);
        if (next < answers.size()) {
            const QByteArray& a = answers.at(next++);
            qsizetype at = 0;
            while (at < a.size()) {
                const ssize_t n = ::send(client, a.constData() + at, size_t(a.size() - at), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
            }
        }
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }
}

using fsfuzz::readAll;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool setUp = [] {
        // A broken answer must end quickly: the download's overall limit, the fetcher's below.
        SetSilentDownloadDeadline(std::chrono::milliseconds(3000));
        return true;
    }();
    (void)setUp;
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const int reader = flags & 3;
    const qint64 maxBytes = qint64(16) << (2 * ((flags >> 2) & 3));
    int port = 0;
    const int listener = listeningSocket(port);
    QList<QByteArray> answers;
    {
        QByteArray rest = in.rest();
        rest.replace("@PORT@", QByteArray::number(port));
        qsizetype from = 0;
        while (answers.size() < kMaxAnswers) {
            const qsizetype sep = rest.indexOf("=====\n", from);
            if (sep < 0 || answers.size() == kMaxAnswers - 1) {
                answers << rest.mid(from);
                break;
            }
            answers << rest.mid(from, sep - from);
            from = sep + 6;
        }
    }

    QTemporaryDir root;
    FS_FUZZ_CHECK(root.isValid(), "no temporary folder");
    const QString url = QStringLiteral("http://127.0.0.1:%1/Update/file").arg(port);
    std::atomic<bool> done { false };
    std::thread server(serve, listener, answers, std::cref(done));

    if (reader == 0 || reader == 1) {
        fs::update::CurlFetcher fetcher(fs::update::FetchLimits { 1000, 1024, 1, 4096, 2000 });
        if (reader == 0) {
            QByteArray out = "stale";
            const fs::update::FetchResult r = fetcher.fetchToMemory(url, maxBytes, out);
            if (r.ok) {
                FS_FUZZ_CHECK(out.size() == r.bytes && r.bytes <= maxBytes, "%lld bytes kept of %lld (most %lld)",
                    (long long)out.size(), (long long)r.bytes, (long long)maxBytes);
                FS_FUZZ_CHECK(hasStatusLine(answers.value(0)), "accepted an answer without a status line");
            } else {
                FS_FUZZ_CHECK(!r.error.isEmpty() && out.isEmpty(), "failed without an error, or kept bytes");
            }
        } else {
            const QString path = root.filePath(QStringLiteral("staged.part"));
            const fs::update::FetchResult r = fetcher.fetchToFile(url, path, maxBytes);
            if (r.ok) {
                const QByteArray got = readAll(path);
                FS_FUZZ_CHECK(got.size() == r.bytes && r.bytes <= maxBytes, "file of %lld bytes, reported %lld",
                    (long long)got.size(), (long long)r.bytes);
                FS_FUZZ_CHECK(fs::update::sha256Hex(got) == r.sha256, "the reported SHA-256 is not the file's");
                FS_FUZZ_CHECK(hasStatusLine(answers.value(0)), "accepted an answer without a status line");
            } else {
                FS_FUZZ_CHECK(!r.error.isEmpty() && !QFile::exists(path), "failed without an error, or left a file");
            }
        }
    } else {
        const QString target = root.filePath(QStringLiteral("doc.pdf"));
        {
            QFile f(target);
            FS_FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(kOldCopy) == kOldCopy.size(), "older copy");
        }
        int status = -99;
        const bool ok = DownloadFileDirect(url, target, status, false);
        if (ok)
            FS_FUZZ_CHECK(status == 0 && QFile::exists(target), "success with status %d", status);
        else
            FS_FUZZ_CHECK(readAll(target) == kOldCopy, "a failed download (status %d) changed the older copy", status);
        const QStringList left = QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        FS_FUZZ_CHECK(left == QStringList { QStringLiteral("doc.pdf") }, "left beside the target: %s",
            left.join(u' ').toUtf8().constData());
    }
    done = true;
    server.join();
    return 0;
}
