// Sound at the operating point and on the curves, with hand-made sound data and curves: octave
// spectra in both systems, the main type in any letter case, the sound power between noise points
// and the noise points placed on the curves by the speed law.
#include "curves_test_access.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

using curvetest::A;

namespace {

TOctaves spectrum(const std::array<double, kOctaveBands>& bands, double total, const char* mounting)
{
    TOctaves o;
    const auto b = OctaveBands(o);
    for (int i = 0; i < kOctaveBands; ++i)
        *b[size_t(i)] = bands[size_t(i)];
    o.Total = total;
    o.Mounting = QString::fromUtf8(mounting);
    o.Typ = QStringLiteral("(") + o.Mounting + QStringLiteral(",x)");
    return o;
}

/// A-weighted sound data with the main type "in" in lower case: IN the main spectrum, OUT 2.5 dB
/// above it without a 4-kHz value, CAS 4 dB below without a 63-Hz value; the unweighted data
/// derived as the loader does.
void setSound(TKesvan& k)
{
    TSoundData& aw = A::soundAW(k);
    aw.OctIN = spectrum({-20.5, -12.0, -7.1, -4.9, -5.2, -8.0, -12.3, -19.8}, 0.0, "A");
    aw.OctOUT = spectrum({-18.0, -11.0, -6.5, -5.0, -5.5, -7.9, kNoOctaveData, -21.0}, 2.5, "B");
    aw.OctCAS = spectrum({0.0, -13.0, -8.0, -5.1, -4.8, -7.0, -11.0, -18.0}, -4.0, "A");
    A::mainLWA(k) = QStringLiteral("in");
    DeriveUnweightedSpectrum(aw, A::soundNW(k), A::mainLWA(k));
}

double energySum(const TOctaves& o)
{
    double e = 0.0;
    for (double b : OctaveBandValues(o))
        if (!IsMissingBand(b))
            e += std::pow(10.0, b / 10.0);
    return 10.0 * std::log10(e);
}

TEST(NoiseAtPoint, AWeightingRemovedAndAppliedGivesTheSameBands)
{
    TKesvan k;
    setSound(k);
    const double LwA = 85.0;
    TOperatingPoint aw(false), nw(false);
    aw.Lw = LwA;
    k.FillOPOctaves(aw);
    // The unweighted sound power of the same point: the A-weighted one plus the main type's
    // unweighted offset (what the unweighted noise points carry).
    k.SetNoiseSystem(nps_NW);
    nw.Lw = LwA + A::soundNW(k).OctIN.Total;
    k.FillOPOctaves(nw);

    const std::pair<const TOctaves*, const TOctaves*> pairs[] = {
        {&aw.OctavesIN, &nw.OctavesIN}, {&aw.OctavesOUT, &nw.OctavesOUT}, {&aw.OctavesCAS, &nw.OctavesCAS}};
    for (const auto& [a, n] : pairs) {
        SCOPED_TRACE(a->Mounting.toStdString() + " " + a->Typ.toStdString());
        const auto ab = OctaveBandValues(*a);
        const auto nb = OctaveBandValues(*n);
        for (int i = 0; i < kOctaveBands; ++i) {
            if (IsMissingBand(ab[size_t(i)])) {
                EXPECT_DOUBLE_EQ(nb[size_t(i)], kNoOctaveData) << "band " << i << " missing in both";
                continue;
            }
            // Every absolute band: unweighted + A-weighting = A-weighted.
            EXPECT_NEAR(nb[size_t(i)] + kAWeighting[size_t(i)], ab[size_t(i)], 1e-9) << "band " << i;
        }
        // The unweighted Total is the energy sum of its bands.
        EXPECT_NEAR(n->Total, energySum(*n), 1e-9);
    }
    // Totals of the A-weighted spectra: the main type's sound power, the others with their offset.
    EXPECT_DOUBLE_EQ(aw.OctavesIN.Total, 85.0);
    EXPECT_DOUBLE_EQ(aw.OctavesOUT.Total, 87.5);
    EXPECT_DOUBLE_EQ(aw.OctavesCAS.Total, 81.0);
    EXPECT_DOUBLE_EQ(aw.OctavesOUT.Oct4kHz, kNoOctaveData);
    EXPECT_DOUBLE_EQ(aw.OctavesCAS.Oct63Hz, kNoOctaveData) << "a 63-Hz band of 0 has no data";
    EXPECT_DOUBLE_EQ(aw.OctavesOUT.Oct8kHz, 87.5 - 21.0);
    EXPECT_DOUBLE_EQ(aw.OctavesOUT.LP1, 80.5);
    EXPECT_NEAR(aw.OctavesOUT.LPx, 80.5 - 50.0 / 3.0 * std::log10(4.0), 1e-9);
    EXPECT_EQ(aw.OctavesOUT.Mounting, QStringLiteral("B"));
}

TEST(NoiseAtPoint, MainTypeComparedWithoutLetterCase)
{
    TKesvan k;
    setSound(k);
    EXPECT_TRUE(k.MainOct().Loaded()) << "main type \"in\" names the IN spectrum";
    EXPECT_DOUBLE_EQ(k.MainOct().Oct63Hz, -20.5);

    // Relative spectra made absolute against a main sound power of 0 dB.
    const TOctaves in = k.GetOctaves(QStringLiteral("In"), false);
    EXPECT_DOUBLE_EQ(in.Total, 0.0);
    EXPECT_DOUBLE_EQ(in.Oct125Hz, -12.0);
    const TOctaves out = k.GetOctaves(QStringLiteral("out"), false);
    EXPECT_DOUBLE_EQ(out.Total, 2.5);
    EXPECT_DOUBLE_EQ(out.Oct125Hz, -8.5);
    EXPECT_DOUBLE_EQ(out.Oct4kHz, kNoOctaveData);
    EXPECT_FALSE(k.GetOctaves(QStringLiteral("side"), false).Loaded());

    k.SetNoiseSystem(nps_NW);
    const TOctaves outNW = k.GetOctaves(QStringLiteral("OUT"), false);
    EXPECT_DOUBLE_EQ(outNW.Total, A::soundNW(k).OctOUT.Total);
    EXPECT_DOUBLE_EQ(outNW.Oct125Hz, A::soundNW(k).OctOUT.Oct125Hz) << "no offset in the unweighted system";

    // The held main point's spectra.
    k.MainOP().Lw = 90.0;
    k.FillOPOctaves(k.MainOP());
    const TOctaves held = k.GetOctaves(QStringLiteral("cas"), true);
    EXPECT_DOUBLE_EQ(held.Total, k.MainOP().OctavesCAS.Total);
    EXPECT_DOUBLE_EQ(held.Oct8kHz, k.MainOP().OctavesCAS.Oct8kHz);
}

TEST(NoiseAtPoint, NoiseDistanceMovesEverySoundPressure)
{
    TKesvan k;
    setSound(k);
    k.MainOP().Lw = 80.0;
    k.SetNoiseDistance(2.0);
    EXPECT_DOUBLE_EQ(k.NoiseDistance(), 2.0);
    EXPECT_DOUBLE_EQ(A::soundAW(k).OctOUT.LP1, 2.5 - 7.0);
    EXPECT_NEAR(A::soundAW(k).OctOUT.LPx, 2.5 - 7.0 - 50.0 / 3.0 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(A::soundNW(k).OctCAS.LPx, A::soundNW(k).OctCAS.Total - 7.0 - 50.0 / 3.0 * std::log10(2.0), 1e-9);
    EXPECT_NEAR(k.MainOP().OctavesIN.LPx, 73.0 - 50.0 / 3.0 * std::log10(2.0), 1e-9) << "the main point follows";
    k.SetNoiseDistance(-3.0);
    EXPECT_DOUBLE_EQ(k.NoiseDistance(), 0.0);
    EXPECT_DOUBLE_EQ(k.MainOP().OctavesIN.LPx, 73.0) << "below 0.1 m the value at 1 m";
}

/// A normal set of two curves by hand: a lower one at 1000 1/min and the maximum curve at 2000
/// 1/min, a straight line from (0 m³/h, 900 Pa) to (3000 m³/h, 0 Pa) with noise points
/// (1000 m³/h, L1) and (2000 m³/h, L2).
TKeCurve& maximumCurve(TKesvan& k, double L1, double L2, double speed = 2000.0)
{
    TKeCurve* low = k.LineField().AddCurve();
    low->CurveParameter = 1000.0;
    low->pres.AddPoint({0.0f, 225.0f});
    low->pres.AddPoint({1500.0f, 0.0f});
    TKeCurve* m = k.LineField().AddCurve();
    m->CurveParameter = 2000.0;
    m->pres.AddPoint({0.0f, 900.0f});
    m->pres.AddPoint({3000.0f, 0.0f});
    m->N.AddPoint({0.0f, float(speed)});
    m->N.AddPoint({3000.0f, float(speed)});
    m->AddNoisePoint(true, 0.0, 1000.0, 600.0, speed, L1);
    m->AddNoisePoint(true, 0.0, 2000.0, 300.0, speed, L2);
    return *m;
}

/// Sound power of k at the duty (vol, dp) at speed n.
double lwAt(const TKesvan& k, double vol, double dp, double n)
{
    TOperatingPoint op(false);
    op.Vol = vol;
    op.dp = dp;
    op.N = n;
    return k.SoundPowerAtOP(op);
}

TEST(NoiseAtPoint, SoundPowerBetweenTwoNoisePoints)
{
    TKesvan k;
    A::logFact(k) = 50.0;
    maximumCurve(k, 70.0, 74.0);
    // The point's parabola meets the maximum curve at 1500 m³/h: halfway, 72 dB at 2000 1/min;
    // at 1000 1/min 72 + 50·log10(1000/2000) = 56.9485.
    EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 1000.0), 56.9);
    EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 2000.0), 72.0);
    // Without the point's speed the level is not moved by the speed law.
    EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 0.0), 72.0);
    // Beyond the noise points the nearest end point's level.
    EXPECT_DOUBLE_EQ(lwAt(k, 2500.0, 150.0, 2000.0), 74.0);
    EXPECT_DOUBLE_EQ(lwAt(k, 500.0, 750.0, 2000.0), 70.0);
    // No flow: no sound power.
    EXPECT_DOUBLE_EQ(lwAt(k, 0.0, 450.0, 2000.0), 0.0);
}

