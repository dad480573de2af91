// Energy ratings: the ErP rating of a variant after EU regulation 327/2011 with the catalogue
// maker's rating table, the fan energy index FEI after AMCA 208 and the NCC target efficiency.
// Logarithms are taken of positive values only: a point without pressure or power gets 0.
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "curves/SplineShape.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>

namespace {

using fs::kMmPerMetre;
using fs::kPi;
using fs::kSecondsPerHour;
using fs::kSecondsPerMinute;
using fs::kWattsPerKilowatt;
double sig3(double x)
{
    return RoundToSignificant(3, 0, x);
}

int roundToInt(double x)
{
    const auto r = fs::roundHalfEven(x);
    return r ? int(*r) : 0;
}

/// First hit of the spline at X = x; nullopt when the spline does not take x.
std::optional<double> yAtX(const TKeSpline& s, double x)
{
    T2DResults hits;
    if (!s.KnownX(float(x), hits) || hits.NumberOfHits < 1)
        return std::nullopt;
    return double(hits.Point[0].Y);
}

/// Points along the dimensionless characteristic that every variant's ErP curve is built from.
constexpr std::size_t kErPSamples = 26;

struct TErPSamples {
    std::array<TVertex, kErPSamples> pressure;            ///< the pressure curve at 0.04 * s
    std::array<std::optional<double>, kErPSamples> power; ///< the power coefficient at its flow coefficient
};

/// The ErP samples of the characteristic with these pressure and power curves. They depend on the
/// two splines alone and every variant of a fan type reads the same, so a thread keeps those of
/// the last characteristic, recognised by the splines' points and vertices bit for bit.
const TErPSamples& characteristicSamples(const TKeSpline& Pressure, const TKeSpline& Power)
{
    struct TKept {
        bool valid = false;
        TSplineShape pressure;
        TSplineShape power;
        TErPSamples samples;
    };
    thread_local TKept kept;
    if (kept.valid && kept.pressure.Matches(Pressure) && kept.power.Matches(Power))
        return kept.samples;
    kept.valid = false;
    for (std::size_t s = 0; s < kErPSamples; ++s) {
        const TVertex fp = Pressure.Value(0.04 * double(s));
        const double phi = fp.X < 0.0001f ? 0.0 : double(fp.X);
        kept.samples.pressure[s] = fp;
        kept.samples.power[s] = yAtX(Power, phi);
    }
    kept.pressure.Assign(Pressure);
    kept.power.Assign(Power);
    kept.valid = true;
    return kept.samples;
}

/// Motor efficiency of the polynomial factA..factE in log10(P) with P in kW; 0 for P <= 0 or a
/// result that is no efficiency (not finite, above 100).
double motorPolynomialEta(const TMotorDaten& m, double P_kW)
{
    if (!(P_kW > 0.0))
        return 0.0;
    const double x = std::log10(P_kW);
    const double eta = (((m.factA * x + m.factB) * x + m.factC) * x + m.factD) * x + m.factE;
    return std::isfinite(eta) && eta <= 100.0 ? eta : 0.0;
}

// ErP rating (EU regulation 327/2011 as the catalogue maker applies it).
/// Factor c of a direct-driven fan with an IEC motor on the normal curve set (the measured
/// curves are those of the fan without its speed control).
constexpr double kErPFactorIEC = 0.97;
/// Factor applied to every rated efficiency and divided out of every rated input power.
constexpr double kErPFactorAll = 0.95;
/// Input power (kW) from which the correction factors are constant.
constexpr double kErPFactorPowerLimit = 5.0;
constexpr double kErPFactorHigh = 1.04;

} // namespace

// ---- ErP ---------------------------------------------------------------------------------------

void TKesvan::KeepSharedTables(bool Keep)
{
    fKeptTables = Keep ? std::make_unique<TKeptTables>() : nullptr;
}

