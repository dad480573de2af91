#pragma once
// The main window: header with the home and print buttons, the menu, the page control with the
// category page and the fan page, and the version label. Its creation runs the whole start-up
// (StartUp.h) and its close the shut-down; it owns the shared application data, the catalogue
// holder, the text-database connections and the language objects' lifetime.

#include "AppData.h"
#include "StartUp.h"
#include "UpdateComponent.h"
#include "base/WKUpdateLock.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QTreeWidget;
class TCategoryTilesPage;
class TFanSelectionPanel;
class TFormViewer;
class QLabel;
class QStackedWidget;
class QToolButton;
class TFanListItem;
class TWKADOCom;
class TWKAppInfo;
class TWKFolderAccess;

/// The notice when "DBConn.cfg" is missing from the program folder: which file, where, and what does
/// not work without it.
QString ConnectionConfigMissingText(const QString& appFolder);
/// The notice when "DBConn.cfg" exists but cannot be read (germanDetail: why, in German).
QString ConnectionConfigUnreadableText(const QString& appFolder, const QString& germanDetail);

/// The messages and questions of the start-up, behind an interface so that tests need no dialog.
class TAppDialogs {
public:
    virtual ~TAppDialogs() = default;
    virtual void Warning(QWidget* parent, const QString& text) = 0;
    virtual void Error(QWidget* parent, const QString& text) = 0;
    /// Asks whether to install a newer version; kUpdateDialogAccept means yes.
    virtual int AskUpdate(QWidget* parent) = 0;
};

/// The splash's progress as the start-up drives it.
class TSplashProgress {
public:
    virtual ~TSplashProgress() = default;
    virtual void SetSteps(int steps) = 0;
    virtual void Step() = 0;
    /// The second progress (files of an update run).
    virtual void SetSubSteps(int /*steps*/) {}
    virtual void SubStep() {}
    /// True once the user asked to cancel the update run (the splash's "Abbrechen").
    virtual bool UpdateCancelRequested() { return false; }
    /// The check for a newer version begins (true) or ends (false); while it runs the splash names
    /// it and offers "Abbrechen".
    virtual void ShowUpdateCheck(bool /*running*/) {}
};

class TFormAbout;

struct TFormMainOptions {
    /// Program folder with trailing "/"; empty: the folder of the executable.
    QString AppFolder;
    /// Write-access checks (null: the real ones).
    const TWKFolderAccess* FolderAccess = nullptr;
    /// Messages (null: message boxes).
    TAppDialogs* Dialogs = nullptr;
    TSplashProgress* Splash = nullptr;
    /// Update server (null: none).
    TStartUpUpdate* Update = nullptr;
    /// Running instances of the program (null: counted from the process list).
    std::function<int()> AppCount;
    /// Shows the about dialog and returns its result (null: modal).
    std::function<int(TFormAbout&)> ExecAbout;
    /// Starts the program again once the window has closed (null: the program's own restart).
    std::function<void()> Restart;
};

class TFormMain : public QMainWindow, private TStartUpServices {
    Q_OBJECT
    friend class TFormMainUpdateSteps;

public:
    explicit TFormMain(TFormMainOptions options = {}, QWidget* parent = nullptr);
    ~TFormMain() override;

    /// Runs the start-up; the window shows what was loaded whatever the outcome.
    void FormCreate();
    const TStartUpOutcome& StartUpOutcome() const { return outcome_; }
    TAppData& AppData() { return *app_; }

    /// Sets the sound unit texts for the sound unit setting and passes the units to the viewer.
    void UpdateUnits(bool SetOP) override;
    /// The print button's state; its picture follows ("print.png" or "print_disable.png").
    void EnablePrint(bool Value);
    bool PrintEnabled() const;

    /// Name of a header picture in its enabled or disabled form: the first ".png" (any letter case)
    /// becomes "_disable.png" when disabled.
    static QString PanelPictureName(const QString& fileName, bool enabled);

