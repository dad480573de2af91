// The steps of the road up to the fan types: opening the Access fixture (cold import and cached
// copy) with a key look-up on it, making the large sample, opening it, loading the languages and
// building the catalogue tree.
#include "RoadSteps.h"

#include "base/WKDBConn.h"
#include "base/WKLanguage.h"
#include "fancomp/ListOfFans.h"
#include "platform/db/AccessFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "samplegen/SampleGen.h"

#include <QDir>

#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace road {

namespace {

constexpr double kMillisecond = 1e-3;
// The folder is glued to the build-time macro FS_FIXTURES_DIR by literal concatenation, so that
// macro must expand to a string literal ending without a slash.
const QString kAccessFolder = QStringLiteral(FS_FIXTURES_DIR "/access/");
const QString kAccessFile = QStringLiteral("jet4-types.mdb");

/// Opens one catalogue file read-only as the program does and closes it again.
std::string openAndClose(const TDBConn& settings)
{
    // An exception thrown while opening comes back as the failure text itself, just like a false
    // return from OpenDBConn; only an empty text tells timeRuns that both the open and the close
    // finished.
    try {
        TADOConnection conn;
        if (!OpenDBConn(&conn, settings))
            return "the catalogue " + settings.Catalog.toStdString() + " did not open";
        conn.close();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

TDBConn accessSettings()
{
    TDBConn s;
    s.Provider = QStringLiteral("Microsoft.JET.OLEDB.4.0");
    s.Source = kAccessFolder;
    s.Catalog = kAccessFile;
    s.Mode = dbmRead;
    return s;
}

// Works on any object with the four setters, so the language list and the language texts can share
// it; only the catalogue changes between calls, while provider, password and source always come
// from the sample connection.
template <typename LanguageObject>
void point(LanguageObject& object, const SampleConnection& c, const QString& catalog)
{
    object.setProvider(c.provider);
    object.setPassword(c.password);
    object.setSource(c.source);
    object.setCatalog(catalog);
}

/// The program's start-up order: the language list, then the texts of the main catalogue and of
/// "LangStr.mdb", German as the fallback.
std::string loadLanguages(const SampleConnection& c)
{
    // Both globals are replaced on every run, which destroys the objects of the previous run, so
    // each of the timed runs loads from nothing rather than from texts already held.
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    point(*GlobalLanguages, c, QStringLiteral("KFX.mdb"));
    if (!GlobalLanguages->LoadFromDB())
        return "the language list did not load";
    GlobalLanguage = std::make_unique<TWKLanguage>();
    GlobalLanguage->SetFallBack1(kLangGerman);
    GlobalLanguage->SetFallBack2(kLangGerman);
    // The same language object is pointed at each catalogue in turn and loads its texts there; the
    // first catalogue that fails ends the step with its own name, so LangStr.mdb is never read if
    // KFX.mdb fails.
    for (const QString& catalog : {QStringLiteral("KFX.mdb"), QStringLiteral("LangStr.mdb")}) {
        point(*GlobalLanguage, c, catalog);
        if (!GlobalLanguage->LoadLanguages())
            return "the texts of " + catalog.toStdString() + " did not load";
    }
    GlobalLanguage->SetLangID(kLangGerman);
    return {};
}

} // namespace

bool generateLargeSample(const QString& folder, QString* error)
{
    // Flushing every stdio stream before the fork keeps text still in a buffer from being written
    // twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    // The child reports its error on stderr and leaves through _exit, which skips the exit
    // handlers and static destructors it copied from the parent; that is why it flushes first.
    if (pid == 0) {
        QString childError;
        const bool ok = fs::samplegen::generateSampleData({folder, fs::samplegen::kLargeFanTypeCount, 1}, &childError);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(childError));
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Success needs the child to have ended normally with code 0; a signal or code 1 both give the
    // same error, which points at the message the child printed.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("the generator process failed (its message is above)");
        return false;
    }
    return true;
}

void accessSteps(std::vector<StepResult>& steps)
{
    const TDBConn settings = accessSettings();
    const QString cache = fs::db::accessCacheFolder();

    StepResult cold;
    cold.name = "open Access catalogue, cold (import " + kAccessFile.toStdString() + ")";
    cold.goalText = "-";
    // The untimed before action deletes the cache folder ahead of each of the 7 runs, so every
    // timed open starts without an imported copy.
    timeRuns(cold, 7, [&] { return openAndClose(settings); }, [&] { QDir(cache).removeRecursively(); });
    steps.push_back(cold);

    StepResult cached;
    cached.name = "open Access catalogue, cached (" + kAccessFile.toStdString() + ")";
    cached.goalText = "under 5 ms";
    cached.goalSeconds = 5 * kMillisecond;
    // With no before action the cache is kept between runs, so these 51 opens measure reopening
    // the copy the cold runs left behind.
    timeRuns(cached, 51, [&] { return openAndClose(settings); });
    steps.push_back(cached);

    // The fixture holds test tables, no catalogue: past the open, the road can only read a row by
    // its key on the imported copy (Table1's key is column A).
    StepResult lookup;
    lookup.name = "key lookup on the imported copy (Table1, A = 'a')";
    lookup.goalText = "-";
    TADOConnection conn;
    // The connection is opened once, outside the timed runs, so only the query on the imported
    // copy is timed.
    if (!OpenDBConn(&conn, settings)) {
        lookup.state = StepState::Failed;
        lookup.note = "the imported copy did not open";
    } else {
        int rows = 0;
        // Each run counts the rows again; any count but exactly 1, for example 0 when the key is
        // missing, fails the whole step with that count.
        timeRuns(lookup, 51, [&]() -> std::string {
            fs::db::Query q;
            q.setConnection(&conn);
            q.setSql(QStringLiteral("SELECT * FROM Table1 WHERE A = 'a'"));
            q.open();
            rows = 0;
            for (q.first(); !q.eof(); q.next())
                ++rows;
            q.close();
            std::string why;
            if (rows != 1)
                why.append("the key gave ").append(std::to_string(rows)).append(" rows, not 1");
            return why;
        });
        conn.close();
    }
    steps.push_back(lookup);
    // Every later step needs catalogue tables, so for this file they are recorded as not available
    // rather than failed.
    steps.push_back(notAvailable("tree, fan type, duties, search on the Access fixture", "-", std::nullopt,
                                 "the fixture holds test tables (Table1-Table4), no catalogue tables"));
}

void catalogueSteps(const QString& folder, std::vector<StepResult>& steps)
{
    const SampleConnection c = bench::sampleConnection(folder);

    StepResult open;
    open.name = "open sample catalogue KFX.mdb (5,000 types)";
    open.goalText = "-";
    const TDBConn settings = bench::connectionSettings(c);
    timeRuns(open, 51, [&] { return openAndClose(settings); });
    steps.push_back(open);

    StepResult languages;
    languages.name = "load languages (list, KFX.mdb and LangStr.mdb texts)";
    languages.goalText = "-";
    timeRuns(languages, 11, [&] { return loadLanguages(c); });
    steps.push_back(languages);

    // The start-up case: a new tree whose first load also opens the catalogue.
    StepResult tree;
    tree.name = "catalogue tree, 5,000 types (LoadFanList)";
    tree.goalText = "under 100 ms";
    tree.goalSeconds = 100 * kMillisecond;
    int fanTypes = 0;
    timeRuns(tree, 11, [&]() -> std::string {
        TListOfFans t;
        bench::connectTree(t, c);
        if (!t.LoadFanList())
            return t.LastError().toStdString();
        // Counted inside each run, so the note shows the count from the last run, which is the
        // only one left when all runs pass.
        fanTypes = bench::countFanTypes(t);
        return {};
    });
    if (tree.state == StepState::Measured)
        tree.note = std::to_string(fanTypes) + " fan types in the tree";
    steps.push_back(tree);

    // A separate tree, built outside the timing, supplies the fan type handed to the fan-type
    // steps; when the tree fails to load or holds no fan type, a not-available entry takes their
    // place.
    TListOfFans lastTree;
    bench::connectTree(lastTree, c);
    const TFanListItem* fan = lastTree.LoadFanList() ? bench::firstFanType(lastTree) : nullptr;
    if (fan)
        fanTypeSteps(c, {fan->FvTyp, fan->FFrequency, fan->FMotorID}, steps);
    else
        steps.push_back(notAvailable("load a fan type", "under 5 ms", 5 * kMillisecond, "the tree holds no fan type"));
    // These two steps run whether or not a fan type was found above, since they pick their own fan
    // types.
    curveKindSteps(c, steps);
    searchStep(c, steps);
}

} // namespace road
