// The update component against a loopback server: the complete run, answers that must change
// nothing, the path rules, the version comparison and an install that breaks off half way.

#include "UpdateServerFixture.h"
#include "base/update/UpdateManifest.h"
#include "base/update/UpdateVerify.h"

#include <QElapsedTimer>
#include <QFile>
#include <sys/stat.h>

using namespace fs::test;
using namespace fs::update;

namespace {

// Returns only the permission bits (st_mode masked with 0777, so file type and setuid, setgid and
// sticky bits drop out), or 0 when stat fails, so a missing file never matches 0755 or 0644.
mode_t fileMode(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class UpdateClientTest : public UpdateServerFixture { };

// The control file lists two files, so one run replaces the data archive and the program, keeps
// the old program as KFX.OLDexe and leaves KFX.mdb alone. Only then does it write "version", ask
// for one restart and remove the staging folder.
TEST_F(UpdateClientTest, HappyPathInstallsDataThenProgramAndConvergesOnTheSecondRun)
{
    addStandardFiles();
    publish();
    auto client = makeClient();
    EXPECT_EQ(client->check(), UpdateCheck::Newer) << client->lastError().toStdString();
    EXPECT_EQ(client->fileCount(), 2);
    // ASSERT rather than EXPECT: every later check reads files the run must have put in place.
    ASSERT_TRUE(client->doUpdate()) << client->lastError().toStdString();

    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
    // The program kind gets 0755 and the archive below gets 0644, so the mode follows the entry's
    // kind, not the mode of the downloaded temporary file.
    EXPECT_EQ(fileMode(appFolder + QStringLiteral("KFX")), mode_t(0755));
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX.OLDexe")), QByteArray("old program"));
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.dbzip")), newArchive);
    EXPECT_EQ(fileMode(dataFolder + QStringLiteral("KFX.dbzip")), mode_t(0644));
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.mdb")), QByteArray("old catalogue"));
    EXPECT_TRUE(readFile(appFolder + QStringLiteral("version")).contains("version=2.0.0"));
    EXPECT_TRUE(client->appNeedsRestart());
    EXPECT_EQ(restarts, 1);
    // The order is the control file, then the archive, then the program, so data is in place
    // before the executable changes.
    EXPECT_EQ(
        downloaded, (QStringList { QStringLiteral("ZORVEX.INF"), QStringLiteral("KFX.dbzip"), QStringLiteral("KFX") }));
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("WUFolder/staging")));
    // downloaded names three files but fileRequests() counts two, so the control file fetch is not
    // among the counted file requests.
    EXPECT_EQ(fileRequests(), 2);

    // A second run: the version is current, and a full run fetches nothing.
    auto again = makeClient();
    // The first run wrote version=2.0.0, so the same control file is now Current with no files.
    // The full run below succeeds without adding a request: the count stays at 2.
    EXPECT_EQ(again->check(), UpdateCheck::Current);
    EXPECT_EQ(again->fileCount(), 0);
    ASSERT_TRUE(again->doUpdate());
    EXPECT_EQ(fileRequests(), 2);
    EXPECT_FALSE(again->appNeedsRestart());

    // The next start removes the old program.
    again->checkForSelfReplacement(appFolder + QStringLiteral("KFX"));
    // checkForSelfReplacement, given the path of the running program, deletes the kept KFX.OLDexe
    // and leaves the new KFX as it is.
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("KFX.OLDexe")));
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
}

