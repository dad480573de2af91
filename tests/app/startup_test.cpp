// The start-up and shut-down sequences over a recording fake: which steps run in which order for
// every branch, and what the close writes afterwards.

#include "StartUp.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>
#include <string>

namespace {

// Records each step by name; the facts the start-up asks for are fields; a named step can be made
// to throw.
class FakeServices : public TStartUpServices {
public:
    // ProgramFolderWritable returns this; false leads the start-up to the NoWriteAccess end with a
    // warning, before HideDataFolders and InitDefaults.
    bool writable = true;
    // ReadUpdateInfo copies this into its out parameter; true makes the start-up run the update at
    // once, as the user_update case shows.
    bool userUpdate = false;
    bool langDb = true;
    // DataFileExists answers with this field for the catalogue file and with langDb for the
    // language file; a false value in either one leads to an immediate update run.
    bool catalogueDb = true;
    // NewVersionAvailable returns this; the decision table below only offers an update when it is
    // true.
    bool newer = false;
    bool forced = false;
    // AppCount returns this; with 2 or more, a newer version is refused with an error instead of
    // being offered.
    int instances = 1;
    // A lock that another instance holds, which the instance count does not see; the start-up
    // treats it like a second instance.
    bool lockElsewhere = false;
    // AskUpdate returns this; in the cases, 4 stands for an accepted dialog and 3 for a declined
    // one.
    int dialogAnswer = 0;
    // RunUpdate returns this for both kinds of run; true ends the start-up with EndedByUpdate, and
    // false lets it go on.
    bool updateEnds = false;
    // Name of a recorded step that throws. The names are never empty, so an empty value throws
    // nowhere.
    QString throwAt;
    // Steps in call order; the shut-down test compares positions in this list, not only whether a
    // step is present.
    QStringList steps;
    // The last text given to ShowWarning, ShowError and ShowException, for the text checks.
    QString warning, error, exception;

    // Fixed, so the expected warning text can name the folder word for word.
    QString AppFolder() const override { return QStringLiteral("/opt/kfx/"); }
    // The comma expression records the step first and then yields the field, so a throwAt on this
    // name throws before any answer is returned.
    bool ProgramFolderWritable() override { return rec("ProgramFolderWritable"), writable; }
    void HideDataFolders() override { rec("HideDataFolders"); }
    void ShowWarning(const QString& t) override { rec("ShowWarning"), warning = t; }
    void ShowError(const QString& t) override { rec("ShowError"), error = t; }
    void ShowException(const QString& t) override { rec("ShowException"), exception = t; }
    void SplashSetSteps(int) override { rec("SplashSetSteps"); }
    // Not recorded, so the step lists do not fill with one entry per splash tick.
    void SplashStep() override {}
    void InitDefaults() override { rec("InitDefaults"); }
    void ReadUpdateInfo(bool& u) override { rec("ReadUpdateInfo"), u = userUpdate; }
    void UnpackDataArchives() override { rec("UnpackDataArchives"); }
    void ReadConnectionConfig() override { rec("ReadConnectionConfig"); }
    void CreateCatalogueHolder() override { rec("CreateCatalogueHolder"); }
    // A pure fact, so it is not recorded; any name other than the two database files counts as
    // missing.
    bool DataFileExists(const QString& name) override
    {
        return name == QStringLiteral("KFX.mdb") ? catalogueDb : name == QStringLiteral("LangStr.mdb") ? langDb : false;
    }
    void PrepareWebUpdate() override { rec("PrepareWebUpdate"); }
    bool RunUpdate(bool immediate) override
    {
        // Recorded under two names, so that the cases can tell an immediate run from an offered
        // one.
        rec(immediate ? "RunUpdate(immediate)" : "RunUpdate(offered)");
        return updateEnds;
    }
    bool NewVersionAvailable() override { return rec("NewVersionAvailable"), newer; }
    // ForceUpdate, AppCount and UpdateLockHeldElsewhere are not recorded either, so no case can
    // require or forbid them in its step lists.
    bool ForceUpdate() override { return forced; }
    int AppCount() override { return instances; }
    bool UpdateLockHeldElsewhere() override { return lockElsewhere; }
    int AskUpdate() override { return rec("AskUpdate"), dialogAnswer; }
    void InitDataFolders() override { rec("InitDataFolders"); }
    void LoadLanguageObjects() override { rec("LoadLanguageObjects"); }
    void ReadDataVersion() override { rec("ReadDataVersion"); }
    void DeleteUpdateFolder() override { rec("DeleteUpdateFolder"); }
    void ConnectTextDatabases() override { rec("ConnectTextDatabases"); }
    void LoadFanList() override { rec("LoadFanList"); }
    void FillCategoryTiles() override { rec("FillCategoryTiles"); }
    void ReadSettingsFile() override { rec("ReadSettingsFile"); }
    void CreateFanViewer() override { rec("CreateFanViewer"); }
    void LoadTypeList() override { rec("LoadTypeList"); }
    void UpdateUnits(bool) override { rec("UpdateUnits"); }
    void CleanUpFiles() override { rec("CleanUpFiles"); }
    void MoveOldConfig() override { rec("MoveOldConfig"); }
    void ResetUpdateAttempts() override { rec("ResetUpdateAttempts"); }
    void CheckForSelfReplacement() override { rec("CheckForSelfReplacement"); }
    void DeleteObsoleteFiles() override { rec("DeleteObsoleteFiles"); }
    void WriteSettingsFile() override { rec("WriteSettingsFile"); }
    void DisconnectTextDatabases() override { rec("DisconnectTextDatabases"); }

