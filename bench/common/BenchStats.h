#pragma once
// The figures the benchmarks print from their timed runs: the middle value and other ranks of the
// run times, the milliseconds of a running timer, and the process's processor time.

#include <vector>

class QElapsedTimer;

namespace bench {

/// Milliseconds since the timer started.
double msSince(const QElapsedTimer& t);

/// Processor time the process has used so far, all its threads, in ms.
double processorMs();

/// The value at rank p (0 to 1) of the sorted values: index p × count, at most the last; 0 when
/// there are none.
double percentile(std::vector<double> v, double p);

/// The middle value (for an even count the upper of the two middle ones); 0 when there are none.
double median(std::vector<double> v);

} // namespace bench
