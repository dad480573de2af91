// TKeCurves: list handling, searches and intersections of the curve set.
#include "curves/KeCurves.h"

#include "curves/CurveErrors.h"

#include <algorithm>
#include <limits>

namespace {

// CurveType value of information curves, which the parameter searches skip when IgnoreInfo is set.
constexpr int kInformationCurve = 1;
// CurveType value that GetNominalCurveIndex looks for.
constexpr int kNominalCurve = 2;
// GetNextCurve/GetPrevCurve only look this far above or below a curve's parameter.
constexpr double kNeighbourRange = 1000000.0;

// Used by the largest and smallest parameter searches: the curve must be visible and, when
// IgnoreInfo is set, must not be an information curve.
bool qualifies(const TKeCurve& c, bool IgnoreInfo)
{
    return c.Visible && !(IgnoreInfo && c.CurveType == kInformationCurve);
}

// The curve whose parameter lies nearest to Curve's above it (Above) or below it, less than
// kNeighbourRange away; nothing for a missing or hidden Curve.
TKeCurve* neighbourOf(const std::vector<std::unique_ptr<TKeCurve>>& Curves, const TKeCurve* Curve, bool IgnoreInfo,
                      bool Above)
{
    if (!Curve || !Curve->Visible)
        return nullptr;
    TKeCurve* best = nullptr;
    // A candidate must lie strictly closer than kNeighbourRange. For example, with Curve at 50 and
    // candidates at 80 and 120 above it, d is 30 and 70, so 80 is returned.
    double bestDiff = kNeighbourRange;
    for (const auto& c : Curves) {
        if (!c || (IgnoreInfo && c->CurveType == kInformationCurve))
            continue;
        const double d =
            Above ? c->CurveParameter - Curve->CurveParameter : Curve->CurveParameter - c->CurveParameter;
        // d > 0 leaves out Curve itself and every curve of equal parameter. The strict < keeps the
        // earlier of two equally near candidates.
        if (d > 0.0 && d < bestDiff) {
            best = c.get();
            bestDiff = d;
        }
    }
    return best;
}

} // namespace

TKeCurves::~TKeCurves() = default;

void TKeCurves::Assign(const TKeCurves& Source)
{
    // Without this guard, Clear would empty the source before its curves were copied.
    if (&Source == this)
        return;
    Clear();
    // Taken after Clear, because Clear resets the flag to false.
    FestSpg = Source.FestSpg;
    for (const auto& c : Source.FCurves)
        AddCurve()->Assign(c.get(), false);
}

void TKeCurves::Clear()
{
    // Once kSpareCurves curves are set aside, the remaining curves stay in FCurves and are
    // destroyed by the clear below.
    for (std::unique_ptr<TKeCurve>& curve : FCurves)
        if (FSpare.size() < kSpareCurves)
            FSpare.push_back(std::move(curve));
    FCurves.clear();
    FestSpg = false;
}

void TKeCurves::AddCurve(std::unique_ptr<TKeCurve> Curve)
{
    FCurves.push_back(std::move(Curve));
}

TKeCurve* TKeCurves::AddCurve()
{
    FCurves.push_back(NewCurve());
    return FCurves.back().get();
}

std::unique_ptr<TKeCurve> TKeCurves::NewCurve()
{
    auto curve = std::make_unique<TKeCurve>();
    // Spares are used last-in, first-out. The spare is dropped once its spline storage has been
    // handed to the new curve.
    if (!FSpare.empty()) {
        curve->ReuseSplineStorage(*FSpare.back());
        FSpare.pop_back();
    }
    return curve;
}

TKeCurve* TKeCurves::FGetCurve(int Index) const
{
    // Rejects negative indexes and any index at or beyond Count before the vector is indexed.
    if (Index < 0 || Index >= Count())
        throw ECurveError(listIndexErrorText(Index));
    return FCurves[std::size_t(Index)].get();
}

