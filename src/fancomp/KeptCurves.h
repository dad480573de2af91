#pragma once
// The curves of a fan type as the catalogue holds them, kept by the selection search between
// searches of one catalogue: the static-pressure points of a type's normal curves, or the
// dimensionless characteristic of a type with an IEC motor. They do not depend on the settings
// (the flow and pressure units, fan count and density are applied when they are used), so one copy
// serves every later search of that catalogue: a type whose duty lies outside its curves is then
// known to give no hit without being loaded again.

#include <optional>
#include <utility>
#include <vector>

/// One curve of a fan type's normal curve set, in the set's order after loading (by parameter).
struct TKeptCurve {
    double density = 0.0; ///< the catalogue's reference density of the curve ("cDensity")
    /// "Volumenstrom" and "Stat_Druck" of its points in the catalogue's order ("Pos").
    std::vector<std::pair<double, double>> points;
};

/// The dimensionless characteristic of a type with an IEC motor, as its operating points are
/// computed on it (the speed range after the speed lines were checked against it).
struct TKeptCharacteristic {
    double impellerDiameter = 0.0; ///< mm
    double minSpeed = 0.0;         ///< 1/min
    double maxSpeed = 0.0;         ///< 1/min
    std::vector<std::pair<float, float>> pressure; ///< the points (phi, psi)
};

struct TKeptCurves {
    std::vector<TKeptCurve> curves;
    /// Set for a type with an IEC motor; curves is empty then.
    std::optional<TKeptCharacteristic> characteristic;
};

/// What kept curves tell of a duty without loading the fan type.
enum TKeptDutyAnswer {
    kdaUnknown,      ///< the settings leave doubt: load and check the type as usual
    kdaMissed,       ///< the duty's point is not reached: the type gives no hit
    kdaWithinCurves, ///< the duty lies within the curves: the type is to be checked whole
};