std::vector<TErPValue> TKesvan::ReadErPValues(int ErPType)
{
    return KeptOrRead(fKeptTables ? &fKeptTables->erp : nullptr, ErPType,
        [&]() -> std::optional<std::vector<TErPValue>> {
            const TWKConnScope conn(*KesvanDBCom);
            if (!conn.IsOpen())
                return std::nullopt;
            const ClosingQuery closing(*ADOTemp);
            const ReadOnceQuery once(*ADOTemp);
            std::vector<TErPValue> rows;
            ADOTemp->setSql(QStringLiteral("SELECT * FROM ErP_Values WHERE ErP_Type=%1 ORDER BY UpTo_KW").arg(ErPType));
            ADOTemp->Open();
            for (ADOTemp->first(); !ADOTemp->eof(); ADOTemp->next()) {
                TErPValue v;
                v.UpTo_KW = ADOTemp->AsDouble(QStringLiteral("UpTo_KW"), 0.0);
                v.N1 = ADOTemp->AsDouble(QStringLiteral("N1"), 0.0);
                v.N2 = ADOTemp->AsDouble(QStringLiteral("N2"), 0.0);
                v.Y1 = ADOTemp->AsDouble(QStringLiteral("Y1"), 0.0);
                v.Y2 = ADOTemp->AsDouble(QStringLiteral("Y2"), 0.0);
                v.Z1 = ADOTemp->AsDouble(QStringLiteral("Z1"), 0.0);
                v.Z2 = ADOTemp->AsDouble(QStringLiteral("Z2"), 0.0);
                rows.push_back(v);
            }
            return rows;
        });
}

void TVariante::CalcErPData(const TKeCurve& C, TKesvan& K)
{
    TERP& erp = fNenndaten.ERP;
    if (erp.Typ == 0 || erp.State == 0)
        return;
    // Nothing of an earlier rating (an earlier operating point) may survive a rating that stops
    // early: every computed field starts empty.
    erp.AirFlow = erp.PressureStat = erp.PressureTot = 0.0;
    erp.rpm = erp.Grade_N = 0;
    erp.eta = erp.InputPower = erp.Velocity = 0.0;
    erp.State = 2;
    const bool belt = K.Riementrieb();
    const double c = (K.CurveType() == ctNormal && K.MotorID() > 0 && !belt) ? kErPFactorIEC : 1.0;

    // Best efficiency point: the largest efficiency of the curve's points, 3 decimals, less
    // 0.005, 2 decimals; its flow is the first one at which the curve reaches that value.
    const TKeSpline& E = ErPRatedWithTotalPressure(erp.Typ) ? C.eta_tot : C.eta_stat;
    if (E.NumberOfPoints() < 1)
        return;
    double eMax = E.PointY(1);
    for (int i = 2; i <= E.NumberOfPoints(); ++i)
        eMax = std::max(eMax, double(E.PointY(i)));
    double e = RoundToDecimals(2, 0, RoundToDecimals(3, 0, eMax) - 0.005);
    T2DResults hits;
    const double V_opt = E.KnownY(float(e), hits) && hits.NumberOfHits > 0 ? double(hits.Point[0].X) : 0.0;
    // The curve's values at that flow, read with one search where the splines share their flows.
    const bool speedOfCurve = !fMotordaten.Baugroesse.isEmpty();
    const std::array<const TKeSpline*, 4> atOptimum{ &C.pres, &C.pres_Tot, &C.pow, &C.N };
    std::array<std::optional<float>, 4> y;
    TKeSpline::FirstYsAtX(float(V_opt), std::span(atOptimum).first(speedOfCurve ? 3 : 4), y);
    const auto read = [&y](std::size_t i) { return y[i] ? double(*y[i]) : 0.0; };
    const double p_stat = read(0);
    const double p_tot = read(1);
    double P = read(2);
    if (!(V_opt > 0.0) || !(p_stat > 0.0) || !(P > 0.0))
        return;
    const int fans = std::max(1, K.FanCount());
    P = sig3(P / fans);
    const double speed = speedOfCurve ? C.CurveParameter : read(3);

    // The first rating row above the power that rates at all.
    const std::vector<TErPValue> rows = K.ReadErPValues(erp.Typ);
    const TErPValue* row = nullptr;
    for (const TErPValue& r : rows) {
        if (r.UpTo_KW > P && !fs::exactlyEqual(r.N1, 0.0)) {
            row = &r;
            break;
        }
    }
    if (row == nullptr)
        return;

    erp.AirFlow = sig3(V_opt / fans);
    erp.PressureStat = sig3(p_stat);
    erp.PressureTot = sig3(p_tot);
    erp.rpm = roundToInt(speed);
    erp.InputPower = sig3(P / (c * kErPFactorAll));
    e = sig3(c * kErPFactorAll * e);
    erp.Velocity = K.VentiAustritt() > 0.0 ? RoundToDecimals(2, 0, erp.AirFlow / kSecondsPerHour / K.VentiAustritt()) : 0.0;

    const double Pi = erp.InputPower;
    if (!(Pi > 0.0))
        return; // below the rounding's resolution: no logarithm to take
    double f1 = kErPFactorHigh;
    double f2 = kErPFactorHigh;
    if (Pi < kErPFactorPowerLimit) {
        f1 = 1.088 - 0.03 * std::log(Pi);
        f2 = 1.0 + 0.0812 / std::sqrt(Pi);
    }
    if (K.CurveType() == ctFixedVoltage || K.MotorID() < -1 || belt)
        f1 = f2 = 1.0;
    const double e1 = sig3(e * f1);
    const double e2 = sig3(e * f2);
    const double target1 = sig3(std::log(Pi) * row->Y1 - row->Z1 + row->N1);
    const double target2 = sig3(std::log(Pi) * row->Y2 - row->Z2 + row->N2);
    if (target1 <= e1) {
        erp.eta = e1;
        erp.State = erp.Typ == 8 ? 6 : 5;
        if (target2 <= e2) {
            erp.eta = e2;
            erp.State = erp.Typ == 8 ? 7 : 8;
        }
    }
    // The grade of a fan that reaches no tier follows from its corrected efficiency.
    const double graded = erp.State == 2 ? e1 : erp.eta;
    erp.Grade_N = roundToInt(graded - std::log(Pi) * row->Y1 + row->Z1);
}

