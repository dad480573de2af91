// TKesvan: values derived at an operating point (unit conversion of curve values, outlet velocity,
// dynamic and nozzle pressure, density scaling, efficiencies, control value, medium temperature).
// Where a formula cannot be evaluated (zero area, zero power, log of a non-positive power) the
// routine returns its documented fallback, never inf or NaN.
#include "base/WKNumbers.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <cmath>

namespace {

using fs::kSecondsPerHour;
using fs::kSecondsPerMinute;
using fs::kWattsPerKilowatt;
constexpr double kSquareFeetPerSquareMetre = 10.7639;
constexpr double kLitresPerCubicMetre = 1000.0;
/// The catalogue's reference density (kg/m³) and the program's default density.
constexpr double kCatalogueDensity = 1.2;
constexpr double kDefaultDensity = 1.15;
/// Signal value an EC or voltage-controlled fan gets at or above its maximum control value (0-10 V).
constexpr double kControlCap = 10.0;
/// Belt transmission efficiency after EU regulation 327/2011: 0.89 up to 1 kW, 0.96 from 5 kW.
constexpr double kBeltEtaLow = 0.89;
constexpr double kBeltEtaHigh = 0.96;
constexpr double kBeltPowerLow = 1.0;
constexpr double kBeltPowerHigh = 5.0;

bool isZero(double x)
{
    return fs::exactlyEqual(x, 0.0);
}

/// x, or fallback when x is not a finite number (a division by zero or a log of 0 on the way).
double finiteOr(double x, double fallback)
{
    return std::isfinite(x) ? x : fallback;
}

/// Three significant digits (halves to even).
double sig3(double x)
{
    return RoundToSignificant(3, 0, x);
}

/// Control value on a linear scale from min (speed 0) to max (speed nominal); NaN when nominal
/// is 0 or the value is not finite.
double linearControl(double n, double nominal, double min, double max)
{
    if (isZero(nominal))
        return std::nan("");
    const double c = min + n / nominal * (max - min);
    return std::isfinite(c) ? sig3(c) : std::nan("");
}

} // namespace

double TKesvan::VolToUnit(double V) const
{
    return V / fVolUFact;
}

double TKesvan::DpToUnit(double p) const
{
    return p / fdpUFact;
}

double TKesvan::ParabolaCoefToUnit(double k) const
{
    return finiteOr(k * fVolUFact * fVolUFact / fdpUFact, 0.0);
}

double TKesvan::OutletVelocity(double V) const
{
    const double A = fVentiAustritt;
    if (isZero(A))
        return 0.0;
    double v = 0.0;
    switch (fVolSystem) {
    case vs_m3h:
        v = V / kSecondsPerHour / A;
        break;
    case vs_cfm:
        v = (V / kSecondsPerMinute) / (A * kSquareFeetPerSquareMetre); // ft³/min over ft² -> ft/s
        break;
    case vs_lps:
        v = V / (A * kLitresPerCubicMetre);
        break;
    case vs_m3s:
        v = V / A;
        break;
    }
    return finiteOr(v, 0.0);
}

QString TKesvan::VelocityUnit() const
{
    return fVolSystem == vs_cfm ? QStringLiteral("ft/s") : QStringLiteral("m/s");
}

double TKesvan::NozzlePressure(double V) const
{
    const double k = NennDaten().KFactor;
    if (!(k > 0.0))
        return 0.0;
    // Flow through the nozzle from its differential pressure: V = k · sqrt(2 Δp / rho).
    const double v = VolumeFlowToM3h(fUnitSystem, V);
    const double p = (v / k) * (v / k) * fDensity / 2.0;
    return finiteOr(fdpSystem == dp_InWG ? p / kPaPerInWG : p, 0.0);
}

double TKesvan::DynPressure(double V) const
{
    if (isZero(V))
        return 0.0;
    const double A = fVentiAustritt;
    if (isZero(A))
        return 0.0;
    // p_dyn = rho/2 · c², c = flow of one fan (m³/s) / outlet area.
    const double v = VolumeFlowToM3h(fUnitSystem, V / fVolFactor) / kSecondsPerHour;
    const double p = 0.5 * fDensity * v * v / (A * A);
    return finiteOr(DpToUnit(p), 0.0);
}

double TKesvan::DynPressureTimes(double V, double x) const
{
    if (isZero(V) || isZero(x))
        return 0.0;
    const double pd = DynPressure(V);
    return pd > 0.0 ? pd * x : 0.0;
}

double TKesvan::DensityScale(double rhoRef, double x) const
{
    if (!(fDensity > 0.0) || !(rhoRef > 0.0))
        return x;
    return x * fDensity / rhoRef;
}

double TKesvan::DensityUnscale(double rhoRef, double x) const
{
    if (!(fDensity > 0.0) || !(rhoRef > 0.0))
        return x;
    return rhoRef * x / fDensity;
}

