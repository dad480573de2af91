// Sound data loaded from the sample catalogue: the spectra and noise points against the catalogue's
// rows, missing bands, the main type in lower case, the fan count, and the sound power between the
// noise points of a loaded curve.
#include "curves_test_access.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

using curvetest::A;

namespace {

const char* const kBands[] = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};

QByteArray sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + q + QLatin1Char('"')).toUtf8();
}

/// Every column of the key's "Schalldaten" row, by name ("<null>" for NULL).
std::map<QString, QString> soundRow(const QString& key)
{
    QStringList fields = {QStringLiteral("MainType"), QStringLiteral("Delta_IN"), QStringLiteral("Delta_OUT"),
                          QStringLiteral("Delta_CAS"), QStringLiteral("Mounting_IN"), QStringLiteral("LOG")};
    for (const char* type : {"IN", "OUT", "CAS"})
        for (const char* band : kBands)
            fields << QString::fromUtf8(type) + QLatin1Char('_') + QString::fromUtf8(band);
    const QByteArray sql = "SELECT * FROM Schalldaten WHERE Kennung=" + sqlText(key);
    const auto rows = sampletest::rows(sampletest::smallSample(), sql.constData(), fields);
    std::map<QString, QString> out;
    if (rows.size() != 1) {
        ADD_FAILURE() << "one Schalldaten row expected for " << key.toStdString();
        return out;
    }
    for (qsizetype i = 0; i < fields.size(); ++i)
        out[fields[i]] = rows.front()[i];
    return out;
}

/// The key's noise points in Point_ID order: LwA, show, m, n.
std::vector<QStringList> soundPoints(const QString& key)
{
    const QByteArray sql = "SELECT LwA, show, m, n FROM Schallpunkte WHERE Kennung=" + sqlText(key) + " ORDER BY Point_ID";
    return sampletest::rows(sampletest::smallSample(), sql.constData(),
                            {QStringLiteral("LwA"), QStringLiteral("show"), QStringLiteral("m"), QStringLiteral("n")});
}

double bandValue(const QString& text)
{
    return text == QStringLiteral("<null>") ? kNoOctaveData : text.toDouble();
}

TEST(NoiseLoad, SoundDataOfEveryFanTypeAsTheCatalogueHoldsIt)
{
    int types = 0;
    for (const curvetest::TypeRow& t : curvetest::typeRows(sampletest::smallSample())) {
        if (t.noiseKey.isEmpty())
            continue;
        SCOPED_TRACE(t.vtyp.toStdString() + " " + t.frequenz.toStdString());
        TKesvan k;
        curvetest::connect(k, sampletest::smallSample());
        curvetest::load(k, t);
        auto row = soundRow(t.noiseKey);
        const auto points = soundPoints(t.noiseKey);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(k.MainLWA(), row[QStringLiteral("MainType")]);
        EXPECT_DOUBLE_EQ(k.Log_Fact(), row[QStringLiteral("LOG")].toDouble());

        const TSoundData& aw = A::soundAW(k);
        const std::pair<const TOctaves*, const char*> spectra[] = {{&aw.OctIN, "IN"}, {&aw.OctOUT, "OUT"},
                                                                  {&aw.OctCAS, "CAS"}};
        for (const auto& [oct, type] : spectra) {
            const QString prefix = QString::fromUtf8(type) + QLatin1Char('_');
            const auto bands = OctaveBandValues(*oct);
            for (int b = 0; b < kOctaveBands; ++b)
                EXPECT_DOUBLE_EQ(bands[size_t(b)], bandValue(row[prefix + QString::fromUtf8(kBands[b])])) << type << b;
            EXPECT_DOUBLE_EQ(oct->Total, row[QStringLiteral("Delta_") + QString::fromUtf8(type)].toDouble());
        }
        EXPECT_EQ(aw.OctIN.Typ, QStringLiteral("(") + row[QStringLiteral("Mounting_IN")] + QStringLiteral(",in)"));
        EXPECT_DOUBLE_EQ(aw.OctIN.LP1, aw.OctIN.Total - 7.0);

        // The noise points: A-weighted as read, unweighted with the main type's offset.
        ASSERT_EQ(aw.NoiseData.size(), points.size());
        const TSoundData& nw = A::soundNW(k);
        ASSERT_EQ(nw.NoiseData.size(), points.size());
        const TOctaves* mainNW = SpectrumByType(nw, k.MainLWA());
        ASSERT_NE(mainNW, nullptr);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(aw.NoiseData[i].Noise, points[i][0].toDouble());
            EXPECT_EQ(aw.NoiseData[i].fVisible, points[i][1] == QStringLiteral("True"));
            EXPECT_TRUE(fs::nearlyEqual(aw.NoiseData[i].AnlParaM, points[i][2].toDouble()));
            EXPECT_DOUBLE_EQ(aw.NoiseData[i].n, points[i][3].toDouble());
            EXPECT_NEAR(nw.NoiseData[i].Noise, points[i][0].toDouble() + mainNW->Total, 1e-9);
        }

        // The steep first measuring point sits at the zero-flow end of every normal curve.
        for (int c = 0; c < k.LineField().Count(); ++c) {
            const TKeCurve& curve = *k.LineField().Items(c);
            ASSERT_GE(curve.NoiseData.Count(), 1);
            EXPECT_DOUBLE_EQ(curve.NoiseData.GetItem(0)->vol, curve.pres.PointX(1));
            EXPECT_DOUBLE_EQ(curve.NoiseData.GetItem(0)->dp, curve.pres.PointY(1));
            EXPECT_EQ(curve.LwVol.NumberOfPoints(), curve.NoiseData.Count());
        }
        ++types;
    }
    EXPECT_GE(types, 15);
}

