// TOperatingPoint: construction with or without its own curve, copying, clearing, the caption and
// the set point; and the list of operating points.
#include "curves/OperatingPoint.h"

#include "curves/KeCurve.h"
#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

#include <cmath>

namespace {

/// Curve type of an operating point's own curve.
constexpr int kOperatingPointCurveType = 3;

// Caption form of a percentage: the general number text, a space and "%", so 75 gives "75 %".
QString percentText(double value)
{
    return fs::floatToStr(value) + QStringLiteral(" %");
}

} // namespace

TOperatingPoint::TOperatingPoint(bool WithCurve)
{
    // Without WithCurve, MyCurve stays null, and both Assign and ClearData then leave the curve
    // out.
    if (WithCurve) {
        MyCurve = std::make_unique<TKeCurve>();
        MyCurve->CurveType = kOperatingPointCurveType;
    }
}

// Defined here, where TKeCurve is a complete type, because the header only forward-declares it and
// the unique_ptr member has to destroy it.
TOperatingPoint::~TOperatingPoint() = default;

void TOperatingPoint::Assign(const TOperatingPoint& Source)
{
    // Copying a point onto itself would hand MyCurve to its own Assign; the early return avoids
    // that.
    if (&Source == this)
        return;
    // The stored text and the mark are copied as they stand, so a caption that is not custom keeps
    // Source's "<sLFP> %" together with Source's sLFP.
    fCaption = Source.fCaption;
    CustomCap = Source.CustomCap;
    sLFP = Source.sLFP;
    PointSet = Source.PointSet;
    sVol = Source.sVol;
    sdp = Source.sdp;
    Vol = Source.Vol;
    dp = Source.dp;
    dp_dyn = Source.dp_dyn;
    dp_Install = Source.dp_Install;
    dp_Inlet = Source.dp_Inlet;
    dp_add = Source.dp_add;
    dp_tot = Source.dp_tot;
    AnlParabel = Source.AnlParabel;
    Param = Source.Param;
    P = Source.P;
    PShaft = Source.PShaft;
    PShaftVent = Source.PShaftVent;
    I = Source.I;
    N = Source.N;
    eta_stat = Source.eta_stat;
    eta_tot = Source.eta_tot;
    eta_Mot = Source.eta_Mot;
    eta_BD = Source.eta_BD;
    eta_FU = Source.eta_FU;
    Lw = Source.Lw;
    LoadFactor = Source.LoadFactor;
    LFP = Source.LFP;
    SFP = Source.SFP;
    FEI = Source.FEI;
    FEPact = Source.FEPact;
    FEPref = Source.FEPref;
    etaNCC = Source.etaNCC;
    Velocity = Source.Velocity;
    Velocity_out = Source.Velocity_out;
    // CopyOctaves copies all fields of each spectrum, including the texts Typ and Mounting.
    CopyOctaves(Source.OctavesIN, OctavesIN);
    CopyOctaves(Source.OctavesOUT, OctavesOUT);
    CopyOctaves(Source.OctavesCAS, OctavesCAS);
    FMT = Source.FMT;
    Control = Source.Control;
    // Only an existing curve is filled: a point built without a curve does not gain one, and a
    // Source without a curve leaves this point's curve as it was rather than clearing it.
    if (MyCurve && Source.MyCurve)
        MyCurve->Assign(Source.MyCurve.get(), false);
}

