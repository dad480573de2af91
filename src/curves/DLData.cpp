// TDLData: the curve and power lists, copying and clearing, and the speed lines the chart draws:
// the catalogue's lines checked against the speed range, or standard lines when none is usable.
#include "curves/DLData.h"

#include "curves/CurveErrors.h"
#include "platform/core/Rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The first standard line lies at this share of the highest speed.
constexpr double kFirstStdLineShare = 0.4;
// Speed lines of 1/min or less are not lines.
constexpr double kMinLineSpeed = 1.0;

// Nearest whole number, halves to even; 0 for a value that has none.
double roundEven(double x)
{
    const auto r = fs::roundHalfEven(x);
    return r ? double(*r) : 0.0;
}

// A whole number as int, limited to the int range.
int toInt(double x)
{
    return int(std::clamp(x, double(INT_MIN), double(INT_MAX)));
}

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw ECurveError(listIndexErrorText(index));
}

} // namespace

int StdSpeedStep(int i, int n, double maxN)
{
    if (!std::isfinite(maxN))
        return 0;
    if (n <= 1 || i == n)
        return toInt(roundEven(maxN));
    double s = roundEven(kFirstStdLineShare * maxN);
    s = roundEven(s / 100.0) * 100.0;
    const double step = (maxN - s) / double(n - 1);
    return toInt(roundEven((s + double(i - 1) * step) / 100.0) * 100.0);
}

double TDLData::GetCurvesIndex(int Index) const
{
    checkIndex(Index, Len());
    return DLCurves[std::size_t(Index)];
}

void TDLData::SetCurvesIndex(int Index, double Value)
{
    checkIndex(Index, Len());
    DLCurves[std::size_t(Index)] = Value;
}

void TDLData::SetLen(int Value)
{
    if (Value < 0)
        throw ECurveError(QStringLiteral("Negative number of speed lines: %1").arg(Value));
    DLCurves.resize(std::size_t(Value), 0.0);
}

TPowerItem TDLData::GetPowerIndex(int Index) const
{
    checkIndex(Index, PwrLen());
    return PwrCurves[std::size_t(Index)];
}

void TDLData::SetPowerIndex(int Index, const TPowerItem& Value)
{
    checkIndex(Index, PwrLen());
    PwrCurves[std::size_t(Index)] = Value;
}

void TDLData::SetPwrLen(int Value)
{
    if (Value < 0)
        throw ECurveError(QStringLiteral("Negative number of power lines: %1").arg(Value));
    PwrCurves.resize(std::size_t(Value), TPowerItem{});
}

void TDLData::Assign(const TDLData& Source)
{
    if (&Source == this)
        return;
    fdRad = Source.fdRad;
    fminN = Source.fminN;
    fmaxN = Source.fmaxN;
    fPmin = Source.fPmin;
    fPmax = Source.fPmax;
    fxFact0 = Source.fxFact0;
    fxFact1 = Source.fxFact1;
    fxFact2 = Source.fxFact2;
    fnLwA = Source.fnLwA;
    DLCurve.Assign(&Source.DLCurve, false);
    DLCurves = Source.DLCurves;
    PwrCurves = Source.PwrCurves;
}

void TDLData::Clear()
{
    fdRad = fminN = fmaxN = fPmin = fPmax = 0.0;
    fxFact0 = fxFact1 = fxFact2 = fnLwA = 0.0;
    DLCurve.Clear(true, 0);
    ClearCurves();
    ClearPowerCurves();
}

void TDLData::CheckCurves(TminNOpt MinOptions)
{
    // Without a highest speed every line would count as "at or above maxN" and become a line at
    // 0 1/min; there is no range to check the lines against, so none is kept.
    if (!(fmaxN > 0.0)) {
        ClearCurves();
        return;
    }
    std::vector<double> lines;
    bool maxLineSeen = false;
    for (double v : DLCurves) {
        if (!(v > kMinLineSpeed))
            continue;
        if (v < fmaxN) {
            if (v < fminN && v > 0.0) {
                if (MinOptions == mnoChangeminN)
                    fminN = v;
                else if (MinOptions == mnoChangeItem)
                    v = fminN;
            }
            lines.push_back(v);
        } else if (!maxLineSeen) {
            maxLineSeen = true;
            lines.push_back(fmaxN);
        }
    }
    if (lines.empty())
        SetStdCurves();
    else
        DLCurves = std::move(lines);
}

void TDLData::SetStdCurves()
{
    ClearCurves();
    if (!(fmaxN > 0.0))
        return;
    SetLen(kStdSpeedLines);
    for (int i = 1; i <= kStdSpeedLines; ++i)
        DLCurves[std::size_t(i - 1)] = StdSpeedStep(i, kStdSpeedLines, fmaxN);
}