TEST(NoiseAtPoint, SoundPowerEdgeCases)
{
    {
        TKesvan k; // the maximum curve carries no speed: the level is not moved
        A::logFact(k) = 50.0;
        maximumCurve(k, 70.0, 74.0, 0.0);
        EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 1000.0), 72.0);
    }
    {
        TKesvan k; // a point without level takes its partner's
        maximumCurve(k, 0.0, 74.0);
        EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 2000.0), 74.0);
    }
    {
        TKesvan k; // 1 dB or less is no sound power
        maximumCurve(k, 1.0, 1.0);
        EXPECT_DOUBLE_EQ(lwAt(k, 1500.0, 450.0, 2000.0), 0.0);
    }
    TKesvan none; // no curves
    EXPECT_DOUBLE_EQ(lwAt(none, 1500.0, 450.0, 2000.0), 0.0);
}

/// A curve of two points at constant speed n, ascending in flow or descending.
TKeCurve* straightCurve(TKeCurves& set, bool descending, double n)
{
    TKeCurve* c = set.AddCurve();
    const TVertex a{0.0f, 1000.0f}, b{2000.0f, 0.0f};
    c->pres.AddPoint(descending ? b : a);
    c->pres.AddPoint(descending ? a : b);
    c->N.AddPoint({descending ? b.X : a.X, float(n)});
    c->N.AddPoint({descending ? a.X : b.X, float(n)});
    return c;
}

