// TVariante (clearing, copying, fan counts, selected fan article, drawing file names) and
// TVarianten (its items and the settings passed on to every variant); the loaders stand in
// VariantsLoad.cpp and VariantLoaders*.cpp.
#include "fancomp/KesvanVariants.h"

#include "base/WKADOCom.h"
#include "fancomp/KesvanNoise.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"

namespace {

// Gives the connection holder of the list's component, or nullptr when the list or its component
// is missing; both constructors use it so that variants and queries read through the component's
// holder.
TWKADOCom* holderOf(const TVarianten* list)
{
    return list && list->fParent ? list->fParent->MyADOCom() : nullptr;
}

} // namespace

// ---- TVariante ---------------------------------------------------------------------------------

TVariante::TVariante(TVarianten* Parent)
    : TVariante(holderOf(Parent))
{
    // The delegated constructor leaves fParent nullptr, so the list is set only here, after the
    // lists and curve have been built on the holder.
    fParent = Parent;
}

// Both accessory lists and the ErP curve are created and owned here, so Clear, Assign,
// Accessories() and Fans() dereference them without a null test.
TVariante::TVariante(TWKADOCom* ADOCom)
    : VarADO(ADOCom)
    , fAccessories(std::make_unique<TAccessoryList>(ADOCom))
    , fFans(std::make_unique<TAccessoryList>(ADOCom))
    , ErPCurve(std::make_unique<TKeCurve>())
{
}

TVariante::~TVariante() = default;

// Setting unloaded true makes the component's next selection of this variant read its fans,
// accessories and drawing texts again (unless only variants are loaded).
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
    fAccessories->ClearData();
    fFans->ClearData();
    ErPCurve->Clear(true, 0);
    AddFiles.ClearData();
    fSumPrice = fSumListPrice = 0.0;
    fCalculated = false;
    maxOrderCount = 0;
    CustomMotor = false;
}

void TVariante::Assign(const TVariante& Source)
{
    // Without this test, the Clear below would empty the source before anything is copied from it.
    if (&Source == this)
        return;
    // Clearing first gives the fields not copied (FanWeight, DrawDatas, CustomMotor) their reset
    // values and leaves unloaded true.
    Clear();
    Position = Source.Position;
    FanCount = Source.FanCount;
    ArtNr = Source.ArtNr;
    KdArtNr = Source.KdArtNr;
    Preis = Source.Preis;
    LangID = Source.LangID;
    Bezeichnung = Source.Bezeichnung;
    DrawingFile = Source.DrawingFile;
    StepFile = Source.StepFile;
    DXFFile = Source.DXFFile;
    IFCFile = Source.IFCFile;
    IFC_ID = Source.IFC_ID;
    CatPicture = Source.CatPicture;
    SchaltBild = Source.SchaltBild;
    AText = Source.AText;
    FestSpgTyp = Source.FestSpgTyp;
    FanWeightDB = Source.FanWeightDB;
    ApproWeight = Source.ApproWeight;
    AccBasic = Source.AccBasic;
    AccAdd = Source.AccAdd;
    VentID = Source.VentID;
    MotInArtNo = Source.MotInArtNo;
    Laenge = Source.Laenge;
    Breite = Source.Breite;
    Hoehe = Source.Hoehe;
    maxOrderCount = Source.maxOrderCount;
    TLSType = Source.TLSType;
    fMotordaten = Source.fMotordaten;
    fNenndaten = Source.fNenndaten;
    fND_DB = Source.fND_DB;
    fAccessories->Assign(*Source.fAccessories);
    fFans->Assign(*Source.fFans);
    ErPCurve->Assign(Source.ErPCurve.get(), false);
    AddFiles.Assign(Source.AddFiles);
    CopyTLSData(Source.TLSDaten, TLSDaten);
}

// Starts from fND_DB on every call, so repeated calls do not compound. Example: FanCount 3,
// FanWeightDB 12 kg, motor weight 8 kg gives FanWeight 3 × 12 + 3 × 8 = 60 kg; a P1 of 0.5 kW per
// fan becomes 1.5 kW.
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
    // The arrangement changed, so the price sums must be computed again.
    fCalculated = false;
}

bool TVariante::HaveCustomArticle() const
{
    for (int i = 0; i < fAccessories->Count(); ++i) {
        const TArtType t = fAccessories->GetItem(i)->ArtType;
        if (t == atCAcc || t == atSAcc)
            return true;
    }
    return false;
}

int TVariante::AccessorieCount() const
{
    int n = 0;
    for (int i = 0; i < fAccessories->Count(); ++i)
        if (fAccessories->GetItem(i)->Anzahl() > 0.0)
            ++n;
    return n;
}

