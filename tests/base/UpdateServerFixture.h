#pragma once
// A program folder, a data folder, a sentinel folder beside them and a loopback update server
// whose control file is signed with a key pair made for this test run.
//
//   <tmp>/app/KFX              "old program" (the running executable's stand-in)
//   <tmp>/app/Source/KFX.mdb   "old catalogue"
//   <tmp>/sentinel/keep        a file an escaping target would reach
//
// The server serves /Update/ZORVEX.INF, its ".sig" and the files of `files`; publish() signs and
// serves what the test set up, and every route counts its requests. The temporary folder lies
// where an ordinary user can reach it, so that a test can hand it to one (support/ForkedChild.h).

#include "base/update/UpdateClient.h"
#include "support/ForkedChild.h"
#include "support/HttpFaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"
#include "updatesign/UpdateSigner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace fs::test {

/// One Ed25519 key pair per test run.
inline const updatesign::KeyPair& runKeyPair()
{
    static const updatesign::KeyPair pair = *updatesign::generateKeyPair();
    return pair;
}

struct ServedFile {
    updatesign::FileLine line;
    QByteArray bytes;
    ServeMode mode = ServeMode::Length;
};

class UpdateServerFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        appFolder = tmp.filePath(QStringLiteral("app")) + u'/';
        dataFolder = appFolder + QStringLiteral("Source/");
        ASSERT_TRUE(QDir().mkpath(dataFolder));
        ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("sentinel"))));
        writeFile(appFolder + QStringLiteral("KFX"), "old program");
        writeFile(dataFolder + QStringLiteral("KFX.mdb"), "old catalogue");
        writeFile(tmp.filePath(QStringLiteral("sentinel/keep")), "sentinel");
        ASSERT_TRUE(server.start());
        options.version = QStringLiteral("2.0.0");
        options.date = QStringLiteral("13/12/2026");
        options.expires = updatesign::expiryAfter();
        options.appVersion = QStringLiteral("0.2.0");
    }

    /// A file served at /Update/<url> and listed in the control file.
    void addFile(const QString& url, const QString& root, const QString& target, const QString& kind,
        const QByteArray& bytes, ServeMode mode = ServeMode::Length)
    {
        ServedFile f;
        f.line = { url, root, target, kind, bytes.size(), updatesign::sha256Hex(bytes) };
        f.bytes = bytes;
        f.mode = mode;
        files.push_back(f);
    }

    /// The usual update: a data archive and the program.
    void addStandardFiles()
    {
        addFile(QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
            QStringLiteral("dbzip"), newArchive);
        addFile(QStringLiteral("app/KFX"), QStringLiteral("app"), QStringLiteral("KFX"), QStringLiteral("program"),
            newProgram);
    }

    /// Signs the control file of `files` (text may be changed afterwards by `tamper`) and serves
    /// everything.
    void publish(const std::function<void(QByteArray& text, QByteArray& sig)>& tamper = {})
    {
        QList<updatesign::FileLine> lines;
        for (const ServedFile& f : files)
            lines << f.line;
        QByteArray text = updatesign::manifestText(options, lines);
        QByteArray sig = updatesign::signBytes(runKeyPair().privatePem, text)->toBase64() + "\n";
        if (tamper)
            tamper(text, sig);
        route("/Update/ZORVEX.INF", serveBody(text.toStdString()));
        if (!sig.isEmpty())
            route("/Update/ZORVEX.INF.sig", serveBody(sig.toStdString()));
        for (const ServedFile& f : files)
            route("/Update/" + f.line.url.toStdString(), serveBody(f.bytes.toStdString(), f.mode));
    }

    void route(const std::string& path, LoopbackHttpServer::Handler handler)
    {
        server.on(path, [this, path, handler](const LoopbackHttpServer::Send& send) {
            {
                const std::lock_guard<std::mutex> lock(countMutex);
                ++requests[path];
            }
            handler(send);
        });
    }

    int requestCount(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(countMutex);
        return requests[path];
    }

    /// Requests of the listed files (not the control file).
    int fileRequests()
    {
        int n = 0;
        for (const ServedFile& f : files)
            n += requestCount("/Update/" + f.line.url.toStdString());
        return n;
    }

    QString controlUrl() const { return QString::fromStdString(server.url("/Update/ZORVEX.INF")); }

    /// Short limits, so that a stalled answer ends the test within a second or two.
    static update::FetchLimits shortLimits() { return update::FetchLimits { 1000, 1024, 1 }; }

    std::unique_ptr<update::UpdateClient> makeClient(
        QList<QByteArray> keys = {}, update::FetchLimits limits = shortLimits(), QString keysNote = {})
    {
        update::UpdateClientConfig c;
        c.appFolder = appFolder;
        c.dataFolder = dataFolder;
        c.exePath = appFolder + QStringLiteral("KFX");
        c.programVersion = QStringLiteral("0.1.0");
        c.publicKeys = keys.isEmpty() ? QList<QByteArray> { runKeyPair().publicRaw } : keys;
        c.keysNote = keysNote;
        c.checkDeadlineMs = checkDeadlineMs;
        auto fetcher = std::make_shared<update::CurlFetcher>(limits);
        auto client = std::make_unique<update::UpdateClient>(c, fetcher, [this] { ++restarts; });
        client->setUrl(controlUrl());
        client->setTempDirectory(appFolder + QStringLiteral("WUFolder"));
        client->setOnFileDownloaded([this](const QString& name) { downloaded << name; });
        return client;
    }

    /// Every file below the temporary folder with its bytes, for before/after comparisons.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> all;
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral("WUPDATE.LOG")))
                all[path] = readFile(path);
        }
        return all;
    }

    /// True when some file below the update's own folder is executable.
    bool stagedExecutable() const
    {
        QDirIterator it(
            appFolder + QStringLiteral("WUFolder"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QFileInfo(it.next()).isExecutable())
                return true;
        return false;
    }

    OrdinaryUserTemporaryDir tmp;
    QString appFolder, dataFolder;
    std::mutex countMutex;
    std::map<std::string, int> requests;
    LoopbackHttpServer server;
    updatesign::ManifestOptions options;
    std::vector<ServedFile> files;
    int restarts = 0;
    QStringList downloaded;
    /// The version check's time as a whole in the clients made.
    qint64 checkDeadlineMs = update::kVersionCheckDeadlineMs;
    const QByteArray newProgram = QByteArray("new program ").repeated(5000);
    const QByteArray newArchive = QByteArray("archive bytes ").repeated(3000);
};

} // namespace fs::test
