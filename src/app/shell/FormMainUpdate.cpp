// The main window's update steps: preparing the update component, the version check and the
// update run with its attempt counter (both shown on the splash, which can cancel them), the data
// archives, the about dialog and the file callback.

#include "UpdateRun.h"
#include "ConfigFiles.h"
#include "FormAbout.h"
#include "FormMain.h"
#include "ProgramRestart.h"
#include "base/WKADOCom.h"
#include "base/WKAppInfo.h"
#include "base/WKFolders.h"
#include "base/WKLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <cstring>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

/// While it lives, the splash's "Abbrechen" ends what the update component fetches; the start-up
/// then goes on with the catalogue it has.
class TSplashCancelsUpdate {
public:
    TSplashCancelsUpdate(TStartUpUpdate& update, TSplashProgress* splash)
        : update_(update)
    {
        update_.Cancelled = [splash] { return splash && splash->UpdateCancelRequested(); };
    }
    ~TSplashCancelsUpdate() { update_.Cancelled = nullptr; }
    TSplashCancelsUpdate(const TSplashCancelsUpdate&) = delete;
    TSplashCancelsUpdate& operator=(const TSplashCancelsUpdate&) = delete;

private:
    TStartUpUpdate& update_;
};

/// While it lives, the splash names the version check and offers "Abbrechen".
class TUpdateCheckOnSplash {
public:
    explicit TUpdateCheckOnSplash(TSplashProgress* splash)
        : splash_(splash)
    {
        if (splash_)
            splash_->ShowUpdateCheck(true);
    }
    ~TUpdateCheckOnSplash()
    {
        if (splash_)
            splash_->ShowUpdateCheck(false);
    }
    TUpdateCheckOnSplash(const TUpdateCheckOnSplash&) = delete;
    TUpdateCheckOnSplash& operator=(const TUpdateCheckOnSplash&) = delete;

private:
    TSplashProgress* splash_;
};

} // namespace

// RunUpdateSequence's services on the main window.
class TFormMainUpdateSteps : public TRunUpdateServices {
public:
    explicit TFormMainUpdateSteps(TFormMain& w)
        : w_(w)
    {
    }
    bool UpdateLockHeld() override { return w_.updateLock_.Held(); }
    int UpdateID() override { return w_.updateID_; }
    void WriteUpdateID(int id) override
    {
        w_.updateID_ = id;
        QString why;
        if (!::WriteUpdateID(w_.app_->AppFolder, id, &why))
            qWarning("%s", qPrintable(why));
    }
    bool AppDirAccess() override { return w_.appDirAccess_; }
    void ShowMessage(const QString& text) override { w_.options_.Dialogs->Warning(&w_, text); }
    int GetFileCount() override
    {
        // The run's own version check, when the start-up asked the server nothing before.
        const TUpdateCheckOnSplash checking(w_.options_.Splash);
        w_.filesInUpdate_ = w_.options_.Update->GetFileCount();
        return w_.filesInUpdate_;
    }
    bool CheckCutShort() override { return w_.options_.Update->CheckCutShort(); }
    void ShowSubProgress(int files) override
    {
        if (w_.options_.Splash)
            w_.options_.Splash->SetSubSteps(files);
    }
    void DoUpdate() override
    {
        if (!w_.options_.Update->DoUpdate())
            qWarning("The update did not complete: %s", qPrintable(w_.options_.Update->LastError()));
    }
    bool AppNeedsRestart() override { return w_.options_.Update->AppNeedsRestart(); }
    bool CatalogueUsable() override { return w_.DataFileExists(u"KFX.mdb"_s) && w_.DataFileExists(u"LangStr.mdb"_s); }
    void ReloadData() override
    {
        GlobalLanguages.reset();
        GlobalLanguage.reset();
        w_.UnpackDataArchives();
        w_.CleanUpFiles();
        w_.InitDataFolders();
        w_.LoadLanguageObjects();
        w_.ReadDataVersion();
    }

private:
    TFormMain& w_;
};

