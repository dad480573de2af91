// The main window's configuration steps: "DBConn.cfg", "Zorvex.cfg" and "Zorvex.ini".

#include "FormMain.h"

#include "ConfigFiles.h"
#include "FanSelectionPanel.h"
#include "FormViewer.h"
#include "UserMessages.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString ConnectionConfigMissingText(const QString& appFolder)
{
    return u"Die Datei „DBConn.cfg“ fehlt im Programmordner %1.\nOhne sie fehlen die Kennwörter und "
           u"Serveradressen: Kacheln und Schnellinfo zeigen keine Bilder, ein kennwortgeschützter Katalog lässt "
           u"sich nicht öffnen, und Zeichnungen, Dokumente und Updates werden nicht vom Server geladen."_s.arg(appFolder);
}

QString ConnectionConfigUnreadableText(const QString& appFolder, const QString& germanDetail)
{
    return u"Die Datei „DBConn.cfg“ im Programmordner %1 kann nicht gelesen werden (%2)\nOhne sie fehlen die "
           u"Kennwörter und Serveradressen: Kacheln und Schnellinfo zeigen keine Bilder, ein kennwortgeschützter "
           u"Katalog lässt sich nicht öffnen, und Zeichnungen, Dokumente und Updates werden nicht vom Server "
           u"geladen."_s.arg(appFolder, germanDetail);
}

void TFormMain::ReadUpdateInfo(bool& userUpdate)
{
    TUpdateInfo info;
    QString why;
    if (!::ReadUpdateInfo(app_->AppFolder, info, &why))
        qWarning("%s", qPrintable(why));
    updateID_ = info.UpdateID;
    userUpdate = info.UserUpdate;
}

void TFormMain::ReadConnectionConfig()
{
    TConnectionConfig config;
    QString why;
    if (!::ReadConnectionConfig(app_->AppFolder, config, &why))
        ShowNotice(ConnectionConfigUnreadableText(app_->AppFolder, GermanDetail(why)));
    else if (!QFileInfo::exists(app_->AppFolder + QString::fromLatin1(kConnectionFileName)))
        ShowNotice(ConnectionConfigMissingText(app_->AppFolder));
    app_->DBProvider = config.Provider;
    app_->CatalogPassword = config.CatalogPassword;
    app_->ArchivePassword = config.ArchivePassword;
    app_->DownloadURL = config.DownloadURL;
    app_->UpdateURL = config.UpdateURL;
}

void TFormMain::ReadSettingsFile()
{
    QString why;
    settingsUnreadable_ = ::ReadSettingsFile(app_->AppFolder, app_->Settings, &why) == TSettingsRead::Failed;
    if (settingsUnreadable_)
        ShowWarning(u"Die Einstellungen können nicht gelesen werden; es gelten die Voreinstellungen, und die Datei "
                    u"wird beim Beenden nicht überschrieben.\n%1"_s.arg(GermanDetail(why)));
    fanPanel_->SetFilter(app_->Settings.Filter);
}

void TFormMain::WriteSettingsFile()
{
    // A settings file that could not be read is never replaced by the defaults.
    if (settingsUnreadable_)
        return;
    app_->Settings.Filter = fanPanel_->Filter();
    // The duty the user worked on last comes back at the next start: one still waiting for its
    // computation is read now, and while none has been read since the start the duty read from
    // the file at start stays (the component would give 0/0).
    if (viewer_) {
        if (viewer_->OPTimer().Active())
            viewer_->CalcOP();
        if (viewer_->OPEntered()) {
            app_->Settings.OPAirflow = viewer_->OPVol();
            app_->Settings.OPPressure = viewer_->OPdp();
        }
    }
    QString why;
    if (!::WriteSettingsFile(app_->AppFolder, app_->Settings, &why))
        options_.Dialogs->Error(this, UserMessage(u"Die Einstellungen konnten nicht gespeichert werden."_s, why));
}

void TFormMain::MoveOldConfig()
{
    RenameNoReplace(app_->AppFolder + QString::fromLatin1(kOldUpdateInfoFileName),
                    app_->AppFolder + QString::fromLatin1(kUpdateInfoFileName));
}

void TFormMain::ResetUpdateAttempts()
{
    QString why;
    if (!WriteUpdateID(app_->AppFolder, 0, &why))
        qWarning("%s", qPrintable(why));
}
