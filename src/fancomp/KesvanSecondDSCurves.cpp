// TKesvan: the second data set's dimensionless characteristic and curve sets. An IEC second data
// set gets one curve by the fan laws from its own characteristic with the motor of the loaded fan
// type; every other second data set reads its measured nominal and fixed-voltage curves.
#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "base/WKNumbers.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/HeadsAndPoints.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"

namespace {

/// Curve types of the second data set's curves.
constexpr int kTypeSpeedLine = 0;
constexpr int kTypeNominal = 2;

QString speedLegend(double n)
{
    return fs::floatToStr(n) + QStringLiteral(" U/min");
}

} // namespace

void TKesvan::LoadSDSDLDaten(const QString& Key)
{
    TSecondDS& s = *fSecDataSet;
    s.DLDaten->Clear();
    if (Key.isEmpty() || s.MotorID <= 0 || s.MotorTyp != QStringLiteral("IEC"))
        return;
    ReadDLCharacteristic(Key, *s.DLDaten, s.LogScale);
}

void TKesvan::LoadSDSLineField(const QString& Key)
{
    TSecondDS& s = *fSecDataSet;
    s.NomCurves->Clear();
    s.FixCurves->Clear();
    if (s.MotorID >= 1 && s.MotorTyp == QStringLiteral("IEC"))
        BuildSDSDLCurve();
    else if (!Key.isEmpty())
        LoadSDSCatalogueCurves(Key);
}

void TKesvan::BuildSDSDLCurve()
{
    TSecondDS& s = *fSecDataSet;
    TDLData& dl = *s.DLDaten;
    // As the fan type's own curves: nothing to scale without a characteristic, a diameter or a
    // highest speed.
    if (dl.DLCurve.pres.NumberOfPoints() < 2 || !(dl.fdRad > 0.0) || !(dl.fmaxN > 0.0))
        return;
    dl.CheckCurves(mnoChangeminN);
    const double rho = dl.DLCurve.CurveDensity;
    // The motor is the one selected for the loaded fan type.
    const TMotorDaten motor = MotorDaten();
    TFanLawState state;
    auto c = std::make_unique<TKeCurve>();
    c->CurveDensity = rho;
    if (motor.NNenn > 0.0 && !fRiementrieb) {
        // The nominal-speed curve, numbered after the fan type's own normal curves.
        const double n = std::min(motor.NNenn, dl.fmaxN);
        c->CurveID = fLineField->Count() + 1;
        c->CurveParameter = n;
        c->CurveType = kTypeNominal;
        c->CurveColor = 0;
        c->ShowNoise = false;
        c->CurveLegend = speedLegend(n);
        AddFanLawPoints(dl, *c, TFanLawSpeeds{n, motor.NNenn, motor.NNenn, false}, state);
        TKeCurve* copy = s.FixCurves->AddCurve();
        copy->Assign(c.get(), false);
        copy->CurveID = 1;
    } else {
        // Without a nominal speed: the characteristic's first speed line.
        if (dl.Len() == 0)
            return;
        const double n = dl.GetCurvesIndex(0);
        c->CurveID = 1;
        c->CurveParameter = n;
        c->CurveType = kTypeSpeedLine;
        c->CurveColor = CurveColorByIndex(0);
        c->ShowNoise = true;
        c->CurveLegend = speedLegend(n);
        AddFanLawPoints(dl, *c, TFanLawSpeeds{n, n, n, false}, state);
    }
    s.NomCurves->AddCurve(std::move(c));
    s.NomCurves->SortByParam(0);
}

