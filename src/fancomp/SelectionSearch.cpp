// The whole selection search on a pool of threads: each thread checks found fan types on a
// component and a catalogue connection of its own; the hits are merged in the order of the found
// types.
#include "fancomp/SelectionSearch.h"

#include "base/WKADOScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ReadSnapshot.h"
#include "platform/db/ResultMemo.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

/// The most memory the rows kept between searches may take.
constexpr std::size_t kKeptRowBytes = std::size_t(512) << 20;

/// The hits of one found fan type, taken over from the checking component, and the pool's thread
/// that made them.
struct TTypeHits {
    int thread = -1;
    std::vector<std::unique_ptr<TCheckedFan>> hits;
};

/// The kept curves of the fan types of one catalogue, by KeptCurvesKey.
using TKeptCurvesByType = std::unordered_map<QString, TKeptCurves>;

/// The fan type of a found type as LoadData looks it up.
QString KeptCurvesKey(const TFanListItem& Fan)
{
    return Fan.FvTyp + u'\n' + Fan.FFrequency + u'\n' + QString::number(Fan.FMotorID);
}

/// One search as the pool's threads see it: the settings to check with, the found types as the
/// search statement gives them, one slot of hits per found type, the next type to take and the
/// first failure.
struct TSearchJob {
    TSearchJob(const TKesvan& Settings, const TSelectionDuty& Duty)
        : settings(Settings)
        , duty(Duty)
    {
    }

    const TKesvan& settings;
    const TSelectionDuty& duty;
    double bdSpeed = 0.0;
    double bdPower = 0.0;
    QString catalogueKey;
    /// The curves kept from earlier searches of the same catalogue; not changed during the search.
    const TKeptCurvesByType* kept = nullptr;
    /// The rows the threads' statements read in this and earlier searches of the same catalogue.
    std::shared_ptr<fs::db::ResultMemo> rows;
    /// The curves the threads read in this search, for the types not kept yet.
    std::mutex newKeptLock;
    std::vector<std::pair<QString, TKeptCurves>> newKept;
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    QString error;

    /// The hits an earlier search of the pool made, taken out of the caller's list when this search
    /// starts, by the thread that made them. Each thread frees its own before it checks types: in
    /// the memory of the thread that allocated them they are freed several times faster than by
    /// another thread, and the threads do not wait for each other's memory.
    std::vector<std::vector<std::unique_ptr<TCheckedFan>>> earlierHitsByThread;

    /// Adds a found type, complete and not changed again, for the threads to check. The types
    /// are handed over kBatch at a time (EndPublishing hands over the rest).
    void Publish(TFanListItem& Fan)
    {
        m_pending.push_back(&Fan);
        if (m_pending.size() >= kBatch)
            Flush();
    }

    /// No further types will be found.
    void EndPublishing()
    {
        Flush();
        {
            const std::lock_guard<std::mutex> guard(m_queueLock);
            m_ended = true;
        }
        m_queued.notify_all();
    }

    /// The next found type to check and the slot for its hits, waiting while the search statement
    /// may still find one; false when none is left or the search failed.
    bool Take(TFanListItem*& Fan, TTypeHits*& Slot)
    {
        std::unique_lock<std::mutex> guard(m_queueLock);
        ++m_waiting;
        m_queued.wait(guard, [this] { return m_next < m_found.size() || m_ended || failed.load(); });
        --m_waiting;
        if (failed.load() || m_next >= m_found.size())
            return false;
        Fan = m_found[m_next];
        Slot = &m_hits[m_next];
        ++m_next;
        return true;
    }

    /// The hits of every found type in the order they were found; read once every thread is done.
    std::deque<TTypeHits>& Hits() { return m_hits; }

    void Fail(const QString& Why)
    {
        {
            const std::lock_guard<std::mutex> lock(errorLock);
            if (!failed.exchange(true))
                error = Why;
        }
        // Threads waiting for a found type stop at once.
        {
            const std::lock_guard<std::mutex> guard(m_queueLock);
        }
        m_queued.notify_all();
    }

private:
    /// Found types handed to the threads together. Threads that check while the search statement
    /// runs slow it down, and every hand-over wakes the waiting ones: where the statement finds few
    /// types among many rows, the threads are better left waiting for a batch than woken for each
    /// type (on the 5,000-type sample 64 gave the steadiest times of batches from 16 to 128).
    static constexpr std::size_t kBatch = 64;

