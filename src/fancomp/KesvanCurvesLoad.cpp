// TKesvan: the curve loaders. For fans with an IEC motor the curves are computed by the fan laws
// from the fan type's dimensionless characteristic; for every other fan they are read point by
// point from the catalogue's measured curves. Both build the curves in the selected units with the
// arrangement's factors, scaled to the component's air density.
#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "base/WKNumbers.h"
#include "fancomp/HeadsAndPoints.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using fs::kMmPerMetre;
using fs::kPi2;
using fs::kPi4;
using fs::kSecondsPerHour;
using fs::kSecondsPerMinute;
using fs::kWattsPerKilowatt;
/// The catalogue's last flow coefficient is read 0.8 % larger: the end of the characteristic.
constexpr double kLastPhiFactor = 1.008;
/// Flow coefficients below this count as zero flow.
constexpr double kMinPhi = 0.0001;
/// A fan-law curve takes the dimensionless curve at the parameters 0, 0.1, ..., 1.
constexpr int kFanLawIntervals = 10;
/// A power line takes the power curve at the parameters 0, 0.025, ..., 1.
constexpr int kPowerLineIntervals = 40;
/// A power line ends where its speed exceeds this multiple of the highest speed.
constexpr double kPowerLineSpeedLimit = 1.2;
/// Curve colours (blue-green-red): all curves of an archived fan type, and power lines.
constexpr int kColourArchived = 8355711;  // 7F7F7F
constexpr int kColourPowerLine = 5921370; // 5A5A5A
/// Connection types of a curve: star ("Y"), anything else.
constexpr int kConnectionStar = 4;
constexpr int kConnectionOther = 5;
/// Curve types this loader makes.
constexpr int kTypeSpeedLine = 0;
constexpr int kTypeInfo = 1;
constexpr int kTypeNominal = 2;
constexpr int kTypeMaxSpeed = 10;

QString speedLegend(double n)
{
    return fs::floatToStr(n) + QStringLiteral(" U/min");
}

void addPoint(TKeSpline& s, double x, double y)
{
    s.AddPoint(TVertex{float(x), float(y)});
}

} // namespace

void TKesvan::LoadDLDaten()
{
    fDLDaten->Clear();
    if (fLineKey.isEmpty() || fMotorID <= 0 || fMotorTyp != QStringLiteral("IEC"))
        return;
    ReadDLCharacteristic(fLineKey, *fDLDaten, fLogScale);
}

