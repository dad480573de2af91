#pragma once
// Measured noise points of a characteristic curve.

#include "curves/ObjectList.h"

class TNoiseData {
public:
    bool fVisible = false; ///< the point is shown
    double AnlParaM = 0.0; ///< system parabola of the measurement
    double vol = 0.0;      ///< flow
    double dp = 0.0;       ///< pressure
    double n = 0.0;        ///< speed
    double Noise = 0.0;    ///< sound power

    /// Copies all six values.
    void Assign(const TNoiseData& Source) { *this = Source; }
};

class TNoiseList : public TOwningCursorList<TNoiseData> {
public:
    /// Creates a noise point (all zero, not visible), appends and returns it.
    TNoiseData* AddItem() { return Append(std::make_unique<TNoiseData>()); }
    /// The list becomes a copy of Source's points (its own points are freed first).
    void Assign(const TNoiseList& Source)
    {
        if (&Source == this)
            return;
        ClearData();
        for (int i = 0; i < Source.Count(); ++i)
            if (const TNoiseData* p = Source.GetItem(i))
                AddItem()->Assign(*p);
    }
};
