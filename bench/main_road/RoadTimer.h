#pragma once
// A step of the main road timed over repeated runs: the median and the range of the runs, the goal
// beside it, and whether the step could run at all. Printed as one table by printRoadTable.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace road {

enum class StepState { Measured, NotAvailable, Failed };

struct StepResult {
    std::string name;
    std::string goalText;                     ///< "under 100 ms", or "-" when the step has no goal
    std::optional<double> goalSeconds;        ///< the goal as a limit; empty when it has none
    StepState state = StepState::NotAvailable;
    std::string note;                         ///< why the step did not run, or what one run is
    std::vector<double> runSeconds;           ///< wall time of every timed run
    std::vector<double> cpuSeconds;           ///< CPU time of every run (this process and its children)
    double perRunDivisor = 1.0;               ///< a run of several operations reports per operation

    double median() const;
    double minimum() const;
    double maximum() const;
    double cpuMedian() const;
    /// Measured and the wall-time median within the goal (a step without a goal passes when it ran).
    bool meetsGoal() const;
    /// Measured and the CPU-time median within the goal: what one free core would take when the
    /// machine is busy with other work.
    bool meetsGoalOnCpu() const;
};

/// Runs body runs times and records each run's wall and CPU time; body returns an empty text on success
/// or the error, which stops the step (state Failed, the error as its note). before runs untimed
/// ahead of each run (clearing a cache, for example).
void timeRuns(StepResult& step, int runs, const std::function<std::string()>& body,
              const std::function<void()>& before = {});

/// A step whose code the program does not have yet: printed as "not available yet", never timed.
StepResult notAvailable(std::string name, std::string goalText, std::optional<double> goalSeconds,
                        std::string why);

/// Time text with a unit that fits: "83.2 µs", "4.10 ms", "1.21 s".
std::string formatSeconds(double seconds);

/// One table: step, median wall time, median CPU time, range and runs, goal, verdict.
void printRoadTable(const std::vector<StepResult>& steps);

} // namespace road
