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
    void DeleteVersionFile() override { QFile::remove(w_.app_->AppFolder + u"version"_s); }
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
        if (!w_.updateLock_.Held()) {
            qWarning("Another instance is updating the program folder; this one runs no update.");
            return;
        }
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

void TFormMain::UnpackDataArchives()
{
    SplashStep();
    if (!updateLock_.TryTake(app_->AppFolder)) {
        // Another instance is in its update step: its archives stay for the next start.
        qWarning("Another instance is updating the program folder; the data archives stay.");
        return;
    }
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
    // Without the lock another instance is updating: its folder is left alone, and this instance
    // gets no update folder (and runs no update).
    if (appDirAccess_ && updateLock_.TryTake(app_->AppFolder)) {
        wuUpdateFolder_ = ForceFolderPath(app_->AppFolder, u"WUFolder"_s, true);
        if (QFileInfo(wuUpdateFolder_).isDir())
            temp = wuUpdateFolder_;
    }
    options_.Update->CheckForSelfReplacement(OwnExecutablePath());
    options_.Update->Prepare(temp, app_->UpdateURL);
}

bool TFormMain::NewVersionAvailable()
{
    const TSplashCancelsUpdate cancels(*options_.Update, options_.Splash);
    const TUpdateCheckOnSplash checking(options_.Splash);
    return options_.Update->NewVersionAvailable();
}

bool TFormMain::RunUpdate(bool immediate)
{
    TFormMainUpdateSteps steps(*this);
    bool ends = false;
    {
        const TSplashCancelsUpdate cancels(*options_.Update, options_.Splash);
        ends = RunUpdateSequence(steps, immediate);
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
