// The run statistics the benchmarks print: median, percentile and elapsed milliseconds.
#include "BenchStats.h"

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

namespace bench {

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined into ms, for example 2 s + 500,000,000 ns = 2,500 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    // The index is p × n truncated and capped at n − 1: for n = 4, p = 0.5 gives 2 and p = 1 gives
    // 3.
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 0.5);
}

} // namespace bench
