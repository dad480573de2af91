// Saving a file through SafeFile: the earlier file survives every failure (full disk, a failed
// write or sync, a read-only folder, a link in place of the file), and a success replaces it whole.
#include "platform/core/SafeFile.h"
#include "support/ForkedChild.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::SmallTmpfs;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Entries of folder other than the ones named: a failed save must leave no temporary file.
QStringList strayEntries(const QString& folder, const QStringList& expected)
{
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!expected.contains(e))
            out << e;
    return out;
}

// Seams: a write or an fsync that fails the way a device does.
int g_writesBeforeFailure = 0;
ssize_t failingWrite(int fd, const void* data, size_t size)
{
    if (g_writesBeforeFailure-- > 0)
        return ::write(fd, data, size);
    errno = EIO;
    return -1;
}
ssize_t shortThenStuckWrite(int fd, const void* data, size_t size)
{
    // Takes half of the first piece, then nothing more, as a device at its end does.
    static bool first = true;
    if (first && size > 1) {
        first = false;
        return ::write(fd, data, size / 2);
    }
    first = true;
    return 0;
}
int fullAtSync(int)
{
    // Delayed allocation: every write() reported success, the disk is found full at the sync.
    errno = ENOSPC;
    return -1;
}

class SeamGuard {
public:
    explicit SeamGuard(fs::detail::SafeFileSystemCalls calls)
        : before_(fs::detail::setSafeFileSystemCalls(calls))
    {
    }
    ~SeamGuard() { fs::detail::setSafeFileSystemCalls(before_); }

private:
    fs::detail::SafeFileSystemCalls before_;
};

