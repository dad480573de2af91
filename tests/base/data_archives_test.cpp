// Data archives replace their catalogue file only through a checked temporary file.

#include "CatalogueBytes.h"
#include "base/update/DataArchives.h"
#include "platform/core/SafeFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <zip.h>

using namespace fs::test;
using namespace fs::update;

namespace {

const QByteArray kNewDb = sqliteCatalogue(kCatalogueTables);
const QByteArray kOldDb = QByteArray("SQLite format 3", 16) + QByteArray(100, 'o');

// Writes a ZIP archive with the entries given (stored uncompressed, so that a test can damage
// the data in place).
void writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

struct ArchiveCase {
    const char* name;
    const char* archiveName;
    std::function<void(const QString& archive)> make;
    bool accepted;
    qint64 cap = kMaxDataArchiveBytes;
};

void PrintTo(const ArchiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataArchiveTable : public ::testing::TestWithParam<ArchiveCase> { };

TEST_P(DataArchiveTable, ReplacesTheCatalogueOnlyWhenEveryCheckPasses)
{
    const ArchiveCase& c = GetParam();
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("Source")) + u'/';
    ASSERT_TRUE(QDir().mkpath(data));
    writeFile(data + QStringLiteral("KFX.mdb"), kOldDb);
    const QString archive = data + QString::fromUtf8(c.archiveName);
    c.make(archive);
    const QByteArray archiveBytes = readFile(archive);

    QStringList errors;
    const QStringList replaced = unpackDataArchives(data, &errors, c.cap);
    if (c.accepted) {
        EXPECT_EQ(replaced, QStringList { data + QStringLiteral("KFX.mdb") });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(readFile(data + QStringLiteral("KFX.mdb")), kNewDb);
        EXPECT_FALSE(QFileInfo::exists(archive));
    } else {
        EXPECT_TRUE(replaced.isEmpty());
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(readFile(data + QStringLiteral("KFX.mdb")), kOldDb);
        // Refused for what it holds: set aside whole, so the next start does not try it again.
        EXPECT_FALSE(QFileInfo::exists(archive));
        EXPECT_EQ(readFile(archive + QStringLiteral(".refused")), archiveBytes);
        EXPECT_TRUE(errors.value(0).contains(QStringLiteral("set aside"))) << errors.value(0).toStdString();
        QStringList again;
        EXPECT_TRUE(unpackDataArchives(data, &again, c.cap).isEmpty());
        EXPECT_TRUE(again.isEmpty()) << "said again: " << again.join(u'\n').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("KFX.mdb.part")));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("KFX.mdb"))));
    EXPECT_EQ(QDir(data).entryList(QDir::Files).size(), c.accepted ? 1 : 2);
}

auto single(const char* entry, QByteArray bytes = kNewDb)
{
    return [entry, bytes](const QString& path) { writeZip(path, { { entry, bytes } }); };
}

// The stored entry's data lies right after its local header (30 bytes + name); one byte changed
// there keeps the archive readable but breaks its CRC.
void damageFirstEntry(const QString& path)
{
    QByteArray zip = readFile(path);
    const int at = 30 + int(std::string("KFX.mdb").size()) + 100;
    zip[at] = char(zip[at] ^ 0x5a);
    writeFile(path, zip);
}

INSTANTIATE_TEST_SUITE_P(Archives, DataArchiveTable,
    ::testing::Values(ArchiveCase { "valid", "KFX.dbzip", single("KFX.mdb"), true },
        ArchiveCase { "upper_case_extension", "KFX.DBZIP", single("KFX.mdb"), true },
        ArchiveCase { "entry_in_other_letter_case", "KFX.dbzip", single("kfx.MDB"), true },
        ArchiveCase { "entry_with_parent", "KFX.dbzip", single("../KFX.mdb"), false },
        ArchiveCase { "entry_absolute", "KFX.dbzip", single("/tmp/KFX.mdb"), false },
        ArchiveCase { "entry_in_a_folder", "KFX.dbzip", single("sub/KFX.mdb"), false },
        ArchiveCase { "entry_of_another_name", "KFX.dbzip", single("other.mdb"), false },
        ArchiveCase { "two_entries", "KFX.dbzip",
            [](const QString& p) {
                writeZip(p, { { "KFX.mdb", kNewDb }, { "extra.txt", QByteArray("x") } });
            },
            false },
        ArchiveCase { "over_the_size_cap", "KFX.dbzip", single("KFX.mdb"), false, 1000 },
        ArchiveCase { "bad_crc", "KFX.dbzip",
            [](const QString& p) {
                writeZip(p, { { "KFX.mdb", kNewDb } });
                damageFirstEntry(p);
            },
            false },
        ArchiveCase { "not_a_database", "KFX.dbzip", single("KFX.mdb", QByteArray("plain text, no database")), false },
        ArchiveCase { "not_a_zip", "KFX.dbzip", [](const QString& p) { writeFile(p, "no archive at all"); }, false },
        // A database header and then nothing but zeros: it looks like SQLite and opens as nothing.
        ArchiveCase { "sqlite_header_and_zeros", "KFX.dbzip",
            single("KFX.mdb", QByteArray("SQLite format 3", 16) + QByteArray(1 << 20, '\0')), false },
        ArchiveCase { "only_zeros", "KFX.dbzip", single("KFX.mdb", QByteArray(1 << 20, '\0')), false },
        ArchiveCase { "sound_database_without_the_curves", "KFX.dbzip",
            single("KFX.mdb",
                sqliteCatalogue({ QStringLiteral("Version"), QStringLiteral("Typdaten"), QStringLiteral("Nenndaten"),
                    QStringLiteral("Kategorien"), QStringLiteral("Translations") })),
            false },
        ArchiveCase { "damaged_database", "KFX.dbzip",
            [](const QString& p) {
                // The second page (the first table's root) overwritten: the header still reads.
                QByteArray db = kNewDb;
                for (int i = 4096; i < 8192 && i < db.size(); ++i)
                    db[i] = char(0xA5);
                writeZip(p, { { "KFX.mdb", db } });
            },
            false }),
    [](const auto& info) { return std::string(info.param.name); });

