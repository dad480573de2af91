#pragma once
// The settings dialog ("Einstellungen", F5): the user's company and contact data and the units
// (sound data weighting, air density). It edits a copy of the settings; only OK takes them over.

#include "ConfigFiles.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    /// Page indexes, also the page buttons' tags.
    static constexpr int kContactPage = 0;
    static constexpr int kUnitsPage = 1;

    /// Fills the controls from settings and opens lastPage (0 contact, 1 units; others: contact).
    explicit TFormSettings(const TAppSettings& settings, int lastPage, QWidget* parent = nullptr);

    /// settings as given, with the eleven address fields, the sound unit and the density of the
    /// controls. The density is the one CurDensity() holds.
    TAppSettings Settings() const;
    /// The page shown.
    int ActivePage() const;
    /// The density the dialog would store: the density text's value when it reads as a number
    /// within 0.5 .. 2.0 kg/m³ (either decimal separator), otherwise the density the dialog
    /// started with, so an unfinished or out-of-range text never stores a number nobody typed.
    double CurDensity() const { return curDensity_; }
    /// True while the density text is not accepted (the range message is shown below it).
    bool DensityRejected() const;
    /// OK: closes the dialog with result Accepted, unless the density is refused; then the dialog
    /// stays open on the units page with the message shown and the entry selected.
    void OKClick();

    /// Shows the page of the button with this tag and styles both page buttons.
    void GB_Click(int tag);

    QPushButton* GB_Contact = nullptr;
    QPushButton* GB_Units = nullptr;
    QPushButton* GB_OK = nullptr;
    QPushButton* GB_Cancel = nullptr;
    QStackedWidget* AdvPageControl1 = nullptr;
    QLineEdit* Edit_Name = nullptr;
    QLineEdit* Edit_Initials = nullptr;
    QLineEdit* Edit_Company = nullptr;
    QLineEdit* Edit_Phone = nullptr;
    QLineEdit* Edit_EMail = nullptr;
    QLineEdit* Edit_Web = nullptr;
    QLineEdit* Edit_Street = nullptr;
    QLineEdit* Edit_House = nullptr;
    QLineEdit* Edit_Country = nullptr;
    QLineEdit* Edit_PostCode = nullptr;
    QLineEdit* Edit_City = nullptr;
    QComboBox* CB_SoundType = nullptr;
    QLineEdit* EditDensity = nullptr;

private:
    void EditDensityChange(const QString& text);
    static void SetButtonStyle(QPushButton* button, bool down);

    TAppSettings input_;
    double curDensity_ = kDefaultAirDensity;
    QLabel* densityHint_ = nullptr;
};

/// The message of a density outside kMinAirDensity .. kMaxAirDensity kg/m³.
QString DensityRangeMessage();

/// Takes the values of a dialog closed with OK over: lastSettingsPage := the page shown,
/// settings := dlg.Settings(); then onUnitsChanged is called when it is set (the viewer applies
/// the units; there may be no viewer, so the caller passes an empty function then). The unit
/// texts of the new settings come from UpdateUnits(settings.NoiseUnitSystem).
void ApplySettingsDialog(const TFormSettings& dlg, TAppSettings& settings, int& lastSettingsPage,
                         const std::function<void()>& onUnitsChanged);

/// Runs the dialog modally over parent. With OK: ApplySettingsDialog under the wait cursor with
/// parent's drawing locked, and true. With Cancel: nothing changes (the page is not remembered
/// either), false.
bool ExecuteSettingsDialog(QWidget* parent, TAppSettings& settings, int& lastSettingsPage,
                           const std::function<void()>& onUnitsChanged);