struct FailureCase {
    const char* name;
    // Prepares the folder (which holds "target.txt" with the old content) for the failure; an
    // empty QString goes on, any other text skips the case with that reason.
    std::function<QString(const QString& folder, SmallTmpfs*& tmp)> prepare;
    QByteArray newContent;
    int expectedErrno; // 0: any
    bool needsTmpfs;
    const char* tmpfsOptions;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const QByteArray kOld("[Address]\r\nCompany=Alte Firma\r\n");
// 923 bytes: a tender text of the size that the disk-full report named.
const QByteArray kSmall(923, 'x');

class SafeFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SafeFileFailure, KeepsTheEarlierFileAndReportsTheCause)
{
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString folder = dir.path();
    std::unique_ptr<SmallTmpfs> tmpfs;
    if (c.needsTmpfs) {
        folder = dir.filePath(QStringLiteral("mnt"));
        tmpfs = std::make_unique<SmallTmpfs>(folder, c.tmpfsOptions);
        if (!tmpfs->mounted())
            GTEST_SKIP() << c.name << ": " << tmpfs->why().toStdString();
    }
    const QString target = folder + QStringLiteral("/target.txt");
    writePlain(target, kOld);
    QStringList expected { QStringLiteral("target.txt") };
    SmallTmpfs* raw = tmpfs.get();
    const QString skip = c.prepare(folder, raw);
    if (!skip.isEmpty())
        GTEST_SKIP() << c.name << ": " << skip.toStdString();
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!expected.contains(e))
            expected << e; // what the preparation laid there (filler, link target)
    const QFileInfo before(target);
    const bool wasLink = before.isSymLink();
    const QByteArray oldSeen = readAll(target);

    QString error;
    EXPECT_FALSE(fs::writeFileSafely(target, c.newContent, &error));
    EXPECT_EQ(readAll(target), oldSeen) << "the earlier file changed";
    EXPECT_EQ(QFileInfo(target).isSymLink(), wasLink);
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("konnte nicht gespeichert werden"))) << error.toStdString();
    EXPECT_TRUE(strayEntries(folder, expected).isEmpty()) << strayEntries(folder, expected).join(u' ').toStdString();

    // The same through the device interface, with errorCode.
    fs::SafeFile f(target);
    const bool opened = f.open(QIODevice::WriteOnly);
    const bool wrote = opened && f.write(c.newContent) == c.newContent.size();
    EXPECT_FALSE(opened && wrote && f.commit());
    if (c.expectedErrno != 0) {
        EXPECT_EQ(f.errorCode(), c.expectedErrno) << f.errorText().toStdString();
    }
    f.cancel();
    EXPECT_EQ(readAll(target), oldSeen);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeFileFailure,
    ::testing::Values(
        FailureCase { "full_disk_small_file",
            [](const QString&, SmallTmpfs*& tmp) {
                tmp->fillUp();
                return QString();
            },
            kSmall, ENOSPC, true, "size=64k" },
        FailureCase { "full_disk_file_larger_than_the_disk", [](const QString&, SmallTmpfs*&) { return QString(); },
            QByteArray(200 * 1024, 'y'), ENOSPC, true, "size=64k" },
        FailureCase { "read_only_file_system",
            [](const QString&, SmallTmpfs*& tmp) {
                return tmp->remountReadOnly() ? QString() : QStringLiteral("remount read-only refused");
            },
            kSmall, EROFS, true, "size=1m" },
        FailureCase { "read_only_folder",
            [](const QString& folder, SmallTmpfs*&) {
                if (::geteuid() == 0)
                    return QStringLiteral("root writes into read-only folders (the file-system case covers it)");
                ::chmod(QFile::encodeName(folder).constData(), 0555);
                return QString();
            },
            kSmall, EACCES, false, nullptr },
        FailureCase { "link_in_place_of_the_file",
            [](const QString& folder, SmallTmpfs*&) {
                const QString elsewhere = folder + QStringLiteral("/elsewhere.txt");
                writePlain(elsewhere, "not ours\n");
                QFile::remove(folder + QStringLiteral("/target.txt"));
                QFile::link(elsewhere, folder + QStringLiteral("/target.txt"));
                return QString();
            },
            kSmall, ELOOP, false, nullptr },
        FailureCase { "folder_in_place_of_the_file",
            [](const QString& folder, SmallTmpfs*&) {
                QFile::remove(folder + QStringLiteral("/target.txt"));
                QDir().mkdir(folder + QStringLiteral("/target.txt"));
                return QString();
            },
            kSmall, EISDIR, false, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

// Failures that only a seam can produce on a healthy disk: a device error on a write, a device
// that stops taking bytes, and a disk found full only at the sync (what QSaveFile::commit let
// through as success, leaving a 0-byte file).
struct SeamCase {
    const char* name;
    fs::detail::SafeFileSystemCalls calls;
    int writesBeforeFailure;
    QByteArray content;
    int expectedErrno;
};

void PrintTo(const SeamCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeFileSeam : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SafeFileSeam, KeepsTheEarlierFile)
{
    const SeamCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    writePlain(target, kOld);
    g_writesBeforeFailure = c.writesBeforeFailure;
    QString error;
    fs::SafeFile f(target);
    {
        SeamGuard guard(c.calls);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // In pieces of 64 KB, as a download or the PDF writer hands them over.
        for (qsizetype at = 0; at < c.content.size(); at += 64 * 1024)
            f.write(c.content.mid(at, 64 * 1024));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(f.errorCode(), c.expectedErrno) << f.errorText().toStdString();
    EXPECT_TRUE(f.errorText().contains(QStringLiteral("Die bisherige Datei ist unverändert"))) << f.errorText().toStdString();
    EXPECT_EQ(readAll(target), kOld);
    EXPECT_TRUE(strayEntries(dir.path(), { QStringLiteral("target.txt") }).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeFileSeam,
    ::testing::Values(SeamCase { "io_error_on_first_write", { &failingWrite, nullptr }, 0, kSmall, EIO },
        // 600 KB: the first block of the internal buffer goes through, the second fails.
        SeamCase { "io_error_after_a_block", { &failingWrite, nullptr }, 1, QByteArray(600 * 1024, 'z'), EIO },
        SeamCase { "device_stops_taking_bytes", { &shortThenStuckWrite, nullptr }, 0, kSmall, ENOSPC },
        SeamCase { "disk_full_found_at_sync", { nullptr, &fullAtSync }, 0, kSmall, ENOSPC }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFile, ReplacesWholeAndKeepsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("Zorvex.ini"));
    writePlain(target, kOld);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    // Many small writes as the PDF writer makes, crossing the internal buffer several times.
    QByteArray expected;
    fs::SafeFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 100000; ++i) {
        const QByteArray piece = QByteArray::number(i) + ' ';
        ASSERT_EQ(f.write(piece), piece.size());
        expected += piece;
    }
    EXPECT_EQ(readAll(target), kOld) << "the target changed before commit";
    ASSERT_TRUE(f.commit()) << f.errorText().toStdString();
    EXPECT_EQ(readAll(target), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(strayEntries(dir.path(), { QStringLiteral("Zorvex.ini") }).isEmpty());

    // A new file, and an empty content that is really meant to be empty.
    const QString fresh = dir.filePath(QStringLiteral("new.txt"));
    EXPECT_TRUE(fs::writeFileSafely(fresh, QByteArray()));
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(QFileInfo(fresh).size(), 0);
}

TEST(SafeFile, DroppedWithoutCommitLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    writePlain(target, kOld);
    {
        fs::SafeFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a settings file");
    }
    EXPECT_EQ(readAll(target), kOld);
    EXPECT_TRUE(strayEntries(dir.path(), { QStringLiteral("target.txt") }).isEmpty());
}

// ---- saves that never ended --------------------------------------------------------------------

// The hidden temporary files of saves in folder, sorted.
QStringList temporaries(const QString& folder)
{
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (e.startsWith(u'.') && e.contains(QStringLiteral(".save-")))
            out << e;
    out.sort();
    return out;
}

// A save of path that dies in the middle, as kill -9 ends it: 3 MB written, never committed.
void interruptedSave(const QString& path)
{
    const fs::test::ChildOutcome outcome = fs::test::runInChild({}, [&path] {
        fs::SafeFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return std::string("not opened: ") + f.errorText().toStdString();
        f.write(QByteArray(3 << 20, 'n'));
        ::raise(SIGKILL);
        return std::string("not killed");
    });
    ASSERT_FALSE(outcome.result.has_value()) << *outcome.result;
}

// Moves the modification time of path (a link itself, not what it points to) seconds back.
void age(const QString& path, int seconds)
{
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

constexpr int kHour = 60 * 60;

// The parts of a save's temporary name ".<file>.save-<process>-<machine>-<random>".
struct SaveName {
    QString file, process, machine, random;
    QString name() const { return u'.' + file + QStringLiteral(".save-") + process + u'-' + machine + u'-' + random; }
};

SaveName partsOf(const QString& name)
{
    const qsizetype mark = name.lastIndexOf(QStringLiteral(".save-"));
    const QStringList tail = name.mid(mark + 6).split(u'-');
    if (mark < 1 || tail.size() != 3)
        return {};
    return { name.mid(1, mark - 1), tail[0], tail[1], tail[2] };
}

// A machine tag that is not this machine's (tag, a base-36 number, changed in its last digit).
QString otherMachine(const QString& tag)
{
    QString other = tag;
    other.back() = other.back() == u'0' ? u'1' : u'0';
    return other;
}

// 30 saves killed in the middle once left 28 catalogue-sized hidden files for good. Now a save
// removes what the saves of its file before it left, and the sweep at start-up those of every
// file; a save still under way, and anything that is no regular file, stay.
TEST(SafeFileLeftovers, NextSaveOfTheFileAndTheStartUpSweepRemoveThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString target = folder + QStringLiteral("/target.bin");
    const QString other = folder + QStringLiteral("/other.bin");
    writePlain(target, kOld);
    writePlain(other, kOld);

    // This process's own save of the file, under way for more than a minute.
    fs::SafeFile running(target);
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));
    ASSERT_EQ(temporaries(folder).size(), 1);
    const QString runningTemporary = temporaries(folder)[0];
    age(folder + u'/' + runningTemporary, 120);

    // Five saves killed one after the other: each removes the one its predecessor left.
    for (int i = 0; i < 5; ++i)
        interruptedSave(target);
    QStringList left = temporaries(folder);
    left.removeOne(runningTemporary);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    const QString lastKilled = left[0];
    EXPECT_TRUE(lastKilled.startsWith(QStringLiteral(".target.bin.save-"))) << lastKilled.toStdString();
    EXPECT_EQ(readAll(target), kOld);
    interruptedSave(other);
    const QStringList otherLeft = temporaries(folder).filter(QStringLiteral(".other.bin.save-"));
    ASSERT_EQ(otherLeft.size(), 1);

    // A name of another form tells no save: it stays, however old (it may be the user's own file).
    const QString otherFormName = QStringLiteral(".target.bin.save-1ab2c");
    writePlain(folder + u'/' + otherFormName, "old");
    age(folder + u'/' + otherFormName, 25 * kHour);
    // Another machine's process cannot be looked at from here: its saves go after a day.
    const SaveName dead = partsOf(lastKilled);
    ASSERT_FALSE(dead.machine.isEmpty()) << lastKilled.toStdString();
    const QString otherMachineOld
        = SaveName { QStringLiteral("target.bin"), dead.process, otherMachine(dead.machine), QStringLiteral("1ab2c") }.name();
    const QString otherMachineFresh
        = SaveName { QStringLiteral("target.bin"), dead.process, otherMachine(dead.machine), QStringLiteral("3de4f") }.name();
    writePlain(folder + u'/' + otherMachineOld, "old");
    age(folder + u'/' + otherMachineOld, 25 * kHour);
    writePlain(folder + u'/' + otherMachineFresh, "fresh");
    age(folder + u'/' + otherMachineFresh, 23 * kHour);
    // A folder or a link by the name of a dead process's save is never removed, nor followed.
    const QString folderName = SaveName { QStringLiteral("target.bin"), dead.process, dead.machine, QStringLiteral("5gh6i") }.name();
    const QString linkName = SaveName { QStringLiteral("target.bin"), dead.process, dead.machine, QStringLiteral("7jk8l") }.name();
    ASSERT_TRUE(QDir().mkdir(folder + u'/' + folderName));
    age(folder + u'/' + folderName, 120);
    ASSERT_TRUE(QFile::link(other, folder + u'/' + linkName));
    age(folder + u'/' + linkName, 120);

    ASSERT_TRUE(fs::writeFileSafely(target, "new")) << "the next save of the file";
    EXPECT_EQ(readAll(target), QByteArray("new"));
    QStringList expected { runningTemporary, otherLeft[0], otherFormName, otherMachineFresh, folderName, linkName };
    expected.sort();
    EXPECT_EQ(temporaries(folder), expected);

    // The start-up's sweep over the folder: what other files' saves left.
    EXPECT_EQ(fs::removeStaleSaveFiles(folder), QStringList { otherLeft[0] });
    EXPECT_EQ(readAll(other), kOld);
    expected.removeOne(otherLeft[0]);
    EXPECT_EQ(temporaries(folder), expected);
    EXPECT_TRUE(QFileInfo(other).isFile()) << "the link's target stays";

    running.cancel();
    expected.removeOne(runningTemporary);
    EXPECT_EQ(temporaries(folder), expected);
}

// The sweep at start-up takes only what a save of this program left: the exact name a save gives
// its temporary file, owned by the user who starts the program. Hidden backups a user made by
// hand (all four were once deleted two minutes after they were made) and names that differ from
// a save's in the smallest way stay; a leftover of another machine goes only after a day.
TEST(SafeFileLeftovers, TheSweepTakesOnlyTheSavesOwnLeftovers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const auto put = [&folder](const QString& name, int ageSeconds) {
        writePlain(folder + u'/' + name, "bytes");
        age(folder + u'/' + name, ageSeconds);
    };
    // A real leftover: a save killed in the middle, whose process has ended.
    interruptedSave(folder + QStringLiteral("/KFX.mdb"));
    const QStringList killed = temporaries(folder);
    ASSERT_EQ(killed.size(), 1);
    const SaveName dead = partsOf(killed[0]);
    ASSERT_FALSE(dead.machine.isEmpty()) << killed[0].toStdString();
    const auto like = [&dead](const QString& process, const QString& machine, const QString& random) {
        return SaveName { QStringLiteral("Zorvex.ini"), process, machine, random }.name();
    };
    const QString foreignOld = like(dead.process, otherMachine(dead.machine), QStringLiteral("1ab2c"));
    const QString foreignYoung = like(dead.process, otherMachine(dead.machine), QStringLiteral("3de4f"));
    const QStringList stay {
        // The user's own backups.
        QStringLiteral(".DBConn.cfg.save-bak"), QStringLiteral(".Zorvex.ini.save-old"),
        QStringLiteral(".notes.txt.save-v2"), QStringLiteral(".KFX.mdb.save-1"),
        // Not as a save writes its name: a leading zero, capitals, a fourth part, process 0, a
        // number beyond 32 bits, no file name.
        like(u'0' + dead.process, dead.machine, QStringLiteral("1ab2c")),
        like(dead.process, dead.machine.toUpper() + u'Z', QStringLiteral("1ab2c")),
        like(dead.process, dead.machine, QStringLiteral("1ab2c-x")),
        like(QStringLiteral("0"), dead.machine, QStringLiteral("1ab2c")),
        like(dead.process, dead.machine, QStringLiteral("1z141z4")),
        QStringLiteral(".save-%1-%2-1ab2c").arg(dead.process, dead.machine),
        // Another machine's save of less than a day may still be under way there.
        foreignYoung,
    };
    for (const QString& name : stay)
        put(name, name == foreignYoung ? 23 * kHour : 2 * 60);
    for (const QString& name : stay.mid(4, 6))
        age(folder + u'/' + name, 25 * kHour);
    put(foreignOld, 25 * kHour);

    QStringList removed { killed[0], foreignOld };
    removed.sort();
    EXPECT_EQ(fs::removeStaleSaveFiles(folder), removed);
    QStringList left = stay;
    left.sort();
    EXPECT_EQ(temporaries(folder), left);
}

// Another user's leftover is theirs: it stays, whether the sweep runs as root or as a user who may
// remove files from the shared folder. As root every file can be given away, and the sweep also
// runs in a child with the rights of an ordinary user.
TEST(SafeFileLeftovers, AnotherUsersLeftoverStays)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    fs::test::OrdinaryUserTemporaryDir dir;
    ASSERT_TRUE(dir.isValid()) << dir.path().toStdString();
    // A folder everyone may write in, as a program folder shared by several users.
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    interruptedSave(folder + QStringLiteral("/Zorvex.ini"));
    interruptedSave(folder + QStringLiteral("/KFX.mdb"));
    const QStringList killed = temporaries(folder);
    ASSERT_EQ(killed.size(), 2);
    for (const QString& name : killed)
        age(folder + u'/' + name, 25 * kHour);
    // One of root's leftovers becomes the ordinary user's; the other stays root's.
    const QString usersOwn = killed[0], rootsOwn = killed[1];
    ASSERT_EQ(::chown(QFile::encodeName(folder + u'/' + usersOwn).constData(), fs::test::kOrdinaryUserId,
                  fs::test::kOrdinaryGroupId),
        0);

    // Root's sweep leaves the user's file.
    EXPECT_EQ(fs::removeStaleSaveFiles(folder), QStringList { rootsOwn });
    EXPECT_EQ(temporaries(folder), QStringList { usersOwn });
    // The user's sweep takes the user's own leftover, and leaves root's (which it may remove from
    // this folder).
    interruptedSave(folder + QStringLiteral("/KFX.mdb"));
    QStringList now = temporaries(folder);
    now.removeOne(usersOwn);
    ASSERT_EQ(now.size(), 1);
    const QString rootsNew = now[0];
    const fs::test::ChildOutcome outcome = fs::test::runInChild({ -1, true }, [&folder] {
        return fs::removeStaleSaveFiles(folder).join(u' ').toStdString();
    });
    ASSERT_TRUE(outcome.result.has_value()) << outcome.failure;
    EXPECT_EQ(QString::fromStdString(*outcome.result), usersOwn);
    EXPECT_EQ(temporaries(folder), QStringList { rootsNew });
}

// A read-only file names itself as the cause; a folder without write rights is named as before.
// As root every file is writable, so the saves run in a child with the rights of an ordinary user.
TEST(SafeFileRights, TheFileOrTheFolderThatRefusesIsNamed)
{
    const struct {
        const char* name;
        mode_t folderMode, fileMode;
        const char* cause;
    } cases[] = {
        { "read_only_file", 0777, 0444, "Keine Berechtigung, die Datei „target.txt“ zu überschreiben" },
        { "read_only_folder", 0555, 0666, "Keine Berechtigung, in diesen Ordner zu schreiben" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("in"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString target = folder + QStringLiteral("/target.txt");
        writePlain(target, kOld);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const fs::test::ChildOutcome outcome = fs::test::runInChild({ -1, true }, [&target] {
            QString error;
            return fs::writeFileSafely(target, kSmall, &error) ? std::string("saved") : error.toStdString();
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ASSERT_TRUE(outcome.result.has_value()) << outcome.failure;
        const QString error = QString::fromStdString(*outcome.result);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden: ").arg(target)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.cause))) << error.toStdString();
        EXPECT_EQ(readAll(target), kOld);
    }
}

} // namespace
