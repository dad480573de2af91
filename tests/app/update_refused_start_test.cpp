// Starts whose update must not run, over the sample's update tree signed again with the version
// each case offers: a release older than the installed one, a run that could not keep the highest
// installed version, and an update lock that another instance holds or that cannot be used.
// None of them installs anything or leaves "version" otherwise than it was, so a later start
// offers nothing it already has; only a run that was attempted is counted, a lock file that
// cannot be used is named to the user, and a lock another instance holds is told as a second
// instance is ("Update vorhanden.").
//
// A read-only "version.highest" stops only an ordinary user (root writes it anyway): those starts
// run in a child process with an ordinary user's rights, in a program folder given to that user.

#include "ConfigFiles.h"
#include "FormMain.h"
#include "StartUp.h"
#include "UpdateFromServer.h"
#include "base/WKUpdateLock.h"
#include "samplegen/SampleGen.h"
#include "support/ForkedChild.h"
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
#include <optional>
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
    bool needsOrdinaryUser; ///< a read-only file stops only a user other than root
    bool lockHeldElsewhere; ///< another instance is in its update step
    bool counted; ///< a run was attempted (and refused): UpdateID 1
    const char* warningNames; ///< the file the one warning names (nullptr: no warning)
};

class UpdateRefusedStart : public ::testing::TestWithParam<RefusedCase> { };

/// What a start of the main window came to and what it showed the user.
struct StartSeen {
    TStartUpEnd end = TStartUpEnd::Failed;
    QString error; ///< the step that failed, when one did
    QString dataVersion;
    int asked = 0;
    int updateID = -1; ///< the attempt counter before the window closed (-1: unreadable)
    QStringList warnings, errors;
};

// Starts seen in a child process travel to the test as text: fields and starts in separators
// that no message holds.
constexpr char16_t kField = u'\x1f', kItem = u'\x1e', kStart = u'\x1d';

QString encode(const StartSeen& s)
{
    return QStringList { QString::number(int(s.end)), s.error, s.dataVersion, QString::number(s.asked),
        QString::number(s.updateID), s.warnings.join(kItem), s.errors.join(kItem) }
        .join(kField);
}

std::optional<StartSeen> decode(const QString& text)
{
    const QStringList f = text.split(kField);
    if (f.size() != 7)
        return std::nullopt;
    const auto list = [](const QString& t) { return t.isEmpty() ? QStringList() : t.split(kItem); };
    return StartSeen { TStartUpEnd(f[0].toInt()), f[1], f[2], f[3].toInt(), f[4].toInt(), list(f[5]), list(f[6]) };
}

/// Starts the main window on the program folder app with the program's update component.
StartSeen startWindow(const QString& app)
{
    apptest::Writable access;
    TWebUpdate web(app, app + u"Source/"_s, {}, [] { });
    Dialogs dialogs;
    TFormMainOptions options = apptest::windowOptions(app, access, dialogs);
    options.Update = &web;
    TFormMain window(options);
    window.FormCreate();
    TUpdateInfo info;
    StartSeen seen { window.StartUpOutcome().End, window.StartUpOutcome().Error, window.AppData().DataVersion,
        dialogs.asked, ReadUpdateInfo(app, info) ? info.UpdateID : -1, dialogs.warnings, dialogs.errors };
    window.close();
    return seen;
}