    void Flush()
    {
        if (m_pending.empty())
            return;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> guard(m_queueLock);
            for (TFanListItem* fan : m_pending) {
                m_found.push_back(fan);
                m_hits.emplace_back();
            }
            wake = m_waiting > 0;
        }
        m_pending.clear();
        if (wake)
            m_queued.notify_all();
    }

    std::vector<TFanListItem*> m_pending; // found, not handed over yet (the search's thread only)
    std::mutex m_queueLock;
    std::condition_variable m_queued;
    std::vector<TFanListItem*> m_found;
    /// A deque: a thread writes into its slot while further slots are added.
    std::deque<TTypeHits> m_hits;
    std::size_t m_next = 0;
    int m_waiting = 0;
    bool m_ended = false;
};

/// What one thread of the pool keeps from search to search: its component, whether its connection
/// is open and for which catalogue.
struct TWorkerState {
    int thread = 0; ///< the thread's place in the pool, from 0
    TKesvan worker;
    bool open = false;
    QString catalogueKey;
    int searchesOnConnection = 0; ///< searches the open connection served, this one included
    std::atomic<int>* connectionsOpened = nullptr;

    void Close()
    {
        if (open)
            worker.StopKesvanConn();
        open = false;
        catalogueKey.clear();
        searchesOnConnection = 0;
    }
};

