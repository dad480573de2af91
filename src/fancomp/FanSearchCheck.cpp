// TKesvan: the selection search's second step. Every variant of the loaded fan type is computed
// at the duty point; the variants that reach it become hits with their operating points, nominal
// and motor data.
#include "fancomp/FanSearchFilter.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"
#include "platform/db/ReadSnapshot.h"

#include <QScopeGuard>
#include <utility>

namespace {

/// A fan with an IEC motor: its curves depend on the variant's motor.
bool hasIecMotor(const TFanListItem& Fan)
{
    return Fan.FMotorID >= 1 && Fan.FMotortype == QStringLiteral("IEC");
}

/// Opens the component's connection with its article query for the whole check (the variant
/// loaders look articles up there) and closes it again when it was closed.
class ComponentConnection {
public:
    explicit ComponentConnection(TKesvan& k)
        : k_(k)
        , wasOpen_(k.MyADOCom()->Connected())
        , open_(wasOpen_ || k.StartKesvanConn())
    {
    }
    ~ComponentConnection()
    {
        if (open_ && !wasOpen_)
            k_.StopKesvanConn();
    }
    ComponentConnection(const ComponentConnection&) = delete;
    ComponentConnection& operator=(const ComponentConnection&) = delete;
    bool open() const { return open_; }

private:
    TKesvan& k_;
    bool wasOpen_;
    bool open_;
};

} // namespace

std::pair<double, double> TKesvan::CheckDutyAdditions(const TFanListItem& MyFan, double vol, double dpdyn_Fact, bool WithMLose) const
{
    // Losses of the installation, added to the duty's pressure.
    double install = 0.0;
    double addition = 0.0;
    if (WithMLose && MyFan.fFactK4dpI > 0.0 && vol > 0.0)
        install = DynPressureTimes(vol, MyFan.fFactK4dpI);
    if (!fs::exactlyEqual(dpdyn_Fact, 0.0) && vol > 0.0)
        addition = DynPressureTimes(vol, dpdyn_Fact);
    return { install, addition };
}

bool TKesvan::HitsDecidedByCurves(const TFanListItem& MyFan) const
{
    // CheckFans computes the point of such a type once, on the type's own curves, and every
    // variant is a hit exactly when that point is reached; an IEC motor gives every variant
    // curves of its own, a belt drive picks its variants by the point.
    return fLoadOptions == loAll && !fRiementrieb && !HasIECMotor() && !hasIecMotor(MyFan);
}

bool TKesvan::LoadDataForCheckAt(TFanListItem& MyFan, double vol, double dp, double dpdyn_Fact, bool WithMLose,
    std::optional<TKeptCurves>* Keep)
{
    if (Keep)
        Keep->reset();
    TCheckDuty duty;
    duty.keep = Keep;
    duty.fan = &MyFan;
    duty.vol = vol;
    duty.dp = dp;
    duty.dpdyn_Fact = dpdyn_Fact;
    duty.WithMLose = WithMLose;
    struct TDutyScope {
        TCheckDuty*& slot;
        TDutyScope(TCheckDuty*& Slot, TCheckDuty& Duty)
            : slot(Slot)
        {
            slot = &Duty;
        }
        ~TDutyScope() { slot = nullptr; }
        TDutyScope(const TDutyScope&) = delete;
        TDutyScope& operator=(const TDutyScope&) = delete;
    } scope(fCheckDuty, duty);
    LoadDataForCheck(MyFan.FvTyp, MyFan.FFrequency, MyFan.FMotorID);
    return !duty.rejected;
}

