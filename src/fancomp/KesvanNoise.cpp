// TKesvan: loading the sound data of a fan type (relative octave spectra and measured noise
// points) and placing the noise points on the characteristic curves.
#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/HeadsAndPoints.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/Kesvan_Comp.h"

#include <cmath>

namespace {

/// Column names of the octave bands: "<type>_63Hz" .. "<type>_8kHz".
constexpr std::array<const char*, kOctaveBands> kBandColumn = {"63Hz", "125Hz", "250Hz", "500Hz",
                                                               "1kHz", "2kHz", "4kHz", "8kHz"};
/// The column names of one spectrum's bands, total and mounting. They are made once: the query
/// finds a column by a name text it has met before without searching its field list again.
struct SpectrumColumns {
    std::array<QString, kOctaveBands> bands; ///< "<type>_63Hz" .. "<type>_8kHz"
    QString list;                            ///< "Oktavband_<type>"
    QString total;                           ///< "Delta_<type>"
    QString mounting;                        ///< "Mounting_<type>"
};

/// The column names of the spectra "IN", "OUT" and "CAS", in this order.
const std::array<SpectrumColumns, 3>& spectrumColumns()
{
    static const std::array<SpectrumColumns, 3> columns = [] {
        const std::array<QString, 3> types = {QStringLiteral("IN"), QStringLiteral("OUT"), QStringLiteral("CAS")};
        std::array<SpectrumColumns, 3> all;
        for (size_t t = 0; t < all.size(); ++t) {
            for (size_t b = 0; b < all[t].bands.size(); ++b)
                all[t].bands[b] = types[t] + QLatin1Char('_') + QLatin1String(kBandColumn[b]);
            all[t].list = QStringLiteral("Oktavband_") + types[t];
            all[t].total = QStringLiteral("Delta_") + types[t];
            all[t].mounting = QStringLiteral("Mounting_") + types[t];
        }
        return all;
    }();
    return columns;
}

/// A measuring point on a parabola at least this steep (Pa per (m³/h)² of one fan) lies at the
/// zero-flow end of the curves.
constexpr double kSteepParabola = 100.0;

void addPoint(TKeSpline& s, double x, double y)
{
    s.AddPoint(TVertex{float(x), float(y)});
}

/// The spline without points, keeping its interpolation setting.
void emptySpline(TKeSpline& s)
{
    s.Clear(s.Interpolated());
}

/// Flow, pressure and speed of point Index (1-based) of a curve; the speed 0 when the speed
/// spline has no such point.
struct CurvePoint {
    double vol = 0.0;
    double dp = 0.0;
    double n = 0.0;
};

CurvePoint pointOf(const TKeCurve& c, int Index)
{
    const TVertex p = c.pres.Point(Index);
    const double n = Index <= c.N.NumberOfPoints() ? double(c.N.PointY(Index)) : 0.0;
    return CurvePoint{p.X, p.Y, n};
}

} // namespace

void TKesvan::LoadNoiseData()
{
    if (fNoiseKey.isEmpty())
        return;
    LoadSoundDataFor(fNoiseKey, fSoundAW, fSoundNW, fMainLWA, fLOGFact);
    FillNoiseCurves();
}

void TKesvan::LoadSDSNoiseData(const QString& Key)
{
    if (Key.isEmpty())
        return;
    TSecondDS& s = *fSecDataSet;
    LoadSoundDataFor(Key, s.SoundAW, s.SoundNW, s.MainLWA, s.LOGFact);
    FillSDSNoiseCurves();
}