TEST(NoiseLoad, MissingBandsAndLowerCaseMainType)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("AXA 355-4E'Ex"));
    TKesvan k;
    curvetest::connect(k, sampletest::smallSample());
    curvetest::load(k, t);
    ASSERT_EQ(k.MainLWA(), QStringLiteral("in"));
    // IN 63 Hz holds -1000, OUT 8 kHz is empty: both read as missing and stay so unweighted.
    for (const TSoundData* s : {&A::soundAW(k), &A::soundNW(k)}) {
        EXPECT_DOUBLE_EQ(s->OctIN.Oct63Hz, kNoOctaveData);
        EXPECT_DOUBLE_EQ(s->OctOUT.Oct8kHz, kNoOctaveData);
    }
    EXPECT_TRUE(k.MainOct().Loaded()) << "\"in\" names the IN spectrum";
    EXPECT_DOUBLE_EQ(A::soundAW(k).NoiseData[0].Noise + A::soundNW(k).OctIN.Total, A::soundNW(k).NoiseData[0].Noise);

    for (TNoisePowerSystem system : {nps_AW, nps_NW}) {
        k.SetNoiseSystem(system);
        TOperatingPoint op(false);
        op.Lw = 80.0;
        k.FillOPOctaves(op);
        EXPECT_DOUBLE_EQ(op.OctavesIN.Total, 80.0) << "IN is the main type";
        EXPECT_DOUBLE_EQ(op.OctavesIN.Oct63Hz, kNoOctaveData);
        EXPECT_DOUBLE_EQ(op.OctavesOUT.Oct8kHz, kNoOctaveData);
        EXPECT_GT(op.OctavesOUT.Oct4kHz, 0.0);
    }
}

// The sound data's head and its points are read apart; the result is that of the one statement
// over both tables: no head values without points, every head with every point where a key has
// two heads, and the key compared without regard to case on both tables.
TEST(NoiseLoad, HeadAndPointsPairAsTheCatalogueStatementPairsThem)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("AXA 355-4E'Ex"));
    const size_t points = soundPoints(t.noiseKey).size();
    ASSERT_GE(points, 2u);
    const QByteArray key = sqlText(t.noiseKey);
    struct Case {
        const char* name;
        QByteArray sql;
        size_t points;
        bool headRead;
    };
    const Case cases[] = {
        { "head_without_points", "DELETE FROM Schallpunkte WHERE Kennung=" + key, 0, false },
        { "points_without_head", "DELETE FROM Schalldaten WHERE Kennung=" + key, 0, false },
        { "two_heads", "INSERT INTO Schalldaten SELECT * FROM Schalldaten WHERE Kennung=" + key, 2 * points, true },
        { "point_key_in_other_case",
            "INSERT INTO Schallpunkte (Kennung, Point_ID, LwA, show, m, n) VALUES (" + sqlText(t.noiseKey.toLower())
                + ", 99, 70, -1, 0.001, 0)",
            points + 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = sampletest::copyOfSmallSample();
        sampletest::execute(*f, { c.sql.constData() });
        TKesvan k;
        curvetest::connect(k, *f);
        A::mainLWA(k) = QStringLiteral("none read");
        curvetest::load(k, t);
        EXPECT_EQ(A::soundAW(k).NoiseData.size(), c.points);
        EXPECT_EQ(A::soundNW(k).NoiseData.size(), c.points);
        EXPECT_EQ(k.MainLWA(), c.headRead ? QStringLiteral("in") : QStringLiteral("none read"));
    }
}

