// TKeCurve: life cycle, copying, noise points, maxima and point order.
#include "curves/KeCurve.h"

#include <algorithm>
#include <array>

namespace {

// The sixteen splines of a curve.
std::array<TKeSpline*, 16> allSplines(TKeCurve& c)
{
    // The order here is the pairing used by ReuseSplineStorage, which matches the splines of two
    // curves by position, so both arrays must list the members in the same order.
    return {&c.pres, &c.pres_Tot, &c.pow, &c.Shaftpow, &c.I, &c.I1, &c.I2, &c.I3, &c.N, &c.U, &c.eta_stat,
            &c.eta_tot, &c.LwVol, &c.LwDP, &c.veloIN, &c.veloOUT};
}

// The box of a spline's points widened from (0, 0): its largest coordinates, never below 0.
TVertex maxFromOrigin(const TKeSpline& s)
{
    // hi starts at the origin and Extents only widens the box, so a spline whose coordinates are
    // all negative reports 0 as its maximum.
    TVertex lo{0.0f, 0.0f};
    TVertex hi{0.0f, 0.0f};
    s.Extents(lo, hi);
    return hi;
}

} // namespace

TKeCurve::TKeCurve() = default;
TKeCurve::~TKeCurve() = default;

// pres is a curve over volume flow, so its largest X is the largest flow.
double TKeCurve::MaxAirflow() const
{
    return maxFromOrigin(pres).X;
}

double TKeCurve::MaxPressure() const
{
    return maxFromOrigin(pres).Y;
}

double TKeCurve::MaxStatEta() const
{
    return maxFromOrigin(eta_stat).Y;
}

double TKeCurve::MaxTotEta() const
{
    return maxFromOrigin(eta_tot).Y;
}

double TKeCurve::MaxSpeed() const
{
    return maxFromOrigin(N).Y;
}

// Each spline is cleared first and then padded, so with NewCount 3 every spline ends up with
// exactly three points at (0, 0), whatever it held before.
void TKeCurve::Clear(bool Interpolated, int NewCount)
{
    for (TKeSpline* s : allSplines(*this)) {
        s->Clear(Interpolated);
        for (int i = 0; i < NewCount; ++i)
            s->AddPoint(TVertex{0.0f, 0.0f});
    }
    IntersectionData.ClearData(Interpolated);
}

void TKeCurve::ReuseSplineStorage(TKeCurve& Used)
{
    // A cleared spline keeps its storage and is otherwise an empty spline, as a new one is.
    const std::array<TKeSpline*, 16> mine = allSplines(*this);
    const std::array<TKeSpline*, 16> used = allSplines(Used);
    // Slot i of mine takes the storage of slot i of used; the following Clear(true) drops the
    // moved points while the storage stays.
    for (std::size_t i = 0; i < mine.size(); ++i) {
        *mine[i] = std::move(*used[i]);
        mine[i]->Clear(true);
    }
}

void TKeCurve::Assign(const TKeCurve* Source, bool OnlyData)
{
    // Returning before Clear matters: clearing a curve into itself would wipe the very points it
    // is meant to copy.
    if (Source == this)
        return;
    // This runs before the null check, so Assign(nullptr, ...) still empties every spline and the
    // intersection.
    Clear(true, 0);
    if (!Source)
        return;
    if (!OnlyData) {
        CurveID = Source->CurveID;
        RawParameter = Source->RawParameter;
        ParameterUnit = Source->ParameterUnit;
        ConnectionType = Source->ConnectionType;
        CurveType = Source->CurveType;
        CurveColor = Source->CurveColor;
        CurveLegend = Source->CurveLegend;
        CurveInfo = Source->CurveInfo;
        ShowNoise = Source->ShowNoise;
        Visible = Source->Visible;
        CurveUTyp = Source->CurveUTyp;
    }
    // These three are copied even with OnlyData, unlike the descriptive fields above.
    CurveParameter = Source->CurveParameter;
    CurveDensity = Source->CurveDensity;
    HasIntersection = Source->HasIntersection;
    // The target's noise points are replaced: copying a curve again must not pile them up.
    NoiseData.Assign(Source->NoiseData);
    IntersectionData.Assign(Source->IntersectionData);
    CopySplinePoints(Source->pres, pres);
    CopySplinePoints(Source->pres_Tot, pres_Tot);
    CopySplinePoints(Source->pow, pow);
    CopySplinePoints(Source->Shaftpow, Shaftpow);
    CopySplinePoints(Source->I, I);
    CopySplinePoints(Source->I1, I1);
    CopySplinePoints(Source->I2, I2);
    CopySplinePoints(Source->I3, I3);
    CopySplinePoints(Source->N, N);
    CopySplinePoints(Source->U, U);
    CopySplinePoints(Source->eta_stat, eta_stat);
    CopySplinePoints(Source->eta_tot, eta_tot);
    CopySplinePoints(Source->LwVol, LwVol);
    CopySplinePoints(Source->LwDP, LwDP);
    CopySplinePoints(Source->veloIN, veloIN);
    CopySplinePoints(Source->veloOUT, veloOUT);
}

