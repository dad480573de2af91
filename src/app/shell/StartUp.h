#pragma once
// The program's start-up and shut-down as plain sequences over a services interface.
//
// The main window implements TStartUpServices with the real databases, dialogs and files; tests
// implement it with fakes, so every branch of the start-up (no write access, an update run that
// ends the start-up, a newer version while a second instance runs, a step that fails) and what the
// close writes afterwards are table tests without a window.
//
// Steps that fail throw (any std::exception); the start-up then stops at that step, reports the
// message through ShowException and leaves the window open but not completed. Only a completed
// start-up (the settings file read and the viewer set up) lets the close write the settings, so a
// failed start-up can never overwrite the user's settings with empty state; a start-up that got
// past its update step resets the update attempt counter at the close all the same.

#include <QString>
#include <QStringList>

/// What the update server offers at start-up once no immediate update is needed.
enum class TOfferedUpdate {
    None,            ///< no newer version
    RefusedInstances,///< newer version, but another instance of the program runs or holds the update
                     ///< lock: "Update vorhanden."
    Forced,          ///< newer version marked as forced: update without asking
    Ask              ///< newer version: ask the user
};

/// True when the update must run at once, without asking the server first: the user asked for it
/// in the about dialog, or a catalogue file is missing.
bool ImmediateUpdateNeeded(bool userUpdate, bool languageDbPresent, bool catalogueDbPresent);

/// The offer of a newer version: refused while 2 or more instances run here or another instance
/// holds the program folder's update lock (of another user, or on another machine sharing the
/// folder), forced when the server says so, otherwise the user is asked. No newer version gives
/// None whatever the other facts are.
TOfferedUpdate DecideOfferedUpdate(bool serverHasNewer, int instanceCount, bool lockHeldElsewhere, bool forced);

/// The dialog answer that means "aktualisieren" in the update question.
inline constexpr int kUpdateDialogAccept = 4;

/// The warning shown when the program folder is not writable (line feed + carriage return between
/// the lines, as the program always wrote it).
QString NoWriteAccessText(const QString& appFolder);

/// The error shown when a newer version exists while the program runs more than once, or another
/// instance is in its update step.
QString UpdateRefusedText();

class TStartUpServices {
public:
    virtual ~TStartUpServices() = default;

    // Program folder.
    /// The program folder with trailing "/".
    virtual QString AppFolder() const = 0;
    /// Permission check and real write test of the program folder.
    virtual bool ProgramFolderWritable() = 0;
    /// Creates "Source" and "Source/res" below the program folder (HideDataFolders) and removes
    /// what interrupted saves left in the program folder and in "Source".
    virtual void HideDataFolders() = 0;
    virtual void ShowWarning(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    /// An exception that stopped the start-up, shown as the default error box would.
    virtual void ShowException(const QString& text) = 0;

    // Early steps.
    virtual void SplashSetSteps(int steps) = 0;
    virtual void SplashStep() = 0;
    virtual void InitDefaults() = 0;
    /// UpdateID and UserUpdate from "Zorvex.cfg" (UserUpdate is reset in the file at once).
    virtual void ReadUpdateInfo(bool& userUpdate) = 0;
    virtual void UnpackDataArchives() = 0;
    /// The provider and passwords of "DBConn.cfg" when the file exists.
    virtual void ReadConnectionConfig() = 0;
    virtual void CreateCatalogueHolder() = 0;
    /// Whether DataFolder + name exists.
    virtual bool DataFileExists(const QString& name) = 0;

    // Update (the update layer stands behind these).
    virtual void PrepareWebUpdate() = 0;
    /// Runs the update; true when the start-up must end here (the program restarts or stays empty).
    virtual bool RunUpdate(bool immediate) = 0;
    virtual bool NewVersionAvailable() = 0;
    virtual bool ForceUpdate() = 0;
    /// Instances of this program that run, this one included.
    virtual int AppCount() = 0;
    /// Whether another holder has the program folder's update lock (found by PrepareWebUpdate):
    /// another instance, also of another user or on another machine sharing the program folder,
    /// is in its update step, so this start can run no update.
    virtual bool UpdateLockHeldElsewhere() = 0;
    /// Shows the update question; its answer (kUpdateDialogAccept = update).
    virtual int AskUpdate() = 0;

    // Catalogue and window.
    virtual void InitDataFolders() = 0;
    virtual void LoadLanguageObjects() = 0;
    virtual void ReadDataVersion() = 0;
    /// Deletes the update component's temporary folder when one is set and exists.
    virtual void DeleteUpdateFolder() = 0;
    virtual void ConnectTextDatabases() = 0;
    virtual void LoadFanList() = 0;
    virtual void FillCategoryTiles() = 0;
    virtual void ReadSettingsFile() = 0;
    virtual void CreateFanViewer() = 0;
    virtual void LoadTypeList() = 0;
    virtual void UpdateUnits(bool setOP) = 0;

    // Shut-down.
    /// Deletes the unpacked pictures and a leftover "KFX.OLDexe"; never throws.
    virtual void CleanUpFiles() = 0;
    /// Moves "KFX.cfg" to "Zorvex.cfg" unless "Zorvex.cfg" exists.
    virtual void MoveOldConfig() = 0;
    virtual void ResetUpdateAttempts() = 0;
    virtual void CheckForSelfReplacement() = 0;
    /// Deletes "KesvanBB.dll" and "KesvanDB.mdb" of an older program generation in the data folder.
    virtual void DeleteObsoleteFiles() = 0;
    virtual void WriteSettingsFile() = 0;
    virtual void DisconnectTextDatabases() = 0;
};

enum class TStartUpEnd {
    NoWriteAccess, ///< warning shown, nothing loaded
    EndedByUpdate, ///< an update run ended the start-up
    Failed,        ///< a step threw; the window opens with what was loaded
    Completed      ///< every step ran
};

struct TStartUpOutcome {
    TStartUpEnd End = TStartUpEnd::Failed;
    /// Settings read and viewer set up: from now on the close saves state.
    bool Completed = false;
    /// The update step is behind: no update ended the start-up, so the attempt counter goes back to
    /// 0 at the close even when a later step failed (a failed start is no failed update).
    bool UpdateStepDone = false;
    /// The message of the step that failed.
    QString Error;
};

/// The start-up in its fixed order. Never throws.
TStartUpOutcome RunStartUp(TStartUpServices& s);

/// The close: the clean-up when no other instance runs; once the start-up is past its update step,
/// the old update-state file is moved and the attempt counter written back to 0; only after a
/// completed start-up also the update folder, the obsolete files, the settings and the text
/// databases. A step that throws does not stop the steps after it (the window closes anyway).
/// Returns the messages of failed steps.
QStringList RunShutDown(TStartUpServices& s, const TStartUpOutcome& startUp);
