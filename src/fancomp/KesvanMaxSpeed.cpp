// TKesvan: the speed at which a duty of an IEC-motor fan needs its motor's power, found on the
// dimensionless characteristic. The curve loader takes it as the maximum-speed curve of a motor
// that gives no highest speed.
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <cmath>

namespace {

using fs::kMmPerMetre;
using fs::kPi2;
using fs::kPi4;
using fs::kSecondsPerHour;
using fs::kSecondsPerMinute;
using fs::kWattsPerKilowatt;

} // namespace

double TKesvan::GetmaxNatOP(double Vol, double dp, double minSpeed, double MotPower) const
{
    if (!(MotPower > 0.0))
        return 0.0;
    if (fPressureMode == pmTotal && Vol > 0.0)
        dp -= DynPressure(Vol);
    if (!(Vol > 0.0 || dp > 0.0))
        return 0.0;
    const TDLData& dl = *fDLDaten;
    const double D = dl.fdRad / kMmPerMetre;
    const double rhoRef = dl.DLCurve.CurveDensity;
    // One fan without the arrangement's factors, in m³/s and Pa.
    const double V1 = Vol / fVolFactor * fVolUFact / kSecondsPerHour;
    const double p1 = dp / fPresFactor * fdpUFact;
    // The duty's system parabola p ~ V² is psi = k·phi² in coefficients, whatever the speed:
    // k = 2·p·pi²·D⁴ / (rho · 16·V²).
    const double flowTerm = 16.0 * V1 * V1;
    const double k = flowTerm > 0.0 ? 2.0 * p1 * kPi2 * std::pow(D, 4) / fDensity / flowTerm : 0.0;
    // A duty right of the characteristic's free-blowing end is served at that end.
    const std::optional<T2DResult> hit = fs::opengine::intersectionOrEnd(dl.DLCurve.pres, std::isfinite(k) ? k : 0.0);
    if (!hit)
        return 0.0;
    const std::optional<double> lambdaAt = fs::opengine::splineYAt(dl.DLCurve.pow, hit->Point.X);
    if (!lambdaAt || fs::exactlyEqual(*lambdaAt, 0.0))
        return 0.0;
    const double lambda = *lambdaAt;

    // Shaft power of the arrangement (kW) at speed n: the fan law with the speed correction, the
    // density and, for a belt drive, the belt's efficiency.
    const auto shaftPower = [&](double n) {
        const double ns = n / kSecondsPerMinute;
        double P = DensityScale(rhoRef, lambda * rhoRef / 8.0 * kPi4 * std::pow(D, 5) * ns * ns * ns);
        const double x = dl.fxFact1 * n + dl.fxFact0 + n * n * dl.fxFact2;
        if (x > 0.0)
            P *= x;
        P = P * fVolFactor / kWattsPerKilowatt;
        if (fRiementrieb && !fIgnoreEtaRT) {
            const double eta = BeltDriveEfficiency(P);
            if (eta > 0.0)
                P /= eta;
        }
        return P;
    };
    double n = std::isfinite(minSpeed) ? minSpeed : 0.0;
    while (dl.fmaxN > n && shaftPower(n) <= MotPower)
        n += 1.0;
    return n;
}