TKeptDutyAnswer TKesvan::KeptCurvesAtDuty(const TKeptCurves& Kept, const TFanListItem& MyFan, double vol, double dp,
    double dpdyn_Fact, bool WithMLose) const
{
    if (fLoadOptions != loAll || fTolerance.used)
        return kdaUnknown;
    // The additions to the pressure depend on the type's outlet, which is not kept.
    if (!fs::exactlyEqual(dpdyn_Fact, 0.0) || (WithMLose && MyFan.fFactK4dpI > 0.0 && vol > 0.0))
        return kdaUnknown;
    const double V = vol < 0.0 ? 0.0 : vol;
    const double p = dp < 0.0 ? 0.0 : dp;
    if (!(V > 0.0 && p > 0.0))
        return kdaUnknown;
    const auto answer = [](bool missed) { return missed ? kdaMissed : kdaWithinCurves; };

    if (Kept.characteristic) {
        // CalcOPByDLData without tolerances reaches the duty only at a speed within the
        // characteristic's range that the variant's motor can drive; the speed the duty needs
        // does not depend on the variant, so a speed outside the range rules out every variant.
        if (!hasIecMotor(MyFan))
            return kdaUnknown;
        const TKeptCharacteristic& dl = *Kept.characteristic;
        if (!(dl.maxSpeed > 0.0))
            return kdaMissed;
        TKeSpline characteristic;
        for (const auto& [phi, psi] : dl.pressure)
            characteristic.AddPoint(TVertex{ phi, psi });
        const double D = dl.impellerDiameter / fs::kMmPerMetre;
        const double V1 = V / fVolFactor;
        const double n = SpeedForFlowCoefficient(D, V1, DutyFlowCoefficient(characteristic, D, V1, p / fPresFactor));
        return answer(n > dl.maxSpeed || dl.minSpeed > n);
    }

    // CalcOPOnLineField on the normal curves, without tolerances and at the duty's own pressure,
    // is reached only between two curves (on a single curve: beyond 95 % of the flow), so a duty
    // above the top curve or below the lowest one is not reached. Kept was read with all curves
    // of a type without IEC motor and belt drive (LoadDataForCheckAt keeps only those).
    if (hasIecMotor(MyFan) || fPressureMode == pmTotal || fCurveType != ctNormal || Curves != fLineField.get())
        return kdaUnknown;
    const int count = int(Kept.curves.size());
    if (count == 0)
        return kdaMissed; // no curve: nothing is reached
    // Each curve as the catalogue curve load builds its static pressure, and its intersection as
    // the line field computes it; the other values of a curve play no part in the decision. The
    // curves are built one after the other in one curve of the thread, which keeps its storage
    // from type to type: its other splines stay empty, and every way through the intersection
    // sets the flow, pressure and presence of the intersection that the decision reads.
    thread_local TKeCurve scratch;
    const auto build = [&](int i) -> TKeCurve& {
        TKeCurve& c = scratch;
        c.pres.Clear(true);
        const TKeptCurve& kept = Kept.curves[std::size_t(i)];
        for (const auto& [volume, pressure] : kept.points) {
            const auto [x, y] = CataloguePressurePoint(volume, pressure, kept.density);
            c.pres.AddPoint(TVertex{ float(x), float(y) });
        }
        return c;
    };
    const auto intersect = [&](TKeCurve& c) {
        c.CalcIntersectionData(V, p);
        fs::opengine::intersectAtCurveEnd(c, V, p);
    };
    // A curve whose points end before the duty's flow passes below it whatever its intersection.
    const auto below = [&](int i) {
        TKeCurve& c = build(i);
        if (c.MaxAirflow() < V)
            return true;
        intersect(c);
        return fs::opengine::curveBelowDuty(c, V, p);
    };
    if (count == 1) {
        TKeCurve& c = build(0);
        intersect(c);
        return answer(!(c.IntersectionData.Vol > fs::opengine::kReachedFlowShare * V));
    }
    // The duty lies between two curves when some curve passes below it but the last one does not.
    // The last curve is looked at first, then the others in order until one passes below.
    if (below(count - 1))
        return kdaMissed;
    for (int i = 0; i < count - 1; ++i)
        if (below(i))
            return kdaWithinCurves;
    return kdaMissed;
}

std::optional<TKeptCurves> TKesvan::CheckedCharacteristic() const
{
    // Every point of a variant is computed on curves built for that variant, and every build
    // checks the characteristic's speed lines against its range: the first build of a type makes
    // the standard lines, the next one lowers the lowest speed to the lowest line below it, and
    // later builds change nothing. The range kept is that settled one, whether CheckFans built
    // the curves for variants or found none (a belt drive picks its motors by the duty, so a type
    // may have none at one duty and some at another). The highest speed never changes.
    if (!fDataLoaded || fLoadOptions != loAll || !HasIECMotor())
        return std::nullopt;
    const TDLData& dl = *fDLDaten;
    TDLData lines;
    lines.fminN = dl.fminN;
    lines.fmaxN = dl.fmaxN;
    lines.SetCustomCurves(dl.DLCurves);
    lines.CheckCurves(mnoChangeminN);
    TKeptCurves kept;
    TKeptCharacteristic& c = kept.characteristic.emplace();
    c.impellerDiameter = dl.fdRad;
    c.minSpeed = lines.fminN;
    c.maxSpeed = dl.fmaxN;
    const TKeSpline& pres = dl.DLCurve.pres;
    c.pressure.reserve(std::size_t(pres.NumberOfPoints()));
    for (int i = 1; i <= pres.NumberOfPoints(); ++i) {
        const TVertex v = pres.Point(i);
        c.pressure.emplace_back(v.X, v.Y);
    }
    return kept;
}

