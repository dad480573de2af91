// One full operating point per curve set on fan types loaded from the generated sample catalogue:
// duties placed on measured catalogue points, so that the expected speed and power are the
// catalogue's own numbers (read with separate queries), and for a fan with an IEC motor a duty
// built by hand from a point of its dimensionless characteristic.
#include "curves_test_access.h"
#include "dl_sample.h"
#include "opengine_test_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

using E = TOPEngineTestAccess;
using sampletest::DLCharacteristic;
using sampletest::DLRow;
using sampletest::readCharacteristic;
using sampletest::sqlText;

/// A measured point: flow, pressure, speed, power (catalogue units, one fan, 1.2 kg/m³).
struct CataloguePoint {
    double q, p, n, P;
};

/// The points of curve ID of a line key in "Pos" order.
std::vector<CataloguePoint> cataloguePoints(const QString& key, int id)
{
    const QByteArray sql = "SELECT ID, Volumenstrom, Stat_Druck, Drehzahl, P_Ges FROM KennlinienPkte WHERE Kennung="
        + sqlText(key) + " ORDER BY ID, Pos";
    std::vector<CataloguePoint> out;
    for (const QStringList& r : sampletest::rows(sampletest::smallSample(), sql.constData(),
             { QStringLiteral("ID"), QStringLiteral("Volumenstrom"), QStringLiteral("Stat_Druck"),
                 QStringLiteral("Drehzahl"), QStringLiteral("P_Ges") }))
        if (r[0].toInt() == id)
            out.push_back({ r[1].toDouble(), r[2].toDouble(), r[3].toDouble(), r[4].toDouble() });
    return out;
}

/// A component at the catalogue's density with the fan type loaded.
void loadType(TKesvan& k, const QString& vtyp, const QString& frequenz)
{
    k.SetDensity(1.2);
    curvetest::connect(k, sampletest::smallSample());
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), vtyp, frequenz);
    // The fan-type loader writes the motor key through its setter, as the motor item's ID.
    k.SetMotorID(t.motorId);
    curvetest::load(k, t);
}

void expectRel(double actual, double expected, double rel)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel);
}

