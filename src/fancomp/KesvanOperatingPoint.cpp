// TKesvan: the entry points of the operating-point engine and the curve-set method: choosing the
// curve (or the two curves) of the current set on which a duty lies, and the point on one curve.
// Interpolation between two curves is in KesvanOPInterpolation.cpp, the dimensionless method of
// fans with an IEC motor in KesvanDLMethod.cpp.
#include "base/WKNumbers.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"

#include <cmath>

using namespace fs::opengine;

bool TKesvan::HasIECMotor() const
{
    return MotorID() > 0 && fMotorTyp == QStringLiteral("IEC");
}

TProcessOPResult TKesvan::ProcessOP(bool IgnoreOvermax)
{
    TProcessOPResult result;
    if (HasIECMotor()) {
        result = CalcOPByDLData(*fMainOP, IgnoreOvermax);
        // A belt-driven fan is rated at the speed of the operating point.
        if (fRiementrieb)
            if (TVariante* v = SelVar())
                v->CalcErPData(*fMainOP->MyCurve, *this);
    } else {
        result = CalcOPOnLineField(*fMainOP);
        // Fan types whose ErP state asks for a rating at the operating point (state 99).
        if (gNominalData.ERP.State == kErPRateAtOperatingPoint)
            if (TVariante* v = SelVar())
                v->CalcErPData(*fMainOP->MyCurve, *this);
    }
    // A catalogue value no calculation can use (one beyond a float, one that is no number) leaves
    // results that are no numbers: no point is shown with them.
    result = UnlessNotFinite(*fMainOP, result);
    fMainOP->LFP = 100.0;
    return result;
}

TProcessOPResult TKesvan::ProcessOP(double vol, double dp, bool IgnoreOvermax)
{
    return ProcessOP(vol, dp, 0, IgnoreOvermax);
}

TProcessOPResult TKesvan::ProcessOP(double vol, double dp, int Speed, bool IgnoreOvermax)
{
    fMainOP->ClearData(true);
    fMainOP->sVol = vol < 0.0 ? 0.0 : vol;
    fMainOP->sdp = dp < 0.0 ? 0.0 : dp;
    fMainOP->sSpeed = Speed < 0 ? 0 : Speed;
    return ProcessOP(IgnoreOvermax);
}

TProcessOPResult TKesvan::CalcOP(TOperatingPoint* OP2Calc)
{
    if (OP2Calc == nullptr)
        return popNotReached;
    const TProcessOPResult result
        = UnlessNotFinite(*OP2Calc, HasIECMotor() ? CalcOPByDLData(*OP2Calc, true) : CalcOPOnLineField(*OP2Calc));
    const double mainVol = fMainOP->Vol;
    OP2Calc->LFP = 0.0;
    if (OP2Calc->Vol > 0.0 && mainVol > 0.0) {
        const double lfp = OP2Calc->Vol / mainVol * 100.0;
        if (std::isfinite(lfp))
            OP2Calc->LFP = RoundToSignificant(2, 0, lfp);
    }
    return result;
}

TProcessOPResult TKesvan::CheckOptPoint(double vol, double dp)
{
    TOperatingPoint point(true);
    point.Assign(*fMainOP);
    point.sVol = vol < 0.0 ? 0.0 : vol;
    point.sdp = dp < 0.0 ? 0.0 : dp;
    point.sSpeed = 0;
    return CalcOP(&point);
}

void TKesvan::FillDerivedOPValues(TOperatingPoint& OP)
{
    OP.Velocity = OutletVelocity(OP.Vol / fVolFactor);
    OP.dp_dyn = DynPressure(OP.Vol);
    OP.dp_tot = OP.dp + OP.dp_dyn;
    OP.Control = ControlAtOP(OP.Param, OP);
    OP.dp_Inlet = NozzlePressure(OP.Vol);
    OP.eta_stat = RoundToDecimals(1, 0, FanEfficiency(OP.Vol, OP.dp, OP.P));
    OP.eta_tot = RoundToDecimals(1, 0, FanEfficiency(OP.Vol, OP.dp_tot, OP.P));
    OP.SFP = SpecificFanPower(OP.Vol, OP.P);
    CalcFE_Values(OP, 0.0);
    OP.FMT = MaxMediumTempAtOP(OP.P);
}

TProcessOPResult TKesvan::UnlessNotFinite(TOperatingPoint& OP, TProcessOPResult result)
{
    if (OP.ResultsFinite())
        return result;
    OP.ClearData(false);
    return popNotReached;
}

TProcessOPResult TKesvan::ToleranceResult(const TOperatingPoint& OP, TProcessOPResult inside) const
{
    const TToleranz& t = fTolerance;
    const bool within = t.minAF <= OP.Vol && OP.Vol <= t.maxAF && t.mindp <= OP.dp && OP.dp <= t.maxdp;
    return within ? inside : popNotReached;
}

