// The start-up and close steps of the main window (the order is app/StartUp.cpp's).

#include "FormMain.h"

#include "CategoryTiles.h"
#include "FanSelectionPanel.h"
#include "FormViewer.h"
#include "SoundUnits.h"
#include "UserMessages.h"
#include "ViewerAssembly.h"

#include "base/WKADOCom.h"
#include "base/WKAppInfo.h"
#include "base/WKFileAccess.h"
#include "base/WKFolders.h"
#include "base/WKInputBlock.h"
#include "base/WKLanguage.h"
#include "base/WKZip.h"
#include "base/widgets/WKWaitCursor.h"
#include "fancomp/Accessories.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"
#include "platform/core/SafeFile.h"
#include "texts/TextModules.h"
#include "texts/TextTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Wraps the text in a TUserError so that a start-up step can stop with a message meant for the
// user; it never returns, so a caller needs no value after it.
[[noreturn]] void fail(const QString& text)
{
    throw TUserError(text);
}

} // namespace

// Uses the folder access injected through options_ when there is one, otherwise a system access
// object that lives for the whole call. Both the generic write right and the folder write test
// must pass. The result is kept in appDirAccess_, which PrepareWebUpdate and the update run read
// later, so this step has to come before them.
bool TFormMain::ProgramFolderWritable()
{
    const TWKSystemFolderAccess system;
    const TWKFolderAccess& access = options_.FolderAccess ? *options_.FolderAccess : system;
    appDirAccess_ = access.HasFileAccess(kGenericWrite, app_->AppFolder) && access.CanWriteToFolder(app_->AppFolder);
    return appDirAccess_;
}

// DataFolder is always derived from the program folder ("Source" below AppFolder), so any earlier
// value is replaced.
void TFormMain::HideDataFolders()
{
    app_->DataFolder = ForceFolderPath(app_->AppFolder, u"Source"_s, false);
    // The result of ForceFolderPath is checked again: "res" is handled only when the data folder
    // really is a directory.
    if (QFileInfo(app_->DataFolder).isDir())
        ForceFolderPath(app_->DataFolder, u"res"_s, false);
    // What saves that never ended left beside the configuration files and the catalogues (a
    // catalogue's is as large as the catalogue).
    fs::removeStaleSaveFiles(app_->AppFolder);
    // Stale save files of the data folder are searched only when the folder exists; those of the
    // program folder are always searched.
    if (QFileInfo(app_->DataFolder).isDir())
        fs::removeStaleSaveFiles(app_->DataFolder);
}

void TFormMain::ShowWarning(const QString& text)
{
    options_.Dialogs->Warning(this, text);
}

void TFormMain::ShowError(const QString& text)
{
    options_.Dialogs->Error(this, text);
}

// Exceptions go through the same error dialog as ShowError.
void TFormMain::ShowException(const QString& text)
{
    options_.Dialogs->Error(this, text);
}

// Without a splash both splash calls do nothing, so the start-up runs the same with or without
// one.
void TFormMain::SplashSetSteps(int steps)
{
    if (options_.Splash)
        options_.Splash->SetSteps(steps);
}

void TFormMain::SplashStep()
{
    if (options_.Splash)
        options_.Splash->Step();
}

void TFormMain::InitDefaults()
{
    SplashStep();
    // Input the program blocks around long selections is dropped from here on.
    InstallInputBlock();
    BlockMouseInput = false;
    BlockKeyInput = false;
    // The release code is read later by FillCategoryTiles to choose the category tiles.
    app_->ReleaseCode = u"TAR"_s;
    app_->DBProvider = QString::fromLatin1(kDefaultDBProvider);
    app_->LanguageID = kProgramLanguage;
    // The connection flag, the update ID and the update folder start cleared; while
    // wuUpdateFolder_ is empty, DeleteUpdateFolder deletes nothing.
    dbConnected_ = false;
    updateID_ = 0;
    wuUpdateFolder_.clear();
}