void TKesvan::ReadDLCharacteristic(const QString& Key, TDLData& dl, bool& LogScale)
{
    const TWKConnScope conn(*MyADOCom());
    if (!conn.IsOpen())
        return; // no catalogue: nothing is read
    // The head and the points are read by two statements: one over both tables would carry the
    // head's columns on every point.
    TWKADOQuery* head = LFQuery;
    const ClosingQuery closingHead(*head);
    const ClosingQuery closingPoints(*PointsQuery);
    TWKADOQuery* q = fs::catalogue::OpenHeadAndPoints(
        *head, *PointsQuery,
        QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("DL_Kennlinie"))
            + QStringLiteral("FROM DL_Kennlinie WHERE Kennung=?"),
        [this] {
            return QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("DL_KennlinienPkte"))
                + QStringLiteral("FROM DL_KennlinienPkte WHERE Kennung=? ORDER BY Pos ASC");
        },
        [this] {
            return QStringLiteral("SELECT ")
                + BuildSelectFieldList(MyConnection(), QStringLiteral("DL_Kennlinie,DL_KennlinienPkte"))
                + QStringLiteral("FROM DL_Kennlinie INNER JOIN DL_KennlinienPkte ON DL_Kennlinie.Kennung = "
                                 "DL_KennlinienPkte.Kennung WHERE DL_Kennlinie.Kennung=? ORDER BY Pos ASC");
        },
        Key);
    if (!q)
        return; // no head: no characteristic
    TKeCurve& c = dl.DLCurve;
    if (!q->eof()) {
        // Without points there is no characteristic, the head's values included.
        LogScale = head->AsBoolean(QStringLiteral("Log_Scale"), false);
        c.CurveID = 0;
        c.CurveType = kTypeInfo;
        c.CurveColor = 0;
        c.ConnectionType = kConnectionOther;
        c.CurveLegend.clear();
        c.CurveInfo.clear();
        c.ShowNoise = false;
        c.CurveDensity = head->AsDouble(QStringLiteral("cDensity"), 0.0);
        dl.fdRad = head->AsDouble(QStringLiteral("Raddurchmesser"), 0.0);
        dl.fminN = head->AsDouble(QStringLiteral("minN"), 0.0);
        dl.fmaxN = head->AsDouble(QStringLiteral("maxN"), 0.0);
        dl.fPmax = head->AsDouble(QStringLiteral("Pmax"), 0.0);
        dl.fxFact0 = head->AsDouble(QStringLiteral("xfakt0"), 0.0);
        dl.fxFact1 = head->AsDouble(QStringLiteral("xfakt1"), 0.0);
        dl.fxFact2 = head->AsDouble(QStringLiteral("xfakt2"), 0.0);
        dl.fnLwA = head->AsDouble(QStringLiteral("nLWA"), 0.0);
        c.CurveParameter = dl.fmaxN;
    }
    const int n = q->recordCount();
    int k = 0;
    for (q->first(); !q->eof(); q->next()) {
        ++k;
        double phi = q->AsSingle(QStringLiteral("VolZahl"), 0.0f);
        if (k == n)
            phi *= kLastPhiFactor;
        const double psi = q->AsDouble(QStringLiteral("DruckZahl"), 0.0);
        const double lambda = q->AsDouble(QStringLiteral("LeistZahl"), 0.0);
        const double L = q->AsDouble(QStringLiteral("LWA"), 0.0);
        addPoint(c.pres, phi, psi);
        addPoint(c.pow, phi, lambda);
        addPoint(c.N, phi, dl.fnLwA);
        addPoint(c.LwVol, phi, L);
        addPoint(c.veloIN, phi, L);
        addPoint(c.LwDP, psi, L);
        addPoint(c.veloOUT, psi, L);
        // Efficiency of the characteristic: phi·psi/lambda.
        addPoint(c.eta_stat, phi, lambda > 0.0 ? phi * psi / lambda : 0.0);
    }
}

void TKesvan::LoadLineField()
{
    fLineField->Clear();
    fFixedLF->Clear();
    fInfoLF->Clear();
    // The current curve must never refer to a freed curve.
    Curve = fMainOP->MyCurve.get();
    fCurveRowsRead.read = false;
    if (fMotorID > 0 && fMotorTyp == QStringLiteral("IEC"))
        BuildDLCurves();
    else if (!fLineKey.isEmpty())
        LoadCatalogueCurves();
    fLineField->SortByParam(0);
    fFixedLF->SortByParam(0);
    fInfoLF->SortByParam(0);
}

std::optional<TKeptCurves> TKesvan::CheckCurvesRead() const
{
    const TCurveRowsRead& rows = fCurveRowsRead;
    if (!rows.read)
        return std::nullopt;
    const TKeCurves& set = *fLineField;
    TKeptCurves keep;
    keep.curves.reserve(std::size_t(set.Count()));
    for (int i = 0; i < set.Count(); ++i) {
        const TKeCurve* c = set.Items(i);
        const auto read = std::find_if(
            rows.curves.begin(), rows.curves.end(), [c](const TCurveRowsRead::TCurveRows& r) { return r.curve == c; });
        if (read == rows.curves.end())
            return std::nullopt;
        TKeptCurve& kept = keep.curves.emplace_back();
        kept.density = read->density;
        const auto first = rows.points.begin() + read->first;
        kept.points.assign(first, first + read->count);
    }
    return keep;
}

