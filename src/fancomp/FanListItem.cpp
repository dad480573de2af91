// Fan types of the catalogue tree and their list.
#include "fancomp/ListOfFans.h"
#include "platform/core/Tolerance.h"

#include <cmath>

namespace {

/// Main category of the fan grids; its sub categories 1, 2, 3 are EC, IEC and AC grids and its
/// series 1 holds the retrofit grids.
constexpr int kFanGridMainCat = 9;
constexpr int kRetrofitSerie = 1;
/// Smallest mean gap between impellers and box wall, in impeller diameters.
constexpr double kMinGapPerDiameter = 0.2;
/// Smallest pressure factor of a fan grid.
constexpr double kMinFactK4dpI = 0.1;

} // namespace

TFanListItem* TFanList::AddItem(TCatListItem* Parent)
{
    return Append(std::make_unique<TFanListItem>(Parent));
}

TFanListItem* TFanList::FindFan(const QString& vTyp, const QString& Freq, int MotID) const
{
    for (int i = 0; i < Count(); ++i) {
        TFanListItem* f = GetItem(i);
        if (f->FvTyp == vTyp && (Freq.isEmpty() || f->FFrequency == Freq) && f->FMotorID == MotID)
            return f;
    }
    return nullptr;
}

void TFanList::Assign(const TFanList& Source, TCatListItem* Parent)
{
    if (&Source == this) {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            AddItem(Parent)->Assign(*GetItem(i));
        return;
    }
    for (int i = 0; i < Source.Count(); ++i)
        AddItem(Parent)->Assign(*Source.GetItem(i));
}

void TFanListItem::ClearData()
{
    const int keepCount = fmaxCount;
    TCatListItem* keepParent = FParent;
    *this = TFanListItem(keepParent);
    FERPState = -1;
    fmaxHorizontal = 1;
    fmaxVertical = 1;
    fmaxCount = keepCount;
}

void TFanListItem::Assign(const TFanListItem& Source)
{
    TCatListItem* keepParent = FParent;
    *this = Source;
    FParent = keepParent;
}

bool TFanListItem::CheckCodes(const QString& CodesToCheck) const
{
    return CodeListsShareCode(FCodes, CodesToCheck);
}

TFanGridType TFanListItem::GridType() const
{
    if (FMainCat != kFanGridMainCat)
        return fgtNone;
    switch (FSubCat) {
    case 1:
        return fgtEC;
    case 2:
        return fgtIEC;
    case 3:
        return fgtAC;
    default:
        return fgtNone;
    }
}

bool TFanListItem::IsRetrofit() const
{
    return FMainCat == kFanGridMainCat && FSerieID == kRetrofitSerie;
}

bool TFanListItem::CheckMotor(int SelMotID) const
{
    return FMotorID == 0 || FMotortype != QStringLiteral("IEC") || FMotorID == SelMotID;
}

bool TFanListItem::CalcFactK4dpI(double BoxHeight, double BoxWidth)
{
    fFactK4dpI = 0.0;
    if (fmaxVertical == 0 || fmaxHorizontal == 0 || FImpellerSize == 0)
        return false;
    const double D = FImpellerSize;
    const double V = fmaxVertical;
    const double H = fmaxHorizontal;
    // Mean free gap around one impeller, vertically and horizontally.
    const double gap = ((BoxHeight - V * D) / (2.0 * V) + (BoxWidth - H * D) / (2.0 * H)) / 2.0;
    if (!std::isfinite(gap) || kMinGapPerDiameter * D > gap)
        return false;
    const double x = gap / D;
    const double k = ((-6.8 * x + 16.9) * x - 13.9) * x + 3.82;
    if (!std::isfinite(k))
        return false;
    fFactK4dpI = k < kMinFactK4dpI ? kMinFactK4dpI : k;
    return true;
}
