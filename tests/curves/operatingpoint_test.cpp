// Operating point, octave spectrum, noise points and the owning lists with their cursor.
#include "curves/KeCurve.h"
#include "curves/OperatingPoint.h"
#include "platform/core/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every double result of an operating point; set points (sLFP, sVol, sdp) are listed apart.
const std::vector<double TOperatingPoint::*> kResults = {
    &TOperatingPoint::Vol,        &TOperatingPoint::dp,         &TOperatingPoint::dp_dyn,
    &TOperatingPoint::dp_Install, &TOperatingPoint::dp_Inlet,   &TOperatingPoint::dp_add,
    &TOperatingPoint::dp_tot,     &TOperatingPoint::AnlParabel, &TOperatingPoint::Param,
    &TOperatingPoint::P,          &TOperatingPoint::PShaft,     &TOperatingPoint::PShaftVent,
    &TOperatingPoint::I,          &TOperatingPoint::N,          &TOperatingPoint::eta_stat,
    &TOperatingPoint::eta_tot,    &TOperatingPoint::eta_Mot,    &TOperatingPoint::eta_BD,
    &TOperatingPoint::eta_FU,     &TOperatingPoint::Lw,         &TOperatingPoint::LoadFactor,
    &TOperatingPoint::LFP,        &TOperatingPoint::SFP,        &TOperatingPoint::FEI,
    &TOperatingPoint::FEPact,     &TOperatingPoint::FEPref,     &TOperatingPoint::etaNCC,
    &TOperatingPoint::Velocity,   &TOperatingPoint::Velocity_out, &TOperatingPoint::FMT,
    &TOperatingPoint::Control};

// Gives each result field a distinct value, base plus its index in kResults (with base 1, Vol = 1,
// dp = 2 and so on), so a field missed when clearing or copying shows by its index. It also sets
// the set points and one field of each octave record.
void fillPoint(TOperatingPoint& op, double base)
{
    for (std::size_t i = 0; i < kResults.size(); ++i)
        op.*kResults[i] = base + double(i);
    op.sLFP = 80.0;
    op.sVol = 1200.0;
    op.sdp = 350.0;
    op.sSpeed = 1450;
    op.PointSet = psPoint;
    op.OctavesIN.Oct1kHz = 61.0;
    op.OctavesOUT.Typ = QStringLiteral("out");
    op.OctavesCAS.Total = 70.0;
}

} // namespace

// The defaults and two bands set to -1000 do not make a record loaded; 45.5 does, and so does NaN.
// A default record gives an empty text.
TEST(Octaves, LoadedAndText)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TOctaves o;
    EXPECT_FALSE(o.Loaded());
    EXPECT_EQ(o.OctString(), QString());
    o.Oct63Hz = -1000;
    o.Oct8kHz = -1000;
    EXPECT_FALSE(o.Loaded());
    o.Oct2kHz = 45.5;
    EXPECT_TRUE(o.Loaded());
    TOctaves nan;
    nan.Oct500Hz = std::nan("");
    EXPECT_TRUE(nan.Loaded());

    TOctaves bands;
    double v = 60.0;
    // Bands 63 Hz to 8 kHz get 60 to 67 in order. The text joins them with ';' and writes 62.5
    // with the German decimal comma.
    for (double* b : {&bands.Oct63Hz, &bands.Oct125Hz, &bands.Oct250Hz, &bands.Oct500Hz, &bands.Oct1kHz,
                      &bands.Oct2kHz, &bands.Oct4kHz, &bands.Oct8kHz})
        *b = v++;
    EXPECT_EQ(bands.OctString(), QStringLiteral("60;61;62;63;64;65;66;67"));
    bands.Oct250Hz = 62.5;
    EXPECT_EQ(bands.OctString(), QStringLiteral("60;61;62,5;63;64;65;66;67"));

    TOctaves copy;
    // CopyOctaves copies from its first argument into its second. ClearOctaves then empties Typ
    // and the bands.
    CopyOctaves(bands, copy);
    EXPECT_EQ(copy.OctString(), bands.OctString());
    copy.Typ = QStringLiteral("A");
    ClearOctaves(copy);
    EXPECT_TRUE(copy.Typ.isEmpty());
    EXPECT_FALSE(copy.Loaded());
}

