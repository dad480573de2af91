// TKesvan: the curve cursor (curve set, curve, readout point) and the values read from the curves
// there, for the component's own curves and for the second data set's.
#include "fancomp/Kesvan_Comp.h"

namespace {

/// Readout values below this are shown as 0.
constexpr double kMinReadout = 0.001;

double shown(double v)
{
    return v < kMinReadout ? 0.0 : v;
}

/// The point of a spline read at PointIndex of CurvePoints intervals: (0, 0) for no intervals, at
/// t = 1 exactly for the last point; each coordinate below 0.001 taken as 0. PointIndex is not
/// bounded: outside 0 .. CurvePoints the spline gives its end point.
TVertex curvePointAt(const TKeSpline& s, int PointIndex, int CurvePoints)
{
    if (CurvePoints == 0)
        return TVertex{};
    const double t = PointIndex == CurvePoints ? 1.0 : PointIndex * (1.0 / CurvePoints);
    TVertex v = s.Value(t);
    v.X = float(shown(v.X));
    v.Y = float(shown(v.Y));
    return v;
}

/// Y of a spline of curve C at the readout point; 0 without a curve.
double readY(const TKeCurve* C, const TKeSpline TKeCurve::*spline, int PointIndex, int CurvePoints)
{
    return C == nullptr ? 0.0 : curvePointAt(C->*spline, PointIndex, CurvePoints).Y;
}

double readX(const TKeCurve* C, int PointIndex, int CurvePoints)
{
    return C == nullptr ? 0.0 : curvePointAt(C->pres, PointIndex, CurvePoints).X;
}

/// ErP state of a fan type that is not rated.
constexpr int kErpNotRated = 2;

} // namespace

// ---- the component's own cursor ---------------------------------------------------------------------

void TKesvan::SetCurveType(TCurveType Value)
{
    switch (Value) {
    case ctNormal:
        Curves = fLineField.get();
        break;
    case ctFixedVoltage:
        if (fFixedLF->Count() == 0) {
            Value = ctNormal; // no fixed-voltage curves: the normal curves stay current
            Curves = fLineField.get();
        } else {
            Curves = fFixedLF.get();
        }
        break;
    case ctInfo:
        Curves = fInfoLF.get();
        break;
    default:
        return;
    }
    fCurveType = Value;
}

void TKesvan::SetCurveIndex(int Value)
{
    const int count = Curves->Count();
    if (Value > count - 1)
        Value = count - 1;
    fCurveIndex = Value;
    // Below 0 (-1 by the callers' convention) the current curve is the main point's own curve.
    Curve = Value < 0 ? fMainOP->MyCurve.get() : Curves->Items(Value);
}

bool TKesvan::GoToNomCurve(bool maxIfNotFound)
{
    const int i = fLineField->GetNominalCurveIndex(maxIfNotFound, false);
    if (i < 0)
        return false;
    SetCurveIndex(i);
    return true;
}

bool TKesvan::GoToMaxCurve()
{
    const int i = fLineField->GetMaxCurveIndex(false);
    if (i < 0)
        return false;
    SetCurveIndex(i);
    return true;
}

double TKesvan::maxAirFlow() const
{
    return shown(fLineField->maxVol());
}

double TKesvan::maxStatPressure() const
{
    return shown(fLineField->maxdp());
}

double TKesvan::Airflow() const
{
    return readX(Curve, fPointIndex, fCurvePoints);
}

double TKesvan::statPressure() const
{
    return readY(Curve, &TKeCurve::pres, fPointIndex, fCurvePoints);
}

double TKesvan::dynPressure() const
{
    return shown(DynPressure(Airflow()));
}

double TKesvan::totPressure() const
{
    return readY(Curve, &TKeCurve::pres_Tot, fPointIndex, fCurvePoints);
}

double TKesvan::Current() const
{
    return readY(Curve, &TKeCurve::I, fPointIndex, fCurvePoints);
}

double TKesvan::Power() const
{
    return readY(Curve, &TKeCurve::pow, fPointIndex, fCurvePoints);
}

double TKesvan::ShaftPower() const
{
    return readY(Curve, &TKeCurve::Shaftpow, fPointIndex, fCurvePoints);
}

double TKesvan::Speed() const
{
    return readY(Curve, &TKeCurve::N, fPointIndex, fCurvePoints);
}