// With several fan articles counted above 0, only the first in list order is returned.
TAccessory* TVariante::SelFan() const
{
    for (int i = 0; i < fFans->Count(); ++i)
        if (fFans->GetItem(i)->Anzahl() > 0.0)
            return fFans->GetItem(i);
    return nullptr;
}

QString TVariante::DrawingFileName() const
{
    // An empty DrawingFile gives an empty name rather than the bare folder.
    return DrawingFile.isEmpty() ? QString() : DrawingPath + DrawingFile;
}

QString TVariante::WDFileName() const
{
    return SchaltBild.isEmpty() ? QString() : WDPath + SchaltBild;
}

void TVariante::SetSpecialFans()
{
    // Every earlier fan article is dropped; the variant's own article becomes the only one.
    fFans->ClearData();
    TAccessory* fan = fFans->AddItem();
    fan->ArtType = atFan;
    fan->SetAnzahl(FanCount);
    fan->Standard = true;
    fan->ArtNo = ArtNr;
    fan->SetMyPrice(Preis);
    fan->LangID = Bezeichnung;
}

// ---- TVarianten: housekeeping --------------------------------------------------------------------

TVarianten::TVarianten(TKesvan* Parent)
    : fParent(Parent)
    , VarQuery(std::make_unique<TWKADOQuery>())
    , ADOTemp(std::make_unique<TWKADOQuery>())
{
    // The body runs after fParent and both queries are initialised, so holderOf sees the component
    // and the queries exist to be bound.
    bindQueries(holderOf(this));
}

TVarianten::~TVarianten() = default;

void TVarianten::bindQueries(TWKADOCom* ADOCom)
{
    // The list's queries have no holder: a failing statement reads as an empty result.
    if (!ADOCom)
        return;
    // A query is given the holder's connection only when it differs, so an already bound query is
    // left alone.
    if (VarQuery->connection() != ADOCom->ADOConnection())
        VarQuery->setConnection(ADOCom->ADOConnection());
    if (ADOTemp->connection() != ADOCom->ADOConnection())
        ADOTemp->setConnection(ADOCom->ADOConnection());
}

TVariante* TVarianten::AddItem()
{
    auto v = std::make_unique<TVariante>(this);
    // New variants take the list's current paths, so they match what SetDrawingPath and SetWDPath
    // gave the existing ones.
    v->DrawingPath = fDrawingPath;
    v->WDPath = fWDPath;
    TVariante* added = Append(std::move(v));
    Index = Count() - 1;
    return added;
}

void TVarianten::Insert(int i, std::unique_ptr<TVariante> Objekt)
{
    TOwningCursorList<TVariante>::Insert(i, std::move(Objekt));
    // Reached only when the base Insert succeeds, so a failing insert leaves the cursor where it
    // was.
    Index = i;
}

void TVarianten::Assign(const TVarianten& Source)
{
    if (&Source == this)
        return;
    fDiscount = Source.fDiscount;
    // Appends to what the list holds: a list of 2 variants assigned from one of 3 ends with 5.
    for (int i = 0; i < Source.Count(); ++i)
        AddItem()->Assign(*Source.GetItem(i));
}

void TVarianten::SetFanCount(int n)
{
    // No early return on an unchanged n: every variant's nominal data and weight are recomputed
    // each time.
    for (int i = 0; i < Count(); ++i) {
        TVariante* v = GetItem(i);
        v->FanCount = n;
        v->CalcFanCountData();
    }
}

void TVarianten::SetDiscount(double x)
{
    // An unchanged discount skips the loop, so the lists' prices and the price-sum flags stay as
    // they are.
    if (fs::exactlyEqual(x, fDiscount))
        return;
    fDiscount = x;
    for (int i = 0; i < Count(); ++i) {
        TVariante* v = GetItem(i);
        v->Fans().SetDiscount(x);
        v->Accessories().SetDiscount(x);
        v->fCalculated = false;
    }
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

void TVarianten::SetTLSDistance(double Value)
{
    // Each NoiseAtX is recomputed from the step's catalogue Noise, not from the previous NoiseAtX,
    // so calling again with a new distance does not accumulate.
    for (TVariante* v = First(); v; v = Next()) {
        TTLSData& tls = v->TLSDaten;
        tls.MyDistance = Value;
        // A catalogue distance of 0 or less leaves the values as they are.
        for (TTLSStep& step : tls.TSteps)
            step.NoiseAtX = SoundPressureAtDistance(Value, tls.NoiseDistance, step.Noise);
    }
}

TVariante* TVarianten::GetCMVariante() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->CustomMotor)
            return GetItem(i);
    return nullptr;
}

// The index is ignored; the call reads nothing.
void TVarianten::LoadFromDB(int myVarIndex)
{
    Q_UNUSED(myVarIndex);
}
