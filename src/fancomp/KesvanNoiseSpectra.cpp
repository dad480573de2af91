// Sound routines without component state: A-weighting, sound pressure, octave lists and the
// unweighted spectra.
#include "fancomp/KesvanNoise.h"

#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

#include <QStringList>

#include <cmath>

namespace {

/// 5 dB per doubling of the distance, with 1 / log10(2) taken as 10/3.
constexpr double kDbPerDistanceDecade = 5.0 * (10.0 / 3.0);
/// Sound pressure at 1 m below the sound power.
constexpr double kPressureAt1m = 7.0;
/// Shortest distance (m) a sound pressure is moved to.
constexpr double kMinDistance = 0.1;

bool isZero(double x)
{
    return fs::exactlyEqual(x, 0.0);
}

/// A 63-Hz band of 0 counts as "no data", like -1000 in any band.
bool skipBand(int band, double value)
{
    return IsMissingBand(value) || (band == 0 && isZero(value));
}

/// Adds Offset to every band with data.
void shiftBands(TOctaves& Oct, double Offset)
{
    const auto bands = OctaveBands(Oct);
    for (int b = 0; b < kOctaveBands; ++b)
        if (!skipBand(b, *bands[size_t(b)]))
            *bands[size_t(b)] += Offset;
}

/// Takes the A-weighting off the bands and normalises them to 0 dB; returns the level L that was
/// taken off (0 when no band has data).
double unweight(TOctaves& Oct)
{
    const auto bands = OctaveBands(Oct);
    for (int b = 0; b < kOctaveBands; ++b)
        if (!skipBand(b, *bands[size_t(b)]))
            *bands[size_t(b)] -= kAWeighting[size_t(b)];
    // Energy sum of the bands as they now stand; a 63-Hz band that became 0 drops out.
    double energy = 0.0;
    for (int b = 0; b < kOctaveBands; ++b)
        if (!skipBand(b, *bands[size_t(b)]))
            energy += std::pow(10.0, *bands[size_t(b)] / 10.0);
    if (!(energy > 0.0))
        return 0.0;
    const double L = 10.0 * std::log10(energy);
    shiftBands(Oct, -L);
    Oct.Total += L;
    return L;
}

} // namespace

std::array<double*, kOctaveBands> OctaveBands(TOctaves& o)
{
    return {&o.Oct63Hz, &o.Oct125Hz, &o.Oct250Hz, &o.Oct500Hz, &o.Oct1kHz, &o.Oct2kHz, &o.Oct4kHz, &o.Oct8kHz};
}

std::array<double, kOctaveBands> OctaveBandValues(const TOctaves& o)
{
    return {o.Oct63Hz, o.Oct125Hz, o.Oct250Hz, o.Oct500Hz, o.Oct1kHz, o.Oct2kHz, o.Oct4kHz, o.Oct8kHz};
}

bool IsMissingBand(double Value)
{
    return fs::exactlyEqual(Value, kNoOctaveData);
}

double SoundPressureFromPower(double Lw, double r)
{
    if (fs::exactlyEqual(r, 1.0) || !(r > 0.0))
        return Lw - kPressureAt1m;
    return Lw - kPressureAt1m - kDbPerDistanceDecade * std::log10(r);
}

double SoundPressureAtDistance(double rNew, double rOld, double Lp)
{
    if (fs::exactlyEqual(rNew, rOld) || !(rNew >= kMinDistance) || !(rOld > 0.0))
        return Lp;
    return Lp - kDbPerDistanceDecade * std::log10(rNew / rOld);
}

double OctaveValueFromList(const QString& List, int Band)
{
    if (List.isEmpty())
        return 0.0;
    int band = -1;
    for (int b = 0; b < kOctaveBands; ++b)
        if (kOctaveBandHz[size_t(b)] == Band)
            band = b;
    if (band < 0)
        return 0.0;
    const QStringList entries = List.split(QLatin1Char(';'));
    // Seven entries are the bands from 125 Hz on; the 63-Hz band is then not given.
    const int entry = entries.size() >= kOctaveBands ? band : band - 1;
    if (entry < 0 || entry >= entries.size())
        return 0.0;
    const std::optional<double> v = fs::strToFloat(entries[entry]);
    if (!v || IsMissingBand(*v))
        return 0.0;
    return *v;
}

const TOctaves* SpectrumByType(const TSoundData& Sound, const QString& Type)
{
    const QString t = Type.toUpper();
    if (t == QLatin1String("IN"))
        return &Sound.OctIN;
    if (t == QLatin1String("OUT"))
        return &Sound.OctOUT;
    if (t == QLatin1String("CAS"))
        return &Sound.OctCAS;
    return nullptr;
}

TOctaves* SpectrumByType(TSoundData& Sound, const QString& Type)
{
    return const_cast<TOctaves*>(SpectrumByType(static_cast<const TSoundData&>(Sound), Type));
}

void DeriveUnweightedSpectrum(const TSoundData& AW, TSoundData& NW, const QString& MainLWA)
{
    struct Pair {
        const TOctaves& aw;
        TOctaves& nw;
        const char* type;
        double L = 0.0;
    };
    std::array<Pair, 3> pairs = {
        Pair{AW.OctIN, NW.OctIN, "IN"}, Pair{AW.OctOUT, NW.OctOUT, "OUT"}, Pair{AW.OctCAS, NW.OctCAS, "CAS"}};
    for (Pair& p : pairs) {
        CopyOctaves(p.aw, p.nw);
        if (p.aw.Loaded())
            p.L = unweight(p.nw);
    }
    const QString main = MainLWA.toUpper();
    const Pair* mainPair = nullptr;
    for (const Pair& p : pairs)
        if (main == QLatin1String(p.type))
            mainPair = &p;
    if (mainPair == nullptr)
        return;
    // The other spectra get their offset against the main type's unweighted level, and their bands
    // that offset added. A spectrum without data has no bands to carry it and stays as it is.
    for (Pair& p : pairs) {
        if (&p == mainPair || !p.aw.Loaded() || isZero(p.nw.Total))
            continue;
        p.nw.Total -= mainPair->L;
        shiftBands(p.nw, p.nw.Total);
    }
}
