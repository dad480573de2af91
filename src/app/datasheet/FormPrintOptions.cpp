// TFormPrintOptions: the print-options dialog's controls, the 100-character comment limit, and
// copying the values from and back to the project data.
#include "FormPrintOptions.h"

#include "AppData.h"
#include "base/widgets/WKInputValidators.h"
#include "base/widgets/WKLabel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormPrintOptions::TFormPrintOptions(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"FormPrintOptions"_s);
    setWindowTitle(u"Print Options"_s);
    // The vertical heading on a dark band at the left, read from bottom to top.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* heading1 = new TWKLabel(this);
    heading1->setObjectName(u"WKLabel1"_s);
    heading1->SetAutoSize(false);
    heading1->SetTextDirection(tdCounterClockwise);
    heading1->SetAlignment(Qt::AlignHCenter);
    heading1->SetLayout(tlCenter);
    heading1->SetTextAlignment(Qt::AlignHCenter);
    QFont bold(u"Segoe UI"_s);
    bold.setBold(true);
    bold.setPointSize(11);
    heading1->setFont(bold);
    heading1->SetCaption(u"P r o j e k t d a t e n"_s);
    heading1->SetColor(QColor(0x30, 0x33, 0x34));
    heading1->SetTransparent(false);
    QPalette band = heading1->palette();
    band.setColor(QPalette::WindowText, Qt::white);
    heading1->setPalette(band);
    heading1->setFixedWidth(34);
    outer->addWidget(heading1);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(11, 11, 11, 11);
    outer->addLayout(top, 1);
    auto* heading = new QLabel(u"Datenblatt drucken"_s, this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    top->addWidget(heading);

    auto* form = new QFormLayout;
    editProjekt_ = new QLineEdit(this);
    editProjekt_->setObjectName(u"Edit_Projekt"_s);
    editProjektNr_ = new QLineEdit(this);
    editProjektNr_->setObjectName(u"Edit_ProjektNr"_s);
    memoComments_ = new QPlainTextEdit(this);
    memoComments_->setObjectName(u"Memo_Comments"_s);
    memoComments_->setFixedHeight(80);
    memoComments_->setTabChangesFocus(true);
    // The project name and number print in every page header: they hold one line, and no
    // character that a page shows as an empty box, whether typed or pasted.
    editProjekt_->setValidator(new TWKSingleLineValidator(editProjekt_));
    editProjektNr_->setValidator(new TWKSingleLineValidator(editProjektNr_));
    form->addRow(u"Projekt:"_s, editProjekt_);
    form->addRow(u"Projekt-Nr.:"_s, editProjektNr_);
    form->addRow(u"Bemerkung:"_s, memoComments_);
    top->addLayout(form);
    // The comment takes at most kProjectCommentMax characters: input beyond that is refused
    // (typed or pasted anywhere in the text), the comment itself is never cut. Characters a page
    // shows as empty boxes are dropped as they go in.
    LimitPlainTextInput(memoComments_, kProjectCommentMax);

    chSchaltbild_ = new QCheckBox(u"Schaltbild"_s, this);
    chSchaltbild_->setObjectName(u"ChBox_Schaltbild"_s);
    chZeichnung_ = new QCheckBox(u"Zeichnung"_s, this);
    chZeichnung_->setObjectName(u"ChBox_Zeichnung"_s);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chSchaltbild_);
    checks->addWidget(chZeichnung_);
    checks->addStretch(1);
    top->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(u"Drucken"_s, this);
    ok_->setObjectName(u"GB_OK"_s);
    ok_->setDefault(true);
    cancel_ = new QPushButton(u"Abbrechen"_s, this);
    cancel_->setObjectName(u"GB_Cancel"_s);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    top->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, height());
}

void TFormPrintOptions::Load(const TProjectData& Data)
{
    editProjekt_->setText(Data.Name);
    editProjektNr_->setText(Data.No);
    memoComments_->setPlainText(Data.Comment.left(kProjectCommentMax));
    chSchaltbild_->setChecked(Data.PrintSB);
    chZeichnung_->setChecked(Data.PrintDrawing);
}

void TFormPrintOptions::Store(TProjectData& Data) const
{
    Data.Name = editProjekt_->text();
    Data.No = editProjektNr_->text();
    Data.Comment = memoComments_->toPlainText();
    Data.PrintSB = chSchaltbild_->isChecked();
    Data.PrintDrawing = chZeichnung_->isChecked();
}
