// TKesvan: the fan energy index at a point of the curves (the curve cursor's point) and the FEI
// field, the region of the normal curve set where the FEI reaches a limit, kept as a defined area
// that is only drawn.
#include "fancomp/KesvanErP.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

namespace {

/// Marks the FEI field among the defined areas, and the temporary outline of GetmaxFEIData.
const QString kFEIFieldInfo = QStringLiteral("FEI_FIELD");
const QString kFEIMaxInfo = QStringLiteral("FEI_FIELD_MAXVOL");
/// Readout intervals of the outline: the drawn field, and the search of its extreme points.
constexpr int kFieldPoints = 200;
constexpr int kMaxDataPoints = 500;
/// Colours (blue, green, red) and label style of the drawn field.
constexpr int kFieldColour = 16774636;
constexpr int kFieldLabelColour = 16756068;
constexpr int kFieldLabelStyle = 1;

} // namespace

void TKesvan::FEValuesAtPoint(double& FEI, double& FEPact, double& FEPref) const
{
    const bool total = ErPRatedWithTotalPressure(NennDaten().ERP.Typ);
    // The shaft-power spline holds hp in the hp power system; the index is formed in kW.
    const double shaft = fPowerSystem == puHP ? ShaftPower() / kHPPerKW : ShaftPower();
    const TFEValues fe = FEValuesFor(total, Airflow(), total ? totPressure() : statPressure(), Power(), shaft);
    FEI = fe.FEI;
    FEPact = fe.FEPact;
    FEPref = fe.FEPref;
}

double TKesvan::FEI() const
{
    double fei = 0.0, act = 0.0, ref = 0.0;
    FEValuesAtPoint(fei, act, ref);
    return fei;
}

double TKesvan::FEPAct() const
{
    double fei = 0.0, act = 0.0, ref = 0.0;
    FEValuesAtPoint(fei, act, ref);
    return act;
}

double TKesvan::FEPref() const
{
    double fei = 0.0, act = 0.0, ref = 0.0;
    FEValuesAtPoint(fei, act, ref);
    return ref;
}

void TKesvan::CollectFEIOutline(double Limit, int Points, TDefArea& Area)
{
    const int saved = fCurvePoints;
    fCurvePoints = Points;
    SetCurveType(ctNormal);
    const int count = fLineField->Count();

    enum class Hit { no, yes, outside };
    // Reads point Index of curve CurveNo: outside the permitted areas, FEI below or at the limit.
    const auto probe = [&](int CurveNo, int Index) {
        SetCurveIndex(CurveNo);
        fPointIndex = Index;
        const double V = Airflow();
        const double p = statPressure();
        if (!CheckDefAreas(V, p, false))
            return Hit::outside;
        double fei = 0.0, act = 0.0, ref = 0.0;
        FEValuesAtPoint(fei, act, ref);
        return fei >= Limit ? Hit::yes : Hit::no;
    };
    const auto add = [&] { Area.Points.push_back(TDefPoint{Airflow(), statPressure()}); };
    // Visits the points of a curve from its end (Backwards) or its start; points outside the
    // permitted areas are passed over. WholeRun collects the first run of qualifying points,
    // otherwise only the first qualifying point.
    const auto walk = [&](int CurveNo, bool Backwards, bool WholeRun) {
        bool inRun = false;
        for (int k = 0; k < Points; ++k) {
            const Hit h = probe(CurveNo, Backwards ? Points - 1 - k : k);
            if (h == Hit::outside)
                continue;
            if (h == Hit::no) {
                if (inRun)
                    return;
                continue;
            }
            add();
            if (!WholeRun)
                return;
            inRun = true;
        }
    };

    if (count > 0 && Points > 0) {
        const int top = count - 1;
        // Around the region: the top curve from right to left, the left ends of the middle curves
        // downwards, the bottom curve from left to right, the right ends upwards to the top.
        walk(top, true, true);
        for (int c = top - 1; c >= 1; --c)
            walk(c, false, false);
        walk(0, false, true);
        for (int c = 1; c <= top; ++c)
            walk(c, true, false);
    }
    fCurvePoints = saved;
}

void TKesvan::GenerateFEIField(double Value)
{
    if (fs::exactlyEqual(Value, 0.0))
        return;
    TDefArea* area = nullptr;
    for (int i = 0; i < fDefinedAreas->Count() && area == nullptr; ++i)
        if (fDefinedAreas->Items(i)->Info == kFEIFieldInfo)
            area = fDefinedAreas->Items(i);
    if (area == nullptr) {
        area = fDefinedAreas->AddItem();
        area->Info = kFEIFieldInfo;
        area->Variante = QStringLiteral("FIELD");
        area->Definition = QStringLiteral("FREE");
        area->FieldColor = kFieldColour;
        area->LabelColor = kFieldLabelColour;
        area->LabelStyle = kFieldLabelStyle;
    }
    area->ClearPoints();
    CollectFEIOutline(Value, kFieldPoints, *area);
    area->FieldLabel = QStringLiteral("FEI>=") + fs::floatToStr(Value);
}

void TKesvan::DeleteFEIField()
{
    for (int i = 0; i < fDefinedAreas->Count(); ++i) {
        if (fDefinedAreas->Items(i)->Info == kFEIFieldInfo) {
            fDefinedAreas->Remove(fDefinedAreas->Items(i));
            return;
        }
    }
}

void TKesvan::GetmaxFEIData(double x4FEI, double& VolAF, double& Voldp, double& DPAF, double& DPdp)
{
    if (fs::exactlyEqual(x4FEI, 0.0))
        return;
    TDefArea area;
    area.Info = kFEIMaxInfo;
    CollectFEIOutline(x4FEI, kMaxDataPoints, area);
    if (area.Points.empty())
        return;
    TDefPoint maxVol = area.Points.front();
    TDefPoint maxDp = area.Points.front();
    for (const TDefPoint& pt : area.Points) {
        // A later point wins a tie.
        if (pt.vol >= maxVol.vol)
            maxVol = pt;
        if (pt.dp >= maxDp.dp)
            maxDp = pt;
    }
    VolAF = maxVol.vol;
    Voldp = maxVol.dp;
    DPAF = maxDp.vol;
    DPdp = maxDp.dp;
}
