// TKesvan: operating points of fans with an IEC motor from the dimensionless characteristic.
//
// A point (phi, psi) of the characteristic and a power coefficient lambda map at speed n (1/min)
// with impeller diameter D (m) and density rho by the fan laws to
//   flow      V = phi · (π²/4) · D³ · (n/60)            (m³/s)
//   pressure  p = psi · (rho/2) · π² · D² · (n/60)²     (Pa)
//   power     P = lambda · (rho/8) · π⁴ · D⁵ · (n/60)³  (W)
// The duty's system parabola p = k V² is speed-free in these terms: psi = phi² · (2 p π² D⁴ / rho)
// / (16 V²), so the duty's point of the characteristic is found first and the speed follows from
// its flow coefficient.
#include "base/WKNumbers.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Rounding.h"
#include "platform/core/Units.h"

#include <cmath>

using namespace fs::opengine;

namespace {

using fs::kMmPerMetre;
using fs::kPi2;
using fs::kPi4;
using fs::kSecondsPerHour;
using fs::kSecondsPerMinute;
using fs::kWattsPerKilowatt;
constexpr double kPi2Times3600 = kPi2 * kSecondsPerHour; // 3600 π²
/// Speed curves are built from the characteristic at t = 0, 0.1, ..., 1.
constexpr int kCurveSteps = 10;
/// Reference speed of the sound power when the characteristic gives none at the point.
constexpr double kDefaultSoundSpeed = 3000.0;

/// Flow (m³/h, times volFactor) of flow coefficient phi at speed n.
double dlFlow(double phi, double D, double n, double volFactor)
{
    return phi * (kPi2 / 4.0) * D * D * D * (n / kSecondsPerMinute) * kSecondsPerHour * volFactor;
}

/// Pressure (Pa, times presFactor) of pressure coefficient psi at speed n and density rho.
double dlPressure(double psi, double rho, double D, double n, double presFactor)
{
    const double rev = n / kSecondsPerMinute;
    return psi * (rho / 2.0) * kPi2 * D * D * rev * rev * presFactor;
}

/// Y of the first point of s at x; at the characteristic's end points their stored values.
std::optional<double> valueAt(const TKeSpline& s, double x)
{
    return splineYAt(s, x);
}

} // namespace

double TKesvan::SystemParabolaTerm(double D, double rho, double dp) const
{
    return 2.0 * dp * fdpUFact * kPi2 * D * D * D * D / rho;
}

double TKesvan::SystemFlowTerm(double V) const
{
    const double q = V * fVolUFact / kSecondsPerHour;
    return 16.0 * q * q;
}

double TKesvan::FlowCoefficient(double n, double D, double V) const
{
    const double phi = 4.0 * V * fVolUFact / (kPi2Times3600 * D * D * D * n / kSecondsPerMinute);
    return std::isfinite(phi) ? phi : 0.0;
}

double TKesvan::DutyFlowCoefficient(const TKeSpline& Characteristic, double D, double V, double dp) const
{
    const double flowTerm = SystemFlowTerm(V);
    const double k = fs::exactlyEqual(flowTerm, 0.0) ? 0.0 : SystemParabolaTerm(D, fDensity, dp) / flowTerm;
    // A duty right of the characteristic's free-blowing end is served at that end.
    if (const auto r = intersectionOrEnd(Characteristic, k))
        return r->Point.X;
    return 0.0;
}

double TKesvan::SpeedForFlowCoefficient(double D, double V, double phi) const
{
    const double rawSpeed = V * fVolUFact / kSecondsPerHour * 4.0 / (D * D * D * kPi2 * phi) * kSecondsPerMinute;
    return double(fs::roundHalfEven(rawSpeed).value_or(0));
}