TNoiseRec soundPoint(double m, double Lw, double n)
{
    TNoiseRec r;
    r.fVisible = true;
    r.AnlParaM = m;
    r.Noise = Lw;
    r.n = n;
    return r;
}

TEST(NoiseOnCurves, PointsPlacedByParabolaAndMovedBySpeedAndFanCount)
{
    TKesvan k;
    k.SetFanCount(4);
    A::logFact(k) = 50.0;
    // Steep parabola (at least 100/4² in these units): zero-flow end; parabola 0: free-blowing end;
    // 0.0002 Pa/(m³/h)²: where 0.0002·V² = 1000 − 0.5·V, V = 1311.7376 m³/h, p = 344.1312 Pa;
    // a measuring point without speed keeps its level.
    A::soundAW(k).NoiseData = {soundPoint(1000.0, 70.0, 1500.0), soundPoint(0.0, 75.0, 3000.0),
                               soundPoint(0.0002, 72.0, 3000.0), soundPoint(0.0, 60.0, 0.0)};
    TKeCurve* up = straightCurve(k.LineField(), false, 3000.0);
    TKeCurve* down = straightCurve(k.FixedLF(), true, 3000.0);
    TKeCurve* info = straightCurve(k.InfoLF(), false, 3000.0);
    k.FillNoiseCurves();
    k.FillNoiseCurves(); // a second fill replaces the points

    const double fans = 10.0 * std::log10(4.0); // 6.0206 dB
    for (TKeCurve* c : {up, down}) {
        ASSERT_EQ(c->NoiseData.Count(), 4);
        ASSERT_EQ(c->LwVol.NumberOfPoints(), 4);
        const TNoiseData& steep = *c->NoiseData.GetItem(0);
        EXPECT_DOUBLE_EQ(steep.vol, 0.0);
        EXPECT_DOUBLE_EQ(steep.dp, 1000.0);
        // 70 dB at 1500 1/min on a curve at 3000 1/min, four fans: 70 + 15.0515 + 6.0206.
        EXPECT_NEAR(steep.Noise, 91.072100, 1e-6);
        const TNoiseData& free = *c->NoiseData.GetItem(1);
        EXPECT_DOUBLE_EQ(free.vol, 2000.0);
        EXPECT_DOUBLE_EQ(free.dp, 0.0);
        EXPECT_NEAR(free.Noise, 75.0 + fans, 1e-9);
        const TNoiseData& mid = *c->NoiseData.GetItem(2);
        EXPECT_NEAR(mid.vol, 1311.7376, 0.05);
        EXPECT_NEAR(mid.dp, 344.1312, 0.05);
        EXPECT_DOUBLE_EQ(mid.n, 3000.0);
        EXPECT_NEAR(mid.Noise, 72.0 + fans, 1e-9);
        EXPECT_NEAR(c->NoiseData.GetItem(3)->Noise, 60.0 + fans, 1e-9) << "no speed law without a speed";
        EXPECT_FLOAT_EQ(c->LwDP.PointX(2), 0.0f);
        EXPECT_FLOAT_EQ(c->LwVol.PointY(2), float(75.0 + fans));
    }
    EXPECT_EQ(info->NoiseData.Count(), 0) << "info curves carry no noise points";
}