double TKesvan::stat_Eta() const
{
    return readY(Curve, &TKeCurve::eta_stat, fPointIndex, fCurvePoints);
}

double TKesvan::tot_Eta() const
{
    return readY(Curve, &TKeCurve::eta_tot, fPointIndex, fCurvePoints);
}

// ---- the second data set's cursor ---------------------------------------------------------------------

void TKesvan::ClearSecDataSet()
{
    TSecondDS& s = *fSecDataSet;
    s.HasData = false;
    s.vTyp.clear();
    s.Frequenz.clear();
    s.MotorID = -1;
    for (QString* t : {&s.vTypAnzeige, &s.TypAnzeige, &s.Spg_Variante, &s.Phase, &s.MotorTyp, &s.KurzBeschreibung,
                       &s.Beschreibung, &s.PDFFile, &s.TypCode, &s.Betriebsanleitung, &s.Notification,
                       &s.Notification_PDF, &s.Aufbauschema, &s.AufbauPDF, &s.ProduktInfo, &s.Logo, &s.MainLWA})
        t->clear();
    s.archiviert = s.ExVentilator = s.ErPField = false;
    s.VentiAustritt = 0.0;
    s.MainCat = s.SubCat = s.SerieID = 0;
    s.Notification_Silent = false;
    s.Riementrieb = false;
    s.LOGFact = 0.0;
    ClearSoundData(s.SoundAW);
    ClearSoundData(s.SoundNW);
    s.DLDaten->Clear();
    s.NomCurves->Clear();
    s.FixCurves->Clear();
    s.CurveIndex = 0;
    s.CurvePoints = 27;
    s.PointIndex = 0;
    // Nothing of an earlier fan type's second data set may stay behind a load without one.
    s.NominalData.Clear();
    s.DefinedAreas->ClearData();
    s.LogScale = false;
}

bool TKesvan::HasSecDS(bool OnlyERP) const
{
    const TSecondDS& s = *fSecDataSet;
    return OnlyERP ? s.HasData && s.NominalData.ERP.State != kErpNotRated : s.HasData;
}

int TKesvan::SecDSCurveCount() const
{
    return fCurveType == ctFixedVoltage ? fSecDataSet->FixCurves->Count() : fSecDataSet->NomCurves->Count();
}

void TKesvan::SetSecDSCurveIndex(int Value)
{
    const int count = SecDSCurveCount();
    fSecDataSet->CurveIndex = Value > count - 1 ? count - 1 : Value;
}

TKeCurve* TKesvan::SecDSCurCurve() const
{
    const TKeCurves& set = fCurveType == ctFixedVoltage ? *fSecDataSet->FixCurves : *fSecDataSet->NomCurves;
    const int i = fSecDataSet->CurveIndex;
    // An empty set (index -1) or an index the set does not hold names no curve.
    if (i < 0 || i >= set.Count())
        return nullptr;
    return set.Items(i);
}

TSoundData TKesvan::SecDSSoundData() const
{
    return fNoisePowerSystem == nps_AW ? fSecDataSet->SoundAW : fSecDataSet->SoundNW;
}

double TKesvan::SDSAirflow() const
{
    return readX(SecDSCurCurve(), fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSstatPressure() const
{
    return readY(SecDSCurCurve(), &TKeCurve::pres, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSdynPressure() const
{
    return SecDSCurCurve() == nullptr ? 0.0 : shown(DynPressure(SDSAirflow()));
}

double TKesvan::SDStotPressure() const
{
    return readY(SecDSCurCurve(), &TKeCurve::pres_Tot, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSCurrent() const
{
    return readY(SecDSCurCurve(), &TKeCurve::I, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSPower() const
{
    return readY(SecDSCurCurve(), &TKeCurve::pow, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSShaftPower() const
{
    return readY(SecDSCurCurve(), &TKeCurve::Shaftpow, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSSpeed() const
{
    return readY(SecDSCurCurve(), &TKeCurve::N, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDSstat_Eta() const
{
    return readY(SecDSCurCurve(), &TKeCurve::eta_stat, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}

double TKesvan::SDStot_Eta() const
{
    return readY(SecDSCurCurve(), &TKeCurve::eta_tot, fSecDataSet->PointIndex, fSecDataSet->CurvePoints);
}