double TKesvan::FanEfficiency(double V, double p, double P) const
{
    if (isZero(P))
        return 0.0;
    // eta = V (m³/s) · p (Pa) / P (W), in %.
    const double eta = (V * fVolUFact / kSecondsPerHour) * (p * fdpUFact) / (P * kWattsPerKilowatt) * 100.0;
    if (!std::isfinite(eta) || eta > 100.0)
        return 0.0;
    return eta;
}

double TKesvan::SpecificFanPower(double V, double P) const
{
    const double flow = V * fVolUFact / kSecondsPerHour;
    if (isZero(flow))
        return 0.0;
    return finiteOr(P * kWattsPerKilowatt / flow, 0.0);
}

double TKesvan::BeltDriveEfficiency(double P) const
{
    const double a = P / fVolFactor; // power of one fan
    if (std::isnan(a))
        return 0.0;
    if (a >= kBeltPowerHigh)
        return kBeltEtaHigh;
    if (a <= kBeltPowerLow)
        return kBeltEtaLow;
    // The straight line through (1 kW, 0.89) and (5 kW, 0.96).
    return 0.0175 * a + 0.8725;
}

namespace {

double motorPolynomial(const TMotorDaten& m, double P_kW)
{
    if (!(P_kW > 0.0))
        return std::nan("");
    const double x = std::log10(P_kW);
    return (((m.factA * x + m.factB) * x + m.factC) * x + m.factD) * x + m.factE;
}

} // namespace

double TKesvan::MotorEfficiency(double P) const
{
    const double eta = motorPolynomial(SelMotor(), P);
    if (!std::isfinite(eta) || eta > 100.0)
        return 0.0;
    return eta;
}

double TKesvan::MotorEfficiencyHP(double P) const
{
    const double kW = fPowerSystem == puHP ? P / kHPPerKW : P;
    return finiteOr(motorPolynomial(SelMotor(), kW), 0.0);
}

double TKesvan::ControlAtOP(double n, const TOperatingPoint& OP)
{
    if (!(n > 0.0))
        return 0.0;
    const double min = gNominalData.ECminControl;
    const double max = gNominalData.ECmaxControl;
    const double nom = gNominalData.ECNomSpeed;

    if (fMotorTyp == QStringLiteral("EC")) {
        const double c = linearControl(n, nom, min, max);
        if (std::isnan(c))
            return 0.0;
        if (c >= max)
            return kControlCap;
        return c < 0.0 ? 0.0 : c;
    }

    if (fMotorTyp == QStringLiteral("IEC") && MotorID() > 0) {
        if (gNominalData.ControlTyp == ctUnknown)
            gNominalData.ControlTyp = ctFUFreq; // an IEC motor without control type runs on a converter
        switch (gNominalData.ControlTyp) {
        case ctVoltage:
        case ctConVolt: {
            const TVariante* v = SelVar();
            if (v == nullptr)
                return n;
            const double c = linearControl(n, v->fMotordaten.maxN, min, max);
            if (std::isnan(c))
                return n;
            return c >= max ? kControlCap : c;
        }
        case ctFrequenz:
        case ctFUFreq: {
            const TMotorDaten m = MotorDaten();
            if (!(m.f > 0.0) || !(m.NNenn > 0.0))
                return 0.0;
            // Motor speed at the point's load: from n_sync at no load to NNenn at rated load; the
            // frequency that gives speed n then scales with n / n_load.
            const double nSync = SynchronousSpeed(m.Polzahl, m.f);
            const double ratedShaftPower = m.PNenn * fVolFactor;
            if (isZero(ratedShaftPower))
                return 0.0;
            const double load = OP.PShaft / ratedShaftPower;
            const double nLoad = nSync + load * (m.NNenn - nSync);
            if (isZero(nLoad))
                return 0.0;
            return finiteOr(m.f * n / nLoad, 0.0);
        }
        case ctUnknown:
            break;
        }
        return n;
    }

    if ((isZero(nom) && isZero(min) && isZero(max)) || gNominalData.ControlTyp == ctVoltage)
        return n;
    const double c = linearControl(n, nom, min, max);
    return std::isnan(c) ? n : c;
}

bool TKesvan::ComputesMediumTemp() const
{
    return fMotorTyp == QStringLiteral("EC");
}

double TKesvan::MaxMediumTempAtOP(double P) const
{
    if (!ComputesMediumTemp())
        return 0.0;
    const TNominalData nd = NennDaten();
    if (isZero(nd.P1))
        return nd.FMT1;
    // Catalogue data at 1.2 kg/m³ are referred to the default density 1.15 kg/m³.
    const double pRef
        = fs::exactlyEqual(nd.Density, kCatalogueDensity) ? nd.P1 / kCatalogueDensity * kDefaultDensity : nd.P1;
    // The permissible temperature rises linearly from FMT1 at rated power to maxTdRate at no load.
    const double T = nd.FMT1 + (1.0 - P / pRef) * (nd.maxTdRate - nd.FMT1);
    if (!std::isfinite(T) || !(T > nd.FMT1))
        return nd.FMT1;
    return T < nd.maxT ? RoundToDecimals(0, 2, T) : nd.maxT;
}