void TKesvan::BuildDLCurves()
{
    TDLData& dl = *fDLDaten;
    // Without a characteristic, a diameter or a highest speed there is nothing to scale: the fan
    // type has no curves (rather than curves of zero points).
    if (dl.DLCurve.pres.NumberOfPoints() < 2 || !(dl.fdRad > 0.0) || !(dl.fmaxN > 0.0))
        return;
    dl.CheckCurves(mnoChangeminN);
    const double rho = dl.DLCurve.CurveDensity;
    const TMotorDaten motor = MotorDaten();
    TFanLawState state;

    // Speed lines.
    for (int j = 0; j < dl.Len(); ++j) {
        const double n = dl.GetCurvesIndex(j);
        TKeCurve* c = fLineField->AddCurve();
        c->CurveID = j + 1;
        c->CurveParameter = n;
        c->CurveType = kTypeSpeedLine;
        c->CurveColor = CurveColorByIndex(j);
        c->ShowNoise = true;
        c->CurveDensity = rho;
        c->CurveLegend = speedLegend(n);
        c->LegendXPos = 0.0;
        c->LegendYPos = 0.0;
        AddFanLawPoints(*c, TFanLawSpeeds{n, n, n, false}, state);
        Curve = c;
    }

    // Nominal-speed curve: the geometry at the motor's rated speed within the characteristic's
    // range; the speed spline and the power correction keep the motor's rated speed.
    if (motor.NNenn > 0.0 && !fRiementrieb) {
        const double n = std::min(motor.NNenn, dl.fmaxN);
        auto c = std::make_unique<TKeCurve>();
        c->CurveID = fLineField->Count() + 1;
        c->CurveParameter = n;
        c->CurveType = kTypeNominal;
        c->CurveColor = 0;
        c->ShowNoise = false;
        c->CurveDensity = rho;
        c->CurveLegend = speedLegend(n);
        AddFanLawPoints(*c, TFanLawSpeeds{n, motor.NNenn, motor.NNenn, false}, state);
        TKeCurve* nominal = c.get();
        fLineField->AddCurve(std::move(c));
        TKeCurve* copy = fFixedLF->AddCurve();
        copy->Assign(nominal, false);
        copy->CurveID = 1;
        Curve = nominal;
    }

    // Maximum-speed curve: the motor's highest speed, or without one the speed at which the main
    // point's duty needs the motor's rated power.
    double nMax = fs::exactlyEqual(motor.maxN, 0.0) ? GetmaxNatOP(fMainOP->sVol, fMainOP->sdp, fBDSpeed, motor.PNenn)
                                                    : motor.maxN;
    if (nMax > 0.0) {
        nMax = std::min(nMax, dl.fmaxN);
        TKeCurve* c = fLineField->AddCurve();
        c->CurveID = fLineField->Count();
        c->CurveParameter = nMax;
        c->CurveType = kTypeMaxSpeed;
        c->CurveColor = 0;
        c->ShowNoise = false;
        c->CurveDensity = rho;
        c->CurveLegend = QStringLiteral("max. U/min");
        AddFanLawPoints(*c, TFanLawSpeeds{nMax, nMax, motor.maxN, true}, state);
        Curve = c;
    }

    for (int j = 0; j < dl.PwrLen(); ++j)
        BuildPowerLine(dl.GetPowerIndex(j), j);
}

void TKesvan::AddFanLawPoints(TKeCurve& C, const TFanLawSpeeds& S, TFanLawState& State) const
{
    AddFanLawPoints(*fDLDaten, C, S, State);
}