std::unique_ptr<TKeCurve> TKeCurves::FSetCurve(int Index, std::unique_ptr<TKeCurve> Val)
{
    if (Index < 0 || Index >= Count())
        throw ECurveError(listIndexErrorText(Index));
    // After the swap, Val holds the previous curve. Returning it hands ownership to the caller,
    // and the curve is destroyed if the caller discards the result.
    std::swap(FCurves[std::size_t(Index)], Val);
    return Val;
}

double TKeCurves::maxVol() const
{
    // Starting at 0 means an empty set, or one whose maxima are all negative, yields 0.
    double result = 0.0;
    for (const auto& c : FCurves)
        if (c && c->Visible)
            result = std::max(result, c->MaxAirflow());
    return result;
}

double TKeCurves::maxdp() const
{
    double result = 0.0;
    for (const auto& c : FCurves)
        if (c && c->Visible)
            result = std::max(result, c->MaxPressure());
    return result;
}

void TKeCurves::CalcIntersections(double vol, double dp)
{
    // Null entries are skipped, while hidden curves are still computed.
    for (const auto& c : FCurves)
        if (c)
            c->CalcIntersectionData(vol, dp);
}

void TKeCurves::CalcIntersections4N(double vol, double Speed)
{
    for (const auto& c : FCurves)
        if (c)
            c->CalcIntersectionDataN(vol, Speed);
}

int TKeCurves::GetNominalCurveIndex(bool OnNilGetMax, bool IgnoreInfo) const
{
    // Only visibility is checked here; IgnoreInfo matters only for the fallback.
    for (std::size_t i = 0; i < FCurves.size(); ++i)
        if (FCurves[i] && FCurves[i]->CurveType == kNominalCurve && FCurves[i]->Visible)
            return int(i);
    return OnNilGetMax ? GetMaxCurveIndex(IgnoreInfo) : -1;
}

TKeCurve* TKeCurves::GetNominalCurve(bool OnNilGetMax, bool IgnoreInfo) const
{
    const int i = GetNominalCurveIndex(OnNilGetMax, IgnoreInfo);
    return i < 0 ? nullptr : FCurves[std::size_t(i)].get();
}

int TKeCurves::GetMaxCurveIndex(bool IgnoreInfo) const
{
    int best = -1;
    // Starting at -1 with a strict > comparison, a parameter of -1 or less never wins, and on ties
    // the first curve wins.
    double bestParam = -1.0;
    for (std::size_t i = 0; i < FCurves.size(); ++i) {
        const TKeCurve* c = FCurves[i].get();
        if (c && qualifies(*c, IgnoreInfo) && c->CurveParameter > bestParam) {
            best = int(i);
            bestParam = c->CurveParameter;
        }
    }
    return best;
}

TKeCurve* TKeCurves::GetMaxCurve(bool IgnoreInfo) const
{
    const int i = GetMaxCurveIndex(IgnoreInfo);
    return i < 0 ? nullptr : FCurves[std::size_t(i)].get();
}

int TKeCurves::GetMinCurveIndex(bool IgnoreInfo) const
{
    int best = -1;
    // Starting at the largest double with a strict <, the first curve wins on ties.
    double bestParam = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < FCurves.size(); ++i) {
        const TKeCurve* c = FCurves[i].get();
        if (c && qualifies(*c, IgnoreInfo) && c->CurveParameter < bestParam) {
            best = int(i);
            bestParam = c->CurveParameter;
        }
    }
    return best;
}

TKeCurve* TKeCurves::GetMinCurve(bool IgnoreInfo) const
{
    const int i = GetMinCurveIndex(IgnoreInfo);
    return i < 0 ? nullptr : FCurves[std::size_t(i)].get();
}

TKeCurve* TKeCurves::GetCurveByType(int CurveType) const
{
    for (const auto& c : FCurves)
        if (c && c->CurveType == CurveType)
            return c.get();
    return nullptr;
}

