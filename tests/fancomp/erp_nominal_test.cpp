// The ErP curve of an IEC-motor variant built from the dimensionless characteristic by the fan
// laws and rated, compared with the closed form of the same fan laws.
//
// The characteristic: psi = 1.2 - 2 phi and lambda = 0.1 + 0.8 phi for phi in [0, 0.4] (three
// evenly spaced points each, so the splines are these straight lines), D = 500 mm, reference
// density 1.2 kg/m³ (the component's density too, so nothing is scaled), outlet area 0: no
// dynamic pressure. At n = 1450 1/min:
//   V = phi · (pi²/4) · D³ · n/60 · 3600 = 26,832.6 · phi  m³/h
//   p = psi · (rho/2) · pi² · D² · (n/60)² = 864.60 · psi  Pa
//   P = lambda · (rho/8) · pi⁴ · D⁵ · (n/60)³ / 1000 = 6.4449 · lambda  kW (shaft), / 0.9 motor.
// The 26 samples phi = 0.016 s give the largest efficiency 55.78 % at s = 11 (4722.6 m³/h).
#include "fancomp/Kesvan_Comp.h"
#include "curves_test_access.h"
#include "dl_sample.h"
#include "kesvan_test_access.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using A = TKesvanTestAccess;
constexpr double kPi = std::numbers::pi;

struct IECFan {
    TKesvan k;
    TVariante* v = nullptr;
    IECFan(double nominalN, double maxN, bool belt)
    {
        sampletest::connectTo(k);
        k.SetDensity(1.2);
        k.SetMotorID(12);
        A::motorTyp(k) = QStringLiteral("IEC");
        A::riementrieb(k) = belt;
        TDLData& dl = k.DLDaten();
        dl.fdRad = 500.0;
        dl.fmaxN = 1800.0;
        dl.DLCurve.CurveDensity = 1.2;
        for (float phi : { 0.0f, 0.2f, 0.4f }) {
            dl.DLCurve.pres.AddPoint({ phi, 1.2f - 2.0f * phi });
            dl.DLCurve.pow.AddPoint({ phi, 0.1f + 0.8f * phi });
        }
        v = addVariant(k, 1);
        v->fNenndaten.ERP.Typ = 5;
        v->fNenndaten.ERP.State = 99;
        v->fMotordaten.NNenn = nominalN;
        v->fMotordaten.maxN = maxN;
        v->fMotordaten.eta = 0.9;
    }
};

double flowOf(double phi, double n) { return phi * kPi * kPi / 4.0 * 0.125 * n / 60.0 * 3600.0; }
double staticPressureAt(double V, double n)
{
    const double phi = V / flowOf(1.0, n);
    return (1.2 - 2.0 * phi) * 0.6 * kPi * kPi * 0.25 * (n / 60.0) * (n / 60.0);
}
double inputPowerAt(double V, double n)
{
    const double phi = V / flowOf(1.0, n);
    return (0.1 + 0.8 * phi) * 0.15 * std::pow(kPi, 4) * std::pow(0.5, 5) * std::pow(n / 60.0, 3) / 1000.0 / 0.9;
}

