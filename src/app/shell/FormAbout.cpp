// The update question dialog (TMsgDlgUpdate, with its timer) and the about dialog (TFormAbout) with
// its version check.
#include "FormAbout.h"

#include "UpdateComponent.h"
#include "ProgramLogo.h"
#include "base/WKFolders.h"
#include "base/WKUpdateLock.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Each of the two buttons closes the dialog, with kForce or kSilent as the value exec() returns.
// The timer is single-shot and fires once, 10 s after it is started.
TMsgDlgUpdate::TMsgDlgUpdate(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"Update"_s);
    resize(309, 225);
    setStyleSheet(u"QDialog { background-color: white; }"_s);
    auto* column = new QVBoxLayout(this);
    auto* message = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(UpdatePicture(64));
    Image1->setFixedSize(64, 64);
    message->addWidget(Image1, 0, Qt::AlignTop);
    Label1 = new QLabel(u"New Version"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->addWidget(Label1, 1);
    column->addLayout(message, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* row = new QHBoxLayout;
    GB_Force = new QPushButton(u"aktualisieren"_s, this);
    GB_Force->setObjectName(u"GB_Force"_s);
    GB_Silent = new QPushButton(u"später"_s, this);
    GB_Silent->setObjectName(u"GB_Silent"_s);
    row->addWidget(GB_Force);
    row->addWidget(GB_Silent);
    column->addLayout(row);
    connect(GB_Force, &QPushButton::clicked, this, [this] { done(kForce); });
    connect(GB_Silent, &QPushButton::clicked, this, [this] { done(kSilent); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(10000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TMsgDlgUpdate::Timer1Timer);
}

// This re-enables the force button after StartTimer has disabled it. Stopping an expired
// single-shot timer changes nothing.
void TMsgDlgUpdate::Timer1Timer()
{
    Timer1->stop();
    GB_Force->setEnabled(true);
}

// The force button stays disabled until Timer1 fires, 10000 ms later.
void TMsgDlgUpdate::StartTimer()
{
    GB_Force->setEnabled(false);
    Timer1->start();
}

QString VersionCheckFailedText()
{
    return u"Die Version konnte nicht geprüft werden, bitte Internetverbindung prüfen"_s;
}

QString VersionCheckRefusedText()
{
    return u"Das Update konnte nicht verifiziert werden: Die Update-Datei des Servers ist nicht gültig signiert "
           u"oder fehlerhaft. Es wird nichts installiert."_s;
}

// The dialog has no window frame; the rounded Panel below stands in for one.
TFormAbout::TFormAbout(TStartUpUpdate* update, const QString& appFolder, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , myWebUpdate(update)
    , appFolder_(appFolder)
{
    setWindowTitle(u"Info"_s);
    resize(280, 200);
    // No frame of its own: a rounded panel carries the logo, the versions and the buttons.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel = new QFrame(this);
    Panel->setObjectName(u"AdvSmoothPanel1"_s);
    Panel->setStyleSheet(u"#AdvSmoothPanel1 { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                         u"stop:0 #FFFFFF, stop:1 #E8EEF4); border: 1px solid #00468C; border-radius: 10px; }"
                         u" QLabel { background: transparent; }"_s);
    outer->addWidget(Panel);
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(14, 12, 14, 12);
    Image1 = new QLabel(Panel);
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(ProgramLogo(QSize(240, 48)));
    grid->addWidget(Image1, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(u"Programm Version:"_s, Panel), 1, 0);
    LabelVersion = new QLabel(u"---"_s, Panel);
    LabelVersion->setObjectName(u"LabelVersion"_s);
    grid->addWidget(LabelVersion, 1, 1);
    grid->addWidget(new QLabel(u"Datenbank Version:"_s, Panel), 2, 0);
    LabelDBVersion = new QLabel(u"---"_s, Panel);
    LabelDBVersion->setObjectName(u"LabelDBVersion"_s);
    grid->addWidget(LabelDBVersion, 2, 1);
    AdvGlowButton1 = new QPushButton(u"Version prüfen"_s, Panel);
    AdvGlowButton1->setObjectName(u"AdvGlowButton1"_s);
    GB_OK = new QPushButton(u"Schließen"_s, Panel);
    GB_OK->setObjectName(u"GB_OK"_s);
    grid->addWidget(AdvGlowButton1, 3, 0);
    grid->addWidget(GB_OK, 3, 1);
    // Closing returns 1, which is a different value from TMsgDlgUpdate::kForce, the value returned
    // when an update is requested.
    connect(GB_OK, &QPushButton::clicked, this, [this] { done(1); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormAbout::AdvGlowButton1Click);
}

void TFormAbout::AdvGlowButton1Click()
{
    // The answer is reset so that a previous click cannot leave kForce behind.
    uAnswer_ = 0;
    TMsgDlgUpdate dialog(this);
    // While another instance is in its update step, its "WUFolder" is left alone.
    TWKUpdateLock lock;
    // The folder path is only made when the lock is taken. Otherwise folder stays empty, and the
    // deletion after the dialog is skipped.
    const QString folder = lock.TryTake(appFolder_) == TUpdateLockTake::Taken
        ? ForceFolderPath(appFolder_, u"WUFolder"_s, true)
        : QString();
    // Without an update component, the check counts as failed.
    const TUpdateCheck check = myWebUpdate ? myWebUpdate->CheckVersion() : TUpdateCheck::Failed;
    // When ExecUpdateDialog is set, it runs the dialog in place of the modal exec(), and its
    // result is taken as the answer.
    const auto exec = [this, &dialog] { return ExecUpdateDialog ? ExecUpdateDialog(dialog) : dialog.exec(); };
    if (check == TUpdateCheck::Newer) {
        dialog.Label1->setText(u"Neue Version verfügbar"_s);
        dialog.GB_Silent->setText(u"Schließen"_s);
        dialog.GB_Force->setText(u"Update durchführen"_s);
        uAnswer_ = exec();
    } else {
        // Up to date, or the check failed: a single button that only closes the question.
        dialog.Label1->setText(check == TUpdateCheck::Current ? u"Programm ist auf dem neuesten Stand"_s
                : check == TUpdateCheck::Refused                ? VersionCheckRefusedText()
                                                                 : VersionCheckFailedText());
        dialog.GB_Silent->hide();
        dialog.GB_Force->setText(u"Schließen"_s);
        // Here the answer is thrown away and uAnswer_ stays 0, so the about dialog stays open.
        exec();
    }
    // The folder is deleted only after the question has closed, only if this instance took the
    // lock, and only if the folder exists. The lock is released when the function returns, after
    // the deletion.
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        DeleteFolder(folder);
    // The about dialog closes with kForce, so whoever opened it sees that an update was requested.
    if (uAnswer_ == TMsgDlgUpdate::kForce)
        done(TMsgDlgUpdate::kForce);
}