TEST_P(UpdateRefusedStart, InstallsNothingAndOffersNothingLater)
{
    const RefusedCase& c = GetParam();
    fs::test::OrdinaryUserTemporaryDir dir;
    ASSERT_TRUE(dir.isValid()) << dir.path().toStdString();
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
    const QString app = dir.path() + u'/';
    const QString update = app + u"Server/Update/"_s;
    const QByteArray key = fs::test::readFile(app + u"UpdateSigning/update-key.pem"_s);
    ASSERT_FALSE(key.isEmpty());
    // Signs the update tree with version; the error, empty when signed.
    const auto sign = [update, key](const char* version) {
        const fs::updatesign::ManifestOptions o { QString::fromLatin1(version), u"13/12/2026"_s,
            fs::updatesign::expiryAfter(), false, {} };
        QString why;
        return fs::updatesign::writeSignedManifest(update, key, o, u"KFX"_s, &why) ? QString() : why;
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
    ASSERT_EQ(sign(c.served), QString());
    if (c.atOnce) {
        ASSERT_TRUE(WriteUserUpdate(app, true));
    }
    TWKUpdateLock other;
    if (c.lockHeldElsewhere) {
        ASSERT_EQ(other.TryTake(app), TUpdateLockTake::Taken);
    }

    // The start with the case's offer, then the next one with the server offering the version
    // installed.
    const auto twoStarts = [&] {
        const QString first = encode(startWindow(app));
        const QString signedAgain = sign("1.0.2");
        if (!signedAgain.isEmpty())
            return (u"not signed again: "_s + signedAgain).toStdString();
        return (first + kStart + encode(startWindow(app))).toStdString();
    };
    std::string seenText;
    if (c.needsOrdinaryUser) {
        ASSERT_TRUE(dir.giveToOrdinaryUser());
        const fs::test::ChildOutcome outcome = fs::test::runInChild({ -1, true }, twoStarts);
        ASSERT_TRUE(outcome.result.has_value()) << outcome.failure;
        seenText = *outcome.result;
    } else {
        seenText = twoStarts();
    }
    const QStringList starts = QString::fromStdString(seenText).split(kStart);
    ASSERT_EQ(starts.size(), 2) << seenText;
    const std::optional<StartSeen> seen = decode(starts[0]);
    const std::optional<StartSeen> later = decode(starts[1]);
    ASSERT_TRUE(seen && later) << seenText;

    ASSERT_EQ(seen->end, TStartUpEnd::Completed) << seen->error.toStdString();
    EXPECT_EQ(seen->dataVersion, u"2024.2"_s) << "the offered data was installed";
    EXPECT_EQ(archiveRequests, 0);
    // Only a run that was attempted is counted.
    EXPECT_EQ(seen->updateID, c.counted ? 1 : 0);
    // Offered unless asked for at once, the user was just told that no update can run, or another
    // instance is updating.
    EXPECT_EQ(seen->asked, !c.atOnce && !c.warningNames && !c.lockHeldElsewhere ? 1 : 0);
    if (c.warningNames) {
        ASSERT_EQ(seen->warnings.size(), 1) << seen->warnings.join(u'\n').toStdString();
        EXPECT_TRUE(seen->warnings[0].contains(u"„"_s + app + QString::fromLatin1(c.warningNames) + u"“"_s))
            << seen->warnings[0].toStdString();
    } else {
        EXPECT_TRUE(seen->warnings.isEmpty()) << seen->warnings.join(u'\n').toStdString();
    }
    // Another instance in its update step is told as a second instance here is.
    EXPECT_EQ(seen->errors, c.lockHeldElsewhere ? QStringList { UpdateRefusedText() } : QStringList())
        << seen->errors.join(u'\n').toStdString();

    // The next start: nothing new to ask about, nothing fetched, nothing changed.
    ASSERT_EQ(later->end, TStartUpEnd::Completed) << later->error.toStdString();
    EXPECT_EQ(later->asked, 0) << "offered the version it has";
    EXPECT_EQ(archiveRequests, 0);
    EXPECT_EQ(fs::test::readFile(app + u"version"_s), version);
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
        // A newer one that could not raise the highest installed version before it installs.
        RefusedCase { "newer_release_at_once_highest_a_folder", "1.0.3", true, highestAFolder, false, false, true,
            nullptr },
        RefusedCase { "newer_release_offered_highest_read_only_and_lower", "1.0.3", false, highestReadOnlyAndLower,
            true, false, true, nullptr },
        // Another instance in its update step (of another user, or on another machine sharing the
        // folder, which the instance count does not see): no offer, no run, nothing counted, and
        // the user told why.
        RefusedCase { "lock_held_by_another_instance", "1.0.3", false, nothing, false, true, false, nullptr },
        RefusedCase { "lock_held_by_another_instance_at_once", "1.0.3", true, nothing, false, true, false, nullptr },
        // A lock file that cannot be used: no run, nothing counted, and the user is told which file.
        RefusedCase { "lock_a_folder", "1.0.3", false, lockAFolder, false, false, false, "WUFolder.lock" },
        RefusedCase { "lock_a_link_at_once", "1.0.3", true, lockALink, false, false, false, "WUFolder.lock" },
        RefusedCase {
            "lock_a_dangling_link", "1.0.3", false, lockADanglingLink, false, false, false, "WUFolder.lock" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