void TVariante::CalcNominalErP(TKesvan& K)
{
    if (!(K.MotorID() > 0 && K.MotorTyp() == QStringLiteral("IEC")))
        return;
    if (!ErPCurve)
        ErPCurve = std::make_unique<TKeCurve>();
    TKeCurve& curve = *ErPCurve;
    const TDLData& dl = K.DLDaten();
    const double D = dl.fdRad / kMmPerMetre;
    // The reference density is that of the dimensionless characteristic.
    const double rho = dl.DLCurve.CurveDensity;
    curve.Clear(true, 0);

    // The rating speed never lies beyond the characteristic's highest speed: a direct-driven motor
    // is rated on its nominal curve, at its nominal speed lowered to that speed as the curve loader
    // builds the nominal curve; otherwise at the motor's highest speed (or the speed at which the
    // duty needs the motor's power), lowered the same way.
    double n = 0.0;
    const bool nominalSpeed = fMotordaten.NNenn > 0.0 && !K.Riementrieb();
    if (nominalSpeed) {
        n = std::min(fMotordaten.NNenn, dl.fmaxN);
        curve.CurveType = 2;
        curve.CurveLegend = fs::floatToStr(n) + QStringLiteral(" U/min");
    } else {
        n = !fs::exactlyEqual(fMotordaten.maxN, 0.0)
            ? fMotordaten.maxN
            : K.GetmaxNatOP(K.MainOP().sVol, K.MainOP().sdp, K.BDSpeed(), fMotordaten.PNenn);
        if (n > 0.0)
            n = std::min(n, dl.fmaxN);
        curve.CurveType = 10;
        curve.CurveLegend = QStringLiteral("max. U/min");
    }
    curve.CurveParameter = n;
    curve.CurveColor = 0;
    curve.ShowNoise = false;
    curve.CurveDensity = rho;

    if (n > 0.0) {
        const double ns = n / kSecondsPerMinute; // 1/s
        const double pi4 = std::pow(kPi, 4);
        const double D5 = std::pow(D, 5);
        double P = 0.0;
        const TErPSamples& samples = characteristicSamples(dl.DLCurve.pres, dl.DLCurve.pow);
        for (std::size_t s = 0; s < kErPSamples; ++s) {
            const TVertex fp = samples.pressure[s];
            const double phi = fp.X < 0.0001f ? 0.0 : double(fp.X);
            const double psi = double(fp.Y);
            // Fan laws: V = φ·(π²/4)·D³·n, p = ψ·(ρ/2)·π²·D²·n², P = λ·(ρ/8)·π⁴·D⁵·n³.
            const double V = K.VolToUnit(phi * (kPi * kPi / 4.0) * D * D * D * ns * kSecondsPerHour * K.VolFactor());
            double p = ns * ns * D * D * psi * (rho / 2.0) * kPi * kPi * K.PresFact();
            if (!nominalSpeed && p <= 0.0)
                p = 0.0;
            const double dpDyn = K.DynPressure(V);
            p = K.DpToUnit(K.DensityScale(rho, p));
            curve.pres.AddPoint({ float(V), float(p) });
            curve.pres_Tot.AddPoint({ float(V), float(p + dpDyn) });
            curve.N.AddPoint({ float(V), float(n) });
            if (const std::optional<double>& lambda = samples.power[s]) {
                P = *lambda * (rho / 8.0) * pi4 * D5 * ns * ns * ns;
                P = K.DensityScale(rho, P) * K.VolFactor() / kWattsPerKilowatt;
                const double x = dl.fxFact1 * n + dl.fxFact0 + n * n * dl.fxFact2;
                if (x > 0.0)
                    P *= x;
                if (K.Riementrieb() && !K.IgnoreEtaRT()) {
                    const double etaBelt = K.BeltDriveEfficiency(P);
                    if (etaBelt > 0.0)
                        P /= etaBelt;
                }
                curve.Shaftpow.AddPoint({ float(V), float(K.PowerSystem() == puHP ? P * kHPPerKW : P) });
                // The variant's own motor gives the efficiency.
                double etaMot = 0.0;
                if (fMotordaten.CalcEta)
                    etaMot = motorPolynomialEta(fMotordaten, P / K.VolFactor());
                else if (fMotordaten.eta > 0.0)
                    etaMot = fMotordaten.eta;
                if (etaMot > 0.0)
                    P /= etaMot;
                curve.pow.AddPoint({ float(V), float(P) });
            }
            curve.eta_stat.AddPoint({ float(V), float(K.FanEfficiency(V, p, P)) });
            curve.eta_tot.AddPoint({ float(V), float(K.FanEfficiency(V, p + dpDyn, P)) });
        }
    }
    CalcErPData(curve, K);
}

