// The whole selection search on a pool of threads: each thread checks found fan types on a
// component and a catalogue connection of its own; the hits are merged in the order of the found
// types.
#include "fancomp/SelectionSearch.h"

#include "fancomp/Kesvan_Comp.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// The hits of one found fan type, taken over from the checking component.
using TTypeHits = std::vector<std::unique_ptr<TCheckedFan>>;

/// What every thread shares: the found types, one slot of hits per type, the next type to take
/// and the first failure.
struct TSharedWork {
    const TKesvan& master;
    const TSelectionDuty& duty;
    std::vector<TTypeHits> hits;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    QString error;

    void Fail(const QString& Why)
    {
        const std::lock_guard<std::mutex> lock(errorLock);
        if (!failed.exchange(true))
            error = Why;
    }
};

/// Gives Worker the settings of Master that the check of a fan type reads.
void CopySettings(const TKesvan& Master, TKesvan& Worker)
{
    // Shared lists the worker only reads; set before Assign, which looks the currency up there.
    Worker.Currencies = Master.Currencies;
    Worker.ListOfMotors = Master.ListOfMotors;
    Worker.Assign(Master, true);
    Worker.SetExcludedCats(Master.ExcludedCats());
    Worker.SetDataPrefix(Master.DataPrefix());
}

/// Checks found fan types until none is left: the fan type is loaded, its variants computed at the
/// duty, and the hits moved into the type's slot.
void CheckTypes(TSharedWork& Work)
{
    try {
        TKesvan worker;
        CopySettings(Work.master, worker);
        if (!worker.StartKesvanConn()) {
            Work.Fail(QStringLiteral("The catalogue could not be opened"));
            return;
        }
        const TFanList& found = *Work.master.SearchResult;
        const double bdSpeed = Work.master.BDSpeed();
        const double bdPower = Work.master.BDPower();
        for (;;) {
            if (Work.failed.load())
                break;
            const int i = Work.next.fetch_add(1);
            if (i >= found.Count())
                break;
            TFanListItem& fan = *found.GetItem(i);
            // Every type starts from the caller's belt-drive speed and power: a belt-drive type
            // checked before on this component must not pass its own on to the next type.
            worker.SetBDSpeed(bdSpeed);
            worker.SetBDPower(bdPower);
            worker.LoadDataForCheck(fan.FvTyp, fan.FFrequency, fan.FMotorID);
            worker.CheckFans(fan, Work.duty.vol, Work.duty.dp, Work.duty.dpdyn_Fact, Work.duty.WithMLose);
            TCheckedFans& checked = *worker.CheckedFans;
            TTypeHits& slot = Work.hits[std::size_t(i)];
            slot.reserve(std::size_t(checked.Count()));
            for (int h = 0; h < checked.Count(); ++h)
                slot.push_back(checked.SetItem(h, nullptr));
            checked.ClearData();
        }
        worker.StopKesvanConn();
    } catch (const fs::db::Error& e) {
        Work.Fail(e.message());
    } catch (const std::exception& e) {
        Work.Fail(QString::fromUtf8(e.what()));
    }
}

} // namespace