void TKesvan::AddFanLawPoints(const TDLData& dl, TKeCurve& C, const TFanLawSpeeds& S, TFanLawState& State) const
{
    const double D = dl.fdRad / kMmPerMetre;
    const double rho = dl.DLCurve.CurveDensity;
    const double ns = S.n / kSecondsPerMinute;
    const TMotorDaten& motor = SelMotor();
    // Speed correction of the power (1 when the catalogue gives none).
    const double x = dl.fxFact0 + dl.fxFact1 * S.nPower + dl.fxFact2 * S.nPower * S.nPower;
    const double D5 = std::pow(D, 5);
    if (State.samplesOf != &dl) {
        State.samplesOf = &dl;
        State.samples.assign(kFanLawIntervals + 1, std::nullopt);
    }
    for (int i = 0; i <= kFanLawIntervals; ++i) {
        std::optional<TFanLawState::TSample>& sample = State.samples[std::size_t(i)];
        if (!sample) {
            TFanLawState::TSample read;
            read.v = dl.DLCurve.pres.Value(double(i) / kFanLawIntervals);
            // The power coefficient is searched at the curve's own phi there: at zero flow the
            // single-precision spline gives a phi a few 1e-11 off 0, which the search would miss.
            T2DResults hits;
            read.hasLambda = dl.DLCurve.pow.KnownX(read.v.X, hits);
            if (read.hasLambda)
                read.lambda = hits.Point[0].Y;
            sample = read;
        }
        const TVertex v = sample->v;
        const double phi = v.X < kMinPhi ? 0.0 : double(v.X);
        const double psi = v.Y;
        // Fan laws: flow = phi·(pi²/4)·D³·n, pressure = psi·(rho/2)·pi²·D²·n², power =
        // lambda·(rho/8)·pi⁴·D⁵·n³ (n in 1/s, SI units).
        const double q = VolToUnit(phi * kPi2 / 4.0 * D * D * D * ns * kSecondsPerHour * fVolFactor);
        double p = psi * 0.5 * rho * kPi2 * D * D * ns * ns * fPresFactor;
        if (S.isMaxCurve && !(p > 0.0))
            p = 0.0;
        const double s = DpToUnit(DensityScale(rho, p));
        const double pd = DynPressure(q);
        addPoint(C.pres, q, s);
        addPoint(C.pres_Tot, q, s + pd);
        addPoint(C.N, q, S.nSpline);

        if (sample->hasLambda) {
            const double lambda = sample->lambda;
            double P = lambda * rho / 8.0 * kPi4 * D5 * ns * ns * ns;
            P = DensityScale(rho, P) * fVolFactor / kWattsPerKilowatt;
            if (x > 0.0)
                P *= x;
            if (fRiementrieb && !fIgnoreEtaRT) {
                State.etaBD = BeltDriveEfficiency(P);
                if (State.etaBD > 0.0)
                    P /= State.etaBD;
            }
            addPoint(C.Shaftpow, q, fPowerSystem == puHP ? P * kHPPerKW : P);
            if (motor.CalcEta)
                State.etaM = MotorEfficiency(P / fVolFactor);
            else if (motor.eta > 0.0)
                State.etaM = motor.eta;
            if (State.etaM > 0.0)
                P /= State.etaM;
            addPoint(C.pow, q, P);
            State.lastP = P;
        }
        addPoint(C.eta_stat, q, FanEfficiency(q, s, State.lastP));
        addPoint(C.eta_tot, q, FanEfficiency(q, s + pd, State.lastP));
    }
}