double TKesvan::DLFanPower(double lambda, double n) const
{
    const TDLData& dl = *fDLDaten;
    const double rhoRef = dl.DLCurve.CurveDensity;
    const double D = dl.fdRad / kMmPerMetre;
    const double rev = n / kSecondsPerMinute;
    double P = lambda * (rhoRef / 8.0) * kPi4 * D * D * D * D * D * rev * rev * rev;
    P = DensityScale(rhoRef, P);
    // Speed correction of the measured power coefficient.
    const double x = dl.fxFact1 * n + dl.fxFact0 + n * n * dl.fxFact2;
    if (x > 0.0)
        P *= x;
    return P * fVolFactor / kWattsPerKilowatt;
}

void TKesvan::BuildDLSpeedCurve(double n, TKeCurve& Speed) const
{
    const TDLData& dl = *fDLDaten;
    const double D = dl.fdRad / kMmPerMetre;
    Speed.Clear(true, 0);
    // Only the pressure is read from this curve.
    for (int s = 0; s <= kCurveSteps; ++s) {
        const TVertex c = dl.DLCurve.pres.Value(double(s) / kCurveSteps);
        const double phi = c.X < 0.0f ? 0.0 : double(c.X);
        const double V = dlFlow(phi, D, n, fVolFactor);
        const double p = dlPressure(c.Y, fDensity, D, n, fPresFactor);
        Speed.pres.AddPoint({ float(V), float(p) });
    }
}