bool TFormMain::TakeUpdateLock()
{
    const QString path = app_->AppFolder + TWKUpdateLock::FileName();
    const TUpdateLockTake take = updateLock_.TryTake(app_->AppFolder);
    updateLockElsewhere_ = take == TUpdateLockTake::HeldElsewhere;
    switch (take) {
    case TUpdateLockTake::Taken:
        return true;
    case TUpdateLockTake::HeldElsewhere:
        // Nothing wrong: the other instance's update step ends, and a later start updates. The
        // start-up tells the user (UpdateLockHeldElsewhere).
        qWarning("Another instance is updating the program folder; this one leaves the update alone.");
        return false;
    case TUpdateLockTake::Unusable:
        // Said once a start: without the lock this start neither unpacks nor updates.
        if (!updateLockUnusable_) {
            updateLockUnusable_ = true;
            qWarning("The update lock %s cannot be used (%s); this start runs no update.", qPrintable(path),
                updateLock_.FaultErrno() ? std::strerror(updateLock_.FaultErrno()) : "no regular file");
            options_.Dialogs->Warning(
                this, UpdateLockUnusableText(path, updateLock_.Fault(), updateLock_.FaultErrno()));
        }
        return false;
    }
    return false;
}

void TFormMain::UnpackDataArchives()
{
    SplashStep();
    // Without the lock the archives stay for a start that holds it.
    if (!TakeUpdateLock())
        return;
    const bool wasConnected = dbConnected_;
    try {
        if (wasConnected)
            DisconnectTextDatabases();
        QStringList errors, setAside;
        UnpackDataArchivesAndImport(app_->DataFolder, app_->CatalogPassword, &errors, &setAside);
        for (const QString& why : errors)
            qWarning("Data archive: %s", qPrintable(why));
        // Said once: a refused archive is set aside and not tried again.
        for (const QString& name : setAside)
            options_.Dialogs->Warning(this, ArchiveSetAsideText(name));
        if (wasConnected)
            ConnectTextDatabases();
    } catch (const std::exception& e) {
        // The step ends here; archives not yet unpacked stay for the next start.
        qWarning("Unpacking the data archives stopped: %s", e.what());
    }
}

void TFormMain::PrepareWebUpdate()
{
    SplashStep();
    QString temp;
    // Without the lock another instance is updating (or the lock file cannot be used): its folder
    // is left alone, and this instance gets no update folder (and runs no update).
    if (appDirAccess_ && TakeUpdateLock()) {
        wuUpdateFolder_ = ForceFolderPath(app_->AppFolder, u"WUFolder"_s, true);
        if (QFileInfo(wuUpdateFolder_).isDir())
            temp = wuUpdateFolder_;
    }
    options_.Update->CheckForSelfReplacement(OwnExecutablePath());
    options_.Update->Prepare(temp, app_->UpdateURL);
}

bool TFormMain::UpdateLockHeldElsewhere()
{
    return updateLockElsewhere_ && !updateLock_.Held();
}

bool TFormMain::NewVersionAvailable()
{
    // With a lock file that cannot be used no update runs (the user has been told): none is offered.
    if (updateLockUnusable_)
        return false;
    const TSplashCancelsUpdate cancels(*options_.Update, options_.Splash);
    const TUpdateCheckOnSplash checking(options_.Splash);
    return options_.Update->NewVersionAvailable();
}

bool TFormMain::RunUpdate(bool /*immediate*/)
{
    // A run at once goes as an offered one: "version" stays until a run completes (UpdateRun.h).
    TFormMainUpdateSteps steps(*this);
    bool ends = false;
    {
        const TSplashCancelsUpdate cancels(*options_.Update, options_.Splash);
        ends = RunUpdateSequence(steps);
    }
    if (ends) // the program restarts or the start-up ends: the update step is over
        updateLock_.Release();
    return ends;
}

void TFormMain::WebUpdate1FileDownloaded(const QString& fileName)
{
    if (options_.Splash && FileDownloadAdvances(fileName, filesInUpdate_))
        options_.Splash->SubStep();
}

void TFormMain::MI_AboutClick()
{
    TFormAbout about(options_.Update, app_->AppFolder, this);
    about.LabelVersion->setText(appInfo_->GetAppVersion());
    about.LabelDBVersion->setText(app_->DataVersion);
    const int result = options_.ExecAbout ? options_.ExecAbout(about) : about.exec();
    if (result != TMsgDlgUpdate::kForce)
        return;
    // The next start runs the update at once.
    makeAnRestart_ = true;
    QString why;
    if (!WriteUserUpdate(app_->AppFolder, true, &why))
        qWarning("%s", qPrintable(why));
    close();
    if (options_.Restart)
        options_.Restart();
    else
        RequestProgramRestart(false);
}