// Covers the ways a valid body may arrive: chunked, ended by the connection closing with no
// Content-Length, and through a chain of redirects on the same host. b.bin's target "sub/b.bin"
// also needs a subfolder created under the data folder.
TEST_F(UpdateClientTest, BodiesChunkedOrWithoutLengthAndSameOriginRedirectsAreAccepted)
{
    addFile(QStringLiteral("data/a.bin"), QStringLiteral("data"), QStringLiteral("a.bin"), QStringLiteral("data"),
        newArchive, ServeMode::Chunked);
    addFile(QStringLiteral("data/b.bin"), QStringLiteral("data"), QStringLiteral("sub/b.bin"), QStringLiteral("data"),
        newProgram, ServeMode::CloseNoLength);
    addFile(QStringLiteral("data/c.bin"), QStringLiteral("data"), QStringLiteral("c.bin"), QStringLiteral("data"),
        QByteArray("moved file"));
    publish();
    // c.bin moves three times on the same server (the most accepted).
    route("/Update/data/c.bin", redirectTo("/Update/hop1"));
    // Each hop uses a different form: a path, an absolute URL on the same server with 301, and a
    // relative "hop3" with 307. The relative one resolves against /Update/hop2 to /Update/hop3.
    route("/Update/hop1", redirectTo(server.url("/Update/hop2"), 301));
    route("/Update/hop2", redirectTo("hop3", 307));
    // Three hops end here; the four_redirects case below shows that one more hop fails the run.
    route("/Update/hop3", serveBody("moved file"));
    auto client = makeClient();
    ASSERT_TRUE(client->doUpdate()) << client->lastError().toStdString();
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("a.bin")), newArchive);
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("sub/b.bin")), newProgram);
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("c.bin")), QByteArray("moved file"));
    // All three entries are of kind data, so nothing asks for a restart.
    EXPECT_FALSE(client->appNeedsRestart());
    EXPECT_EQ(restarts, 0);
}

// Answers that must fail the run and leave every file as it was.
struct TamperCase {
    // Used as the test name's suffix by the instantiation's name lambda, so it must be a valid
    // gtest name.
    const char* name;
    // Runs after addStandardFiles and must call publish itself. Cases can then edit the listed
    // lines before publishing, or replace routes after it.
    std::function<void(UpdateServerFixture&)> setUp;
};

class UpdateTamper : public UpdateServerFixture, public ::testing::WithParamInterface<TamperCase> { };

// Every tampered answer must fail the run quickly with an error text. The folders must match the
// snapshot byte for byte, with no "version", no KFX.OLDexe, no restart and no staged executable
// left behind.
TEST_P(UpdateTamper, ChangesNothingAndDoesNotRestart)
{
    addStandardFiles();
    GetParam().setUp(*this);
    // The snapshot is taken after setUp, so it includes anything the case itself wrote.
    const auto before = snapshot();
    auto client = makeClient();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(client->doUpdate());
    // The 6 s bound also covers the stalled and cut-off cases: the client has to end them by its
    // own limits instead of waiting on the server.
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_FALSE(client->lastError().isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("version")));
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("KFX.OLDexe")));
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(client->appNeedsRestart());
    EXPECT_FALSE(stagedExecutable());
}

const TamperCase kTamperCases[] = {
    { "signed_with_another_key",
        [](UpdateServerFixture& f) {
            // The callback gets the signed text and its signature by reference after signing, so
            // any change here is one the client's key never signed.
            f.publish([](QByteArray& text, QByteArray& sig) {
                // A freshly generated key pair, so the signature is well formed but made by a key
                // the client does not accept.
                const auto other = fs::updatesign::generateKeyPair();
                sig = fs::updatesign::signBytes(other->privatePem, text)->toBase64();
            });
        } },
    { "signature_missing",
        [](UpdateServerFixture& f) { f.publish([](QByteArray&, QByteArray& sig) { sig.clear(); }); } },
    { "signature_not_base64",
        [](UpdateServerFixture& f) { f.publish([](QByteArray&, QByteArray& sig) { sig = "not a signature"; }); } },
    { "control_file_changed_after_signing",
        [](UpdateServerFixture& f) {
            f.publish([](QByteArray& text, QByteArray&) { text.replace("version=2.0.0", "version=9.0.0"); });
        } },
    { "control_file_line_end_changed_after_signing",
        [](UpdateServerFixture& f) { f.publish([](QByteArray& text, QByteArray&) { text.replace("\r\n", "\n"); }); } },
    { "wrong_hash",
        [](UpdateServerFixture& f) {
            auto& t = f;
            // files[1] is the second standard file, whose bytes the routing cases serve at
            // /Update/app/KFX. Its listed hash no longer matches what is served.
            t.files[1].line.sha256 = fs::updatesign::sha256Hex("something else");
            t.publish();
        } },
    { "wrong_size_larger",
        [](UpdateServerFixture& f) {
            auto& t = f;
            // The listed size is one byte more than the body, so a short body fails even though
            // its bytes are correct.
            t.files[1].line.size += 1;
            t.publish();
        } },
    { "served_longer_than_listed",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.publish();
            // Routed after publish, so the listed line stays correct while the body carries four
            // extra bytes.
            t.route("/Update/app/KFX", serveBody(t.files[1].bytes.toStdString() + "tail"));
        } },
    { "not_found_with_body",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.files[1].mode = ServeMode::NotFound;
            t.publish();
        } },
    { "server_error",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.files[1].mode = ServeMode::ServerError;
            t.publish();
        } },
    { "control_file_server_error",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.publish();
            // A plausible control-file body sent with an error status must not be used.
            t.route("/Update/ZORVEX.INF", serveBody("[update]", ServeMode::ServerError));
        } },
    { "cut_off",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.files[0].mode = ServeMode::CutOff;
            t.publish();
        } },
    { "stalled",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.files[1].mode = ServeMode::Stall;
            t.publish();
        } },
    { "redirect_to_another_server",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.publish();
            // The same loopback host on another, closed port. The run must fail whether the client
            // refuses the hop or tries it.
            t.route("/Update/app/KFX", redirectTo("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/KFX"));
        } },
    { "redirect_to_a_local_file",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.publish();
            t.route("/Update/app/KFX", redirectTo("file:///etc/hostname"));
        } },
    { "four_redirects",
        [](UpdateServerFixture& f) {
            auto& t = f;
            t.publish();
            // Four hops to a correct body, one more than the three the chain at the top of the
            // file shows are accepted, so only the hop count can fail it.
            t.route("/Update/app/KFX", redirectTo("/r1"));
            t.route("/r1", redirectTo("/r2"));
            t.route("/r2", redirectTo("/r3"));
            t.route("/r3", redirectTo("/r4"));
            t.route("/r4", serveBody(t.files[1].bytes.toStdString()));
        } },
};

