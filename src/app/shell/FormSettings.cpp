// TFormSettings: the settings dialog's pages and their buttons, the address and unit fields, the
// check of the typed air density, and the edited settings handed back.
#include "FormSettings.h"

#include "base/WKNumbers.h"
#include "base/widgets/WKInputValidators.h"
#include "base/widgets/WKRedrawLock.h"
#include "base/widgets/WKWaitCursor.h"
#include "platform/core/FloatText.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <limits>

namespace {

QLineEdit* addEdit(QFormLayout* form, const QString& label, const QString& text)
{
    auto* edit = new QLineEdit(text);
    // An address line holds no line break, typed or pasted: it becomes a blank.
    edit->setValidator(new TWKSingleLineValidator(edit));
    form->addRow(label, edit);
    return edit;
}

} // namespace

// input_ keeps the given settings so that Settings() returns them with only the dialog's fields
// replaced. curDensity_ starts with the given density, so an untouched entry hands back the same
// value.
TFormSettings::TFormSettings(const TAppSettings& settings, int lastPage, QWidget* parent)
    : QDialog(parent), input_(settings), curDensity_(settings.AirDensity)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    resize(647, 560);

    GB_Contact = new QPushButton(QStringLiteral("Kontakt"));
    GB_Units = new QPushButton(QStringLiteral("Einheiten"));
    // The page buttons are checkable and not auto-default, so Enter in an edit triggers OK, the
    // dialog's default button.
    for (QPushButton* b : {GB_Contact, GB_Units}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
    }
    connect(GB_Contact, &QPushButton::clicked, this, [this] { GB_Click(kContactPage); });
    connect(GB_Units, &QPushButton::clicked, this, [this] { GB_Click(kUnitsPage); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(GB_Contact, 0, Qt::AlignLeft);
    buttons->addWidget(GB_Units, 0, Qt::AlignLeft);
    buttons->addStretch();

    const TAddress& a = settings.Address;
    auto* contact = new QWidget;
    auto* cf = new QFormLayout(contact);
    Edit_Name = addEdit(cf, QStringLiteral("Name:"), a.MyName);
    Edit_Initials = addEdit(cf, QStringLiteral("Kürzel:"), a.MyInitials);
    Edit_Company = addEdit(cf, QStringLiteral("Firma:"), a.Firma);
    Edit_Phone = addEdit(cf, QStringLiteral("Telefon:"), a.Telefon);
    Edit_EMail = addEdit(cf, QStringLiteral("E-Mail:"), a.EMail);
    Edit_Web = addEdit(cf, QStringLiteral("Internet:"), a.Web);
    Edit_Street = addEdit(cf, QStringLiteral("Straße:"), a.Strasse);
    Edit_House = addEdit(cf, QStringLiteral("Nummer:"), a.HausNummer);
    Edit_Country = addEdit(cf, QStringLiteral("Land:"), a.LandCode);
    Edit_PostCode = addEdit(cf, QStringLiteral("Postleitzahl:"), a.PLZ);
    Edit_City = addEdit(cf, QStringLiteral("Stadt:"), a.Stadt);

    auto* units = new QWidget;
    auto* uf = new QFormLayout(units);
    CB_SoundType = new QComboBox;
    CB_SoundType->addItems({QStringLiteral("unbewertet"), QStringLiteral("A - bewertet")});
    // Any NoiseUnitSystem other than 0 shows the second entry, and Settings() writes back 0 or 1,
    // so a stored 2 comes back as 1.
    CB_SoundType->setCurrentIndex(settings.NoiseUnitSystem == 0 ? 0 : 1);
    uf->addRow(QStringLiteral("Schalldaten:"), CB_SoundType);
    EditDensity = new QLineEdit(fs::floatToStr(settings.AirDensity));
    // Digits and one decimal separator, "," or "." whatever the format settings, typed or pasted.
    EditDensity->setValidator(new TWKNumberValidator(TWKNumberValidator::Decimal, kSettingsNumberChars, EditDensity));
    densityHint_ = new QLabel(DensityRangeMessage());
    densityHint_->setObjectName(QStringLiteral("DensityHint"));
    densityHint_->setStyleSheet(QStringLiteral("color: #c00000"));
    // The message stays hidden until EditDensityChange finds the text unusable.
    densityHint_->hide();
    auto* densityRow = new QHBoxLayout;
    densityRow->addWidget(EditDensity);
    densityRow->addWidget(new QLabel(QStringLiteral("kg/m³")));
    densityRow->addStretch();
    uf->addRow(QStringLiteral("Luftdichte:"), densityRow);
    // The range message has a line of its own below the entry, wrapped within the page, so that
    // neither the entry nor the dialog changes its width when it appears.
    densityHint_->setWordWrap(true);
    // rowCount is the index of a new row after the density row. Setting only FieldRole leaves the
    // label column empty, so the message lines up under the entry.
    uf->setWidget(uf->rowCount(), QFormLayout::FieldRole, densityHint_);
    // The entry's text was set before this connection, so the starting text is not checked: the
    // message stays hidden until the user edits.
    connect(EditDensity, &QLineEdit::textChanged, this, &TFormSettings::EditDensityChange);

    AdvPageControl1 = new QStackedWidget;
    AdvPageControl1->addWidget(contact);
    // The order of addWidget makes the page indexes match kContactPage (0) and kUnitsPage (1).
    AdvPageControl1->addWidget(units);

    GB_OK = new QPushButton(QStringLiteral("OK"));
    GB_Cancel = new QPushButton(QStringLiteral("Abbrechen"));
    GB_OK->setDefault(true);
    connect(GB_OK, &QPushButton::clicked, this, &TFormSettings::OKClick);
    connect(GB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(GB_OK);
    bottom->addWidget(GB_Cancel);

    auto* middle = new QHBoxLayout;
    middle->addLayout(buttons);
    middle->addWidget(AdvPageControl1, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(middle, 1);
    root->addLayout(bottom);

    // Any lastPage other than kUnitsPage opens the contact page; 5, for example, opens page 0.
    GB_Click(lastPage == kUnitsPage ? kUnitsPage : kContactPage);
}

void TFormSettings::GB_Click(int tag)
{
    AdvPageControl1->setCurrentIndex(tag == kUnitsPage ? kUnitsPage : kContactPage);
    SetButtonStyle(GB_Contact, tag != kUnitsPage);
    SetButtonStyle(GB_Units, tag == kUnitsPage);
}

void TFormSettings::SetButtonStyle(QPushButton* button, bool down)
{
    // The pressed page button is wider and set in the regular weight, the others semibold.
    button->setChecked(down);
    button->setFixedWidth(down ? 145 : 110);
    QFont f = button->font();
    f.setWeight(down ? QFont::Normal : QFont::DemiBold);
    button->setFont(f);
    button->update();
}

void TFormSettings::EditDensityChange(const QString& text)
{
    // Text that TextToFloatDef cannot read becomes NaN for IsValidAirDensity to judge. A refused
    // text falls back to the starting density, not to the last valid one typed: starting at 1.2,
    // typing 1.3 and then clearing the entry leaves 1.2.
    const double v = TextToFloatDef(text, std::numeric_limits<double>::quiet_NaN());
    const bool valid = IsValidAirDensity(v);
    curDensity_ = valid ? v : input_.AirDensity;
    densityHint_->setVisible(!valid);
}

QString DensityRangeMessage()
{
    return QStringLiteral("Die Luftdichte muss zwischen %1 und %2 kg/m³ liegen.")
        .arg(fs::floatToStr(kMinAirDensity), fs::floatToStr(kMaxAirDensity));
}

void TFormSettings::OKClick()
{
    // A density that is no number or lies outside the range is not dropped in favour of the old
    // one: the dialog stays open on its page with the message below the entry.
    if (DensityRejected()) {
        GB_Click(kUnitsPage);
        EditDensity->setFocus();
        EditDensity->selectAll();
        return;
    }
    accept();
}

bool TFormSettings::DensityRejected() const
{
    // The message's visibility is the only record of a refusal. isHidden is used because it also
    // holds before the dialog is shown, when isVisible would be false.
    return !densityHint_->isHidden();
}

int TFormSettings::ActivePage() const
{
    return AdvPageControl1->currentIndex();
}

TAppSettings TFormSettings::Settings() const
{
    // The settings are copied from input_, so fields that the dialog does not show keep their
    // values.
    TAppSettings s = input_;
    TAddress& a = s.Address;
    a.Firma = Edit_Company->text();
    a.Strasse = Edit_Street->text();
    a.HausNummer = Edit_House->text();
    a.LandCode = Edit_Country->text();
    a.PLZ = Edit_PostCode->text();
    a.Stadt = Edit_City->text();
    a.Telefon = Edit_Phone->text();
    a.EMail = Edit_EMail->text();
    a.Web = Edit_Web->text();
    a.MyName = Edit_Name->text();
    a.MyInitials = Edit_Initials->text();
    s.NoiseUnitSystem = quint8(CB_SoundType->currentIndex() == 0 ? 0 : 1);
    s.AirDensity = curDensity_;
    return s;
}

void ApplySettingsDialog(const TFormSettings& dlg, TAppSettings& settings, int& lastSettingsPage,
                         const std::function<void()>& onUnitsChanged)
{
    // The page is taken over before the settings. onUnitsChanged runs after every OK, whether or
    // not the units changed.
    lastSettingsPage = dlg.ActivePage();
    settings = dlg.Settings();
    if (onUnitsChanged)
        onUnitsChanged();
}

bool ExecuteSettingsDialog(QWidget* parent, TAppSettings& settings, int& lastSettingsPage,
                           const std::function<void()>& onUnitsChanged)
{
    TFormSettings dlg(settings, lastSettingsPage, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The wait cursor and the redraw lock last until the function returns, so they also cover
    // onUnitsChanged.
    TWKWaitCursor wait;
    TWKRedrawLockScope lock(parent);
    ApplySettingsDialog(dlg, settings, lastSettingsPage, onUnitsChanged);
    return true;
}
