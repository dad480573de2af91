// The second data set's dimensionless characteristic and curve sets, loaded with a fan type from
// the generated sample catalogue. "RKN 400" (IEC motor) names "RKN 315" (motor key 105) as its
// second data set; the 50 Hz and 60 Hz rows of "RKA 200-4E" name each other, and the 50 Hz row
// holds nominal, further, fixed-voltage and info curves. Expected values come from the catalogue
// rows read with independent SQL and from the fan laws in closed form.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
    k.SetDensity(1.2);
}

QStringList firstRow(const QString& sql, const QStringList& fields)
{
    const auto r = sampletest::rows(sampletest::smallSample(), sql.toUtf8().constData(), fields);
    EXPECT_FALSE(r.empty()) << sql.toStdString();
    return r.empty() ? QStringList() : r.front();
}

/// The dimensionless points of a key in "Pos" order: (phi, psi) with the header values.
struct DLRows {
    double D_mm = 0, maxN = 0, nLWA = 0;
    std::vector<std::pair<double, double>> points;
};

DLRows dlRows(const QString& key)
{
    DLRows d;
    const auto r = sampletest::rows(sampletest::smallSample(),
        QStringLiteral("SELECT Raddurchmesser, maxN, nLWA, VolZahl, DruckZahl FROM DL_Kennlinie INNER JOIN "
                       "DL_KennlinienPkte ON DL_Kennlinie.Kennung = DL_KennlinienPkte.Kennung WHERE "
                       "DL_Kennlinie.Kennung='%1' ORDER BY Pos")
            .arg(key)
            .toUtf8()
            .constData(),
        { QStringLiteral("Raddurchmesser"), QStringLiteral("maxN"), QStringLiteral("nLWA"), QStringLiteral("VolZahl"),
            QStringLiteral("DruckZahl") });
    for (const QStringList& row : r) {
        d.D_mm = row[0].toDouble();
        d.maxN = row[1].toDouble();
        d.nLWA = row[2].toDouble();
        d.points.emplace_back(row[3].toDouble(), row[4].toDouble());
    }
    return d;
}

/// Fan laws at density 1.2 (the curves are scaled from the characteristic's density to the
/// component's): flow = phi·(pi²/4)·D³·n/60·3600 m³/h, pressure = psi·(1.2/2)·pi²·D²·(n/60)² Pa.
double flow(double phi, double D, double n)
{
    return phi * std::numbers::pi * std::numbers::pi / 4.0 * D * D * D * n / 60.0 * 3600.0;
}

double pressure(double psi, double D, double n)
{
    return psi * 0.6 * std::numbers::pi * std::numbers::pi * D * D * (n / 60.0) * (n / 60.0);
}

/// The first and last point of c's pressure curve against the characteristic at speed n (the
/// last flow coefficient is taken 0.8 % larger).
void expectFanLawEnds(const TKeCurve& c, const DLRows& d, double n)
{
    const double D = d.D_mm / 1000.0;
    ASSERT_EQ(c.pres.NumberOfPoints(), 11);
    const TVertex first = c.pres.Point(1);
    const TVertex last = c.pres.Point(11);
    EXPECT_NEAR(first.X, flow(d.points.front().first, D, n), 1e-3 * flow(d.points.front().first, D, n) + 0.01);
    EXPECT_NEAR(first.Y, pressure(d.points.front().second, D, n), 1e-3 * pressure(d.points.front().second, D, n));
    const double qLast = flow(float(d.points.back().first) * 1.008, D, n);
    EXPECT_NEAR(last.X, qLast, 1e-3 * qLast);
    EXPECT_NEAR(last.Y, pressure(d.points.back().second, D, n), 1e-3 * pressure(d.points.front().second, D, n));
}

