// The update of a 50 MB data archive from the loopback server (control file fetched and its
// signature checked, the archive fetched and hashed while it streams in, installed) against
// `curl -o` plus `sha256sum` of the same file from the same server, in the same run.
// Prints the median of each and their ratio; exits with 1 when the update takes more than 1.5
// times the reference.
//   update_bench [runs] [megabytes]

#include "LoopbackHttpServer.h"
#include "base/update/UpdateClient.h"
#include "common/BenchStats.h"
#include "updatesign/UpdateSigner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using bench::median;

// Builds a random archive of the requested size, signs a control file that lists it with its
// SHA-256, and serves the control file, its signature and the archive from a loopback server. Each
// run then times a reference download (curl, then sha256sum) and a full client update into a fresh
// temporary folder. The medians of the two are compared. The exit code is 2 on any setup or
// download failure, 1 when the update median is over 1.5 times the reference, and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-number, which max raises to 1, so "abc" means a single run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    // For 50 MB this is 52,428,800 bytes, all zero before the fill below.
    std::string archive(size_t(megabytes) * 1024 * 1024, '\0');
    std::mt19937_64 rng(42);
    // The fill stops when fewer than 8 bytes remain. A whole number of megabytes is always a
    // multiple of 8, so every byte gets filled. The fixed seed makes every run serve the same
    // bytes.
    for (size_t i = 0; i + 8 <= archive.size(); i += 8) {
        const auto x = rng();
        std::memcpy(&archive[i], &x, 8);
    }
    const auto keys = fs::updatesign::generateKeyPair();
    fs::updatesign::ManifestOptions options { QStringLiteral("1.0.1"), QStringLiteral("13/12/2026"),
        fs::updatesign::expiryAfter(), false, {} };
    const QByteArray bytes = QByteArray::fromStdString(archive);
    // The entry records the byte count and SHA-256 hex of exactly the bytes the archive handler
    // sends.
    const QByteArray text = fs::updatesign::manifestText(options,
        { { QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
            QStringLiteral("dbzip"), bytes.size(), fs::updatesign::sha256Hex(bytes) } });
    const std::string sig = fs::updatesign::signBytes(keys->privatePem, text)->toBase64().toStdString();

    LoopbackHttpServer server;
    // The handlers capture text, sig and archive by reference. These are declared before the
    // server, so they are destroyed after it and outlive every request.
    server.on("/Update/ZORVEX.INF", [&text](const LoopbackHttpServer::Send& send) {
        LoopbackHttpServer::sendResponse(send, 200, text.toStdString());
    });
    server.on("/Update/ZORVEX.INF.sig",
        [&sig](const LoopbackHttpServer::Send& send) { LoopbackHttpServer::sendResponse(send, 200, sig); });
    server.on("/Update/data/KFX.dbzip",
        [&archive](const LoopbackHttpServer::Send& send) { LoopbackHttpServer::sendResponse(send, 200, archive); });
    if (!server.start()) {
        std::fprintf(stderr, "update_bench: the loopback server does not start\n");
        return 2;
    }
    const QString url = QString::fromStdString(server.url("/Update/ZORVEX.INF"));
    const QString fileUrl = QString::fromStdString(server.url("/Update/data/KFX.dbzip"));

    std::vector<double> updateMs, referenceMs;
    for (int run = 0; run < runs; ++run) {
        // The reference: curl to a file, then sha256sum of it.
        {
            QTemporaryDir tmp;
            const QString out = tmp.filePath(QStringLiteral("KFX.dbzip"));
            QElapsedTimer t;
            t.start();
            // The timing includes starting both curl and sha256sum as processes.
            const int curl = QProcess::execute(
                QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-o"), out, fileUrl });
            QProcess sum;
            sum.start(QStringLiteral("sha256sum"), { out });
            sum.waitForFinished(-1);
            referenceMs.push_back(double(t.nsecsElapsed()) / 1e6);
            // This check runs after the time is taken, so it is not counted. startsWith is used
            // because sha256sum prints the hash followed by the file name.
            if (curl != 0 || !sum.readAllStandardOutput().startsWith(fs::updatesign::sha256Hex(bytes))) {
                std::fprintf(stderr, "update_bench: the reference download failed\n");
                return 2;
            }
        }
        // The update into a fresh program folder.
        {
            QTemporaryDir tmp;
            const QString appFolder = tmp.path() + QLatin1Char('/');
            // The data folder set below points into Source, so it must exist first.
            QDir().mkpath(appFolder + QStringLiteral("Source"));
            fs::update::UpdateClientConfig c;
            c.appFolder = appFolder;
            c.dataFolder = appFolder + QStringLiteral("Source/");
            c.exePath = appFolder + QStringLiteral("KFX");
            c.programVersion = QStringLiteral("0.1.0");
            c.publicKeys = { keys->publicRaw };
            fs::update::UpdateClient client(c, std::make_shared<fs::update::CurlFetcher>());
            client.setUrl(url);
            client.setTempDirectory(appFolder + QStringLiteral("WUFolder"));
            QElapsedTimer t;
            // Only doUpdate is timed; building the client and its config is not.
            t.start();
            const bool ok = client.doUpdate();
            updateMs.push_back(double(t.nsecsElapsed()) / 1e6);
            // A successful return alone is not enough: the installed file must also have the
            // archive's exact size.
            if (!ok || QFileInfo(c.dataFolder + QStringLiteral("KFX.dbzip")).size() != bytes.size()) {
                std::fprintf(stderr, "update_bench: the update failed: %s\n", qPrintable(client.lastError()));
                return 2;
            }
        }
    }
    const double u = median(updateMs), r = median(referenceMs);
    std::printf("%-44s %10s\n", "phase (median of runs)", "ms");
    std::printf("%-44s %10.1f\n", "curl -o + sha256sum", r);
    std::printf("%-44s %10.1f\n", "update (control file, fetch+hash, install)", u);
    std::printf("%-44s %10.2f  (limit 1.50)\n", "ratio", u / r);
    std::printf("%d runs, %d MB\n", runs, megabytes);
    // Example: with a 400 ms reference, an update of 600 ms (ratio 1.50) passes and 601 ms fails.
    return u <= 1.5 * r ? 0 : 1;
}
