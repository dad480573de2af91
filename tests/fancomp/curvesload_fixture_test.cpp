// Catalogue curves from a small fixture of three curves (a normal, an info and a fixed-voltage
// curve), and the rules of the curve cursor and readout, for the component's curves and for the
// second data set's.
#include "curves_test_access.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

using curvetest::A;

namespace {

/// A copy of the small sample with the curve key "KL_FIX": curve 1 nominal (cTyp 2, star
/// connection, no ShowLine value), curve 2 an info curve (cTyp 1, hidden), curve 3 a fixed-voltage
/// curve. The nominal curves' voltages average to 230.5.
std::unique_ptr<sampletest::CatalogueFolder> fixture()
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f, {
        "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
        "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
        "(\"KL_FIX\", 1, -1, 0, 2, 230, 255, \"Y\", \"230 V\", 500, 300, \"Nenn\", -1, NULL, 1.2)",
        "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
        "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
        "(\"KL_FIX\", 2, -1, 0, 1, 200, 65280, \"\", \"Info\", 400, 200, NULL, 0, 0, 1.2)",
        "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
        "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
        "(\"KL_FIX\", 3, -1, -1, 2, 230, 16711680, \"D\", \"fest\", 0, 0, NULL, 0, -1, 1.2)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 1, 1, 0, 400, 1400, 1.0, 0.20, 230)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 1, 2, 1000, 250, 1380, 1.1, 0.22, 231)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 1, 3, 2000, -20, 1350, 1.2, 0.24, 230)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 2, 1, 0, 300, 1300, 0.9, 0.18, 200)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 2, 2, 1800, 0, 1250, 1.0, 0.20, 200)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 3, 1, 0, 410, 1400, 1.0, 0.20, 231)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 3, 2, 500, 370, 1395, 1.0, 0.21, 230)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 3, 3, 1000, 300, 1390, 1.1, 0.22, 231)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 3, 4, 1500, 180, 1370, 1.1, 0.23, 230)",
        "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 3, 5, 2100, 0, 1350, 1.2, 0.24, 231)",
    });
    return f;
}

curvetest::TypeRow fixtureType()
{
    curvetest::TypeRow t;
    t.lineKey = QStringLiteral("KL_FIX");
    t.motorTyp = QStringLiteral("AC");
    return t;
}

