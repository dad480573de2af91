#include "fancomp/KesvanVariants.h"

#include "platform/core/Tolerance.h"

TVariante::TVariante(TVarianten* Parent)
    : fParent(Parent)
    , ErPCurve(std::make_unique<TKeCurve>())
{
}

void TVariante::Clear()
{
    unloaded = true;
    Position = -1;
    FanCount = 1;
    ArtNr.clear();
    KdArtNr.clear();
    Preis = 0.0;
    LangID.clear();
    Bezeichnung.clear();
    DrawingFile.clear();
    StepFile.clear();
    DXFFile.clear();
    IFCFile.clear();
    IFC_ID.clear();
    CatPicture.clear();
    SchaltBild.clear();
    AText.clear();
    FestSpgTyp = 0;
    ApproWeight = false;
    FanWeight = 0.0;
    AccBasic.clear();
    AccAdd.clear();
    VentID.clear();
    MotInArtNo = false;
    Laenge = Breite = Hoehe = 0.0;
    TLSType.clear();
    TLSDaten = TTLSData();
    DrawDatas.Clear();
    fMotordaten.Clear();
    fNenndaten.Clear();
    fND_DB.Clear();
    ErPCurve->Clear(true, 0);
    fSumPrice = fSumListPrice = 0.0;
    fCalculated = false;
    maxOrderCount = 0;
    CustomMotor = false;
}

void TVariante::CalcFanCountData()
{
    fNenndaten = fND_DB;
    const double n = FanCount;
    FanWeight = n * FanWeightDB + n * fMotordaten.Gewicht;
    fNenndaten.I1 *= n;
    fNenndaten.I2 *= n;
    fNenndaten.P1 *= n;
    fNenndaten.P2 *= n;
    fNenndaten.KFactor *= n;
    fCalculated = false;
}

TVarianten::TVarianten(TKesvan* Parent)
    : fParent(Parent)
{
}

TVariante* TVarianten::AddItem()
{
    auto v = std::make_unique<TVariante>(this);
    v->DrawingPath = fDrawingPath;
    v->WDPath = fWDPath;
    TVariante* added = Append(std::move(v));
    Index = Count() - 1;
    return added;
}

void TVarianten::SetFanCount(int n)
{
    for (int i = 0; i < Count(); ++i) {
        TVariante* v = GetItem(i);
        v->FanCount = n;
        v->CalcFanCountData();
    }
}

void TVarianten::SetDiscount(double x)
{
    if (fs::exactlyEqual(x, fDiscount))
        return;
    fDiscount = x;
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->fCalculated = false;
}

void TVarianten::SetDrawingPath(const QString& s)
{
    fDrawingPath = s;
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->DrawingPath = s;
}

void TVarianten::SetWDPath(const QString& s)
{
    fWDPath = s;
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->WDPath = s;
}
