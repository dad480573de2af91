// Starts whose update must not run, over the sample's update tree signed again with the version
// each case offers: a release older than the installed one, a run that could not keep the highest
// installed version, and an update lock that another instance holds or that cannot be used.
// None of them installs anything or leaves "version" otherwise than it was, so a later start
// offers nothing it already has; only a run that was attempted is counted, and a lock file that
// cannot be used is named to the user.

#include "ConfigFiles.h"
#include "FormMain.h"
#include "UpdateFromServer.h"
#include "base/WKUpdateLock.h"
#include "samplegen/SampleGen.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"
#include "updatesign/UpdateSigner.h"

#include "app/MainWindowStubs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class Dialogs : public TAppDialogs {
public:
    QStringList warnings, errors;
    int asked = 0;
    void Warning(QWidget*, const QString& text) override { warnings << text; }
    void Error(QWidget*, const QString& text) override { errors << text; }
    int AskUpdate(QWidget*) override { return ++asked, kUpdateDialogAccept; }
};

QByteArray versionText(const char* version)
{
    return QByteArray("[update]\r\nversion=") + version + "\r\n";
}

struct RefusedCase {
    const char* name;
    const char* served; ///< the version the server offers
    bool atOnce; ///< the user asked for the update in the about dialog (no version check first)
    /// What stands in the program folder besides "version" (1.0.2).
    std::function<void(const QString& app)> prepare;
    bool needsNonRoot; ///< a read-only file stops only a user other than root
    bool lockHeldElsewhere; ///< another instance is in its update step
    bool counted; ///< a run was attempted (and refused): UpdateID 1
    const char* warningNames; ///< the file the one warning names (nullptr: no warning)
};

class UpdateRefusedStart : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(UpdateRefusedStart, InstallsNothingAndOffersNothingLater)
{
    const RefusedCase& c = GetParam();
    if (c.needsNonRoot && ::geteuid() == 0) {
        GTEST_SKIP() << "root may write a read-only file";
    }
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    const QString update = app + u"Server/Update/"_s;
    const QByteArray key = fs::test::readFile(app + u"UpdateSigning/update-key.pem"_s);
    ASSERT_FALSE(key.isEmpty());
    const auto sign = [&](const char* version) {
        const fs::updatesign::ManifestOptions o { QString::fromLatin1(version), u"13/12/2026"_s,
            fs::updatesign::expiryAfter(), false, {} };
        QString why;
        ASSERT_TRUE(fs::updatesign::writeSignedManifest(update, key, o, u"KFX"_s, &why)) << why.toStdString();
    };
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    std::atomic<int> archiveRequests = 0;
    for (const char* name : { "ZORVEX.INF", "ZORVEX.INF.sig", "data/KFX.dbzip" }) {
        const QString file = update + QString::fromLatin1(name);
        const bool archive = std::string(name) == "data/KFX.dbzip";
        // Read at every request: the control file is signed again between the starts.
        server.on(std::string("/Update/") + name, [file, archive, &archiveRequests](const LoopbackHttpServer::Send& send) {
            archiveRequests += archive ? 1 : 0;
            LoopbackHttpServer::sendResponse(send, 200, fs::test::readFile(file).toStdString());
        });
    }
    QByteArray cfg = fs::test::readFile(app + u"DBConn.cfg"_s);
    cfg += "UpdateURL=" + QByteArray::fromStdString(server.url("/Update/ZORVEX.INF")) + "\r\n";
    fs::test::writeFile(app + u"DBConn.cfg"_s, cfg);
    const QByteArray version = versionText("1.0.2");
    fs::test::writeFile(app + u"version"_s, version);
    c.prepare(app);
    sign(c.served);
    if (c.atOnce) {
        ASSERT_TRUE(WriteUserUpdate(app, true));
    }
    TWKUpdateLock other;
    if (c.lockHeldElsewhere) {
        ASSERT_EQ(other.TryTake(app), TUpdateLockTake::Taken);
    }