// kesvanCom_ is the catalogue description that later steps copy (LoadLanguageObjects, LoadFanList,
// CreateFanViewer, ReadDataVersion). It must therefore be built after DataFolder and DBProvider
// are set and before those steps. It is opened for reading only.
void TFormMain::CreateCatalogueHolder()
{
    kesvanCom_ = std::make_unique<TWKADOCom>();
    kesvanCom_->setProvider(app_->DBProvider);
    kesvanCom_->setSource(app_->DataFolder);
    kesvanCom_->setCatalog(u"KFX.mdb"_s);
    kesvanCom_->setMode(dbmRead);
    kesvanCom_->setPassword(app_->CatalogPassword);
}

bool TFormMain::DataFileExists(const QString& name)
{
    // The name is appended as it stands, with no separator added. This matches the way the folders
    // here are joined (ResFolder + "pics/"), so DataFolder has to end in a separator.
    return QFileInfo::exists(app_->DataFolder + name);
}

bool TFormMain::ForceUpdate()
{
    return options_.Update->ForceUpdate();
}

int TFormMain::AppCount()
{
    // An injected counter takes precedence over the count that appInfo_ reports.
    return options_.AppCount ? options_.AppCount() : appInfo_->GetAppCount();
}

int TFormMain::AskUpdate()
{
    return options_.Dialogs->AskUpdate(this);
}

void TFormMain::InitDataFolders()
{
    SplashStep();
    TAppData& a = *app_;
    a.ResFolder = ForceFolderPath(a.DataFolder, u"res"_s, false);
    // The tree is res and Data below DataFolder, with Drawing and WD below Data.
    a.DownloadFolder = ForceFolderPath(a.DataFolder, u"Data"_s, false);
    a.DrawingFolder = ForceFolderPath(a.DownloadFolder, u"Drawing"_s, false);
    a.WiringFolder = ForceFolderPath(a.DownloadFolder, u"WD"_s, false);
    // PicsFolder is only joined here, not forced; its subfolders are forced after the archive has
    // been unpacked into ResFolder.
    a.PicsFolder = a.ResFolder + u"pics/"_s;
    const QString archive = a.ResFolder + u"resp.dat"_s;
    if (QFileInfo::exists(archive)) {
        // The pictures are unpacked at every start (the close deletes them). A damaged archive
        // leaves the program without category and accessory pictures, nothing worse.
        QString why;
        // A negative result means the unpacking failed. The reason is only logged and the start
        // goes on.
        if (UnzipAllFiles(archive, a.ResFolder, a.ArchivePassword, &why) < 0)
            qWarning("The picture archive %s cannot be unpacked: %s", qPrintable(archive), qPrintable(why));
    }
    a.PrintPicFolder = ForceFolderPath(a.PicsFolder, u"300er"_s, false);
    a.TilePicFolder = ForceFolderPath(a.PicsFolder, u"80er"_s, false);
    a.AccFolder = ForceFolderPath(a.PicsFolder, u"ACC"_s, false);
    AccPicFolder = a.AccFolder;
    // The header pictures live in the resource folder, known only now.
    setPanelPicture(homeButton_, u"home.png"_s, true);
    EnablePrint(false);
}

void TFormMain::LoadLanguageObjects()
{
    SplashStep();
    // Copies provider, source, catalogue and password from kesvanCom_, so CreateCatalogueHolder
    // must have run first.
    const auto configure = [this](auto& target) {
        target.setProvider(app_->DBProvider);
        target.setSource(kesvanCom_->Source());
        target.setCatalog(kesvanCom_->Catalog());
        target.setPassword(kesvanCom_->Password());
    };
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    configure(*GlobalLanguages);
    // A language list that cannot be read is only logged; the start continues with whatever the
    // list holds.
    if (!GlobalLanguages->LoadFromDB())
        qWarning("The list of languages cannot be read from %s", qPrintable(kesvanCom_->Catalog()));
    GlobalLanguage = std::make_unique<TWKLanguage>();
    configure(*GlobalLanguage);
    // The fallbacks are set while no language is loaded: texts come from the program language.
    GlobalLanguage->SetFallBack1(kProgramLanguage);
    GlobalLanguage->SetFallBack2(kProgramLanguage);
    // LoadLanguages runs twice, first with the catalogue copied from kesvanCom_ and then with
    // LangStr.mdb.
    GlobalLanguage->LoadLanguages();
    GlobalLanguage->setCatalog(u"LangStr.mdb"_s);
    GlobalLanguage->LoadLanguages();
    GlobalLanguage->SetLangID(kProgramLanguage);
}

