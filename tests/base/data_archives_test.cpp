// Data archives replace their catalogue file only through a checked temporary file.

#include "base/update/DataArchives.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <zip.h>

using namespace fs::test;
using namespace fs::update;

namespace {

const QByteArray kNewDb = QByteArray("SQLite format 3", 16) + QByteArray(4000, 'n');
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
        EXPECT_EQ(readFile(archive), archiveBytes);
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
        ArchiveCase { "not_a_zip", "KFX.dbzip", [](const QString& p) { writeFile(p, "no archive at all"); }, false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
