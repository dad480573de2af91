// A second instance starting while the first one is in its update step (it holds the program
// folder's update lock): the second leaves "WUFolder" and the waiting data archive alone and runs
// no update, and the first one's update then completes with everything it had fetched.

#include "FormMain.h"
#include "UpdateFromServer.h"
#include "base/WKFileAccess.h"
#include "base/WKUpdateLock.h"
#include "samplegen/SampleGen.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"

#include "app/MainWindowStubs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class AcceptingDialogs : public TAppDialogs {
public:
    void Warning(QWidget*, const QString&) override { }
    void Error(QWidget*, const QString&) override { }
    int AskUpdate(QWidget*) override { return kUpdateDialogAccept; }
};

TEST(UpdateSecondInstance, LeavesTheFirstOnesUpdateFolderAlone)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    const QString update = app + u"Server/Update/"_s;
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    int archiveRequests = 0;
    for (const char* name : { "ZORVEX.INF", "ZORVEX.INF.sig", "data/KFX.dbzip" }) {
        const QByteArray bytes = fs::test::readFile(update + QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        const bool archive = std::string(name) == "data/KFX.dbzip";
        server.on(std::string("/Update/") + name, [bytes, archive, &archiveRequests](const LoopbackHttpServer::Send& send) {
            archiveRequests += archive ? 1 : 0;
            LoopbackHttpServer::sendResponse(send, 200, bytes.toStdString());
        });
    }
    QByteArray cfg = fs::test::readFile(app + u"DBConn.cfg"_s);
    cfg += "UpdateURL=" + QByteArray::fromStdString(server.url("/Update/ZORVEX.INF")) + "\r\n";
    fs::test::writeFile(app + u"DBConn.cfg"_s, cfg);

    // The first instance: in its update step, with a download under way in "WUFolder" and an
    // archive fetched that waits to be unpacked.
    TWKUpdateLock first;
    ASSERT_EQ(first.TryTake(app), TUpdateLockTake::Taken);
    ASSERT_TRUE(QDir().mkpath(app + u"WUFolder"_s));
    fs::test::writeFile(app + u"WUFolder/KFX.dbzip.new"_s, "half of the first instance's download");
    fs::test::writeFile(app + u"Source/LangStr.dbzip"_s, "not yet unpacked");

    AcceptingDialogs dialogs;
    apptest::Writable access;
    TWebUpdate web(app, app + u"Source/"_s, {}, [] { });
    TFormMainOptions options = apptest::windowOptions(app, access, dialogs);
    options.Update = &web;
    {
        TFormMain second(options);
        second.FormCreate();
        ASSERT_EQ(second.StartUpOutcome().End, TStartUpEnd::Completed) << second.StartUpOutcome().Error.toStdString();
        EXPECT_EQ(second.AppData().DataVersion, u"2024.2"_s) << "the second instance updated the data";
        second.close();
    }
    EXPECT_EQ(archiveRequests, 0);
    EXPECT_EQ(fs::test::readFile(app + u"WUFolder/KFX.dbzip.new"_s), "half of the first instance's download");
    EXPECT_EQ(fs::test::readFile(app + u"Source/LangStr.dbzip"_s), "not yet unpacked");
    EXPECT_FALSE(QFileInfo::exists(app + u"version"_s));

    // The first instance ends its step; a start after it updates as usual and removes the folder.
    first.Release();
    QFile::remove(app + u"Source/LangStr.dbzip"_s);
    TFormMain later(options);
    later.FormCreate();
    ASSERT_EQ(later.StartUpOutcome().End, TStartUpEnd::Completed) << later.StartUpOutcome().Error.toStdString();
    EXPECT_EQ(archiveRequests, 1);
    EXPECT_FALSE(QFileInfo::exists(app + u"WUFolder"_s));
    EXPECT_TRUE(fs::test::readFile(app + u"version"_s).contains("version=1.0.1"));
    later.close();
}

} // namespace
