// The update's guards against a server that is stale, slow or hostile and against a program folder
// that others may have touched: no rollback below the highest installed version (in a full run
// and in an offered one, and no run at all that could not keep that version), the keys file read
// only when no other user can have written it, the control file's expiry day, the checks of a
// file that takes the place of a database, the overall deadline of a download and of the version
// check, and the signing tool on a relative folder.

#include "CatalogueBytes.h"
#include "UpdateServerFixture.h"
#include "base/update/DataArchives.h"
#include "base/update/UpdateManifest.h"
#include "base/update/UpdateVerify.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace fs::test;
using namespace fs::update;

namespace {

QByteArray versionText(const char* version)
{
    return QByteArray("[update]\r\nversion=") + version + "\r\n";
}

// ---- no rollback ------------------------------------------------------------------------------

struct RollbackCase {
    const char* name;
    const char* versionFile; ///< nullptr: no "version"
    const char* highestFile; ///< nullptr: no "version.highest"
    const char* served;
    bool atOnce; ///< a full run: no version check first (missing catalogue, the user's request)
    bool installed;
    const char* highestAfter; ///< the version "version.highest" names afterwards (nullptr: none)
};

class UpdateRollback : public UpdateServerFixture, public ::testing::WithParamInterface<RollbackCase> { };

TEST_P(UpdateRollback, NeverInstallsBelowTheHighestInstalledVersion)
{
    const RollbackCase& c = GetParam();
    options.version = QString::fromUtf8(c.served);
    addFile(QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
        QStringLiteral("dbzip"), newArchive);
    publish();
    if (c.versionFile)
        writeFile(appFolder + QStringLiteral("version"), versionText(c.versionFile));
    if (c.highestFile)
        writeFile(appFolder + QStringLiteral("version.highest"), versionText(c.highestFile));

    const QByteArray versionBefore = readFile(appFolder + QStringLiteral("version"));
    auto client = makeClient();
    if (c.atOnce) {
        EXPECT_EQ(client->doUpdate(), c.installed) << client->lastError().toStdString();
    } else {
        const UpdateCheck check = client->check();
        EXPECT_EQ(check, c.installed ? UpdateCheck::Newer : UpdateCheck::Current) << client->lastError().toStdString();
        if (check == UpdateCheck::Newer) {
            EXPECT_TRUE(client->doUpdate()) << client->lastError().toStdString();
        }
    }
    if (c.installed) {
        EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.dbzip")), newArchive);
        EXPECT_TRUE(readFile(appFolder + QStringLiteral("version")).contains("version=" + QByteArray(c.served)));
    } else {
        EXPECT_EQ(fileRequests(), 0);
        EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("KFX.dbzip")));
        EXPECT_EQ(readFile(appFolder + QStringLiteral("version")), versionBefore);
        if (c.atOnce) {
            EXPECT_TRUE(client->lastError().contains(QStringLiteral("older than the installed")))
                << client->lastError().toStdString();
        }
    }
    const QByteArray highest = readFile(appFolder + QStringLiteral("version.highest"));
    if (c.highestAfter) {
        EXPECT_TRUE(highest.contains("version=" + QByteArray(c.highestAfter) + "\r\n")) << highest.toStdString();
    } else {
        EXPECT_TRUE(highest.isEmpty()) << highest.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, UpdateRollback,
    ::testing::Values(
        // A full run asked for by the user with an older control file on the server.
        RollbackCase { "at_once_older_than_the_version_file", "2.0.0", nullptr, "1.0.0", true, false, "2.0.0" },
        // A full run in a program folder whose "version" was lost.
        RollbackCase { "at_once_older_than_the_kept_highest", nullptr, "2.0.0", "1.9.9", true, false, "2.0.0" },
        // A normal start there: nothing older is offered.
        RollbackCase { "offer_without_the_version_file", nullptr, "2.0.0", "1.0.0", false, false, "2.0.0" },
        // A full run of the installed version repairs a missing catalogue.
        RollbackCase { "at_once_same_version_repairs", "2.0.0", nullptr, "2.0.0", true, true, "2.0.0" },
        RollbackCase { "offer_newer_raises_the_floor", "2.0.0", "2.0.0", "2.0.1", false, true, "2.0.1" },
        RollbackCase { "first_install", nullptr, nullptr, "1.0.0", false, true, "1.0.0" }),
    [](const auto& info) { return std::string(info.param.name); });

