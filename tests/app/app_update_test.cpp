// The main window's update run (attempt counter, message, reload), the file callback's rule and the
// about dialog's version check with its three outcomes against a loopback update server.

#include "UpdateRun.h"
#include "ConfigFiles.h"
#include "FormAbout.h"
#include "FormMain.h"
#include "UpdateFromServer.h"
#include "base/update/UpdateClient.h"
#include "platform/db/CatalogueFile.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"
#include "updatesign/UpdateSigner.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class FakeRun : public TRunUpdateServices {
public:
    int id = 0;
    int files = 0;
    bool restart = false;
    bool usable = true;
    bool locked = true;
    QList<int> written;
    QStringList steps;
    bool UpdateLockHeld() override { return locked; }
    int UpdateID() override { return id; }
    void WriteUpdateID(int v) override
    {
        // The update must see the counter already written.
        id = v;
        written << v;
    }
    bool AppDirAccess() override { return true; }
    void ShowMessage(const QString& text) override { steps << u"Message:"_s + text; }
    bool cutShort = false;
    int GetFileCount() override { return files; }
    bool CheckCutShort() override { return cutShort; }
    void DoUpdate() override { steps << u"DoUpdate(id=%1)"_s.arg(id); }
    bool AppNeedsRestart() override { return restart; }
    void ShowSubProgress(int n) override { steps << u"SubProgress %1"_s.arg(n); }
    bool CatalogueUsable() override { return usable; }
    void ReloadData() override { steps << u"Reload"_s; }
};

struct RunCase {
    const char* name;
    int id;
    bool locked; ///< this instance holds the update lock
    bool restart;
    bool usable;
    int files;
    bool result;
    QList<int> written;
    QStringList steps;
    bool cutShort = false; ///< the run's version check got no answer in time, or was cancelled
};

class RunUpdateTable : public ::testing::TestWithParam<RunCase> { };

TEST_P(RunUpdateTable, CountsWritesAndDecides)
{
    const RunCase& c = GetParam();
    FakeRun s;
    s.id = c.id;
    s.restart = c.restart;
    s.usable = c.usable;
    s.files = c.files;
    s.locked = c.locked;
    s.cutShort = c.cutShort;
    EXPECT_EQ(RunUpdateSequence(s), c.result);
    EXPECT_EQ(s.written, c.written);
    EXPECT_EQ(s.steps, c.steps);
}

const QString kMessage = u"Message:Update konnte nicht durchgeführt werden, bitte Internetverbindung prüfen"_s;