void TKesvan::BuildPowerLine(const TPowerItem& Item, int Index)
{
    const TDLData& dl = *fDLDaten;
    const double D = dl.fdRad / kMmPerMetre;
    const double rho = dl.DLCurve.CurveDensity;
    TKeCurve* c = fInfoLF->AddCurve();
    c->CurveID = Index + 1;
    c->CurveParameter = Item.P;
    c->CurveType = kTypeInfo;
    c->CurveColor = kColourPowerLine;
    c->ShowNoise = false;
    c->CurveDensity = rho;
    c->CurveLegend = fs::floatToStr(Item.P) + (fPowerSystem == puHP ? QStringLiteral(" HP") : QStringLiteral(" kW"));
    c->LegendXPos = 0.0;
    c->LegendYPos = 0.0;
    Curve = c;
    // Shaft power of the line in W at the characteristic's reference density.
    const double kW = fPowerSystem == puHP ? Item.P / kHPPerKW : Item.P;
    const double W = DensityUnscale(rho, kW * kWattsPerKilowatt);
    const double K = rho / 8.0 * kPi4 * std::pow(D, 5);
    for (int i = 0; i <= kPowerLineIntervals; ++i) {
        const TVertex v = dl.DLCurve.pow.Value(double(i) / kPowerLineIntervals);
        const double lambda = v.Y;
        if (!(K * lambda > 0.0))
            continue; // no power coefficient: the speed cannot be formed
        // Speed at which the point takes the line's power: P = lambda·K·n³.
        double ns = std::cbrt(W / (K * lambda));
        double n = kSecondsPerMinute * ns;
        const double x = dl.fxFact0 + dl.fxFact1 * n + dl.fxFact2 * n * n;
        if (x > 0.0)
            ns /= x;
        n = kSecondsPerMinute * ns;
        if (n > kPowerLineSpeedLimit * dl.fmaxN)
            continue;
        T2DResults hits; // searched at the curve's own phi (see AddFanLawPoints)
        if (!dl.DLCurve.pres.KnownX(v.X, hits))
            continue;
        const double phiHit = hits.Point[0].X;
        const double psi = hits.Point[0].Y;
        const double q = VolToUnit(phiHit * kPi2 / 4.0 * D * D * D * ns * kSecondsPerHour * fVolFactor);
        if (Item.maxAF > 0.0 && q > Item.maxAF)
            continue;
        const double s = DpToUnit(DensityScale(rho, psi * 0.5 * rho * kPi2 * D * D * ns * ns * fPresFactor));
        if (Item.maxDP > 0.0 && s > Item.maxDP)
            continue;
        const double pd = DynPressure(q);
        c->LegendXPos = q;
        c->LegendYPos = -std::fabs(s);
        addPoint(c->pres, q, s);
        addPoint(c->pres_Tot, q, s + pd);
        addPoint(c->N, q, n);
    }
}

/// Builds the catalogue curves of one curve key from their rows: each curve starts at a head row
/// and takes the points that follow until the next head. Shared by the two ways of reading them.
class TKesvan::TCatalogueCurveBuilder {
public:
    explicit TCatalogueCurveBuilder(TKesvan& K)
        : k_(K)
        , rows_(K.fCurveRowsRead)
        , keepRows_(K.fCheckDuty && K.fCheckDuty->keep)
    {
        if (keepRows_) {
            rows_.curves.clear();
            rows_.points.clear();
            rows_.read = true;
        }
    }

    /// Starts a curve with the head in the current row of Head.
    void Start(TWKADOQuery& Head)
    {
        Finish();
        // Most curves end in the normal set, whose removed curves lend their storage.
        cur_ = k_.fLineField->NewCurve();
        k_.StartCatalogueCurve(Head, *cur_, k_.farchiviert, true);
        if (keepRows_)
            rows_.curves.push_back({ cur_.get(), cur_->CurveDensity, int(rows_.points.size()), 0 });
    }

    void Add(const TCataloguePointRow& Row)
    {
        TKeCurve& c = *cur_;
        k_.AddCatalogueCurvePoint(Row, c);
        if (keepRows_) {
            rows_.points.emplace_back(Row.volume, Row.pressure);
            ++rows_.curves.back().count;
        }
        if (c.CurveType == kTypeNominal) {
            voltSum_ += Row.voltage;
            ++voltCount_;
        }
    }

    bool Started() const { return cur_ != nullptr; }

    /// Puts the last curve into its set and sets the voltage of the nominal curves.
    void End()
    {
        Finish();
        // Voltage of the nominal curves: the mean of their points, a whole number (halves to even).
        if (voltCount_ > 0)
            k_.gNominalData.VoltAtNC = fs::floatToStr(RoundToDecimals(0, 0, voltSum_ / voltCount_));
    }

private:
    /// A finished curve goes to the info set (type 1), the fixed-voltage set or the normal set.
    void Finish()
    {
        if (!cur_)
            return;
        TKeCurve* raw = cur_.get();
        TKeCurves& set = raw->CurveType == kTypeInfo ? *k_.fInfoLF : raw->FixedVoltage ? *k_.fFixedLF : *k_.fLineField;
        set.AddCurve(std::move(cur_));
        k_.Curve = raw;
    }

    TKesvan& k_;
    TCurveRowsRead& rows_;
    bool keepRows_;
    std::unique_ptr<TKeCurve> cur_;
    double voltSum_ = 0.0;
    int voltCount_ = 0;
};

