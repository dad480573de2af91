// TKesvan: sound power and octave spectra at an operating point, the sound data as the chosen
// system gives them, and the sound power read from a curve.
#include "base/WKNumbers.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace {

/// A sound power at or below this (dB) is no sound power.
constexpr double kMinSoundPower = 1.0;

/// Fills the bands of an absolute spectrum: relative band + Offset; a band without data stays
/// -1000, and so does a 63-Hz band of 0.
void absoluteBands(const TOctaves& Rel, double Offset, TOctaves& Out)
{
    const auto rel = OctaveBandValues(Rel);
    const auto out = OctaveBands(Out);
    for (int b = 0; b < kOctaveBands; ++b) {
        const double v = rel[size_t(b)];
        const bool missing = IsMissingBand(v) || (b == 0 && fs::exactlyEqual(v, 0.0));
        *out[size_t(b)] = missing ? kNoOctaveData : v + Offset;
    }
}

} // namespace

TSoundData TKesvan::SoundData() const
{
    return fNoisePowerSystem == nps_AW ? fSoundAW : fSoundNW;
}

TOctaves TKesvan::MainOct() const
{
    const TSoundData& sound = fNoisePowerSystem == nps_AW ? fSoundAW : fSoundNW;
    const TOctaves* main = SpectrumByType(sound, fMainLWA);
    return main != nullptr ? *main : TOctaves();
}

void TKesvan::SetNoiseDistance(double Value)
{
    fSoundDistance = std::isnan(Value) || Value < 0.0 ? 0.0 : Value;
    for (TOctaves* o : {&fSoundAW.OctIN, &fSoundAW.OctOUT, &fSoundAW.OctCAS, &fSoundNW.OctIN, &fSoundNW.OctOUT,
                        &fSoundNW.OctCAS}) {
        o->LP1 = SoundPressureFromPower(o->Total, 1.0);
        o->LPx = SoundPressureAtDistance(fSoundDistance, 1.0, o->LP1);
    }
    FillOPOctaves(*fMainOP);
}

void TKesvan::FillOPOctaves(TOperatingPoint& OP) const
{
    const bool unweighted = fNoisePowerSystem == nps_NW;
    const TSoundData& sound = unweighted ? fSoundNW : fSoundAW;
    const QString main = fMainLWA.toUpper();
    const struct {
        const TOctaves& rel;
        TOctaves& out;
        const char* type;
    } spectra[] = {{sound.OctIN, OP.OctavesIN, "IN"}, {sound.OctOUT, OP.OctavesOUT, "OUT"},
                   {sound.OctCAS, OP.OctavesCAS, "CAS"}};
    for (const auto& sp : spectra) {
        ClearOctaves(sp.out);
        if (!sp.rel.Loaded())
            continue;
        sp.out.Typ = sp.rel.Typ;
        sp.out.Total = main == QLatin1String(sp.type) ? OP.Lw : OP.Lw + sp.rel.Total;
        sp.out.LP1 = SoundPressureFromPower(sp.out.Total, 1.0);
        sp.out.LPx = SoundPressureAtDistance(fSoundDistance, 1.0, sp.out.LP1);
        sp.out.Mounting = sp.rel.Mounting;
        // Unweighted bands are relative to the main sound power; A-weighted ones to their own level.
        absoluteBands(sp.rel, unweighted ? OP.Lw : sp.out.Total, sp.out);
    }
}

TOctaves TKesvan::GetOctaves(const QString& OctType, bool Arretiert) const
{
    const QString type = OctType.toUpper();
    if (Arretiert) {
        if (type == QLatin1String("IN"))
            return fMainOP->OctavesIN;
        if (type == QLatin1String("OUT"))
            return fMainOP->OctavesOUT;
        if (type == QLatin1String("CAS"))
            return fMainOP->OctavesCAS;
        return TOctaves();
    }
    const bool unweighted = fNoisePowerSystem == nps_NW;
    const TOctaves* rel = SpectrumByType(unweighted ? fSoundNW : fSoundAW, type);
    if (rel == nullptr || !rel->Loaded())
        return TOctaves();
    TOctaves o;
    o.Typ = rel->Typ;
    o.Total = type != fMainLWA.toUpper() ? rel->Total : 0.0;
    o.LP1 = SoundPressureFromPower(o.Total, 1.0);
    o.LPx = SoundPressureAtDistance(fSoundDistance, 1.0, o.LP1);
    o.Mounting = rel->Mounting;
    absoluteBands(*rel, unweighted ? 0.0 : o.Total, o);
    return o;
}