TEST(NoiseLoad, FanCountAddsItsLevelToEveryNoisePoint)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKE 400-3EC"));
    TKesvan one, four;
    for (TKesvan* k : {&one, &four}) {
        curvetest::connect(*k, sampletest::smallSample());
        curvetest::load(*k, t);
    }
    four.SetFanCount(4); // reloads curves and noise
    ASSERT_EQ(one.LineField().Count(), four.LineField().Count());
    int compared = 0;
    for (int c = 0; c < one.LineField().Count(); ++c) {
        const TNoiseList& a = one.LineField().Items(c)->NoiseData;
        const TNoiseList& b = four.LineField().Items(c)->NoiseData;
        ASSERT_EQ(a.Count(), b.Count());
        for (int i = 0; i < a.Count(); ++i) {
            // Four fans: four times the flow on the same curve point, 10·log10 4 = 6.0206 dB more.
            EXPECT_NEAR(b.GetItem(i)->Noise, a.GetItem(i)->Noise + 6.0205999, 1e-4);
            EXPECT_NEAR(b.GetItem(i)->vol, 4.0 * a.GetItem(i)->vol, 1e-3 * (1.0 + a.GetItem(i)->vol));
            ++compared;
        }
    }
    EXPECT_GE(compared, 10);
}

TEST(NoiseLoad, SoundPowerBetweenTheNoisePointsOfTheLoadedMaximumCurve)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKE 400-3EC"));
    TKesvan k;
    curvetest::connect(k, sampletest::smallSample());
    curvetest::load(k, t);
    const TKeCurve* m = k.LineField().GetMaxCurve(false);
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->NoiseData.Count(), 3);
    const TNoiseData& a = *m->NoiseData.GetItem(1);
    const TNoiseData& b = *m->NoiseData.GetItem(2);
    ASSERT_LT(a.vol, b.vol);
    // A duty on the maximum curve halfway in flow between two noise points, at the curve's speed:
    // the mean of their levels.
    T2DResults hit;
    ASSERT_TRUE(m->pres.KnownX(float((a.vol + b.vol) / 2.0), hit));
    TOperatingPoint op(false);
    op.Vol = hit.Point[0].X;
    op.dp = hit.Point[0].Y;
    op.N = m->N.Value(hit.Parameter[0]).Y;
    EXPECT_NEAR(k.SoundPowerAtOP(op), (a.Noise + b.Noise) / 2.0, 0.051);
    // At half the speed the speed law takes Log_Fact·log10(1/2) off.
    op.N /= 2.0;
    EXPECT_NEAR(k.SoundPowerAtOP(op), (a.Noise + b.Noise) / 2.0 - k.Log_Fact() * std::log10(2.0), 0.051);
}

TEST(NoiseLoad, DimensionlessSoundPointsOfAnIECFan)
{
    const curvetest::TypeRow t = curvetest::typeRow(sampletest::smallSample(), QStringLiteral("RKN 400"));
    TKesvan k;
    k.SetNoiseSystem(nps_NW);
    curvetest::connect(k, sampletest::smallSample());
    curvetest::load(k, t);
    const TKeCurve& dl = k.DLDaten().DLCurve;
    ASSERT_GE(dl.veloIN.NumberOfPoints(), 8);
    const TOctaves* main = SpectrumByType(A::soundNW(k), k.MainLWA());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(dl.LwVol.NumberOfPoints(), dl.veloIN.NumberOfPoints());
    for (int i = 1; i <= dl.LwVol.NumberOfPoints(); ++i) {
        EXPECT_FLOAT_EQ(dl.LwVol.PointX(i), dl.veloIN.PointX(i));
        EXPECT_FLOAT_EQ(dl.LwVol.PointY(i), float(dl.veloIN.PointY(i) + main->Total));
        EXPECT_FLOAT_EQ(dl.LwDP.PointX(i), dl.veloOUT.PointX(i));
    }
}

} // namespace
