#pragma once
// Axis scaling of the characteristic chart and the small rules the chart applies to its data:
// nice axis maxima, the tick increment of linear and logarithmic axes, the lower end a
// logarithmic axis shows, the run of curve points inside the permitted areas and the size of the
// sound-level marks. Pure functions, no drawing.

#include <functional>
#include <vector>

namespace chart {

/// b rounded up (RoundUpNice) or down (RoundDownNice) to a nice multiple of the step a (> 0):
/// q := b / a rounded to a whole number, then q < 30 stays, 30 ≤ q < 50 goes to a multiple of 2,
/// 50 ≤ q < 75 of 5, 75 ≤ q < 100 of 10, q ≥ 100 of 20; the result is a · q.
/// Example: a = 100, b = 3 450 gives q = 35 → 36, result 3 600. A step not above 0 gives b.
double RoundUpNice(double a, double b);
double RoundDownNice(double a, double b);

/// The step an axis maximum is rounded with, by the largest value b: 0.1 below 10, 1 below 100,
/// 10 below 1 000, 100 below 10 000, 1 000 below 100 000, else 10 000.
double MaxValueStep(double b);

/// The axis maximum for the largest value b of the series an axis shows (b ≥ 0):
/// RoundUpNice(MaxValueStep(b), b). Without any series the maximum is 0 (HasSeries false).
double ChartMaxValue(double b, bool HasSeries = true);

/// Tick increment of a linear axis from Max to Min: d := Max − Min, magnitude l 0.1 for d ≤ 10,
/// 1 for d ≤ 100, 10 for d ≤ 1 000, 100 for d ≤ 10 000, 1 000 for d ≤ 100 000, else 10 000;
/// m := d / l; l when m < 10, d / 10 when m = 10, 2 l up to 30, 5 l up to 70, 10 l above.
/// Logarithmic: LogAxisIncrement.
double AxisIncrement(bool Logarithmic, double Max, double Min);

/// Increment of a logarithmic axis: d := Max − Min, l 0.1 for d ≤ 1, 0.2 for d ≤ 10, 2 for
/// d ≤ 100, 20 for d ≤ 1 000, 200 for d ≤ 10 000, 2 000 for d ≤ 100 000, else 20 000; m := d / l;
/// the increment is l × f with f = 1 for m ≤ 7.5, 2 up to 15, 3 up to 25, 4 up to 35, 5 up to 45,
/// 6 up to 55, 8 up to 70, else 10.
double LogAxisIncrement(double Max, double Min);

/// Lower end a logarithmic axis shows when its minimum is 0 (no value can sit at 0 on a
/// logarithmic scale), for the axis maximum Max and the smallest value above 0 the series show
/// (0: none): the power of ten at or below that value, but at most three decades and at least one
/// decade below the power of ten at or above Max; without a value two decades below it. 0 for a
/// maximum not above 0.
double LogLowerEnd(double Max, double SmallestPositive = 0.0);

/// The indices of a curve's points that the chart draws, from the test of each index 0..Last:
/// skipped until the first passing index i; then i − 1 (when i > 0), every passing index after
/// it, and the first failing index after the start, which ends the run. No passing index: none.
std::vector<int> CutRun(int Last, const std::function<bool(int)>& Passes);

/// Radius in pixels of the sound-level marks: 8, or 10 when any shown level rounds (halves to
/// even) to more than 99.
int NoiseMarkRadius(const std::vector<double>& Levels);

/// A sound level as the mark shows it: rounded to a whole number, halves to even.
long long NoiseLevelText(double Level);

} // namespace chart
