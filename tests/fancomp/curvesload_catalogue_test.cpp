// The measured curves of the catalogue loaded into the three curve sets: against the catalogue's
// own rows (read by a separate query), with the arrangement's factors, the air density and the
// unit systems, and a small fixture for the per-curve fields.
#include "curves_test_access.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <map>

using curvetest::A;

namespace {

/// Values that went through the single-precision splines.
bool nearSingle(double a, double b)
{
    return fs::nearlyEqual(a, b, fs::kSingleTolerance, 1e-4);
}

/// The quoted form of a text for the Access dialect of the test queries.
QByteArray sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + q + QLatin1Char('"')).toUtf8();
}

struct CatalogueCurve {
    int id = 0, cTyp = 0;
    bool fixed = false;
    double cDensity = 0.0;
    std::vector<QStringList> points; // Volumenstrom, Stat_Druck, Drehzahl, I_Ges, P_Ges in Pos order
};

/// The catalogue's curves of a line key, read with plain queries on each table.
std::map<int, CatalogueCurve> catalogueCurves(const sampletest::CatalogueFolder& f, const QString& key)
{
    std::map<int, CatalogueCurve> out;
    const QByteArray heads = "SELECT ID, cTyp, FestSpg, cDensity FROM Kennlinien WHERE Kennung=" + sqlText(key);
    for (const QStringList& r : sampletest::rows(f, heads.constData(),
             {QStringLiteral("ID"), QStringLiteral("cTyp"), QStringLiteral("FestSpg"), QStringLiteral("cDensity")})) {
        CatalogueCurve& c = out[r[0].toInt()];
        c.id = r[0].toInt();
        c.cTyp = r[1].toInt();
        c.fixed = r[2] == QStringLiteral("True");
        c.cDensity = r[3].toDouble();
    }
    const QByteArray pts = "SELECT ID, Volumenstrom, Stat_Druck, Drehzahl, I_Ges, P_Ges FROM KennlinienPkte WHERE Kennung="
        + sqlText(key) + " ORDER BY ID, Pos";
    for (const QStringList& r : sampletest::rows(f, pts.constData(),
             {QStringLiteral("ID"), QStringLiteral("Volumenstrom"), QStringLiteral("Stat_Druck"),
              QStringLiteral("Drehzahl"), QStringLiteral("I_Ges"), QStringLiteral("P_Ges")}))
        out[r[0].toInt()].points.push_back(r.mid(1));
    return out;
}

/// The sample's fan types with measured curves (every motor type but IEC).
std::vector<curvetest::TypeRow> measuredTypes()
{
    std::vector<curvetest::TypeRow> out;
    for (const curvetest::TypeRow& t : curvetest::typeRows(sampletest::smallSample()))
        if (t.motorTyp != QStringLiteral("IEC"))
            out.push_back(t);
    return out;
}

TEST(CurvesLoadCatalogue, EveryMeasuredTypeHoldsItsCatalogueCurves)
{
    const auto types = measuredTypes();
    ASSERT_GE(types.size(), 10u);
    for (const curvetest::TypeRow& t : types) {
        SCOPED_TRACE(t.vtyp.toStdString() + " " + t.frequenz.toStdString());
        TKesvan k; // default density 1.15 kg/m³; the catalogue's curves are at 1.2
        curvetest::connect(k, sampletest::smallSample());
        curvetest::load(k, t);
        const auto expected = catalogueCurves(sampletest::smallSample(), t.lineKey);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(k.LineField().Count() + k.FixedLF().Count() + k.InfoLF().Count(), int(expected.size()));
        for (TKeCurves* set : {&k.LineField(), &k.FixedLF(), &k.InfoLF()}) {
            for (int i = 0; i < set->Count(); ++i) {
                const TKeCurve& c = *set->Items(i);
                if (i > 0) { // sorted by parameter
                    EXPECT_LE(set->Items(i - 1)->CurveParameter, c.CurveParameter);
                }
                ASSERT_EQ(expected.count(c.CurveID), 1u) << c.CurveID;
                const CatalogueCurve& e = expected.at(c.CurveID);
                EXPECT_EQ(c.CurveType, e.cTyp);
                EXPECT_EQ(c.FixedVoltage, e.fixed);
                // Info curves (type 1), fixed-voltage curves, the rest normal.
                TKeCurves* home = e.cTyp == 1 ? &k.InfoLF() : e.fixed ? &k.FixedLF() : &k.LineField();
                EXPECT_EQ(set, home) << "curve " << c.CurveID << " in the wrong set";
                ASSERT_EQ(c.pres.NumberOfPoints(), int(e.points.size()));
                const double ds = 1.15 / e.cDensity;
                for (int p = 0; p < int(e.points.size()); ++p) {
                    const QStringList& row = e.points[size_t(p)];
                    EXPECT_TRUE(nearSingle(c.pres.PointX(p + 1), row[0].toDouble()));
                    EXPECT_TRUE(nearSingle(c.pres.PointY(p + 1), row[1].toDouble() * ds));
                    EXPECT_TRUE(nearSingle(c.N.PointY(p + 1), row[2].toDouble()));
                    EXPECT_TRUE(nearSingle(c.I.PointY(p + 1), row[3].toDouble() * ds));
                    EXPECT_TRUE(nearSingle(c.pow.PointY(p + 1), row[4].toDouble() * ds));
                }
            }
        }
    }
}