void TKesvan::LoadSoundDataFor(const QString& Key, TSoundData& AW, TSoundData& NW, QString& MainType, double& LOGFact)
{
    const TWKConnScope conn(*MyADOCom());
    if (!conn.IsOpen())
        return; // no catalogue: nothing is read
    // The head and the points are read by two statements: one over both tables would carry the
    // head's columns on every point.
    TWKADOQuery* head = ADOTemp;
    const ClosingQuery closingHead(*head);
    const ClosingQuery closingPoints(*PointsQuery);
    TWKADOQuery* points = fs::catalogue::OpenHeadAndPoints(
        *head, *PointsQuery,
        QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("Schalldaten"))
            + QStringLiteral("FROM Schalldaten WHERE Kennung=?"),
        [this] {
            return QStringLiteral("SELECT ") + BuildSelectFieldList(MyConnection(), QStringLiteral("Schallpunkte"))
                + QStringLiteral("FROM Schallpunkte WHERE Kennung=? ORDER BY Point_ID");
        },
        [this] {
            return QStringLiteral("SELECT ")
                + BuildSelectFieldList(MyConnection(), QStringLiteral("Schalldaten,Schallpunkte"))
                + QStringLiteral("FROM Schalldaten INNER JOIN Schallpunkte ON Schalldaten.Kennung = "
                                 "Schallpunkte.Kennung WHERE Schalldaten.Kennung=? ORDER BY Point_ID");
        },
        Key);
    const int count = points ? points->recordCount() : 0;
    AW.NoiseData.assign(size_t(count), TNoiseRec());
    NW.NoiseData.assign(size_t(count), TNoiseRec());

    if (count > 0) {
        TWKADOQuery* q = head;
        q->first();
        MainType = q->AsString(QStringLiteral("MainType"), QString());
        // The catalogue gives the bands either as 24 columns or as three list texts.
        const bool bandColumns = q->FieldExists(QStringLiteral("IN_63Hz"));
        const auto& columns = spectrumColumns();
        const struct {
            TOctaves& oct;
            const SpectrumColumns& cols;
            QString label;
        } spectra[] = {{AW.OctIN, columns[0], QStringLiteral(",in)")},
                       {AW.OctOUT, columns[1], QStringLiteral(",out)")},
                       {AW.OctCAS, columns[2], QStringLiteral(",cas)")}};
        for (const auto& sp : spectra) {
            const auto bands = OctaveBands(sp.oct);
            if (bandColumns) {
                for (int b = 0; b < kOctaveBands; ++b)
                    *bands[size_t(b)] = q->AsDouble(sp.cols.bands[size_t(b)], kNoOctaveData);
            } else {
                const QString list = q->AsString(sp.cols.list, QString());
                for (int b = 0; b < kOctaveBands; ++b)
                    *bands[size_t(b)] = OctaveValueFromList(list, kOctaveBandHz[size_t(b)]);
            }
            sp.oct.Total = q->AsDouble(sp.cols.total, 0.0);
            sp.oct.Mounting = q->AsString(sp.cols.mounting, QString());
            sp.oct.Typ = QLatin1Char('(') + sp.oct.Mounting + sp.label;
            sp.oct.LP1 = SoundPressureFromPower(sp.oct.Total, 1.0);
            sp.oct.LPx = SoundPressureAtDistance(fSoundDistance, 1.0, sp.oct.LP1);
        }
        LOGFact = q->AsDouble(QStringLiteral("LOG"), 0.0);
        DeriveUnweightedSpectrum(AW, NW, MainType);
        for (TOctaves* o : {&NW.OctIN, &NW.OctOUT, &NW.OctCAS}) {
            o->LP1 = SoundPressureFromPower(o->Total, 1.0);
            o->LPx = SoundPressureAtDistance(fSoundDistance, 1.0, o->LP1);
        }
    }

    // The unweighted noise points carry the main type's offset between the two systems.
    const TOctaves* mainNW = SpectrumByType(NW, MainType);
    const double offsetNW = mainNW != nullptr ? mainNW->Total : 0.0;
    size_t i = 0;
    if (count > 0) {
        TWKADOQuery* q = points;
        // The fields of the points are found once for all of them.
        const TFieldAt show(*q, QStringLiteral("show")), parabola(*q, QStringLiteral("m")),
            speed(*q, QStringLiteral("n")), level(*q, QStringLiteral("LwA"));
        for (q->first(); !q->eof() && i < AW.NoiseData.size(); q->next(), ++i) {
            TNoiseRec r;
            r.fVisible = show.Boolean(*q, false);
            // Parabola of one fan in Pa/(m³/h)²; the arrangement's flow is fVolFactor times larger.
            r.AnlParaM = ParabolaCoefToUnit(parabola.Double(*q, 0.0) / (fVolFactor * fVolFactor));
            r.n = speed.Double(*q, 0.0);
            r.Noise = level.Double(*q, 0.0);
            AW.NoiseData[i] = r;
            r.Noise += offsetNW;
            NW.NoiseData[i] = r;
        }
    }
}

