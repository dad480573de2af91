#pragma once
// Fan physics of the sample catalogue: a few base designs, each a dimensionless characteristic,
// scaled to an impeller diameter and a speed by the fan laws.
//
// Dimensionless coefficients (D impeller diameter in m, n_s speed in 1/s, rho air density):
//   flow coefficient      phi    = q / (pi²/4 · D³ · n_s)          q in m³/s
//   pressure coefficient  psi    = dp / (rho/2 · pi² · D² · n_s²)   dp in Pa
//   power coefficient     lambda = P / (rho/8 · pi⁴ · D⁵ · n_s³)    P in W
// so that the efficiency q·dp/P equals phi·psi/lambda, and
//   flow ~ n·D³, pressure ~ n²·D², power ~ n³·D⁵   (the fan laws at constant density).
//
// Each base design gives psi and lambda over x = phi/phiMax in [0, 1]:
//   psi(x)    = psi0 · (1 + a·x − (1 + a)·x²)   with a <= 0 the pressure falls from psi0 to 0
//   lambda(x) = lambda0 · (1 + b·x)             lambda0 is chosen so that the peak total
//                                               efficiency equals etaPeakTotal
// The total pressure adds the dynamic pressure at the outlet, area = alpha · D²:
//   psi_dyn = phi² · pi² / (16 · alpha²).

#include <array>

namespace fs::samplegen {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kAirDensity = 1.2;       // kg/m³, standard air at 20 °C and 1013.25 hPa
inline constexpr double kSecondsPerHour = 3600.0; // s/h
inline constexpr double kSqrt3 = 1.7320508075688772;

/// A-weighting of the octave bands 63 Hz .. 8 kHz, dB (IEC 61672).
inline constexpr std::array<double, 8> kAWeighting = {-26.2, -16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1};

/// Relative octave spectrum, A-weighted, dB per band 63 Hz .. 8 kHz (normalised on use so that the
/// bands add up to 0 dB).
using OctaveShape = std::array<double, 8>;

struct BaseDesign {
    const char* name;
    double psi0;             // –    pressure coefficient at zero flow
    double phiMax;           // –    flow coefficient at free delivery (pressure 0)
    double psiShape;         // –    a of psi(x); <= 0
    double lambdaSlope;      // –    b of lambda(x); > -1
    double etaPeakTotal;     // –    peak total efficiency (overall with motor for EC and AC fans,
                             //      at the shaft for IEC-motor fans, whose motor is a variant)
    double outletAreaFactor; // –    alpha: outlet area in m² = alpha · D²
    double tipSpeedMax;      // m/s  highest circumferential speed pi·D·n of the impeller
    double specificSound;    // dB(A) specific sound power level Kw at best efficiency:
                             //      LwA = Kw + 10·lg(q/(1 m³/s)) + 20·lg(p_t/(1 Pa))
    double speedLaw;         // dB per decade of speed (50 = fan laws with LwA ~ q·p_t²)
    const char* mainNoise;   // "IN", "OUT" or "CAS": the sound type the catalogue's levels are
    double deltaIn, deltaOut, deltaCas; // dB, level of each type against the main type
    OctaveShape spectrumIn, spectrumOut, spectrumCas;
    int erpType;             // ErP category of the catalogue (see kErpCategories)
    int nccType;             // NCC category 0..6
};

enum class DesignId { BackwardEC, ForwardAC, AxialAC, BackwardIEC, BeltDrive, AirCurtain, GridEC, Count };

const BaseDesign& design(DesignId id);

/// A base design's characteristic over x = phi/phiMax in [0, 1].
class DesignCurve {
public:
    explicit DesignCurve(const BaseDesign& d);

    const BaseDesign& base() const { return m_d; }
    double phi(double x) const { return m_d.phiMax * x; }
    double psi(double x) const;
    double psiTotal(double x) const;
    double lambda(double x) const;
    /// Total efficiency phi·psi_t/lambda (0 at zero flow).
    double etaTotal(double x) const { return phi(x) * psiTotal(x) / lambda(x); }
    /// x of the best total efficiency.
    double xBest() const { return m_xBest; }

private:
    const BaseDesign& m_d;
    double m_lambda0 = 1.0;
    double m_xBest = 0.5;
};

/// One point of a characteristic at a real size and speed.
struct FanPoint {
    double flow_m3h;
    double pressure_pa;      // static
    double totalPressure_pa;
    double power_kw;         // input power (lambda already holds the motor for EC and AC fans)
    double speed_rpm;
};

/// The fan laws: the point of coefficient x at impeller diameter D (mm), speed n (1/min) and
/// density rho (kg/m³).
FanPoint fanPoint(const DesignCurve& c, double x, double diameter_mm, double speed_rpm, double rho = kAirDensity);

/// Outlet area of a fan of that design and diameter, m².
double outletArea_m2(const BaseDesign& d, double diameter_mm);

/// Highest speed of the impeller, 1/min, from the design's tip-speed limit.
double speedLimit_rpm(const BaseDesign& d, double diameter_mm);

/// A-weighted sound power level at a point, dB(A): the specific level at the flow and total
/// pressure of the point, plus up to a few dB away from the best efficiency.
double soundPowerA_db(const DesignCurve& c, double x, double diameter_mm, double speed_rpm);

/// The design's relative spectrum of a sound type ("IN", "OUT", "CAS"), normalised to 0 dB total,
/// rounded to 0.1 dB.
OctaveShape relativeSpectrum(const BaseDesign& d, const char* type);

/// ErP categories of the catalogue after EU regulation 327/2011 (Annex I): efficiency targets
/// eta_target = Y·ln(P) − Z + N in % for the input power P in kW, N1 for the first tier (2013),
/// N2 for the second (2015). Categories 2, 4 and 7 are rated with total pressure.
struct ErpBand {
    double upTo_kw; // the row applies up to this input power
    double y, z;
};
struct ErpCategory {
    int type;
    const char* name;
    double n1, n2;       // efficiency grades of tier 1 and tier 2
    ErpBand low, high;   // 0.125..10 kW and 10..500 kW
};
const std::array<ErpCategory, 8>& erpCategories();

/// ErP rating of a best-efficiency point: the state (2 no tier, 5 tier 1, 8 tier 2; 6 and 7 for
/// category 8) and the efficiency grade N.
struct ErpRating {
    int state;
    int grade;
};
ErpRating rateErp(int erpType, double inputPower_kw, double efficiency_percent);

} // namespace fs::samplegen
