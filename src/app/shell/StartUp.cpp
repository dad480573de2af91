// The start-up and shut-down sequences over TStartUpServices, and the rules and messages they use
// (whether an update must run at once, which update to offer).
#include "StartUp.h"

#include "UserMessages.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

bool ImmediateUpdateNeeded(bool userUpdate, bool languageDbPresent, bool catalogueDbPresent)
{
    return userUpdate || !languageDbPresent || !catalogueDbPresent;
}

// The checks run in a fixed order, so no newer version gives None before the other facts are
// looked at. Example: newer, 1 instance, no lock, not forced gives Ask. The same case with 2
// instances gives RefusedInstances, even when forced.
TOfferedUpdate DecideOfferedUpdate(bool serverHasNewer, int instanceCount, bool lockHeldElsewhere, bool forced)
{
    if (!serverHasNewer)
        return TOfferedUpdate::None;
    if (instanceCount >= 2 || lockHeldElsewhere)
        return TOfferedUpdate::RefusedInstances;
    return forced ? TOfferedUpdate::Forced : TOfferedUpdate::Ask;
}

QString NoWriteAccessText(const QString& appFolder)
{
    // Line feed, then carriage return between the lines.
    const QString nl = QStringLiteral("\n\r");
    return u"Unzureichende Zugriffsrechte auf den Ordner:"_s + nl + appFolder + nl
        + u"- Programm kann nicht ordnungsgemäß ausgeführt werden."_s + nl
        + u"- Updates können nicht durchgeführt werden."_s;
}

QString UpdateRefusedText()
{
    return u"Update vorhanden.\rUpdate konnte nicht ausgeführt werden, da die Anwendung mehrmals geöffnet ist.\r"
           u"Bitte alle anderen Instanzen der Anwendung schließen."_s;
}

TStartUpOutcome RunStartUp(TStartUpServices& s)
{
    TStartUpOutcome outcome;
    // The first step that throws stops every later step. Completed and UpdateStepDone keep the
    // values they had reached, which decides what RunShutDown does afterwards.
    try {
        // This is checked before anything is touched. On this return both flags stay false, so the
        // close only runs its clean-up.
        if (!s.ProgramFolderWritable()) {
            s.ShowWarning(NoWriteAccessText(s.AppFolder()));
            outcome.End = TStartUpEnd::NoWriteAccess;
            return outcome;
        }
        s.HideDataFolders();
        s.SplashSetSteps(11);
        s.InitDefaults();
        bool userUpdate = false;
        s.ReadUpdateInfo(userUpdate);
        s.UnpackDataArchives();
        s.ReadConnectionConfig();
        s.CreateCatalogueHolder();
        // Both file checks and the user's request are read before PrepareWebUpdate runs.
        const bool immediate = ImmediateUpdateNeeded(userUpdate, s.DataFileExists(QStringLiteral("LangStr.mdb")),
                                                     s.DataFileExists(QStringLiteral("KFX.mdb")));
        s.PrepareWebUpdate();
        if (immediate) {
            // Without the lock the run only loads the data again; the user learns why the update
            // asked for does not come.
            if (s.UpdateLockHeldElsewhere())
                s.ShowError(UpdateRefusedText());
            // When RunUpdate returns false, the start-up goes on with the shared steps after the
            // branch.
            if (s.RunUpdate(true)) {
                outcome.End = TStartUpEnd::EndedByUpdate;
                return outcome;
            }
        } else {
            s.InitDataFolders();
            s.LoadLanguageObjects();
            s.ReadDataVersion();
            s.SplashStep();
            bool update = false;
            const bool newer = s.NewVersionAvailable();
            // The instance count, the lock and the forced flag are asked only when there is a newer
            // version.
            const int instances = newer ? s.AppCount() : 1;
            const bool lockedElsewhere = newer && instances < 2 && s.UpdateLockHeldElsewhere();
            const bool forced = newer && instances < 2 && !lockedElsewhere && s.ForceUpdate();
            switch (DecideOfferedUpdate(newer, instances, lockedElsewhere, forced)) {
            case TOfferedUpdate::None:
                break;
            case TOfferedUpdate::RefusedInstances:
                s.ShowError(UpdateRefusedText());
                break;
            case TOfferedUpdate::Forced:
                update = true;
                break;
            case TOfferedUpdate::Ask:
                update = s.AskUpdate() == kUpdateDialogAccept;
                break;
            }
            if (update && s.RunUpdate(false)) {
                outcome.End = TStartUpEnd::EndedByUpdate;
                return outcome;
            }
        }
        // This is set only once no update has ended the start-up. A step that fails later still
        // lets the close reset the attempt counter.
        outcome.UpdateStepDone = true;
        s.DeleteUpdateFolder();
        s.SplashStep();
        s.ConnectTextDatabases();
        s.SplashStep();
        s.LoadFanList();
        s.SplashStep();
        s.FillCategoryTiles();
        s.SplashStep();
        s.ReadSettingsFile();
        s.CreateFanViewer();
        // Settings read and viewer set up: closing the window now saves state.
        outcome.Completed = true;
        s.LoadTypeList();
        s.UpdateUnits(false);
        outcome.End = TStartUpEnd::Completed;
    } catch (const std::exception& e) {
        outcome.End = TStartUpEnd::Failed;
        // The message as the step gave it stays in the outcome; the user reads it in German.
        outcome.Error = QString::fromUtf8(e.what());
        s.ShowException(UserTextOf(e));
    }
    return outcome;
}

QStringList RunShutDown(TStartUpServices& s, const TStartUpOutcome& startUp)
{
    QStringList errors;
    // Each shut-down step runs in its own try. Only a std::exception is caught: its message is
    // collected and the next step still runs.
    const auto step = [&errors](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    };
    // The clean-up is tried after every start-up, but only when fewer than 2 instances run.
    step([&] {
        if (s.AppCount() < 2)
            s.CleanUpFiles();
    });
    // A start-up that ended by update, or stopped before its update step was done, writes nothing
    // more.
    if (!startUp.UpdateStepDone && !startUp.Completed)
        return errors;
    step([&] { s.MoveOldConfig(); });
    step([&] { s.ResetUpdateAttempts(); });
    // The steps below run only after a completed start-up.
    if (!startUp.Completed)
        return errors;
    step([&] { s.CheckForSelfReplacement(); });
    step([&] { s.DeleteUpdateFolder(); });
    step([&] { s.DeleteObsoleteFiles(); });
    step([&] { s.WriteSettingsFile(); });
    step([&] { s.DisconnectTextDatabases(); });
    return errors;
}
