// ZIP extraction with archives made by libzip in the test: passwords, nested folders, overwriting,
// and archives that must be refused without touching the target folder.
#include "HelpersTestPrint.h"
#include "base/WKZip.h"
#include "platform/core/SafeFile.h"
#include "support/ForkedChild.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {

// One entry for makeArchive; folder names end in a slash, and for a symbolic link the content is
// the link target.
struct ZipEntry {
    std::string name;
    std::string content;
    bool isDir = false;
    bool symlink = false;
    bool store = false; // uncompressed, so a test can find and damage the bytes
};

// Writes an archive with libzip; every file entry is AES-256 encrypted when password is set.
bool makeArchive(const QString& path, const std::vector<ZipEntry>& entries, const char* password = nullptr)
{
    int err = 0;
    // ZIP_TRUNCATE replaces any archive already at path, so a case can rebuild archive_ from
    // scratch.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const ZipEntry& e : entries) {
        if (e.isDir) {
            if (zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return zip_discard(za), false;
            continue;
        }
        // With freep 0, libzip neither copies nor frees these bytes and reads them only at
        // zip_close, so entries must stay alive until then, as it does here.
        zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
        // ZIP_FL_OVERWRITE lets a later entry of the same name replace an earlier one instead of
        // failing.
        const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0)
            return zip_source_free(src), zip_discard(za), false;
        if (password && zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_AES_256, password) != 0)
            return zip_discard(za), false;
        if (e.store && zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0) != 0)
            return zip_discard(za), false;
        // The Unix mode sits in the upper 16 bits of the external attributes; S_IFLNK with 0777
        // marks the entry as a symbolic link.
        if (e.symlink && zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                                          zip_uint32_t(S_IFLNK | 0777) << 16) != 0)
            return zip_discard(za), false;
    }
    // The whole archive is written, compressed and encrypted only here, so a failure in any of
    // those steps shows up as a false result.
    return zip_close(za) == 0;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so a missing file only matches an empty
    // expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Creates the parent folders first, so tests can seed nested files in a target that does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // In a void helper, a failed ASSERT returns only from the helper; the fatal failure is still
    // recorded for the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

using fs::test::tree;

// Turns UTF-8 literals into the QStringList form that tree() results are compared with.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromUtf8(n);
    return out;
}

class Zip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary folder, removed with the fixture; target_ and archive_
        // are only paths inside it and are not created here.
        ASSERT_TRUE(dir_.isValid());
        target_ = dir_.filePath(QStringLiteral("target"));
        archive_ = dir_.filePath(QStringLiteral("archive.zip"));
    }
    QTemporaryDir dir_;
    QString target_;
    QString archive_;
};

TEST_F(Zip, ExtractsAllWithPasswordKeepingFoldersAndReplacingFiles)
{
    // libzip must be able to write AES-256, or the encrypted archive below cannot be built.
    ASSERT_TRUE(zip_encryption_method_supported(ZIP_EM_AES_256, 1));
    ASSERT_TRUE(makeArchive(archive_,
                            {{"pics/", "", true},
                             {"pics/300er/fan.png", "picture 300"},
                             {"pics/80er/fan.png", "picture 80"},
                             {"pics/ACC/", "", true},
                             {"readme.txt", "hello"}},
                            "s3cret"));
    writeFile(target_ + QStringLiteral("/pics/300er/fan.png"), "old picture");
    writeFile(target_ + QStringLiteral("/keep.txt"), "untouched");

    QString error;
    // The expected 3 counts only file entries; the two folder entries are not counted, yet
    // pics/ACC still appears as an empty folder in the tree.
    EXPECT_EQ(UnzipAllFiles(archive_, target_, QStringLiteral("s3cret"), &error), 3) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readAll(target_ + QStringLiteral("/pics/300er/fan.png")), "picture 300");
    EXPECT_EQ(readAll(target_ + QStringLiteral("/pics/80er/fan.png")), "picture 80");
    EXPECT_EQ(readAll(target_ + QStringLiteral("/readme.txt")), "hello");
    // keep.txt is not in the archive and survives, so extraction adds and replaces files but never
    // empties the target.
    EXPECT_EQ(readAll(target_ + QStringLiteral("/keep.txt")), "untouched");
    EXPECT_EQ(tree(target_), names({"keep.txt", "pics", "pics/300er", "pics/300er/fan.png", "pics/80er",
                                    "pics/80er/fan.png", "pics/ACC", "readme.txt"}));
}

