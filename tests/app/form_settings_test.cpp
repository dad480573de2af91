// The settings dialog offscreen: OK takes the address, sound unit and density over (a German "1,2"
// typed key by key included) and remembers the page; Cancel changes nothing; a density outside
// the accepted range or an unfinished text never becomes the stored density, and its message
// stands below the entry without changing the entry's or the dialog's width.
#include "FormSettings.h"
#include "SoundUnits.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TAppSettings startSettings()
{
    TAppSettings s;
    s.Address.Firma = u8("Alt GmbH");
    s.Address.Stadt = u8("Bonn");
    s.Address.MyPhone = u8("0228 1"); // not in the dialog: must stay
    s.Address.MyEMail = u8("a@alt.example");
    s.HideCat = true;
    s.TenderTextMaxLength = 55;
    s.OPAirflow = 800;
    return s;
}

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TEST(FormSettings, OkTakesTheValuesOverAndRemembersThePage)
{
    // German number format is in effect while this object lives, which is why the density reads
    // "1,15" and a typed "1,2" is accepted.
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TAppSettings settings = startSettings();
    TFormSettings dlg(settings, TFormSettings::kContactPage);
    dlg.show();
    // startSettings leaves AirDensity as it is, so "1,15" is the settings' own starting density
    // written with the German comma.
    EXPECT_EQ(dlg.EditDensity->text(), u8("1,15"));
    EXPECT_EQ(dlg.Edit_Company->text(), u8("Alt GmbH"));
    // Index 1 reflects the NoiseUnitSystem that startSettings leaves untouched; index 0, chosen
    // below, arrives as NoiseUnitSystem 0.
    EXPECT_EQ(dlg.CB_SoundType->currentIndex(), 1);

    dlg.Edit_Company->setText(u8("Neu GmbH"));
    dlg.Edit_City->setText(u8("Köln"));
    dlg.Edit_Initials->setText(u8("NB"));
    // Switching pages before OK is what makes ApplySettingsDialog report kUnitsPage through page.
    dlg.GB_Units->click();
    EXPECT_EQ(dlg.ActivePage(), TFormSettings::kUnitsPage);
    dlg.CB_SoundType->setCurrentIndex(0); // "unbewertet"
    // Focus and an emptied entry make the typed keys below form the whole text.
    dlg.EditDensity->setFocus();
    dlg.EditDensity->clear();
    typeText(dlg.EditDensity, u8("1x,2")); // the letter is filtered out
    EXPECT_EQ(dlg.EditDensity->text(), u8("1,2"));
    dlg.GB_OK->click();
    // ApplySettingsDialog below is only meaningful for an accepted dialog, so a failure here stops
    // the test.
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    // page starts at another page so the check below shows that ApplySettingsDialog writes the
    // dialog's active page into it.
    int page = TFormSettings::kContactPage;
    int unitCalls = 0;
    // The counting callback shows the unit update runs exactly once for this apply.
    ApplySettingsDialog(dlg, settings, page, [&unitCalls] { ++unitCalls; });
    EXPECT_EQ(page, TFormSettings::kUnitsPage);
    EXPECT_EQ(unitCalls, 1);
    EXPECT_DOUBLE_EQ(settings.AirDensity, 1.2);
    EXPECT_EQ(settings.NoiseUnitSystem, 0);
    // For system 0, UpdateUnits gives the unweighted texts: plain "dB", with "Lw" and its HTML
    // form.
    EXPECT_EQ(UpdateUnits(settings.NoiseUnitSystem), (TUnitTexts{u8("dB"), u8("Lw"), u8("L<sub>W</sub>")}));

    // Built from a fresh startSettings with only the dialog's changes applied, so whole-struct
    // equality also proves that MyPhone, MyEMail, HideCat, TenderTextMaxLength and OPAirflow kept
    // their values.
    TAppSettings expected = startSettings();
    expected.Address.Firma = u8("Neu GmbH");
    expected.Address.Stadt = u8("Köln");
    expected.Address.MyInitials = u8("NB");
    expected.AirDensity = 1.2;
    expected.NoiseUnitSystem = 0;
    EXPECT_EQ(settings, expected);
}

// One density text with the density and rejection state it must leave; name labels the case in
// test names and output.
struct DensityCase {
    const char* name;
    const char* text;
    double expected; // the dialog started with 1.15
    bool rejected;
};

// gtest finds this overload by argument-dependent lookup and prints a failing case by its name
// instead of the struct's raw bytes.
void PrintTo(const DensityCase& c, std::ostream* os)
{
    *os << c.name;
}


class FormSettingsDensity : public ::testing::TestWithParam<DensityCase> {};

TEST_P(FormSettingsDensity, OnlyAcceptedTextsChangeTheDensity)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TFormSettings dlg(startSettings(), TFormSettings::kUnitsPage);
    dlg.EditDensity->setText(u8("1,8")); // a valid value on the way does not stick
    dlg.EditDensity->setText(u8(GetParam().text));
    // Rejected cases expect 1.15, not the 1.8 set just before, so an invalid text falls back to
    // the starting density rather than the last accepted one.
    EXPECT_DOUBLE_EQ(dlg.CurDensity(), GetParam().expected);
    // The stored settings agree with CurDensity, so a rejected text never reaches AirDensity.
    EXPECT_DOUBLE_EQ(dlg.Settings().AirDensity, GetParam().expected);
    EXPECT_EQ(dlg.DensityRejected(), GetParam().rejected);
}