TEST(NoiseOnCurves, DimensionlessCurveGetsTheMainSpectrumOffset)
{
    TKesvan k;
    setSound(k);
    TKeCurve& dl = k.DLDaten().DLCurve;
    dl.veloIN.AddPoint({0.1f, 80.0f});
    dl.veloIN.AddPoint({0.2f, 82.0f});
    dl.veloOUT.AddPoint({0.9f, 80.0f});
    dl.veloOUT.AddPoint({0.7f, 82.0f});
    k.FillNoiseCurves();
    EXPECT_FLOAT_EQ(dl.LwVol.PointY(2), 82.0f) << "A-weighted main type IN has no offset";
    k.SetNoiseSystem(nps_NW);
    k.FillNoiseCurves();
    const double offset = A::soundNW(k).OctIN.Total;
    ASSERT_EQ(dl.LwVol.NumberOfPoints(), 2);
    EXPECT_FLOAT_EQ(dl.LwVol.PointX(1), 0.1f);
    EXPECT_FLOAT_EQ(dl.LwVol.PointY(1), float(80.0 + offset));
    EXPECT_FLOAT_EQ(dl.LwDP.PointX(2), 0.7f);
    EXPECT_FLOAT_EQ(dl.LwDP.PointY(2), float(82.0 + offset));
}

} // namespace
