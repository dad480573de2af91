// Fuzz target of the update control file with its signature and the keys file: the update client
// reads a mutated control file through a fetcher that serves it from memory, checks it, and runs
// the update (offered, or at once as after a missing catalogue) into a program folder.
//
// Input: one flag byte, one byte each for the length of the signature text and of the keys file
// text, then those two texts, then the control file.
//   bit 0: the control file is signed with a key listed in the keys file (else the signature text
//          is used as it stands); bits 1-2: the keys file's mode (0644, 0600, 0664, 0666);
//   bit 3: a "version" file (1.0.0); bit 4: a "version.highest" file (1.5.0); bit 5: the run is
//   at once (no version check first); bit 6: the signing key's line is left out of the keys file.
// Listed files are served as kPayload (8 bytes, SHA-256 below), so an entry that names them passes
// the size and hash checks and is installed.
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - a keys file that its group or others may write gives no key;
// - a run that installs, and a check that says "newer", had a control file that verifies with an
//   accepted key, parses, has not expired, expires no further ahead than a control file is signed
//   for and is not older than the highest installed version;
// - the highest installed version never goes down, and a run that did not complete leaves
//   "version" as it was;
// - the keys file and "DBConn.cfg" are never changed, nothing outside the program folder is
//   touched, and the restart is asked for only after a complete run.
#include "FuzzSupport.h"

#include "base/update/UpdateClient.h"
#include "base/update/UpdateManifest.h"
#include "base/update/UpdateVerify.h"
#include "updatesign/UpdateSigner.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fs::update;