INSTANTIATE_TEST_SUITE_P(Answers, UpdateTamper, ::testing::ValuesIn(kTamperCases),
    [](const auto& info) { return std::string(info.param.name); });

// Control files whose targets break the rules: the whole control file is refused before any
// file is fetched, and nothing outside (or inside) the folders changes.
struct PathCase {
    const char* name;
    const char* root;
    const char* target;
    const char* kind;
    const char* url = "data/file";
    // When set, the data folder is replaced by a link to the sentinel folder before the control
    // file is published.
    bool linkDataFolder = false;
};

class UpdatePathPolicy : public UpdateServerFixture, public ::testing::WithParamInterface<PathCase> { };

TEST_P(UpdatePathPolicy, RefusesTheControlFile)
{
    const PathCase& c = GetParam();
    // After dataFolder is removed, appFolder + "Source" becomes a link to the sentinel folder. A
    // data target "keep" would then resolve to sentinel/keep, which must still read "sentinel".
    if (c.linkDataFolder) {
        // "Source" is a link to the sentinel folder beside the program folder.
        ASSERT_TRUE(QDir(dataFolder).removeRecursively());
        ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("sentinel")), appFolder + QStringLiteral("Source")));
    }
    addFile(QString::fromUtf8(c.url), QString::fromUtf8(c.root), QString::fromUtf8(c.target), QString::fromUtf8(c.kind),
        QByteArray("payload"));
    publish();
    const auto before = snapshot();
    auto client = makeClient();
    // Refusal happens at the check: the whole control file is rejected, so fileCount is 0 and not
    // just one entry.
    EXPECT_EQ(client->check(), UpdateCheck::Failed);
    EXPECT_EQ(client->fileCount(), 0);
    EXPECT_FALSE(client->doUpdate());
    // Zero file requests shows the path rules run before any download.
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(readFile(tmp.filePath(QStringLiteral("sentinel/keep"))), QByteArray("sentinel"));
    EXPECT_EQ(restarts, 0);
}

