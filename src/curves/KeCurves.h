#pragma once
// The curve set of a fan type: an owning, ordered list of characteristic curves, one per speed or
// voltage, with the searches the fan component asks of it (nominal, largest and smallest curve,
// largest flow and pressure) and the intersections of all curves with a system parabola.

#include "curves/KeCurve.h"

#include <memory>
#include <vector>

class TKeCurves {
public:
    TKeCurves() = default;
    ~TKeCurves();
    TKeCurves(const TKeCurves&) = delete;
    TKeCurves& operator=(const TKeCurves&) = delete;

    /// Clear; FSpgTyp := Source's; a copy of every source curve (TKeCurve::Assign with all data).
    void Assign(const TKeCurves& Source);
    /// Removes every curve; FSpgTyp := false. The set keeps up to kSpareCurves of them aside for
    /// the storage of their splines (see AddCurve).
    void Clear();
    /// Appends Curve; the set takes ownership.
    void AddCurve(std::unique_ptr<TKeCurve> Curve);
    /// Creates a curve, appends it and returns it. A curve set aside by Clear gives the new curve
    /// its splines' storage (TKeCurve::ReuseSplineStorage): a set filled again and again, as the
    /// curves of one fan type after another are, does not allocate its points anew each time.
    TKeCurve* AddCurve();
    /// A new curve, not added to the set, with the storage of a curve set aside as AddCurve gives it.
    std::unique_ptr<TKeCurve> NewCurve();

    int Count() const { return int(FCurves.size()); }
    /// Curve Index (0-based). Outside 0..Count-1: ECurveError ("List index out of bounds (i)").
    TKeCurve* FGetCurve(int Index) const;
    TKeCurve* Items(int Index) const { return FGetCurve(Index); }
    /// Puts Val at Index and hands the curve that was there back to the caller. Out of range:
    /// ECurveError.
    std::unique_ptr<TKeCurve> FSetCurve(int Index, std::unique_ptr<TKeCurve> Val);
    std::unique_ptr<TKeCurve> SetItems(int Index, std::unique_ptr<TKeCurve> Val) { return FSetCurve(Index, std::move(Val)); }

    /// Fixed-voltage grouping for SortByParam.
    bool FSpgTyp() const { return FestSpg; }
    void SetFSpgTyp(bool Value) { FestSpg = Value; }

    /// Largest MaxAirflow of the visible curves, 0 when there is none.
    double maxVol() const;
    /// Largest MaxPressure of the visible curves, 0 when there is none.
    double maxdp() const;

    /// Stable sort by CurveParameter: Direction 0 ascending, 1 descending, other values leave the
    /// order. A NaN parameter compares as greater than anything. With FSpgTyp the curves of the
    /// last curve's voltage type (CurveUTyp) come first and the others follow, each group sorted,
    /// curves of equal parameter in reverse set order; when a curve has an empty voltage type,
    /// FSpgTyp becomes false and the plain sort runs.
    void SortByParam(int Direction);
    /// CalcIntersectionData(vol, dp) on every curve, visible or not.
    void CalcIntersections(double vol, double dp);
    /// CalcIntersectionDataN(vol, Speed) on every curve.
    void CalcIntersections4N(double vol, double Speed);

    /// The first visible curve of CurveType 2; when there is none, GetMaxCurve(IgnoreInfo) if
    /// OnNilGetMax, else nothing.
    TKeCurve* GetNominalCurve(bool OnNilGetMax, bool IgnoreInfo) const;
    int GetNominalCurveIndex(bool OnNilGetMax, bool IgnoreInfo) const;
    /// The visible curve (without information curves when IgnoreInfo) of the largest parameter,
    /// the first on equal parameters; a parameter of -1 or less never qualifies. Nothing / -1.
    TKeCurve* GetMaxCurve(bool IgnoreInfo) const;
    int GetMaxCurveIndex(bool IgnoreInfo) const;
    /// The same for the smallest parameter (below the largest double value).
    TKeCurve* GetMinCurve(bool IgnoreInfo) const;
    int GetMinCurveIndex(bool IgnoreInfo) const;
    /// The first curve of that type, visible or not; nothing when none.
    TKeCurve* GetCurveByType(int CurveType) const;
    /// When Curve is visible: the curve of the smallest parameter above Curve's, less than
    /// 1,000,000 above it (information curves skipped with IgnoreInfo); nothing otherwise.
    TKeCurve* GetNextCurve(const TKeCurve* Curve, bool IgnoreInfo) const;
    /// The same for the largest parameter below Curve's.
    TKeCurve* GetPrevCurve(const TKeCurve* Curve, bool IgnoreInfo) const;
    TKeCurve* GetCurveByID(int CurveID) const;
    int IndexOfID(int CurveID) const;

    /// CurveID := position + 1 for every curve.
    void RefreshIDs();
    /// Inserts Curve at Pos (0..Count); out of range: ECurveError.
    void InsertCurve(int Pos, std::unique_ptr<TKeCurve> Curve);
    /// Frees and removes Curve when it is in the set.
    void DeleteCurve(const TKeCurve* Curve);
    /// Frees and removes the curve at Pos when 0 <= Pos < Count.
    void DeleteCurve(int Pos);
    /// For 0 <= OldPos < Count: moves that curve to NewPos; NewPos below 0 moves it to the front,
    /// above Count to the end; NewPos = Count raises ECurveError.
    void MoveCurve(int OldPos, int NewPos);
    /// Copies noise point NoiseIndex of curve CurveIndex and returns true; false (variables left)
    /// when either index is outside its list.
    bool GetNoiseData(int CurveIndex, int NoiseIndex, double& Vol, double& dp, double& LWA, bool& Visible) const;
    /// A new curve (not added to the set) for a parameter between two curves: pres and pow are
    /// blended from the neighbouring curves along their system parabolas; the other splines hold
    /// (0, 0) points. Nothing when there are no neighbours or a partner point cannot be found.
    std::unique_ptr<TKeCurve> CreateParamCurve(double Param) const;

    static constexpr std::size_t kSpareCurves = 32;

private:
    std::vector<std::unique_ptr<TKeCurve>> FCurves;
    std::vector<std::unique_ptr<TKeCurve>> FSpare; ///< removed by Clear, for their storage
    bool FestSpg = false;
};