double TKesvan::SoundPowerAtOP(const TOperatingPoint& OP) const
{
    if (!(OP.Vol > 0.0))
        return 0.0;
    const TKeCurve* M = Curves->GetMaxCurve(false);
    if (M == nullptr)
        return 0.0;
    // Where the point's system parabola meets the maximum curve, and the curve's speed there.
    const std::optional<T2DResult> hit = TKeCurve::GetInterSection(M->pres, OP.Vol, OP.dp);
    if (!hit)
        return 0.0;
    const double X = hit->Point.X;
    const double nM = M->N.Value(hit->Parameter).Y;

    const TNoiseList& points = M->NoiseData;
    double Lw = 0.0;
    bool between = false;
    for (int i = 1; i < points.Count(); ++i) {
        const TNoiseData& a = *points.GetItem(i - 1);
        const TNoiseData& b = *points.GetItem(i);
        if (fs::exactlyEqual(a.vol, b.vol))
            continue;
        if (X < std::min(a.vol, b.vol) || X > std::max(a.vol, b.vol))
            continue;
        // A point without level takes its partner's.
        const double La = fs::exactlyEqual(a.Noise, 0.0) ? b.Noise : a.Noise;
        const double Lb = fs::exactlyEqual(b.Noise, 0.0) ? a.Noise : b.Noise;
        Lw = La + (Lb - La) * (X - a.vol) / (b.vol - a.vol);
        between = true;
    }
    if (!between) {
        // Beyond the measured points the nearest end point's level holds.
        const TNoiseData* largest = nullptr;
        const TNoiseData* smallest = nullptr;
        for (int i = 0; i < points.Count(); ++i) {
            const TNoiseData* p = points.GetItem(i);
            if (fs::exactlyEqual(p->vol, 0.0))
                continue;
            if (largest == nullptr || p->vol > largest->vol)
                largest = p;
            if (smallest == nullptr || p->vol < smallest->vol)
                smallest = p;
        }
        if (largest != nullptr && X > largest->vol)
            Lw = largest->Noise;
        else if (smallest != nullptr && X < smallest->vol)
            Lw = smallest->Noise;
    }
    if (!(Lw > kMinSoundPower))
        return 0.0;
    // Speed law from the maximum curve's speed to the point's; without either speed the level
    // is not moved.
    if (OP.N > 0.0 && nM > 0.0)
        Lw += fLOGFact * std::log10(OP.N / nM);
    return RoundToDecimals(1, 0, Lw);
}

void TKesvan::GetNoiseData(int NoiseIndex, double& Vol, double& dp, double& LWA, bool& Visible) const
{
    Vol = dp = LWA = 0.0;
    Visible = false;
    if (Curve == nullptr || NoiseIndex < 0 || NoiseIndex > Curve->NoiseData.Count() - 1)
        return;
    const TNoiseData& p = *Curve->NoiseData.GetItem(NoiseIndex);
    Vol = p.vol;
    dp = p.dp;
    LWA = p.Noise;
    Visible = p.fVisible;
}

double TKesvan::GetLwOn(const TKeCurve* C, int Index, int Points, double Vol, double dp) const
{
    if (C == nullptr || Points <= 0)
        return 0.0;
    if (Index == Points)
        return C->LwVol.Value(1.0).Y;
    return C->GetNoiseInterSection(Vol, dp);
}

double TKesvan::GetLwByPoint(double Vol, double dp) const
{
    return GetLwOn(Curve, fPointIndex, fCurvePoints, Vol, dp);
}

double TKesvan::GetSDSLwByPoint(double Vol, double dp) const
{
    return GetLwOn(SecDSCurCurve(), fSecDataSet->PointIndex, fSecDataSet->CurvePoints, Vol, dp);
}
