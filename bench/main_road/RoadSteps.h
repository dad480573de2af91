#pragma once
// The steps of the main road. Each appends its timed result (or "not available yet") to steps.

#include "RoadTimer.h"

#include <QString>
#include <vector>

namespace road {

/// Generates the largest sample catalogue (5,000 fan types) into folder in a child process.
bool generateLargeSample(const QString& folder, QString* error);

/// Opening an Access catalogue file: the first open, which imports it, and an open from the cache.
void accessSteps(std::vector<StepResult>& steps);

/// The rest of the road on a generated sample catalogue: open, languages, tree, fan type,
/// variant, duties and the selection search.
void catalogueSteps(const QString& folder, std::vector<StepResult>& steps);

} // namespace road
