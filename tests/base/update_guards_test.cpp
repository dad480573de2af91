// The update's guards against a server that is stale, slow or hostile and against a program folder
// that others may have touched: no rollback below the highest installed version (in a full run
// and in an offered one), the keys file read only when no other user can have written it, the
// control file's expiry day, the overall deadline of a download and of the version check, and the
// signing tool on a relative folder.

#include "UpdateServerFixture.h"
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
    bool atOnce; ///< a full run: "version" deleted first, no version check (missing catalogue, the user's request)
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

    auto client = makeClient();
    if (c.atOnce) {
        // As the start-up does: the update component is prepared, then "version" goes.
        ASSERT_TRUE(client->keepHighestVersion()) << client->lastError().toStdString();
        QFile::remove(appFolder + QStringLiteral("version"));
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
        // A full run after an earlier one failed and left "version" deleted.
        RollbackCase { "at_once_older_than_the_kept_highest", nullptr, "2.0.0", "1.9.9", true, false, "2.0.0" },
        // The next normal start after that failed full run: nothing older is offered.
        RollbackCase { "offer_after_a_failed_full_run", nullptr, "2.0.0", "1.0.0", false, false, "2.0.0" },
        // A full run of the installed version repairs a missing catalogue.
        RollbackCase { "at_once_same_version_repairs", "2.0.0", nullptr, "2.0.0", true, true, "2.0.0" },
        RollbackCase { "offer_newer_raises_the_floor", "2.0.0", "2.0.0", "2.0.1", false, true, "2.0.1" },
        RollbackCase { "first_install", nullptr, nullptr, "1.0.0", false, true, "1.0.0" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the keys file ----------------------------------------------------------------------------

struct KeysFileCase {
    const char* name;
    mode_t mode;
    bool otherOwner; ///< owned by another user (needs root to set up)
    bool folder; ///< "UpdateKeys.txt" is a folder
    bool accepted;
    const char* reason; ///< part of the error text when refused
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
    const QString path = app + QString::fromLatin1(kKeysFileName);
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
        KeysFileCase { "a_folder", 0755, false, true, false, "no regular file" }),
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
        EXPECT_GE(ms, 950);
        EXPECT_LT(ms, 1400);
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
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    QString error;
    const auto lines = fs::updatesign::scanUpdateFolder(QStringLiteral("rel/upd"), QStringLiteral("KFX"), &error);
    QDir::setCurrent(before);
    ASSERT_TRUE(lines) << error.toStdString();
    ASSERT_EQ(lines->size(), 2);
    EXPECT_EQ(lines->at(0).url, QStringLiteral("data/KFX.dbzip"));
    EXPECT_EQ(lines->at(0).kind, QStringLiteral("dbzip"));
    EXPECT_EQ(lines->at(0).size, archive.size());
    EXPECT_EQ(lines->at(0).sha256, QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(lines->at(1).url, QStringLiteral("app/KFX"));
    EXPECT_EQ(lines->at(1).kind, QStringLiteral("program"));
    EXPECT_EQ(lines->at(1).sha256, QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
}

} // namespace