void TKesvan::RecalcTecData()
{
    if (!fDataLoaded || MotorID() < 1 || fMotorTyp != QStringLiteral("IEC"))
        return;
    for (int i = 0; i < fVarianten->Count(); ++i)
        fVarianten->GetItem(i)->CalcNominalErP(*this);
}

// ---- FEI -------------------------------------------------------------------------------------

void TKesvan::CalcFE_Values(TOperatingPoint& myOP, double HiAct) const
{
    const bool total = ErPRatedWithTotalPressure(NennDaten().ERP.Typ);
    const TFEValues fe = FEValuesFor(total, myOP.Vol, total ? myOP.dp + myOP.dp_dyn : myOP.dp, myOP.P, HiAct);
    myOP.FEI = fe.FEI;
    myOP.FEPact = fe.FEPact;
    myOP.FEPref = fe.FEPref;
}

TKesvan::TFEValues TKesvan::FEValuesFor(bool Total, double Vol, double p, double P, double HiAct) const
{
    TFEValues fe;
    const double eta0 = Total ? fei::kEtaRefTotal : fei::kEtaRefStatic;

    // Reference fan: flow and pressure raised by the AMCA offsets, reference efficiency, reference
    // belt transmission and reference motor.
    const double Q_ref = (VolumeFlowToM3h(fUnitSystem, Vol) + fei::kFlowOffset_m3h) / kSecondsPerHour; // m³/s
    const double P_ref = PressureToPa(fUnitSystem, p) + fDensity / fei::kReferenceDensity * fei::kPressureOffset_Pa;
    const double H_ref = Q_ref * P_ref / (eta0 * kWattsPerKilowatt); // kW
    if (H_ref > 0.0 && std::isfinite(H_ref)) {
        const double etaTrans = fei::kBeltEtaMax * std::pow(H_ref / (H_ref + fei::kBeltPowerConst_kW), fei::kBeltExponent);
        const double H_t = H_ref / etaTrans;
        double etaMtr = fei::kMotorEtaHigh;
        if (H_t < fei::kMotorPolyLimit_kW) {
            const double x = std::log10(H_t);
            etaMtr = 0.0;
            for (double k : fei::kMotorPoly)
                etaMtr = etaMtr * x + k;
        }
        if (etaMtr > 0.0)
            fe.FEPref = H_ref / etaTrans / etaMtr;
    }

    // Actual fan: the input power, or for an IEC motor the shaft power through the belt
    // transmission and the motor.
    if (MotorID() < 1 || fMotorTyp != QStringLiteral("IEC")) {
        fe.FEPact = P > 0.0 ? P : 0.0;
    } else if (HiAct > 0.0) {
        const double H_t = fRiementrieb
            ? HiAct / (fei::kBeltEtaMax * std::pow(HiAct / (HiAct + fei::kBeltPowerConst_kW), fei::kBeltExponent))
            : HiAct;
        const TMotorDaten m = MotorDaten();
        const double x = std::log10(H_t);
        double eta = (((m.factA * x + m.factB) * x + m.factC) * x + m.factD) * x + m.factE;
        if (!(eta > 0.0) || !std::isfinite(eta))
            eta = m.eta;
        fe.FEPact = eta > 0.0 ? H_t / eta : H_t;
    }
    if (fe.FEPact > 0.0)
        fe.FEI = fe.FEPref / fe.FEPact;
    return fe;
}