TProcessOPResult TKesvan::CalcOPOnLineField(TOperatingPoint& OP)
{
    TimeLog.clear();
    OP.ClearData(false);
    FillOPOctaves(OP); // the relative spectra

    const double V = OP.sVol;
    double p = OP.sdp;
    const int n = OP.sSpeed;
    TKeCurves& LF = *Curves;
    if (!((V > 0.0 || p > 0.0 || n > 0) && LF.Count() > 0))
        return popNotReached;

    if (n > 0)
        p = FindOPForSpeed(n, V);
    else if (fPressureMode == pmTotal)
        p = p - DynPressure(V);

    if (!CheckDefAreas(V, p, false))
        return popNotAllowed;

    OP.AnlParabel = V > 0.0 ? p / (V * V) : TKeCurve::kMaxParabola;
    LF.CalcIntersections(V, p);
    const int count = LF.Count();
    for (int i = 0; i < count; ++i)
        intersectAtCurveEnd(*LF.Items(i), V, p);

    if (count == 1)
        return CalcOPOnSingleCurve(OP, 0, V);

    // The last curve that lies below the duty.
    int below = -1;
    for (int i = 0; i < count; ++i)
        if (curveBelowDuty(*LF.Items(i), V, p))
            below = i;
    const int above = below < count - 1 ? below + 1 : below;

    if (fCurveType == ctFixedVoltage) {
        // Fixed-voltage curves are never interpolated: the nearer of the two neighbouring curves.
        int m = above;
        if (below == -1)
            m = 1;
        if (below == above)
            m = count - 1;
        const auto distance = [&](int i) {
            const TOperatingPoint& x = LF.Items(i)->IntersectionData;
            const float dx = float(x.Vol) - float(V);
            const float dy = float(x.dp) - float(p);
            return std::sqrt(dx * dx + dy * dy);
        };
        if (distance(m - 1) < distance(m))
            m = m - 1;
        return CalcOPOnSingleCurve(OP, m, V);
    }
    if (below == -1)
        return CalcOPOnSingleCurve(OP, 0, V);
    if (below == above) {
        const int m = LF.GetNominalCurveIndex(true, false);
        if (m < 0)
            return popNotReached;
        return CalcOPOnSingleCurve(OP, m, V);
    }
    return CalcOPBetweenCurves(OP, below, above, V, p);
}

TProcessOPResult TKesvan::CalcOPOnSingleCurve(TOperatingPoint& OP, int m, double V)
{
    SetCurveIndex(m);
    const TKeCurve& c = *Curves->Items(m);
    if (OP.MyCurve)
        OP.MyCurve->Assign(&c, true);
    const TOperatingPoint& x = c.IntersectionData;
    OP.Vol = x.Vol;
    OP.dp = x.dp;
    OP.P = x.P;
    OP.I = x.I;
    OP.N = x.N;
    OP.Param = c.CurveParameter;
    OP.PShaft = 0.0;
    OP.PShaftVent = 0.0;
    FillDerivedOPValues(OP);
    OP.Lw = SoundPowerAtOP(OP);
    FillOPOctaves(OP);

    // Load factor: the requested flow in % of the maximum curve's flow on the same parabola.
    if (m == Curves->GetMaxCurveIndex(false)) {
        OP.LoadFactor = 100.0;
    } else {
        const TKeCurve* maxCurve = Curves->GetMaxCurve(false);
        OP.LoadFactor = maxCurve != nullptr ? checkedRatioOr(V, maxCurve->IntersectionData.Vol, 0.0) * 100.0 : 0.0;
    }
    CalcNCCEfficiency(OP);

    if (fTolerance.used)
        return ToleranceResult(OP, popInTolerance);
    if (OP.Vol > kReachedFlowShare * V && (fCurveType == ctFixedVoltage || Curves->Count() == 1))
        return popInTolerance;
    return popNotReached;
}

double TKesvan::FindOPForSpeed(int n, double V)
{
    TKeCurves& LF = *Curves;
    LF.CalcIntersections4N(V, n);
    const int count = LF.Count();
    int b = 0;
    if (count > 1) {
        int below = -1;
        for (int i = 0; i < count; ++i) {
            const TKeCurve& c = *LF.Items(i);
            if (c.MaxAirflow() < V || c.IntersectionData.N < n)
                below = i;
        }
        const int above = below < count - 1 ? below + 1 : below;
        if (fCurveType == ctFixedVoltage) {
            b = below == above ? count - 1 : (below == -1 ? 1 : above);
            const double nLow = LF.Items(b - 1)->IntersectionData.N;
            const double nHigh = LF.Items(b)->IntersectionData.N;
            if (n - nLow < nHigh - n)
                b = b - 1;
        } else if (below == above) {
            b = LF.GetNominalCurveIndex(true, false);
        } else if (below == -1) {
            b = 0;
        } else {
            // Bisection on the pressure between the two curves until the point's speed is n. It
            // works on a point of its own, so the point being computed (MainOP or a list point) is
            // not overwritten.
            const TKeCurve& lower = *LF.Items(below);
            double pHigh = LF.Items(above)->IntersectionData.dp;
            double pLow = lower.IntersectionData.dp;
            if (n < lower.MaxSpeed())
                return 0.0;
            TOperatingPoint work(true);
            work.sVol = V;
            work.sSpeed = 0;
            double tolerance = 1.0; // 1/min, widened by 1 every 30 steps so that the search ends
            for (int step = 1;; ++step) {
                work.sdp = pLow + (pHigh - pLow) / 2.0;
                CalcOPOnLineField(work);
                if (!std::isfinite(work.N))
                    return 0.0;
                if (n > work.N)
                    pLow = work.sdp;
                else
                    pHigh = work.sdp;
                if (std::fabs(n - work.N) < tolerance)
                    return work.dp;
                if (step % 30 == 0)
                    tolerance += 1.0;
            }
        }
    }
    if (b < 0)
        return 0.0;
    SetCurveIndex(b);
    return LF.Items(b)->IntersectionData.dp;
}