bool TKesvan::ReadCataloguePoints(const QString& Key, fs::catalogue::TKeyedPoints<TCataloguePointRow>& Points)
{
    TWKADOQuery* p = PointsQuery;
    p->close();
    // The points are read once, in order; their fields are found once for all of them.
    const ReadOnceQuery once(*p);
    p->setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("KennlinienPkte"))
        + QStringLiteral("FROM KennlinienPkte WHERE Kennung=? ORDER BY ID, Pos"));
    p->addBindValue(Key);
    p->Open();
    const TFieldAt volume(*p, QStringLiteral("Volumenstrom")), pressure(*p, QStringLiteral("Stat_Druck")),
        current(*p, QStringLiteral("I_Ges")), power(*p, QStringLiteral("P_Ges")), speed(*p, QStringLiteral("Drehzahl")),
        voltage(*p, QStringLiteral("U_Ges"));
    const bool keys = Points.Read(*p, QStringLiteral("ID"), [&](TWKADOQuery& q) {
        TCataloguePointRow row;
        row.volume = volume.Double(q, 0.0);
        row.pressure = pressure.Double(q, 0.0);
        row.current = current.Double(q, 0.0);
        row.power = power.Double(q, 0.0);
        row.speed = speed.Double(q, 0.0);
        row.voltage = voltage.Double(q, 0.0);
        return row;
    });
    p->close();
    return keys;
}

void TKesvan::LoadCatalogueCurves()
{
    const TWKConnScope conn(*MyADOCom());
    if (!conn.IsOpen())
        return; // no catalogue: nothing is read
    // The heads and the points are read by two statements and matched here by the curve ID: a
    // statement over both would carry every head on each of its points and sort all of them.
    // The curves come out as that statement gives them: by "FestSpg" (fixed voltage first), then
    // by ID, each with its points by "Pos"; a head without points gives no curve.
    TWKADOQuery* q = LFQuery;
    q->close();
    fs::catalogue::TKeyedPoints<TCataloguePointRow> points;
    const bool pointKeys = ReadCataloguePoints(fLineKey, points);

    q->setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("Kennlinien"))
        + QStringLiteral("FROM Kennlinien WHERE Kennung=? ORDER BY FestSpg DESC, ID"));
    q->addBindValue(fLineKey);
    q->Open();
    if (!pointKeys || !fs::catalogue::HeadKeysPairable(*q, QStringLiteral("ID"))) {
        // Heads that share an ID, or IDs that are no whole numbers: the points are matched by the
        // statement over both, as the catalogue's own queries do.
        q->close();
        LoadJoinedCatalogueCurves();
        return;
    }

    TCatalogueCurveBuilder curves(*this);
    const int headId = q->fieldIndex(QStringLiteral("ID"));
    for (q->first(); !q->eof(); q->next()) {
        const std::optional<qint32> id = fs::catalogue::HeadKey(*q, headId);
        if (!id)
            continue;
        const auto [first, last] = points.Of(*id);
        if (first == last)
            continue;
        if (!curves.Started())
            fLogScale = q->AsBoolean(QStringLiteral("Log_Scale"), false);
        curves.Start(*q);
        for (auto point = first; point != last; ++point)
            curves.Add(point->second);
    }
    curves.End();
    q->close();
}

void TKesvan::LoadJoinedCatalogueCurves()
{
    TWKADOQuery* q = LFQuery;
    q->close();
    q->setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("Kennlinien,KennlinienPkte"))
        + QStringLiteral(" FROM Kennlinien INNER JOIN KennlinienPkte ON (Kennlinien.ID = KennlinienPkte.ID) "
                         "AND (Kennlinien.Kennung = KennlinienPkte.Kennung) WHERE Kennlinien.Kennung=? "
                         "ORDER BY FestSpg DESC, Kennlinien.ID, Pos ASC"));
    q->addBindValue(fLineKey);
    q->Open();
    if (!q->eof())
        fLogScale = q->AsBoolean(QStringLiteral("Log_Scale"), false);
    TCatalogueCurveBuilder curves(*this);
    int curID = 0;
    for (q->first(); !q->eof(); q->next()) {
        const int id = q->AsInteger(QStringLiteral("Kennlinien.ID"), 0);
        if (!curves.Started() || id != curID) {
            curID = id;
            curves.Start(*q);
        }
        curves.Add(ReadCataloguePointRow(*q));
    }
    curves.End();
    q->close();
}

