// Loading a fan type from the generated sample catalogue: the type row, the nominal data with
// their conversions, the NCC values, the connection handling, the second data set and the
// air-curtain data of a variant. Expected values are read from the catalogue with independent
// SQL or computed by hand from those rows.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using A = TKesvanTestAccess;

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
}

/// One row of Typdaten joined with Nenndaten for the keys, the given fields as text.
QStringList typeRow(const char* vtyp, const char* freq, const QStringList& fields)
{
    const QString sql = QStringLiteral("SELECT * FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = "
                                       "Nenndaten.Kennung WHERE vtyp='%1' AND Frequenz='%2'")
                            .arg(QString::fromUtf8(vtyp).replace(QLatin1Char('\''), QStringLiteral("''")),
                                QString::fromUtf8(freq));
    const auto r = sampletest::rows(sampletest::smallSample(), sql.toUtf8().constData(), fields);
    EXPECT_EQ(r.size(), 1u) << vtyp;
    return r.empty() ? QStringList() : r.front();
}

double sig3(double x)
{
    // Three significant digits as the program rounds (the values here are not near a half): a
    // value with three or more integer digits becomes a whole number.
    if (std::fabs(x) >= 100.0)
        return std::round(x);
    if (std::fabs(x) < 1e-4)
        return 0.0;
    const double d = std::floor(std::log10(std::fabs(x))) + 1.0;
    const double f = std::pow(10.0, 3.0 - d);
    return std::round(x * f) / f;
}

TEST(LoadDataTypeRow, ECFanTypeRowAndNominalData)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    const QStringList row = typeRow("RKE 250-1EC", "50/60Hz",
        { QStringLiteral("vTypAnzeige"), QStringLiteral("Typanzeige"), QStringLiteral("VentiAustritt"),
            QStringLiteral("PDFFile"), QStringLiteral("KE_PDF"), QStringLiteral("MainKategorie"),
            QStringLiteral("ERP_air_flow"), QStringLiteral("ERP_pres_increase"), QStringLiteral("NennStrom1"),
            QStringLiteral("IA_IN"), QStringLiteral("LogoFile") });
    ASSERT_EQ(row.size(), 11);
    EXPECT_EQ(k.vTyp(), QStringLiteral("RKE 250-1EC"));
    EXPECT_EQ(k.Frequenz(), QStringLiteral("50/60Hz"));
    EXPECT_EQ(k.MotorTyp(), QStringLiteral("EC"));
    EXPECT_EQ(k.Typename(), row[0]);
    EXPECT_EQ(k.TypAnzeige(), row[1]);
    EXPECT_DOUBLE_EQ(k.VentiAustritt(), row[2].toDouble());
    EXPECT_EQ(k.PDFFile(), row[3]);
    EXPECT_EQ(k.Konformitaet(), row[4]);
    EXPECT_EQ(k.MainCat(), row[5].toInt());
    EXPECT_EQ(k.Logo(), row[10]);
    EXPECT_FALSE(k.SerieName().isEmpty()) << "from Kategorien";
    EXPECT_TRUE(k.ShowLF());
    EXPECT_FALSE(k.SilentNotification()) << "the row says false (Clear would leave true)";
    EXPECT_EQ(k.NCCType(), nctBackwAC);

    const TNominalData nd = k.GlobaleND();
    EXPECT_EQ(nd.ControlTyp, ctConVolt) << "EC fans: control voltage whatever ControlType says";
    EXPECT_DOUBLE_EQ(nd.ECmaxControl, 9.5) << "ECmaxControl 0 in the row";
    EXPECT_DOUBLE_EQ(nd.minT1, -25.0);
    EXPECT_DOUBLE_EQ(nd.minT2, -1000.0) << "MinTemp2 holds an empty text";
    EXPECT_DOUBLE_EQ(nd.I1, row[8].toDouble());
    EXPECT_DOUBLE_EQ(nd.IA_Fact, row[9].toDouble());
    EXPECT_FALSE(nd.VoltAtNC.isEmpty()) << "the mean voltage of the nominal curves, from the curve loader";
    // ErP category 5 is rated with static pressure: PressureStat = the column (3 significant
    // digits); PressureTot adds the dynamic pressure 0.5 · 1.15 kg/m³ · (V / 3600 / A)².
    EXPECT_EQ(nd.ERP.Typ, 5);
    const double V = row[6].toDouble();
    const double c = V / 3600.0 / row[2].toDouble();
    EXPECT_DOUBLE_EQ(nd.ERP.AirFlow, V);
    EXPECT_DOUBLE_EQ(nd.ERP.PressureStat, sig3(row[7].toDouble()));
    EXPECT_DOUBLE_EQ(nd.ERP.PressureTot, sig3(sig3(row[7].toDouble()) + 0.5 * 1.15 * c * c));
    EXPECT_NEAR(nd.ERP.Velocity, c, 1e-9);
    EXPECT_EQ(nd.ERP.State, 8);

    // NCC rows of category 3 in minPower descending.
    ASSERT_EQ(k.NCCValues().size(), 2u);
    EXPECT_DOUBLE_EQ(k.NCCValues()[0].minPower, 10.0);
    EXPECT_DOUBLE_EQ(k.NCCValues()[0].A, 1.1);
    EXPECT_DOUBLE_EQ(k.NCCValues()[1].minPower, 0.0);
    EXPECT_DOUBLE_EQ(k.NCCValues()[1].B, 10.5);
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "the load closes the connection it opened";
    EXPECT_FALSE(k.SecDataSet().HasData);
}

