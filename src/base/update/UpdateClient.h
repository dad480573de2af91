#pragma once
// The program's update component: asks the update server whether a newer version is offered,
// fetches the files the signed control file lists, checks them all and installs them.
//
// Nothing that arrives is trusted before it is checked:
//  - the control file is used only when its detached Ed25519 signature verifies over its exact
//    bytes with an accepted key (UpdateVerify.h), and only then parsed (UpdateManifest.h);
//  - every target must pass the path rules (checkTarget) before anything is fetched;
//  - every file must arrive with the size and SHA-256 the control file states; one mismatch ends
//    the run before anything is installed, and the staged files are deleted.
// Installing goes data first, the program last, and the local "version" file is written last of
// all: an interrupted run leaves the old version, so the next start runs again, and files whose
// hash already matches are skipped, so the runs converge.
//
// No rollback: the highest version ever installed is kept in "version.highest" beside "version"
// (raised to the offered version by a run once every file is fetched and checked, before the first
// one is installed, so also by a run that stops half-way; never deleted). A control file older
// than it (or than "version") is never installed, whether the run was asked for at once or
// offered, and never offered as newer; the same version stays installable, so a run that stopped
// half-way is completed by the next. A run that could not raise it is refused before it fetches
// anything. A control file past its expiry day is not used at all. The replaced executable stays as
// "<name>.OLDexe" until checkForSelfReplacement removes it at the next start.
//
// Data archives ("*.dbzip") are only placed into the data folder here; the program unpacks them
// (DataArchives.h). The restart is requested through the restart hook; the program starts its own
// executable from its fixed path again (never a path from the server).
//
// Everything is synchronous on the caller's thread; the fetcher's pump lets the splash repaint.

#include "base/update/UpdateFetcher.h"
#include "base/update/UpdateManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace fs::update {

/// The outcome of asking the server.
enum class UpdateCheck {
    Newer, ///< a verified control file offers a newer version
    Current, ///< the verified control file offers nothing newer
    Failed ///< no answer, or an answer that did not pass the checks
};

/// The local version file in the program folder (written last by every complete run).
inline constexpr const char* kVersionFileName = "version";
/// The highest version ever installed, in the program folder (same form as the version file).
inline constexpr const char* kHighestVersionFileName = "version.highest";
/// The update's log in the program folder (appended; started anew above kMaxLogBytes).
inline constexpr const char* kLogFileName = "WUPDATE.LOG";
inline constexpr qint64 kMaxLogBytes = 256 * 1024;
/// The extension a replaced executable keeps until the next start.
inline constexpr const char* kOldExeSuffix = ".OLDexe";
/// The time the version check (the control file and its signature) may take as a whole: a server
/// that accepts the connection and never answers holds the start-up no longer.
inline constexpr qint64 kVersionCheckDeadlineMs = 10000;

struct UpdateClientConfig {
    QString appFolder; ///< with trailing "/"
    QString dataFolder; ///< with trailing "/"
    QString exePath; ///< the running executable (read once at start, never from the server)
    QString programVersion; ///< version of the running program (no older program is installed)
    QList<QByteArray> publicKeys; ///< accepted Ed25519 keys (acceptedPublicKeys)
    QString keysNote; ///< why keys were refused (acceptedPublicKeys' errorText), for the error text
    qint64 checkDeadlineMs = kVersionCheckDeadlineMs; ///< the version check's time as a whole
};

class UpdateClient {
public:
    UpdateClient(
        UpdateClientConfig config, std::shared_ptr<IHttpFetcher> fetcher, std::function<void()> restartHook = {});
    ~UpdateClient();

    /// The address of the control file ("…/Update/ZORVEX.INF"); its ".sig" lies beside it.
    void setUrl(const QString& url);
    QString url() const { return url_; }
    /// The folder for staged downloads (emptied by the caller; "staging/" is made below it).
    void setTempDirectory(const QString& folder);
    /// Stage in a private folder below the system's temporary folder instead.
    void setUseSystemTempDir(bool on);
    /// Called with the file name of each file fetched, the control file included.
    void setOnFileDownloaded(std::function<void(const QString&)> callback);

    /// Fetches and verifies the control file and compares its version with the local version file
    /// (missing file: Newer). A control file older than the highest installed version is Current
    /// (nothing is offered); one past its expiry day is Failed (lastError says so). Fetching the
    /// control file and its signature ends at the check's deadline (checkDeadlineMs), here and
    /// wherever else the control file is first needed.
    UpdateCheck check();
    bool newVersionAvailable() { return check() == UpdateCheck::Newer; }
    /// The verified control file's force flag (the control file is fetched when not yet done).
    bool forceUpdate();
    /// Number of files the next run fetches (files whose hash matches are not counted); 0 when
    /// the control file fails its checks.
    int fileCount();
    /// Fetches, checks and installs. True when the run completed and the version file was written;
    /// false with lastError otherwise (an installed part stays; the next run completes it; "version"
    /// stays as it was). A control file older than the highest installed version, or a run that
    /// could not keep that version (keepHighestVersion), is refused before anything is fetched. A
    /// file that takes the place of a database of the data folder, whatever its kind, passes the
    /// checks of an unpacked data archive's entry (its size cap before it is fetched, then
    /// checkReplacementDatabase, DataArchives.h) before anything is installed.
    bool doUpdate();
    /// The highest version installed so far: the larger of "version.highest" and "version"
    /// (empty when neither holds a version).
    QString highestInstalledVersion() const;
    /// Keeps the floor of every later update: writes "version.highest" when "version" holds a
    /// higher version than it (a program folder from before the rollback guard), and otherwise,
    /// when next (the version a run is about to install) is higher than what it holds, makes sure
    /// it can be written, so that the run can raise it before it installs anything. False with lastError when the
    /// file was needed and cannot be written (a folder or a link at its name, a file the user may
    /// not write, a folder the user may not write in); doUpdate then installs nothing.
    bool keepHighestVersion(const QString& next = {});
    /// True after a run that replaced the executable.
    bool appNeedsRestart() const { return needsRestart_; }
    /// Deletes "<name>.OLDexe" beside exePath when it is a regular file.
    void checkForSelfReplacement(const QString& exePath);
    QString lastError() const { return lastError_; }
    /// Whether the last failed check had the server's answer and refused it (signature, control
    /// file or one of its entries), rather than getting no answer.
    bool lastCheckRefused() const { return refused_; }
    /// Whether the last failed fetch of the control file was cut short, by a time limit (the
    /// check's deadline, the connect timeout) or by the fetcher's pump (the user's cancel): the
    /// server was not heard out, so nothing about the update is known.
    bool lastCheckCutShort() const { return cutShort_; }

    /// Test seam: called before each file is installed; returning false fails the run there.
    std::function<bool(const UpdateFileEntry&)> beforeInstall;

private:
    bool loadManifest();
    bool olderThanInstalled() const;
    bool fail(const QString& why);
    void log(const QString& line);
    QString stagingFolder() const;
    UpdateFolders folders() const;
    bool install(const UpdateFileEntry& e, const QString& staged, const QString& target);

    UpdateClientConfig config_;
    std::shared_ptr<IHttpFetcher> fetcher_;
    std::function<void()> restartHook_;
    std::function<void(const QString&)> onFileDownloaded_;
    QString url_;
    QString tempFolder_;
    bool useSystemTemp_ = false;
    std::optional<UpdateManifest> manifest_;
    bool needsRestart_ = false;
    QString lastError_;
    bool refused_ = false;
    bool cutShort_ = false;
};

} // namespace fs::update