TEST(ProcessOPSample, NormalCurveSetBetweenTwoCurves)
{
    TKesvan k;
    loadType(k, QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"));
    ASSERT_EQ(k.LineField().Count(), 5);
    // A duty on a measured point at 60 % of the middle curve's flow range: it lies between the
    // neighbouring curves with the measured point's speed and power.
    const TKeCurve& middle = *k.LineField().Items(2);
    const auto points = cataloguePoints(curvetest::A::lineKey(k), middle.CurveID);
    ASSERT_GE(points.size(), 5u);
    const CataloguePoint& c = points[points.size() * 3 / 5];
    EXPECT_EQ(k.ProcessOP(c.q, c.p, false), popReached);
    const TOperatingPoint& op = k.MainOP();
    EXPECT_DOUBLE_EQ(op.Vol, c.q);
    EXPECT_DOUBLE_EQ(op.dp, c.p);
    expectRel(op.N, c.n, 2e-3);
    expectRel(op.P, c.P, 2e-3);
    expectRel(op.Param, middle.CurveParameter, 2e-3);
    EXPECT_GT(op.Lw, 0.0) << "sound power from the maximum curve's noise points";
    EXPECT_TRUE(op.OctavesIN.Loaded() || op.OctavesOUT.Loaded()) << "absolute spectra at the point";
    EXPECT_GT(op.eta_stat, 0.0);
    EXPECT_GT(op.LoadFactor, 0.0);
    EXPECT_LT(op.LoadFactor, 100.0);
    EXPECT_EQ(op.MyCurve->pres.NumberOfPoints(), k.LineField().Items(3)->pres.NumberOfPoints());
}

TEST(ProcessOPSample, FixedVoltageAndInformationCurveSets)
{
    TKesvan k;
    loadType(k, QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"));
    ASSERT_EQ(k.FixedLF().Count(), 1);
    ASSERT_EQ(k.InfoLF().Count(), 1);
    for (TCurveType type : { ctFixedVoltage, ctInfo }) {
        SCOPED_TRACE(int(type));
        k.SetCurveType(type);
        ASSERT_EQ(k.CurveType(), type);
        const TKeCurve& curve = *(type == ctFixedVoltage ? k.FixedLF() : k.InfoLF()).Items(0);
        const auto points = cataloguePoints(curvetest::A::lineKey(k), curve.CurveID);
        ASSERT_GE(points.size(), 5u);
        const CataloguePoint& c = points[points.size() / 2];
        // The one curve of the set: reached flow above 95 % of the requested one.
        EXPECT_EQ(k.ProcessOP(c.q, c.p, false), popInTolerance);
        EXPECT_EQ(k.CurveIndex(), 0);
        EXPECT_EQ(k.CurCurve(), &curve);
        expectRel(k.MainOP().Vol, c.q, 2e-3);
        expectRel(k.MainOP().dp, c.p, 2e-3);
        expectRel(k.MainOP().N, c.n, 2e-3);
        expectRel(k.MainOP().P, c.P, 2e-3);
        EXPECT_DOUBLE_EQ(k.MainOP().Param, curve.CurveParameter);
    }
}

TEST(ProcessOPSample, DefinedAreasOfTheTypeRefuseADuty)
{
    TKesvan k;
    loadType(k, QStringLiteral("RKE 400-3EC"), QStringLiteral("50/60Hz"));
    E::defAreaKey(k) = QStringLiteral("DB_RKE 400-3EC_5060");
    k.LoadDefinedArea();
    ASSERT_GT(k.DefinedAreas().Count(), 0);
    const TKeCurve& top = *k.LineField().Items(k.LineField().Count() - 1);
    const auto points = cataloguePoints(curvetest::A::lineKey(k), top.CurveID);
    ASSERT_GE(points.size(), 5u);
    // At 80 % of the top curve's range the duty lies right of the stall limit: allowed. The
    // shut-off point lies left of it (a steeper parabola): refused.
    const CataloguePoint& good = points[points.size() * 4 / 5];
    EXPECT_NE(k.ProcessOP(good.q, good.p, false), popNotAllowed);
    EXPECT_EQ(k.ProcessOP(points[1].q * 0.5, points[1].p, false), popNotAllowed);
    EXPECT_DOUBLE_EQ(k.MainOP().Vol, 0.0);
}

TEST(ProcessOPSample, DimensionlessMethodOfAnIECMotorFan)
{
    for (const char* vtyp : { "RKN 315", "RKN 400" }) {
        SCOPED_TRACE(vtyp);
        TKesvan k;
        loadType(k, QString::fromUtf8(vtyp), QStringLiteral("50Hz"));
        const DLCharacteristic ch = readCharacteristic(curvetest::A::lineKey(k));
        const std::vector<DLRow>& dl = ch.rows;
        const double D = ch.D, minN = ch.minN, maxN = ch.maxN, rho = ch.rho;
        const double f0 = ch.f0, f1 = ch.f1, f2 = ch.f2;
        ASSERT_GE(dl.size(), 5u);
        ASSERT_NEAR(rho, 1.2, 1e-12);

        // The characteristic's middle point at a speed between its limits, by the fan laws.
        const DLRow& d = dl[dl.size() / 2];
        const double n = std::round((minN + maxN) / 2);
        constexpr double pi2 = std::numbers::pi * std::numbers::pi;
        const double V = d.phi * pi2 / 4 * D * D * D * n / 60 * 3600;
        const double p = d.psi * rho / 2 * pi2 * D * D * (n / 60) * (n / 60);
        const double x = f1 * n + f0 + n * n * f2;
        const double P = d.lambda * rho / 8 * pi2 * pi2 * std::pow(D, 5) * std::pow(n / 60, 3) * (x > 0 ? x : 1) / 1000;

        EXPECT_EQ(k.ProcessOP(V, p, false), popReached);
        const TOperatingPoint& op = k.MainOP();
        EXPECT_NEAR(op.N, n, 1.0);
        EXPECT_DOUBLE_EQ(op.Vol, V);
        EXPECT_DOUBLE_EQ(op.dp, p);
        expectRel(op.PShaftVent, P, 2e-3);
        expectRel(op.P, P, 2e-3); // no variant: motor efficiency 1
        expectRel(op.eta_stat, d.phi * d.psi / d.lambda * 100 / (x > 0 ? x : 1), 2e-3);
        EXPECT_GT(op.Lw, 0.0);
        EXPECT_EQ(op.MyCurve->pres.NumberOfPoints(), 11);
        EXPECT_NEAR(op.LoadFactor, op.N / maxN * 100, 0.05);
    }
}

TEST(ProcessOPSample, IECFanDutyRightOfTheCharacteristicsEnd)
{
    // RKN 400 with its first variant (2-pole 3 kW motor, highest speed 3600 1/min) at 1.15 kg/m³.
    TKesvan k;
    curvetest::connect(k, sampletest::smallSample());
    k.SetDensity(1.15);
    k.LoadData(QStringLiteral("RKN 400"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    ASSERT_TRUE(k.SetVarIndex(0));
    ASSERT_GT(k.MotorDaten().maxN, 2300.0);
    const DLCharacteristic ch = readCharacteristic(curvetest::A::lineKey(k));
    ASSERT_GE(ch.rows.size(), 5u);
    const DLRow& last = ch.rows.back();
    // The loader moves the last point 0.8 % further right (single precision).
    const double phiEnd = double(float(last.phi) * 1.008f);
    constexpr double pi2 = std::numbers::pi * std::numbers::pi;

    // (4263 m³/h, 153 Pa): psi/phi² of its parabola, 2·153·pi²·D⁴ / (1.15 · 16 · (4263/3600)²),
    // lies below the end's psi/phi² (0.21/0.19646² = 5.44 for the sample): the end serves it, at
    // n = (4263/3600) · 4 / (D³ · pi² · phi_end) · 60 = 2290.2 → 2290 1/min.
    const double V = 4263, p = 153;
    const double q = V / 3600;
    ASSERT_LT(2 * p * pi2 * std::pow(ch.D, 4) / (1.15 * 16 * q * q), last.psi / (phiEnd * phiEnd));
    const double n = std::round(q * 4 / (ch.D * ch.D * ch.D * pi2 * phiEnd) * 60);
    EXPECT_EQ(n, 2290.0);
    EXPECT_EQ(k.ProcessOP(V, p, false), popReached);
    const TOperatingPoint& op = k.MainOP();
    EXPECT_DOUBLE_EQ(op.N, n);
    EXPECT_DOUBLE_EQ(op.Vol, V);
    EXPECT_DOUBLE_EQ(op.dp, p);
    expectRel(op.PShaftVent, ch.power(last.lambda, n, 1.15), 1e-4);

    // The speed at which this duty needs the motor's 3 kW: the first whole speed whose power
    // exceeds it (3184 1/min for the sample: 2.9990 kW at 3183, 3.0019 kW at 3184).
    const double nMax = k.GetmaxNatOP(V, p, 0, 3.0);
    EXPECT_LE(ch.power(last.lambda, nMax - 1, 1.15), 3.0);
    EXPECT_GT(ch.power(last.lambda, nMax, 1.15), 3.0);
    EXPECT_LT(nMax, ch.maxN);

    // The system parabola drawn to the maximum curve (the characteristic's top speed, 3340 1/min
    // for the sample) ends at that curve's end: 6217.1 m³/h, 590.9 Pa for the sample.
    const double endV = ch.flow(phiEnd, ch.maxN);
    const double endP = ch.pressure(last.psi, ch.maxN, 1.15);
    EXPECT_NEAR(endV, 6217.1, 0.1);
    const TVertex end = k.maxBPIntersection();
    expectRel(end.X, endV, 1e-5);
    expectRel(end.Y, endP, 1e-5);
}

} // namespace