// Covers escapes (parent, absolute, a parent in the middle, a linked folder) and forms another
// platform would read as paths (backslash, drive letter). It also covers a kind placed in the
// wrong folder, protected names in any letter case, the update's own folder and URLs that leave
// the update folder or server.
INSTANTIATE_TEST_SUITE_P(Targets, UpdatePathPolicy,
    ::testing::Values(PathCase { "parent", "data", "../evil", "data" },
        PathCase { "absolute", "data", "/etc/x", "data" },
        PathCase { "parent_in_the_middle", "app", "Source/../../sentinel/keep", "data" },
        PathCase { "backslash", "data", "a\\b", "data" }, PathCase { "drive_letter", "data", "C:x", "data" },
        PathCase { "empty", "data", "", "data" }, PathCase { "dot", "data", "./x", "data" },
        PathCase { "blank_in_name", "data", "a b", "data" },
        PathCase { "linked_data_folder", "data", "keep", "data", "data/file", true },
        PathCase { "program_with_another_name", "app", "other", "program" },
        PathCase { "program_in_the_data_folder", "data", "KFX", "program" },
        PathCase { "executable_as_data", "app", "KFX", "data" },
        PathCase { "reader_as_data", "app", "KFXReader", "data" },
        PathCase { "reader_in_the_data_folder", "data", "KFXReader", "program" },
        PathCase { "archive_in_the_program_folder", "app", "KFX.dbzip", "dbzip" },
        PathCase { "archive_not_dbzip", "data", "KFX.mdb", "dbzip" },
        PathCase { "version_file", "app", "version", "data" },
        PathCase { "highest_version_file", "app", "version.highest", "data" },
        PathCase { "key_file", "app", "UpdateKeys.txt", "data" },
        PathCase { "key_file_other_case", "app", "updatekeys.TXT", "data" },
        PathCase { "connection_settings", "app", "DBConn.cfg", "data" },
        PathCase { "connection_settings_other_case", "app", "dbconn.cfg", "data" },
        PathCase { "inside_the_update_folder", "app", "WUFolder/x", "data" },
        PathCase { "url_with_parent", "data", "x", "data", "../x" },
        PathCase { "url_of_another_server", "data", "x", "data", "http://127.0.0.2/x" }),
    [](const auto& info) { return std::string(info.param.name); });

// A file named KFXReader of kind program gets 0755. Only the running KFX is kept as .OLDexe; the
// reader is replaced with no copy kept.
TEST_F(UpdateClientTest, TheReaderProgramIsInstalledAsAProgramBesideTheExecutable)
{
    writeFile(appFolder + QStringLiteral("KFXReader"), "old reader");
    addStandardFiles();
    addFile(QStringLiteral("app/KFXReader"), QStringLiteral("app"), QStringLiteral("KFXReader"), QStringLiteral("program"),
        QByteArray("new reader"));
    publish();
    auto client = makeClient();
    ASSERT_EQ(client->check(), UpdateCheck::Newer) << client->lastError().toStdString();
    ASSERT_TRUE(client->doUpdate());
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFXReader")), QByteArray("new reader"));
    EXPECT_EQ(fileMode(appFolder + QStringLiteral("KFXReader")), mode_t(0755));
    // Only the running executable is kept until the next start; a reader started before goes on
    // with the file it was started from.
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("KFXReader.OLDexe")));
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX.OLDexe")), QByteArray("old program"));
}

TEST_F(UpdateClientTest, ProgramOlderThanTheRunningOneIsRefused)
{
    options.appVersion = QStringLiteral("0.0.9");
    addStandardFiles();
    publish();
    auto client = makeClient();
    EXPECT_EQ(client->check(), UpdateCheck::Failed);
    // lastCheckRefused separates a control file the client rejected from a server that gave no
    // answer (see ServerDownFailsQuickly).
    EXPECT_TRUE(client->lastCheckRefused()) << "the server answered; its control file was refused";
    EXPECT_FALSE(client->doUpdate());
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), QByteArray("old program"));
}

TEST(UpdateVersions, CompareByNumberedParts)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = { { "3.10.0", "3.2.0", 1 }, { "3.2.0", "3.10.0", -1 }, { "3.2", "3.2.0.0", 0 }, { "1.0.0.1", "1.0", 1 },
        { "10", "9.99", 1 }, { "0.1.0", "0.1.0", 0 } };
    for (const auto& c : cases) {
        const int got = compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of compareVersions matters; (got > 0) - (got < 0) maps any result to -1, 0
        // or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
    for (const char* bad : { "3.x", "", "3..1", ".3", "3.", "1.2.3.4.5", "v1", "1234567890" })
        EXPECT_FALSE(parseVersion(QString::fromUtf8(bad))) << bad;
}

struct VersionCase {
    const char* name;
    const char* served;
    // nullptr leaves the program folder without a "version" file.
    const char* local; ///< nullptr: no version file
    UpdateCheck expected;
};

class UpdateVersionCheck : public UpdateServerFixture, public ::testing::WithParamInterface<VersionCase> { };

