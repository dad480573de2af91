// Curves of IEC-motor fans, built by the fan laws from the dimensionless characteristic: a hand-made
// characteristic whose points are checked against a hand calculation, and the sample catalogue's
// characteristics against the generator's own physics.
#include "curves_test_access.h"
#include "platform/core/Tolerance.h"
#include "samplegen/FanPhysics.h"

#include <gtest/gtest.h>

using curvetest::A;

namespace {

bool near(double a, double b, double rel = 2e-6)
{
    return fs::nearlyEqual(a, b, rel, 1e-4);
}

/// A copy of the small sample with the characteristic "DL_TEST": impeller 400 mm, speeds 800 ..
/// 2900 1/min, reference density 1.2 kg/m³, no power correction (x = 1), 11 points
/// phi = 0.02·k, psi = 1 − 0.03·k, lambda = 0.08 + 0.0075·k, LwA = 80 + k (k = 0 .. 10);
/// point k = 6 is phi 0.12, psi 0.82, lambda 0.125.
std::unique_ptr<sampletest::CatalogueFolder> fixture()
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f, {"INSERT INTO DL_Kennlinie VALUES (\"DL_TEST\", 0, 1.2, 400, 800, 2900, 5, 1, 0, 0, 2320)"});
    for (int k = 0; k <= 10; ++k) {
        const QByteArray sql = QStringLiteral("INSERT INTO DL_KennlinienPkte VALUES (\"DL_TEST\", %1, %2, %3, %4, %5)")
                                   .arg(k + 1)
                                   .arg(0.02 * k, 0, 'g', 10)
                                   .arg(1.0 - 0.03 * k, 0, 'g', 10)
                                   .arg(0.08 + 0.0075 * k, 0, 'g', 10)
                                   .arg(80 + k)
                                   .toUtf8();
        sampletest::execute(*f, {sql.constData()});
    }
    return f;
}

TMotorDaten motor(double nNenn, double maxN, double pNenn = 4.0)
{
    TMotorDaten m;
    m.Baugroesse = QStringLiteral("100L");
    m.NNenn = nNenn;
    m.maxN = maxN;
    m.PNenn = pNenn;
    m.eta = 0.9;
    m.CalcEta = false;
    return m;
}

/// A component with the characteristic of f loaded (density 1.2 kg/m³, no outlet area, so the
/// total pressure equals the static one) and a variant with Motor selected, which builds the
/// curves.
std::unique_ptr<TKesvan> loaded(const sampletest::CatalogueFolder& f, const TMotorDaten& Motor, bool belt = false,
                                const QString& key = QStringLiteral("DL_TEST"))
{
    auto k = std::make_unique<TKesvan>();
    k->SetDensity(1.2);
    curvetest::connect(*k, f);
    A::lineKey(*k) = key;
    A::motorTyp(*k) = QStringLiteral("IEC");
    A::beltDrive(*k) = belt;
    k->SetMotorID(12);
    A::dataLoaded(*k) = true;
    k->LoadDLDaten();
    k->fVarianten->AddItem()->fMotordaten = Motor;
    k->SetVarIndex(0); // the selected motor's curves
    return k;
}

std::vector<double> parameters(const TKeCurves& set)
{
    std::vector<double> p;
    for (int i = 0; i < set.Count(); ++i)
        p.push_back(set.Items(i)->CurveParameter);
    return p;
}

TEST(CurvesLoadIEC, SpeedLinesNominalAndMaximumCurveSortedBySpeed)
{
    const auto f = fixture();
    const auto k = loaded(*f, motor(2800, 3000));
    ASSERT_EQ(k->DLDaten().DLCurve.pres.NumberOfPoints(), 11);
    // Five standard lines up to the characteristic's 2900 1/min, the nominal curve at the motor's
    // 2800 and the maximum curve at the motor's 3000 lowered to 2900.
    EXPECT_EQ(parameters(k->LineField()), (std::vector<double>{1200, 1600, 2000, 2500, 2800, 2900, 2900}));
    std::vector<int> types;
    for (int i = 0; i < k->LineField().Count(); ++i) {
        types.push_back(k->LineField().Items(i)->CurveType);
        EXPECT_EQ(k->LineField().Items(i)->pres.NumberOfPoints(), 11);
    }
    EXPECT_EQ(types, (std::vector<int>{0, 0, 0, 0, 2, 0, 10}));
    EXPECT_EQ(k->LineField().Items(0)->CurveLegend, QStringLiteral("1200 U/min"));
    EXPECT_EQ(k->LineField().Items(0)->CurveColor, CurveColorByIndex(0));
    EXPECT_EQ(k->LineField().Items(6)->CurveLegend, QStringLiteral("max. U/min"));
    ASSERT_EQ(k->FixedLF().Count(), 1);
    EXPECT_EQ(k->FixedLF().Items(0)->CurveID, 1);
    EXPECT_EQ(k->FixedLF().Items(0)->CurveType, 2);
    EXPECT_DOUBLE_EQ(k->FixedLF().Items(0)->CurveParameter, 2800.0);
    EXPECT_EQ(k->InfoLF().Count(), 0);
}

