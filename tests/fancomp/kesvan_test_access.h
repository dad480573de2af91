#pragma once
// Test access to the component's fan-type state, which only the catalogue loaders write, and a
// component that counts its curve reloads.

#include "fancomp/Kesvan_Comp.h"

struct TKesvanTestAccess {
    static TNominalData& nominal(TKesvan& k) { return k.gNominalData; }
    static QString& motorTyp(TKesvan& k) { return k.fMotorTyp; }
    static double& ventiAustritt(TKesvan& k) { return k.fVentiAustritt; }
    static bool& dataLoaded(TKesvan& k) { return k.fDataLoaded; }
    static QString& serieName(TKesvan& k) { return k.fSerieName; }
    static QString& mainLWA(TKesvan& k) { return k.fMainLWA; }
    static QString& vTyp(TKesvan& k) { return k.fvTyp; }
    static int& mainCat(TKesvan& k) { return k.fMainCat; }
    static bool& riementrieb(TKesvan& k) { return k.fRiementrieb; }
    static bool& silent(TKesvan& k) { return k.fNotification_Silent; }
    static bool& showLF(TKesvan& k) { return k.fShowLineField; }
    static TNCCValues& nccValues(TKesvan& k) { return k.fNCCValues; }
    static TNCCType& nccType(TKesvan& k) { return k.fNCCType; }
    static TSoundData& soundAW(TKesvan& k) { return k.fSoundAW; }
    static int& motorIDField(TKesvan& k) { return k.fMotorID; }
    static TCurveType& curveType(TKesvan& k) { return k.fCurveType; }
    static QString& frequenz(TKesvan& k) { return k.fFrequenz; }
    static int& subCat(TKesvan& k) { return k.fSubCat; }
    static int& serieID(TKesvan& k) { return k.fSerieID; }
    static QString& whereStr(TKesvan& k) { return k.SF_WhereStr; }
    static void readSearchEntry(const TKesvan& k, TWKADOQuery& q, TFanListItem& fan) { k.ReadSearchEntry(q, fan); }
};

/// A component that counts how often a setting asks for the curves to be reloaded.
class SpyKesvan : public TKesvan {
public:
    int reloads = 0;
    void RecalcLineData() override
    {
        ++reloads;
        TKesvan::RecalcLineData();
    }
};

/// Appends a variant with the given fan count and one-fan nominal data to k's variant list.
inline TVariante* addVariant(TKesvan& k, int fanCount, const TNominalData& oneFan = TNominalData())
{
    TVariante* v = k.fVarianten->AddItem();
    v->FanCount = fanCount;
    v->fND_DB = oneFan;
    v->CalcFanCountData();
    return v;
}