    // Pages of the page control.
    QWidget* SelectionPage() const { return selectionPage_; }
    QWidget* FanViewerPage() const { return fanPage_; }
    QWidget* CurrentPage() const;
    /// Whether a viewer exists: every command that needs one is disabled until then.
    bool HasViewer() const { return viewer_ != nullptr; }
    TFormViewer* FanViewer() const { return viewer_; }
    /// The category tiles, and the fan page's filters, type tree, fan tree and quick information.
    TCategoryTilesPage* CategoryTiles() const { return tilesPage_; }
    TFanSelectionPanel* FanSelection() const { return fanPanel_; }
    QTreeWidget* FanTree() const;
    /// Selects a fan entry in the viewer and shows the fan page (nothing without a viewer).
    void SelectFan(TFanListItem* fan);
    /// A tile's click: the series of the category code gets its filter and is selected in the type
    /// tree; the fan page shows in every case.
    void CategoryClicked(const QString& code);
    QAction* SettingsAction() const { return settingsAction_; }
    /// The notice line below the header (hidden while there is nothing to say; its button
    /// "NoticeClose" hides it).
    QLabel* NoticeLabel() const { return noticeLabel_; }
    /// Shows text in the notice line (a second notice goes below the first).
    void ShowNotice(const QString& text);
    QLabel* VersionLabel() const { return versionLabel_; }
    /// The about dialog (menu "?"): answer 4 asks for the update at the next start and closes.
    void MI_AboutClick();
    /// One file of the update run has arrived.
    void WebUpdate1FileDownloaded(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Window.
    void buildWindow();
    void setPanelPicture(QToolButton* button, const QString& fileName, bool enabled);
    void homePageClick();
    void printClick();
    void settingsClick();
    void aboutClick();
    /// Takes the program folder's update lock (WKUpdateLock.h); true when held. A lock file that
    /// cannot be used is reported to the user once a start.
    bool TakeUpdateLock();

    // Start-up steps (StartUp.h).
    QString AppFolder() const override { return app_->AppFolder; }
    bool ProgramFolderWritable() override;
    void HideDataFolders() override;
    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowException(const QString& text) override;
    void SplashSetSteps(int steps) override;
    void SplashStep() override;
    void InitDefaults() override;
    void ReadUpdateInfo(bool& userUpdate) override;
    void UnpackDataArchives() override;
    void ReadConnectionConfig() override;
    void CreateCatalogueHolder() override;
    bool DataFileExists(const QString& name) override;
    void PrepareWebUpdate() override;
    bool RunUpdate(bool immediate) override;
    bool NewVersionAvailable() override;
    bool ForceUpdate() override;
    int AppCount() override;
    bool UpdateLockHeldElsewhere() override;
    int AskUpdate() override;
    void InitDataFolders() override;
    void LoadLanguageObjects() override;
    void ReadDataVersion() override;
    void DeleteUpdateFolder() override;
    void ConnectTextDatabases() override;
    void LoadFanList() override;
    void FillCategoryTiles() override;
    void ReadSettingsFile() override;
    void CreateFanViewer() override;
    void LoadTypeList() override;
    void CleanUpFiles() override;
    void MoveOldConfig() override;
    void ResetUpdateAttempts() override;
    void CheckForSelfReplacement() override;
    void DeleteObsoleteFiles() override;
    void WriteSettingsFile() override;
    void DisconnectTextDatabases() override;

    TFormMainOptions options_;
    std::unique_ptr<TAppData> app_;
    std::unique_ptr<TWKAppInfo> appInfo_;
    std::unique_ptr<TAppDialogs> ownDialogs_;
    std::unique_ptr<TStartUpUpdate> ownUpdate_;
    std::unique_ptr<TWKADOCom> kesvanCom_;
    std::unique_ptr<TWKADOCom> txtSDesc_, txtTender_, txtBS_;
    bool dbConnected_ = false;
    TStartUpOutcome outcome_;
    bool closed_ = false;
    bool settingsUnreadable_ = false;
    int updateID_ = 0;
    QString wuUpdateFolder_;
    // Held from unpacking the data archives to the end of the update step; without it this
    // instance leaves "WUFolder" and the archives alone and runs no update (WKUpdateLock.h).
    TWKUpdateLock updateLock_;
    // The lock file cannot be used (reported once at this start): no update is offered or run.
    bool updateLockUnusable_ = false;
    // The last attempt to take the lock found another holder (an instance of another user, or of
    // another machine on a shared program folder, that the instance count does not see).
    bool updateLockElsewhere_ = false;
    bool appDirAccess_ = false;
    int filesInUpdate_ = 0;
    bool makeAnRestart_ = false;

    // Widgets.
    QToolButton* homeButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* selectionPage_ = nullptr;
    QWidget* fanPage_ = nullptr;
    QWidget* viewerHost_ = nullptr;
    QLabel* viewerPlaceholder_ = nullptr;
    TCategoryTilesPage* tilesPage_ = nullptr;
    TFanSelectionPanel* fanPanel_ = nullptr;
    TFormViewer* viewer_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QWidget* noticeFrame_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* printAction_ = nullptr;
};
