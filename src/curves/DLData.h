#pragma once
// The dimensionless characteristic of a fan type: impeller diameter, speed range, power limits,
// the speed-correction factors of the power, one characteristic curve in dimensionless
// coordinates, the speed lines the chart draws and the power lines.

#include "curves/KeCurve.h"

#include <vector>

/// A power line of the dimensionless characteristic: its power and the largest flow and pressure
/// it covers.
struct TPowerItem {
    double P = 0.0;
    double maxAF = 0.0;
    double maxDP = 0.0;

    /// All three := 0.
    void Clear() { *this = TPowerItem{}; }
    /// Copies the three values.
    void Assign(const TPowerItem& Source) { *this = Source; }
};

/// What CheckCurves does with a speed line below minN.
enum TminNOpt {
    mnoChangeminN, ///< minN is lowered to the line
    mnoChangeItem, ///< the line is raised to minN
    mnoIgnore      ///< nothing is changed
};

/// Speed (1/min) of the i-th (1-based) of n standard speed lines up to maxN: the first at 40 % of
/// maxN rounded to hundreds, the last at maxN, the others evenly between, rounded to hundreds;
/// halves round to even. With n <= 1 the one line is maxN; 0 when maxN is not a finite number.
int StdSpeedStep(int i, int n, double maxN);

class TDLData {
public:
    /// Number of standard speed lines.
    static constexpr int kStdSpeedLines = 5;

    TDLData() = default;
    TDLData(const TDLData&) = delete;
    TDLData& operator=(const TDLData&) = delete;

    double dRad() const { return fdRad; } ///< impeller diameter in mm
    void SetdRad(double v) { fdRad = v; }
    double minN() const { return fminN; } ///< lowest speed in 1/min
    void SetminN(double v) { fminN = v; }
    double maxN() const { return fmaxN; } ///< highest speed in 1/min
    void SetmaxN(double v) { fmaxN = v; }
    double Pmax() const { return fPmax; }
    void SetPmax(double v) { fPmax = v; }
    /// Speed correction of the power: x = xFact1 * n + xFact0 + xFact2 * n².
    double xFact0() const { return fxFact0; }
    void SetxFact0(double v) { fxFact0 = v; }
    double xFact1() const { return fxFact1; }
    void SetxFact1(double v) { fxFact1 = v; }
    double xFact2() const { return fxFact2; }
    void SetxFact2(double v) { fxFact2 = v; }
    double nLwA() const { return fnLwA; } ///< sound reference of the dimensionless data
    void SetnLwA(double v) { fnLwA = v; }

    /// Speed line Index (0-based). Outside 0..Len-1: ECurveError ("List index out of bounds (i)").
    double GetCurvesIndex(int Index) const;
    void SetCurvesIndex(int Index, double Value);
    double Items(int Index) const { return GetCurvesIndex(Index); }
    void SetItems(int Index, double Value) { SetCurvesIndex(Index, Value); }
    /// Number of speed lines; setting it keeps the existing values and fills new lines with 0.
    /// A negative length raises ECurveError.
    int Len() const { return int(DLCurves.size()); }
    void SetLen(int Value);
    /// Power line Index (0-based). Outside 0..PwrLen-1: ECurveError.
    TPowerItem GetPowerIndex(int Index) const;
    void SetPowerIndex(int Index, const TPowerItem& Value);
    TPowerItem PwrItems(int Index) const { return GetPowerIndex(Index); }
    void SetPwrItems(int Index, const TPowerItem& Value) { SetPowerIndex(Index, Value); }
    int PwrLen() const { return int(PwrCurves.size()); }
    void SetPwrLen(int Value);

    /// Copies the nine numbers, DLCurve (with all data) and the speed and power lines.
    void Assign(const TDLData& Source);
    /// The nine numbers := 0, DLCurve cleared, no speed or power lines.
    void Clear();
    void ClearCurves() { DLCurves.clear(); }
    void ClearPowerCurves() { PwrCurves.clear(); }
    /// Normalises the speed lines in their stored order: lines of 1/min or less are dropped; a line
    /// below minN (and above 0) lowers minN (mnoChangeminN) or is raised to minN (mnoChangeItem);
    /// the first line at or above maxN becomes maxN and later ones are dropped. Without any line
    /// left, the standard lines are made. Without a usable maxN (0 or less) there is no speed range
    /// to check against: the speed lines are emptied.
    void CheckCurves(TminNOpt MinOptions);
    /// Five standard speed lines StdSpeedStep(i, 5, maxN); none when maxN is 0 or less.
    void SetStdCurves();
    /// The speed lines become exactly CustomLines.
    void SetCustomCurves(const std::vector<double>& CustomLines) { DLCurves = CustomLines; }
    /// The power lines become exactly CustomPowers.
    void SetPowerCurves(const std::vector<TPowerItem>& CustomPowers) { PwrCurves = CustomPowers; }

    double fdRad = 0.0;
    double fminN = 0.0;
    double fmaxN = 0.0;
    double fPmin = 0.0;
    double fPmax = 0.0;
    double fxFact0 = 0.0;
    double fxFact1 = 0.0;
    double fxFact2 = 0.0;
    double fnLwA = 0.0;
    std::vector<double> DLCurves;       ///< the speed lines (1/min)
    std::vector<TPowerItem> PwrCurves;  ///< the power lines
    TKeCurve DLCurve;                   ///< the characteristic in dimensionless coordinates
};