    apptest::Writable access;
    TWebUpdate web(app, app + u"Source/"_s, {}, [] { });
    Dialogs dialogs;
    TFormMainOptions options = apptest::windowOptions(app, access, dialogs);
    options.Update = &web;
    {
        TFormMain window(options);
        window.FormCreate();
        ASSERT_EQ(window.StartUpOutcome().End, TStartUpEnd::Completed) << window.StartUpOutcome().Error.toStdString();
        EXPECT_EQ(window.AppData().DataVersion, u"2024.2"_s) << "the offered data was installed";
        EXPECT_EQ(archiveRequests, 0);
        EXPECT_EQ(fs::test::readFile(app + u"version"_s), version);
        TUpdateInfo info;
        ASSERT_TRUE(ReadUpdateInfo(app, info));
        EXPECT_EQ(info.UpdateID, c.counted ? 1 : 0);
        // Offered unless asked for at once, or the user was just told that no update can run.
        EXPECT_EQ(dialogs.asked, !c.atOnce && !c.warningNames ? 1 : 0);
        if (c.warningNames) {
            ASSERT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join(u'\n').toStdString();
            EXPECT_TRUE(dialogs.warnings[0].contains(u"„"_s + app + QString::fromLatin1(c.warningNames) + u"“"_s))
                << dialogs.warnings[0].toStdString();
        } else {
            EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join(u'\n').toStdString();
        }
        window.close();
    }

    // The next start, with the server offering the version installed: nothing new to ask about.
    sign("1.0.2");
    dialogs.asked = 0;
    TFormMain later(options);
    later.FormCreate();
    ASSERT_EQ(later.StartUpOutcome().End, TStartUpEnd::Completed) << later.StartUpOutcome().Error.toStdString();
    EXPECT_EQ(dialogs.asked, 0) << "offered the version it has";
    EXPECT_EQ(archiveRequests, 0);
    EXPECT_EQ(fs::test::readFile(app + u"version"_s), version);
    later.close();
}

void nothing(const QString&) { }

void highestAFolder(const QString& app)
{
    ASSERT_TRUE(QDir().mkpath(app + u"version.highest"_s));
}

void highestReadOnlyAndLower(const QString& app)
{
    const QString path = app + u"version.highest"_s;
    fs::test::writeFile(path, versionText("1.0.0"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
}

void lockAFolder(const QString& app)
{
    ASSERT_TRUE(QDir().mkpath(app + TWKUpdateLock::FileName()));
}

void lockALink(const QString& app)
{
    fs::test::writeFile(app + u"elsewhere"_s, "");
    ASSERT_TRUE(QFile::link(app + u"elsewhere"_s, app + TWKUpdateLock::FileName()));
}

void lockADanglingLink(const QString& app)
{
    ASSERT_TRUE(QFile::link(app + u"nowhere"_s, app + TWKUpdateLock::FileName()));
}

INSTANTIATE_TEST_SUITE_P(Starts, UpdateRefusedStart,
    ::testing::Values(
        // An older signed release run at once: refused, and "version" stays.
        RefusedCase { "older_release_at_once", "1.0.1", true, nothing, false, false, true, nullptr },
        RefusedCase { "older_release_at_once_highest_a_folder", "1.0.1", true, highestAFolder, false, false, true,
            nullptr },
        RefusedCase { "older_release_at_once_highest_read_only_and_lower", "1.0.1", true, highestReadOnlyAndLower,
            true, false, true, nullptr },
        // A newer one that could not raise the highest installed version when it completes.
        RefusedCase { "newer_release_at_once_highest_a_folder", "1.0.3", true, highestAFolder, false, false, true,
            nullptr },
        RefusedCase { "newer_release_offered_highest_read_only_and_lower", "1.0.3", false, highestReadOnlyAndLower,
            true, false, true, nullptr },
        // Another instance in its update step: no run, nothing counted, nothing to say.
        RefusedCase { "lock_held_by_another_instance", "1.0.3", false, nothing, false, true, false, nullptr },
        RefusedCase { "lock_held_by_another_instance_at_once", "1.0.3", true, nothing, false, true, false, nullptr },
        // A lock file that cannot be used: no run, nothing counted, and the user is told which file.
        RefusedCase { "lock_a_folder", "1.0.3", false, lockAFolder, false, false, false, "WUFolder.lock" },
        RefusedCase { "lock_a_link_at_once", "1.0.3", true, lockALink, false, false, false, "WUFolder.lock" },
        RefusedCase {
            "lock_a_dangling_link", "1.0.3", false, lockADanglingLink, false, false, false, "WUFolder.lock" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
