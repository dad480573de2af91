// The component's fan-grid raster counts and custom fan-grid entries.
#include "fancomp/Kesvan_Comp.h"

int TKesvan::RHoriCount() const
{
    return RasterHoriCount(fRaster);
}

int TKesvan::RVertCount() const
{
    return RasterVertCount(fRaster);
}

void TKesvan::AddCustFG(int BG, int Hori, int Vert, bool CheckMech)
{
    CustFanGrids.Add(BG, Hori, Vert, CheckMech);
}

void TKesvan::ClearCustFG()
{
    CustFanGrids.Clear();
}