// ---- NCC -------------------------------------------------------------------------------------

void TKesvan::CalcNCCEfficiency(TOperatingPoint& OP) const
{
    OP.etaNCC = 0.0;
    const double p = PressureToPa(fUnitSystem, OP.dp);
    if (!(p > 0.0))
        return;
    // Low-pressure fans: one target for every category.
    constexpr double kLowPressureLimit_Pa = 200.0;
    if (p <= kLowPressureLimit_Pa) {
        OP.etaNCC = (0.13 * std::log(p) - 0.3) * 100.0;
        return;
    }
    if (!(OP.P > 0.0))
        return;
    for (const TNCCValue& v : fNCCValues) {
        if (v.minPower <= OP.P) {
            OP.etaNCC = (v.A * std::log(OP.P) - v.B + v.N) * v.X;
            return;
        }
    }
}

int TKesvan::NCCResult() const
{
    double eta = 0.0;
    switch (fNCCType) {
    case nctNR:
        return 0;
    case nctAxialBD:
    case nctBackwBD:
    case nctForwardBD:
        eta = fMainOP->eta_tot;
        break;
    case nctAxialAC:
    case nctBackwAC:
    case nctForwardAC:
        eta = fMainOP->eta_stat;
        break;
    }
    return fMainOP->etaNCC > eta ? 2 : 1;
}
