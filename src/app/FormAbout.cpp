// The update question dialog (TMsgDlgUpdate, with its timer) and the about dialog (TFormAbout) with
// its version check.
#include "app/FormAbout.h"

#include "app/FormMain.h"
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

// The buttons end exec with kForce or kSilent, which is the value the caller reads.
TMsgDlgUpdate::TMsgDlgUpdate(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"Update"_s);
    resize(309, 225);
    setStyleSheet(u"QDialog { background-color: white; }"_s);
    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel(u"New Version"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    column->addWidget(Label1, 1);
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
    // A 10-second single shot. StartTimer uses it to keep the update button disabled until the
    // time is over.
    Timer1->setInterval(10000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TMsgDlgUpdate::Timer1Timer);
}

void TMsgDlgUpdate::Timer1Timer()
{
    Timer1->stop();
    GB_Force->setEnabled(true);
}

void TMsgDlgUpdate::StartTimer()
{
    GB_Force->setEnabled(false);
    Timer1->start();
}

QString VersionCheckFailedText()
{
    return u"Die Version konnte nicht geprüft werden, bitte Internetverbindung prüfen"_s;
}

// myWebUpdate may be null. The version check then counts as failed.
TFormAbout::TFormAbout(TStartUpUpdate* update, const QString& appFolder, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , myWebUpdate(update)
    , appFolder_(appFolder)
{
    setWindowTitle(u"Info"_s);
    resize(280, 200);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Programm Version:"_s, this), 0, 0);
    LabelVersion = new QLabel(u"---"_s, this);
    LabelVersion->setObjectName(u"LabelVersion"_s);
    grid->addWidget(LabelVersion, 0, 1);
    grid->addWidget(new QLabel(u"Datenbank Version:"_s, this), 1, 0);
    LabelDBVersion = new QLabel(u"---"_s, this);
    LabelDBVersion->setObjectName(u"LabelDBVersion"_s);
    grid->addWidget(LabelDBVersion, 1, 1);
    AdvGlowButton1 = new QPushButton(u"Version prüfen"_s, this);
    AdvGlowButton1->setObjectName(u"AdvGlowButton1"_s);
    GB_OK = new QPushButton(u"Schließen"_s, this);
    GB_OK->setObjectName(u"GB_OK"_s);
    grid->addWidget(AdvGlowButton1, 2, 0);
    grid->addWidget(GB_OK, 2, 1);
    // The close button ends the about dialog with 1.
    connect(GB_OK, &QPushButton::clicked, this, [this] { done(1); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormAbout::AdvGlowButton1Click);
}

void TFormAbout::AdvGlowButton1Click()
{
    // Reset so that the answer from an earlier click cannot end the dialog below.
    uAnswer_ = 0;
    TMsgDlgUpdate dialog(this);
    // While another instance is in its update step, its "WUFolder" is left alone.
    TWKUpdateLock lock;
    // The folder path is only taken while this instance holds the lock. Otherwise folder stays
    // empty and the deletion at the end is skipped.
    const QString folder = lock.TryTake(appFolder_) ? ForceFolderPath(appFolder_, u"WUFolder"_s, true) : QString();
    const TUpdateCheck check = myWebUpdate ? myWebUpdate->CheckVersion() : TUpdateCheck::Failed;
    // When ExecUpdateDialog is set, it runs the question in place of the modal exec. Tests can
    // answer the dialog this way.
    const auto exec = [this, &dialog] { return ExecUpdateDialog ? ExecUpdateDialog(dialog) : dialog.exec(); };
    if (check == TUpdateCheck::Newer) {
        dialog.Label1->setText(u"Neue Version verfügbar"_s);
        dialog.GB_Silent->setText(u"Schließen"_s);
        dialog.GB_Force->setText(u"Update durchführen"_s);
        // The answer is kForce only when "Update durchführen" was pressed.
        uAnswer_ = exec();
    } else {
        // Up to date, or the check failed: a single button that only closes the question.
        dialog.Label1->setText(
            check == TUpdateCheck::Current ? u"Programm ist auf dem neuesten Stand"_s : VersionCheckFailedText());
        // Only GB_Force is left. Its result is thrown away, so uAnswer_ stays 0 and the about
        // dialog stays open.
        dialog.GB_Silent->hide();
        dialog.GB_Force->setText(u"Schließen"_s);
        exec();
    }
    // The folder is removed once the question has closed, whatever was answered.
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        DeleteFolder(folder);
    // Only a confirmed update closes the about dialog, and it passes kForce on to whoever opened
    // it.
    if (uAnswer_ == TMsgDlgUpdate::kForce)
        done(TMsgDlgUpdate::kForce);
}