TEST(SecondDataSetCurves, IECSecondDataSetHasItsOwnCharacteristicAndCurve)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKN 400"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    const TSecondDS& s = k.SecDataSet();
    ASSERT_TRUE(s.HasData);
    EXPECT_EQ(s.vTyp, QStringLiteral("RKN 315"));
    EXPECT_EQ(s.MotorID, 105);
    EXPECT_EQ(s.MotorTyp, QStringLiteral("IEC"));

    // Its own characteristic: the diameter, speed limit and sound reference speed of RKN 315's row.
    const QString key = firstRow(QStringLiteral("SELECT LineField FROM Typdaten WHERE vtyp='RKN 315'"),
        { QStringLiteral("LineField") })
                            .value(0);
    const DLRows d = dlRows(key);
    ASSERT_GE(d.points.size(), 2u);
    EXPECT_DOUBLE_EQ(s.DLDaten->fdRad, d.D_mm);
    EXPECT_DOUBLE_EQ(s.DLDaten->fmaxN, d.maxN);
    EXPECT_NE(s.DLDaten->fdRad, k.DLDaten().fdRad) << "not the main type's characteristic";
    ASSERT_EQ(s.DLDaten->DLCurve.N.NumberOfPoints(), int(d.points.size()));
    EXPECT_FLOAT_EQ(s.DLDaten->DLCurve.N.PointY(1), float(d.nLWA)) << "its own sound reference speed";

    // No variant selected during the load: no nominal speed, so exactly one curve, the first
    // speed line, and no fixed-voltage curve.
    ASSERT_EQ(s.NomCurves->Count(), 1);
    EXPECT_EQ(s.FixCurves->Count(), 0);
    const TKeCurve& line = *s.NomCurves->Items(0);
    EXPECT_EQ(line.CurveID, 1);
    EXPECT_EQ(line.CurveType, 0);
    const double n0 = s.DLDaten->GetCurvesIndex(0);
    EXPECT_DOUBLE_EQ(line.CurveParameter, n0);
    EXPECT_GT(n0, 0.0);
    EXPECT_LE(n0, d.maxN);
    expectFanLawEnds(line, d, n0);

    // With the first variant's motor selected: the nominal-speed curve at the motor's speed
    // (within the characteristic's range), numbered after the type's own normal curves, and its
    // copy with number 1 among the fixed-voltage curves.
    ASSERT_GT(k.fVarianten->Count(), 0);
    ASSERT_TRUE(k.SetVarIndex(0));
    const double nNenn = k.MotorDaten().NNenn;
    ASSERT_GT(nNenn, 0.0);
    k.LoadSDSLineField(key);
    ASSERT_EQ(s.NomCurves->Count(), 1);
    ASSERT_EQ(s.FixCurves->Count(), 1);
    const TKeCurve& nominal = *s.NomCurves->Items(0);
    const double n = std::min(nNenn, d.maxN);
    EXPECT_EQ(nominal.CurveType, 2);
    EXPECT_EQ(nominal.CurveID, k.LineField().Count() + 1);
    EXPECT_DOUBLE_EQ(nominal.CurveParameter, n);
    EXPECT_FLOAT_EQ(nominal.N.PointY(1), float(nNenn)) << "the speed spline keeps the motor's speed";
    expectFanLawEnds(nominal, d, n);
    EXPECT_EQ(s.FixCurves->Items(0)->CurveID, 1);
    EXPECT_DOUBLE_EQ(s.FixCurves->Items(0)->CurveParameter, n);
    EXPECT_EQ(s.FixCurves->Items(0)->pres.NumberOfPoints(), 11);
}