// A run installs only when it can keep the floor: "version.highest" must hold the installed
// version before anything is fetched, and must be writable when the run would raise it.
struct FloorCase {
    const char* name;
    std::function<void(const QString& highestPath)> highest; ///< what stands at "version.highest"
    bool needsOrdinaryUser; ///< a read-only file stops only a user other than root
    const char* served;
    bool installed;
};

class UpdateFloor : public UpdateServerFixture, public ::testing::WithParamInterface<FloorCase> { };

TEST_P(UpdateFloor, ARunThatCannotKeepTheHighestVersionInstallsNothing)
{
    const FloorCase& c = GetParam();
    options.version = QString::fromUtf8(c.served);
    addStandardFiles();
    publish();
    const QByteArray version = versionText("1.0.2");
    writeFile(appFolder + QStringLiteral("version"), version);
    const QString highestPath = appFolder + QStringLiteral("version.highest");
    c.highest(highestPath);
    const auto before = snapshot();

    // The run, as an ordinary user where the case needs one (root writes a read-only file): in a
    // child process with that user's rights, in folders given to that user, so that only the file
    // itself can refuse. "1" or "0" for the outcome, then the run's error.
    const auto run = [this] {
        auto client = makeClient();
        const bool ok = client->doUpdate();
        return (ok ? "1" : "0") + client->lastError().toStdString();
    };
    std::string outcome;
    if (c.needsOrdinaryUser) {
        ASSERT_TRUE(tmp.giveToOrdinaryUser());
        const ChildOutcome child = runInChild({ -1, true }, run);
        ASSERT_TRUE(child.result.has_value()) << child.failure;
        outcome = *child.result;
    } else {
        outcome = run();
    }
    ASSERT_FALSE(outcome.empty());
    const QString lastError = QString::fromStdString(outcome.substr(1));
    EXPECT_EQ(outcome[0] == '1', c.installed) << lastError.toStdString();
    if (c.installed) {
        EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
        EXPECT_TRUE(readFile(appFolder + QStringLiteral("version")).contains("version=" + QByteArray(c.served)));
    } else {
        // Refused before anything was fetched: the folder is as it was, "version" included.
        EXPECT_EQ(fileRequests(), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(lastError.contains(QStringLiteral("version.highest"))) << lastError.toStdString();
    }
}

/// "version.highest" holding version, read-only.
std::function<void(const QString&)> readOnlyHighest(const char* version)
{
    return [version](const QString& path) {
        writeFile(path, versionText(version));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    };
}

INSTANTIATE_TEST_SUITE_P(Highest, UpdateFloor,
    ::testing::Values(
        FloorCase { "a_folder",
            [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false, "1.0.3", false },
        FloorCase { "a_link",
            [](const QString& path) {
                const QString target = path + QStringLiteral(".target");
                writeFile(target, versionText("1.0.2"));
                ASSERT_TRUE(QFile::link(target, path));
            },
            false, "1.0.3", false },
        FloorCase { "read_only_and_lower", readOnlyHighest("1.0.0"), true, "1.0.3", false },
        FloorCase { "read_only_and_below_the_offer", readOnlyHighest("1.0.2"), true, "1.0.3", false },
        // Nothing to raise: the run repairs the installed version.
        FloorCase { "read_only_and_already_the_offer", readOnlyHighest("1.0.3"), true, "1.0.3", true },
        FloorCase { "missing", [](const QString&) {}, false, "1.0.3", true }),
    [](const auto& info) { return std::string(info.param.name); });

// The floor is raised before the first file is installed: a run that stops in the middle of its
// install has raised it all the same (what it put in place is of the offered version), and the same
// version stays installable, so the next run completes it. Here the second file cannot take its
// place (a folder with the user's file in it stands at its name; no rename replaces that, not even
// root's), after the data archive went in.
class UpdateFloorFirst : public UpdateServerFixture { };

TEST_F(UpdateFloorFirst, ARunThatStopsInTheMiddleHasRaisedItAndTheNextCompletesIt)
{
    options.version = QStringLiteral("2.0.1");
    const QByteArray notes = QByteArray("notes of 2.0.1 ").repeated(100);
    addFile(QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
        QStringLiteral("dbzip"), newArchive);
    addFile(QStringLiteral("data/notes.bin"), QStringLiteral("data"), QStringLiteral("notes.bin"),
        QStringLiteral("data"), notes);
    addFile(QStringLiteral("app/KFX"), QStringLiteral("app"), QStringLiteral("KFX"), QStringLiteral("program"),
        newProgram);
    publish();
    const QString versionPath = appFolder + QStringLiteral("version");
    const QString highestPath = appFolder + QStringLiteral("version.highest");
    writeFile(versionPath, versionText("2.0.0"));
    writeFile(highestPath, versionText("2.0.0"));
    ASSERT_TRUE(QDir().mkpath(dataFolder + QStringLiteral("notes.bin")));
    writeFile(dataFolder + QStringLiteral("notes.bin/mine.txt"), "the user's");

    auto client = makeClient();
    ASSERT_EQ(client->check(), UpdateCheck::Newer) << client->lastError().toStdString();
    EXPECT_FALSE(client->doUpdate());
    EXPECT_TRUE(client->lastError().contains(dataFolder + QStringLiteral("notes.bin"))) << client->lastError().toStdString();
    // Stopped in the middle: the archive is in, the program is not, "version" is as it was, and the
    // floor is the offered version.
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.dbzip")), newArchive);
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), QByteArray("old program"));
    EXPECT_EQ(readFile(versionPath), versionText("2.0.0"));
    const QByteArray raised = readFile(highestPath);
    EXPECT_TRUE(raised.contains("version=2.0.1\r\n")) << raised.toStdString();

    // Put right, the next start is offered the same version and completes it.
    ASSERT_TRUE(QDir(dataFolder + QStringLiteral("notes.bin")).removeRecursively());
    auto next = makeClient();
    EXPECT_EQ(next->check(), UpdateCheck::Newer) << next->lastError().toStdString();
    EXPECT_TRUE(next->doUpdate()) << next->lastError().toStdString();
    EXPECT_EQ(readFile(dataFolder + QStringLiteral("notes.bin")), notes);
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
    EXPECT_TRUE(readFile(versionPath).contains("version=2.0.1\r\n"));
    EXPECT_TRUE(readFile(highestPath).contains("version=2.0.1\r\n"));
}

