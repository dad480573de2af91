// The start-up with the sample's signed update tree on a loopback server: a missing catalogue is
// fetched at once, an offered update is installed when the user accepts it, and a start after
// three counted attempts goes on with the catalogue it has.

#include "ConfigFiles.h"
#include "FormMain.h"
#include "UpdateFromServer.h"
#include "base/WKFileAccess.h"
#include "samplegen/SampleGen.h"
#include "samplegen/UpdateTree.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"

#include "app/MainWindowStubs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class Dialogs : public TAppDialogs {
public:
    int answer = 0;
    QStringList warnings, errors;
    int asked = 0;
    void Warning(QWidget*, const QString& text) override { warnings << text; }
    void Error(QWidget*, const QString& text) override { errors << text; }
    int AskUpdate(QWidget*) override { return ++asked, answer; }
};

// Ignores the main steps and records each SetSubSteps count and each SubStep call. This lets the
// test see that a fetched archive brought exactly one sub-step ({1}, one done), and that a start
// without fetching brought none.
class Splash : public TSplashProgress {
public:
    QList<int> subSteps;
    int subStepsDone = 0;
    void SetSteps(int) override { }
    void Step() override { }
    void SetSubSteps(int n) override { subSteps << n; }
    void SubStep() override { ++subStepsDone; }
};

using apptest::Writable;

// One start's setup and what it must come to. removeCatalogue deletes "Source/KFX.mdb" before the
// start, updateIDAfter is the counter read back from the program folder afterwards, and asked
// means the question was put at least once.
struct StartCase {
    const char* name;
    bool removeCatalogue;
    int updateID; ///< in "Zorvex.cfg" before the start
    int answer; ///< to the update question
    bool fetched; ///< the archive was fetched and unpacked
    int updateIDAfter;
    bool asked;
};

class UpdateAtStartUp : public ::testing::TestWithParam<StartCase> { };

TEST_P(UpdateAtStartUp, RunsAndGoesOn)
{
    const StartCase& c = GetParam();
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    const QString update = app + u"Server/Update/"_s;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    // Counts only requests for the data archive. The control file and its signature are served but
    // not counted, and all three are read once, since the tree is not signed again here.
    int archiveRequests = 0;
    for (const char* name : { "ZORVEX.INF", "ZORVEX.INF.sig", "data/KFX.dbzip" }) {
        const QByteArray bytes = fs::test::readFile(update + QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        const bool archive = std::string(name) == "data/KFX.dbzip";
        server.on(
            std::string("/Update/") + name, [bytes, archive, &archiveRequests](const LoopbackHttpServer::Send& send) {
                archiveRequests += archive ? 1 : 0;
                LoopbackHttpServer::sendResponse(send, 200, bytes.toStdString());
            });
    }
    // Appends the loopback server's URL to "DBConn.cfg" so the update component fetches from this
    // server.
    QByteArray cfg = fs::test::readFile(app + u"DBConn.cfg"_s);
    cfg += "UpdateURL=" + QByteArray::fromStdString(server.url("/Update/ZORVEX.INF")) + "\r\n";
    fs::test::writeFile(app + u"DBConn.cfg"_s, cfg);
    if (c.removeCatalogue) {
        ASSERT_TRUE(QFile::remove(app + u"Source/KFX.mdb"_s));
    }
    // With 0 the sample's counter stays as generated. The third-attempt case writes 3 here.
    if (c.updateID) {
        ASSERT_TRUE(WriteUpdateID(app, c.updateID));
    }

    Dialogs dialogs;
    dialogs.answer = c.answer;
    Splash splash;
    Writable access;
    int restarts = 0;
    // The restart callback only counts its calls, and no case expects one.
    TWebUpdate web(app, app + u"Source/"_s, {}, [&restarts] { ++restarts; });
    TFormMainOptions options = apptest::windowOptions(app, access, dialogs);
    options.Splash = &splash;
    options.Update = &web;
    TFormMain window(options);
    window.FormCreate();

    ASSERT_EQ(window.StartUpOutcome().End, TStartUpEnd::Completed) << window.StartUpOutcome().Error.toStdString();
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(dialogs.asked > 0, c.asked);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    EXPECT_EQ(archiveRequests, c.fetched ? 1 : 0);
    EXPECT_TRUE(QFileInfo::exists(app + u"Source/KFX.mdb"_s));
    // After a completed start neither the downloaded archive in "Source" nor "WUFolder" remains,
    // whether or not anything was fetched.
    EXPECT_FALSE(QFileInfo::exists(app + u"Source/KFX.dbzip"_s));
    EXPECT_FALSE(QFileInfo::exists(app + u"WUFolder"_s));
    // The sample's archive brings one more data version than the sample's catalogue.
    EXPECT_EQ(window.AppData().DataVersion,
        c.fetched ? QString::fromLatin1(fs::samplegen::kSampleUpdateDataVersion) : u"2024.2"_s);
    EXPECT_EQ(fs::test::readFile(app + u"version"_s).contains("version=1.0.1"), c.fetched);
    EXPECT_EQ(splash.subSteps, c.fetched ? QList<int> { 1 } : QList<int> {});
    EXPECT_EQ(splash.subStepsDone, c.fetched ? 1 : 0);
    TUpdateInfo info;
    ASSERT_TRUE(ReadUpdateInfo(app, info));
    EXPECT_EQ(info.UpdateID, c.updateIDAfter);
    // Exactly one warning follows when the counter started at 3 or more. In the third-attempt case
    // that start fetches nothing and leaves the counter read back at 0.
    EXPECT_EQ(dialogs.warnings.size(), c.updateID >= 3 ? 1 : 0);
}

// catalogue_missing fetches without asking and ends with the counter at 1. offer_accepted asks,
// fetches and counts 1. offer_declined asks and fetches nothing, and so does the third-attempt
// case.
INSTANTIATE_TEST_SUITE_P(Starts, UpdateAtStartUp,
    ::testing::Values(StartCase { "catalogue_missing", true, 0, 0, true, 1, false },
        StartCase { "offer_accepted", false, 0, 4, true, 1, true },
        StartCase { "offer_declined", false, 0, 5, false, 0, true },
        StartCase { "third_attempt_goes_on_with_the_catalogue", false, 3, 4, false, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