TEST(OperatingPoint, ClearDataClearsEveryResult)
{
    TOperatingPoint op(true);
    fillPoint(op, 1.0);
    op.SetCaption(QStringLiteral("Punkt A"));
    op.MyCurve->pres.AddPoint(TVertex{0, 100});
    op.MyCurve->AddNoisePoint(true, 0, 1, 2, 3, 4);

    // ClearData(false) sets every result to 0 and clears the octave records and the curve's
    // pressure points. It keeps the set points, PointSet, the caption and the curve's noise point.
    op.ClearData(false);
    for (std::size_t i = 0; i < kResults.size(); ++i)
        EXPECT_DOUBLE_EQ(op.*kResults[i], 0.0) << "result " << i; // dp_tot and etaNCC included
    EXPECT_DOUBLE_EQ(op.sVol, 1200.0);
    EXPECT_DOUBLE_EQ(op.sdp, 350.0);
    EXPECT_EQ(op.sSpeed, 1450);
    EXPECT_DOUBLE_EQ(op.sLFP, 80.0);
    EXPECT_EQ(op.PointSet, psPoint);
    EXPECT_EQ(op.Caption(), QStringLiteral("Punkt A"));
    EXPECT_FALSE(op.OctavesIN.Loaded());
    EXPECT_TRUE(op.OctavesOUT.Typ.isEmpty());
    EXPECT_DOUBLE_EQ(op.OctavesCAS.Total, 0.0);
    EXPECT_EQ(op.MyCurve->pres.NumberOfPoints(), 0);
    EXPECT_EQ(op.MyCurve->NoiseData.Count(), 1);

    // ClearData(true) also zeroes the set points, sets PointSet to psLFP and leaves an empty
    // custom caption.
    op.ClearData(true);
    EXPECT_DOUBLE_EQ(op.sVol, 0.0);
    EXPECT_DOUBLE_EQ(op.sdp, 0.0);
    EXPECT_EQ(op.sSpeed, 0);
    EXPECT_DOUBLE_EQ(op.sLFP, 0.0);
    EXPECT_EQ(op.PointSet, psLFP);
    EXPECT_TRUE(op.CustomCap);
    EXPECT_TRUE(op.fCaption.isEmpty());
}

TEST(OperatingPoint, AssignCopiesAllButTheRequestedSpeed)
{
    TOperatingPoint src(true);
    fillPoint(src, 10.0);
    src.SetCaption(QStringLiteral("B"));
    src.MyCurve->pres.AddPoint(TVertex{0, 500});
    src.MyCurve->pres.AddPoint(TVertex{1000, 0});

    TOperatingPoint dst(true);
    dst.sSpeed = 900;
    // Assign copies results, set points, caption, octaves and the curve's two pressure points, but
    // the destination keeps its own sSpeed of 900 instead of taking 1450.
    dst.Assign(src);
    for (std::size_t i = 0; i < kResults.size(); ++i)
        EXPECT_DOUBLE_EQ(dst.*kResults[i], src.*kResults[i]) << "result " << i;
    EXPECT_EQ(dst.sSpeed, 900);
    EXPECT_DOUBLE_EQ(dst.sVol, 1200.0);
    EXPECT_DOUBLE_EQ(dst.sdp, 350.0);
    EXPECT_DOUBLE_EQ(dst.sLFP, 80.0);
    EXPECT_EQ(dst.PointSet, psPoint);
    EXPECT_TRUE(dst.CustomCap);
    EXPECT_EQ(dst.Caption(), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(dst.OctavesIN.Oct1kHz, 61.0);
    EXPECT_EQ(dst.OctavesOUT.Typ, QStringLiteral("out"));
    EXPECT_EQ(dst.MyCurve->pres.NumberOfPoints(), 2);
    EXPECT_EQ(dst.MyCurve->CurveType, 3);

    // A point without a curve takes the values only.
    TOperatingPoint bare(false);
    // A point made with false has no curve, and Assign does not create one.
    bare.Assign(src);
    EXPECT_EQ(bare.MyCurve, nullptr);
    EXPECT_DOUBLE_EQ(bare.Vol, src.Vol);
}

TEST(OperatingPoint, Caption)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TOperatingPoint op(false);
    op.sLFP = 80.0;
    // Without a custom caption the text is the LFP with " %". A non-zero LFP is shown in place of
    // sLFP, as "75,25 %" under German settings.
    EXPECT_EQ(op.Caption(), QStringLiteral("80 %"));
    op.LFP = 75.25;
    EXPECT_EQ(op.Caption(), QStringLiteral("75,25 %"));
    op.LFP = 0.0;

    op.SetCaption(QStringLiteral("Auslegung"));
    EXPECT_EQ(op.Caption(), QStringLiteral("Auslegung"));
    // SetMyLFP changes MyLFP but leaves a custom caption as it is.
    op.SetMyLFP(50.0);
    EXPECT_DOUBLE_EQ(op.MyLFP(), 50.0);
    EXPECT_EQ(op.Caption(), QStringLiteral("Auslegung"));
    // An empty caption ends the custom caption, and the text falls back to "50 %", which is also
    // stored in fCaption.
    op.SetCaption(QString());
    EXPECT_FALSE(op.CustomCap);
    EXPECT_EQ(op.Caption(), QStringLiteral("50 %"));
    EXPECT_EQ(op.fCaption, QStringLiteral("50 %"));

    // Without a custom caption, SetMyLFP writes the new text into fCaption at once.
    op.SetMyLFP(62.5);
    EXPECT_EQ(op.fCaption, QStringLiteral("62,5 %"));
    op.PointSet = psPoint;
    EXPECT_EQ(op.Caption(), QString());
}