// ---- the keys file ----------------------------------------------------------------------------

struct KeysFileCase {
    const char* name;
    mode_t mode;
    bool otherOwner; ///< owned by another user (needs root to set up)
    bool folder; ///< "UpdateKeys.txt" is a folder
    bool accepted;
    const char* reason; ///< part of the error text when refused
    bool link = false; ///< "UpdateKeys.txt" is a link to the file (of the mode and owner above)
};

class UpdateKeysFile : public ::testing::TestWithParam<KeysFileCase> { };

TEST_P(UpdateKeysFile, IsReadOnlyWhenNoOtherUserCanHaveWrittenIt)
{
    const KeysFileCase& c = GetParam();
    if (c.otherOwner && ::geteuid() != 0) {
        GTEST_SKIP() << "giving the keys file to another user needs root";
    }
    QTemporaryDir tmp;
    const QString app = tmp.path() + u'/';
    const QString name = app + QString::fromLatin1(kKeysFileName);
    const QString path = c.link ? app + QStringLiteral("keys-of-the-user.txt") : name;
    if (c.link) {
        ASSERT_TRUE(QFile::link(path, name));
    }
    const QByteArray key(kEd25519KeyBytes, 'k');
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(path));
    } else {
        writeFile(path, "# release key\n" + key.toBase64() + "\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    QString why;
    const QList<QByteArray> keys = acceptedPublicKeys(app, &why);
    if (c.accepted) {
        EXPECT_EQ(keys, QList<QByteArray> { key });
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    } else {
        EXPECT_TRUE(keys.isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UpdateKeysFile,
    ::testing::Values(KeysFileCase { "owner_only", 0600, false, false, true, "" },
        KeysFileCase { "readable_by_all", 0644, false, false, true, "" },
        KeysFileCase { "writable_by_the_group", 0664, false, false, false, "its group" },
        KeysFileCase { "writable_by_everyone", 0666, false, false, false, "every user" },
        KeysFileCase { "writable_by_others_only", 0646, false, false, false, "every user" },
        KeysFileCase { "owned_by_another_user", 0644, true, false, false, "another user" },
        KeysFileCase { "a_folder", 0755, false, true, false, "no regular file" },
        // Whoever may change the link may point it elsewhere: the file it points to proves nothing.
        KeysFileCase { "a_link_to_an_own_file", 0644, false, false, false, "a link", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateKeysFileMissing, NoKeyIsBuiltIn)
{
    QTemporaryDir tmp;
    QString why;
    EXPECT_TRUE(acceptedPublicKeys(tmp.path() + u'/', &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("does not exist"))) << why.toStdString();
}

class UpdateKeysFileInUse : public UpdateServerFixture { };

TEST_F(UpdateKeysFileInUse, AWorldWritableKeysFileRefusesTheUpdateAndSaysWhy)
{
    addStandardFiles();
    publish();
    const QString path = appFolder + QString::fromLatin1(kKeysFileName);
    writeFile(path, runKeyPair().publicRaw.toBase64() + "\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QString why;
    const QList<QByteArray> keys = acceptedPublicKeys(appFolder, &why);
    // Keys that cannot verify anything stand for "none accepted" (the fixture fills in its own
    // key for an empty list).
    auto client = makeClient(keys.isEmpty() ? QList<QByteArray> { QByteArray(kEd25519KeyBytes, 0) } : keys,
        shortLimits(), why.trimmed());
    EXPECT_EQ(client->check(), UpdateCheck::Failed);
    EXPECT_TRUE(client->lastError().contains(QStringLiteral("every user"))) << client->lastError().toStdString();
    EXPECT_FALSE(client->doUpdate());
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), QByteArray("old program"));
}

// ---- expiry -----------------------------------------------------------------------------------

struct ExpiryCase {
    const char* name;
    std::function<QString()> expires; ///< the signed "expires" text; empty: the line is left out
    UpdateCheck expected;
};

class UpdateExpiry : public UpdateServerFixture, public ::testing::WithParamInterface<ExpiryCase> { };

QString dayFromToday(int days)
{
    return QDateTime::currentDateTimeUtc().date().addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
}

TEST_P(UpdateExpiry, AStaleControlFileIsNotUsed)
{
    const ExpiryCase& c = GetParam();
    addFile(QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
        QStringLiteral("dbzip"), newArchive);
    options.expires = c.expires();
    publish([this](QByteArray& text, QByteArray& sig) {
        if (options.expires.isEmpty()) {
            // Left out altogether, and signed again: a signed file without an expiry day.
            text.replace("expires=\r\n", "");
            sig = fs::updatesign::signBytes(runKeyPair().privatePem, text)->toBase64() + "\n";
        }
    });
    auto client = makeClient();
    EXPECT_EQ(client->check(), c.expected) << client->lastError().toStdString();
    EXPECT_EQ(client->doUpdate(), c.expected == UpdateCheck::Newer) << client->lastError().toStdString();
    EXPECT_EQ(QFileInfo::exists(dataFolder + QStringLiteral("KFX.dbzip")), c.expected == UpdateCheck::Newer);
    if (c.expected == UpdateCheck::Failed) {
        EXPECT_TRUE(client->lastError().contains(QStringLiteral("expire"))) << client->lastError().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Days, UpdateExpiry,
    ::testing::Values(ExpiryCase { "expired_yesterday", [] { return dayFromToday(-1); }, UpdateCheck::Failed },
        ExpiryCase { "expired_a_year_ago", [] { return dayFromToday(-365); }, UpdateCheck::Failed },
        ExpiryCase { "last_day_today", [] { return dayFromToday(0); }, UpdateCheck::Newer },
        ExpiryCase { "thirty_days_left", [] { return dayFromToday(30); }, UpdateCheck::Newer },
        // No further ahead than the signing tool signs (--valid-days at most 3660).
        ExpiryCase { "as_far_as_a_file_is_signed", [] { return dayFromToday(3660); }, UpdateCheck::Newer },
        ExpiryCase { "a_day_further", [] { return dayFromToday(3661); }, UpdateCheck::Failed },
        ExpiryCase { "for_ever", [] { return QStringLiteral("31/12/9999"); }, UpdateCheck::Failed },
        ExpiryCase { "no_expiry_day", [] { return QString(); }, UpdateCheck::Failed },
        ExpiryCase { "no_such_day", [] { return QStringLiteral("31/02/2099"); }, UpdateCheck::Failed },
        ExpiryCase { "another_form", [] { return QStringLiteral("2099-01-01"); }, UpdateCheck::Failed }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateExpiryDay, TheSigningToolWritesThirtyDaysAheadByDefault)
{
    EXPECT_EQ(fs::updatesign::kDefaultValidDays, 30);
    const auto text = fs::updatesign::manifestText(
        { QStringLiteral("1.0"), QStringLiteral("01/01/2026"), fs::updatesign::expiryAfter(), false, {} }, {});
    const auto m = parseManifest(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->expires, QDateTime::currentDateTimeUtc().date().addDays(30));
}

// ---- a file in place of a database -------------------------------------------------------------

// Whatever its kind, a file an update puts in place of a database of the data folder passes the
// checks of a data archive's entry: a size cap before it is fetched, then a database that opens,
// is undamaged and holds the tables the program reads from a file of that name.
struct DatabaseEntryCase {
    const char* name;
    const char* root;
    const char* target;
    std::function<QByteArray()> bytes;
    bool installed;
    qint64 declaredSize = -1; ///< the size the control file lists (-1: the real one)
};

class UpdateDatabaseEntry : public UpdateServerFixture, public ::testing::WithParamInterface<DatabaseEntryCase> { };

TEST_P(UpdateDatabaseEntry, IsCheckedAsADatabase)
{
    const DatabaseEntryCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    addFile(QStringLiteral("data/entry"), QString::fromUtf8(c.root), QString::fromUtf8(c.target),
        QStringLiteral("data"), bytes);
    if (c.declaredSize >= 0)
        files.back().line.size = c.declaredSize;
    addFile(QStringLiteral("app/KFX"), QStringLiteral("app"), QStringLiteral("KFX"), QStringLiteral("program"),
        newProgram);
    publish();
    const QString target = QDir::cleanPath(
        (QByteArray(c.root) == "app" ? appFolder : dataFolder) + QString::fromUtf8(c.target));
    const auto before = snapshot();

    auto client = makeClient();
    EXPECT_EQ(client->doUpdate(), c.installed) << client->lastError().toStdString();
    if (c.installed) {
        EXPECT_EQ(readFile(target), bytes);
        EXPECT_EQ(readFile(appFolder + QStringLiteral("KFX")), newProgram);
    } else {
        // Nothing installed, the program neither: the catalogue in use stays.
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.mdb")), QByteArray("old catalogue"));
        EXPECT_TRUE(client->lastError().contains(target)) << client->lastError().toStdString();
        EXPECT_EQ(fileRequests(), c.declaredSize >= 0 ? 0 : 1) << "fetched before the size was checked";
    }
}

QByteArray zeros()
{
    return QByteArray(100 * 1024, '\0');
}

INSTANTIATE_TEST_SUITE_P(Entries, UpdateDatabaseEntry,
    ::testing::Values(DatabaseEntryCase { "zeros_as_the_catalogue", "data", "KFX.mdb", zeros, false },
        DatabaseEntryCase { "zeros_by_way_of_the_program_folder", "app", "Source/KFX.mdb", zeros, false },
        DatabaseEntryCase { "zeros_in_another_letter_case", "data", "kfx.MDB", zeros, false },
        DatabaseEntryCase { "zeros_as_a_text_database", "data", "TxtTender.mdb", zeros, false },
        DatabaseEntryCase { "sqlite_header_then_zeros", "data", "LangStr.mdb",
            [] { return QByteArray("SQLite format 3", 16) + zeros(); }, false },
        DatabaseEntryCase { "text_database_without_its_table", "data", "TxtBS.mdb",
            [] { return sqliteCatalogue({ QStringLiteral("TexteA") }); }, false },
        DatabaseEntryCase { "declared_beyond_the_cap", "data", "KFX.mdb",
            [] { return sqliteCatalogue(kCatalogueTables); }, false, kMinUnpackCapBytes + 1 },
        DatabaseEntryCase { "a_usable_catalogue", "data", "KFX.mdb", [] { return sqliteCatalogue(kCatalogueTables); },
            true },
        DatabaseEntryCase { "a_usable_text_database", "data", "TxtBS.mdb",
            [] { return sqliteCatalogue({ QStringLiteral("TextBausteine") }); }, true },
        // Not a database of the data folder: no database checks.
        DatabaseEntryCase { "zeros_below_the_data_folder", "data", "Data/KFX.mdb", zeros, true },
        DatabaseEntryCase { "zeros_as_another_file", "data", "notes.bin", zeros, true }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the overall deadline of a download -------------------------------------------------------

/// A body sent in pieces at about bytesPerSecond (so above a low-speed limit below it); stops when
/// the client has gone.
LoopbackHttpServer::Handler trickle(QByteArray body, int bytesPerSecond)
{
    return [body, bytesPerSecond](const LoopbackHttpServer::Send& send) {
        if (!LoopbackHttpServer::sendHead(
                send, 200, "Content-Length: " + std::to_string(body.size()) + "\r\n"))
            return;
        constexpr qsizetype kPiece = 250;
        const auto pause = std::chrono::microseconds(qint64(kPiece) * 1000000 / bytesPerSecond);
        for (qsizetype at = 0; at < body.size(); at += kPiece) {
            if (!send(body.constData() + at, size_t(std::min(kPiece, body.size() - at))))
                return;
            std::this_thread::sleep_for(pause);
        }
    };
}

struct DeadlineCase {
    const char* name;
    int bytesPerSecond;
    bool completes;
};

class UpdateDeadline : public UpdateServerFixture, public ::testing::WithParamInterface<DeadlineCase> { };

TEST_P(UpdateDeadline, ASlowDownloadEndsAtItsDeadline)
{
    const DeadlineCase& c = GetParam();
    // 16,000 bytes at no less than 8,000 bytes/s on average, plus 1 s: a deadline of 3 s.
    const FetchLimits limits { 1000, 1024, 1, 8000, 1000 };
    const QByteArray body = QByteArray("slow catalogue ").repeated(2000).left(16000);
    ASSERT_EQ(transferDeadlineMs(limits, body.size()), 3000);
    addFile(QStringLiteral("data/KFX.dbzip"), QStringLiteral("data"), QStringLiteral("KFX.dbzip"),
        QStringLiteral("dbzip"), body);
    publish();
    route("/Update/data/KFX.dbzip", trickle(body, c.bytesPerSecond));
    auto client = makeClient({}, limits);
    QElapsedTimer clock;
    clock.start();
    const bool ok = client->doUpdate();
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(ok, c.completes) << client->lastError().toStdString();
    if (c.completes) {
        EXPECT_EQ(readFile(dataFolder + QStringLiteral("KFX.dbzip")), body);
    } else {
        // 2,000 bytes/s needs 8 s; the run ends at the deadline (3 s) with a little room.
        EXPECT_LT(ms, 4500);
        EXPECT_TRUE(client->lastError().contains(QStringLiteral("not complete within 3 s")))
            << client->lastError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataFolder + QStringLiteral("KFX.dbzip")));
        EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("WUFolder/staging")));
        EXPECT_FALSE(QFileInfo::exists(appFolder + QStringLiteral("version")));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, UpdateDeadline,
    ::testing::Values(DeadlineCase { "above_the_low_speed_limit_but_too_slow", 2000, false },
        DeadlineCase { "fast_enough", 64000, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateDeadlineMs, AllowancePlusTheSizeAtTheMinimumRate)
{
    const FetchLimits defaults;
    const struct {
        qint64 bytes;
        qint64 ms;
    } cases[] = {
        { 0, 30000 },
        { 1, 30001 }, // 1/32768 s rounds up to 1 ms
        { 32768, 31000 },
        { 52428800, 1630000 }, // 50 MiB at 32 KiB/s: 1,600 s
    };
    for (const auto& c : cases)
        EXPECT_EQ(transferDeadlineMs(defaults, c.bytes), c.ms) << c.bytes;
}

// ---- the version check's deadline -------------------------------------------------------------

struct CheckDeadlineCase {
    const char* name;
    int controlLateMs; ///< the control file's answer comes this late
    int signatureLateMs; ///< and its signature's this late after it
    bool answered;
    const char* lateFile; ///< the file the error names (answered false)
};

class UpdateCheckDeadline : public UpdateServerFixture, public ::testing::WithParamInterface<CheckDeadlineCase> { };

TEST_P(UpdateCheckDeadline, TheControlFileAndItsSignatureShareOneDeadline)
{
    const CheckDeadlineCase& c = GetParam();
    QByteArray text, sig;
    publish([&](QByteArray& t, QByteArray& s) {
        text = t;
        sig = s;
    });
    const auto late = [](QByteArray body, int ms) {
        return [body, ms](const LoopbackHttpServer::Send& send) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            LoopbackHttpServer::sendResponse(send, 200, body.toStdString());
        };
    };
    route("/Update/ZORVEX.INF", late(text, c.controlLateMs));
    route("/Update/ZORVEX.INF.sig", late(sig, c.signatureLateMs));
    // A check of 1 s; the transfers' own limits (30 s and more) never come into it.
    checkDeadlineMs = 1000;
    auto client = makeClient({}, FetchLimits {});
    QElapsedTimer clock;
    clock.start();
    const UpdateCheck check = client->check();
    const qint64 ms = clock.elapsed();
    if (c.answered) {
        EXPECT_EQ(check, UpdateCheck::Newer) << client->lastError().toStdString();
        EXPECT_FALSE(client->lastCheckCutShort());
    } else {
        EXPECT_EQ(check, UpdateCheck::Failed);
        EXPECT_TRUE(client->lastCheckCutShort());
        EXPECT_FALSE(client->lastCheckRefused());
        // Not before the deadline, and not long after it: within twice the deadline, before the
        // control file's late answer (2.5 s) and far from the transfers' own limits (30 s and
        // more), with room for a loaded machine.
        EXPECT_GE(ms, 950);
        EXPECT_LT(ms, 2 * checkDeadlineMs);
        const QString error = client->lastError();
        EXPECT_TRUE(error.contains(QStringLiteral("/Update/%1: no answer within the version check's 1 s")
                                       .arg(QString::fromLatin1(c.lateFile))))
            << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdateCheckDeadline,
    ::testing::Values(CheckDeadlineCase { "control_file_too_late", 2500, 0, false, "ZORVEX.INF" },
        // Each within the deadline, but not both together.
        CheckDeadlineCase { "signature_too_late_after_the_control_file", 600, 700, false, "ZORVEX.INF.sig" },
        CheckDeadlineCase { "both_in_time", 200, 200, true, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the signing tool -------------------------------------------------------------------------

TEST(UpdateSignTool, ScansARelativeFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("rel/upd/data"))));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("rel/upd/app"))));
    const QByteArray archive("archive"), program("program");
    writeFile(tmp.filePath(QStringLiteral("rel/upd/data/KFX.dbzip")), archive);
    writeFile(tmp.filePath(QStringLiteral("rel/upd/app/KFX")), program);
    writeFile(tmp.filePath(QStringLiteral("rel/upd/app/KFXReader")), program);
    writeFile(tmp.filePath(QStringLiteral("rel/upd/app/Readme.txt")), archive);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    QString error;
    const auto lines = fs::updatesign::scanUpdateFolder(QStringLiteral("rel/upd"), QStringLiteral("KFX"), &error);
    QDir::setCurrent(before);
    ASSERT_TRUE(lines) << error.toStdString();
    ASSERT_EQ(lines->size(), 4);
    EXPECT_EQ(lines->at(0).url, QStringLiteral("data/KFX.dbzip"));
    EXPECT_EQ(lines->at(0).kind, QStringLiteral("dbzip"));
    EXPECT_EQ(lines->at(0).size, archive.size());
    EXPECT_EQ(lines->at(0).sha256, QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(lines->at(1).url, QStringLiteral("app/KFX"));
    EXPECT_EQ(lines->at(1).kind, QStringLiteral("program"));
    EXPECT_EQ(lines->at(1).sha256, QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
    // The reader program beside the executable is a program too; other files are data.
    EXPECT_EQ(lines->at(2).url, QStringLiteral("app/KFXReader"));
    EXPECT_EQ(lines->at(2).kind, QStringLiteral("program"));
    EXPECT_EQ(lines->at(3).url, QStringLiteral("app/Readme.txt"));
    EXPECT_EQ(lines->at(3).kind, QStringLiteral("data"));
}

} // namespace