/// The catalogue a component reads: its connection settings and, for a catalogue file, the file's
/// identity, size and modification time, so that a file written or replaced since gives another
/// key. The key stays in memory only (it holds the connection's settings).
QString CatalogueKey(const TKesvan& K)
{
    const TWKADOCom& com = *K.MyADOCom();
    const TDBConn& c = com.DBConn();
    QString key = c.Provider + u'\n' + c.Source + u'\n' + c.Catalog + u'\n' + c.UserName + u'\n' + c.Password
        + u'\n' + c.ExtendedProperties + u'\n' + QString::number(int(c.Mode));
    if (const TADOConnection* connection = com.ADOConnection())
        key += u'\n' + connection->connectionString();
    struct stat st {};
    const QByteArray path = QFile::encodeName(c.Source + c.Catalog);
    if (!c.Catalog.isEmpty() && ::stat(path.constData(), &st) == 0) {
        for (const long long part : { (long long)st.st_dev, (long long)st.st_ino, (long long)st.st_size,
                 (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec,
                 (long long)st.st_ctim.tv_nsec })
            key += u'\n' + QString::number(part);
    }
    return key;
}

/// Gives Worker the settings of Settings that the check of a fan type reads.
void CopySettings(const TKesvan& Settings, TKesvan& Worker)
{
    // Shared lists the worker only reads; set before Assign, which looks the currency up there.
    Worker.Currencies = Settings.Currencies;
    Worker.ListOfMotors = Settings.ListOfMotors;
    Worker.Assign(Settings, true);
    Worker.SetExcludedCats(Settings.ExcludedCats());
    Worker.SetDataPrefix(Settings.DataPrefix());
}

/// Checks found fan types of Job on the thread's component until none is left: the fan type is
/// loaded, its variants computed at the duty, and the hits moved into the type's slot.
void CheckTypes(TSearchJob& Job, TWorkerState& State)
{
    if (std::size_t(State.thread) < Job.earlierHitsByThread.size())
        Job.earlierHitsByThread[std::size_t(State.thread)].clear();
    try {
        CopySettings(Job.settings, State.worker);
        if (State.open && State.catalogueKey != Job.catalogueKey)
            State.Close();
        if (!State.open) {
            if (!State.worker.StartKesvanConn()) {
                Job.Fail(QStringLiteral("The catalogue could not be opened"));
                return;
            }
            State.open = true;
            State.catalogueKey = Job.catalogueKey;
            if (State.connectionsOpened)
                State.connectionsOpened->fetch_add(1);
        }
        TKesvan& worker = State.worker;
        worker.SetCheckOnly(true);
        // A connection that serves a second search is kept between searches: from then on it reads
        // the catalogue through a file map, shared by the threads, instead of copying the pages
        // into a cache of its own. A pool made for one search would pay more for the first touch
        // of every mapped page than the copies cost.
        if (++State.searchesOnConnection == 2)
            worker.MyConnection()->mapFileForReading();
        // The rows of a type checked in an earlier search are taken from the pool's memo instead
        // of being read again.
        worker.MyConnection()->useResultMemo(Job.rows);
        // One read transaction for all the types this thread checks: every type of the search
        // sees the same state of the catalogue, and the file is locked and checked for changes
        // once instead of twice per type. Within it the catalogue does not change, so the rows
        // that many types share are read once; between searches it may change.
        const fs::db::ReadSnapshot snapshot(worker.MyConnection());
        worker.KeepSharedTables(true);
        std::vector<std::pair<QString, TKeptCurves>> newKept;
        std::optional<TKeptCurves> read;
        TFanListItem* found = nullptr;
        TTypeHits* slot = nullptr;
        while (Job.Take(found, slot)) {
            TFanListItem& fan = *found;
            // Every type starts from the caller's belt-drive speed and power: a belt-drive type
            // checked before on this component must not pass its own on to the next type.
            worker.SetBDSpeed(Job.bdSpeed);
            worker.SetBDPower(Job.bdPower);
            // A type whose curves an earlier search of this catalogue kept is loaded only when
            // the duty can be reached on them, and then at once as a whole.
            const QString key = KeptCurvesKey(fan);
            const auto kept = Job.kept->find(key);
            const bool isKept = kept != Job.kept->end();
            const TKeptDutyAnswer answer = isKept ? worker.KeptCurvesAtDuty(kept->second, fan, Job.duty.vol,
                                                        Job.duty.dp, Job.duty.dpdyn_Fact, Job.duty.WithMLose)
                                                  : kdaUnknown;
            if (answer == kdaMissed)
                continue;
            bool loaded = true;
            if (answer == kdaWithinCurves)
                worker.LoadDataForCheck(fan.FvTyp, fan.FFrequency, fan.FMotorID);
            else
                loaded = worker.LoadDataForCheckAt(
                    fan, Job.duty.vol, Job.duty.dp, Job.duty.dpdyn_Fact, Job.duty.WithMLose, isKept ? nullptr : &read);
            if (!isKept && read)
                newKept.emplace_back(key, std::move(*read));
            if (!loaded)
                continue; // the duty's point is not reached: no variant of the type is a hit
            worker.CheckFans(fan, Job.duty.vol, Job.duty.dp, Job.duty.dpdyn_Fact, Job.duty.WithMLose);
            if (!isKept && !read)
                if (std::optional<TKeptCurves> characteristic = worker.CheckedCharacteristic())
                    newKept.emplace_back(key, std::move(*characteristic));
            TCheckedFans& checked = *worker.CheckedFans;
            slot->thread = State.thread;
            slot->hits.reserve(std::size_t(checked.Count()));
            for (int h = 0; h < checked.Count(); ++h)
                slot->hits.push_back(checked.SetItem(h, nullptr));
            checked.ClearData();
        }
        const std::lock_guard<std::mutex> lock(Job.newKeptLock);
        for (auto& entry : newKept)
            Job.newKept.push_back(std::move(entry));
    } catch (const fs::db::Error& e) {
        Job.Fail(e.message());
        // The connection may be in any state after a failed statement: the next search opens it
        // afresh.
        State.Close();
    } catch (const std::exception& e) {
        Job.Fail(QString::fromUtf8(e.what()));
        State.Close();
    }
}

/// Sets the master's found types and hit lists aside while its settings are copied (the workers
/// take none of them from the copy, and they may be long) and puts them back.
class ResultListsAside {
public:
    explicit ResultListsAside(TKesvan& Master)
        : m_master(Master)
    {
        std::swap(m_found, Master.SearchResult);
        std::swap(m_checked, Master.CheckedFans);
        std::swap(m_articles, Master.DFResults);
    }
    ~ResultListsAside()
    {
        std::swap(m_found, m_master.SearchResult);
        std::swap(m_checked, m_master.CheckedFans);
        std::swap(m_articles, m_master.DFResults);
    }
    ResultListsAside(const ResultListsAside&) = delete;
    ResultListsAside& operator=(const ResultListsAside&) = delete;

private:
    TKesvan& m_master;
    std::unique_ptr<TFanList> m_found = std::make_unique<TFanList>();
    std::unique_ptr<TCheckedFans> m_checked = std::make_unique<TCheckedFans>();
    std::unique_ptr<TDFResults> m_articles = std::make_unique<TDFResults>();
};

/// Lets a connection keep its results in a memo for a scope, and gives it back the memo it used
/// before (see fs::db::Connection::useResultMemo).
class TResultMemoScope {
public:
    TResultMemoScope(fs::db::Connection* Connection, std::shared_ptr<fs::db::ResultMemo> Memo)
        : m_connection(Connection)
    {
        if (!m_connection || !Memo)
            return;
        m_before = m_connection->usedResultMemo();
        m_connection->useResultMemo(std::move(Memo));
    }
    ~TResultMemoScope()
    {
        if (m_connection && m_connection->isOpen())
            m_connection->useResultMemo(m_before);
    }
    TResultMemoScope(const TResultMemoScope&) = delete;
    TResultMemoScope& operator=(const TResultMemoScope&) = delete;

private:
    fs::db::Connection* m_connection = nullptr;
    std::shared_ptr<fs::db::ResultMemo> m_before;
};

} // namespace

