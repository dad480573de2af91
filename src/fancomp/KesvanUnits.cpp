// The unit conversions of flow, pressure and length, the chart colour of a curve index and the
// synchronous speed of a motor.
#include "fancomp/KesvanUnits.h"

#include "base/WKNumbers.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <array>

double VolumeFlowToM3h(TUnitSystem UnitSystem, double V)
{
    switch (UnitSystem) {
    case usMetric:
        return V;
    case usImperial:
        return V * kM3hPerCfm;
    case uslsPA:
        return V * kM3hPerLps;
    case usmsPa:
        return V * kM3hPerM3s;
    }
    return V;
}

double PressureToPa(TUnitSystem UnitSystem, double p)
{
    return UnitSystem == usImperial ? p * kPaPerInWG : p;
}

double LengthToMM(TGeoSystem GeoSystem, double L)
{
    return GeoSystem == gsinch ? InchToMM(-1, L) : L;
}

double InchToMM(int Digits, double L)
{
    const double mm = L * fs::kMmPerInch;
    return Digits >= 0 ? RoundToSignificant(Digits, 0, mm) : mm;
}

double MMToInch(int Digits, double L)
{
    const double inch = L / fs::kMmPerInch;
    return Digits >= 0 ? RoundToSignificant(Digits, 0, inch) : inch;
}

int CurveColorByIndex(int Index)
{
    // blue, red, green, olive, teal, purple, maroon, aqua, fuchsia (0x00BBGGRR)
    static constexpr std::array<int, 9> kColors
        = { 16711680, 255, 32768, 32896, 8421376, 8388736, 128, 16776960, 16711935 };
    return Index >= 0 && Index < int(kColors.size()) ? kColors[std::size_t(Index)] : 0;
}

double SynchronousSpeed(const QString& Poles, double f)
{
    if (fs::exactlyEqual(f, 0.0))
        return 0.0;
    // n_sync = 120 · f / poles in 1/min, written as factor × f.
    double factor = 0.0;
    if (Poles.contains(u'2') && !Poles.contains(QStringLiteral("12")))
        factor = 60.0;
    else if (Poles.contains(u'4'))
        factor = 30.0;
    else if (Poles.contains(u'6'))
        factor = 20.0;
    else if (Poles.contains(u'8'))
        factor = 15.0;
    else if (Poles.contains(QStringLiteral("12")))
        factor = 10.0;
    return factor * f;
}
