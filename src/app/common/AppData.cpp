// TAppData's life cycle (its catalogue tree is destroyed with it).
#include "AppData.h"

#include "fancomp/ListOfFans.h"

TAppData::TAppData() = default;
TAppData::~TAppData() = default;
