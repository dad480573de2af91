#pragma once
// The whole selection search for one duty: the fan types the search filter finds (SearchFans on
// the caller's component), then every variant of every found type computed at the duty
// (LoadData and CheckFans per type). The types are independent of each other, so they are checked
// on a pool of threads, each with a component and a catalogue connection of its own; the hits are
// merged in the order of the found types, so the result does not depend on the number of threads.

#include "fancomp/FanSearchChecked.h"

#include <QString>

class TKesvan;

struct TSelectionDuty {
    double vol = 0.0; ///< flow of the whole arrangement, in the component's flow unit
    double dp = 0.0;  ///< pressure, in the component's pressure unit
    bool CheckSize = false; ///< lay fan grids out in the free wall space (SearchFans)
    double dpdyn_Fact = 0.0; ///< factor of the dynamic pressure added to dp (CheckFans)
    bool WithMLose = false;  ///< add the installation losses of a fan grid (CheckFans)
};

/// Runs the selection search for Duty with the settings of Master (units, factors, density,
/// search filter, release code, tolerances, motor selection, currency, excluded categories).
/// Master.SearchResult receives the found fan types (as SearchFans leaves it); Hits is emptied and
/// receives the hits of every found type in the order of Master.SearchResult, within one type in
/// variant order, exactly as CheckFans on one component would give them.
/// Threads <= 0 takes one thread per core. Master's loaded fan type and CheckedFans stay as they
/// were. Returns false with Error set when SearchFans fails or a catalogue statement of a check
/// fails (Hits is then empty).
bool RunSelectionSearch(TKesvan& Master, const TSelectionDuty& Duty, int Threads, TCheckedFans& Hits, QString* Error);

/// The hits as text, one line per hit: the type, variant and every value of the hit with floating
/// numbers written exactly (hexadecimal), and the points' curves point by point. Two searches gave
/// the same hits bit for bit when their texts are equal.
QString SelectionHitsText(const TCheckedFans& Hits);