namespace {

const QByteArray kPayload = "payload\n";
const QString kControlUrl = QStringLiteral("http://127.0.0.1/Update/ZORVEX.INF");

const fs::updatesign::KeyPair& signingKey()
{
    static const fs::updatesign::KeyPair pair = *fs::updatesign::generateKeyPair();
    return pair;
}

class MemoryFetcher : public IHttpFetcher {
public:
    QByteArray control, signature;
    FetchResult fetchToMemory(const QString& url, qint64 maxBytes, QByteArray& out) override
    {
        FetchResult r;
        out = url.endsWith(QStringLiteral(".sig")) ? signature : control;
        if (out.size() > maxBytes) {
            out.clear();
            r.error = QStringLiteral("too large");
            return r;
        }
        r.ok = true;
        r.bytes = out.size();
        return r;
    }
    FetchResult fetchToFile(const QString&, const QString& path, qint64 maxBytes) override
    {
        FetchResult r;
        if (kPayload.size() > maxBytes) {
            r.error = QStringLiteral("too large");
            return r;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            r.error = QStringLiteral("cannot create");
            return r;
        }
        const bool written = ::write(fd, kPayload.constData(), size_t(kPayload.size())) == kPayload.size();
        ::close(fd);
        if (!written) {
            ::unlink(QFile::encodeName(path).constData());
            r.error = QStringLiteral("cannot write");
            return r;
        }
        r.ok = true;
        r.bytes = kPayload.size();
        r.sha256 = sha256Hex(kPayload);
        return r;
    }
};

using fsfuzz::listTree;
using fsfuzz::readAll;
using fsfuzz::writeAll;

bool notOlder(const QString& version, const QString& floor)
{
    return floor.isEmpty() || compareVersions(version, floor) >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const bool sign = (flags & 1) != 0;
    static const mode_t kModes[] = { 0644, 0600, 0664, 0666 };
    const mode_t keysMode = kModes[(flags >> 1) & 3];
    const bool withVersion = (flags & 8) != 0;
    const bool withHighest = (flags & 16) != 0;
    const bool atOnce = (flags & 32) != 0;
    const bool signingKeyListed = (flags & 64) == 0;
    const QByteArray sigText = in.take(in.byte());
    const QByteArray keysText = in.take(in.byte());
    const QByteArray control = in.rest();

    QTemporaryDir root;
    FS_FUZZ_CHECK(root.isValid(), "no temporary folder");
    const QString app = root.filePath(QStringLiteral("app")) + u'/';
    const QString outside = root.filePath(QStringLiteral("outside"));
    FS_FUZZ_CHECK(QDir().mkpath(app + QStringLiteral("Source")) && QDir().mkpath(outside)
            && QDir().mkpath(app + QStringLiteral("WUFolder")),
        "cannot make the folders");
    FS_FUZZ_CHECK(writeAll(app + QStringLiteral("KFX"), "old program")
            && writeAll(app + QStringLiteral("Source/KFX.mdb"), "old catalogue")
            && writeAll(app + QStringLiteral("DBConn.cfg"), "[Connection]\r\nUpdateURL=x\r\n")
            && writeAll(outside + QStringLiteral("/keep"), "outside"),
        "cannot write the program folder");
    const QString keysPath = app + QString::fromLatin1(kKeysFileName);
    const QByteArray keysFile
        = (signingKeyListed ? signingKey().publicRaw.toBase64() + "\n" : QByteArray()) + keysText;
    FS_FUZZ_CHECK(writeAll(keysPath, keysFile), "cannot write the keys file");
    FS_FUZZ_CHECK(::chmod(QFile::encodeName(keysPath).constData(), keysMode) == 0, "chmod");
    if (withVersion)
        FS_FUZZ_CHECK(writeAll(app + QStringLiteral("version"), "[update]\r\nversion=1.0.0\r\n"), "version");
    if (withHighest)
        FS_FUZZ_CHECK(writeAll(app + QStringLiteral("version.highest"), "[update]\r\nversion=1.5.0\r\n"), "highest");

    QString why;
    const QList<QByteArray> keys = acceptedPublicKeys(app, &why);
    FS_FUZZ_CHECK(!(keysMode & 022) || keys.isEmpty(), "a keys file writable by others gave %d keys",
        int(keys.size()));

    auto fetcher = std::make_shared<MemoryFetcher>();
    fetcher->control = control;
    fetcher->signature = sign ? fs::updatesign::signBytes(signingKey().privatePem, control)->toBase64() : sigText;
    UpdateClientConfig config;
    config.appFolder = app;
    config.dataFolder = app + QStringLiteral("Source/");
    config.exePath = app + QStringLiteral("KFX");
    config.programVersion = QStringLiteral("1.0.0");
    config.publicKeys = keys;
    int restarts = 0;
    UpdateClient client(config, fetcher, [&restarts] { ++restarts; });
    client.setUrl(kControlUrl);
    client.setTempDirectory(app + QStringLiteral("WUFolder"));

    const QMap<QString, QByteArray> outsideBefore = listTree(outside);
    const QByteArray cfgBefore = readAll(app + QStringLiteral("DBConn.cfg"));
    const QString highestBefore = client.highestInstalledVersion();
    const QByteArray versionBefore = readAll(app + QStringLiteral("version"));

    bool installed = false;
    UpdateCheck check = UpdateCheck::Failed;
    if (atOnce) {
        installed = client.doUpdate();
    } else {
        check = client.check();
        if (check == UpdateCheck::Newer)
            installed = client.doUpdate();
    }

    if (installed || check == UpdateCheck::Newer) {
        FS_FUZZ_CHECK(verifyEd25519(control, decodeSignatureFile(fetcher->signature), keys),
            "used a control file whose signature does not verify");
        const auto m = parseManifest(control);
        FS_FUZZ_CHECK(m.has_value(), "used a control file that does not parse");
        FS_FUZZ_CHECK(m->expires >= QDateTime::currentDateTimeUtc().date(), "used an expired control file");
        FS_FUZZ_CHECK(m->expires <= QDateTime::currentDateTimeUtc().date().addDays(kMaxValidDays),
            "used a control file that expires further ahead than one is signed for");
        FS_FUZZ_CHECK(notOlder(m->version, highestBefore), "used version %s below the installed %s",
            fsfuzz::show(m->version).constData(), fsfuzz::show(highestBefore).constData());
    }
    const QString highestAfter = client.highestInstalledVersion();
    FS_FUZZ_CHECK(notOlder(highestAfter, highestBefore) && (highestBefore.isEmpty() || !highestAfter.isEmpty()),
        "the highest installed version went from %s to %s", fsfuzz::show(highestBefore).constData(),
        fsfuzz::show(highestAfter).constData());
    FS_FUZZ_CHECK(installed || readAll(app + QStringLiteral("version")) == versionBefore,
        "a run that did not complete changed \"version\"");
    FS_FUZZ_CHECK(readAll(keysPath) == keysFile, "the keys file was changed");
    FS_FUZZ_CHECK(readAll(app + QStringLiteral("DBConn.cfg")) == cfgBefore, "DBConn.cfg was changed");
    FS_FUZZ_CHECK(listTree(outside) == outsideBefore, "a file outside the program folder was changed");
    const QStringList top = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    FS_FUZZ_CHECK(top == (QStringList { QStringLiteral("app"), QStringLiteral("outside") }),
        "something was written beside the program folder");
    FS_FUZZ_CHECK(restarts == 0 || (installed && restarts == 1), "restart asked for %d times after %s", restarts,
        installed ? "a complete run" : "a failed run");
    return 0;
}