/// Every point of two curve sets of equal layout, compared with factors on X and on Y.
void expectScaled(const TKeCurves& base, const TKeCurves& scaled, TKeSpline TKeCurve::*spline, double fx, double fy)
{
    ASSERT_EQ(base.Count(), scaled.Count());
    for (int i = 0; i < base.Count(); ++i) {
        const TKeSpline& a = base.Items(i)->*spline;
        const TKeSpline& b = scaled.Items(i)->*spline;
        ASSERT_EQ(a.NumberOfPoints(), b.NumberOfPoints());
        for (int p = 1; p <= a.NumberOfPoints(); ++p) {
            EXPECT_TRUE(nearSingle(b.PointX(p), a.PointX(p) * fx)) << i << "/" << p;
            EXPECT_TRUE(nearSingle(b.PointY(p), a.PointY(p) * fy)) << i << "/" << p;
        }
    }
}

TEST(CurvesLoadCatalogue, FactorsAndDensityScaleTheRightQuantities)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKA 200-4E"),
                                                    QStringLiteral("50Hz"));
    TKesvan base;
    base.SetDensity(1.2);
    curvetest::connect(base, sampletest::smallSample());
    curvetest::load(base, t);
    ASSERT_GE(base.LineField().Count(), 3);

    // Two fans in parallel: flows, currents and powers double; pressures and speeds stay.
    TKesvan twice;
    twice.SetDensity(1.2);
    curvetest::connect(twice, sampletest::smallSample());
    curvetest::load(twice, t);
    twice.SetFanCount(2); // reloads the curves
    expectScaled(base.LineField(), twice.LineField(), &TKeCurve::pres, 2.0, 1.0);
    expectScaled(base.LineField(), twice.LineField(), &TKeCurve::pow, 2.0, 2.0);
    expectScaled(base.LineField(), twice.LineField(), &TKeCurve::I, 2.0, 2.0);
    expectScaled(base.LineField(), twice.LineField(), &TKeCurve::N, 2.0, 1.0);
    expectScaled(base.FixedLF(), twice.FixedLF(), &TKeCurve::pres, 2.0, 1.0);
    EXPECT_TRUE(nearSingle(twice.LineField().Items(0)->LegendXPos, 2.0 * base.LineField().Items(0)->LegendXPos));

    // The pressure factor scales the pressures, not the legend's place.
    TKesvan pressed;
    pressed.SetDensity(1.2);
    curvetest::connect(pressed, sampletest::smallSample());
    curvetest::load(pressed, t);
    pressed.SetPresFact(1.5);
    expectScaled(base.LineField(), pressed.LineField(), &TKeCurve::pres, 1.0, 1.5);
    expectScaled(base.LineField(), pressed.LineField(), &TKeCurve::pow, 1.0, 1.0);
    for (int i = 0; i < base.LineField().Count(); ++i)
        EXPECT_DOUBLE_EQ(pressed.LineField().Items(i)->LegendYPos, base.LineField().Items(i)->LegendYPos);

    // Twice the catalogue's density: pressures and powers double, flows stay.
    TKesvan dense;
    dense.SetDensity(2.4);
    curvetest::connect(dense, sampletest::smallSample());
    curvetest::load(dense, t);
    expectScaled(base.LineField(), dense.LineField(), &TKeCurve::pres, 1.0, 2.0);
    expectScaled(base.LineField(), dense.LineField(), &TKeCurve::pow, 1.0, 2.0);
    expectScaled(base.InfoLF(), dense.InfoLF(), &TKeCurve::pres, 1.0, 2.0);
}

TEST(CurvesLoadCatalogue, EfficiencyIsTheSameInEveryUnitSystem)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKE 400-3EC"));
    const auto expected = catalogueCurves(sampletest::smallSample(), t.lineKey);
    struct Units {
        TUnitSystem system;
        double flowPerM3h; // selected flow unit per m³/h
        double pressurePerPa;
    };
    double etaMetric = 0.0;
    for (const Units u : {Units{usMetric, 1.0, 1.0}, Units{usImperial, 1.0 / 1.6990092, 1.0 / 248.84},
                          Units{uslsPA, 1.0 / 3.6, 1.0}, Units{usmsPa, 1.0 / 3600.0, 1.0}}) {
        SCOPED_TRACE(int(u.system));
        TKesvan k;
        k.SetUnitSystem(u.system);
        curvetest::connect(k, sampletest::smallSample());
        curvetest::load(k, t);
        ASSERT_GT(k.CurveCount(), 0);
        k.SetCurveIndex(0);
        const CatalogueCurve& e = expected.at(k.CurCurve()->CurveID);
        k.SetCurvePoints(10);
        // The last point of the curve: the catalogue's last row in the selected units.
        k.SetPointIndex(10);
        const QStringList& last = e.points.back();
        EXPECT_TRUE(nearSingle(k.Airflow(), last[0].toDouble() * u.flowPerM3h));
        EXPECT_TRUE(nearSingle(k.Speed(), last[2].toDouble()));
        k.SetPointIndex(0);
        EXPECT_TRUE(nearSingle(k.statPressure(), e.points.front()[1].toDouble() * 1.15 / 1.2 * u.pressurePerPa));
        // A point inside the curve: the efficiency is a ratio and does not depend on the units.
        k.SetPointIndex(4);
        if (u.system == usMetric)
            etaMetric = k.stat_Eta();
        EXPECT_GT(etaMetric, 20.0);
        EXPECT_TRUE(fs::nearlyEqual(k.stat_Eta(), etaMetric, 1e-5));
    }
}

} // namespace