void TFormMain::ReadDataVersion()
{
    // The current table is saved and restored at the end, so a caller that set a table on
    // kesvanCom_ finds it unchanged.
    const QString table = kesvanCom_->Table();
    kesvanCom_->setTable(u"Version"_s);
    // Both values are cleared first, so a GetInfo that reads nothing leaves them empty instead of
    // keeping older values.
    app_->DataDate.clear();
    app_->DataVersion.clear();
    kesvanCom_->GetInfo(app_->DataVersion, app_->DataDate, u"Version"_s, u"Datum"_s);
    kesvanCom_->setTable(table);
}

void TFormMain::DeleteUpdateFolder()
{
    // The folder is deleted only while this instance holds the update lock, so an update folder
    // that another instance is using is left alone.
    if (updateLock_.Held() && !wuUpdateFolder_.isEmpty() && QFileInfo::exists(wuUpdateFolder_))
        DeleteFolder(wuUpdateFolder_);
    updateLock_.Release(); // the end of the update step
}

void TFormMain::ConnectTextDatabases()
{
    // Each entry pairs a member holder with its database file, so the loop below opens all three
    // in the same way.
    const struct {
        std::unique_ptr<TWKADOCom>* holder;
        const char16_t* file;
    } databases[] = {{&txtSDesc_, u"TxtSDesc.mdb"}, {&txtTender_, u"TxtTender.mdb"}, {&txtBS_, u"TxtBS.mdb"}};
    for (const auto& db : databases) {
        auto com = std::make_unique<TWKADOCom>();
        com->setProvider(app_->DBProvider);
        com->setSource(app_->DataFolder);
        com->setCatalog(QString::fromUtf16(db.file));
        com->setMode(dbmRead);
        com->setPassword(app_->CatalogPassword);
        // The first database that fails throws. The ones opened before it stay stored and
        // connected, and the failing connection is dropped with its unique_ptr. dbConnected_ is
        // set only after all three have opened.
        if (!com->StartConn())
            fail(u"Die Textdatenbank \"%1\" kann nicht geöffnet werden."_s.arg(app_->DataFolder + com->Catalog()));
        *db.holder = std::move(com);
    }
    dbConnected_ = true;
    fanPanel_->SetShortTextConnection(txtSDesc_->ADOConnection());
    fanPanel_->SetTextModules(textModulesFromConnection(txtBS_->ADOConnection()));
}

void TFormMain::DisconnectTextDatabases()
{
    // The panel lets go of the connections before they are stopped. Holders that were never
    // filled, for example after a failed connect, are skipped, and the filled holders stay
    // allocated.
    fanPanel_->SetShortTextConnection(nullptr);
    fanPanel_->SetTextModules({});
    for (auto* holder : {&txtSDesc_, &txtTender_, &txtBS_})
        if (*holder)
            (*holder)->StopConn(dcsNew);
    dbConnected_ = false;
}

void TFormMain::LoadFanList()
{
    // The list is built locally and moved into app_ only after it loaded, so a failing load (fail
    // throws) leaves the previous list in place.
    auto list = std::make_unique<TListOfFans>();
    list->SetProvider(app_->DBProvider);
    list->SetSource(kesvanCom_->Source());
    list->SetCatalog(kesvanCom_->Catalog());
    list->SetDBMode(dbmRead);
    list->SetDBPW(kesvanCom_->Password());
    if (!list->LoadFanList())
        fail(UserMessage(u"Die Ventilatorliste kann nicht geladen werden."_s, list->LastError()));
    list->SelectAll();
    app_->ListOfFans = std::move(list);
}

