// Timing a road step over repeated runs (wall and CPU time), its median, range and goal, and
// printing the table of all steps.
#include "RoadTimer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sys/resource.h>

namespace road {

namespace {

// Divides each run's time by perRunDivisor and sorts the result ascending, so median, minimum and
// maximum can read fixed positions; with a divisor of 100 duties, a 5 ms run becomes 50 us per
// duty.
std::vector<double> perOperation(const StepResult& s, const std::vector<double>& seconds)
{
    std::vector<double> v = seconds;
    for (double& x : v)
        x /= s.perRunDivisor;
    std::sort(v.begin(), v.end());
    return v;
}

// Expects a sorted list and gives 0 for an empty one; with 4 values 1, 2, 3, 4 the two middle ones
// give 2.5, with 3 values the middle one is taken.
double medianOf(const std::vector<double>& v)
{
    if (v.empty())
        return 0.0;
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

/// CPU time used so far by this process and by its children that have ended.
double cpuSecondsNow()
{
    double total = 0.0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        // User and system time are summed, with the whole seconds and the microseconds added
        // separately; the children's share covers only children that have already ended and been
        // waited for.
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
    return total;
}

} // namespace

double StepResult::median() const
{
    return medianOf(perOperation(*this, runSeconds));
}

double StepResult::cpuMedian() const
{
    return medianOf(perOperation(*this, cpuSeconds));
}

double StepResult::minimum() const
{
    const std::vector<double> v = perOperation(*this, runSeconds);
    return v.empty() ? 0.0 : v.front();
}

double StepResult::maximum() const
{
    const std::vector<double> v = perOperation(*this, runSeconds);
    return v.empty() ? 0.0 : v.back();
}

bool StepResult::meetsGoal() const
{
    // A step without a goal counts as meeting it; a failed or not-available step never does.
    return state == StepState::Measured && (!goalSeconds || median() < *goalSeconds);
}

bool StepResult::meetsGoalOnCpu() const
{
    return state == StepState::Measured && (!goalSeconds || cpuMedian() < *goalSeconds);
}

void timeRuns(StepResult& step, int runs, const std::function<std::string()>& body,
              const std::function<void()>& before)
{
    using Clock = std::chrono::steady_clock;
    // Marked measured up front, so the state stays measured only when every run returns an empty
    // text.
    step.state = StepState::Measured;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        // The CPU reading is taken outside the wall-clock span on both sides, so the CPU span
        // encloses the timed body; the before action falls outside both.
        const double cpuStart = cpuSecondsNow();
        const Clock::time_point start = Clock::now();
        std::string error;
        try {
            error = body();
        } catch (const std::exception& e) {
            error = std::string("exception: ") + e.what();
        }
        const Clock::time_point end = Clock::now();
        const double cpuEnd = cpuSecondsNow();
        // The first run that fails or throws stops the loop, puts its text in the note,
        // overwriting any earlier note, and discards the times of the runs that passed.
        if (!error.empty()) {
            step.state = StepState::Failed;
            step.note = error;
            step.runSeconds.clear();
            step.cpuSeconds.clear();
            return;
        }
        step.runSeconds.push_back(std::chrono::duration<double>(end - start).count());
        step.cpuSeconds.push_back(cpuEnd - cpuStart);
    }
}

StepResult notAvailable(std::string name, std::string goalText, std::optional<double> goalSeconds,
                        std::string why)
{
    StepResult s;
    s.name = std::move(name);
    s.goalText = std::move(goalText);
    s.goalSeconds = goalSeconds;
    s.state = StepState::NotAvailable;
    s.note = std::move(why);
    return s;
}

std::string formatSeconds(double seconds)
{
    char text[32];
    // Three ranges: 0.00005 s prints as "50.0 us", 0.0123 s as "12.30 ms", 2 s as "2.00 s".
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    else if (seconds < 1.0)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

void printRoadTable(const std::vector<StepResult>& steps)
{
    std::printf("%-62s %-11s %-11s %-25s %-18s %s\n", "step", "median", "CPU median", "range (runs)", "goal",
                "verdict");
    for (const StepResult& s : steps) {
        if (s.state != StepState::Measured) {
            // The state word fills the width of the median and CPU columns (11 + 1 + 11), and the
            // reason takes the verdict column.
            std::printf("%-62s %-23s %-25s %-18s %s\n", s.name.c_str(),
                        s.state == StepState::NotAvailable ? "not available yet" : "FAILED", "",
                        s.goalText.c_str(), s.note.c_str());
            continue;
        }
        const std::string range = formatSeconds(s.minimum()) + "-" + formatSeconds(s.maximum()) + " (" +
            std::to_string(s.runSeconds.size()) + ")";
        // Wall time is judged first; if only the CPU median is under the goal, the time lost went
        // to something else on the machine.
        const char* verdict = !s.goalSeconds ? ""
            : s.meetsGoal()                  ? "meets goal"
            : s.meetsGoalOnCpu()             ? "meets goal on CPU time (machine busy)"
                                             : "MISSES GOAL";
        std::printf("%-62s %-11s %-11s %-25s %-18s %s%s%s\n", s.name.c_str(), formatSeconds(s.median()).c_str(),
                    formatSeconds(s.cpuMedian()).c_str(), range.c_str(), s.goalText.c_str(), verdict,
                    s.note.empty() ? "" : "  ", s.note.c_str());
    }
}

} // namespace road
