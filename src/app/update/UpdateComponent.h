#pragma once
// The update component as the program's windows use it: the version check's outcome and the
// interface of the component that checks, fetches and installs (the main window's start-up and
// the about dialog's version check both call it).

#include <QString>

#include <functional>

/// The outcome of asking the update server for a newer version: Failed when no answer came,
/// Refused when the answer (signature or control file) did not pass the checks.
enum class TUpdateCheck { Newer, Current, Failed, Refused };

/// The update component as the main window uses it. The default has no update server: every check
/// fails, nothing is fetched and nothing restarts.
class TStartUpUpdate {
public:
    virtual ~TStartUpUpdate() = default;
    /// The folder for temporary files (empty: the system's) and the control file's address.
    virtual void Prepare(const QString& /*tempFolder*/, const QString& /*url*/) {}
    virtual TUpdateCheck CheckVersion() { return TUpdateCheck::Failed; }
    bool NewVersionAvailable() { return CheckVersion() == TUpdateCheck::Newer; }
    virtual bool ForceUpdate() { return false; }
    /// Files the next run fetches.
    virtual int GetFileCount() { return 0; }
    /// Fetches and installs; false when the run failed (LastError says why).
    virtual bool DoUpdate() { return false; }
    /// The run replaced the program: the program restarts.
    virtual bool AppNeedsRestart() { return false; }
    /// Removes an executable left behind by a self-replacement.
    virtual void CheckForSelfReplacement(const QString& /*exePath*/) {}
    virtual QString LastError() const { return {}; }
    /// Whether the last failed version check (here or inside GetFileCount) was cut short, by its
    /// deadline or by Cancelled: the server was not heard out, and no update was tried.
    virtual bool CheckCutShort() const { return false; }
    /// Called with the name of each file fetched.
    std::function<void(const QString&)> OnFileDownloaded;
    /// Asked now and then while the control file and the files are fetched; true ends the check
    /// or the run there (DoUpdate fails and installs nothing).
    std::function<bool()> Cancelled;
};
