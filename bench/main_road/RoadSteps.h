#pragma once
// The steps of the main road. Each appends its timed result (or "not available yet") to steps.

#include "RoadTimer.h"
#include "common/BenchCatalogue.h"

#include <QString>
#include <vector>

namespace road {

/// Generates the largest sample catalogue (5,000 fan types) into folder in a child process.
bool generateLargeSample(const QString& folder, QString* error);

/// Opening an Access catalogue file: the first open, which imports it, and an open from the cache,
/// and what the rest of the road can do on that file.
void accessSteps(std::vector<StepResult>& steps);

using bench::SampleConnection;

/// The key of one fan type: type name, mains frequency text and motor maker key.
struct FanTypeKey {
    QString vTyp;
    QString frequency;
    int motorID = 0;
};

/// The road on one fan type: loading it, the first selection of its first variant, and 100 duties
/// spread over its curve range.
void fanTypeSteps(const SampleConnection& c, const FanTypeKey& fan, std::vector<StepResult>& steps);

/// One duty on a fan type of every kind the sample catalogue holds (EC, AC, IEC with
/// dimensionless data, belt drive, air curtain, fan grids), each timed as the first duty after
/// the load.
void curveKindSteps(const SampleConnection& c, std::vector<StepResult>& steps);

/// The fan selection search for one duty over the whole catalogue: the search over the type
/// tables, then every found fan type loaded and its variants computed at the duty.
void searchStep(const SampleConnection& c, std::vector<StepResult>& steps);

/// The rest of the road on a generated sample catalogue: open, languages, tree, fan type,
/// variant, duties and the selection search.
void catalogueSteps(const QString& folder, std::vector<StepResult>& steps);

} // namespace road