TEST(ErPNominal, FirstVariantOfATypeIsRatedFromTheDimensionlessCurve)
{
    // A direct-driven motor is rated on its nominal curve: at its nominal speed, not at its
    // highest one.
    IECFan s(1450.0, 1700.0, false);
    s.v->CalcNominalErP(s.k);
    const TKeCurve& c = *s.v->ErPCurve;
    EXPECT_EQ(c.CurveType, 2);
    EXPECT_DOUBLE_EQ(c.CurveParameter, 1450.0);
    EXPECT_EQ(c.CurveLegend, QStringLiteral("1450 U/min"));
    EXPECT_DOUBLE_EQ(c.CurveDensity, 1.2);
    ASSERT_EQ(c.pres.NumberOfPoints(), 26);
    ASSERT_EQ(c.pow.NumberOfPoints(), 26);
    // Sample 11 by the closed form: 4722.6 m³/h, 733.20 Pa, 1.72427 kW.
    EXPECT_NEAR(c.pres.PointX(12), 4722.61, 0.01);
    EXPECT_NEAR(c.pres.PointY(12), 733.196, 0.001);
    EXPECT_NEAR(c.pow.PointY(12), 1.724269, 1e-5);
    EXPECT_NEAR(c.eta_stat.PointY(12), 55.7821, 1e-3);

    // The reference density is that of the curve just set: the only variant is rated.
    const TERP& e = s.v->fNenndaten.ERP;
    EXPECT_NE(e.State, 2);
    EXPECT_TRUE(e.State == 5 || e.State == 8) << e.State;
    EXPECT_GT(e.eta, 50.0);
    EXPECT_EQ(e.rpm, 1450) << "no motor frame: the speed line of the curve";
    // The best efficiency point lies just before the largest sample (efficiency 0.005 below it).
    EXPECT_GT(e.AirFlow, 4722.6 * 0.97);
    EXPECT_LE(e.AirFlow, 4723.0);
    EXPECT_NEAR(e.PressureStat, staticPressureAt(e.AirFlow, 1450.0), 0.01 * e.PressureStat);
    // c = 0.97 (direct-driven IEC motor) and 0.95 divide the input power out.
    EXPECT_NEAR(e.InputPower, inputPowerAt(e.AirFlow, 1450.0) / (0.97 * 0.95), 0.01 * e.InputPower);
}

TEST(ErPNominal, NominalSpeedBeyondTheCharacteristicIsLoweredToItsHighestSpeed)
{
    // Nominal speed 2000 1/min, the characteristic ends at 1800: the rating curve is the nominal
    // curve as the curve loader builds it, at 1800 1/min, and never reaches beyond the
    // characteristic's end (phi 0.4 at 1800 1/min: 0.4 · 33,309.9 = 13,324.0 m³/h).
    IECFan s(2000.0, 2400.0, false);
    s.v->CalcNominalErP(s.k);
    const TKeCurve& c = *s.v->ErPCurve;
    EXPECT_EQ(c.CurveType, 2);
    EXPECT_DOUBLE_EQ(c.CurveParameter, 1800.0);
    EXPECT_EQ(c.CurveLegend, QStringLiteral("1800 U/min"));
    ASSERT_EQ(c.pres.NumberOfPoints(), 26);
    EXPECT_NEAR(c.pres.PointX(26), 13324.0, 0.1);
    const TERP& e = s.v->fNenndaten.ERP;
    EXPECT_EQ(e.rpm, 1800);
    // The fan laws keep the best efficiency's phi (about 0.176): its flow grows with the speed.
    EXPECT_GT(e.AirFlow, 4722.6 * 0.97 * 1800.0 / 1450.0);
    EXPECT_LE(e.AirFlow, 4723.0 * 1800.0 / 1450.0);
}

