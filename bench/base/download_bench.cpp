// Download rate of DownloadFileDirect against the curl command on the same 100 MB file from a
// loopback server, in the same run. Goal: at least 80 % of curl's rate.
#include "LoopbackHttpServer.h"
#include "base/WKDownload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// 100 MiB, that is 104,857,600 bytes, and an exact multiple of the 1 MiB block the handler sends,
// so the body is exactly 100 blocks and matches the Content-Length header.
constexpr size_t kSize = 100u * 1024u * 1024u;

LoopbackHttpServer& server()
{
    // The server is built, given its route and started only on the first call; both benchmarks
    // then share it for the rest of the process.
    static auto instance = [] {
        auto s = std::make_unique<LoopbackHttpServer>();
        s->on("/big", [](const auto& send) {
            static const std::string block(1 << 20, 'x');
            // The handler gives up if the head cannot be sent, and also at the first failed block.
            if (!LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(kSize) + "\r\n"))
                return;
            for (size_t sent = 0; sent < kSize; sent += block.size())
                if (!send(block.data(), block.size()))
                    return;
        });
        s->start();
        return s;
    }();
    return *instance;
}

void BM_DownloadFileDirect(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString url = QString::fromStdString(server().url("/big"));
    const QString local = dir.filePath(QStringLiteral("ours.bin"));
    for (auto _ : state) {
        int status = 0;
        // The size check catches a short file even when DownloadFileDirect reports success; every
        // iteration overwrites the same file.
        if (!DownloadFileDirect(url, local, status, false) || QFileInfo(local).size() != qint64(kSize)) {
            state.SkipWithError("download failed");
            return;
        }
    }
    // Five iterations report 5 × 104,857,600 = 524,288,000 bytes, so both benchmarks show a rate
    // over the same amount.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_CurlCommand(benchmark::State& state)
{
    // findExecutable searches the PATH and returns an empty string when curl is not found.
    const QString curlTool = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curlTool.isEmpty()) {
        state.SkipWithError("curl command not installed");
        return;
    }
    QTemporaryDir dir;
    const QString url = QString::fromStdString(server().url("/big"));
    for (auto _ : state) {
        QProcess curl;
        curl.start(curlTool, {QStringLiteral("-s"), QStringLiteral("-o"), dir.filePath(QStringLiteral("curl.bin")), url});
        // A timeout after 60 s counts as a failure, as does a non-zero exit code.
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// Real time is needed because curl's work runs in a child process, whose processor time the
// benchmark thread would not count.
BENCHMARK(BM_DownloadFileDirect)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
