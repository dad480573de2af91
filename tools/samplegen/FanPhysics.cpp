// The base designs' table and their curves: pressure and power coefficients over the flow, a fan
// point scaled by the fan laws, outlet area, speed limit, sound power and spectrum, and the ErP
// efficiency rating.
#include "samplegen/FanPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fs::samplegen {

namespace {

// The base designs. Coefficients are dimensionless (see FanPhysics.h); each row gives its units.
//  name            psi0  phiMax   a      b     eta   alpha  tip m/s Kw dB(A) law main   dIn  dOut  dCas
const std::array<BaseDesign, static_cast<size_t>(DesignId::Count)> kDesigns = {{
    // Backward-curved centrifugal impeller with an EC motor, free-running (plug fan).
    {"backward-curved EC", 1.10, 0.26, -0.10, 1.00, 0.62, 0.80, 48.0, 34.0, 50.0, "IN", 0.0, 2.0, -9.0,
     {-19, -11, -6, -4, -5, -8, -12, -18}, {-17, -10, -6, -5, -5, -7, -11, -17}, {-12, -7, -5, -6, -9, -13, -18, -25},
     5, 3},
    // Forward-curved (drum) impeller in a scroll housing with an external-rotor AC motor.
    {"forward-curved AC", 2.60, 0.95, -0.05, 2.20, 0.48, 1.10, 24.0, 40.0, 50.0, "OUT", -1.0, 0.0, -8.0,
     {-16, -9, -6, -5, -6, -9, -13, -20}, {-14, -8, -5, -5, -6, -9, -14, -21}, {-10, -6, -5, -7, -10, -15, -20, -27},
     3, 5},
    // Axial impeller in a short casing with an AC motor.
    {"axial AC", 0.50, 0.30, -0.55, -0.10, 0.50, 0.71, 45.0, 38.0, 50.0, "IN", 0.0, 1.0, -10.0,
     {-18, -10, -5, -4, -5, -8, -13, -19}, {-17, -9, -5, -4, -5, -8, -12, -19}, {-13, -7, -5, -6, -9, -14, -19, -26},
     1, 1},
    // Backward-curved impeller on an IEC standard motor (the motor is chosen per variant).
    {"backward-curved IEC", 1.05, 0.22, -0.15, 1.30, 0.79, 0.70, 70.0, 32.0, 52.0, "IN", 0.0, 2.5, -8.0,
     {-20, -12, -6, -4, -5, -7, -11, -17}, {-18, -11, -6, -4, -5, -7, -11, -16}, {-13, -8, -5, -6, -9, -13, -18, -24},
     5, 3},
    // Housed double-inlet centrifugal fan with a belt drive and an IEC motor.
    {"belt-driven centrifugal", 1.25, 0.32, -0.20, 1.10, 0.74, 0.50, 40.0, 36.0, 50.0, "OUT", -1.5, 0.0, -7.0,
     {-15, -9, -6, -5, -6, -8, -12, -19}, {-14, -8, -5, -5, -6, -8, -12, -18}, {-11, -6, -5, -6, -9, -13, -19, -26},
     7, 4},
    // Air curtain: long tangential impeller with an AC motor.
    {"air curtain", 2.00, 1.20, -0.30, 1.50, 0.48, 1.50, 20.0, 44.0, 50.0, "OUT", -2.0, 0.0, -6.0,
     {-14, -8, -5, -5, -6, -9, -14, -21}, {-13, -7, -5, -5, -6, -9, -14, -21}, {-10, -6, -5, -7, -10, -15, -21, -28},
     0, 0},
    // Fan-grid module: backward-curved EC plug fan made for walls of several fans.
    {"fan-grid EC", 1.08, 0.27, -0.12, 1.05, 0.64, 0.80, 46.0, 34.0, 50.0, "IN", 0.0, 2.0, -9.0,
     {-19, -11, -6, -4, -5, -8, -12, -18}, {-17, -10, -6, -5, -5, -7, -11, -17}, {-12, -7, -5, -6, -9, -13, -18, -25},
     5, 0},
}};

// ErP categories after EU regulation 327/2011 (Annex I, table 2). Axial, forward-curved and
// radial-bladed fans share one pair of formulas, backward-curved and mixed-flow fans the other.
constexpr ErpBand kLowerAxial{10.0, 2.74, 6.33};
constexpr ErpBand kUpperAxial{500.0, 0.78, 1.88};
constexpr ErpBand kLowerBackward{10.0, 4.56, 10.5};
constexpr ErpBand kUpperBackward{500.0, 1.1, 2.6};
const std::array<ErpCategory, 8> kErpCategories = {{
    {1, "Axialventilator, statisch", 36, 40, kLowerAxial, kUpperAxial},
    {2, "Axialventilator, total", 50, 58, kLowerAxial, kUpperAxial},
    {3, "Radial vorwärts gekrümmt, statisch", 37, 44, kLowerAxial, kUpperAxial},
    {4, "Radial vorwärts gekrümmt, total", 42, 49, kLowerAxial, kUpperAxial},
    {5, "Radial rückwärts gekrümmt ohne Gehäuse, statisch", 58, 62, kLowerBackward, kUpperBackward},
    {6, "Radial rückwärts gekrümmt mit Gehäuse, statisch", 58, 61, kLowerBackward, kUpperBackward},
    {7, "Radial rückwärts gekrümmt mit Gehäuse, total", 61, 64, kLowerBackward, kUpperBackward},
    {8, "Diagonalventilator, statisch", 47, 50, kLowerBackward, kUpperBackward},
}};

double round1(double v) { return std::round(v * 10.0) / 10.0; }

} // namespace

