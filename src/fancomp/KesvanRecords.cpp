// Clear and Assign of the catalogue records, the motor-data comparison, the copy and clear helpers
// of the sound, air-curtain and noise-value data, and the motor's highest frequency.
#include "fancomp/KesvanRecords.h"

#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"

#include <cmath>

namespace {

/// Numbers compare by value; a NaN on either side is a difference.
bool differs(double a, double b)
{
    // NaN compares unequal even to itself, so a motor holding NaN in any number counts as
    // different even from an exact copy of itself.
    return !fs::exactlyEqual(a, b);
}

} // namespace

bool TMotorDaten::Different(const TMotorDaten& S) const
{
    // Texts with ==: QString compares exactly, letter case included.
    const bool texts = Baugroesse != S.Baugroesse || ArtNr != S.ArtNr || Polzahl != S.Polzahl || U != S.U
        || Bauform != S.Bauform || Hersteller != S.Hersteller || ISOKlasse != S.ISOKlasse || IP != S.IP
        || MotSchutz != S.MotSchutz || EffKlasse != S.EffKlasse || HtID != S.HtID || Zeichnungs_ID != S.Zeichnungs_ID
        || ShortCut != S.ShortCut || PicID != S.PicID || PDFFile != S.PDFFile || AText != S.AText || KBText != S.KBText;
    // ID and DBID count here, so two otherwise equal motors read from different rows still differ.
    const bool flags = ExMot != S.ExMot || Rabattfaehig != S.Rabattfaehig || CalcEta != S.CalcEta || ID != S.ID
        || PwrSystem != S.PwrSystem || DBID != S.DBID;
    const bool numbers = differs(f, S.f) || differs(PAusl, S.PAusl) || differs(eta, S.eta) || differs(PNenn, S.PNenn)
        || differs(INenn, S.INenn) || differs(NNenn, S.NNenn) || differs(maxN, S.maxN) || differs(maxF, S.maxF)
        || differs(SF, S.SF) || differs(Gewicht, S.Gewicht) || differs(DWelle, S.DWelle) || differs(etaRT, S.etaRT)
        || differs(HK_Preis, S.HK_Preis) || differs(max_Rabatt, S.max_Rabatt) || differs(factA, S.factA)
        || differs(factB, S.factB) || differs(factC, S.factC) || differs(factD, S.factD) || differs(factE, S.factE)
        || differs(Width, S.Width) || differs(Height, S.Height) || differs(Depth, S.Depth);
    return texts || flags || numbers;
}

void TSoundData::ClearData()
{
    ClearOctaves(OctIN);
    ClearOctaves(OctOUT);
    ClearOctaves(OctCAS);
    NoiseData.clear();
    MainType.clear();
    Info.clear();
    // Zero is also the member default, so a cleared record matches a new one in every field.
    LOGFact = 0.0;
}

void TSoundData::Assign(const TSoundData& Source)
{
    // ClearData runs first so the spectra and noise points start empty before CopySoundData fills
    // them. CopySoundData leaves MainType, LOGFact and Info alone, so the next three lines copy
    // them.
    ClearData();
    CopySoundData(Source, *this);
    MainType = Source.MainType;
    LOGFact = Source.LOGFact;
    Info = Source.Info;
}

void TDrawDatas::Clear()
{
    DrawingID.clear();
    Picture.clear();
    EditBy.clear();
    List.clear();
}

void TToleranz::Clear()
{
    used = false;
    // Clear sets minus and plus to -1, which differs from the member default 0. A cleared
    // tolerance and a new one are therefore not equal.
    minus = -1.0;
    plus = -1.0;
    minAF = maxAF = mindp = maxdp = 0.0;
}

void TSearchFilter::Clear()
{
    *this = TSearchFilter();
    MotorID = -1;
    ERP_Status = -1;
}

void TSearchFilter::Assign(const TSearchFilter& Source)
{
    // minNGrade is saved before the whole-record copy overwrites it and restored after, so it is
    // the only field that survives Assign.
    const double keep = minNGrade;
    *this = Source;
    minNGrade = keep;
}

void ClearNominalData(TNominalData& Data)
{
    Data.Clear();
}

void CopySoundData(const TSoundData& Source, TSoundData& Dest)
{
    CopyOctaves(Source.OctIN, Dest.OctIN);
    CopyOctaves(Source.OctOUT, Dest.OctOUT);
    CopyOctaves(Source.OctCAS, Dest.OctCAS);
    // The vector assignment replaces Dest's noise points rather than appending to them.
    Dest.NoiseData = Source.NoiseData;
}

void ClearSoundData(TSoundData& Data)
{
    Data.NoiseData.clear();
    ClearOctaves(Data.OctIN);
    ClearOctaves(Data.OctOUT);
    ClearOctaves(Data.OctCAS);
}

void CopyTLSData(const TTLSData& Source, TTLSData& Dest)
{
    // Dest's steps are moved out so the whole-record assignment cannot replace them. They are put
    // back and Source's steps appended. Example: Dest with 2 steps and Source with 3 leaves Dest
    // with 5.
    TTLSSteps steps = std::move(Dest.TSteps);
    Dest = Source;
    Dest.TSteps = std::move(steps);
    CopyTLSSteps(Source.TSteps, Dest.TSteps);
}

void CopyTLSSteps(const TTLSSteps& Source, TTLSSteps& Target)
{
    // std::vector does not allow inserting a range of itself into itself, so a copy is appended
    // instead. The list then doubles, for example 3 steps become 6.
    if (&Source == &Target) {
        const TTLSSteps copy = Source;
        Target.insert(Target.end(), copy.begin(), copy.end());
        return;
    }
    Target.insert(Target.end(), Source.begin(), Source.end());
}

void CalcMotorMaxFrequency(TMotorDaten& Motor)
{
    // f is the result whenever a factor is zero or the rounding gives no value.
    Motor.maxF = Motor.f;
    // Zero NNenn would divide by zero. Example: f 50, maxN 3000, NNenn 1450 gives 50 × 3000 / 1450
    // = 103.45, so maxF is 103.
    if (fs::exactlyEqual(Motor.maxN, 0.0) || fs::exactlyEqual(Motor.NNenn, 0.0) || fs::exactlyEqual(Motor.f, 0.0))
        return;
    // Frequency at which the motor reaches its maximum speed: f scales with the speed.
    if (const auto r = fs::roundHalfEven(Motor.f * Motor.maxN / Motor.NNenn))
        Motor.maxF = double(*r);
}

void KeepOriginalSpace(TFGData& Space)
{
    // The current free space becomes the kept original, overwriting any earlier one.
    Space.FreeWOriginal = Space.FreeWidth;
    Space.FreeHOriginal = Space.FreeHeight;
    Space.FreeLOriginal = Space.FreeLength;
}

void FreeNCCValues(TNCCValues& List)
{
    List.clear();
}

void CopyNCCValues(const TNCCValues& Source, TNCCValues& Target)
{
    const TNCCValues copy = Source; // Source may be Target itself
    Target.insert(Target.end(), copy.begin(), copy.end());
}
