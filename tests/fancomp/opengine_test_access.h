#pragma once
// Test access to the state the operating-point engine reads that only the fan-type loaders write:
// the keys of the fan type, its motor type and outlet area, and the current curve set.

#include "fancomp/Kesvan_Comp.h"

struct TOPEngineTestAccess {
    static QString& defAreaKey(TKesvan& k) { return k.fDefAreaKey; }
    /// Reads the areas of Key with the one statement over heads and points together.
    static void loadJoinedAreas(TKesvan& k, TDefAreas& Areas, const QString& Key)
    {
        Areas.ClearData();
        k.LoadJoinedDefinedAreas(Areas, Key);
    }
    static QString& lineKey(TKesvan& k) { return k.fLineKey; }
    static QString& noiseKey(TKesvan& k) { return k.fNoiseKey; }
    static QString& motorTyp(TKesvan& k) { return k.fMotorTyp; }
    static double& outletArea(TKesvan& k) { return k.fVentiAustritt; }
    static double& logFact(TKesvan& k) { return k.fLOGFact; }
    /// Makes the curve set of type t the current set (as the curve-type setter would).
    static void useCurveSet(TKesvan& k, TCurveType t)
    {
        k.fCurveType = t;
        k.Curves = t == ctNormal ? k.fLineField.get() : t == ctFixedVoltage ? k.fFixedLF.get() : k.fInfoLF.get();
    }
};