const BaseDesign& design(DesignId id)
{
    return kDesigns[static_cast<size_t>(id)];
}

DesignCurve::DesignCurve(const BaseDesign& d) : m_d(d)
{
    // lambda0 := max over x of phi·psi_t/(1 + b·x), divided by the wanted peak efficiency; the
    // grid of 2000 steps puts the peak within 0.05 % of x.
    double best = 0.0;
    for (int i = 1; i <= 2000; ++i) {
        const double x = i / 2000.0;
        const double f = phi(x) * psiTotal(x) / (1.0 + d.lambdaSlope * x);
        if (f > best) {
            best = f;
            m_xBest = x;
        }
    }
    m_lambda0 = best / d.etaPeakTotal;
}

double DesignCurve::psi(double x) const
{
    if (x >= 1.0)
        return 0.0;
    const double a = m_d.psiShape;
    return std::max(0.0, m_d.psi0 * (1.0 + a * x - (1.0 + a) * x * x));
}

double DesignCurve::psiTotal(double x) const
{
    const double f = phi(x);
    return psi(x) + f * f * kPi * kPi / (16.0 * m_d.outletAreaFactor * m_d.outletAreaFactor);
}

double DesignCurve::lambda(double x) const
{
    return m_lambda0 * (1.0 + m_d.lambdaSlope * x);
}

FanPoint fanPoint(const DesignCurve& c, double x, double diameter_mm, double speed_rpm, double rho)
{
    const double dia = diameter_mm / 1000.0; // m
    const double ns = speed_rpm / 60.0;      // 1/s
    const double flowScale = kPi * kPi / 4.0 * dia * dia * dia * ns;              // m³/s per unit phi
    const double pressureScale = rho / 2.0 * kPi * kPi * dia * dia * ns * ns;       // Pa per unit psi
    const double powerScale = rho / 8.0 * std::pow(kPi, 4) * std::pow(dia, 5) * ns * ns * ns; // W per unit lambda
    FanPoint p{};
    p.flow_m3h = c.phi(x) * flowScale * kSecondsPerHour;
    p.pressure_pa = c.psi(x) * pressureScale;
    p.totalPressure_pa = c.psiTotal(x) * pressureScale;
    p.power_kw = c.lambda(x) * powerScale / 1000.0;
    p.speed_rpm = speed_rpm;
    return p;
}

double outletArea_m2(const BaseDesign& d, double diameter_mm)
{
    const double dia = diameter_mm / 1000.0;
    return d.outletAreaFactor * dia * dia;
}

double speedLimit_rpm(const BaseDesign& d, double diameter_mm)
{
    return d.tipSpeedMax * 60.0 / (kPi * diameter_mm / 1000.0);
}

double soundPowerA_db(const DesignCurve& c, double x, double diameter_mm, double speed_rpm)
{
    // The level at the best point of the same speed follows the specific sound power level; away
    // from it the flow separates and the level rises by up to 5 dB at the ends of the curve.
    const double xb = c.xBest();
    const FanPoint best = fanPoint(c, xb, diameter_mm, speed_rpm);
    const double width = std::max(xb, 1.0 - xb);
    const double off = (x - xb) / width;
    return c.base().specificSound + 10.0 * std::log10(best.flow_m3h / kSecondsPerHour)
           + 20.0 * std::log10(best.totalPressure_pa) + 5.0 * off * off;
}

OctaveShape relativeSpectrum(const BaseDesign& d, const char* type)
{
    const OctaveShape& s = std::strcmp(type, "OUT") == 0 ? d.spectrumOut
                           : std::strcmp(type, "CAS") == 0 ? d.spectrumCas
                                                           : d.spectrumIn;
    double sum = 0.0;
    for (double v : s)
        sum += std::pow(10.0, v / 10.0);
    const double total = 10.0 * std::log10(sum);
    OctaveShape out{};
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = round1(s[i] - total);
    return out;
}

const std::array<ErpCategory, 8>& erpCategories()
{
    return kErpCategories;
}

ErpRating rateErp(int erpType, double inputPower_kw, double efficiency_percent)
{
    for (const ErpCategory& cat : kErpCategories) {
        if (cat.type != erpType)
            continue;
        const ErpBand& band = inputPower_kw <= cat.low.upTo_kw ? cat.low : cat.high;
        const double base = band.y * std::log(inputPower_kw) - band.z;
        ErpRating r{2, static_cast<int>(std::lround(efficiency_percent - base))};
        if (efficiency_percent >= base + cat.n1)
            r.state = erpType == 8 ? 6 : 5;
        if (efficiency_percent >= base + cat.n2)
            r.state = erpType == 8 ? 7 : 8;
        return r;
    }
    return {0, 0};
}

} // namespace fs::samplegen