TEST_F(Zip, ExtractsTraditionallyEncryptedArchive)
{
    // The password-protected archives the program reads (the picture archive) use the traditional
    // ZIP encryption; the zip tool writes it.
    const QString zipTool = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zipTool.isEmpty())
        GTEST_SKIP() << "zip command not installed";
    const QString src = dir_.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/res/pic.png"), "traditional");
    QProcess zip;
    zip.setWorkingDirectory(src);
    // -P sets the password, and running inside src makes the stored paths start with res/.
    zip.start(zipTool, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"), QStringLiteral("pw"),
                        archive_, QStringLiteral("res")});
    ASSERT_TRUE(zip.waitForFinished(30000));
    ASSERT_EQ(zip.exitCode(), 0);

    EXPECT_EQ(UnzipAllFiles(archive_, target_, QStringLiteral("pw")), 1);
    EXPECT_EQ(readAll(target_ + QStringLiteral("/res/pic.png")), "traditional");
    QString error;
    // A wrong password gives -1, and the other target receives no file.
    EXPECT_EQ(UnzipAllFiles(archive_, dir_.filePath(QStringLiteral("other")), QStringLiteral("wrong"), &error), -1);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("other/res/pic.png"))));
}

struct RefusedCase {
    const char* name;
    std::function<bool(const QString& archive)> make;
    const char* password;
    // Compared without regard to case.
    const char* errorPart; // a piece of the error text
};

// Combines the Zip fixture's folder and paths with one row of the case table below.
class ZipRefused : public Zip, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ZipRefused, LeavesTargetAndSurroundingsAsTheyWere)
{
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(c.make(archive_));
    writeFile(target_ + QStringLiteral("/good.txt"), "old");
    // The snapshot covers the whole temporary folder, not only the target, so a file written
    // beside the target (such as ../evil) would show.
    const QStringList before = tree(dir_.path());

    QString error;
    // An empty password text becomes an empty QString, which is how a case passes no password.
    EXPECT_EQ(UnzipAllFiles(archive_, target_, QString::fromUtf8(c.password), &error), -1);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(tree(dir_.path()), before);
    EXPECT_EQ(readAll(target_ + QStringLiteral("/good.txt")), "old");
}