bool RunSelectionSearch(TKesvan& Master, const TSelectionDuty& Duty, int Threads, TCheckedFans& Hits, QString* Error)
{
    Hits.ClearData();
    const auto fail = [Error](const QString& Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    if (!Master.SearchFans(Duty.vol, Duty.dp, Duty.CheckSize))
        return fail(Master.SearchError().isEmpty() ? QStringLiteral("The search found no fan types")
                                                   : Master.SearchError());
    const int types = Master.SearchResult->Count();
    if (types == 0)
        return true;
    if (Threads <= 0)
        Threads = int(std::max(1u, std::thread::hardware_concurrency()));
    Threads = std::min(Threads, types);

    TSharedWork work{Master, Duty, std::vector<TTypeHits>(std::size_t(types)), {}, {}, {}, {}};
    if (Threads == 1) {
        CheckTypes(work);
    } else {
        std::vector<std::thread> pool;
        pool.reserve(std::size_t(Threads));
        for (int t = 0; t < Threads; ++t)
            pool.emplace_back([&work] { CheckTypes(work); });
        for (std::thread& t : pool)
            t.join();
    }
    if (work.failed.load())
        return fail(work.error);
    for (TTypeHits& typeHits : work.hits)
        for (std::unique_ptr<TCheckedFan>& hit : typeHits)
            Hits.AddItem(std::move(hit));
    return true;
}

namespace {

/// Exact text of a floating number: hexadecimal, so that equal texts mean equal bits.
QString exact(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return QString::fromLatin1(text);
}

class THitWriter {
public:
    void Num(double x) { m_line += exact(x) + u' '; }
    void Int(long long x) { m_line += QString::number(x) + u' '; }
    void Text(const QString& s) { m_line += u'"' + s + QStringLiteral("\" "); }

    void Spline(const TKeSpline& S)
    {
        Int(S.NumberOfPoints());
        for (int i = 1; i <= S.NumberOfPoints(); ++i) {
            const TVertex v = S.Point(i);
            Num(double(v.X));
            Num(double(v.Y));
        }
    }

    void Curve(const TKeCurve* C)
    {
        if (!C) {
            Text(QStringLiteral("no curve"));
            return;
        }
        Int(C->CurveID);
        Num(C->CurveParameter);
        Int(C->CurveType);
        for (const TKeSpline* s : { &C->pres, &C->pres_Tot, &C->pow, &C->Shaftpow, &C->I, &C->I1, &C->I2, &C->I3,
                 &C->N, &C->U, &C->eta_stat, &C->eta_tot, &C->LwVol, &C->LwDP, &C->veloIN, &C->veloOUT })
            Spline(*s);
    }

    void Octaves(const TOctaves& O)
    {
        Text(O.Typ);
        Text(O.Mounting);
        for (double x : { O.Total, O.LPx, O.LP1, O.Oct63Hz, O.Oct125Hz, O.Oct250Hz, O.Oct500Hz, O.Oct1kHz, O.Oct2kHz,
                 O.Oct4kHz, O.Oct8kHz })
            Num(x);
    }

    void Point(const TOperatingPoint& P)
    {
        Text(P.fCaption);
        Int(P.PointSet);
        for (double x : { P.sLFP, P.sVol, P.sdp, P.Vol, P.dp, P.dp_dyn, P.dp_Install, P.dp_Inlet, P.dp_add, P.dp_tot,
                 P.AnlParabel, P.Param, P.P, P.PShaft, P.PShaftVent, P.I, P.N, P.eta_stat, P.eta_tot, P.eta_Mot,
                 P.eta_BD, P.eta_FU, P.Lw, P.LoadFactor, P.LFP, P.SFP, P.FEI, P.FEPact, P.FEPref, P.etaNCC,
                 P.Velocity, P.Velocity_out, P.FMT, P.Control })
            Num(x);
        Int(P.sSpeed);
        Octaves(P.OctavesIN);
        Octaves(P.OctavesOUT);
        Octaves(P.OctavesCAS);
        Curve(P.MyCurve.get());
    }

    void Nominal(const TNominalData& N)
    {
        for (const QString* s : { &N.U, &N.U2, &N.f, &N.f2, &N.VoltAtI1, &N.VoltAtI2, &N.VoltAtNC, &N.IP, &N.Comments,
                 &N.EffClass, &N.ERP.Lot11PDF })
            Text(*s);
        for (double x : { N.I1, N.I2, N.P1, N.P2, N.N1, N.N2, N.FMT1, N.FMT2, N.minT1, N.minT2, N.C, N.C2, N.dpst1,
                 N.dpst2, N.dI, N.IA_Fact, N.maxT, N.maxTdRate, N.ECminControl, N.ECmaxControl, N.ECNomSpeed,
                 N.Density, N.KFactor, N.ERP.AirFlow, N.ERP.PressureStat, N.ERP.PressureTot, N.ERP.eta,
                 N.ERP.InputPower, N.ERP.Lot11, N.ERP.Velocity })
            Num(x);
        for (int x : { N.ERP.Typ, N.ERP.rpm, N.ERP.Grade_N, N.ERP.State, int(N.ControlTyp) })
            Int(x);
    }

    void Motor(const TMotorDaten& M)
    {
        for (const QString* s : { &M.Baugroesse, &M.ArtNr, &M.Polzahl, &M.U, &M.Bauform, &M.Hersteller, &M.ISOKlasse,
                 &M.IP, &M.MotSchutz, &M.EffKlasse })
            Text(*s);
        for (double x : { M.f, M.PAusl, M.eta, M.PNenn, M.INenn, M.NNenn, M.maxN, M.maxF, M.SF, M.Gewicht, M.DWelle,
                 M.etaRT, M.HK_Preis, M.max_Rabatt })
            Num(x);
        Int(M.ExMot ? 1 : 0);
        Int(M.ID);
    }

    void Hit(const TCheckedFan& H)
    {
        Text(H.FanType);
        Text(H.Frequency);
        Int(H.MotorID);
        Int(H.VarIndex);
        Text(H.ArtNr);
        Int(H.Result);
        for (const QString* s : { &H.Series, &H.CatPic, &H.Caption, &H.LangID, &H.DrawingFile, &H.FanTitle,
                 &H.Motortyp, &H.Phase, &H.Voltage, &H.ShortDes, &H.AccBasic, &H.AccAdd, &H.VentList })
            Text(*s);
        for (int x : { H.MainCat, H.SubCat, H.SeriesID, H.ERPState, H.EffGrade, H.maxOrderCount, H.ExFan ? 1 : 0,
                 H.Archived ? 1 : 0 })
            Int(x);
        for (double x : { H.Height, H.Width, H.Length, H.FanPrice, H.RTPrice, H.Section })
            Num(x);
        Point(*H.OPDaten);
        Point(*H.SOPDaten);
        Point(*H.rOPDaten);
        Nominal(H.NominalData);
        Motor(H.MotData);
    }

    QString Take()
    {
        QString line = std::move(m_line);
        m_line.clear();
        return line;
    }

private:
    QString m_line;
};

} // namespace

QString SelectionHitsText(const TCheckedFans& Hits)
{
    QString text;
    THitWriter w;
    for (int i = 0; i < Hits.Count(); ++i) {
        w.Hit(*Hits.GetItem(i));
        text += w.Take() + u'\n';
    }
    return text;
}
