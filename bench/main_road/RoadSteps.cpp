#include "RoadSteps.h"

#include "base/WKADOCom.h"
#include "base/WKDBConn.h"
#include "base/WKLanguage.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "platform/db/AccessFile.h"
#include "platform/db/Connection.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QSettings>

#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace road {

namespace {

constexpr double kMillisecond = 1e-3;
const QString kAccessFolder = QStringLiteral(FS_FIXTURES_DIR "/access/");
const QString kAccessFile = QStringLiteral("jet4-types.mdb");

/// Opens one catalogue file read-only as the program does and closes it again.
std::string openAndClose(const TDBConn& settings)
{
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

/// Provider and catalogue password of a generated data set, as "DBConn.cfg" gives them.
struct SampleConnection {
    QString provider;
    QString password;
    QString source;
};

SampleConnection sampleConnection(const QString& folder)
{
    QSettings cfg(folder + QStringLiteral("/DBConn.cfg"), QSettings::IniFormat);
    return {cfg.value(QStringLiteral("Connection/Provider")).toString(),
            cfg.value(QStringLiteral("Connection/CatalogPassword")).toString(), folder + QStringLiteral("/Source/")};
}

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
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    point(*GlobalLanguages, c, QStringLiteral("KFX.mdb"));
    if (!GlobalLanguages->LoadFromDB())
        return "the language list did not load";
    GlobalLanguage = std::make_unique<TWKLanguage>();
    GlobalLanguage->SetFallBack1(kLangGerman);
    GlobalLanguage->SetFallBack2(kLangGerman);
    for (const QString& catalog : {QStringLiteral("KFX.mdb"), QStringLiteral("LangStr.mdb")}) {
        point(*GlobalLanguage, c, catalog);
        if (!GlobalLanguage->LoadLanguages())
            return "the texts of " + catalog.toStdString() + " did not load";
    }
    GlobalLanguage->SetLangID(kLangGerman);
    return {};
}

int countFanTypes(TListOfFans& t)
{
    int n = 0;
    for (int m = 0; m < t.Count(); ++m)
        for (int s = 0; s < t.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = t.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                n += sub->SubItems->GetItem(r)->FanList->Count();
        }
    return n;
}

void connectTree(TListOfFans& tree, const SampleConnection& c)
{
    tree.SetProvider(c.provider);
    tree.SetDBPW(c.password);
    tree.SetSource(c.source);
    tree.SetCatalog(QStringLiteral("KFX.mdb"));
    tree.SetDBMode(dbmRead);
}

/// The first fan type of the tree in tree order; nullptr for an empty tree.
const TFanListItem* firstFanType(TListOfFans& t)
{
    for (int m = 0; m < t.Count(); ++m)
        for (int s = 0; s < t.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = t.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                if (sub->SubItems->GetItem(r)->FanList->Count() > 0)
                    return sub->SubItems->GetItem(r)->FanList->GetItem(0);
        }
    return nullptr;
}

/// The variant list of one fan type and the first selection of its first variant, with the
/// connection and the article query open as the component keeps them. Loading the fan type itself
/// (LoadData) is not part of it: that routine is not built yet.
StepResult variantStep(const SampleConnection& c, const TFanListItem& fan)
{
    StepResult step;
    step.name = "variant list + first variant selected (no LoadData)";
    step.goalText = "under 10 ms";
    step.goalSeconds = 10 * kMillisecond;
    TWKADOCom com;
    com.setProvider(c.provider);
    com.setPassword(c.password);
    com.setSource(c.source);
    com.setCatalog(QStringLiteral("KFX.mdb"));
    com.setMode(dbmRead);
    if (com.StartConn2() == dcsNone) {
        step.state = StepState::Failed;
        step.note = "the catalogue did not open";
        return step;
    }
    TWKADOQuery articles;
    articles.setConnection(com.ADOConnection());
    articles.setSql(QStringLiteral("SELECT * FROM Artikel ORDER By Artikelnummer"));
    articles.Open();
    TVariantLoadContext ctx;
    ctx.ADOCom = &com;
    ctx.ArtQuery = &articles;
    ctx.vTyp = fan.FvTyp;
    ctx.Frequenz = fan.FFrequency;
    ctx.MotorID = fan.FMotorID;
    ctx.MotorTyp = fan.FMotortype;
    ctx.Riementrieb = fan.FBeltDrive;
    ctx.ActiveCode = fan.FCodes;
    int variants = 0;
    timeRuns(step, 21, [&]() -> std::string {
        TVarianten list(nullptr);
        if (!list.LoadFromDB(ctx) || list.Count() == 0)
            return "fan type " + fan.FvTyp.toStdString() + ": no variants loaded";
        TVariante& first = *list.GetItem(0);
        list.LoadFans(first, ctx);
        list.LoadAccessorie(first, ctx);
        list.LoadDrawingDatas(first, ctx);
        variants = list.Count();
        return {};
    });
    if (step.state == StepState::Measured)
        step.note = fan.FvTyp.toStdString() + ", " + std::to_string(variants) + " variants";
    return step;
}

} // namespace

bool generateLargeSample(const QString& folder, QString* error)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    if (pid == 0) {
        QString childError;
        const bool ok = fs::samplegen::generateSampleData({folder, fs::samplegen::kLargeFanTypeCount, 1}, &childError);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(childError));
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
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
    timeRuns(cold, 7, [&] { return openAndClose(settings); }, [&] { QDir(cache).removeRecursively(); });
    steps.push_back(cold);

    StepResult cached;
    cached.name = "open Access catalogue, cached (" + kAccessFile.toStdString() + ")";
    cached.goalText = "under 5 ms";
    cached.goalSeconds = 5 * kMillisecond;
    timeRuns(cached, 51, [&] { return openAndClose(settings); });
    steps.push_back(cached);
}

void catalogueSteps(const QString& folder, std::vector<StepResult>& steps)
{
    const SampleConnection c = sampleConnection(folder);

    StepResult open;
    open.name = "open sample catalogue KFX.mdb (5,000 types)";
    open.goalText = "-";
    TDBConn settings;
    settings.Provider = c.provider;
    settings.Password = c.password;
    settings.Source = c.source;
    settings.Catalog = QStringLiteral("KFX.mdb");
    settings.Mode = dbmRead;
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
        connectTree(t, c);
        if (!t.LoadFanList())
            return t.LastError().toStdString();
        fanTypes = countFanTypes(t);
        return {};
    });
    if (tree.state == StepState::Measured)
        tree.note = std::to_string(fanTypes) + " fan types in the tree";
    steps.push_back(tree);

    steps.push_back(notAvailable("load a fan type", "under 5 ms", 5 * kMillisecond,
                                 "loading a fan type is not built yet"));
    TListOfFans lastTree;
    connectTree(lastTree, c);
    const TFanListItem* fan = lastTree.LoadFanList() ? firstFanType(lastTree) : nullptr;
    if (fan)
        steps.push_back(variantStep(c, *fan));
    else
        steps.push_back(notAvailable("first variant selected", "under 10 ms", 10 * kMillisecond,
                                     "the tree holds no fan type"));
    steps.push_back(notAvailable("100 duties (ProcessOP), per duty", "under 100 us", 100e-6,
                                 "ProcessOP is not built yet"));
    steps.push_back(notAvailable("one duty on every curve type", "-", std::nullopt, "ProcessOP is not built yet"));
    steps.push_back(notAvailable("fan selection search, one duty, whole catalogue", "under 1 s (0.3 s)", 1.0,
                                 "the selection search is not built yet"));
}

} // namespace road