TEST(CurvesLoadIEC, FanLawPointsMatchTheHandCalculation)
{
    const auto f = fixture();
    const auto k = loaded(*f, motor(2800, 3000));
    const TKeCurve& c = *k->LineField().Items(6); // the maximum curve at 2900 1/min
    ASSERT_EQ(c.CurveType, 10);
    // D = 0.4 m, n = 2900/60 1/s, rho 1.2 kg/m³ at point 7 (phi 0.12, psi 0.82, lambda 0.125):
    //   q = 0.12·(pi²/4)·0.4³·(2900/60)·3600            = 3297.2374 m³/h
    //   p = 0.82·0.6·pi²·0.4²·(2900/60)²                 = 1815.0071 Pa
    //   P = 0.125·0.15·pi⁴·0.4⁵·(2900/60)³ / 1000         = 2.1117425 kW at the shaft
    //   motor efficiency 0.9: 2.3463806 kW input; efficiency phi·psi/lambda·0.9 = 70.848 %
    EXPECT_TRUE(near(c.pres.PointX(7), 3297.2374));
    EXPECT_TRUE(near(c.pres.PointY(7), 1815.0071));
    EXPECT_TRUE(near(c.Shaftpow.PointY(7), 2.1117425));
    EXPECT_TRUE(near(c.pow.PointY(7), 2.3463806));
    EXPECT_TRUE(near(c.eta_stat.PointY(7), 70.848));
    EXPECT_TRUE(near(c.N.PointY(7), 2900.0));
    // The first point: zero flow, psi 1.0: 2213.4233 Pa; lambda 0.08: 2.1117425·0.08/0.125 =
    // 1.3515152 kW. Every point has its power.
    ASSERT_EQ(c.Shaftpow.NumberOfPoints(), 11);
    ASSERT_EQ(c.pow.NumberOfPoints(), 11);
    EXPECT_DOUBLE_EQ(c.pres.PointX(1), 0.0);
    EXPECT_TRUE(near(c.pres.PointY(1), 2213.4233));
    EXPECT_DOUBLE_EQ(c.Shaftpow.PointX(1), 0.0);
    EXPECT_TRUE(near(c.Shaftpow.PointY(1), 1.3515152));
    // The last point lies 0.8 % beyond the catalogue's phi: 0.2·1.008 (phi as single precision)
    // gives 5539.3590 m³/h; psi 0.70: 1549.3963 Pa; lambda 0.155: 2.6185607 kW.
    EXPECT_TRUE(near(c.pres.PointX(11), 5539.3590));
    EXPECT_TRUE(near(c.pres.PointY(11), 1549.3963));
    EXPECT_TRUE(near(c.Shaftpow.PointY(11), 2.6185607));

    // The readout of that curve at the same point.
    k->SetCurveIndex(6);
    k->SetCurvePoints(10);
    k->SetPointIndex(6);
    EXPECT_TRUE(near(k->Airflow(), 3297.2374, 1e-5));
    EXPECT_TRUE(near(k->ShaftPower(), 2.1117425, 1e-5));
    EXPECT_TRUE(near(k->Power(), 2.3463806, 1e-5));
}

