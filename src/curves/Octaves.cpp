// TOctaves: the octave bands as one text, copying, clearing and whether a spectrum is loaded.
#include "curves/Octaves.h"

#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

#include <QStringList>

#include <array>

namespace {

// The eight band values in rising frequency, the order in which OctString writes them and Loaded
// tests them; Total, LPx and LP1 are not among them.
std::array<double, 8> bands(const TOctaves& o)
{
    return {o.Oct63Hz, o.Oct125Hz, o.Oct250Hz, o.Oct500Hz, o.Oct1kHz, o.Oct2kHz, o.Oct4kHz, o.Oct8kHz};
}

} // namespace

QString TOctaves::OctString() const
{
    // A spectrum with no band loaded gives the empty text, not eight zeros.
    if (!Loaded())
        return QString();
    QStringList parts;
    for (double b : bands(*this))
        parts << fs::floatToStr(b);
    return parts.join(QLatin1Char(';'));
}

void TOctaves::Assign(const TOctaves& Source)
{
    *this = Source;
}

bool TOctaves::Loaded() const
{
    for (double b : bands(*this))
        if (!fs::exactlyEqual(b, 0.0) && !fs::exactlyEqual(b, kNoOctaveData))
            return true;
    return false;
}

void CopyOctaves(const TOctaves& Source, TOctaves& Dest)
{
    Dest.Assign(Source);
}

void ClearOctaves(TOctaves& Oct)
{
    // Value-initialising empties both texts and sets every number to 0, not to kNoOctaveData.
    Oct = TOctaves{};
}
