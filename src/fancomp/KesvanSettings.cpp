// TKesvan: the setters that clamp, convert or reload.
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"

#include <cmath>

namespace {

/// A factor of the arrangement: values <= 0 and NaN mean "no factor" (1).
double validFactor(double Value)
{
    return std::isnan(Value) || Value <= 0.0 ? 1.0 : Value;
}

/// Largest discount in %.
constexpr double kMaxDiscount = 100.0;

} // namespace

void TKesvan::SetMotorID(int Value)
{
    fMotItem.Clear();
    fMotItem.MotID = Value;
    fMotorID = Value;
    if (ListOfMotors == nullptr || Value == 0)
        return;
    if (const TMotorItem* m = ListOfMotors->FindByID(Value)) {
        fMotItem.Assign(*m);
        fPowerSystem = m->PowerUnit;
        fMotorID = m->MotID;
    }
}

void TKesvan::SetUnitSystem(TUnitSystem Value)
{
    switch (Value) {
    case usMetric:
        fVolSystem = vs_m3h;
        fdpSystem = dp_Pa;
        break;
    case usImperial:
        fVolSystem = vs_cfm;
        fdpSystem = dp_InWG;
        break;
    case uslsPA:
        fVolSystem = vs_lps;
        fdpSystem = dp_Pa;
        break;
    case usmsPa:
        fVolSystem = vs_m3s;
        fdpSystem = dp_Pa;
        break;
    default:
        return; // not a unit system: the previous one stays in force
    }
    fUnitSystem = Value;
    switch (fVolSystem) {
    case vs_m3h:
        fVolUFact = 1.0;
        break;
    case vs_cfm:
        fVolUFact = kM3hPerCfm;
        break;
    case vs_lps:
        fVolUFact = kM3hPerLps;
        break;
    case vs_m3s:
        fVolUFact = kM3hPerM3s;
        break;
    }
    fdpUFact = fdpSystem == dp_InWG ? kPaPerInWG : 1.0;
}

void TKesvan::SetVolFact(double Value)
{
    fExtVolFactor = validFactor(Value);
    fVolFactor = fExtVolFactor * fFanCount;
    RecalcLineData();
}

void TKesvan::SetPresFact(double Value)
{
    fPresFactor = validFactor(Value);
    RecalcLineData();
}

void TKesvan::SetFanCount(int Value)
{
    if (Value <= 0)
        Value = 1;
    if (Value == fFanCount)
        return;
    fFanCount = Value;
    if (fExtMaxFanCount == 0)
        fVarianten->SetFanCount(Value);
    fVolFactor = fFanCount * fExtVolFactor;
    RecalcLineData();
}

void TKesvan::SetExcludedCats(const QString& Value)
{
    fExcludedCats = Value.startsWith(u';') ? Value.mid(1) : Value;
}

void TKesvan::SetDiscount(double Value)
{
    if (std::isnan(Value) || fs::exactlyEqual(Value, fDiscount))
        return;
    fDiscount = Value > kMaxDiscount ? kMaxDiscount : Value;
    fVarianten->SetDiscount(fDiscount);
}

void TKesvan::SetDrawingPath(const QString& Value)
{
    fDrawingPath = Value;
    fVarianten->SetDrawingPath(Value);
}

void TKesvan::SetWDPath(const QString& Value)
{
    fWDPath = Value;
    fVarianten->SetWDPath(Value);
}

bool TKesvan::SetVarIndex(int Value)
{
    bool named = true;
    if (fVarianten->Count() == 0 || Value < 0) {
        named = Value < 0;
        fVarIndex = -1;
    } else if (Value >= fVarianten->Count()) {
        return false; // no such variant: the selection stays as it is
    } else {
        fVarIndex = Value;
        TVariante* v = fVarianten->GetItem(Value);
        // The variant's fans, accessories and drawing texts are read at its first selection
        // (unless only variants are loaded).
        if (v->unloaded && fLoadOptions != loVariants) {
            fVarianten->LoadFans(*v);
            fVarianten->LoadAccessorie(*v);
            fVarianten->LoadDrawingDatas(*v);
            v->unloaded = false;
        }
        if (v->FanCount != fFanCount) {
            fFanCount = v->FanCount;
            fVolFactor = fFanCount * fExtVolFactor;
            RecalcLineData();
        }
    }
    // The curves of an IEC-motor fan follow the selected variant's motor.
    if (MotorID() > 0 && fMotorTyp == QStringLiteral("IEC"))
        RecalcLineData();
    return named;
}