TEST(ErPNominal, SampleVariantsAreRatedAtTheirNominalSpeed)
{
    // RKN 400 at 1.15 kg/m³: the 2-pole 3 kW variant (highest speed 3600 1/min, beyond the
    // characteristic's 3340) and the 4-pole 0.37 kW variant (nominal speed 1420, highest 1800).
    TKesvan k;
    sampletest::connectTo(k);
    k.SetDensity(1.15);
    k.LoadData(QStringLiteral("RKN 400"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    ASSERT_GE(k.fVarianten->Count(), 2);
    const sampletest::DLCharacteristic ch = sampletest::readCharacteristic(TKesvanCurveTestAccess::lineKey(k));
    ASSERT_GE(ch.rows.size(), 5u);
    const sampletest::DLRow& last = ch.rows.back();
    const double phiEnd = double(float(last.phi) * 1.008f); // the loader's last point
    // The catalogue row of the largest efficiency phi·psi/lambda; the curve's best point lies
    // between its neighbours.
    std::size_t best = 1;
    for (std::size_t i = 1; i + 1 < ch.rows.size(); ++i) {
        const auto eta = [&](std::size_t j) { return ch.rows[j].phi * ch.rows[j].psi / ch.rows[j].lambda; };
        if (eta(i) > eta(best))
            best = i;
    }
    const sampletest::DLRow& left = ch.rows[best - 1];
    const sampletest::DLRow& right = ch.rows[best + 1];

    struct Motor {
        const char* poles;
        double power_kW;
    };
    const Motor motors[] = { { "2", 3.0 }, { "4", 0.37 } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QByteArray sql = "SELECT NennDrehzahl, maxN FROM MOTOR WHERE Polzahl=\"" + QByteArray(motors[i].poles)
            + "\" AND NennLeistung=" + QByteArray::number(motors[i].power_kW);
        const auto m = sampletest::rows(sampletest::smallSample(), sql.constData(),
            { QStringLiteral("NennDrehzahl"), QStringLiteral("maxN") });
        ASSERT_EQ(m.size(), 1u);
        const double nominal = m[0][0].toDouble();
        ASSERT_LT(nominal, ch.maxN) << "the nominal speed lies on the characteristic";
        ASSERT_GT(m[0][1].toDouble(), nominal);
        const TVariante* v = k.fVarianten->GetItem(i);
        ASSERT_DOUBLE_EQ(v->fMotordaten.PNenn, motors[i].power_kW);

        // Rated on the nominal curve: it ends at the characteristic's end at the nominal speed.
        const TKeCurve& c = *v->ErPCurve;
        EXPECT_EQ(c.CurveType, 2);
        EXPECT_DOUBLE_EQ(c.CurveParameter, nominal);
        ASSERT_EQ(c.pres.NumberOfPoints(), 26);
        EXPECT_NEAR(c.pres.PointX(26), ch.flow(phiEnd, nominal), 1e-4 * ch.flow(phiEnd, nominal));
        EXPECT_NEAR(c.pres.PointY(26), ch.pressure(last.psi, nominal, 1.15), 1e-4 * c.pres.PointY(26));
        const TERP& e = v->fNenndaten.ERP;
        EXPECT_EQ(e.rpm, int(nominal));
        EXPECT_GE(e.AirFlow, ch.flow(left.phi, nominal) * 0.999);
        EXPECT_LE(e.AirFlow, ch.flow(right.phi, nominal) * 1.001);
        EXPECT_GE(e.PressureStat, ch.pressure(right.psi, nominal, 1.15) * 0.999);
        EXPECT_LE(e.PressureStat, ch.pressure(left.psi, nominal, 1.15) * 1.001);
    }
    // The 4-pole motor's efficiency is constant: the input power at the best point, divided by
    // c·0.95 = 0.97·0.95, lies between the powers of the neighbouring rows.
    const double nominal4 = k.fVarianten->GetItem(1)->fMotordaten.NNenn;
    const double eta4 = k.fVarianten->GetItem(1)->fMotordaten.eta;
    ASSERT_GT(eta4, 0.0);
    const TERP& e4 = k.fVarianten->GetItem(1)->fNenndaten.ERP;
    EXPECT_GE(e4.InputPower, ch.power(left.lambda, nominal4, 1.15) / eta4 / (0.97 * 0.95) * 0.995);
    EXPECT_LE(e4.InputPower, ch.power(right.lambda, nominal4, 1.15) / eta4 / (0.97 * 0.95) * 1.005);
}

TEST(ErPNominal, BeltDriveRatesAtTheHighestSpeed)
{
    // Belt drive: the motor's maxN 2000 lowered to the characteristic's 1800 1/min.
    IECFan s(1420.0, 2000.0, true);
    s.k.SetIgnoreEtaRT(true); // no belt loss in the curve: the closed form stays simple
    s.v->CalcNominalErP(s.k);
    const TKeCurve& c = *s.v->ErPCurve;
    EXPECT_EQ(c.CurveType, 10);
    EXPECT_DOUBLE_EQ(c.CurveParameter, 1800.0);
    EXPECT_EQ(c.CurveLegend, QStringLiteral("max. U/min"));
    ASSERT_EQ(c.pres.NumberOfPoints(), 26);
    EXPECT_NEAR(c.pres.PointX(26), flowOf(0.4, 1800.0), 0.01);
    const TERP& e = s.v->fNenndaten.ERP;
    // c = 1 and no correction factors for belt drives: e = e1 = sig3(0.95 · 55.78) = 53.0 (the
    // fan laws keep the efficiency). The input power there is about 3.3 kW / 0.95 = 3.47 kW, and
    // tier 1 asks sig3(4.56 ln 3.47 - 10.5 + 58) = 53.2: no tier. eta stays empty; the grade is
    // round(53.0 - 4.56 ln 3.47 + 10.5) = round(57.83) = 58.
    EXPECT_EQ(e.State, 2);
    EXPECT_DOUBLE_EQ(e.eta, 0.0);
    EXPECT_EQ(e.Grade_N, 58);
    EXPECT_EQ(e.rpm, 1800);
    EXPECT_NEAR(e.InputPower, inputPowerAt(e.AirFlow, 1800.0) / 0.95, 0.01 * e.InputPower);
}

TEST(ErPNominal, OnlyIECMotorFansGetAnErPCurve)
{
    IECFan s(1450.0, 1450.0, false);
    A::motorTyp(s.k) = QStringLiteral("EC");
    s.v->fNenndaten.ERP.eta = 42.0;
    s.v->CalcNominalErP(s.k);
    EXPECT_EQ(s.v->fNenndaten.ERP.State, 99);
    EXPECT_DOUBLE_EQ(s.v->fNenndaten.ERP.eta, 42.0);
    EXPECT_EQ(s.v->ErPCurve->pres.NumberOfPoints(), 0);
}

// Every variant of a fan type is rated on the same points of the characteristic, so a thread keeps
// those of the last characteristic it rated on. A characteristic changed in one point of its
// pressure or its power curve, or only in shape (a knuckle), is rated as on a thread that never
// rated another, and so is the first characteristic again after the changed ones.
TEST(ErPNominal, ChangedCharacteristicIsRatedAsOnAFreshThread)
{
    using Change = std::function<void(TDLData&)>;
    const std::pair<const char*, Change> changes[] = {
        { "unchanged", [](TDLData&) {} },
        { "power curve one point higher", [](TDLData& dl) { dl.DLCurve.pow.SetPointY(2, 0.3f); } },
        { "pressure curve one point higher", [](TDLData& dl) { dl.DLCurve.pres.SetPointY(2, 0.9f); } },
        { "pressure curve with a knuckle", [](TDLData& dl) { dl.DLCurve.pres.SetKnuckle(2, true); } },
        { "unchanged again", [](TDLData&) {} },
    };
    // The rating's curve and values, every float and double as it is.
    const auto rated = [](const Change& change) {
        IECFan s(1450.0, 1700.0, false);
        change(s.k.DLDaten());
        s.v->CalcNominalErP(s.k);
        const TKeCurve& c = *s.v->ErPCurve;
        std::vector<double> values;
        for (const TKeSpline* spline : { &c.pres, &c.pow, &c.eta_stat })
            for (int i = 1; i <= spline->NumberOfPoints(); ++i) {
                values.push_back(spline->PointX(i));
                values.push_back(spline->PointY(i));
            }
        const TERP& e = s.v->fNenndaten.ERP;
        for (double value : { e.AirFlow, e.PressureStat, e.PressureTot, e.InputPower, e.eta, double(e.rpm),
                 double(e.State), double(e.Grade_N) })
            values.push_back(value);
        return values;
    };
    std::vector<std::vector<double>> first;
    for (const auto& [name, change] : changes) {
        std::vector<double> fresh;
        std::thread([&] { fresh = rated(change); }).join();
        first.push_back(fresh);
        for (int round = 1; round <= 2; ++round)
            EXPECT_EQ(rated(change), fresh) << name << ", round " << round;
    }
    EXPECT_NE(first[1], first[0]) << "the power curve's change must show in the rating";
    EXPECT_NE(first[2], first[0]) << "the pressure curve's change must show in the rating";
    EXPECT_NE(first[3], first[0]) << "the knuckle must show in the rating";
}

} // namespace