void TKesvan::LoadSDSCatalogueCurves(const QString& Key)
{
    TSecondDS& s = *fSecDataSet;
    const TWKConnScope conn(*MyADOCom());
    if (!conn.IsOpen())
        return; // no catalogue: nothing is read
    // The points are read once for both sets and the heads of each set by a statement of their
    // own, matched here by the curve ID as LoadCatalogueCurves matches them; the curves come out
    // as the statements over both tables give them. Heads that share an ID, or IDs that are no
    // whole numbers, are matched by those statements.
    TWKADOQuery* q = LFQuery;
    q->close();
    fs::catalogue::TKeyedPoints<TCataloguePointRow> points;
    if (!ReadCataloguePoints(Key, points)) {
        LoadJoinedSDSCatalogueCurves(Key);
        return;
    }

    // Reads the curves whose heads meet Condition into Set; false, with nothing read, when the
    // heads cannot be matched by their ID. The voltage of nominal-curve points is summed.
    double voltSum = 0.0;
    int voltCount = 0;
    const auto readInto = [&](const QString& Condition, TKeCurves& Set, bool first) {
        q->close();
        q->setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("Kennlinien"))
            + QStringLiteral("FROM Kennlinien WHERE Kennung=?") + Condition + QStringLiteral(" ORDER BY ID"));
        q->addBindValue(Key);
        q->Open();
        if (!fs::catalogue::HeadKeysPairable(*q, QStringLiteral("ID"))) {
            q->close();
            return false;
        }
        const int headId = q->fieldIndex(QStringLiteral("ID"));
        bool started = false;
        for (q->first(); !q->eof(); q->next()) {
            const std::optional<qint32> id = fs::catalogue::HeadKey(*q, headId);
            if (!id)
                continue;
            const auto [from, to] = points.Of(*id);
            if (from == to)
                continue; // a head without points gives no curve
            // The log scale is that of the first curve of the nominal set.
            if (first && !started)
                s.LogScale = q->AsBoolean(QStringLiteral("Log_Scale"), false);
            started = true;
            TKeCurve* cur = Set.AddCurve();
            StartCatalogueCurve(*q, *cur, s.archiviert, false);
            for (auto point = from; point != to; ++point) {
                AddCatalogueCurvePoint(point->second, *cur);
                if (cur->CurveType == kTypeNominal) {
                    voltSum += point->second.voltage;
                    ++voltCount;
                }
            }
        }
        q->close();
        Set.SortByParam(0);
        return true;
    };

    if (!readInto(QStringLiteral(" AND FestSpg=0 AND (cTyp=2 OR cTyp=3)"), *s.NomCurves, true)) {
        LoadJoinedSDSCatalogueCurves(Key);
        return;
    }
    // Voltage of the nominal curves: the mean of their points, a whole number (halves to even).
    if (voltCount > 0)
        s.NominalData.VoltAtNC = fs::floatToStr(RoundToDecimals(0, 0, voltSum / voltCount));
    if (!readInto(QStringLiteral(" AND FestSpg<>0"), *s.FixCurves, false))
        LoadJoinedSDSCatalogueCurves(Key, false);
}

void TKesvan::LoadJoinedSDSCatalogueCurves(const QString& Key, bool Nominal)
{
    TSecondDS& s = *fSecDataSet;
    const TWKConnScope conn(*MyADOCom());
    if (!conn.IsOpen())
        return; // no catalogue: nothing is read
    TWKADOQuery* q = LFQuery;
    const QString head = QStringLiteral("SELECT ")
        + BuildSelectFieldList(MyConnection(), QStringLiteral("Kennlinien,KennlinienPkte"))
        + QStringLiteral(" FROM Kennlinien INNER JOIN KennlinienPkte ON (Kennlinien.ID = KennlinienPkte.ID) "
                         "AND (Kennlinien.Kennung = KennlinienPkte.Kennung) WHERE Kennlinien.Kennung=?");

    // Reads the curves of one statement into Set, one curve per "Kennlinien.ID" run; the voltage of
    // nominal-curve rows is summed.
    double voltSum = 0.0;
    int voltCount = 0;
    const auto readInto = [&](const QString& tail, TKeCurves& Set, bool first) {
        q->close();
        q->setSql(head + tail);
        q->addBindValue(Key);
        q->Open();
        if (first && !q->eof())
            s.LogScale = q->AsBoolean(QStringLiteral("Log_Scale"), false);
        TKeCurve* cur = nullptr;
        int curID = 0;
        for (q->first(); !q->eof(); q->next()) {
            const int id = q->AsInteger(QStringLiteral("Kennlinien.ID"), 0);
            if (cur == nullptr || id != curID) {
                cur = Set.AddCurve();
                curID = id;
                StartCatalogueCurve(*q, *cur, s.archiviert, false);
            }
            AddCatalogueCurvePoint(*q, *cur);
            if (cur->CurveType == kTypeNominal) {
                voltSum += q->AsDouble(QStringLiteral("U_Ges"), 0.0);
                ++voltCount;
            }
        }
        q->close();
        Set.SortByParam(0);
    };

    if (Nominal) {
        readInto(QStringLiteral(" AND FestSpg=0 AND (cTyp=2 OR cTyp=3) ORDER BY Kennlinien.ID, Pos ASC"), *s.NomCurves, true);
        // Voltage of the nominal curves: the mean of their points, a whole number (halves to even).
        if (voltCount > 0)
            s.NominalData.VoltAtNC = fs::floatToStr(RoundToDecimals(0, 0, voltSum / voltCount));
    }
    readInto(QStringLiteral(" AND FestSpg<>0 ORDER BY Kennlinien.ID, Pos ASC"), *s.FixCurves, false);
}