// The bounds 0,5 and 2 are accepted inclusively; 0,3, 2,5, 0, the empty text and a lone comma are
// rejected. The lambda turns each name into the test's suffix, which is why the names use only
// letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormSettingsDensity,
    ::testing::Values(DensityCase{"german_comma", "1,2", 1.2, false}, DensityCase{"lower_bound", "0,5", 0.5, false},
                      DensityCase{"upper_bound", "2", 2.0, false}, DensityCase{"too_thin", "0,3", 1.15, true},
                      DensityCase{"too_dense", "2,5", 1.15, true}, DensityCase{"zero", "0", 1.15, true},
                      DensityCase{"empty", "", 1.15, true}, DensityCase{"separator_only", ",", 1.15, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The range message gets a line of its own below the density entry: neither the entry nor the
// dialog changes its width when it appears or goes, and the typed number stays readable.
TEST(FormSettings, DensityMessageBelowTheEntryChangesNoWidth)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TFormSettings dlg(startSettings(), TFormSettings::kUnitsPage);
    dlg.show();
    // Pending layout events run first, so the widths measured next are the settled ones.
    QApplication::processEvents();
    QLineEdit* entry = dlg.EditDensity;
    // The message label is found by its object name; the rest of the test dereferences it, hence
    // ASSERT.
    auto* hint = dlg.findChild<QLabel*>(u8("DensityHint"));
    ASSERT_TRUE(hint);
    const int entryWidth = entry->width();
    const QSize dialogSize = dlg.size();

    entry->setFocus();
    // Selecting all makes the typed digits replace the current text.
    entry->selectAll();
    typeText(entry, u8("99999"));
    QApplication::processEvents();
    // 99999 is out of range yet stays in the entry, so the user can still read what was typed.
    ASSERT_EQ(entry->text(), u8("99999"));
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(entry->width(), entryWidth);
    EXPECT_EQ(dlg.size(), dialogSize);
    // The text area must hold "99999,999": five integer digits, the comma and three decimals in
    // the entry's own font.
    EXPECT_GE(entry->contentsRect().width(), entry->fontMetrics().horizontalAdvance(u8("99999,999")));
    // Both boxes are mapped into dialog coordinates so their positions can be compared.
    const QRect entryBox(entry->mapTo(&dlg, QPoint(0, 0)), entry->size());
    const QRect hintBox(hint->mapTo(&dlg, QPoint(0, 0)), hint->size());
    // QRect::bottom is top + height − 1, so GE still allows the label to touch the entry's last
    // row.
    EXPECT_GE(hintBox.top(), entryBox.bottom()) << "the message stands below the entry";
    EXPECT_LE(hintBox.right(), dlg.rect().right()) << "the whole message lies within the dialog";

    // A valid value typed over the old one must hide the message again, with the same widths as
    // before.
    entry->selectAll();
    typeText(entry, u8("1,2"));
    QApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(entry->width(), entryWidth);
    EXPECT_EQ(dlg.size(), dialogSize);
}

TEST(FormSettings, ReopeningShowsTheLastPage)
{
    TFormSettings units(startSettings(), TFormSettings::kUnitsPage);
    EXPECT_EQ(units.ActivePage(), TFormSettings::kUnitsPage);
    EXPECT_TRUE(units.GB_Units->isChecked());
    EXPECT_FALSE(units.GB_Contact->isChecked());
    // 7 is outside the known pages, so the dialog falls back to the contact page.
    TFormSettings other(startSettings(), 7);
    EXPECT_EQ(other.ActivePage(), TFormSettings::kContactPage);
    EXPECT_TRUE(other.GB_Contact->isChecked());
}

/// Runs f on the modal settings dialog as soon as the event loop shows it.
void onModalDialog(std::function<void(TFormSettings&)> f)
{
    // The zero-time shot runs once the modal exec inside ExecuteSettingsDialog spins the event
    // loop, when the dialog is the active modal widget; f must click OK or Cancel, or exec never
    // returns. A failed ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [f] {
        auto* dlg = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        f(*dlg);
    });
}

TEST(FormSettings, CancelChangesNothing)
{
    TAppSettings settings = startSettings();
    int page = TFormSettings::kContactPage;
    int unitCalls = 0;
    // Every kind of change is made, including a page switch, before Cancel, so a leak of any one
    // of them shows in the checks below.
    onModalDialog([](TFormSettings& dlg) {
        dlg.Edit_Company->setText(u8("Verworfen"));
        dlg.CB_SoundType->setCurrentIndex(0);
        dlg.EditDensity->setText(u8("1,9"));
        dlg.GB_Units->click();
        dlg.GB_Cancel->click();
    });
    // Cancel makes ExecuteSettingsDialog return false.
    EXPECT_FALSE(ExecuteSettingsDialog(nullptr, settings, page, [&unitCalls] { ++unitCalls; }));
    EXPECT_EQ(settings, startSettings());
    EXPECT_EQ(page, TFormSettings::kContactPage);
    EXPECT_EQ(unitCalls, 0);
}

TEST(FormSettings, OkWithoutViewerCallsNothing)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TAppSettings settings = startSettings();
    int page = TFormSettings::kUnitsPage;
    onModalDialog([](TFormSettings& dlg) {
        EXPECT_EQ(dlg.ActivePage(), TFormSettings::kUnitsPage);
        dlg.EditDensity->setText(u8("1,3"));
        // The last page before OK counts, so page ends at the contact page although the dialog
        // opened on units.
        dlg.GB_Contact->click();
        dlg.GB_OK->click();
    });
    // An empty std::function is passed as the unit callback; invoking it would throw
    // std::bad_function_call.
    EXPECT_TRUE(ExecuteSettingsDialog(nullptr, settings, page, {}));
    EXPECT_DOUBLE_EQ(settings.AirDensity, 1.3);
    EXPECT_EQ(page, TFormSettings::kContactPage);
}

} // namespace
