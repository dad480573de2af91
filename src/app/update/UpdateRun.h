#pragma once
// The main window's update run as a plain sequence over a services interface (the counter, the
// message, the update component and the reload of the data), so that its branches are table
// tests without a window; and the small rules around it.
//
// The attempt counter "UpdateID" in "Zorvex.cfg" counts update runs of starts that never reached
// a normal close (every normal close writes 0). It is written before the update runs, so a run
// that dies or restarts in the middle still counts; a run whose version check was cut short (its
// deadline passed, or the user pressed "Abbrechen") tried no update and is not counted, the
// counter goes back to what it was. At 3 or more the run is not attempted: the
// message is shown, the counter goes back to 0, and the start-up goes on with the existing
// catalogue when "KFX.mdb" and "LangStr.mdb" are there (it ends only when they are missing).
//
// Without the program folder's update lock no run is attempted and nothing is counted: another
// instance is in its update step, or the lock file cannot be used (the window says so).
//
// A run asked for at once (a catalogue file missing, the user's request) runs as an offered one
// does: the version file "version" is replaced only by a run that completes, so a run that is
// refused or fails leaves it as it was.

#include "base/WKUpdateLock.h"

#include <QList>
#include <QString>
#include <QStringList>

/// What RunUpdateSequence needs from the main window.
class TRunUpdateServices {
public:
    virtual ~TRunUpdateServices() = default;
    /// Whether this instance holds the program folder's update lock.
    virtual bool UpdateLockHeld() = 0;
    virtual int UpdateID() = 0;
    /// Keeps the counter and writes it to "Zorvex.cfg" [UpdateInfo] UpdateID.
    virtual void WriteUpdateID(int id) = 0;
    virtual bool AppDirAccess() = 0;
    virtual void ShowMessage(const QString& text) = 0;
    /// The update component's operations.
    virtual int GetFileCount() = 0;
    /// Whether GetFileCount's version check was cut short (deadline or cancel).
    virtual bool CheckCutShort() = 0;
    virtual void DoUpdate() = 0;
    virtual bool AppNeedsRestart() = 0;
    /// Shows the splash's second progress with this many steps (only called for files > 0).
    virtual void ShowSubProgress(int files) = 0;
    /// Whether "KFX.mdb" and "LangStr.mdb" exist in the data folder.
    virtual bool CatalogueUsable() = 0;
    /// Frees the language objects and loads the data again: unpacks the data archives, cleans up,
    /// prepares the data folders, loads the languages and reads the data version.
    virtual void ReloadData() = 0;
};

/// The attempt at which the update is no longer tried.
inline constexpr int kMaxUpdateAttempts = 3;

/// The message shown when the update was tried kMaxUpdateAttempts times.
QString UpdateFailedText();

/// Runs the update. True when the start-up must end here (the program restarts, or the catalogue
/// is unusable after the last attempt).
bool RunUpdateSequence(TRunUpdateServices& s);

/// The warning shown when the update lock file at lockPath cannot be used (fault and the system's
/// error number as TWKUpdateLock gives them): it names the file, says why and that no update runs
/// until it is put right.
QString UpdateLockUnusableText(const QString& lockPath, TUpdateLockFault fault, int error);

/// Whether a file the update fetched advances the splash's second progress: not for the control
/// file "ZORVEX.INF" (any letter case, any folder), and only while files are counted.
bool FileDownloadAdvances(const QString& fileName, int filesInUpdate);

/// A catalogue file a data archive replaced, and for an Access file the SQLite copy imported from
/// it (empty for an SQLite catalogue).
struct TUnpackedCatalogue {
    QString Database;
    QString ImportedCopy;
};

/// Unpacks every "*.dbzip" of dataFolder (base/update/DataArchives.h) and imports each Access
/// catalogue among the results again at once (password: the catalogue password), so that the
/// import happens while the splash shows rather than at the first query. errors receives a message
/// per archive that failed and per import that failed; setAside the file names of the archives
/// refused and set aside.
QList<TUnpackedCatalogue> UnpackDataArchivesAndImport(const QString& dataFolder, const QString& password,
    QStringList* errors = nullptr, QStringList* setAside = nullptr);

/// The message shown once for a data archive that was refused and set aside.
QString ArchiveSetAsideText(const QString& archiveName);