TEST(SecondDataSetCurves, CatalogueCurvesSplitIntoNominalAndFixedVoltageSets)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKA 200-4E"), QStringLiteral("60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    const TSecondDS& s = k.SecDataSet();
    ASSERT_TRUE(s.HasData);
    ASSERT_EQ(s.Frequenz, QStringLiteral("50Hz"));
    EXPECT_EQ(s.DLDaten->DLCurve.pres.NumberOfPoints(), 0) << "no characteristic without an IEC motor";

    // The 50 Hz row's curves by independent SQL: normal-voltage curves of type 2 or 3, and
    // fixed-voltage curves; the info curve (type 1) belongs to neither set.
    const QString key = firstRow(QStringLiteral("SELECT LineField FROM Typdaten WHERE vtyp='RKA 200-4E' AND "
                                                "Frequenz='50Hz'"),
        { QStringLiteral("LineField") })
                            .value(0);
    auto ids = [&](const char* where) {
        std::vector<int> out;
        for (const QStringList& r : sampletest::rows(sampletest::smallSample(),
                 QStringLiteral("SELECT ID FROM Kennlinien WHERE Kennung='%1' AND %2 ORDER BY ID")
                     .arg(key, QString::fromUtf8(where))
                     .toUtf8()
                     .constData(),
                 { QStringLiteral("ID") }))
            out.push_back(r[0].toInt());
        return out;
    };
    const std::vector<int> nominalIds = ids("FestSpg=0 AND (cTyp=2 OR cTyp=3)");
    const std::vector<int> fixedIds = ids("FestSpg<>0");
    const std::vector<int> infoIds = ids("cTyp=1");
    ASSERT_GE(nominalIds.size(), 2u);
    ASSERT_EQ(fixedIds.size(), 1u);
    ASSERT_EQ(infoIds.size(), 1u);

    std::vector<int> got;
    for (int i = 0; i < s.NomCurves->Count(); ++i)
        got.push_back(s.NomCurves->Items(i)->CurveID);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, nominalIds);
    ASSERT_EQ(s.FixCurves->Count(), 1);
    EXPECT_EQ(s.FixCurves->Items(0)->CurveID, fixedIds.front());
    EXPECT_TRUE(s.FixCurves->Items(0)->FixedVoltage);

    // The points of a curve: the 50 Hz nominal curve's points in m³/h and Pa at density 1.2.
    const auto pts = sampletest::rows(sampletest::smallSample(),
        QStringLiteral("SELECT Volumenstrom, Stat_Druck, cDensity FROM Kennlinien INNER JOIN KennlinienPkte ON "
                       "Kennlinien.ID = KennlinienPkte.ID AND Kennlinien.Kennung = KennlinienPkte.Kennung WHERE "
                       "Kennlinien.Kennung='%1' AND Kennlinien.ID=%2 ORDER BY Pos")
            .arg(key)
            .arg(nominalIds.front())
            .toUtf8()
            .constData(),
        { QStringLiteral("Volumenstrom"), QStringLiteral("Stat_Druck"), QStringLiteral("cDensity") });
    const TKeCurve* nominal = nullptr;
    for (int i = 0; i < s.NomCurves->Count(); ++i)
        if (s.NomCurves->Items(i)->CurveID == nominalIds.front())
            nominal = s.NomCurves->Items(i);
    ASSERT_NE(nominal, nullptr);
    ASSERT_EQ(nominal->pres.NumberOfPoints(), int(pts.size()));
    for (int i = 0; i < int(pts.size()); ++i) {
        const double rho = pts[std::size_t(i)][2].toDouble();
        const double p = pts[std::size_t(i)][1].toDouble() * (rho > 0.0 ? 1.2 / rho : 1.0);
        EXPECT_NEAR(nominal->pres.PointX(i + 1), pts[std::size_t(i)][0].toDouble(), 1e-3);
        EXPECT_NEAR(nominal->pres.PointY(i + 1), p, 1e-3 * std::fabs(p) + 1e-3);
    }

    // Voltage at the nominal curves: the mean "U_Ges" of the normal-voltage type-2 rows, whole.
    const auto volts = sampletest::rows(sampletest::smallSample(),
        QStringLiteral("SELECT U_Ges FROM Kennlinien INNER JOIN KennlinienPkte ON Kennlinien.ID = KennlinienPkte.ID "
                       "AND Kennlinien.Kennung = KennlinienPkte.Kennung WHERE Kennlinien.Kennung='%1' AND "
                       "FestSpg=0 AND cTyp=2")
            .arg(key)
            .toUtf8()
            .constData(),
        { QStringLiteral("U_Ges") });
    ASSERT_FALSE(volts.empty());
    double sum = 0.0;
    for (const QStringList& r : volts)
        sum += r[0].toDouble();
    EXPECT_DOUBLE_EQ(s.NominalData.VoltAtNC.toDouble(), std::nearbyint(sum / double(volts.size())));

    // A type whose second data set has no curves of its own type kind: loading B clears A's sets.
    k.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
    EXPECT_EQ(s.NomCurves->Count(), 0);
    EXPECT_EQ(s.FixCurves->Count(), 0);
}

} // namespace