void TKesvan::StartCatalogueCurve(TWKADOQuery& q, TKeCurve& c, bool Archived, bool ReadShowLine) const
{
    c.CurveID = q.AsInteger(QStringLiteral("Kennlinien.ID"), 0);
    c.CurveParameter = q.AsDouble(QStringLiteral("CurveParam"), 0.0);
    c.FixedVoltage = q.AsBoolean(QStringLiteral("FestSpg"), false);
    c.CurveType = q.AsInteger(QStringLiteral("cTyp"), 0);
    c.CurveColor = Archived ? kColourArchived : q.AsInteger(QStringLiteral("cColor"), 0);
    c.ConnectionType
        = q.AsString(QStringLiteral("U_Typ"), QString()) == QStringLiteral("Y") ? kConnectionStar : kConnectionOther;
    c.CurveLegend = q.AsString(QStringLiteral("cLegende"), QString());
    c.LegendXPos = VolToUnit(q.AsDouble(QStringLiteral("cLegende_XPos"), 0.0) * fVolFactor);
    c.CurveInfo = q.AsString(QStringLiteral("Info"), QString());
    c.ShowNoise = q.AsBoolean(QStringLiteral("ShowDB"), false);
    if (ReadShowLine)
        c.Visible = q.AsBoolean(QStringLiteral("ShowLine"), true);
    c.CurveDensity = q.AsDouble(QStringLiteral("cDensity"), 0.0);
    // The legend stays where the catalogue put it: density-scaled, without PresFact.
    c.LegendYPos = DensityScale(c.CurveDensity, DpToUnit(q.AsDouble(QStringLiteral("cLegende_YPos"), 0.0)));
}

std::pair<double, double> TKesvan::CataloguePressurePoint(double Volume, double Pressure, double Rho) const
{
    return { VolToUnit(Volume * fVolFactor), DpToUnit(DensityScale(Rho, Pressure) * fPresFactor) };
}

TKesvan::TCataloguePointRow TKesvan::ReadCataloguePointRow(TWKADOQuery& q)
{
    TCataloguePointRow row;
    row.volume = q.AsDouble(QStringLiteral("Volumenstrom"), 0.0);
    row.pressure = q.AsDouble(QStringLiteral("Stat_Druck"), 0.0);
    row.current = q.AsDouble(QStringLiteral("I_Ges"), 0.0);
    row.power = q.AsDouble(QStringLiteral("P_Ges"), 0.0);
    row.speed = q.AsDouble(QStringLiteral("Drehzahl"), 0.0);
    row.voltage = q.AsDouble(QStringLiteral("U_Ges"), 0.0);
    return row;
}

void TKesvan::AddCatalogueCurvePoint(TWKADOQuery& q, TKeCurve& c) const
{
    AddCatalogueCurvePoint(ReadCataloguePointRow(q), c);
}

void TKesvan::AddCatalogueCurvePoint(const TCataloguePointRow& Row, TKeCurve& c) const
{
    const double rho = c.CurveDensity;
    const auto [v, s] = CataloguePressurePoint(Row.volume, Row.pressure, rho);
    const double pd = DynPressure(v);
    const double I = DensityScale(rho, Row.current) * fVolFactor;
    const double P = DensityScale(rho, Row.power) * fVolFactor;
    addPoint(c.pres, v, s);
    addPoint(c.pres_Tot, v, s + pd);
    addPoint(c.pow, v, P);
    addPoint(c.I, v, I);
    addPoint(c.N, v, Row.speed);
    addPoint(c.eta_stat, v, P > 0.0 ? FanEfficiency(v, s, P) : 0.0);
    addPoint(c.eta_tot, v, P > 0.0 ? FanEfficiency(v, s + pd, P) : 0.0);
}
