// TKesvan: energy indices at an operating point: the fan energy index FEI after AMCA 208 and the
// NCC target efficiency.
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"

#include <cmath>

namespace {

/// AMCA 208 reference fan: flow and pressure allowances, standard air density.
constexpr double kRefFlowAllowance_m3h = 424.8; // 0.118 m³/s
constexpr double kRefPressureAllowance_pa = 100.0;
constexpr double kStandardDensity = 1.2;
/// Reference fan efficiency for total and static pressure ratings.
constexpr double kRefEtaTotal = 0.66;
constexpr double kRefEtaStatic = 0.60;
/// Reference transmission: 0.96 · (H / (H + 1.64))^0.05.
constexpr double kRefTransmission = 0.96;
constexpr double kRefTransmissionKnee_kw = 1.64;
constexpr double kRefTransmissionExponent = 0.05;
/// Reference motor efficiency: a quartic in log10 of the input power below 185 kW, constant above.
constexpr double kRefMotorLimit_kw = 185.0;
constexpr double kRefMotorEtaAbove = 0.962;
constexpr double kRefMotorCoef[] = { -0.003812, 0.025834, -0.072577, 0.125559, 0.850274 };
/// NCC: pressures up to 200 Pa use the low-pressure formula.
constexpr double kNCCLowPressureLimit_pa = 200.0;

/// ErP categories rated with total pressure.
bool ratedWithTotalPressure(int typ)
{
    return typ == 2 || typ == 4 || typ == 7;
}

double referenceTransmission(double H)
{
    return kRefTransmission * std::pow(H / (H + kRefTransmissionKnee_kw), kRefTransmissionExponent);
}

double quartic(const double (&c)[5], double x)
{
    return (((c[0] * x + c[1]) * x + c[2]) * x + c[3]) * x + c[4];
}

} // namespace

void TKesvan::CalcFE_Values(TOperatingPoint& myOP, double HiAct) const
{
    myOP.FEI = 0.0;
    const TNominalData nd = NennDaten();
    const bool total = ratedWithTotalPressure(nd.ERP.Typ);
    const double p = total ? myOP.dp + myOP.dp_dyn : myOP.dp;
    const double eta0 = total ? kRefEtaTotal : kRefEtaStatic;

    // Reference fan power (kW) at the point, with the flow and pressure allowances.
    const double Qref = (VolumeFlowToM3h(fUnitSystem, myOP.Vol) + kRefFlowAllowance_m3h) / 3600.0;
    const double Pref = PressureToPa(fUnitSystem, p) + fDensity / kStandardDensity * kRefPressureAllowance_pa;
    const double Href = Qref * Pref / (eta0 * 1000.0);
    if (Href > 0.0 && std::isfinite(Href)) {
        const double etaTrans = referenceTransmission(Href);
        const double Ht = Href / etaTrans;
        const double etaMtr = Ht < kRefMotorLimit_kw ? quartic(kRefMotorCoef, std::log10(Ht)) : kRefMotorEtaAbove;
        myOP.FEPref = Href / etaTrans / etaMtr;
    } else {
        // A pressure below the negative allowance has no reference fan.
        myOP.FEPref = 0.0;
    }

    if (MotorID() < 1 || fMotorTyp != QStringLiteral("IEC")) {
        myOP.FEPact = myOP.P;
    } else if (!(HiAct > 0.0)) {
        // Without shaft power there is no actual input power to rate.
        myOP.FEPact = 0.0;
    } else {
        const double HtAct = fRiementrieb ? HiAct / referenceTransmission(HiAct) : HiAct;
        const TMotorDaten m = MotorDaten();
        const double x = std::log10(HtAct);
        double eta = (((m.factA * x + m.factB) * x + m.factC) * x + m.factD) * x + m.factE;
        if (!(eta > 0.0))
            eta = m.eta;
        myOP.FEPact = eta > 0.0 ? HiAct / eta : HiAct;
    }
    if (!fs::exactlyEqual(myOP.FEPact, 0.0) && std::isfinite(myOP.FEPact))
        myOP.FEI = myOP.FEPref / myOP.FEPact;
}

void TKesvan::CalcNCCEfficiency(TOperatingPoint& OP) const
{
    OP.etaNCC = 0.0;
    const double p = PressureToPa(fUnitSystem, OP.dp);
    if (p <= kNCCLowPressureLimit_pa) {
        if (p > 0.0)
            OP.etaNCC = (0.13 * std::log(p) - 0.3) * 100.0;
        return;
    }
    if (!(OP.P > 0.0))
        return;
    // Records in descending minPower: the first that the point's power reaches.
    for (const TNCCValue& v : fNCCValues) {
        if (v.minPower <= OP.P) {
            OP.etaNCC = (v.A * std::log(OP.P) - v.B + v.N) * v.X;
            return;
        }
    }
}