TEST_P(UpdateVersionCheck, ComparesWithTheVersionFile)
{
    const VersionCase& c = GetParam();
    options.version = QString::fromUtf8(c.served);
    publish();
    if (c.local)
        writeFile(appFolder + QStringLiteral("version"), QByteArray("[update]\r\nversion=") + c.local + "\r\n");
    EXPECT_EQ(makeClient()->check(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, UpdateVersionCheck,
    ::testing::Values(VersionCase { "minor_ten_above_two", "3.10.0", "3.2.0", UpdateCheck::Newer },
        VersionCase { "no_version_file", "1.0", nullptr, UpdateCheck::Newer },
        VersionCase { "equal", "3.2.0", "3.2.0", UpdateCheck::Current },
        VersionCase { "equal_shorter", "3.2", "3.2.0", UpdateCheck::Current },
        VersionCase { "served_lower", "3.1.9", "3.2.0", UpdateCheck::Current },
        VersionCase { "served_not_a_version", "3.x", "3.2.0", UpdateCheck::Failed },
        VersionCase { "local_not_a_version", "3.2.0", "garbage", UpdateCheck::Newer }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateClientTest, ServerDownFailsQuickly)
{
    auto client = makeClient();
    // A closed loopback port refuses at once, so the 2 s bound tests that a connection failure
    // does not wait out a timeout.
    client->setUrl(QStringLiteral("http://127.0.0.1:%1/Update/ZORVEX.INF").arg(closedLoopbackPort()));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->check(), UpdateCheck::Failed);
    EXPECT_FALSE(client->lastCheckRefused()) << "no answer is nothing refused";
    EXPECT_FALSE(client->newVersionAvailable());
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(UpdateClientTest, PlainHttpIsRefusedForAnotherHost)
{
    auto client = makeClient();
    client->setUrl(QStringLiteral("http://192.0.2.1/Update/ZORVEX.INF"));
    EXPECT_EQ(client->check(), UpdateCheck::Failed);
    EXPECT_TRUE(client->lastError().contains(QStringLiteral("https"))) << client->lastError().toStdString();
}

TEST_F(UpdateClientTest, InstallBrokenOffHalfWayIsCompletedByTheNextRun)
{
    addFile(QStringLiteral("data/a.bin"), QStringLiteral("data"), QStringLiteral("a.bin"), QStringLiteral("data"),
        QByteArray("new data a"));
    addStandardFiles();
    publish();
    auto first = makeClient();
    int installs = 0;
    // The second file to install breaks off (after a.bin, before the archive and the program).
    first->beforeInstall = [&installs](const UpdateFileEntry&) { return ++installs < 2; };
    EXPECT_FALSE(first->doUpdate());
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("a.bin")), QByteArray("new data a"));
    EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("KFX.dbzip")));
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), QByteArray("old program"));
    // No "version" file was written, so the next check still sees the old version and offers the
    // update again.
    EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("version")));
    EXPECT_EQ(restarts, 0);

    // The next start: the version is still old, so the update runs again and fetches the rest.
    auto second = makeClient();
    EXPECT_EQ(second->check(), UpdateCheck::Newer);
    // Two files, not three: a.bin already matches its listed line, so the second run fetches only
    // the archive and the program.
    EXPECT_EQ(second->fileCount(), 2);
    const int before = fileRequests();
    ASSERT_TRUE(second->doUpdate()) << second->lastError().toStdString();
    EXPECT_EQ(fileRequests() - before, 2);
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.dbzip")), newArchive);
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
    EXPECT_TRUE(readFile(appFolder + QStringLiteral("version")).contains("version=2.0.0"));
    EXPECT_EQ(restarts, 1);
    // A third client, after the completed run, has nothing left to fetch.
    EXPECT_EQ(makeClient()->fileCount(), 0);
}

TEST(UpdateKeys, KeysFileAddsKeysAndSkipsBadLines)
{
    const QByteArray key(32, 'k');
    QString why;
    const auto keys = parseKeysFile(
        "# rotation\n" + key.toBase64() + "\n\nnot-a-key\n" + QByteArray(31, 'x').toBase64() + "\n", &why);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0], key);
    EXPECT_TRUE(why.contains(QStringLiteral("line 4")) && why.contains(QStringLiteral("line 5"))) << why.toStdString();
}

} // namespace
