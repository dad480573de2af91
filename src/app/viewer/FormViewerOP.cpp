// The viewer's operating point: entry, computation, the result panel with its titles and units,
// and the reaction to a change of the air density or the sound unit system.

#include "FormViewer.h"

#include "AppData.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "curves/OperatingPoint.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Must equal the values of the panel's layout in FormViewer.cpp: 145 is where the overload panel
// ends.
constexpr int kPanelDataTop = 101;
constexpr int kPanelDataTopOverload = 145;
// Densities closer than this count as unchanged, so SetUnit recomputes nothing for them.
constexpr double kDensityTolerance = 1e-9; // kg/m³

/// A value label's text: the number and one blank.
QString valueText(double x) { return fs::floatToStr(x) + u' '; }
// A title label's text: one blank, the translated key and a colon.
QString titleText(const QString& key) { return u' ' + TranslateText(key) + u':'; }

void setPointSize(QLabel* l, int size)
{
    QFont f = l->font();
    f.setPointSize(size);
    l->setFont(f);
}

} // namespace

// The component holds 0 here until CalcOP has read the entries (see OPEntered).
double TFormViewer::OPVol() const { return kesvan_->OPVol(); }
double TFormViewer::OPdp() const { return kesvan_->OPdp(); }

void TFormViewer::ResetOPEntry()
{
    timer_->Stop();
    fArretiert = false;
    opEntered_ = false;
}

// The entries are read and fArretiert set even without loaded data, so that OPVol, OPdp and
// Arretiert follow the entry; only the computation waits for data. Example: airflow "0" and
// pressure "abc" give 0 and 0, so the point is not fixed.
void TFormViewer::CalcOP()
{
    TKesvan& k = *kesvan_;
    opEntered_ = true;
    k.SetOPVol(TextToFloatDef(editAirflow_->text(), 0));
    k.SetOPdp(TextToFloatDef(editPressure_->text(), 0));
    fArretiert = k.OPVol() > 0 || k.OPdp() > 0;
    if (!k.DataLoaded())
        return;
    fOPResult = k.ProcessOP(false);
    ShowOperatingPoint(true);
}

void TFormViewer::SetOPPoint()
{
    // Without a series on the chart there is nothing to place the point on, and an unfixed point
    // is not computed.
    if (chart_->SeriesCount() > 0 && fArretiert) {
        CalcOP();
        RebuildTenderText();
    }
}

void TFormViewer::ShowOperatingPoint(bool Flag)
{
    TKesvan& k = *kesvan_;
    // Only a fixed duty can be missed: for a fixed duty not reached, the overload panel shows and
    // the result panel moves from 101 to 145.
    const bool overload = fArretiert && fOPResult != popReached;
    panelData_->move(panelData_->x(), overload ? kPanelDataTopOverload : kPanelDataTop);
    panelOverload_->setVisible(overload);

    const double control = k.MainOP().Control; // the test uses the unrounded value
    const TOperatingPoint& op = k.rMainOP();
    // A point of neither airflow nor pressure is no result: its rows stay empty instead of
    // showing zeros (the overload panel says that the duty is not reached).
    const bool result = IsOperatingPointResult(op.Vol, op.dp);
    // A row without a value shows no unit either.
    const auto shown = [result](bool present, double x) { return result && present ? valueText(x) : QString(); };
    setOPValue(opV, shown(true, op.Vol));
    setOPValue(opDps, shown(true, op.dp));
    setOPValue(opDpd, shown(true, op.dp_dyn));
    setOPValue(opN, shown(true, op.N));
    setOPValue(opLW, shown(true, op.Lw));
    setOPValue(opSeta, shown(true, op.eta_stat));
    setOPValue(opTeta, shown(true, op.eta_tot));
    // The control row stays empty unless the unrounded control value is above 0.
    setOPValue(opCon, shown(control > 0, op.Control));
    // The same test as in SetOPLabels, so the row's value matches its title: shaft power (only
    // above 0) for an IEC motor, otherwise current.
    const bool iecMotor = FSelFan && FSelFan->FMotorID > 0;
    if (!iecMotor)
        setOPValue(opI, shown(true, op.I));
    else
        setOPValue(opI, shown(op.PShaft > 0, op.PShaft));
    const bool ec = FSelFan && FSelFan->FMotortype == u"EC"_s;
    setOPValue(opTR, shown(ec, op.FMT));
    // The input power needs a selected variant and a value above 0.
    setOPValue(opP, shown(op.P > 0 && fSelVar, op.P));

    // Without Flag only the panel is updated; the chart and the sound list are left as they are.
    if (Flag) {
        chart_->ShowOperatingPoint(k, fArretiert, fOPResult);
        FillOctaveList();
    }
}

void TFormViewer::setOPValue(TOPRowId Id, const QString& Value)
{
    TOPRow& row = opRows_[Id];
    row.Value->setText(Value);
    row.Unit->setText(UnitBesideValue(Value, row.UnitText));
}