TProcessOPResult TKesvan::CalcOPByDLData(TOperatingPoint& OP, bool IgnoreOvermax)
{
    const TDLData& dl = *fDLDaten;
    const TKeCurve& dlc = dl.DLCurve;
    const double D = dl.fdRad / kMmPerMetre;

    OP.ClearData(false);
    FillOPOctaves(OP); // the relative spectra
    double V = OP.sVol;
    double p = OP.sdp;
    double n = OP.sSpeed;
    if (fs::exactlyEqual(V, 0.0) && fs::exactlyEqual(p, 0.0) && OP.sSpeed == 0)
        return popNotReached;
    // Without a speed range there is no usable characteristic (and nothing to scale the load by).
    if (!(dl.fmaxN > 0.0))
        return popNotReached;

    double V1 = V / fVolFactor;
    double p1 = p / fPresFactor;
    double phi = 0.0;
    if (n > 0.0) {
        phi = FlowCoefficient(n, D, V1);
        TKeCurve speed;
        BuildDLSpeedCurve(n, speed);
        p = valueAt(speed.pres, V).value_or(double(speed.pres.Value(1.0).Y));
        p1 = p / fPresFactor;
    } else {
        phi = DutyFlowCoefficient(dlc.pres, D, V1, p1);
    }
    OP.AnlParabel = V > 0.0 ? p / (V * V) : TKeCurve::kMaxParabola;

    // Speed from the flow coefficient, and the tolerance band around it.
    n = SpeedForFlowCoefficient(D, V1, phi);
    const double nPlus = n * (100.0 + fTolerance.plus) / 100.0;
    const double nMinus = n * (100.0 - fTolerance.minus) / 100.0;

    // Speed limits: the characteristic's range and the selected motor's maximum speed.
    const TMotorDaten motor = MotorDaten();
    const bool hasMotor = !motor.Baugroesse.isEmpty();
    int limit = 0;
    if (n > dl.fmaxN) {
        n = dl.fmaxN;
        limit = 1;
    }
    if (hasMotor && n > motor.maxN && motor.maxN > 0.0) {
        n = motor.maxN;
        limit = 2;
    }
    if (dl.fminN > n) {
        n = dl.fminN;
        limit = 4;
    }
    if (fCurveType == ctFixedVoltage && hasMotor)
        limit = 3;

    TProcessOPResult result = popReached;
    if (limit == 0) {
        // With tolerances the fan runs at its motor's speed, which must lie in the band.
        if (fTolerance.used && motor.maxN > 0.0)
            result = (nMinus <= motor.maxN && motor.maxN <= nPlus) ? popReached : popNotReached;
    } else {
        // The point moves along the duty's system parabola onto the curve of the limiting speed.
        TKeCurve limitCurve;
        const TKeCurve* onto = nullptr;
        if (limit == 1 || limit == 4) {
            BuildDLSpeedCurve(n, limitCurve);
            onto = &limitCurve;
        } else if (limit == 2) {
            onto = Curves->GetCurveByType(10);
        } else {
            onto = Curves->GetNominalCurve(false, false);
            if (onto != nullptr)
                n = onto->CurveParameter;
        }
        if (onto != nullptr) {
            const TVertex at = parabolaPointOrEnd(onto->pres, V, p).value_or(TVertex{});
            V = at.X;
            p = at.Y;
            V1 = V / fVolFactor;
            p1 = p / fPresFactor;
            phi = FlowCoefficient(n, D, V1);
        }
        if (fTolerance.used)
            result = (nMinus <= n && n <= nPlus) ? popInTolerance : popNotReached;
        else if (!IgnoreOvermax)
            result = popNotReached;
    }

    if (!CheckDefAreas(V, p, false))
        return popNotAllowed;

    // Fan shaft power at the point.
    double Pfan = 0.0;
    if (const auto lambda = valueAt(dlc.pow, phi))
        Pfan = DLFanPower(*lambda, n);

    // Sound power: the characteristic's value moved from its reference speed to n.
    const double nRef = valueAt(dlc.N, phi).value_or(kDefaultSoundSpeed);
    double Lw = 0.0;
    if (nRef > 0.0) {
        if (const auto lw = valueAt(dlc.LwVol, phi))
            Lw = *lw + DLSoundCorrection(n, nRef);
    }

    // Drive train: belt, motor.
    const double dpDyn = DynPressure(V);
    const double etaBD = (fRiementrieb && !fIgnoreEtaRT) ? BeltDriveEfficiency(Pfan) : 0.0;
    double Pshaft = etaBD > 0.0 ? Pfan / etaBD : Pfan;
    double etaMot = 0.0;
    if (motor.CalcEta)
        etaMot = MotorEfficiency(Pshaft / fVolFactor);
    else if (motor.eta > 0.0)
        etaMot = motor.eta;
    const double P = etaMot > 0.0 ? Pshaft / etaMot : Pshaft;
    if (fPowerSystem == puHP)
        Pshaft *= kHPPerKW;

    OP.eta_stat = FanEfficiency(V, p, P);
    OP.eta_tot = FanEfficiency(V, p + dpDyn, P);
    OP.Vol = V;
    OP.Velocity = OutletVelocity(V / fVolFactor);
    OP.dp = p;
    OP.dp_dyn = dpDyn;
    OP.dp_tot = p + dpDyn;
    OP.PShaft = Pshaft;
    OP.PShaftVent = Pfan;
    OP.P = P;
    OP.I = 0.0;
    OP.N = double(fs::roundHalfEven(n).value_or(0));
    OP.eta_Mot = 100.0 * etaMot;
    OP.eta_BD = 100.0 * etaBD;
    OP.eta_FU = 0.0;
    OP.Lw = RoundToDecimals(1, 0, Lw);
    OP.LoadFactor = RoundToDecimals(1, 0, OP.N / dl.fmaxN * 100.0);
    OP.dp_Inlet = NozzlePressure(V);
    OP.Param = n;
    OP.Control = limit == 3 ? motor.f : ControlAtOP(n, OP);
    OP.SFP = SpecificFanPower(V, P);
    CalcFE_Values(OP, Pfan);
    OP.FMT = MaxMediumTempAtOP(P);
    FillOPOctaves(OP);
    CalcNCCEfficiency(OP);

    if (!fCheckingVariants)
        Curves->CalcIntersections(V, p);
    BuildDLPointCurve(OP, n, etaBD, etaMot);
    return result;
}

double TKesvan::DLSoundCorrection(double n, double nRef) const
{
    // Fan law of sound: Log_Fact dB per decade of speed, and FanCount equal sources. Without a
    // speed there is nothing to move the level by.
    const double speedTerm = (n > 0.0 && nRef > 0.0) ? fLOGFact * std::log10(n / nRef) : 0.0;
    return speedTerm + 10.0 * std::log10(double(fFanCount > 0 ? fFanCount : 1));
}