void TOperatingPoint::ClearData(bool WithSetPoints)
{
    // Without WithSetPoints the request and the caption survive, so a recalculation can wipe the
    // results while keeping what was asked for.
    if (WithSetPoints) {
        sLFP = 0.0;
        sVol = 0.0;
        sdp = 0.0;
        sSpeed = 0;
        // Only the text is cleared and CustomCap stays, so a custom caption then reads as empty
        // until SetCaption is called.
        fCaption.clear();
        PointSet = psLFP;
    }
    Vol = dp = dp_dyn = dp_Install = dp_Inlet = dp_add = 0.0;
    // dp_tot and etaNCC are results like the others: a calculation that stops early must not
    // leave the previous point's values behind.
    dp_tot = 0.0;
    AnlParabel = Param = 0.0;
    P = PShaft = PShaftVent = I = N = 0.0;
    eta_stat = eta_tot = eta_Mot = eta_BD = eta_FU = 0.0;
    Lw = LoadFactor = LFP = SFP = 0.0;
    FEI = FEPact = FEPref = 0.0;
    etaNCC = 0.0;
    Velocity = Velocity_out = 0.0;
    FMT = Control = 0.0;
    if (MyCurve)
        MyCurve->Clear(true, 0);
    ClearOctaves(OctavesIN);
    ClearOctaves(OctavesOUT);
    ClearOctaves(OctavesCAS);
}

bool TOperatingPoint::ResultsFinite() const
{
    // This list holds exactly the doubles that ClearData zeroes, 31 of them; a result that
    // ClearData gains must be added here as well or it is not checked.
    const double results[] = {Vol, dp, dp_dyn, dp_Install, dp_Inlet, dp_add, dp_tot, AnlParabel, Param, P, PShaft,
                              PShaftVent, I, N, eta_stat, eta_tot, eta_Mot, eta_BD, eta_FU, Lw, LoadFactor, LFP, SFP,
                              FEI, FEPact, FEPref, etaNCC, Velocity, Velocity_out, FMT, Control};
    for (const double r : results)
        if (!std::isfinite(r))
            return false;
    // For each spectrum the total, the two further levels and the eight bands are tested; Typ and
    // Mounting hold no numbers.
    for (const TOctaves* o : {&OctavesIN, &OctavesOUT, &OctavesCAS}) {
        const double levels[] = {o->Total, o->LPx, o->LP1, o->Oct63Hz, o->Oct125Hz, o->Oct250Hz,
                                 o->Oct500Hz, o->Oct1kHz, o->Oct2kHz, o->Oct4kHz, o->Oct8kHz};
        for (const double level : levels)
            if (!std::isfinite(level))
                return false;
    }
    return true;
}

QString TOperatingPoint::Caption() const
{
    // Examples: not custom, psLFP, LFP 80 gives "80 %"; LFP 0 with sLFP 100 gives "100 %"; psPoint
    // gives empty whatever the values are.
    if (CustomCap)
        return fCaption;
    if (PointSet == psPoint)
        return QString();
    // A NaN load percentage is shown as it is rather than hidden behind the requested one.
    if (LFP > 0.0 || std::isnan(LFP))
        return percentText(LFP);
    return percentText(sLFP);
}

void TOperatingPoint::SetCaption(const QString& Value)
{
    // Caption reads fCaption only while CustomCap is set, so the "<sLFP> %" text stored for an
    // empty Value is kept but not shown by Caption.
    CustomCap = !Value.isEmpty();
    fCaption = CustomCap ? Value : percentText(sLFP);
}

void TOperatingPoint::SetMyLFP(double Value)
{
    if (fs::exactlyEqual(Value, sLFP))
        return;
    sLFP = Value;
    if (!CustomCap)
        fCaption = percentText(Value);
}

TOperatingPoint* TOperatingPoints::AddItem()
{
    // Every point the list creates, copies made by Assign included, has its own curve, so it takes
    // Source's curve data whenever Source has one.
    return Append(std::make_unique<TOperatingPoint>(true));
}

void TOperatingPoints::Assign(const TOperatingPoints& Source)
{
    if (&Source == this)
        return;
    // ClearData frees the current points; under the list rules it does not reset the cursor.
    ClearData();
    // A null item returned by GetItem is skipped, so the copy then holds fewer points than Source.
    for (int i = 0; i < Source.Count(); ++i)
        if (const TOperatingPoint* p = Source.GetItem(i))
            AddItem()->Assign(*p);
}
