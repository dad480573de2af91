// The chart's scaling rules: nice rounding of axis maxima, the tick increments of linear and
// logarithmic axes, a logarithmic axis's lower end, the runs of curve points inside the permitted
// areas and the size of the sound-level marks.
#include "chart/ChartScale.h"

#include "platform/core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Quotients that are whole numbers up to double noise (3 450 / 100, 2.7 / 0.1 = 27.000000000000004)
// count as whole, so that a value already on a step is not moved to the next one.
constexpr double kWholeTolerance = 1e-9;

// Rounds q up to the next multiple of m; a q already on a multiple stays. Example: q = 37, m = 2
// gives ceil(18.5) · 2 = 38.
double upToMultiple(double q, double m)
{
    return std::ceil(q / m - kWholeTolerance) * m;
}

// Rounds q down to a multiple of m, the counterpart of upToMultiple. Example: q = 63, m = 5 gives
// floor(12.6) · 5 = 60.
double downToMultiple(double q, double m)
{
    return std::floor(q / m + kWholeTolerance) * m;
}

// Chooses the grid that a rounded quotient is snapped to. The bounds are half-open, so q = 30
// already uses 2 and q = 100 uses 20.
double niceMultiple(double q)
{
    if (q < 30.0)
        return 1.0;
    if (q < 50.0)
        return 2.0;
    if (q < 75.0)
        return 5.0;
    if (q < 100.0)
        return 10.0;
    return 20.0;
}

} // namespace

double RoundUpNice(double a, double b)
{
    // The negated comparison also catches a NaN step. A step not above 0 or a non-finite b returns
    // b unchanged.
    if (!(a > 0.0) || !std::isfinite(b))
        return b;
    const double q = upToMultiple(b / a, 1.0);
    return a * upToMultiple(q, niceMultiple(q));
}

double RoundDownNice(double a, double b)
{
    if (!(a > 0.0) || !std::isfinite(b))
        return b;
    // Example: a = 10, b = 637 gives q = 63, snapped down to a multiple of 5, which is 60, so the
    // result is 600.
    const double q = downToMultiple(b / a, 1.0);
    return a * downToMultiple(q, niceMultiple(q));
}

double MaxValueStep(double b)
{
    if (b < 10.0)
        return 0.1;
    if (b < 100.0)
        return 1.0;
    if (b < 1000.0)
        return 10.0;
    if (b < 10000.0)
        return 100.0;
    if (b < 100000.0)
        return 1000.0;
    return 10000.0;
}

double ChartMaxValue(double b, bool HasSeries)
{
    if (!HasSeries)
        return 0.0;
    // A negative maximum counts as 0, and 0 stays 0 (step 0.1, q = 0). Example: b = 437 has step
    // 10 and q = 44, already a multiple of 2, so the maximum is 440.
    b = std::max(b, 0.0);
    return RoundUpNice(MaxValueStep(b), b);
}

double AxisIncrement(bool Logarithmic, double Max, double Min)
{
    if (Logarithmic)
        return LogAxisIncrement(Max, Min);
    const double d = Max - Min;
    double l = 10000.0;
    if (d <= 10.0)
        l = 0.1;
    else if (d <= 100.0)
        l = 1.0;
    else if (d <= 1000.0)
        l = 10.0;
    else if (d <= 10000.0)
        l = 100.0;
    else if (d <= 100000.0)
        l = 1000.0;
    const double m = d / l;
    // m equals 10 when d is exactly ten magnitudes, as for d = 1 with l = 0.1; d / 10 then splits
    // the range into ten ticks. Example: d = 440 has l = 10 and m = 44, giving an increment of 50.
    if (std::fabs(m - 10.0) <= kWholeTolerance * 10.0)
        return d / 10.0;
    if (m < 10.0)
        return l;
    if (m <= 30.0)
        return 2.0 * l;
    if (m <= 70.0)
        return 5.0 * l;
    return 10.0 * l;
}

double LogAxisIncrement(double Max, double Min)
{
    const double d = Max - Min;
    double l = 20000.0;
    if (d <= 1.0)
        l = 0.1;
    else if (d <= 10.0)
        l = 0.2;
    else if (d <= 100.0)
        l = 2.0;
    else if (d <= 1000.0)
        l = 20.0;
    else if (d <= 10000.0)
        l = 200.0;
    else if (d <= 100000.0)
        l = 2000.0;
    const double m = d / l;
    // Example: Max 1 000 and Min 10 give d = 990, l = 20, m = 49.5, so f = 6 and the increment is
    // 120.
    double f = 10.0;
    if (m <= 7.5)
        f = 1.0;
    else if (m <= 15.0)
        f = 2.0;
    else if (m <= 25.0)
        f = 3.0;
    else if (m <= 35.0)
        f = 4.0;
    else if (m <= 45.0)
        f = 5.0;
    else if (m <= 55.0)
        f = 6.0;
    else if (m <= 70.0)
        f = 8.0;
    return l * f;
}

double LogLowerEnd(double Max, double SmallestPositive)
{
    if (!(Max > 0.0) || !std::isfinite(Max))
        return 0.0;
    // Exponent of the power of ten at or above Max. The tolerance keeps Max = 1 000 at 3 even if
    // log10 lands a hair above it. Example: Max 440 gives 3.
    const double top = std::ceil(std::log10(Max) - kWholeTolerance);
    if (!(SmallestPositive > 0.0) || !std::isfinite(SmallestPositive))
        return std::pow(10.0, top - 2.0);
    const double low = std::floor(std::log10(SmallestPositive) + kWholeTolerance);
    // Example with top = 3: a smallest value of 3.2 gives 10^0 = 1; 0.001 gives −3, clamped to 0,
    // so also 1; 50 gives 10. Without a smallest value the end is 10^1 = 10.
    return std::pow(10.0, std::clamp(low, top - 3.0, top - 1.0));
}

std::vector<int> CutRun(int Last, const std::function<bool(int)>& Passes)
{
    std::vector<int> out;
    bool started = false;
    // Example for Last = 5 with tests F F T T F T: the run is 1, 2, 3, 4, and index 5 is never
    // tested. A run with no failing index goes on to Last.
    for (int i = 0; i <= Last; ++i) {
        const bool pass = Passes(i);
        if (!started) {
            if (!pass)
                continue;
            if (i > 0)
                out.push_back(i - 1);
            started = true;
            out.push_back(i);
            continue;
        }
        out.push_back(i);
        if (!pass)
            break;
    }
    return out;
}

long long NoiseLevelText(double Level)
{
    // 0 when fs::roundHalfEven yields no value.
    return fs::roundHalfEven(Level).value_or(0);
}

int NoiseMarkRadius(const std::vector<double>& Levels)
{
    // One level is enough to decide the radius for all marks. Example: 99.5 rounds to 100 and
    // gives 10; 99.4 rounds to 99 and keeps 8.
    for (double l : Levels)
        if (NoiseLevelText(l) > 99)
            return 10;
    return 8;
}

} // namespace chart
