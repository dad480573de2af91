// Hits of the selection search's second step.
#include "fancomp/FanSearchChecked.h"

namespace {

/// The ErP state of a hit without data: requirements not met.
constexpr int kErPStateCleared = 2;

} // namespace

// The three points are created before the body runs, which ClearFan needs because it dereferences
// them; a new hit then starts in exactly the state ClearFan gives.
TCheckedFan::TCheckedFan()
    : OPDaten(std::make_unique<TOperatingPoint>(true))
    , SOPDaten(std::make_unique<TOperatingPoint>(true))
    , rOPDaten(std::make_unique<TOperatingPoint>(true))
{
    ClearFan();
}

void TCheckedFan::ClearFan()
{
    ArtNr.clear();
    VarIndex = -1;
    Result = popNotReached;
    Series.clear();
    MainCat = SubCat = SeriesID = MotorID = 0;
    for (QString* s : { &CatPic, &FanType, &Caption, &LangID, &DrawingFile, &FanTitle, &Frequency, &Motortyp, &Phase,
             &Voltage, &ShortDes, &AccBasic, &AccAdd, &VentList })
        s->clear();
    // The named constant keeps the cleared ErP state at 2, the same value the field gets as its
    // default in the class.
    ERPState = kErPStateCleared;
    EffGrade = 0;
    ExFan = Archived = false;
    Height = Width = Length = 0.0;
    // The points, motor and nominal data are cleared in place, not replaced, so pointers taken to
    // OPDaten, SOPDaten or rOPDaten stay valid across ClearFan and Assign.
    OPDaten->ClearData(true);
    SOPDaten->ClearData(true);
    rOPDaten->ClearData(true);
    MotData.Clear();
    NominalData.Clear();
    FanPrice = RTPrice = 0.0;
    Section = 0.0;
    maxOrderCount = 0;
}

void TCheckedFan::Assign(const TCheckedFan& Source)
{
    ArtNr = Source.ArtNr;
    Result = Source.Result;
    Series = Source.Series;
    MainCat = Source.MainCat;
    SubCat = Source.SubCat;
    SeriesID = Source.SeriesID;
    MotorID = Source.MotorID;
    CatPic = Source.CatPic;
    FanType = Source.FanType;
    Caption = Source.Caption;
    LangID = Source.LangID;
    DrawingFile = Source.DrawingFile;
    FanTitle = Source.FanTitle;
    Frequency = Source.Frequency;
    Motortyp = Source.Motortyp;
    Phase = Source.Phase;
    Voltage = Source.Voltage;
    ERPState = Source.ERPState;
    EffGrade = Source.EffGrade;
    ExFan = Source.ExFan;
    Archived = Source.Archived;
    Height = Source.Height;
    Width = Source.Width;
    Length = Source.Length;
    // Source's points are copied into the target's own objects, so two hits never share a point;
    // all three pointers of both hits must be set.
    OPDaten->Assign(*Source.OPDaten);
    SOPDaten->Assign(*Source.SOPDaten);
    rOPDaten->Assign(*Source.rOPDaten);
    ShortDes = Source.ShortDes;
    MotData.Assign(Source.MotData);
    NominalData.Assign(Source.NominalData);
    FanPrice = Source.FanPrice;
    RTPrice = Source.RTPrice;
    Section = Source.Section;
    AccBasic = Source.AccBasic;
    AccAdd = Source.AccAdd;
    VentList = Source.VentList;
    maxOrderCount = Source.maxOrderCount;
}

TCheckedFan* TCheckedFans::AddItem()
{
    return Append(std::make_unique<TCheckedFan>());
}

void TCheckedFans::Assign(const TCheckedFans& Source)
{
    // Each copy starts as a cleared hit from AddItem and Assign leaves VarIndex alone, so every
    // hit of the result has VarIndex -1, whatever Source's hits held.
    ClearData();
    for (int i = 0; i < Source.Count(); ++i)
        AddItem()->Assign(*Source.GetItem(i));
}