    bool ran(const char* step) const { return steps.contains(QString::fromUtf8(step)); }

private:
    // Records the step before it throws, so a failing step still shows up in steps. The message is
    // "failed: " plus the step name, which the outcome's Error and the shut-down's error list are
    // compared against.
    void rec(const char* step)
    {
        const QString s = QString::fromUtf8(step);
        steps << s;
        if (s == throwAt)
            throw std::runtime_error(std::string("failed: ") + step);
    }
};

// Without a newer version the result is None, whatever the count, the lock or force says. With
// one, more than one instance or a lock held elsewhere refuses the update even when it is forced.
// Otherwise force gives Forced and its absence gives Ask.
TEST(StartUpDecision, OfferedUpdateTable)
{
    struct Case {
        bool newer;
        int instances;
        bool lockElsewhere;
        bool forced;
        TOfferedUpdate expected;
    };
    const Case cases[] = {
        {false, 1, false, false, TOfferedUpdate::None},
        {false, 3, false, true, TOfferedUpdate::None},
        {false, 1, true, false, TOfferedUpdate::None},
        {true, 2, false, false, TOfferedUpdate::RefusedInstances},
        {true, 2, false, true, TOfferedUpdate::RefusedInstances},
        // Another user's instance, or another machine's on a shared folder, is in its update step:
        // the instance count here does not see it, the lock does.
        {true, 1, true, false, TOfferedUpdate::RefusedInstances},
        {true, 1, true, true, TOfferedUpdate::RefusedInstances},
        {true, 1, false, true, TOfferedUpdate::Forced},
        {true, 1, false, false, TOfferedUpdate::Ask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideOfferedUpdate(c.newer, c.instances, c.lockElsewhere, c.forced), c.expected)
            << c.newer << " " << c.instances << " " << c.lockElsewhere << " " << c.forced;
    // Of these four, only (false, true, true) needs no immediate update. A true first argument or
    // a false second or third argument each asks for one.
    EXPECT_FALSE(ImmediateUpdateNeeded(false, true, true));
    EXPECT_TRUE(ImmediateUpdateNeeded(true, true, true));
    EXPECT_TRUE(ImmediateUpdateNeeded(false, false, true));
    EXPECT_TRUE(ImmediateUpdateNeeded(false, true, false));
}

// One row per branch of the start-up: the facts, how it ends, and steps that must or must not run.
struct FlowCase {
    const char* name;
    void (*setup)(FakeServices&);
    TStartUpEnd end;
    // Kept apart from end: type_list_fails ends Failed and yet counts as completed, because the
    // settings were read first.
    bool completed;
    QStringList mustRun;
    // Steps are only checked for presence, not for order.
    QStringList mustNotRun;
};

// Exists only to carry FlowCase as the test parameter.
class StartUpFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(StartUpFlow, EndsAndStepsAsExpected)
{
    const FlowCase& c = GetParam();
    FakeServices s;
    c.setup(s);
    // Each case starts from a fresh fake, so no steps or facts carry over from the case before.
    const TStartUpOutcome out = RunStartUp(s);
    EXPECT_EQ(out.End, c.end);
    EXPECT_EQ(out.Completed, c.completed);
    for (const QString& step : c.mustRun)
        EXPECT_TRUE(s.steps.contains(step)) << step.toStdString();
    for (const QString& step : c.mustNotRun)
        EXPECT_FALSE(s.steps.contains(step)) << step.toStdString();
}

// Steps of the normal start after the update decision. Cases that stop early list them as steps
// that must not run, and cases that go on list them as steps that must run.
const QStringList kLateSteps{QStringLiteral("ConnectTextDatabases"), QStringLiteral("LoadFanList"),
                             QStringLiteral("ReadSettingsFile"), QStringLiteral("CreateFanViewer")};

// newer_forced_lock_held_elsewhere sets updateEnds, yet it completes, because the lock refuses the
// offer before any run. update_run_fails_start_continues is forced, but RunUpdate returns false,
// so the start goes on. language_db_missing_update_continues runs the immediate update and then
// skips both the server question and InitDataFolders.
INSTANTIATE_TEST_SUITE_P(
    Branches, StartUpFlow,
    ::testing::Values(
        FlowCase{"normal", [](FakeServices&) {}, TStartUpEnd::Completed, true,
                 kLateSteps + QStringList{QStringLiteral("NewVersionAvailable"), QStringLiteral("UpdateUnits")},
                 {QStringLiteral("RunUpdate(offered)"), QStringLiteral("RunUpdate(immediate)")}},
        FlowCase{"no_write_access", [](FakeServices& s) { s.writable = false; }, TStartUpEnd::NoWriteAccess, false,
                 {QStringLiteral("ShowWarning")},
                 kLateSteps + QStringList{QStringLiteral("HideDataFolders"), QStringLiteral("InitDefaults")}},
        // A missing catalogue runs the update at once, without asking the server first.
        FlowCase{"catalogue_missing_update_ends", [](FakeServices& s) { s.catalogueDb = false, s.updateEnds = true; },
                 TStartUpEnd::EndedByUpdate, false, {QStringLiteral("RunUpdate(immediate)")},
                 kLateSteps + QStringList{QStringLiteral("NewVersionAvailable"), QStringLiteral("AskUpdate")}},
        FlowCase{"language_db_missing_update_continues", [](FakeServices& s) { s.langDb = false; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("RunUpdate(immediate)")},
                 {QStringLiteral("NewVersionAvailable"), QStringLiteral("InitDataFolders")}},
        FlowCase{"user_update", [](FakeServices& s) { s.userUpdate = true, s.updateEnds = true; },
                 TStartUpEnd::EndedByUpdate, false, {QStringLiteral("RunUpdate(immediate)")}, kLateSteps},
        FlowCase{"newer_second_instance", [](FakeServices& s) { s.newer = true, s.instances = 2; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("ShowError")},
                 {QStringLiteral("RunUpdate(offered)"), QStringLiteral("AskUpdate")}},
        // The lock held by an instance the count does not see: the same error, no offer, no run.
        FlowCase{"newer_lock_held_elsewhere", [](FakeServices& s) { s.newer = true, s.lockElsewhere = true; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("ShowError")},
                 {QStringLiteral("RunUpdate(offered)"), QStringLiteral("AskUpdate")}},
        FlowCase{"newer_forced_lock_held_elsewhere",
                 [](FakeServices& s) { s.newer = true, s.forced = true, s.lockElsewhere = true, s.updateEnds = true; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("ShowError")},
                 {QStringLiteral("RunUpdate(offered)"), QStringLiteral("AskUpdate")}},
        FlowCase{"no_newer_lock_held_elsewhere", [](FakeServices& s) { s.lockElsewhere = true; },
                 TStartUpEnd::Completed, true, kLateSteps, {QStringLiteral("ShowError")}},
        // Asked for at once: the run (which only loads the data again without the lock) and the error.
        FlowCase{"user_update_lock_held_elsewhere", [](FakeServices& s) { s.userUpdate = true, s.lockElsewhere = true; },
                 TStartUpEnd::Completed, true,
                 kLateSteps + QStringList{QStringLiteral("ShowError"), QStringLiteral("RunUpdate(immediate)")}, {}},
        FlowCase{"newer_forced", [](FakeServices& s) { s.newer = true, s.forced = true, s.updateEnds = true; },
                 TStartUpEnd::EndedByUpdate, false, {QStringLiteral("RunUpdate(offered)")},
                 kLateSteps + QStringList{QStringLiteral("AskUpdate")}},
        FlowCase{"newer_asked_accepted", [](FakeServices& s) { s.newer = true, s.dialogAnswer = 4, s.updateEnds = true; },
                 TStartUpEnd::EndedByUpdate, false,
                 {QStringLiteral("AskUpdate"), QStringLiteral("RunUpdate(offered)")}, kLateSteps},
        FlowCase{"newer_asked_declined", [](FakeServices& s) { s.newer = true, s.dialogAnswer = 3; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("AskUpdate")},
                 {QStringLiteral("RunUpdate(offered)")}},
        FlowCase{"update_run_fails_start_continues", [](FakeServices& s) { s.newer = true, s.forced = true; },
                 TStartUpEnd::Completed, true, kLateSteps + QStringList{QStringLiteral("RunUpdate(offered)")}, {}},
        // A text database that cannot be opened stops the start-up before the settings are read.
        FlowCase{"text_databases_fail",
                 [](FakeServices& s) { s.throwAt = QStringLiteral("ConnectTextDatabases"); }, TStartUpEnd::Failed,
                 false, {QStringLiteral("ShowException")},
                 {QStringLiteral("LoadFanList"), QStringLiteral("ReadSettingsFile"), QStringLiteral("CreateFanViewer")}},
        FlowCase{"viewer_fails", [](FakeServices& s) { s.throwAt = QStringLiteral("CreateFanViewer"); },
                 TStartUpEnd::Failed, false, {QStringLiteral("ReadSettingsFile"), QStringLiteral("ShowException")},
                 {QStringLiteral("LoadTypeList")}},
        // Settings read and viewer set up: a later failure leaves the start-up completed.
        FlowCase{"type_list_fails", [](FakeServices& s) { s.throwAt = QStringLiteral("LoadTypeList"); },
                 TStartUpEnd::Failed, true, {QStringLiteral("ShowException")}, {QStringLiteral("UpdateUnits")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUpFlowTexts, WarningNamesTheFolderAndErrorsAreShown)
{
    FakeServices s;
    s.writable = false;
    RunStartUp(s);
    EXPECT_EQ(s.warning, QStringLiteral("Unzureichende Zugriffsrechte auf den Ordner:\n\r/opt/kfx/\n\r"
                                        "- Programm kann nicht ordnungsgemäß ausgeführt werden.\n\r"
                                        "- Updates können nicht durchgeführt werden."));
    // Three instances and a newer version: the error for a refused update; only its first line is
    // fixed here.
    FakeServices t;
    t.newer = true;
    t.instances = 3;
    RunStartUp(t);
    EXPECT_TRUE(t.error.startsWith(QStringLiteral("Update vorhanden.\r")));
    // The lock of an instance the count does not see: the very message of a second instance.
    FakeServices v;
    v.newer = true;
    v.lockElsewhere = true;
    RunStartUp(v);
    EXPECT_EQ(v.error, t.error);
    FakeServices u;
    u.throwAt = QStringLiteral("LoadFanList");
    // LoadFanList throws after the update step, and the outcome keeps the exception's own text.
    const TStartUpOutcome out = RunStartUp(u);
    EXPECT_EQ(out.Error, QStringLiteral("failed: LoadFanList"));
    // The step's own English text stays in the outcome (and the log); the user reads German.
    EXPECT_EQ(u.exception, QStringLiteral("Ein interner Fehler ist aufgetreten; die Einzelheiten stehen im Protokoll."));
}

// Builds an outcome for RunShutDown without running a start-up; End follows completed alone.
TStartUpOutcome outcomeOf(bool updateStepDone, bool completed)
{
    TStartUpOutcome o;
    o.UpdateStepDone = updateStepDone;
    o.Completed = completed;
    o.End = completed ? TStartUpEnd::Completed : TStartUpEnd::Failed;
    return o;
}

TEST(ShutDown, WritesConfigurationOnlyAfterACompletedStartUp)
{
    // The steps that store configuration and that a completed start-up's close must run.
    const QStringList writes{QStringLiteral("MoveOldConfig"), QStringLiteral("ResetUpdateAttempts"),
                             QStringLiteral("WriteSettingsFile"), QStringLiteral("DisconnectTextDatabases")};
    {
        FakeServices s;
        // A failed start-up before the update: the list is compared as a whole, so CleanUpFiles is
        // the one and only step.
        RunShutDown(s, outcomeOf(false, false));
        EXPECT_EQ(s.steps, QStringList{QStringLiteral("CleanUpFiles")});
    }
    {
        FakeServices s;
        s.instances = 2; // another instance still uses the unpacked pictures
        RunShutDown(s, outcomeOf(true, true));
        // With a second instance running, the files are kept.
        EXPECT_FALSE(s.ran("CleanUpFiles"));
        for (const QString& w : writes)
            EXPECT_TRUE(s.steps.contains(w)) << w.toStdString();
    }
    {
        // A failing step does not keep the settings from being written.
        FakeServices s;
        s.throwAt = QStringLiteral("CheckForSelfReplacement");
        // RunShutDown collects step failures into the list it returns instead of stopping, so the
        // later writes still run.
        const QStringList errors = RunShutDown(s, outcomeOf(true, true));
        EXPECT_EQ(errors, QStringList{QStringLiteral("failed: CheckForSelfReplacement")});
        EXPECT_TRUE(s.ran("WriteSettingsFile"));
        EXPECT_TRUE(s.ran("DisconnectTextDatabases"));
        // The old configuration is moved before the attempt counter is reset.
        EXPECT_LT(s.steps.indexOf(QStringLiteral("MoveOldConfig")), s.steps.indexOf(QStringLiteral("ResetUpdateAttempts")));
    }
}

// A start-up that got past the update and failed later is no failed update: the close writes the
// attempt counter back to 0 as after a completed start-up, and still leaves the settings alone. A
// start-up that failed before the update or was ended by it keeps the counter.
TEST(ShutDown, FailureAfterTheUpdateStepResetsTheAttemptCounter)
{
    struct Case {
        const char* name;
        void (*setup)(FakeServices&);
        bool updateStepDone;
        bool resetsCounter;
    };
    // In the last case RunUpdate returns false, so the update step counts as done, and the later
    // LoadFanList failure resets the counter.
    const Case cases[] = {
        {"fails_at_text_databases", [](FakeServices& s) { s.throwAt = QStringLiteral("ConnectTextDatabases"); }, true, true},
        {"fails_at_fan_list", [](FakeServices& s) { s.throwAt = QStringLiteral("LoadFanList"); }, true, true},
        {"fails_before_the_update", [](FakeServices& s) { s.throwAt = QStringLiteral("ReadDataVersion"); }, false, false},
        {"update_ends_the_start", [](FakeServices& s) { s.newer = true, s.forced = true, s.updateEnds = true; }, false,
         false},
        {"update_run_fails_then_catalogue_fails",
         [](FakeServices& s) { s.newer = true, s.forced = true, s.throwAt = QStringLiteral("LoadFanList"); }, true, true},
    };
    for (const Case& c : cases) {
        FakeServices s;
        c.setup(s);
        const TStartUpOutcome out = RunStartUp(s);
        EXPECT_FALSE(out.Completed) << c.name;
        EXPECT_EQ(out.UpdateStepDone, c.updateStepDone) << c.name;
        // Clearing the steps and throwAt makes the checks below see only the shut-down's steps and
        // keeps the start-up's failing step from throwing again there.
        s.steps.clear();
        s.throwAt.clear();
        RunShutDown(s, out);
        EXPECT_EQ(s.ran("ResetUpdateAttempts"), c.resetsCounter) << c.name;
        EXPECT_EQ(s.ran("MoveOldConfig"), c.resetsCounter) << c.name;
        // Even when the counter is reset, no failed start-up writes the settings or deletes
        // obsolete files.
        EXPECT_FALSE(s.ran("WriteSettingsFile")) << c.name;
        EXPECT_FALSE(s.ran("DeleteObsoleteFiles")) << c.name;
    }
}

} // namespace