TEST(CurvesLoadIEC, NominalAndMaximumCurvesTakeTheMotorSpeedsForPowerCorrection)
{
    const auto f = fixture();
    // Power correction x = 0.4 + 0.0002·n: 0.98 at 2900, 0.96 at 2800, 1.0 at 3000 1/min.
    sampletest::execute(*f, {"UPDATE DL_Kennlinie SET xfakt0 = 0.4, xfakt1 = 0.0002 WHERE Kennung = \"DL_TEST\""});
    const auto k = loaded(*f, motor(2800, 3000));
    ASSERT_EQ(k->LineField().Count(), 7);
    const TKeCurve& line2900 = *k->LineField().Items(5);
    const TKeCurve& nominal = *k->LineField().Items(4);
    const TKeCurve& maximum = *k->LineField().Items(6);
    ASSERT_EQ(line2900.CurveType, 0);
    // Speed line: 2.1117425 kW · 0.98.
    EXPECT_TRUE(near(line2900.Shaftpow.PointY(7), 2.0695077));
    // Nominal curve at 2800: geometry and speed spline at 2800, correction at 2800:
    // q = 3297.2374·2800/2900 = 3183.5396; P = 2.1117425·(2800/2900)³·0.96 = 1.8247035.
    EXPECT_TRUE(near(nominal.pres.PointX(7), 3183.5396));
    EXPECT_TRUE(near(nominal.N.PointY(7), 2800.0));
    EXPECT_TRUE(near(nominal.Shaftpow.PointY(7), 1.8247035));
    // Maximum curve: geometry and speed spline at the lowered 2900, correction at the motor's 3000.
    EXPECT_TRUE(near(maximum.N.PointY(7), 2900.0));
    EXPECT_TRUE(near(maximum.Shaftpow.PointY(7), 2.1117425));

    // A motor faster than the characteristic: the nominal curve's geometry at 2900, its speed
    // spline and correction at the motor's 3000.
    const auto fast = loaded(*f, motor(3000, 3000));
    const TKeCurve* nom = fast->LineField().GetCurveByType(2);
    ASSERT_NE(nom, nullptr);
    EXPECT_DOUBLE_EQ(nom->CurveParameter, 2900.0);
    EXPECT_TRUE(near(nom->pres.PointX(7), 3297.2374));
    EXPECT_TRUE(near(nom->N.PointY(7), 3000.0));
    EXPECT_TRUE(near(nom->Shaftpow.PointY(7), 2.1117425));
}

TEST(CurvesLoadIEC, BeltDriveHasNoNominalCurveAndCarriesTheBeltLoss)
{
    const auto f = fixture();
    const auto k = loaded(*f, motor(2800, 3000), true);
    EXPECT_EQ(parameters(k->LineField()), (std::vector<double>{1200, 1600, 2000, 2500, 2900, 2900}));
    EXPECT_EQ(k->LineField().GetCurveByType(2), nullptr);
    EXPECT_EQ(k->FixedLF().Count(), 0);
    const TKeCurve& maximum = *k->LineField().Items(5);
    ASSERT_EQ(maximum.CurveType, 10);
    // Belt efficiency at 2.1117425 kW: 0.0175·2.1117425 + 0.8725 = 0.9094555;
    // shaft power 2.1117425 / 0.9094555 = 2.3219855 kW, input 2.3219855 / 0.9.
    EXPECT_TRUE(near(maximum.Shaftpow.PointY(7), 2.3219855));
    EXPECT_TRUE(near(maximum.pow.PointY(7), 2.3219855 / 0.9));
}

TEST(CurvesLoadIEC, MaximumCurveOfAMotorWithoutHighestSpeed)
{
    const auto f = fixture();
    // Rated power 1.5 kW, no highest speed: the maximum curve follows the main point's duty.
    const auto k = loaded(*f, motor(2800, 0, 1.5));
    EXPECT_EQ(k->LineField().GetCurveByType(10), nullptr) << "no duty yet: no maximum curve";
    EXPECT_EQ(k->LineField().Count(), 6);

    // The duty of point 7 at 2900 1/min lies on the parabola psi = k·phi² through phi 0.12, where
    // lambda is 0.125; its shaft power 2.1117425·(n/2900)³ exceeds 1.5 kW from
    // n = 2900·(1.5/2.1117425)^(1/3) = 2587.506 on: the first whole speed is 2588.
    k->SetOPVol(3297.2374);
    k->SetOPdp(1815.0071);
    EXPECT_NEAR(k->GetmaxNatOP(3297.2374, 1815.0071, 0.0, 1.5), 2588.0, 1.0);
    k->RecalcLineData();
    const TKeCurve* maximum = k->LineField().GetCurveByType(10);
    ASSERT_NE(maximum, nullptr);
    EXPECT_NEAR(maximum->CurveParameter, 2588.0, 1.0);

    EXPECT_DOUBLE_EQ(k->GetmaxNatOP(3297.2374, 1815.0071, 0.0, 0.0), 0.0) << "no motor power";
    EXPECT_DOUBLE_EQ(k->GetmaxNatOP(0.0, 0.0, 0.0, 1.5), 0.0) << "no duty";
    EXPECT_DOUBLE_EQ(k->GetmaxNatOP(3297.2374, 1815.0071, 0.0, 100.0), 2900.0) << "never exceeded: the highest speed";
}

