// The number entries of the window, offscreen: the viewer's airflow and the settings dialog's air
// density take a pasted text (clipboard and Ctrl+V) exactly when the keys that type it would be
// taken once the blanks and line breaks around it are gone, accept "," and "." as the decimal
// separator under German and under C format settings, and a density out of range is refused on
// OK with its message instead of being dropped.

#include "AppData.h"
#include "FormSettings.h"
#include "FormViewer.h"
#include "platform/core/FormatSettings.h"

#include "app/SampleFans.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

/// The two format settings a user meets: German (decimal comma) and the C locale's (point).
fs::FormatSettings formatNamed(const char* name)
{
    return std::string(name) == "german" ? fs::FormatSettings::german() : fs::FormatSettings::fromLocale(QLocale::c());
}

/// Replaces the whole text of edit by a paste of text, as Ctrl+V does.
void pasteInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

const QString kTenderText = u"Radialventilator, einseitig saugend, mit rückwärts gekrümmten Schaufeln. "
                            u"Typ: RKE 400-3EC\r\nSpannung: 3~400 V\r\nBetriebspunkt: 4500 m³/h bei 350 Pa"_s;

struct PasteCase {
    const char* name;
    QString pasted;
    std::optional<double> value; // the number the entry then holds; none: the paste is refused
    QString shown = {}; // the entry's text then, when it is not the pasted text
    QString Shown() const { return shown.isEmpty() ? pasted : shown; }
};

/// What a user may paste into a decimal entry; the values by hand.
const PasteCase kDecimalPastes[] = {
    { "whole", u"4500"_s, 4500.0 },
    { "decimal_comma", u"1,15"_s, 1.15 },
    { "decimal_point", u"1.15"_s, 1.15 },
    { "fifteen_digits", u"999999999999999"_s, 999999999999999.0 },
    { "exponent", u"1e309"_s, std::nullopt },
    { "negative", u"-500"_s, std::nullopt },
    { "infinity", u"inf"_s, std::nullopt },
    { "not_a_number", u"nan"_s, std::nullopt },
    { "two_separators", u"1.234,5"_s, std::nullopt },
    { "blank_inside", u"4 500"_s, std::nullopt },
    { "too_many_digits", u"1234567890123456789"_s, std::nullopt },
    { "tender_text", kTenderText, std::nullopt },
    { "spreadsheet_cell", u"4500\r\n"_s, 4500.0, u"4500"_s },
    { "blanks_around", u" 1,15 "_s, 1.15, u"1,15"_s },
    { "tab_and_line_feed_around", u"\t1.15\n"_s, 1.15, u"1.15"_s },
    { "blank_inside_with_a_line_break", u"4 500\r\n"_s, std::nullopt },
    { "only_a_line_break", u"\r\n"_s, std::nullopt },
};

struct EntryCase {
    const char* format;
    PasteCase paste;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.format << "_" << c.paste.name;
}

std::vector<EntryCase> entryCases()
{
    std::vector<EntryCase> out;
    for (const char* format : { "german", "c_locale" })
        for (const PasteCase& p : kDecimalPastes)
            out.push_back({ format, p });
    return out;
}

std::string caseName(const ::testing::TestParamInfo<EntryCase>& info)
{
    return std::string(info.param.format) + "_" + info.param.paste.name;
}

// ---- the viewer's duty ----------------------------------------------------------------------------

class DutyPaste : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DutyPaste, AirflowTakesWhatKeysWouldTake)
{
    const fs::ScopedFormatSettings format(formatNamed(GetParam().format));
    TAppData app;
    TFormViewer viewer(app, apptest::sampleCatalogue());
    viewer.show();
    QLineEdit* airflow = viewer.EditAirflow();
    airflow->setText(u"3000"_s);
    pasteInto(airflow, GetParam().paste.pasted);
    viewer.CalcOP();
    const std::optional<double> value = GetParam().paste.value;
    if (value) {
        EXPECT_EQ(airflow->text(), GetParam().paste.Shown());
        EXPECT_DOUBLE_EQ(viewer.OPVol(), *value);
    } else {
        EXPECT_EQ(airflow->text(), u"3000"_s) << "the paste was not refused";
        EXPECT_DOUBLE_EQ(viewer.OPVol(), 3000.0);
    }
    EXPECT_TRUE(std::isfinite(viewer.OPVol()));
}

INSTANTIATE_TEST_SUITE_P(Texts, DutyPaste, ::testing::ValuesIn(entryCases()), caseName);

// Typed key by key, both separators give the same airflow under both format settings; keys a
// number cannot hold are swallowed.
TEST(DutyEntry, BothSeparatorsTypedUnderEitherFormat)
{
    for (const char* format : { "german", "c_locale" }) {
        const fs::ScopedFormatSettings settings(formatNamed(format));
        for (const QString& typed : { u"4500,5"_s, u"4500.5"_s, u"45-0x0,5"_s }) {
            TAppData app;
            TFormViewer viewer(app, apptest::sampleCatalogue());
            viewer.EditAirflow()->clear();
            QTest::keyClicks(viewer.EditAirflow(), typed);
            viewer.CalcOP();
            EXPECT_DOUBLE_EQ(viewer.OPVol(), 4500.5) << format << " " << typed.toStdString();
        }
    }
}

