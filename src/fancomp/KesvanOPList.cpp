// TKesvan: the further operating points (OPList), the point of one fan of the arrangement, the
// rounded copies for display and the system parabola's end on the maximum curve.
#include "base/WKNumbers.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"

#include <cmath>

namespace {

/// Load percentages of the standard operating-point list.
constexpr double kStdListLoads[] = { 80.0, 60.0 };

double sig(int n, double x)
{
    return RoundToSignificant(n, 0, x);
}

double dec(int n, double x)
{
    return RoundToDecimals(n, 0, x);
}

/// Pressures for display: 2 significant digits up to 10, 3 up to 50, whole numbers above.
double roundPressure(double x)
{
    if (x <= 10.0)
        return sig(2, x);
    if (x <= 50.0)
        return sig(3, x);
    return sig(2, x);
}

/// Currents for display: 2 significant digits below 10, 3 below 50, whole numbers from 50.
double roundCurrent(double x)
{
    if (x < 10.0)
        return sig(2, x);
    if (x < 50.0)
        return sig(3, x);
    return sig(2, x);
}

/// 10 log10(count): the level of count equal, incoherent sources above one of them.
double levelOfCount(int count)
{
    return count > 0 ? 10.0 * std::log10(double(count)) : 0.0;
}

} // namespace

void TKesvan::RoundOP(const TOperatingPoint& OP, std::unique_ptr<TOperatingPoint>& RoundedOP) const
{
    if (!RoundedOP)
        RoundedOP = std::make_unique<TOperatingPoint>(true);
    if (RoundedOP.get() != &OP)
        RoundedOP->Assign(OP);
    RoundOP(*RoundedOP);
}

void TKesvan::RoundOP(TOperatingPoint& R) const
{
    R.Vol = sig(3, R.Vol);
    if (fUnitSystem == usImperial) {
        R.dp = sig(3, R.dp);
        R.dp_dyn = sig(2, R.dp_dyn);
        R.dp_Inlet = sig(2, R.dp_Inlet);
    } else {
        R.dp = roundPressure(R.dp);
        R.dp_dyn = roundPressure(R.dp_dyn);
        R.dp_Inlet = roundPressure(R.dp_Inlet);
        R.dp_tot = roundPressure(R.dp_tot);
    }
    R.N = sig(0, R.N);
    R.Lw = sig(0, R.Lw);
    R.eta_Mot = sig(0, R.eta_Mot);
    R.eta_BD = sig(0, R.eta_BD);
    R.eta_FU = sig(0, R.eta_FU);
    R.eta_stat = dec(1, R.eta_stat);
    R.eta_tot = dec(1, R.eta_tot);
    R.etaNCC = dec(1, R.etaNCC);
    R.LoadFactor = dec(1, R.LoadFactor);
    if (R.Control > 0.0)
        R.Control = sig(HasIECMotor() ? 3 : 2, R.Control);
    R.PShaft = sig(3, R.PShaft);
    R.PShaftVent = sig(3, R.PShaftVent);
    R.I = roundCurrent(R.I);
    R.P = R.P < 1.0 ? sig(2, R.P) : sig(3, R.P);
    R.SFP = sig(2, R.SFP);
    R.FEI = dec(2, R.FEI);
    R.LFP = dec(2, R.LFP);
    // Temperatures are shown up to the next whole degree, as the permissible temperature is
    // computed (RoundToDecimals mode 2).
    R.FMT = RoundToDecimals(0, 2, R.FMT);
}

const TOperatingPoint& TKesvan::rMainOP()
{
    RoundOP(*fMainOP, fRoundedMOP);
    return *fRoundedMOP;
}

const TOperatingPoint& TKesvan::rSingleOP()
{
    RoundOP(*fSingleOP, fRoundedSOP);
    return *fRoundedSOP;
}

void TKesvan::OPCap(int Position, const QString& Value)
{
    if (Position >= 0 && Position < fOPList->Count())
        fOPList->GetItem(Position)->SetCaption(Value);
}

void TKesvan::SetStdOPList()
{
    fOPList->ClearData();
    CustomOPEdit = false;
    for (double load : kStdListLoads) {
        TOperatingPoint* point = fOPList->AddItem();
        point->PointSet = psLFP;
        point->SetMyLFP(load);
    }
    RecalcOPList();
}

void TKesvan::RecalcOPList()
{
    // The main point's flow and pressure to 4 digits; a percentage point moves along its system
    // parabola (flow × x, pressure × x²).
    const double mainVol = RoundToSignificant(4, 0, fMainOP->Vol);
    const double mainDp = RoundToSignificant(4, 0, fMainOP->dp);
    for (int i = 0; i < fOPList->Count(); ++i) {
        TOperatingPoint* point = fOPList->GetItem(i);
        if (point->PointSet == psLFP) {
            const double x = point->sLFP / 100.0;
            point->sVol = mainVol * x;
            point->sdp = x * x * mainDp;
        }
        CalcOP(point);
    }
}

void TKesvan::CalcSingleOP()
{
    const TOperatingPoint& M = *fMainOP;
    TOperatingPoint& S = *fSingleOP;
    S.ClearData(true);
    S.Vol = M.Vol / fVolFactor;
    S.dp = M.dp / fPresFactor;
    S.dp_dyn = M.dp_dyn / fPresFactor;
    S.Param = M.Param;
    S.P = M.P / fVolFactor;
    S.PShaft = M.PShaft / fVolFactor;
    S.PShaftVent = M.PShaftVent / fVolFactor;
    S.I = M.I / fVolFactor;
    S.N = M.N;
    S.eta_stat = M.eta_stat;
    S.eta_tot = M.eta_tot;
    S.eta_Mot = M.eta_Mot;
    S.eta_BD = M.eta_BD;
    S.eta_FU = M.eta_FU;
    S.LoadFactor = M.LoadFactor;
    const double fans = levelOfCount(fFanCount);
    S.Lw = M.Lw - fans;
    S.OctavesIN.Total = M.OctavesIN.Loaded() ? M.OctavesIN.Total - fans : 0.0;
    S.OctavesOUT.Total = M.OctavesOUT.Loaded() ? M.OctavesOUT.Total - fans : 0.0;
    S.OctavesCAS.Total = M.OctavesCAS.Loaded() ? M.OctavesCAS.Total - fans : 0.0;
}

TVertex TKesvan::maxBPIntersection() const
{
    const TKeCurve* maxCurve = fLineField->Count() > 0 ? fLineField->GetMaxCurve(false) : nullptr;
    if (maxCurve == nullptr)
        return {};
    // A duty right of the curve's free-blowing end meets it at that end; a duty at zero flow at its
    // shut-off point.
    return fs::opengine::parabolaPointOrEnd(maxCurve->pres, OPVol(), OPdp()).value_or(TVertex{});
}