// Most cases pair the acceptable good.txt with one entry that must be refused; good.txt keeping
// "old" shows that the refusal comes before any file is replaced.
INSTANTIATE_TEST_SUITE_P(
    Archives, ZipRefused,
    ::testing::Values(
        RefusedCase{"parent_folder_entry",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"../evil", "x"}}); }, "",
                    "outside the target"},
        RefusedCase{"nested_parent_folder_entry",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"sub/../../evil", "x"}}); },
                    "", "outside the target"},
        RefusedCase{"backslash_parent_folder_entry",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"sub\\..\\..\\evil", "x"}}); },
                    "", "outside the target"},
        RefusedCase{"absolute_entry",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"/tmp/evil", "x"}}); }, "",
                    "outside the target"},
        RefusedCase{"drive_letter_entry",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"C:/evil", "x"}}); }, "",
                    "outside the target"},
        RefusedCase{"symbolic_link_entry",
                    [](const QString& a) {
                        // The content /etc becomes the link target once the entry is marked as a
                        // symbolic link.
                        return makeArchive(a, {{"good.txt", "new"}, {"link", "/etc", false, true}});
                    },
                    "", "symbolic link"},
        RefusedCase{"file_and_folder_of_same_name",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}, {"good.txt/x", "x"}}); }, "",
                    "both a file and a folder"},
        RefusedCase{"wrong_password",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}}, "right"); }, "wrong",
                    "password"},
        RefusedCase{"password_missing",
                    [](const QString& a) { return makeArchive(a, {{"good.txt", "new"}}, "right"); }, "",
                    "password"},
        RefusedCase{"damaged_data",
                    [](const QString& a) {
                        // The entry is stored uncompressed, so these 4000 bytes appear in the
                        // archive as they are and can be found.
                        const std::string content(4000, 'q');
                        if (!makeArchive(a, {{"good.txt", content, false, false, true}}))
                            return false;
                        QFile f(a);
                        if (!f.open(QIODevice::ReadWrite))
                            return false;
                        QByteArray bytes = f.readAll();
                        const qsizetype at = bytes.indexOf(QByteArray(content.c_str(), 4000));
                        if (at < 0)
                            return false;
                        // Changing one byte in the middle keeps every size and header intact, so
                        // only the CRC check can notice it.
                        bytes[at + 2000] = 'z';
                        f.seek(0);
                        return f.write(bytes) == bytes.size();
                    },
                    "", "CRC error"},
        // Found by fuzzing: the "strong encryption" flag (an encryption libzip cannot read) made
        // libzip lose memory while opening the entry; such an entry is refused before.
        RefusedCase{"unsupported_encryption",
                    [](const QString& a) {
                        if (!makeArchive(a, {{"good.txt", "new", false, false, true}}))
                            return false;
                        QFile f(a);
                        if (!f.open(QIODevice::ReadWrite))
                            return false;
                        QByteArray bytes = f.readAll();
                        // General purpose flags: bit 0 encrypted, bit 6 strong encryption; at offset 6
                        // of the local header and offset 8 of the central directory header.
                        const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
                        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
                        if (local < 0 || central < 0)
                            return false;
                        // 0x41 sets both bit 0 and bit 6 in the low byte of the flags, in both
                        // headers, so the two records agree.
                        bytes[local + 6] = char(bytes[local + 6] | 0x41);
                        bytes[central + 8] = char(bytes[central + 8] | 0x41);
                        f.seek(0);
                        return f.write(bytes) == bytes.size();
                    },
                    "secret", "encryption method"},
        RefusedCase{"truncated_archive",
                    [](const QString& a) {
                        if (!makeArchive(a, {{"good.txt", std::string(5000, 'n')}, {"b.txt", "b"}}))
                            return false;
                        QFile f(a);
                        // Halving the file removes the central directory at the end of the
                        // archive, so it cannot be opened at all.
                        return f.resize(f.size() / 2);
                    },
                    "", "Cannot open archive"},
        RefusedCase{"not_an_archive",
                    [](const QString& a) {
                        QFile f(a);
                        return f.open(QIODevice::WriteOnly) && f.write("just some text, no zip") > 0;
                    },
                    "", "Cannot open archive"},
        RefusedCase{"no_entries",
                    [](const QString& a) {
                        // End-of-central-directory record alone: a valid archive with nothing in it.
                        QFile f(a);
                        // The write count of 22 confirms that the whole record reached the file.
                        return f.open(QIODevice::WriteOnly) &&
                               f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) == 22;
                    },
                    "", "no entries"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Zip, MissingArchiveIsAnError)
{
    QString error;
    EXPECT_EQ(UnzipAllFiles(dir_.filePath(QStringLiteral("none.zip")), target_, QString(), &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot open archive")));
    // An archive that cannot be opened must not create the target folder.
    EXPECT_FALSE(QFile::exists(target_));
}

// Found by fuzzing: an archive refused while its entries were read (wrong password, damaged data)
// left a new, empty target folder behind, and the folders created on the way to it.
TEST_F(Zip, RefusedArchiveLeavesNoNewTargetFolder)
{
    ASSERT_TRUE(makeArchive(archive_, {{"sub/good.txt", "new"}}, "right"));
    // Neither the target nor its two parent folders exist; after both refusals the tree must show
    // none of them.
    const QString deepTarget = dir_.filePath(QStringLiteral("new/deeper/target"));
    const QStringList before = tree(dir_.path());
    QString error;
    EXPECT_EQ(UnzipAllFiles(archive_, deepTarget, QStringLiteral("wrong"), &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << error.toStdString();
    QString extracted = QStringLiteral("unchanged");
    // Without a password the encrypted archive is refused here as well, and extracted keeps its
    // old value.
    EXPECT_EQ(UnzipSingleFile(archive_, extracted, deepTarget, QString(), &error), -1);
    EXPECT_EQ(extracted, QStringLiteral("unchanged"));
    EXPECT_EQ(tree(dir_.path()), before);
    // The same archive with its password creates the folders.
    EXPECT_EQ(UnzipAllFiles(archive_, deepTarget, QStringLiteral("right"), &error), 1) << error.toStdString();
    EXPECT_EQ(readAll(deepTarget + QStringLiteral("/sub/good.txt")), "new");
}

// Extraction onto a disk that fills up: the archive is refused with the system's reason, not
// "Unknown error", and nothing is left where the target folder would have been. Two disks that fill
// in the middle of a written block: a 64 KiB tmpfs in a mount namespace of a child process ("No
// space left on device"; needs the right to mount, else skipped), and a file-size limit of 50,000
// bytes in a child process ("File too large").
std::string extractInChild(const QString& archive, const QString& target)
{
    QString error;
    const int n = UnzipAllFiles(archive, target, QString(), &error);
    // Packs the count, whether the target exists, and the error into one string of the form
    // count|left or gone|error, so a single value comes back from the child process.
    return std::to_string(n) + "|" + (QFileInfo::exists(target) ? "left" : "gone") + "|" + error.toStdString();
}

// 200000 bytes, more than both the 64 KiB tmpfs and the 50,000-byte limit, so writing the entry
// fails partway through.
const std::string kBigEntry = [] {
    std::string s(200000, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char('a' + (i * 7 + i / 13) % 26);
    return s;
}();

TEST_F(Zip, FullDiskGivesTheSystemsReason)
{
    ASSERT_TRUE(makeArchive(archive_, {{"pictures/big.bmp", kBigEntry}}));
    const QString mountPoint = dir_.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Both children run before any check, so the file-size case is still checked when the tmpfs
    // case has to be skipped.
    const auto tmpfs = fs::test::runInChild({}, [&] {
        // unshare gives the child its own mount namespace, and making / recursively private keeps
        // the tmpfs mount out of the parent's view; any failure returns a no-mount reason instead
        // of extracting.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
            return std::string("no mount: ") + std::strerror(errno);
        return extractInChild(archive_, mountPoint + QStringLiteral("/target"));
    });
    const auto limited = fs::test::runInChild({50000, false}, [&] { return extractInChild(archive_, target_); });
    ASSERT_TRUE(limited.result) << limited.failure;
    EXPECT_EQ(*limited.result,
              "-1|gone|Cannot extract \"pictures/big.bmp\" into folder " + target_.toStdString() + ": File too large");
    ASSERT_TRUE(tmpfs.result) << tmpfs.failure;
    // rfind at position 0 tests only whether the result starts with the no-mount reason.
    if (tmpfs.result->rfind("no mount", 0) == 0)
        GTEST_SKIP() << *tmpfs.result;
    // The tmpfs result is checked only by its start and end, unlike the exact comparison for the
    // file-size case.
    EXPECT_EQ(tmpfs.result->substr(0, 8), "-1|gone|");
    EXPECT_TRUE(tmpfs.result->ends_with("\"pictures/big.bmp\" into folder " + mountPoint.toStdString() +
                                        "/target: No space left on device"))
        << *tmpfs.result;
}

// A staged file is on the disk before it is moved into place: when the disk reports an I/O error
// at the sync (every write having been accepted), the archive is refused with that reason and the
// target keeps its old files.
TEST_F(Zip, StagedFileThatCannotBeSyncedRefusesTheArchive)
{
    ASSERT_TRUE(makeArchive(archive_, {{"a.txt", "new a"}, {"sub/b.txt", "new b"}}));
    writeFile(target_ + QStringLiteral("/a.txt"), "old a");
    const QStringList before = tree(target_);
    // The replacement calls report EIO from their second member, and the destructor restores the
    // previous calls, even when an expectation fails.
    struct FailingSync {
        fs::detail::SafeFileSystemCalls previous = fs::detail::setSafeFileSystemCalls(
            {nullptr, [](int) { errno = EIO; return -1; }});
        ~FailingSync() { fs::detail::setSafeFileSystemCalls(previous); }
    };
    QString error;
    int n = 0;
    {
        // The scope limits the failing calls to this one extraction; the one after it sees the
        // normal calls.
        const FailingSync failing;
        n = UnzipAllFiles(archive_, target_, QString(), &error);
    }
    EXPECT_EQ(n, -1);
    // The error names the first entry, a.txt, and gives the system's text for EIO.
    EXPECT_EQ(error, QStringLiteral("Cannot extract \"a.txt\" into folder %1: %2")
                         .arg(target_, QString::fromLocal8Bit(std::strerror(EIO))));
    // An unchanged tree shows that sub was not created either.
    EXPECT_EQ(tree(target_), before);
    EXPECT_EQ(readAll(target_ + QStringLiteral("/a.txt")), "old a");
    // With a sound disk the same archive goes in.
    EXPECT_EQ(UnzipAllFiles(archive_, target_, QString(), &error), 2) << error.toStdString();
    EXPECT_EQ(readAll(target_ + QStringLiteral("/sub/b.txt")), "new b");
}

TEST_F(Zip, NeverWritesThroughALinkInTheTarget)
{
    const QString outside = dir_.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QDir().mkpath(target_);
    // target/pics is a link to a folder outside the target, and the entry pics/fan.png would be
    // written through it.
    ASSERT_TRUE(QFile::link(outside, target_ + QStringLiteral("/pics")));
    ASSERT_TRUE(makeArchive(archive_, {{"pics/fan.png", "x"}}));
    QString error;
    EXPECT_EQ(UnzipAllFiles(archive_, target_, QString(), &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link")));
    // The outside folder stays empty.
    EXPECT_TRUE(tree(outside).isEmpty());
}

TEST_F(Zip, SingleFileExtractsFirstEntryWithoutFolders)
{
    // Only the first entry counts, and its folder part data/ is dropped.
    ASSERT_TRUE(makeArchive(archive_, {{"data/KFX.mdb", "catalogue"}, {"other.txt", "second"}}));
    writeFile(target_ + QStringLiteral("/KFX.mdb"), "old catalogue");
    QString extracted = QStringLiteral("unchanged");
    // extracted receives the full path of the written file, and the old KFX.mdb is replaced.
    EXPECT_EQ(UnzipSingleFile(archive_, extracted, target_, QString()), 1);
    EXPECT_EQ(extracted, target_ + QStringLiteral("/KFX.mdb"));
    EXPECT_EQ(readAll(extracted), "catalogue");
    // The tree shows no data folder and no other.txt.
    EXPECT_EQ(tree(target_), QStringList{QStringLiteral("KFX.mdb")});
}

TEST_F(Zip, SingleFileFromEmptyArchiveFailsAndKeepsThePath)
{
    QFile f(archive_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same 22-byte archive with no entries as in the no_entries case.
    f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    f.close();
    QString extracted = QStringLiteral("before");
    QString error;
    EXPECT_EQ(UnzipSingleFile(archive_, extracted, target_, QString(), &error), -1);
    // On failure, extracted keeps the value it had before the call.
    EXPECT_EQ(extracted, QStringLiteral("before"));
    EXPECT_TRUE(error.contains(QStringLiteral("no entries")));
}

} // namespace
