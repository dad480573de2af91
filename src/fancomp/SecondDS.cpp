// TSecondDS: construction of the record with its owned data.
#include "fancomp/SecondDS.h"

TSecondDS::TSecondDS()
    : DLDaten(std::make_unique<TDLData>())
    , NomCurves(std::make_unique<TKeCurves>())
    , FixCurves(std::make_unique<TKeCurves>())
{
}

TSecondDS::~TSecondDS() = default;