void TKesvan::BuildDLPointCurve(TOperatingPoint& OP, double n, double etaBD, double etaMot) const
{
    if (!OP.MyCurve)
        return;
    const TDLData& dl = *fDLDaten;
    const TKeCurve& dlc = dl.DLCurve;
    const double D = dl.fdRad / kMmPerMetre;
    const double rhoRef = dlc.CurveDensity;
    TKeCurve& c = *OP.MyCurve;
    c.Clear(true, 0);
    c.CurveParameter = n;
    c.CurveType = 0;
    c.CurveColor = 0;
    c.ShowNoise = false;
    c.CurveDensity = rhoRef;

    double power = 0.0; // the last power found along the curve
    for (int s = 0; s <= kCurveSteps; ++s) {
        const TVertex pt = dlc.pres.Value(double(s) / kCurveSteps);
        const double phi = pt.X < 0.0f ? 0.0 : double(pt.X);
        const double psi = pt.Y;
        const double Vt = VolToUnit(dlFlow(phi, D, n, fVolFactor));
        const double pt_ = DpToUnit(DensityScale(rhoRef, dlPressure(psi, rhoRef, D, n, fPresFactor)));
        const double dynT = DynPressure(Vt);
        c.pres.AddPoint({ float(Vt), float(pt_) });
        c.pres_Tot.AddPoint({ float(Vt), float(pt_ + dynT) });
        c.N.AddPoint({ float(Vt), float(n) });
        if (const auto lambda = valueAt(dlc.pow, phi)) {
            double shaft = DLFanPower(*lambda, n);
            if (fRiementrieb && etaBD > 0.0 && !fIgnoreEtaRT)
                shaft /= etaBD;
            c.Shaftpow.AddPoint({ float(Vt), float(fPowerSystem == puHP ? shaft * kHPPerKW : shaft) });
            power = etaMot > 0.0 ? shaft / etaMot : shaft;
            c.pow.AddPoint({ float(Vt), float(power) });
        }
        c.eta_stat.AddPoint({ float(Vt), float(FanEfficiency(Vt, pt_, power)) });
        c.eta_tot.AddPoint({ float(Vt), float(FanEfficiency(Vt, pt_ + dynT, power)) });
        const double nRef = valueAt(dlc.N, phi).value_or(kDefaultSoundSpeed);
        if (nRef > 0.0) {
            const double corr = DLSoundCorrection(n, nRef);
            if (const auto lw = valueAt(dlc.LwVol, phi))
                c.LwVol.AddPoint({ float(Vt), float(*lw + corr) });
            if (const auto lw = valueAt(dlc.LwDP, psi))
                c.LwDP.AddPoint({ float(pt_), float(*lw + corr) });
        }
    }
}

double TKesvan::GetMaxN4OP()
{
    const TMotorDaten motor = MotorDaten();
    TOperatingPoint point(true);
    point.sVol = OPVol();
    point.sdp = OPdp();
    const double k = fMainOP->AnlParabel;
    double nMax = GetmaxNatOP(OPVol(), OPdp(), 0.0, motor.PNenn);
    if (nMax > motor.maxN)
        nMax = motor.maxN;

    // Walk up the system parabola with a flow step that shrinks whenever a step overshoots.
    TProcessOPResult result = CalcOP(&point);
    int step = 20;
    double answer = 0.0;
    const double topSpeed = double(fs::roundHalfEven(fDLDaten->fmaxN).value_or(0));
    while (point.N <= nMax && result == popReached) {
        answer = point.N;
        if (fs::exactlyEqual(point.N, nMax))
            break;
        // At the characteristic's top speed the point cannot get faster: stop there.
        if (point.N >= topSpeed)
            break;
        const double keepVol = point.sVol;
        const double keepDp = point.sdp;
        point.sVol = point.sVol + step;
        point.sdp = point.sVol * point.sVol * k;
        result = CalcOP(&point);
        if (result != popReached && step > 1) {
            point.sVol = keepVol;
            point.sdp = keepDp;
            step = step > 5 ? int(fs::roundHalfEven(step * 0.8).value_or(1)) : step - 1;
            result = CalcOP(&point);
        }
    }
    return answer;
}