// An entry many times larger than the catalogue it would replace is refused before a byte of it
// is written: 80 MB of zeros behind a database header against a catalogue of 116 bytes (cap:
// the larger of 8 x 116 bytes and 64 MB).
TEST(DataArchiveCap, ARunawayEntryIsRefusedByTheOldCataloguesSize)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + u'/';
    writeFile(data + QStringLiteral("KFX.mdb"), kOldDb);
    const QByteArray huge = QByteArray("SQLite format 3", 16) + QByteArray(80 * 1024 * 1024, '\0');
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(data + QStringLiteral("KFX.dbzip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    ASSERT_GE(zip_file_add(z, "KFX.mdb", zip_source_buffer(z, huge.constData(), zip_uint64_t(huge.size()), 0), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    ASSERT_LT(QFileInfo(data + QStringLiteral("KFX.dbzip")).size(), 1024 * 1024); // deflated

    QString why;
    bool refused = false;
    EXPECT_FALSE(unpackDataArchive(data + QStringLiteral("KFX.dbzip"), nullptr, &why, kMaxDataArchiveBytes, &refused));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(why.contains(QStringLiteral("67108864"))) << why.toStdString();
    EXPECT_EQ(readFile(data + QStringLiteral("KFX.mdb")), kOldDb);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("KFX.mdb.part")));
    // Without an old catalogue only the general cap holds, and the entry fails its check instead.
    QFile::remove(data + QStringLiteral("KFX.mdb"));
    EXPECT_FALSE(unpackDataArchive(data + QStringLiteral("KFX.dbzip"), nullptr, &why, kMaxDataArchiveBytes, &refused));
    EXPECT_TRUE(why.contains(QStringLiteral("no usable catalogue"))) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("KFX.mdb")));
}

// A failure that may pass (the partial file cannot be created) keeps the archive for the next
// start instead of setting it aside.
TEST(DataArchiveCap, APassingFailureKeepsTheArchive)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + u'/';
    writeFile(data + QStringLiteral("KFX.mdb"), kOldDb);
    writeZip(data + QStringLiteral("KFX.dbzip"), { { "KFX.mdb", kNewDb } });
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("KFX.mdb.part/blocker"))); // a folder in its way
    QStringList errors, setAside;
    EXPECT_TRUE(unpackDataArchives(data, &errors, kMaxDataArchiveBytes, &setAside).isEmpty());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(setAside.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("KFX.dbzip")));
    EXPECT_EQ(readFile(data + QStringLiteral("KFX.mdb")), kOldDb);
}

// The new catalogue is on the disk before it replaces the old one: a sync that fails (the disk
// full once every write was accepted) is a failure that may pass, so the old catalogue and the
// archive both stay, and no partial file is left.
TEST(DataArchiveCap, ACatalogueThatCannotBeSyncedKeepsTheOldOne)
{
    QTemporaryDir tmp;
    const QString data = tmp.path() + u'/';
    writeFile(data + QStringLiteral("KFX.mdb"), kOldDb);
    writeZip(data + QStringLiteral("KFX.dbzip"), { { "KFX.mdb", kNewDb } });
    QStringList errors, setAside;
    {
        const fs::detail::SafeFileSystemCalls previous
            = fs::detail::setSafeFileSystemCalls({ nullptr, [](int) { errno = ENOSPC; return -1; } });
        EXPECT_TRUE(unpackDataArchives(data, &errors, kMaxDataArchiveBytes, &setAside).isEmpty());
        fs::detail::setSafeFileSystemCalls(previous);
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains(QStringLiteral("KFX.mdb.part cannot be written"))) << errors.front().toStdString();
    EXPECT_TRUE(setAside.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("KFX.dbzip")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("KFX.mdb.part")));
    EXPECT_EQ(readFile(data + QStringLiteral("KFX.mdb")), kOldDb);
}

} // namespace