TEST(OperatingPoint, ListsAndCursor)
{
    TOperatingPoints list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Index, -1);
    // AddItem gives each new point a curve of CurveType 3. The cursor stays before the first
    // point, so Next then returns it.
    TOperatingPoint* a = list.AddItem();
    ASSERT_NE(a->MyCurve, nullptr);
    EXPECT_EQ(a->MyCurve->CurveType, 3);
    EXPECT_EQ(list.Next(), a);
    EXPECT_EQ(list.Next(), nullptr);
    TOperatingPoint* b = list.AddItem();
    b->SetMyLFP(60.0);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Last(), b);
    EXPECT_EQ(list.Index, 1);
    EXPECT_EQ(list.IndexOf(b), 1);
    // GetItem throws ECurveError for an index past the end.
    EXPECT_THROW(list.GetItem(2), ECurveError);

    auto c = std::make_unique<TOperatingPoint>(false);
    TOperatingPoint* cp = c.get();
    list.Insert(0, std::move(c));
    EXPECT_EQ(list.Items(0), cp);
    // SetItem hands back ownership of the point it replaces.
    std::unique_ptr<TOperatingPoint> old = list.SetItem(0, std::make_unique<TOperatingPoint>(true));
    EXPECT_EQ(old.get(), cp);

    TOperatingPoints copy;
    copy.AddItem();
    // Assign replaces the one existing point with copies of all three, so item 2 has b's values
    // but is another object.
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_DOUBLE_EQ(copy.GetItem(2)->sLFP, 60.0);
    EXPECT_NE(copy.GetItem(2), b);
    // ClearData empties the list and puts the cursor back to -1.
    list.ClearData();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Index, -1);
}

TEST(NoiseList, AssignReplacesThePoints)
{
    TNoiseList src;
    for (int i = 0; i < 2; ++i) {
        TNoiseData* p = src.AddItem();
        EXPECT_FALSE(p->fVisible);
        EXPECT_DOUBLE_EQ(p->Noise, 0.0);
        p->vol = 100.0 * (i + 1);
        p->Noise = 60.0 + i;
    }
    TNoiseList dst;
    // Assign replaces the points and does not append, so two calls still leave two points, each a
    // new object with the source's values.
    dst.Assign(src);
    dst.Assign(src);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_DOUBLE_EQ(dst.GetItem(1)->Noise, 61.0);
    EXPECT_NE(dst.GetItem(1), src.GetItem(1));
    int walked = 0;
    for (TNoiseData* p = dst.First(); p; p = dst.Next())
        ++walked;
    EXPECT_EQ(walked, 2);
}