struct TSelectionPool::TImpl {
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    std::uint64_t generation = 0;
    int running = 0;
    bool stop = false;
    TSearchJob* job = nullptr;
    std::atomic<int> connectionsOpened{0};
    /// The hits the last search put into the caller's list, in its order, and the thread that made
    /// each: the next search hands each hit still in its place to that thread to free.
    std::vector<std::pair<std::uintptr_t, int>> lastHits;
    /// The curves kept from the searches of the catalogue keptCatalogue (see TKeptCurves).
    TKeptCurvesByType kept;
    /// Whether the pool keeps rows for later searches (a pool made for one search does not).
    bool keepRows = true;
    std::shared_ptr<fs::db::ResultMemo> keptRows;
    QString keptCatalogue;

    void Loop(int Thread)
    {
        std::unique_ptr<TWorkerState> state;
        std::uint64_t seen = 0;
        for (;;) {
            TSearchJob* current = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return stop || generation != seen; });
                if (stop)
                    break;
                seen = generation;
                current = job;
            }
            try {
                if (!state) {
                    state = std::make_unique<TWorkerState>();
                    state->thread = Thread;
                    state->connectionsOpened = &connectionsOpened;
                }
                CheckTypes(*current, *state);
            } catch (const std::exception& e) {
                current->Fail(QString::fromUtf8(e.what()));
            }
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (--running == 0)
                    done.notify_all();
            }
        }
        if (state)
            state->Close();
    }
};

TSelectionPool::TSelectionPool(int Threads)
    : d(std::make_unique<TImpl>())
{
    if (Threads <= 0)
        Threads = int(std::max(1u, std::thread::hardware_concurrency()));
    d->threads.reserve(std::size_t(Threads));
    for (int t = 0; t < Threads; ++t)
        d->threads.emplace_back([impl = d.get(), t] { impl->Loop(t); });
}

TSelectionPool::~TSelectionPool()
{
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->stop = true;
    }
    d->wake.notify_all();
    for (std::thread& t : d->threads)
        t.join();
}

int TSelectionPool::Threads() const
{
    return int(d->threads.size());
}

int TSelectionPool::ConnectionsOpened() const
{
    return d->connectionsOpened.load();
}

std::size_t TSelectionPool::KeptRowBytes() const
{
    return d->keptRows ? d->keptRows->bytes() : 0;
}