TEST(LoadDataTypeRow, NominalConversions)
{
    TKesvan k;
    connectSample(k);
    // A NULL MinTemp2 reads as no value like the empty text; minPressure1 to 3 digits.
    k.LoadData(QStringLiteral("RKE 400-3EC"), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_DOUBLE_EQ(k.GlobaleND().minT2, -1000.0);
    EXPECT_DOUBLE_EQ(k.GlobaleND().ECmaxControl, 10.0) << "a set value stays";

    k.LoadData(QStringLiteral("FWA 315-4D"), QStringLiteral("50Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    const QStringList row = typeRow("FWA 315-4D", "50Hz", { QStringLiteral("minPressure1"), QStringLiteral("ControlType") });
    EXPECT_DOUBLE_EQ(k.GlobaleND().dpst1, sig3(row[0].toDouble()));
    EXPECT_DOUBLE_EQ(k.GlobaleND().minT2, -20.0);
    EXPECT_EQ(int(k.GlobaleND().ControlTyp), row[1].toInt()) << "AC fans keep the catalogue's control type";

    // ErP category 7 is rated with total pressure: PressureTot = the column, PressureStat less
    // the dynamic pressure.
    k.LoadData(QStringLiteral("RKR 500"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    const QStringList rkr = typeRow("RKR 500", "50Hz",
        { QStringLiteral("ERP_air_flow"), QStringLiteral("ERP_pres_increase"), QStringLiteral("VentiAustritt") });
    const double c = rkr[0].toDouble() / 3600.0 / rkr[2].toDouble();
    EXPECT_EQ(k.GlobaleND().ERP.Typ, 7);
    EXPECT_DOUBLE_EQ(k.GlobaleND().ERP.PressureTot, sig3(rkr[1].toDouble()));
    EXPECT_DOUBLE_EQ(k.GlobaleND().ERP.PressureStat, sig3(sig3(rkr[1].toDouble()) - 0.5 * 1.15 * c * c));
    EXPECT_EQ(k.GlobaleND().ERP.State, 99);
}

TEST(LoadDataTypeRow, BeltDriveSetsThePrefixOnlyWhenEmpty)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKR 500"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_TRUE(k.Riementrieb());
    EXPECT_EQ(k.DataPrefix(), QStringLiteral("LG90"));
    EXPECT_EQ(k.MotorID(), 12);
    EXPECT_EQ(k.NCCType(), nctBackwBD);

    k.SetDataPrefix(QStringLiteral("LG71"));
    k.LoadData(QStringLiteral("RKR 500"), QStringLiteral("50Hz"), 12);
    EXPECT_EQ(k.DataPrefix(), QStringLiteral("LG71"));
}

TEST(LoadDataTypeRow, KeysAndConnection)
{
    TKesvan k;
    connectSample(k);
    // An apostrophe in the key is quoted, not cut.
    k.LoadData(QStringLiteral("AXA 355-4E'Ex"), QStringLiteral("50Hz"), 0);
    EXPECT_TRUE(k.DataLoaded());
    EXPECT_EQ(k.vTyp(), QStringLiteral("AXA 355-4E'Ex"));
    // An empty frequency leaves the frequency out: one of the two rows is found.
    k.LoadData(QStringLiteral("RKA 200-4E"), QString(), 0);
    EXPECT_TRUE(k.DataLoaded());
    EXPECT_TRUE(k.Frequenz() == QStringLiteral("50Hz") || k.Frequenz() == QStringLiteral("60Hz"));
    // The wrong motor key finds nothing; the component is cleared.
    k.LoadData(QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"), -1);
    EXPECT_FALSE(k.DataLoaded());
    EXPECT_TRUE(k.vTyp().isEmpty());
    EXPECT_EQ(k.MainCat(), -1);
    EXPECT_TRUE(k.NCCValues().empty());
    EXPECT_FALSE(k.SecDataSet().HasData);
    EXPECT_FALSE(k.MyADOCom()->Connected());

    // A connection open before the load stays open, with its article query.
    ASSERT_TRUE(k.StartKesvanConn());
    k.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
    EXPECT_TRUE(k.DataLoaded());
    EXPECT_TRUE(k.MyADOCom()->Connected());
    EXPECT_TRUE(k.ArtQuery->isOpen());
    k.StopKesvanConn();

    // A catalogue that cannot be opened loads nothing.
    TKesvan none;
    none.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    none.SetSource(sampletest::smallSample().dir.path() + QStringLiteral("/nowhere/"));
    none.SetCatalog(QStringLiteral("KFX.mdb"));
    none.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
    EXPECT_FALSE(none.DataLoaded());
}

TEST(LoadDataSecondDataSet, ConnectedRowAndNothingLeftBehind)
{
    TKesvan k;
    connectSample(k);
    k.LoadData(QStringLiteral("RKA 200-4E"), QStringLiteral("50Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    const TSecondDS& s = k.SecDataSet();
    // Connect_MotorID 0 is a valid key.
    EXPECT_EQ(s.vTyp, QStringLiteral("RKA 200-4E"));
    EXPECT_EQ(s.Frequenz, QStringLiteral("60Hz"));
    EXPECT_EQ(s.MotorID, 0);
    ASSERT_TRUE(s.HasData);
    const QStringList row60 = typeRow("RKA 200-4E", "60Hz",
        { QStringLiteral("vTypAnzeige"), QStringLiteral("NennStrom1"), QStringLiteral("minPressure1"),
            QStringLiteral("MainKategorie"), QStringLiteral("NennFreq1") });
    EXPECT_EQ(s.vTypAnzeige, row60[0]);
    EXPECT_DOUBLE_EQ(s.NominalData.I1, row60[1].toDouble());
    EXPECT_DOUBLE_EQ(s.NominalData.dpst1, sig3(row60[2].toDouble()));
    EXPECT_EQ(s.MainCat, row60[3].toInt());
    EXPECT_EQ(s.NominalData.f, row60[4]);
    EXPECT_EQ(s.MotorTyp, QStringLiteral("AC"));
    // The first data set is still the 50 Hz row.
    EXPECT_EQ(k.Frequenz(), QStringLiteral("50Hz"));
    EXPECT_NE(k.GlobaleND().f, s.NominalData.f);

    // Type B without a second data set: nothing of A's remains.
    k.LoadData(QStringLiteral("AXA 355-4E'Ex"), QStringLiteral("50Hz"), 0);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_FALSE(s.HasData);
    EXPECT_TRUE(s.vTyp.isEmpty());
    EXPECT_EQ(s.MotorID, -1) << "Connect_MotorID NULL";
    EXPECT_TRUE(s.vTypAnzeige.isEmpty());
    EXPECT_DOUBLE_EQ(s.NominalData.I1, 0.0);
    EXPECT_TRUE(s.NominalData.f.isEmpty());
    EXPECT_EQ(s.MainCat, 0);
    EXPECT_EQ(s.CurvePoints, 27);
    EXPECT_EQ(k.NCCType(), nctAxialAC);
}

TEST(LoadTLSData, StepsOfTheVariantsAirCurtain)
{
    TKesvan k;
    connectSample(k);
    ASSERT_TRUE(k.StartKesvanConn());
    TVariante v(static_cast<TVarianten*>(nullptr));
    v.TLSType = QStringLiteral("TLS_TLS120-2E_W");
    k.LoadTLSData(*k.TempQuery(), true, v);
    EXPECT_TRUE(v.TLSDaten.TSteps.empty()) << "variants only: nothing read";
    k.LoadTLSData(*k.TempQuery(), false, v);
    const auto steps = sampletest::rows(sampletest::smallSample(),
        "SELECT * FROM TLS_Steps WHERE Typ='TLS_TLS120-2E_W' ORDER BY Step",
        { QStringLiteral("Step"), QStringLiteral("Airflow"), QStringLiteral("NoisePressure"), QStringLiteral("HeatPower"),
            QStringLiteral("DataSet3") });
    const auto tech = sampletest::rows(sampletest::smallSample(),
        "SELECT * FROM TLS_TechData WHERE Typ='TLS_TLS120-2E_W'",
        { QStringLiteral("NoiseDistance"), QStringLiteral("Heat_Conn"), QStringLiteral("ReturnTemp"),
            QStringLiteral("max_OutletHeight"), QStringLiteral("DataType") });
    ASSERT_EQ(tech.size(), 1u);
    ASSERT_EQ(v.TLSDaten.TSteps.size(), steps.size());
    ASSERT_FALSE(steps.empty());
    const TTLSData& t = v.TLSDaten;
    EXPECT_DOUBLE_EQ(t.NoiseDistance, tech[0][0].toDouble());
    EXPECT_EQ(t.Heat_Conn, tech[0][1]);
    EXPECT_EQ(t.RetTemp, tech[0][2]);
    EXPECT_DOUBLE_EQ(t.max_OutletHeight, tech[0][3].toDouble());
    EXPECT_EQ(t.DataType, tech[0][4].toInt());
    EXPECT_TRUE(t.Horizontal);
    EXPECT_TRUE(t.Vertical);
    EXPECT_FALSE(t.RevDoor);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(t.TSteps[i].Step, steps[i][0].toInt());
        EXPECT_DOUBLE_EQ(t.TSteps[i].Airflow, steps[i][1].toDouble());
        EXPECT_DOUBLE_EQ(t.TSteps[i].Noise, steps[i][2].toDouble());
        EXPECT_EQ(t.TSteps[i].HeatPower, steps[i][3]);
        EXPECT_EQ(t.TSteps[i].DataSet3, steps[i][4]);
    }
    // Read again: the steps are replaced, not doubled.
    k.LoadTLSData(*k.TempQuery(), false, v);
    EXPECT_EQ(v.TLSDaten.TSteps.size(), steps.size());
    // An unknown type: no steps.
    v.TLSType = QStringLiteral("TLS_NONE");
    k.LoadTLSData(*k.TempQuery(), false, v);
    EXPECT_TRUE(v.TLSDaten.TSteps.empty());
    k.StopKesvanConn();
}

} // namespace
