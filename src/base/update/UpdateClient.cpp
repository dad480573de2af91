// UpdateClient: loading and verifying the control file, the version check, fetching and checking
// every listed file into the staging folder, installing them with synced copies and renames, and
// removing the replaced executable at the next start.
#include "base/update/UpdateClient.h"

#include "base/update/DataArchives.h"
#include "base/update/UpdateVerify.h"
#include "platform/core/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs::update {

namespace {

/// Largest ".sig" file read.
constexpr qint64 kMaxSignatureBytes = 1024;

static_assert(std::string_view(kProtectedAppFiles[0]) == kVersionFileName
        && std::string_view(kProtectedAppFiles[1]) == kHighestVersionFileName,
    "the version files are protected from being replaced by an update");

QByteArray encode(const QString& path)
{
    return QFile::encodeName(path);
}

bool fsyncPath(const QString& path, int flags)
{
    const int fd = ::open(encode(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies from to a new file to (replaced when present) and flushes it to the disk.
bool copySynced(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    ::unlink(encode(to).constData());
    const int fd = ::open(encode(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        const char* p = buffer.constData();
        qint64 left = n;
        while (ok && left > 0) {
            const ssize_t w = ::write(fd, p, size_t(left));
            ok = w > 0;
            p += w;
            left -= w;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(encode(to).constData());
    return ok;
}

// Moves from to to: a rename within one file system, a flushed copy across file systems.
bool moveSynced(const QString& from, const QString& to)
{
    if (::rename(encode(from).constData(), encode(to).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    if (!copySynced(from, to))
        return false;
    ::unlink(encode(from).constData());
    return true;
}

// The version a version file holds; empty when the file is missing or holds none.
QString versionInFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return {};
    static const QRegularExpression line(QStringLiteral("^\\s*version\\s*=\\s*(\\S+)\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const auto m = line.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString localVersion(const QString& appFolder)
{
    return versionInFile(appFolder + QString::fromLatin1(kVersionFileName));
}

bool writeVersionFile(const QString& path, const UpdateManifest& m, QString* why = nullptr)
{
    const QByteArray text = "[update]\r\nversion=" + m.version.toUtf8() + "\r\ndate=" + m.date.toUtf8() + "\r\n";
    return fs::writeFileSafely(path, text, why);
}

} // namespace

UpdateClient::UpdateClient(
    UpdateClientConfig config, std::shared_ptr<IHttpFetcher> fetcher, std::function<void()> restartHook)
    : config_(std::move(config))
    , fetcher_(std::move(fetcher))
    , restartHook_(std::move(restartHook))
{
}

UpdateClient::~UpdateClient() = default;

void UpdateClient::setUrl(const QString& url)
{
    url_ = url;
    manifest_.reset();
}

void UpdateClient::setTempDirectory(const QString& folder)
{
    tempFolder_ = folder;
}

void UpdateClient::setUseSystemTempDir(bool on)
{
    useSystemTemp_ = on;
}

void UpdateClient::setOnFileDownloaded(std::function<void(const QString&)> callback)
{
    onFileDownloaded_ = std::move(callback);
}

QString UpdateClient::stagingFolder() const
{
    const QString base = useSystemTemp_ || tempFolder_.isEmpty()
        ? QDir::tempPath() + QStringLiteral("/WUFolder-%1").arg(::getpid())
        : tempFolder_;
    return QDir::cleanPath(base) + QStringLiteral("/staging");
}

UpdateFolders UpdateClient::folders() const
{
    return { config_.appFolder, config_.dataFolder, QDir::cleanPath(stagingFolder() + QStringLiteral("/..")),
        QFileInfo(config_.exePath).fileName() };
}

bool UpdateClient::fail(const QString& why)
{
    lastError_ = why;
    log(QStringLiteral("failed: ") + why);
    return false;
}

void UpdateClient::log(const QString& line)
{
    const QString path = config_.appFolder + QString::fromLatin1(kLogFileName);
    QByteArray text;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() <= kMaxLogBytes)
        text = old.readAll();
    old.close();
    text += QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")).toUtf8() + line.toUtf8()
        + "\n";
    fs::writeFileSafely(path, text);
}

bool UpdateClient::loadManifest()
{
    if (manifest_)
        return true;
    cutShort_ = false;
    if (url_.isEmpty())
        return fail(QStringLiteral("no update address is set"));
    QByteArray bytes, sigText;
    // One deadline over both fetches: the check as a whole ends in time.
    fetcher_->deadline.setRemainingTime(config_.checkDeadlineMs);
    const auto fetch = [this](const QString& url, qint64 maxBytes, QByteArray& out) {
        const FetchResult r = fetcher_->fetchToMemory(url, maxBytes, out);
        cutShort_ = !r.ok && (r.timedOut || r.cancelled);
        if (!r.ok && r.timedOut && fetcher_->deadline.remainingTime() <= kDeadlineClockSlackMs)
            return fail(QStringLiteral("%1: no answer within the version check's %2 s")
                            .arg(url)
                            .arg(config_.checkDeadlineMs / 1000.0));
        return r.ok || fail(r.error);
    };
    const bool fetched = fetch(url_, kMaxManifestBytes, bytes)
        && fetch(url_ + QStringLiteral(".sig"), kMaxSignatureBytes, sigText);
    fetcher_->deadline.setRemainingTime(-1);
    if (!fetched)
        return false;
    if (onFileDownloaded_)
        onFileDownloaded_(url_.mid(url_.lastIndexOf(u'/') + 1));
    // From here on a failure refuses what the server sent; it is reset once the file is accepted.
    refused_ = true;
    // The signature first: nothing of an unsigned text is read.
    const QByteArray signature = decodeSignatureFile(sigText);
    if (signature.isEmpty())
        return fail(QStringLiteral("%1.sig is not an Ed25519 signature").arg(url_));
    if (!verifyEd25519(bytes, signature, config_.publicKeys))
        return fail(QStringLiteral("the signature of %1 does not verify with an accepted key%2")
                        .arg(url_, config_.keysNote.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(config_.keysNote.trimmed())));
    QString why;
    auto m = parseManifest(bytes, &why);
    if (!m)
        return fail(QStringLiteral("%1: %2").arg(url_, why));
    // A stale copy served after its expiry could hide a newer release: not used at all; nor one
    // that claims to stay current longer than any control file is signed for.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    if (m->expires < today)
        return fail(QStringLiteral("%1 expired on %2: the version offered cannot be verified as current")
                        .arg(url_, m->expires.toString(QStringLiteral("dd/MM/yyyy"))));
    if (m->expires > today.addDays(kMaxValidDays))
        return fail(QStringLiteral("%1 expires on %2, more than %3 days ahead, further than a control file is signed for")
                        .arg(url_, m->expires.toString(QStringLiteral("dd/MM/yyyy")))
                        .arg(kMaxValidDays));
    const UpdateFolders f = folders();
    for (const UpdateFileEntry& e : m->files) {
        if (checkTarget(e, f, &why).isEmpty() || resolveFileUrl(url_, e.url, &why).isEmpty())
            return fail(QStringLiteral("%1: %2").arg(url_, why));
        if (e.kind == FileKind::Program && compareVersions(m->appVersion, config_.programVersion) < 0)
            return fail(QStringLiteral("%1 offers program version %2, older than the running %3")
                            .arg(url_, m->appVersion, config_.programVersion));
    }
    manifest_ = std::move(m);
    refused_ = false;
    return true;
}

QString UpdateClient::highestInstalledVersion() const
{
    const QString kept = versionInFile(config_.appFolder + QString::fromLatin1(kHighestVersionFileName));
    const QString local = localVersion(config_.appFolder);
    const bool keptOk = parseVersion(kept).has_value();
    const bool localOk = parseVersion(local).has_value();
    if (keptOk && localOk)
        return compareVersions(local, kept) > 0 ? local : kept;
    return keptOk ? kept : localOk ? local : QString();
}

bool UpdateClient::keepHighestVersion(const QString& next)
{
    const QString highestPath = config_.appFolder + QString::fromLatin1(kHighestVersionFileName);
    const QString local = localVersion(config_.appFolder);
    const QString kept = versionInFile(highestPath);
    const auto above = [&kept](const QString& v) {
        return parseVersion(v) && (!parseVersion(kept) || compareVersions(v, kept) > 0);
    };
    QString why;
    if (above(local)) {
        UpdateManifest m;
        m.version = local;
        if (!writeVersionFile(highestPath, m, &why)) {
            lastError_ = QStringLiteral("%1 cannot be written: %2").arg(highestPath, why);
            return false;
        }
    } else if (above(next)) {
        // The run about to start raises the floor before it installs anything: it must be able to,
        // or it would fetch everything for nothing. Opening the safe write checks what stands at
        // the name and creates its temporary file, and cancelling it leaves the file as it was.
        fs::SafeFile probe(highestPath);
        if (!probe.open(QIODevice::WriteOnly)) {
            lastError_ = QStringLiteral("%1 cannot be written: %2").arg(highestPath, probe.errorText());
            return false;
        }
        probe.cancel();
    }
    return true;
}

bool UpdateClient::olderThanInstalled() const
{
    const QString highest = highestInstalledVersion();
    return !highest.isEmpty() && compareVersions(manifest_->version, highest) < 0;
}

UpdateCheck UpdateClient::check()
{
    manifest_.reset();
    refused_ = false;
    if (!loadManifest())
        return UpdateCheck::Failed;
    if (olderThanInstalled()) {
        log(QStringLiteral("%1 offers version %2, older than the installed %3: nothing to do")
                .arg(url_, manifest_->version, highestInstalledVersion()));
        return UpdateCheck::Current;
    }
    const QString local = localVersion(config_.appFolder);
    if (local.isEmpty() || !parseVersion(local))
        return UpdateCheck::Newer;
    return compareVersions(manifest_->version, local) > 0 ? UpdateCheck::Newer : UpdateCheck::Current;
}

bool UpdateClient::forceUpdate()
{
    return loadManifest() && manifest_->force;
}

int UpdateClient::fileCount()
{
    if (!loadManifest() || olderThanInstalled())
        return 0;
    int n = 0;
    const UpdateFolders f = folders();
    for (const UpdateFileEntry& e : manifest_->files) {
        const QString target = checkTarget(e, f);
        const QFileInfo fi(target);
        if (!(fi.isFile() && fi.size() == e.size && sha256HexOfFile(target) == e.sha256))
            ++n;
    }
    return n;
}

bool UpdateClient::install(const UpdateFileEntry& e, const QString& staged, const QString& target)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("the folder of %1 cannot be created").arg(target));
    const QString fresh = target + QStringLiteral(".new");
    ::unlink(encode(fresh).constData());
    if (e.kind == FileKind::Program && info.fileName() == folders().exeName) {
        // The running program stays as "<name>.OLDexe" until the next start removes it. A running
        // reader program keeps the file it was started from when a new one takes its name.
        const QString old = info.absolutePath() + u'/' + info.completeBaseName() + QString::fromLatin1(kOldExeSuffix);
        ::unlink(encode(old).constData());
        if (info.exists() && ::link(encode(target).constData(), encode(old).constData()) != 0
            && !copySynced(target, old))
            return fail(QStringLiteral("%1 cannot be kept as %2").arg(target, old));
    }
    if (!moveSynced(staged, fresh))
        return fail(QStringLiteral("%1 cannot be written").arg(fresh));
    const mode_t mode = e.kind == FileKind::Program ? 0755 : 0644;
    if (::chmod(encode(fresh).constData(), mode) != 0
        || ::rename(encode(fresh).constData(), encode(target).constData()) != 0) {
        ::unlink(encode(fresh).constData());
        return fail(QStringLiteral("%1 cannot be replaced").arg(target));
    }
    fsyncPath(info.absolutePath(), O_RDONLY | O_DIRECTORY);
    log(QStringLiteral("installed %1 (%2 bytes)").arg(target).arg(e.size));
    return true;
}

bool UpdateClient::doUpdate()
{
    needsRestart_ = false;
    lastError_.clear();
    if (!loadManifest())
        return false;
    const UpdateManifest& m = *manifest_;
    // The floor before anything is fetched or installed: a run that could not keep it is refused.
    if (!keepHighestVersion(m.version))
        return fail(QStringLiteral("%1 offers version %2, but the highest installed version cannot be kept: %3")
                        .arg(url_, m.version, lastError_));
    if (olderThanInstalled())
        return fail(QStringLiteral("%1 offers version %2, older than the installed %3: not installed")
                        .arg(url_, m.version, highestInstalledVersion()));
    const UpdateFolders f = folders();
    struct Job {
        UpdateFileEntry entry;
        QString target;
        QString staged;
    };
    QList<Job> jobs;
    qint64 total = 0;
    for (const UpdateFileEntry& e : m.files) {
        QString why;
        const QString target = checkTarget(e, f, &why);
        if (target.isEmpty())
            return fail(why); // the folders changed since the control file was checked
        const QFileInfo fi(target);
        if (fi.isFile() && fi.size() == e.size && sha256HexOfFile(target) == e.sha256)
            continue; // already in place: a repeated run converges
        // A file that takes the place of a database of the data folder is bounded as a data
        // archive's entry is, whatever its kind.
        const qint64 cap = isDataFolderDatabase(target, config_.dataFolder) ? replacementSizeCap(target) : e.size;
        if (e.size > cap)
            return fail(QStringLiteral("%1 lists %2 bytes for %3, more than the %4 allowed")
                            .arg(url_)
                            .arg(e.size)
                            .arg(target)
                            .arg(cap));
        jobs << Job { e, target, {} };
        total += e.size;
    }
    log(QStringLiteral("update %1: %2 of %3 files to fetch").arg(m.version).arg(jobs.size()).arg(m.files.size()));

    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        return fail(QStringLiteral("%1 cannot be created").arg(staging));
    const auto cleanUp = [&staging] { QDir(staging).removeRecursively(); };
    std::error_code ec;
    const auto space = std::filesystem::space(encode(staging).toStdString(), ec);
    if (!ec && space.available < std::uintmax_t(2 * total)) {
        cleanUp();
        return fail(QStringLiteral("not enough free space for %1 bytes of update files").arg(total));
    }
    // Fetch and check everything before anything is installed.
    for (Job& j : jobs) {
        j.staged = staging + QStringLiteral("/%1.part").arg(j.entry.index);
        const QString address = resolveFileUrl(url_, j.entry.url);
        const FetchResult r = fetcher_->fetchToFile(address, j.staged, j.entry.size);
        if (!r.ok) {
            cleanUp();
            return fail(r.error);
        }
        if (r.bytes != j.entry.size || r.sha256 != j.entry.sha256) {
            cleanUp();
            return fail(QStringLiteral("%1 is not the file the control file lists (%2 bytes, SHA-256 %3)")
                            .arg(address)
                            .arg(r.bytes)
                            .arg(QString::fromLatin1(r.sha256)));
        }
        // ... and it must be a usable database, as an unpacked archive's entry must.
        QString why;
        if (isDataFolderDatabase(j.target, config_.dataFolder) && !checkReplacementDatabase(j.staged, j.target, &why)) {
            cleanUp();
            return fail(QStringLiteral("%1 is not put in place of %2: it is %3").arg(address, j.target, why));
        }
        if (onFileDownloaded_)
            onFileDownloaded_(QFileInfo(j.target).fileName());
    }
    // The floor before anything is installed: once one file of the offered version is in place, no
    // later run may go below that version, also when this run stops half-way (a full disk, a file
    // that cannot be replaced). The same version stays installable, so the next run completes it.
    const QString highestPath = config_.appFolder + QString::fromLatin1(kHighestVersionFileName);
    const QString kept = versionInFile(highestPath);
    QString why;
    if ((!parseVersion(kept) || compareVersions(m.version, kept) > 0) && !writeVersionFile(highestPath, m, &why)) {
        cleanUp();
        return fail(QStringLiteral("%1 cannot be written: %2").arg(highestPath, why));
    }
    // Data first, the program last.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        return a.entry.kind != FileKind::Program && b.entry.kind == FileKind::Program;
    });
    bool programReplaced = false;
    for (const Job& j : jobs) {
        if (beforeInstall && !beforeInstall(j.entry)) {
            cleanUp();
            return fail(QStringLiteral("installing %1 was stopped").arg(j.target));
        }
        if (!install(j.entry, j.staged, j.target)) {
            cleanUp();
            return false;
        }
        programReplaced = programReplaced || j.entry.kind == FileKind::Program;
    }
    cleanUp();
    // The version file last: only a complete run marks the version as installed.
    if (!writeVersionFile(config_.appFolder + QString::fromLatin1(kVersionFileName), m, &why))
        return fail(QStringLiteral("the version file cannot be written: ") + why);
    log(QStringLiteral("update %1 complete").arg(m.version));
    needsRestart_ = programReplaced;
    if (needsRestart_ && restartHook_)
        restartHook_();
    return true;
}

void UpdateClient::checkForSelfReplacement(const QString& exePath)
{
    const QFileInfo exe(exePath);
    const QString old = exe.absolutePath() + u'/' + exe.completeBaseName() + QString::fromLatin1(kOldExeSuffix);
    struct stat st { };
    if (::lstat(encode(old).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(encode(old).constData());
}

} // namespace fs::update
