#pragma once
// The whole selection search for one duty: the fan types the search filter finds (SearchFans on
// the caller's component), then every variant of every found type computed at the duty
// (LoadData and CheckFans per type). The types are independent of each other, so they are checked
// on a pool of threads, each with a component and a catalogue connection of its own; the hits are
// merged in the order of the found types, so the result does not depend on the number of threads.

#include "fancomp/FanSearchChecked.h"

#include <QString>

#include <cstddef>
#include <memory>

class TKesvan;

struct TSelectionDuty {
    double vol = 0.0; ///< flow of the whole arrangement, in the component's flow unit
    double dp = 0.0;  ///< pressure, in the component's pressure unit
    bool CheckSize = false; ///< lay fan grids out in the free wall space (SearchFans)
    double dpdyn_Fact = 0.0; ///< factor of the dynamic pressure added to dp (CheckFans)
    bool WithMLose = false;  ///< add the installation losses of a fan grid (CheckFans)
};

/// A pool of threads for the selection search that is kept between searches: every thread keeps
/// its component and its open catalogue connection, so a search after the first one pays neither
/// for opening the catalogue nor for new threads. A thread opens its connection anew when the
/// catalogue's connection settings or the catalogue file (its identity, size or modification time)
/// changed since its last search. The pool also keeps the curves of the checked fan types
/// (TKeptCurves) for the same catalogue: a later search loads a type only when its duty can be
/// reached on them, and the rows its threads read (fs::db::ResultMemo, up to 512 MiB): a type
/// checked in an earlier search is loaded from them instead of the catalogue. The caller's
/// connection keeps the search statement's rows there as well during a search, so that a later
/// search of another duty does not run the statement again. Run is called from one thread at a
/// time.
class TSelectionPool {
public:
    /// Threads <= 0 takes one thread per core.
    explicit TSelectionPool(int Threads = 0);
    ~TSelectionPool();
    TSelectionPool(const TSelectionPool&) = delete;
    TSelectionPool& operator=(const TSelectionPool&) = delete;

    int Threads() const;
    /// As RunSelectionSearch on this pool's threads.
    bool Run(TKesvan& Master, const TSelectionDuty& Duty, TCheckedFans& Hits, QString* Error);
    /// Number of catalogue connections the pool's threads opened since the pool was made.
    int ConnectionsOpened() const;
    /// Memory the catalogue rows kept for later searches take, in bytes.
    std::size_t KeptRowBytes() const;

private:
    friend bool RunSelectionSearch(TKesvan&, const TSelectionDuty&, int, TCheckedFans&, QString*);
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

/// Runs the selection search for Duty with the settings of Master (units, factors, density,
/// search filter, release code, tolerances, motor selection, currency, excluded categories).
/// Master.SearchResult receives the found fan types (as SearchFans leaves it; empty when the
/// search statement fails); the threads check the first found types while the statement still
/// finds others. Hits is emptied and receives the hits of every found type in the order of
/// Master.SearchResult, within one type in variant order, exactly as CheckFans on one component
/// would give them.
/// Threads <= 0 takes one thread per core. A pool is made for this search only; a caller that
/// searches repeatedly keeps a TSelectionPool instead. Master's loaded fan type and CheckedFans stay as they
/// were. Returns false with Error set when SearchFans fails or a catalogue statement of a check
/// fails (Hits is then empty).
bool RunSelectionSearch(TKesvan& Master, const TSelectionDuty& Duty, int Threads, TCheckedFans& Hits, QString* Error);

/// The hits as text, one line per hit: the type, variant and every value of the hit with floating
/// numbers written exactly (hexadecimal), and the points' curves point by point. Two searches gave
/// the same hits bit for bit when their texts are equal.
QString SelectionHitsText(const TCheckedFans& Hits);