void TFormViewer::setOPUnit(TOPRowId Id, const QString& Unit)
{
    TOPRow& row = opRows_[Id];
    // The leading blank keeps the unit apart from the value; the unit is applied to the row's
    // current value at once.
    row.UnitText = Unit.isEmpty() ? QString() : u' ' + Unit;
    row.Unit->setText(UnitBesideValue(row.Value->text(), row.UnitText));
}

void TFormViewer::SetOPLabels()
{
    TKesvan& k = *kesvan_;
    const auto unit = [this](TOPRowId id, const QString& text) { setOPUnit(id, text); };
    const auto title = [this](TOPRowId id, const QString& key) { opRows_[id].Title->setText(titleText(key)); };

    unit(opV, app_.VolumeUnitText);
    unit(opDps, app_.PressureUnitText);
    unit(opDpd, app_.PressureUnitText);
    unit(opLW, app_.SoundUnitText);
    unit(opN, TranslateText(u"U/min"_s));
    unit(opSeta, TranslateText(u"%"_s));
    unit(opTeta, TranslateText(u"%"_s));
    unit(opP, TranslateText(u"kW"_s));
    title(opV, u"Volumenstrom"_s);
    title(opDps, u"stat. Druck"_s);
    title(opDpd, u"dyn. Druck"_s);
    title(opN, u"Drehzahl"_s);
    title(opSeta, u"stat. Wirkungsgrad"_s);
    title(opTeta, u"tot. Wirkungsgrad"_s);
    title(opP, u"Eingangsleistung"_s);

    // Fans with an IEC motor show the shaft power in this row, others the current.
    const bool iecMotor = FSelFan && FSelFan->FMotorID > 0;
    title(opI, iecMotor ? u"Wellenleistung"_s : u"Strom"_s);
    unit(opI, TranslateText(iecMotor ? u"kW"_s : u"A"_s));

    QLabel* lw = opRows_[opLW].Title;
    // With an LWA the title also names the octave type and the LWA; the smaller 8-point font makes
    // room for the longer text.
    if (!k.MainLWA().isEmpty()) {
        setPointSize(lw, 8);
        lw->setText(u' ' + TranslateText(u"Schallleistung"_s) + u'(' + k.MainOct().Typ + u',' + k.MainLWA()
                    + u"):"_s);
    } else {
        setPointSize(lw, 10);
        lw->setText(titleText(u"Schallleistung"_s));
    }

    const bool ec = FSelFan && FSelFan->FMotortype == u"EC"_s;
    QString conTitle, conUnit = u"V"_s;
    switch (k.NennDaten().ControlTyp) {
    // An unknown control type is told apart by the motor: EC fans show a control voltage, others a
    // supply voltage.
    case ctUnknown: conTitle = ec ? u"Steuer-Spg."_s : u"Spannung"_s; break;
    case ctVoltage: conTitle = u"Spannung"_s; break;
    case ctConVolt: conTitle = u"Steuer-Spg."_s; break;
    case ctFrequenz: conTitle = u"Frequenz"_s; conUnit = u"Hz"_s; break;
    case ctFUFreq: conTitle = u"FU-Frequenz"_s; conUnit = u"Hz"_s; break;
    }
    title(opCon, conTitle);
    unit(opCon, conUnit);

    if (ec) {
        title(opTR, u"Fördermitteltemp."_s);
        unit(opTR, u"°C"_s);
    } else {
        // Fans that are not EC keep the temperature row empty: no title, no value, no unit.
        opRows_[opTR].Title->clear();
        setOPValue(opTR, QString());
        setOPUnit(opTR, QString());
    }
}

void TFormViewer::SetUnit()
{
    TKesvan& k = *kesvan_;
    // The density text is refreshed on every call, even when nothing else changes.
    densityLabel_->setText(u"ρ: "_s + fs::floatToStr(app_.Settings.AirDensity) + u' ' + TranslateText(u"kg/m³"_s));
    bool changed = false;
    const TNoisePowerSystem noise = app_.Settings.NoiseUnitSystem == 0 ? nps_NW : nps_AW;
    if (k.NoiseSystem() != noise) {
        k.SetNoiseSystem(noise);
        changed = true;
    }
    if (std::fabs(k.Density() - app_.Settings.AirDensity) > kDensityTolerance) {
        k.SetDensity(app_.Settings.AirDensity);
        changed = true;
    }
    if (!changed)
        return;
    // The sound power's unit follows the weighting at once, not only at the next fan selection.
    setOPUnit(opLW, app_.SoundUnitText);
    // The component's line data are recomputed even without a selected fan; curves and point
    // follow only for a selection.
    k.RecalcLineData();
    if (!FSelFan)
        return;
    rebuildOrClearCurves();
    if (fArretiert) {
        CalcOP();
        RebuildTenderText();
    } else {
        FillOctaveList();
    }
}