void TFormMain::FillCategoryTiles()
{
    // Without a fan list no tiles are filled, but the version label is set either way. With an
    // empty DataVersion, for example, it reads the program version followed by " / ".
    if (app_->ListOfFans)
        tilesPage_->Fill(CollectCategoryTiles(*app_->ListOfFans, app_->ReleaseCode, app_->TilePicFolder));
    // The version label: program version and data version.
    versionLabel_->setText(appInfo_->GetAppVersion() + u" / "_s + app_->DataVersion);
}

void TFormMain::CreateFanViewer()
{
    EnablePrint(false);
    // A text database that is not connected reaches the viewer as a null connection.
    viewer_ = AssembleFanViewer(*app_,
                                TViewerCatalogue{app_->DBProvider, kesvanCom_->Source(), kesvanCom_->Catalog(),
                                                 kesvanCom_->Password()},
                                txtTender_ ? txtTender_->ADOConnection() : nullptr,
                                txtBS_ ? txtBS_->ADOConnection() : nullptr, viewerHost_, this);
    // txtSDesc_ and app_->LanguageID are read at each call, so the text follows a language chosen
    // later.
    viewer_->ShortDescriptionText = [this](const QString& key) {
        return txtSDesc_ ? ReadShortDescription(txtSDesc_->ADOConnection(), key, app_->LanguageID) : QString();
    };
    viewer_->TextModules = textModulesFromConnection(txtBS_ ? txtBS_->ADOConnection() : nullptr);
    viewerHost_->layout()->addWidget(viewer_);
    viewerPlaceholder_->hide();
    // The last duty of the settings file, as the user left it.
    // (plain number texts with the decimal separator in force, no thousand separators, so that
    // the viewer reads back the same numbers)
    viewer_->EditAirflow()->setText(fs::floatToStr(app_->Settings.OPAirflow));
    viewer_->EditPressure()->setText(fs::floatToStr(app_->Settings.OPPressure));
    // The operating-point entry is reset only after both texts are set.
    viewer_->ResetOPEntry();
}

void TFormMain::LoadTypeList()
{
    fanPanel_->LoadTypeList(nullptr);
}

void TFormMain::UpdateUnits(bool SetOP)
{
    TAppData& a = *app_;
    // The unit texts are always renewed, even when no viewer exists yet; only the viewer's own
    // work below depends on it.
    const TUnitTexts texts = ::UpdateUnits(a.Settings.NoiseUnitSystem);
    a.SoundPowerSymbol = texts.SoundPowerSymbol;
    a.SoundPowerSymbolHTML = texts.SoundPowerSymbolHTML;
    a.SoundUnitText = texts.SoundUnitText;
    if (!viewer_)
        return;
    const TWKWaitCursor wait;
    viewer_->SetUnit();
    // The operating point is applied again only when the caller asks for it and the viewer reports
    // Arretiert.
    if (SetOP && viewer_->Arretiert())
        viewer_->SetOPPoint();
}

void TFormMain::CleanUpFiles()
{
    try {
        // Only a folder the start-up set: an empty path deletes nothing.
        if (!app_->PicsFolder.isEmpty())
            DeleteFolder(app_->PicsFolder);
        const QString old = QCoreApplication::applicationDirPath() + u"/KFX.OLDexe"_s;
        if (QFileInfo::exists(old))
            QFile::remove(old);
    } catch (...) {
        // The clean-up never keeps the window from closing.
    }
}

void TFormMain::CheckForSelfReplacement()
{
    options_.Update->CheckForSelfReplacement(QCoreApplication::applicationFilePath());
}

void TFormMain::DeleteObsoleteFiles()
{
    // With an empty DataFolder the bare file name would resolve against the working directory, so
    // nothing is removed then. isFile keeps a folder of that name from being touched.
    for (const char16_t* name : {u"KesvanBB.dll", u"KesvanDB.mdb"}) {
        const QString path = app_->DataFolder + QString::fromUtf16(name);
        if (!app_->DataFolder.isEmpty() && QFileInfo(path).isFile())
            QFile::remove(path);
    }
}