bool TKesvan::CheckFans(TFanListItem& MyFan, double vol, double dp, double dpdyn_Fact, bool WithMLose)
{
    CheckedFans->ClearData();
    fSearchError.clear();
    if (!fDataLoaded) {
        fSearchError = QStringLiteral("No fan type is loaded");
        return false;
    }
    const ComponentConnection connection(*this);
    if (!connection.open()) {
        fSearchError = QStringLiteral("The catalogue could not be opened");
        return false;
    }
    // One read transaction for the statements of the variants' reloads. Within it the catalogue
    // does not change, so the fan type's sound data, which do not depend on the variant, are read
    // once; the noise points are placed on every reloaded curve set.
    const fs::db::ReadSnapshot snapshot(MyConnection());
    bool soundRead = false;
    const auto reloadCurves = [&] {
        LoadLineField();
        if (soundRead && !fNoiseKey.isEmpty()) {
            FillNoiseCurves();
        } else {
            LoadNoiseData();
            soundRead = snapshot.consistent();
        }
    };
    const auto [install, addition] = CheckDutyAdditions(MyFan, vol, dpdyn_Fact, WithMLose);
    dp += install + addition;
    fCheckingVariants = true;
    const auto checked = qScopeGuard([this] { fCheckingVariants = false; });

    // A belt drive takes its speed and power from the duty, then picks its motors.
    if (fRiementrieb) {
        if (ProcessOP(vol, dp, false) == popReached) {
            fBDSpeed = fMainOP->N;
            fBDPower = fMainOP->PShaft;
        } else {
            fBDSpeed = 0.0;
            fBDPower = 0.0;
        }
        fVarianten->LoadFromDB();
    }

    const int selected = fVarIndex;
    const bool perVariant = hasIecMotor(MyFan);
    // Article numbers are compared as whole items: "1000130" does not admit article 100013.
    const QStringList articleLimit = ArticleLimitItems(fSearchFilter.ArtNoLimit);
    TProcessOPResult result = popNotReached;
    for (int i = 0; i < fVarianten->Count(); ++i) {
        // The variant is chosen without the setter: the curves are reloaded here when they depend
        // on its motor.
        fVarIndex = i;
        if (perVariant)
            reloadCurves();
        if (perVariant || i == 0) {
            result = ProcessOP(vol, dp, false);
            CalcSingleOP();
        }
        TVariante* v = fVarianten->GetItem(i);
        if (!fSearchFilter.ArtNoLimit.isEmpty() && !ArticleInLimit(v->ArtNr, articleLimit))
            continue;
        if (result == popNotReached || result == popNotAllowed)
            continue;
        v->CalcNominalErP(*this);
        TCheckedFan* hit = CheckedFans->AddItem();
        hit->VarIndex = i;
        hit->ArtNr = v->ArtNr;
        hit->CatPic = v->CatPicture;
        hit->FanTitle = v->Bezeichnung;
        hit->LangID = v->LangID;
        hit->DrawingFile = v->DrawingFile;
        hit->FanPrice = v->Preis;
        hit->AccBasic = v->AccBasic;
        hit->AccAdd = v->AccAdd;
        hit->VentList = v->VentID;
        hit->maxOrderCount = v->maxOrderCount;
        if (!hit->VentList.isEmpty() && hit->ArtNr.isEmpty())
            hit->FanPrice = GetVentListPrice(hit->VentList);
        if (fRiementrieb)
            hit->RTPrice = GetRTPrice(hit->AccBasic + u';' + hit->AccAdd);
        hit->Result = result;
        hit->Series = MyFan.FSerie;
        hit->MainCat = MyFan.FMainCat;
        hit->SubCat = MyFan.FSubCat;
        hit->SeriesID = MyFan.FSerieID;
        hit->MotorID = MyFan.FMotorID;
        hit->FanType = MyFan.FvTyp;
        hit->Caption = MyFan.FDisplayTyp;
        hit->Frequency = MyFan.FFrequency;
        hit->Motortyp = MyFan.FMotortype;
        hit->Phase = MyFan.FPhase;
        hit->ExFan = MyFan.FEx;
        hit->Archived = MyFan.FArchiv;
        const TNominalData nominal = NennDaten();
        hit->Voltage = nominal.U;
        hit->ERPState = nominal.ERP.State;
        hit->EffGrade = nominal.ERP.Grade_N;
        hit->NominalData = nominal;
        hit->ShortDes = fKurzBeschreibung;
        hit->Section = fVentiAustritt;
        hit->OPDaten->Assign(*fMainOP);
        hit->OPDaten->dp_Install = install;
        hit->OPDaten->dp_add = addition;
        // The rounded main point, rounded in the hit itself (rMainOP would round a copy first).
        RoundOP(*fMainOP, hit->rOPDaten);
        hit->SOPDaten->Assign(*fSingleOP);
        if (fSelectMotor && perVariant)
            hit->MotData = MotorDaten();
        else
            hit->MotData.Clear();
    }
    // The selection the caller had stays (curves of an IEC fan follow its motor again, unless
    // the component only checks types).
    fVarIndex = selected;
    if (perVariant && fVarianten->Count() > 0 && !fCheckOnly)
        reloadCurves();
    return true;
}