void TKeCurve::AddNoisePoint(bool fVisible, double AnlParaM, double vol, double dp, double n, double Noise)
{
    TNoiseData* p = NoiseData.AddItem();
    p->fVisible = fVisible;
    p->AnlParaM = AnlParaM;
    p->vol = vol;
    p->dp = dp;
    p->n = n;
    p->Noise = Noise;
}

bool TKeCurve::GetNoisePoint(int Index, bool& show, double& ParaM, double& Airflow, double& Pressure, double& rpm,
                             double& LWA) const
{
    // This is the same as Index >= Count(); with no noise points every index is rejected.
    if (Index < 0 || Index > NoiseData.Count() - 1)
        return false;
    const TNoiseData* p = NoiseData.GetItem(Index);
    if (!p)
        return false;
    show = p->fVisible;
    ParaM = p->AnlParaM;
    Airflow = p->vol;
    Pressure = p->dp;
    rpm = p->n;
    LWA = p->Noise;
    return true;
}

void TKeCurve::MovePoint(int CurPos, int NewPos, bool IgnoreLWx)
{
    // Positions are 1-based; position 0 or a negative one leaves all splines unchanged.
    if (CurPos <= 0 || NewPos <= 0)
        return;
    // LwVol and LwDP are the last two entries, so cutting the count by two drops exactly them;
    // pres_Tot, veloIN and veloOUT are never swapped.
    std::array<TKeSpline*, 13> splines = {&pres, &pow, &Shaftpow, &I,        &I1,      &I2,    &I3,
                                          &N,    &U,   &eta_stat, &eta_tot, &LwVol, &LwDP};
    const std::size_t count = IgnoreLWx ? splines.size() - 2 : splines.size();
    const int needed = std::max(CurPos, NewPos);
    for (std::size_t i = 0; i < count; ++i) {
        TKeSpline& s = *splines[i];
        if (s.NumberOfPoints() < needed)
            continue;
        // a is saved first because the next line overwrites point CurPos.
        const TVertex a = s.FGetPoint(CurPos);
        s.FSetPoint(CurPos, s.FGetPoint(NewPos));
        s.FSetPoint(NewPos, a);
    }
}

void TKeCurve::SortByValue(TKeSpline& mySpline, int SortDir, bool UseXValue)
{
    // Any direction other than 0 or 1 returns without a swap.
    if (SortDir != 0 && SortDir != 1)
        return;
    const int n = mySpline.NumberOfPoints();
    auto key = [&](int i) { return UseXValue ? mySpline.FGetPointX(i) : mySpline.FGetPointY(i); };
    for (int pass = 0; pass < n; ++pass) {
        for (int cur = 1; cur < n; ++cur) {
            const float a = key(cur);
            // Keys are read afresh at each comparison. Example, ascending X 3, 1, 2: at cur 1, 1 <
            // 3 swaps to 1, 3, 2; at cur 2, 2 < 3 swaps to 1, 2, 3.
            const float b = key(cur + 1);
            if ((SortDir == 0 && b < a) || (SortDir == 1 && b > a))
                MovePoint(cur, cur + 1, true);
        }
    }
}