bool TSelectionPool::Run(TKesvan& Master, const TSelectionDuty& Duty, TCheckedFans& Hits, QString* Error)
{
    // What an earlier search or check left is taken out of the lists. The hits this pool made are
    // freed by the threads that made them (TSearchJob::earlierHitsByThread). The rest, and the
    // found types, are freed here before the threads start: the threads' components still share
    // texts with them (the keys of the last type a thread loaded), and those are let go only while
    // the threads load their first types.
    std::vector<std::vector<std::unique_ptr<TCheckedFan>>> earlierHitsByThread(static_cast<std::size_t>(Threads()));
    {
        std::vector<std::unique_ptr<TCheckedFan>> earlierHits = Hits.TakeAll();
        for (std::size_t i = 0; i < earlierHits.size() && i < d->lastHits.size(); ++i) {
            const auto [address, thread] = d->lastHits[i];
            if (std::bit_cast<std::uintptr_t>(earlierHits[i].get()) == address)
                earlierHitsByThread[std::size_t(thread)].push_back(std::move(earlierHits[i]));
        }
    }
    d->lastHits.clear();
    Master.ClearSearchResult();
    const auto fail = [Error](const QString& Why) {
        if (Error)
            *Error = Why;
        return false;
    };

    // The settings the workers copy, taken once from the master without its found types and hits.
    TKesvan settings;
    settings.Currencies = Master.Currencies;
    settings.ListOfMotors = Master.ListOfMotors;
    {
        const ResultListsAside aside(Master);
        settings.Assign(Master, true);
    }
    settings.SetExcludedCats(Master.ExcludedCats());
    settings.SetDataPrefix(Master.DataPrefix());

    // The master's connection opens before its catalogue's key is taken: the key holds the
    // connection string, which is made when the connection first opens. It stays open for the
    // search statement.
    const TWKConnScope masterConnection(*Master.MyADOCom());
    TSearchJob job(settings, Duty);
    job.earlierHitsByThread = std::move(earlierHitsByThread);
    job.bdSpeed = Master.BDSpeed();
    job.bdPower = Master.BDPower();
    job.catalogueKey = CatalogueKey(Master);
    if (d->keptCatalogue != job.catalogueKey) {
        d->kept.clear();
        d->keptRows.reset();
        d->keptCatalogue = job.catalogueKey;
    }
    if (d->keepRows && !d->keptRows)
        d->keptRows = std::make_shared<fs::db::ResultMemo>(kKeptRowBytes);
    job.kept = &d->kept;
    job.rows = d->keptRows;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->job = &job;
        d->running = Threads();
        ++d->generation;
    }
    d->wake.notify_all();

    // The threads check the found types while the search statement still finds the next ones. A
    // pool that keeps rows keeps the search statement's too: a later search of another duty
    // filters them instead of running the statement (see SearchFans).
    const TResultMemoScope masterRows(d->keptRows ? Master.MyConnection() : nullptr, d->keptRows);
    bool searched = false;
    try {
        searched
            = Master.SearchFans(Duty.vol, Duty.dp, Duty.CheckSize, [&job](TFanListItem& Fan) { job.Publish(Fan); });
        if (!searched)
            job.Fail(Master.SearchError().isEmpty() ? QStringLiteral("The search found no fan types")
                                                    : Master.SearchError());
    } catch (const fs::db::Error& e) {
        job.Fail(e.message());
    } catch (const std::exception& e) {
        job.Fail(QString::fromUtf8(e.what()));
    }
    job.EndPublishing();
    {
        std::unique_lock<std::mutex> guard(d->lock);
        d->done.wait(guard, [this] { return d->running == 0; });
        d->job = nullptr;
    }
    if (job.failed.load()) {
        // A search statement that failed part way leaves no half list of found types.
        if (!searched)
            Master.SearchResult->ClearData();
        return fail(job.error);
    }
    for (auto& [key, curves] : job.newKept)
        d->kept.try_emplace(std::move(key), std::move(curves));
    // The caller's list kept its room when the earlier hits were taken out: a list grown afresh here
    // waited milliseconds for the allocator to sort the memory freed before.
    std::size_t hitCount = 0;
    for (const TTypeHits& typeHits : job.Hits())
        hitCount += typeHits.hits.size();
    Hits.Reserve(int(hitCount));
    d->lastHits.reserve(hitCount);
    for (TTypeHits& typeHits : job.Hits())
        for (std::unique_ptr<TCheckedFan>& hit : typeHits.hits) {
            d->lastHits.emplace_back(std::bit_cast<std::uintptr_t>(hit.get()), typeHits.thread);
            Hits.AddItem(std::move(hit));
        }
    return true;
}

bool RunSelectionSearch(TKesvan& Master, const TSelectionDuty& Duty, int Threads, TCheckedFans& Hits, QString* Error)
{
    TSelectionPool pool(Threads);
    // Rows kept for a later search would only cost the copies.
    pool.d->keepRows = false;
    return pool.Run(Master, Duty, Hits, Error);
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