TEST(CurvesLoadFixture, EachCurveTakesItsFirstRowAndOnlyItsOwnPoints)
{
    const auto f = fixture();
    TKesvan k; // density 1.15 kg/m³ against the curves' 1.2
    curvetest::connect(k, *f);
    curvetest::load(k, fixtureType());
    ASSERT_EQ(k.LineField().Count(), 1);
    ASSERT_EQ(k.InfoLF().Count(), 1);
    ASSERT_EQ(k.FixedLF().Count(), 1);
    EXPECT_TRUE(k.LogScale());

    const TKeCurve& nominal = *k.LineField().Items(0);
    EXPECT_EQ(nominal.CurveID, 1);
    EXPECT_EQ(nominal.CurveType, 2);
    EXPECT_DOUBLE_EQ(nominal.CurveParameter, 230.0);
    EXPECT_EQ(nominal.CurveColor, 255);
    EXPECT_EQ(nominal.ConnectionType, 4) << "U_Typ \"Y\"";
    EXPECT_TRUE(nominal.Visible) << "no ShowLine value shows the curve";
    EXPECT_TRUE(nominal.ShowNoise);
    EXPECT_FALSE(nominal.FixedVoltage);
    EXPECT_EQ(nominal.CurveLegend, QStringLiteral("230 V"));
    EXPECT_EQ(nominal.CurveInfo, QStringLiteral("Nenn"));
    EXPECT_DOUBLE_EQ(nominal.LegendXPos, 500.0);
    EXPECT_NEAR(nominal.LegendYPos, 300.0 * 1.15 / 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(nominal.CurveDensity, 1.2);
    EXPECT_EQ(nominal.pres.NumberOfPoints(), 3);

    const TKeCurve& info = *k.InfoLF().Items(0);
    EXPECT_EQ(info.CurveID, 2);
    EXPECT_EQ(info.ConnectionType, 5) << "empty U_Typ";
    EXPECT_FALSE(info.Visible);
    EXPECT_EQ(info.pres.NumberOfPoints(), 2);

    const TKeCurve& fixed = *k.FixedLF().Items(0);
    EXPECT_EQ(fixed.CurveID, 3);
    EXPECT_TRUE(fixed.FixedVoltage);
    EXPECT_EQ(fixed.ConnectionType, 5) << "U_Typ \"D\"";
    EXPECT_EQ(fixed.pres.NumberOfPoints(), 5);
    EXPECT_FLOAT_EQ(fixed.pres.PointX(5), 2100.0f);

    // Eight nominal-curve rows (curves 1 and 3) average 230.5 V: halves to even give 230.
    EXPECT_EQ(A::nominal(k).VoltAtNC, QStringLiteral("230"));
}

TEST(CurvesLoadFixture, VoltageMeanRoundsHalvesToEvenAndArchivedTypesAreGrey)
{
    const auto f = fixture();
    sampletest::execute(*f, {"UPDATE KennlinienPkte SET U_Ges = U_Ges + 1 WHERE Kennung = \"KL_FIX\""});
    TKesvan k;
    curvetest::connect(k, *f);
    curvetest::TypeRow t = fixtureType();
    t.archived = true;
    curvetest::load(k, t);
    EXPECT_EQ(A::nominal(k).VoltAtNC, QStringLiteral("232")) << "231.5 rounds to 232";
    for (TKeCurves* set : {&k.LineField(), &k.FixedLF(), &k.InfoLF()})
        for (int i = 0; i < set->Count(); ++i)
            EXPECT_EQ(set->Items(i)->CurveColor, 8355711) << "curve " << set->Items(i)->CurveID;
}

TEST(CurvesLoadFixture, UnknownKeyGivesNoCurves)
{
    TKesvan k;
    curvetest::connect(k, sampletest::smallSample());
    curvetest::TypeRow t = fixtureType();
    t.lineKey = QStringLiteral("KL_NONE");
    curvetest::load(k, t);
    EXPECT_FALSE(k.HasLineField());
    EXPECT_EQ(k.CurCurve(), k.MainOP().MyCurve.get());
    EXPECT_TRUE(A::nominal(k).VoltAtNC.isEmpty());
}

/// The curve sets with each curve's fields and the points of its splines, after a first line
/// with the log scale and the nominal curves' voltage.
QString curveSetsText(bool LogScale, const QString& Volt, const std::vector<TKeCurves*>& Sets)
{
    QString out = QStringLiteral("log %1 volt %2\n").arg(LogScale).arg(Volt);
    const auto spline = [&](const char* name, const TKeSpline& s) {
        out += QStringLiteral("  %1:").arg(QLatin1String(name));
        for (int i = 1; i <= s.NumberOfPoints(); ++i)
            out += QStringLiteral(" %1/%2").arg(double(s.PointX(i)), 0, 'g', 9).arg(double(s.PointY(i)), 0, 'g', 9);
        out += u'\n';
    };
    for (TKeCurves* set : Sets) {
        out += QStringLiteral("set of %1\n").arg(set->Count());
        for (int i = 0; i < set->Count(); ++i) {
            const TKeCurve& c = *set->Items(i);
            out += QStringLiteral("curve %1 type %2 param %3 fixed %4 colour %5 conn %6 legend %7 at %8/%9 info %10 "
                                  "noise %11 visible %12 density %13\n")
                       .arg(c.CurveID)
                       .arg(c.CurveType)
                       .arg(c.CurveParameter)
                       .arg(c.FixedVoltage)
                       .arg(c.CurveColor)
                       .arg(c.ConnectionType)
                       .arg(c.CurveLegend)
                       .arg(c.LegendXPos)
                       .arg(c.LegendYPos)
                       .arg(c.CurveInfo)
                       .arg(c.ShowNoise)
                       .arg(c.Visible)
                       .arg(c.CurveDensity);
            spline("pres", c.pres);
            spline("pres_Tot", c.pres_Tot);
            spline("pow", c.pow);
            spline("I", c.I);
            spline("N", c.N);
            spline("eta_stat", c.eta_stat);
            spline("eta_tot", c.eta_tot);
        }
    }
    return out;
}

/// Everything the curve load gives: the three curve sets, the log scale and the nominal curves'
/// voltage.
QString curvesText(TKesvan& k)
{
    return curveSetsText(k.LogScale(), A::nominal(k).VoltAtNC, { &k.LineField(), &k.FixedLF(), &k.InfoLF() });
}

/// The same of the second data set's catalogue curves.
QString secondSetText(TKesvan& k)
{
    const TSecondDS& s = k.SecDataSet();
    return curveSetsText(s.LogScale, s.NominalData.VoltAtNC, { s.NomCurves.get(), s.FixCurves.get() });
}

// The heads and the points of the catalogue curves are read apart and matched by their ID, for the
// fan type's curves and for the second data set's. The curves must come out as the statements
// over both tables give them, also where heads and points do not pair up one to one.
TEST(CurvesLoadFixture, HeadsAndPointsReadApartGiveTheCurvesOfTheJoinedStatement)
{
    struct Case {
        const char* name;
        std::vector<const char*> sql;
    };
    const Case cases[] = {
        { "as_built", {} },
        // Come first (fixed voltage, lowest ID; of the normal-voltage heads the lowest ID) but have
        // no points: the log scale is the next head's.
        { "first_head_without_points",
            { "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
              "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
              "(\"KL_FIX\", 0, 0, -1, 2, 100, 1, \"Y\", \"leer\", 0, 0, NULL, 0, -1, 1.2)",
                "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
                "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
                "(\"KL_FIX\", -1, 0, 0, 3, 100, 1, \"Y\", \"leer\", 0, 0, NULL, 0, -1, 1.2)" } },
        { "points_without_head_and_empty_ids",
            { "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", 9, 1, 0, 500, 1500, 1.0, 0.20, 400)",
                "INSERT INTO KennlinienPkte VALUES (\"KL_FIX\", NULL, 1, 0, 500, 1500, 1.0, 0.20, 400)",
                "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
                "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
                "(\"KL_FIX\", NULL, -1, 0, 2, 100, 1, \"Y\", \"leer\", 0, 0, NULL, 0, -1, 1.2)" } },
        // The key is compared without regard to case, on both tables.
        { "point_key_in_other_case", { "INSERT INTO KennlinienPkte VALUES (\"kl_fix\", 1, 4, 2500, -40, 1340, 1.3, 0.25, 229)" } },
        // Two heads with one ID: the joined statement gives each of them every point of the ID.
        { "heads_sharing_an_id",
            { "INSERT INTO Kennlinien (Kennung, ID, Log_Scale, FestSpg, cTyp, CurveParam, cColor, U_Typ, cLegende, "
              "cLegende_XPos, cLegende_YPos, Info, ShowDB, ShowLine, cDensity) VALUES "
              "(\"KL_FIX\", 2, -1, -1, 2, 180, 1, \"Y\", \"zwei\", 0, 0, NULL, 0, -1, 1.2)" } },
        // An ID that is no number still pairs a head with its points.
        { "id_that_is_text",
            { "UPDATE Kennlinien SET ID = \"x\" WHERE Kennung = \"KL_FIX\" AND ID = 3",
                "UPDATE KennlinienPkte SET ID = \"x\" WHERE Kennung = \"KL_FIX\" AND ID = 3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = fixture();
        for (const char* statement : c.sql)
            sampletest::execute(*f, { statement });
        TKesvan apart;
        curvetest::connect(apart, *f);
        curvetest::load(apart, fixtureType());
        TKesvan joined;
        curvetest::connect(joined, *f);
        curvetest::load(joined, fixtureType());
        A::nominal(joined).VoltAtNC.clear();
        A::loadJoinedCurves(joined);
        ASSERT_GT(apart.LineField().Count() + apart.FixedLF().Count(), 0);
        EXPECT_EQ(curvesText(apart).toStdString(), curvesText(joined).toStdString());

        // The same curves read as a second data set's nominal and fixed-voltage sets.
        A::loadSecondSetCurves(apart, QStringLiteral("KL_FIX"), false);
        A::loadSecondSetCurves(joined, QStringLiteral("KL_FIX"), true);
        ASSERT_GT(apart.SecDataSet().NomCurves->Count() + apart.SecDataSet().FixCurves->Count(), 0);
        EXPECT_EQ(secondSetText(apart).toStdString(), secondSetText(joined).toStdString());
    }
}

TEST(CurveReadout, ReadsTheCurveAtTheCursorInTheSelectedUnits)
{
    const auto f = fixture();
    TKesvan k;
    k.SetDensity(1.2);
    curvetest::connect(k, *f);
    curvetest::load(k, fixtureType());
    k.SetCurveIndex(0);
    ASSERT_EQ(k.CurCurve()->CurveID, 1);
    k.SetCurvePoints(27);
    k.SetPointIndex(0);
    EXPECT_DOUBLE_EQ(k.Airflow(), 0.0);
    EXPECT_FLOAT_EQ(float(k.statPressure()), 400.0f);
    EXPECT_FLOAT_EQ(float(k.Speed()), 1400.0f);
    EXPECT_FLOAT_EQ(float(k.Current()), 1.0f);
    EXPECT_FLOAT_EQ(float(k.Power()), 0.2f);
    // The last point is read at t = 1 exactly; its pressure below 0 reads 0.
    k.SetPointIndex(27);
    EXPECT_FLOAT_EQ(float(k.Airflow()), 2000.0f);
    EXPECT_DOUBLE_EQ(k.statPressure(), 0.0);
    EXPECT_FLOAT_EQ(float(k.Power()), 0.24f);
    // No intervals: every value 0.
    k.SetCurvePoints(0);
    for (double v : {k.Airflow(), k.statPressure(), k.totPressure(), k.dynPressure(), k.Current(), k.Power(),
                     k.ShaftPower(), k.Speed(), k.stat_Eta(), k.tot_Eta()})
        EXPECT_DOUBLE_EQ(v, 0.0);

    // The same curve in cfm and inWG.
    TKesvan imperial;
    imperial.SetDensity(1.2);
    imperial.SetUnitSystem(usImperial);
    curvetest::connect(imperial, *f);
    curvetest::load(imperial, fixtureType());
    imperial.SetCurveIndex(0);
    imperial.SetCurvePoints(2);
    imperial.SetPointIndex(2);
    EXPECT_NEAR(imperial.Airflow(), 2000.0 / 1.6990092, 1e-3);
    imperial.SetPointIndex(0);
    EXPECT_NEAR(imperial.statPressure(), 400.0 / 248.84, 1e-6);
    EXPECT_NEAR(imperial.maxStatPressure(), 400.0 / 248.84, 1e-6);
}

TEST(CurveReadout, CursorRules)
{
    TKesvan empty;
    empty.SetCurveIndex(0);
    EXPECT_EQ(empty.CurveIndex(), -1) << "an empty set lowers the index to -1";
    EXPECT_EQ(empty.CurCurve(), empty.MainOP().MyCurve.get());
    EXPECT_DOUBLE_EQ(empty.Airflow(), 0.0);

    TKesvan k;
    curvetest::connect(k, sampletest::smallSample());
    curvetest::load(k, curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKE 400-3EC")));
    const int count = k.CurveCount();
    ASSERT_GE(count, 3);
    k.SetCurveIndex(count + 2);
    EXPECT_EQ(k.CurveIndex(), count - 1);
    EXPECT_EQ(k.CurCurve(), k.LineField().Items(count - 1));
    k.SetCurveIndex(-1);
    EXPECT_EQ(k.CurCurve(), k.MainOP().MyCurve.get());
    EXPECT_TRUE(k.GoToMaxCurve());
    EXPECT_EQ(k.CurCurve(), k.LineField().GetMaxCurve(false));
    // No fixed-voltage curves: the normal set stays current.
    k.SetCurveType(ctFixedVoltage);
    EXPECT_EQ(k.CurveType(), ctNormal);
    EXPECT_EQ(k.CurveCount(), count);
    // Clearing the fan type frees its curves: the current curve becomes the main point's own.
    k.Clear();
    EXPECT_EQ(k.CurCurve(), k.MainOP().MyCurve.get());
    EXPECT_DOUBLE_EQ(k.Airflow(), 0.0);

    const auto f = fixture();
    TKesvan fx;
    curvetest::connect(fx, *f);
    curvetest::load(fx, fixtureType());
    const double maxFlow = fx.maxAirFlow();
    EXPECT_FLOAT_EQ(float(maxFlow), 2000.0f);
    fx.SetCurveType(ctFixedVoltage);
    EXPECT_EQ(fx.CurveType(), ctFixedVoltage);
    EXPECT_EQ(fx.CurveCount(), 1);
    fx.SetCurveType(ctInfo);
    EXPECT_EQ(fx.CurveCount(), 1);
    EXPECT_DOUBLE_EQ(fx.maxAirFlow(), maxFlow) << "always the normal set";
}

TEST(CurveReadout, SecondDataSetCursor)
{
    const auto f = fixture();
    TKesvan k;
    curvetest::connect(k, *f);
    curvetest::load(k, fixtureType());
    TSecondDS& s = k.SecDataSet();
    // An empty second data set answers nothing instead of reading index -1.
    k.SetSecDSCurveIndex(5);
    EXPECT_EQ(k.SecDSCurveIndex(), -1);
    EXPECT_EQ(k.SecDSCurCurve(), nullptr);
    EXPECT_DOUBLE_EQ(k.SDSAirflow(), 0.0);
    EXPECT_DOUBLE_EQ(k.SDSdynPressure(), 0.0);
    EXPECT_DOUBLE_EQ(k.GetSDSLwByPoint(1000.0, 100.0), 0.0);
    EXPECT_FALSE(k.HasSecDS(false));

    // Two normal curves and one fixed-voltage curve, copies of the component's curves.
    s.NomCurves->AddCurve()->Assign(k.LineField().Items(0), false);
    s.NomCurves->AddCurve()->Assign(k.InfoLF().Items(0), false);
    s.FixCurves->AddCurve()->Assign(k.FixedLF().Items(0), false);
    k.SetSecDSCurveIndex(5);
    EXPECT_EQ(k.SecDSCurveIndex(), 1);
    k.SetSecDSCurveIndex(0);
    k.SetSecDSNoPoints(2);
    k.SetSecDSPointIndex(1);
    k.SetCurveIndex(0);
    k.SetCurvePoints(2);
    k.SetPointIndex(1);
    EXPECT_DOUBLE_EQ(k.SDSAirflow(), k.Airflow());
    EXPECT_DOUBLE_EQ(k.SDSstatPressure(), k.statPressure());
    EXPECT_DOUBLE_EQ(k.SDSPower(), k.Power());
    k.SetCurveType(ctFixedVoltage);
    EXPECT_EQ(k.SecDSCurveCount(), 1);
    EXPECT_EQ(k.SecDSCurCurve()->CurveID, 3);

    s.HasData = true;
    s.NominalData.ERP.State = 2;
    EXPECT_TRUE(k.HasSecDS(false));
    EXPECT_FALSE(k.HasSecDS(true)) << "ErP state 2";
    s.NominalData.ERP.State = 8;
    EXPECT_TRUE(k.HasSecDS(true));

    // Clearing empties everything, the nominal data too: nothing of an earlier fan type's second
    // data set survives a load without one.
    s.vTyp = QStringLiteral("X");
    k.ClearSecDataSet();
    EXPECT_FALSE(s.HasData);
    EXPECT_TRUE(s.vTyp.isEmpty());
    EXPECT_EQ(s.MotorID, -1);
    EXPECT_EQ(s.NomCurves->Count(), 0);
    EXPECT_EQ(s.FixCurves->Count(), 0);
    EXPECT_EQ(s.CurvePoints, 27);
    EXPECT_EQ(s.NominalData.ERP.State, -1);
}

} // namespace
