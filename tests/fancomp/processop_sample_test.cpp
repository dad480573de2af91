// One full operating point per curve set on fan types loaded from the generated sample catalogue:
// duties placed on measured catalogue points, so that the expected speed and power are the
// catalogue's own numbers (read with separate queries), and for a fan with an IEC motor a duty
// built by hand from a point of its dimensionless characteristic.
#include "curves_test_access.h"
#include "opengine_test_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

using E = TOPEngineTestAccess;

/// The quoted form of a text for the Access dialect of the test queries.
QByteArray sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + q + QLatin1Char('"')).toUtf8();
}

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

/// The dimensionless point i (φ, ψ, λ) and header of a DL key.
struct DLRow {
    double phi, psi, lambda;
};

TEST(ProcessOPSample, DimensionlessMethodOfAnIECMotorFan)
{
    for (const char* vtyp : { "RKN 315", "RKN 400" }) {
        SCOPED_TRACE(vtyp);
        TKesvan k;
        loadType(k, QString::fromUtf8(vtyp), QStringLiteral("50Hz"));
        const QString key = curvetest::A::lineKey(k);
        const QByteArray head = "SELECT Raddurchmesser, minN, maxN, cDensity, xfakt0, xfakt1, xfakt2 FROM DL_Kennlinie "
                                "WHERE Kennung="
            + sqlText(key);
        const auto h = sampletest::rows(sampletest::smallSample(), head.constData(),
            { QStringLiteral("Raddurchmesser"), QStringLiteral("minN"), QStringLiteral("maxN"), QStringLiteral("cDensity"),
                QStringLiteral("xfakt0"), QStringLiteral("xfakt1"), QStringLiteral("xfakt2") });
        ASSERT_EQ(h.size(), 1u);
        const double D = h[0][0].toDouble() / 1000, minN = h[0][1].toDouble(), maxN = h[0][2].toDouble();
        const double rho = h[0][3].toDouble();
        const double f0 = h[0][4].toDouble(), f1 = h[0][5].toDouble(), f2 = h[0][6].toDouble();
        const QByteArray pts = "SELECT Pos, VolZahl, DruckZahl, LeistZahl FROM DL_KennlinienPkte WHERE Kennung="
            + sqlText(key) + " ORDER BY Pos";
        std::vector<DLRow> dl;
        for (const QStringList& r : sampletest::rows(sampletest::smallSample(), pts.constData(),
                 { QStringLiteral("Pos"), QStringLiteral("VolZahl"), QStringLiteral("DruckZahl"), QStringLiteral("LeistZahl") }))
            dl.push_back({ r[1].toDouble(), r[2].toDouble(), r[3].toDouble() });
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

} // namespace