INSTANTIATE_TEST_SUITE_P(Attempts, RunUpdateTable,
    ::testing::Values(RunCase { "first_attempt_restarts", 0, true, true, true, 2, true, { 1 },
                          { u"SubProgress 2"_s, u"DoUpdate(id=1)"_s } },
        RunCase { "without_restart_reloads", 0, true, false, true, 0, false, { 1 },
            { u"DoUpdate(id=1)"_s, u"Reload"_s } },
        RunCase { "second_failed_attempt_goes_on", 2, true, false, true, 1, false, { 3 },
            { u"SubProgress 1"_s, u"DoUpdate(id=3)"_s, u"Reload"_s } },
        RunCase {
            "third_attempt_with_catalogue_goes_on", 3, true, true, true, 1, false, { 0 }, { kMessage, u"Reload"_s } },
        RunCase { "third_attempt_without_catalogue_stops", 3, true, true, false, 1, true, { 0 }, { kMessage } },
        RunCase { "counter_above_three", 5, true, false, true, 0, false, { 0 }, { kMessage, u"Reload"_s } },
        // Another instance in its update step, or a lock file that cannot be used: no attempt, so
        // nothing is counted (nor the counter's message given), and the start goes on.
        RunCase { "lock_not_held_counts_nothing", 0, false, true, true, 2, false, {}, { u"Reload"_s } },
        RunCase { "lock_not_held_at_the_third_attempt", 3, false, true, false, 1, false, {}, { u"Reload"_s } },
        // Nothing was tried: the counter goes back, and nothing runs that could restart.
        RunCase { "check_cut_short_counts_nothing", 1, true, true, true, 2, false, { 2, 1 }, { u"Reload"_s }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileDownloaded, ControlFileAndUncountedRunsDoNotAdvance)
{
    EXPECT_FALSE(FileDownloadAdvances(u"ZORVEX.INF"_s, 2));
    EXPECT_FALSE(FileDownloadAdvances(u"zorvex.inf"_s, 2));
    EXPECT_FALSE(FileDownloadAdvances(u"C:\\tmp\\Zorvex.Inf"_s, 2));
    EXPECT_FALSE(FileDownloadAdvances(u"Update/zorvex.INF"_s, 2));
    EXPECT_FALSE(FileDownloadAdvances(u"KFX.dbzip"_s, 0));
    EXPECT_TRUE(FileDownloadAdvances(u"KFX.dbzip"_s, 2));
    EXPECT_TRUE(FileDownloadAdvances(u"ZORVEX.INF.bak"_s, 1));
}

// The about dialog over the real update component and a loopback server signed with a key of
// this run (given through the program folder's keys file).
struct AboutCase {
    const char* name;
    const char* localVersion;
    bool serverUp;
    QString text;
    bool silentShown;
    QString forceText;
    int aboutResult;
    /// What the server sends: 0 a good signed control file, 1 one signed with a key the program
    /// does not accept, 2 a validly signed text that is no control file.
    int served = 0;
};

class AboutCheck : public ::testing::TestWithParam<AboutCase> { };

TEST_P(AboutCheck, ShowsTheOutcome)
{
    const AboutCase& c = GetParam();
    QTemporaryDir tmp;
    const QString app = tmp.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(app + u"Source"_s));
    const auto keys = fs::updatesign::generateKeyPair();
    ASSERT_TRUE(keys);
    fs::test::writeFile(app + u"UpdateKeys.txt"_s, keys->publicRaw.toBase64() + "\n");
    // Writable by its owner only, whatever the umask: otherwise the program ignores it.
    ASSERT_TRUE(QFile::setPermissions(
        app + u"UpdateKeys.txt"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    fs::test::writeFile(app + u"version"_s, QByteArray("[update]\r\nversion=") + c.localVersion + "\r\n");
    fs::updatesign::ManifestOptions o { u"2.1.0"_s, u"13/12/2026"_s, fs::updatesign::expiryAfter(), false, {} };
    const QByteArray text = c.served == 2 ? QByteArray("[update]\r\nversion=\r\n") : fs::updatesign::manifestText(o, {});
    const auto strangerKeys = fs::updatesign::generateKeyPair();
    ASSERT_TRUE(strangerKeys);
    const QByteArray sig
        = fs::updatesign::signBytes(c.served == 1 ? strangerKeys->privatePem : keys->privatePem, text)->toBase64();
    LoopbackHttpServer server;
    ASSERT_TRUE(server.start());
    server.on("/Update/ZORVEX.INF", [text](const LoopbackHttpServer::Send& send) {
        LoopbackHttpServer::sendResponse(send, 200, text.toStdString());
    });
    server.on("/Update/ZORVEX.INF.sig", [sig](const LoopbackHttpServer::Send& send) {
        LoopbackHttpServer::sendResponse(send, 200, sig.toStdString());
    });
    const int port = c.serverUp ? server.port() : closedLoopbackPort();

    TWebUpdate update(app, app + u"Source/"_s, {}, [] {});
    update.Prepare({}, u"http://127.0.0.1:%1/Update/ZORVEX.INF"_s.arg(port));
    TFormAbout about(&update, app);
    QString shownText, forceText;
    bool silentShown = true;
    about.ExecUpdateDialog = [&](TMsgDlgUpdate& d) {
        shownText = d.Label1->text();
        silentShown = !d.GB_Silent->isHidden();
        forceText = d.GB_Force->text();
        return TMsgDlgUpdate::kForce; // the user presses the left button
    };
    about.AdvGlowButton1Click();
    EXPECT_EQ(shownText, c.text);
    EXPECT_EQ(silentShown, c.silentShown);
    EXPECT_EQ(forceText, c.forceText);
    EXPECT_EQ(about.result(), c.aboutResult);
    EXPECT_FALSE(QFileInfo::exists(app + u"WUFolder"_s));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AboutCheck,
    ::testing::Values(
        AboutCase { "newer", "2.0.9", true, u"Neue Version verfügbar"_s, true, u"Update durchführen"_s, 4 },
        AboutCase { "current", "2.1.0", true, u"Programm ist auf dem neuesten Stand"_s, false, u"Schließen"_s, 0 },
        AboutCase { "unreachable", "2.0.0", false, VersionCheckFailedText(), false, u"Schließen"_s, 0 },
        AboutCase { "signature_refused", "2.0.0", true, VersionCheckRefusedText(), false, u"Schließen"_s, 0, 1 },
        AboutCase { "control_file_refused", "2.0.0", true, VersionCheckRefusedText(), false, u"Schließen"_s, 0, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AboutMenu, AcceptedUpdateAsksForItAtTheNextStartAndRestarts)
{
    for (const int answer : { 1, TMsgDlgUpdate::kForce }) {
        QTemporaryDir tmp;
        TFormMainOptions options;
        options.AppFolder = tmp.path();
        options.AppCount = [] { return 1; };
        options.ExecAbout = [answer](TFormAbout&) { return answer; };
        int restarts = 0;
        options.Restart = [&restarts] { ++restarts; };
        TFormMain window(options);
        window.show();
        window.MI_AboutClick();
        TUpdateInfo info;
        ASSERT_TRUE(ReadUpdateInfo(tmp.path() + u'/', info));
        const bool accepted = answer == TMsgDlgUpdate::kForce;
        EXPECT_EQ(info.UserUpdate, accepted) << answer;
        EXPECT_EQ(restarts, accepted ? 1 : 0) << answer;
        EXPECT_EQ(window.isVisible(), !accepted) << answer;
    }
}

void zipOne(const QString& archive, const char* entry, const QString& file)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    ASSERT_GE(zip_file_add(z, entry, zip_source_file(z, QFile::encodeName(file).constData(), 0, -1), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

TEST(DataArchiveImport, AccessCatalogueIsImportedRightAfterUnpacking)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + u'/';
    const QString fixture = QStringLiteral(FS_FIXTURES_DIR "/access/jet4-no-password.mdb");
    ASSERT_TRUE(QFileInfo::exists(fixture));
    // A catalogue file of a name the program reads no particular tables from.
    fs::test::writeFile(data + u"Extra.mdb"_s, QByteArray("SQLite format 3", 16) + QByteArray(64, 'o'));
    zipOne(data + u"Extra.dbzip"_s, "Extra.mdb", fixture);
    // An archive whose entry has another name is refused and set aside, with its reason.
    zipOne(data + u"Bad.dbzip"_s, "Other.mdb", fixture);
    // The same Access file as the main catalogue lacks the tables the program reads: refused, and
    // the catalogue there stays.
    const QByteArray catalogue = QByteArray("SQLite format 3", 16) + QByteArray(64, 'k');
    fs::test::writeFile(data + u"KFX.mdb"_s, catalogue);
    zipOne(data + u"KFX.dbzip"_s, "KFX.mdb", fixture);

    QStringList errors, setAside;
    const auto unpacked = UnpackDataArchivesAndImport(data, QString(), &errors, &setAside);
    ASSERT_EQ(unpacked.size(), 1);
    EXPECT_EQ(unpacked[0].Database, data + u"Extra.mdb"_s);
    EXPECT_EQ(fs::test::readFile(data + u"Extra.mdb"_s), fs::test::readFile(fixture));
    ASSERT_FALSE(unpacked[0].ImportedCopy.isEmpty());
    EXPECT_EQ(fs::db::detectDatabaseFile(unpacked[0].ImportedCopy), fs::db::DatabaseFileKind::Sqlite);
    EXPECT_FALSE(QFileInfo::exists(data + u"Extra.dbzip"_s));
    EXPECT_EQ(fs::test::readFile(data + u"KFX.mdb"_s), catalogue);
    EXPECT_EQ(setAside, (QStringList { u"Bad.dbzip"_s, u"KFX.dbzip"_s }));
    EXPECT_TRUE(QFileInfo::exists(data + u"Bad.dbzip.refused"_s));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(u"Other.mdb"_s)) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(u"Kennlinien"_s) || errors[1].contains(u"Version"_s)) << errors[1].toStdString();
    EXPECT_TRUE(ArchiveSetAsideText(u"KFX.dbzip"_s).contains(u"„KFX.dbzip.refused“"_s));
}

} // namespace