void TKesvan::FillNoiseCurves()
{
    FillNoiseCurvesOf({fLineField.get(), fFixedLF.get()}, fSoundAW, fSoundNW, fMainLWA, fLOGFact, *fDLDaten);
}

void TKesvan::FillSDSNoiseCurves()
{
    TSecondDS& s = *fSecDataSet;
    FillNoiseCurvesOf({s.NomCurves.get()}, s.SoundAW, s.SoundNW, s.MainLWA, s.LOGFact, *s.DLDaten);
}

void TKesvan::FillNoiseCurvesOf(const std::vector<TKeCurves*>& Sets, const TSoundData& AW, const TSoundData& NW,
                                const QString& MainType, double LOGFact, TDLData& DL) const
{
    const TSoundData& sound = fNoisePowerSystem == nps_NW ? NW : AW;
    const double kMin = ParabolaCoefToUnit(kSteepParabola / (fVolFactor * fVolFactor));
    // FanCount fans of equal level: +10·log10(FanCount) dB.
    const double fanTerm = 10.0 * std::log10(double(std::max(fFanCount, 1)));
    for (TKeCurves* set : Sets) {
        for (int ci = 0; ci < set->Count(); ++ci) {
            TKeCurve& c = *set->Items(ci);
            c.NoiseData.ClearData();
            c.NoiseData.Reserve(int(sound.NoiseData.size()));
            emptySpline(c.LwVol);
            emptySpline(c.LwDP);
            const int np = c.pres.NumberOfPoints();
            if (np == 0)
                continue;
            const bool descending = c.pres.PointX(1) >= c.pres.PointX(np);
            const int zeroFlowEnd = descending ? np : 1;
            const int freeEnd = descending ? 1 : np;
            // The curve's splines do not change while its noise points are placed.
            std::optional<TNoisePlacementCache::TCurveCrossings> crossings;
            for (const TNoiseRec& r : sound.NoiseData) {
                CurvePoint at;
                if (r.AnlParaM >= kMin) {
                    at = pointOf(c, zeroFlowEnd);
                } else if (r.AnlParaM > 0.0) {
                    if (!crossings)
                        crossings.emplace(fNoisePlacements.Curves(c));
                    const std::optional<TNoisePlacementPoint> hit = crossings->Crossing(r.AnlParaM);
                    if (!hit)
                        continue; // the measuring parabola does not meet this curve
                    at = CurvePoint{hit->vol, hit->dp, hit->n};
                } else {
                    at = pointOf(c, freeEnd);
                }
                // Speed law of the sound power; without a speed on either side the level stays
                // the measured one.
                double noise = r.Noise;
                if (at.n > 0.0 && r.n > 0.0)
                    noise += LOGFact * std::log10(at.n / r.n);
                noise += fanTerm;
                c.AddNoisePoint(r.fVisible, r.AnlParaM, at.vol, at.dp, at.n, noise);
                addPoint(c.LwVol, at.vol, noise);
                addPoint(c.LwDP, at.dp, noise);
            }
        }
    }

    // The dimensionless curve: its sound points (over phi and over psi) shifted by the main
    // spectrum's offset of the chosen system.
    const TOctaves* main = SpectrumByType(sound, MainType);
    const double offset = main != nullptr ? main->Total : 0.0;
    TKeCurve& dl = DL.DLCurve;
    emptySpline(dl.LwVol);
    for (int i = 1; i <= dl.veloIN.NumberOfPoints(); ++i)
        addPoint(dl.LwVol, dl.veloIN.PointX(i), dl.veloIN.PointY(i) + offset);
    emptySpline(dl.LwDP);
    for (int i = 1; i <= dl.veloOUT.NumberOfPoints(); ++i)
        addPoint(dl.LwDP, dl.veloOUT.PointX(i), dl.veloOUT.PointY(i) + offset);
}