TEST(CurvesLoadIEC, NoUsableCharacteristicGivesNoCurves)
{
    const auto f = fixture();
    {
        const auto k = loaded(*f, motor(2800, 3000), false, QStringLiteral("DL_NONE"));
        EXPECT_FALSE(k->HasLineField()) << "a key without dimensionless data";
        EXPECT_EQ(k->CurCurve(), k->MainOP().MyCurve.get());
    }
    sampletest::execute(*f, {"UPDATE DL_Kennlinie SET maxN = 0 WHERE Kennung = \"DL_TEST\""});
    {
        const auto k = loaded(*f, motor(2800, 3000));
        EXPECT_FALSE(k->HasLineField()) << "no highest speed";
    }
    sampletest::execute(*f, {"UPDATE DL_Kennlinie SET maxN = 2900 WHERE Kennung = \"DL_TEST\"",
                             "DELETE FROM DL_KennlinienPkte WHERE Kennung = \"DL_TEST\" AND Pos > 1"});
    {
        const auto k = loaded(*f, motor(2800, 3000));
        EXPECT_EQ(k->DLDaten().DLCurve.pres.NumberOfPoints(), 1);
        EXPECT_FALSE(k->HasLineField()) << "a single point is no characteristic";
    }
}

// The characteristic's head and its points are read apart; the result is that of the one statement
// over both tables: no head values without points, every head with every point where a key has two
// heads, and the key compared without regard to case on both tables.
TEST(CurvesLoadIEC, CharacteristicHeadAndPointsPairAsTheCatalogueStatementPairsThem)
{
    struct Case {
        const char* name;
        const char* sql;
        int points;
        double maxN;
    };
    const Case cases[] = {
        { "as_built", nullptr, 11, 2900 },
        { "head_without_points", "DELETE FROM DL_KennlinienPkte WHERE Kennung = \"DL_TEST\"", 0, 0 },
        { "two_heads", "INSERT INTO DL_Kennlinie SELECT * FROM DL_Kennlinie WHERE Kennung = \"DL_TEST\"", 22, 2900 },
        { "point_key_in_other_case",
            "INSERT INTO DL_KennlinienPkte VALUES (\"dl_test\", 12, 0.22, 0.6, 0.16, 91)", 12, 2900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = fixture();
        if (c.sql)
            sampletest::execute(*f, { c.sql });
        TKesvan k;
        curvetest::connect(k, *f);
        A::lineKey(k) = QStringLiteral("DL_TEST");
        A::motorTyp(k) = QStringLiteral("IEC");
        k.SetMotorID(12);
        k.LoadDLDaten();
        const TDLData& dl = k.DLDaten();
        EXPECT_EQ(dl.DLCurve.pres.NumberOfPoints(), c.points);
        EXPECT_DOUBLE_EQ(dl.fmaxN, c.maxN);
        if (c.points > 0) {
            // The last point is read 0.8 % further out, whichever statement gave it.
            EXPECT_FLOAT_EQ(dl.DLCurve.pres.PointX(c.points), float(c.points == 12 ? 0.22 * 1.008 : 0.2 * 1.008));
        }
    }
}

TEST(CurvesLoadIEC, SampleCharacteristicsFollowTheGeneratorsPhysics)
{
    int checked = 0;
    for (const curvetest::TypeRow& t : curvetest::typeRows(sampletest::smallSample())) {
        if (t.motorTyp != QStringLiteral("IEC") || !t.vtyp.startsWith(QStringLiteral("RKN")))
            continue;
        SCOPED_TRACE(t.vtyp.toStdString());
        TKesvan k; // no variant selected: no motor, so only the speed lines
        curvetest::connect(k, sampletest::smallSample());
        curvetest::load(k, t);
        k.SetMotorID(t.motorId);
        k.RecalcLineData();
        const TDLData& dl = k.DLDaten();
        const QByteArray count = "SELECT Pos FROM DL_KennlinienPkte WHERE Kennung = \"" + t.lineKey.toUtf8() + "\"";
        EXPECT_EQ(dl.DLCurve.pres.NumberOfPoints(),
                  int(sampletest::rows(sampletest::smallSample(), count.constData(), {QStringLiteral("Pos")}).size()));
        ASSERT_EQ(k.LineField().Count(), 5);
        EXPECT_EQ(k.FixedLF().Count(), 0);
        const TKeCurve& top = *k.LineField().Items(4);
        EXPECT_DOUBLE_EQ(top.CurveParameter, dl.maxN());
        // At zero flow the generator's design gives psi0; the catalogue holds it to 5 digits.
        const fs::samplegen::DesignCurve design(fs::samplegen::design(fs::samplegen::DesignId::BackwardIEC));
        const fs::samplegen::FanPoint p = fs::samplegen::fanPoint(design, 0.0, dl.dRad(), top.CurveParameter, 1.15);
        EXPECT_TRUE(fs::nearlyEqual(top.pres.PointY(1), p.pressure_pa, 1e-4)) << top.pres.PointY(1) << " " << p.pressure_pa;
        EXPECT_DOUBLE_EQ(top.pres.PointX(1), 0.0);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

} // namespace