TKeCurve* TKeCurves::GetNextCurve(const TKeCurve* Curve, bool IgnoreInfo) const
{
    return neighbourOf(FCurves, Curve, IgnoreInfo, true);
}

TKeCurve* TKeCurves::GetPrevCurve(const TKeCurve* Curve, bool IgnoreInfo) const
{
    return neighbourOf(FCurves, Curve, IgnoreInfo, false);
}

TKeCurve* TKeCurves::GetCurveByID(int CurveID) const
{
    const int i = IndexOfID(CurveID);
    return i < 0 ? nullptr : FCurves[std::size_t(i)].get();
}

int TKeCurves::IndexOfID(int CurveID) const
{
    // Returns the first match. IDs are unique only as far as RefreshIDs or the loader made them
    // so.
    for (std::size_t i = 0; i < FCurves.size(); ++i)
        if (FCurves[i] && FCurves[i]->CurveID == CurveID)
            return int(i);
    return -1;
}

void TKeCurves::RefreshIDs()
{
    // Three curves get IDs 1, 2 and 3. A null entry keeps its position, so every other curve's ID
    // still equals its index + 1.
    for (std::size_t i = 0; i < FCurves.size(); ++i)
        if (FCurves[i])
            FCurves[i]->CurveID = int(i) + 1;
}

void TKeCurves::InsertCurve(int Pos, std::unique_ptr<TKeCurve> Curve)
{
    // Pos equal to Count is allowed and appends the curve.
    if (Pos < 0 || Pos > Count())
        throw ECurveError(listIndexErrorText(Pos));
    FCurves.insert(FCurves.begin() + Pos, std::move(Curve));
}

void TKeCurves::DeleteCurve(const TKeCurve* Curve)
{
    if (!Curve)
        return;
    // The search compares addresses. The erase destroys the curve, so the caller's pointer must
    // not be used afterwards.
    const auto it = std::find_if(FCurves.begin(), FCurves.end(), [&](const auto& c) { return c.get() == Curve; });
    if (it != FCurves.end())
        FCurves.erase(it);
}

void TKeCurves::DeleteCurve(int Pos)
{
    // An index out of range is ignored without an error.
    if (Pos >= 0 && Pos < Count())
        FCurves.erase(FCurves.begin() + Pos);
}

void TKeCurves::MoveCurve(int OldPos, int NewPos)
{
    if (OldPos < 0 || OldPos >= Count())
        return;
    if (NewPos == Count())
        throw ECurveError(listIndexErrorText(NewPos));
    // With 4 curves, -2 becomes 0 and 9 becomes 3. After the erase, 3 elements remain, so
    // inserting at 3 puts the curve at the end.
    NewPos = std::clamp(NewPos, 0, Count() - 1);
    // The curve is moved out first so that the erase removes only an empty slot instead of
    // destroying the curve.
    std::unique_ptr<TKeCurve> c = std::move(FCurves[std::size_t(OldPos)]);
    FCurves.erase(FCurves.begin() + OldPos);
    FCurves.insert(FCurves.begin() + NewPos, std::move(c));
}

bool TKeCurves::GetNoiseData(int CurveIndex, int NoiseIndex, double& Vol, double& dp, double& LWA,
                             bool& Visible) const
{
    // CurveIndex > Count() - 1 is the same test as CurveIndex >= Count(). A null curve also yields
    // false.
    if (CurveIndex < 0 || CurveIndex > Count() - 1 || !FCurves[std::size_t(CurveIndex)])
        return false;
    const TNoiseList& noise = FCurves[std::size_t(CurveIndex)]->NoiseData;
    if (NoiseIndex < 0 || NoiseIndex > noise.Count() - 1 || !noise.GetItem(NoiseIndex))
        return false;
    const TNoiseData* p = noise.GetItem(NoiseIndex);
    // The output variables are written only on this path; every false return leaves them
    // untouched.
    Vol = p->vol;
    dp = p->dp;
    LWA = p->Noise;
    Visible = p->fVisible;
    return true;
}
