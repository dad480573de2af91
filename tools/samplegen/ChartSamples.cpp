// Fan types that show the chart's less common forms: characteristics drawn on logarithmic axes,
// and axial fans whose curves have the stall dip of a real axial impeller (the pressure falls
// between shut-off and the peak where the flow separates from the blades, then rises again).
#include "samplegen/GenContext.h"

#include <algorithm>
#include <cmath>

namespace fs::samplegen {

namespace {

// Stall-dip characteristic over x = phi/phiMax, as a share of the peak pressure coefficient:
// peak at kPeakX, shut-off pressure kShutOff of the peak, the dip centred at kDipX with depth
// kDipDepth and width kDipWidth (a Gaussian), free delivery at x = 1.
constexpr double kPeakX = 0.52;
constexpr double kShutOff = 0.88;
constexpr double kDipX = 0.30;
constexpr double kDipDepth = 0.30;
constexpr double kDipWidth = 0.075;
// Points measured along a stall-dip curve: enough to show the dip.
constexpr int kStallCurvePoints = 25;
// Highest total efficiency (air power over input power) a stall-dip curve may show: where the
// dip's pressure lies above the plain characteristic, the input power rises with it.
constexpr double kStallPeakEfficiency = 0.72;

double stallShape(double x)
{
    double base = 0.0;
    if (x >= kPeakX) {
        const double u = (x - kPeakX) / (1.0 - kPeakX);
        base = 1.0 - u * u;
    } else {
        const double u = (kPeakX - x) / kPeakX;
        base = 1.0 - (1.0 - kShutOff) * u * u;
    }
    const double d = (x - kDipX) / kDipWidth;
    return std::max(0.0, base - kDipDepth * std::exp(-0.5 * d * d));
}

} // namespace

void planChartSamples(const std::function<TypePlan(FamilyId, int, int, int, bool)>& make,
                      const std::function<void(TypePlan)>& add)
{
    // Axial fans with the stall dip in two sizes, without defined areas, so that the whole curve
    // with its dip shows.
    for (int diameter : {500, 630}) {
        TypePlan t = make(FamilyId::AXA, 0, diameter, 50, false);
        t.stallDip = true;
        add(t);
    }
    // Characteristics on logarithmic axes: an EC fan with defined areas, and an IEC-motor fan
    // (dimensionless characteristic).
    {
        TypePlan t = make(FamilyId::RKE, 0, 225, 50, true);
        t.logScale = true;
        t.definedAreas = true;
        add(t);
    }
    {
        TypePlan t = make(FamilyId::RKN, 0, 560, 50, false);
        t.logScale = true;
        add(t);
    }
}

void addStallDip(TypeModel& m)
{
    if (!m.plan.stallDip || m.curves.empty())
        return;
    const double psiPeak = m.curve.base().psi0;
    const double dia = m.plan.diameter_mm / 1000.0; // m
    for (MeasuredCurve& c : m.curves) {
        const double speed = c.points.front().speed_rpm; // the curve's speed at zero flow
        c.points.clear();
        c.current_a.clear();
        for (int i = 0; i < kStallCurvePoints; ++i) {
            const double x = static_cast<double>(i) / (kStallCurvePoints - 1);
            const double n = m.fam.drive == Drive::AC ? speed * (1.0 - kAcCurveSlip * x) : speed;
            FanPoint pt = fanPoint(m.curve, x, m.plan.diameter_mm, n);
            // Pressure by the fan laws from the stall-dip coefficient (see FanPhysics.h).
            const double ns = n / 60.0;
            const double pressureScale = kAirDensity / 2.0 * kPi * kPi * dia * dia * ns * ns; // Pa per unit psi
            const double dyn = pt.totalPressure_pa - pt.pressure_pa;
            pt.pressure_pa = psiPeak * stallShape(x) * pressureScale;
            pt.totalPressure_pa = pt.pressure_pa + dyn;
            const double airPower_kw = pt.flow_m3h / 3600.0 * pt.totalPressure_pa / 1000.0;
            pt.power_kw = std::max(pt.power_kw, airPower_kw / kStallPeakEfficiency);
            c.points.push_back(pt);
            c.current_a.push_back(m.currentFor(pt.power_kw, c.voltage_v));
        }
    }
    const MeasuredCurve& nominal = m.curves.front();
    m.maxPressure_pa = 0.0;
    m.maxCurrent_a = 0.0;
    for (size_t i = 0; i < nominal.points.size(); ++i) {
        m.maxPressure_pa = std::max(m.maxPressure_pa, nominal.points[i].pressure_pa);
        m.maxCurrent_a = std::max(m.maxCurrent_a, nominal.current_a[i]);
    }
}

} // namespace fs::samplegen