// ---- the settings dialog's density ---------------------------------------------------------------

class DensityPaste : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DensityPaste, DensityTakesWhatKeysWouldTake)
{
    const fs::ScopedFormatSettings format(formatNamed(GetParam().format));
    TAppSettings settings;
    settings.AirDensity = 1.3;
    TFormSettings dlg(settings, TFormSettings::kUnitsPage);
    dlg.show();
    const QString before = dlg.EditDensity->text();
    pasteInto(dlg.EditDensity, GetParam().paste.pasted);
    const std::optional<double> value = GetParam().paste.value;
    if (!value) {
        EXPECT_EQ(dlg.EditDensity->text(), before) << "the paste was not refused";
        EXPECT_DOUBLE_EQ(dlg.CurDensity(), 1.3);
        return;
    }
    EXPECT_EQ(dlg.EditDensity->text(), GetParam().paste.Shown());
    // Inside 0.5 .. 2 kg/m³ the density is taken; outside it is refused, visibly.
    const bool inRange = *value >= 0.5 && *value <= 2.0;
    EXPECT_DOUBLE_EQ(dlg.CurDensity(), inRange ? *value : 1.3);
    EXPECT_EQ(dlg.DensityRejected(), !inRange);
}

INSTANTIATE_TEST_SUITE_P(Texts, DensityPaste, ::testing::ValuesIn(entryCases()), caseName);

// A German user under the C locale types "1,15": the density is 1.15, not 115. A density out of
// range is not dropped on OK: the dialog stays open on its page with the message.
TEST(DensityEntry, CommaUnderTheCLocaleAndOutOfRangeRefusedOnOk)
{
    const fs::ScopedFormatSettings format(formatNamed("c_locale"));
    TAppSettings settings;
    settings.AirDensity = 1.3;
    TFormSettings dlg(settings, TFormSettings::kContactPage);
    dlg.show();
    dlg.GB_Click(TFormSettings::kUnitsPage);
    dlg.EditDensity->clear();
    QTest::keyClicks(dlg.EditDensity, u"1,15"_s);
    EXPECT_EQ(dlg.EditDensity->text(), u"1,15"_s);
    EXPECT_DOUBLE_EQ(dlg.CurDensity(), 1.15);

    dlg.EditDensity->clear();
    QTest::keyClicks(dlg.EditDensity, u"2,5"_s);
    dlg.GB_Click(TFormSettings::kContactPage);
    dlg.GB_OK->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ActivePage(), TFormSettings::kUnitsPage);
    auto* hint = dlg.findChild<QLabel*>(u"DensityHint"_s);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), u"Die Luftdichte muss zwischen 0.5 und 2 kg/m³ liegen."_s);
    EXPECT_DOUBLE_EQ(dlg.Settings().AirDensity, 1.3);

    dlg.EditDensity->clear();
    QTest::keyClicks(dlg.EditDensity, u"1.25"_s);
    dlg.GB_OK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.Settings().AirDensity, 1.25);
}

// An address line holds no line break: typed Enter does nothing to it, and a pasted text with
// breaks arrives as one line with blanks, without the characters no document may hold.
TEST(AddressEntry, PastedLineBreaksBecomeBlanks)
{
    TFormSettings dlg(TAppSettings{}, TFormSettings::kContactPage);
    dlg.show();
    const struct {
        const char* name;
        QString pasted, shown;
    } cases[] = {
        { "line_feed", u"Lufttechnik Süd GmbH\nAbteilung Vertrieb"_s, u"Lufttechnik Süd GmbH Abteilung Vertrieb"_s },
        { "crlf", u"Ringstraße\r\n4a"_s, u"Ringstraße 4a"_s },
        { "tab_and_cr", u"A\tB\rC"_s, u"A B C"_s },
        { "plain", u"Stuttgart"_s, u"Stuttgart"_s },
        // Characters a printed page shows as empty boxes (the address prints on every data sheet
        // page) are dropped, a vertical tab and a form feed among them.
        { "control_characters", u"Ring\u0001stra\u000Bße\u000C 4\uFFFEa\uFFFF"_s, u"Ringstraße 4a"_s },
        // DEL and the controls U+0080..U+009F print as boxes as well; U+0085 is a line break.
        { "delete_and_c1_controls", u"Ring\u007Fstra\u009Bße\u00854a"_s, u"Ringstraße 4a"_s },
    };
    for (const auto& c : cases) {
        pasteInto(dlg.Edit_Company, c.pasted);
        EXPECT_EQ(dlg.Edit_Company->text(), c.shown) << c.name;
        EXPECT_EQ(dlg.Settings().Address.Firma, c.shown) << c.name;
    }
}

} // namespace
