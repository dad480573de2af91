// The SQLite copy of an Access file written under resource faults: the disk fills up during the
// import (a file-size limit in a child process) or the cache folder cannot be written. Each ends in
// a clear error naming the Access file, the earlier good copy stays as it was and no partial copy
// is left in the cache folder.
#include "accessfile_support.h"

#include "platform/db/AccessFile.h"
#include "support/ForkedChild.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using fs::test::accessFixture;

/// The file-size limit of the disk that fills up: two SQLite pages, less than the copy needs.
constexpr long long kLimitBytes = 8192;

QByteArray hashOf(const QString& path)
{
    return QCryptographicHash::hash(fs::test::fileBytes(path), QCryptographicHash::Sha256);
}

struct FaultCase {
    const char* name;
    long long maxFileBytes; // -1: no limit
    bool readOnlyCache;
    const char* says;       // part of the expected message; alternatives separated by "|"
};

class AccessCopyUnderFault : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(accessFixture("jet4-types.mdb")))
            GTEST_SKIP() << "no Access fixtures in " << FS_FIXTURES_DIR;
        ASSERT_TRUE(dir_.isValid());
        // An ordinary user must reach the folders (the child drops root rights for the read-only case).
        setMode(dir_.path(), true);
        source_ = dir_.filePath(QStringLiteral("KFX.mdb"));
        cache_ = dir_.filePath(QStringLiteral("cache"));
        ASSERT_TRUE(fs::test::writeBytes(source_, fs::test::fileBytes(accessFixture("jet4-types.mdb"))));
        QFile::setPermissions(source_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    void TearDown() override
    {
        if (!cache_.isEmpty())
            setMode(cache_, true);
    }
    static void setMode(const QString& folder, bool writable)
    {
        QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                               QFile::ReadOther | QFile::ExeOther;
        if (writable)
            p |= QFile::WriteOwner;
        QFile::setPermissions(folder, p);
    }
    QStringList cacheFiles() const { return QDir(cache_).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir_;
    QString source_;
    QString cache_;
};

TEST_P(AccessCopyUnderFault, FailsClearlyAndKeepsTheEarlierCopy)
{
    const FaultCase& c = GetParam();
    QString error;
    const auto good = fs::db::sqliteCopyOfAccessFile(source_, QString(), cache_, &error);
    ASSERT_TRUE(good) << error.toStdString();
    setMode(cache_, true);
    const QByteArray goodHash = hashOf(*good);
    ASSERT_GT(QFileInfo(*good).size(), kLimitBytes) << "the copy must be larger than the file-size limit";

    // A new version of the catalogue arrives (another modification time): it needs a new copy.
    QFile source(source_);
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    source.close();

    if (c.readOnlyCache)
        setMode(cache_, false);
    const QString path = source_;
    const QString cache = cache_;
    const fs::test::ChildOutcome outcome = fs::test::runInChild({c.maxFileBytes, c.readOnlyCache}, [path, cache] {
        QString why;
        const auto copy = fs::db::sqliteCopyOfAccessFile(path, QString(), cache, &why);
        return copy ? "copy " + copy->toStdString() : "error " + why.toStdString();
    });
    setMode(cache_, true);
    ASSERT_TRUE(outcome.result) << outcome.failure;

    const std::string expectedStart = "error Access file \"" + source_.toStdString() + "\": ";
    EXPECT_EQ(outcome.result->rfind(expectedStart, 0), 0u) << *outcome.result;
    const QStringList alternatives = QString::fromUtf8(c.says).split(QLatin1Char('|'));
    EXPECT_TRUE(std::any_of(alternatives.begin(), alternatives.end(), [&](const QString& says) {
        return outcome.result->find(says.toStdString()) != std::string::npos;
    })) << *outcome.result;
    EXPECT_EQ(hashOf(*good), goodHash);
    EXPECT_EQ(cacheFiles(), QStringList{QFileInfo(*good).fileName()});

    // Without the fault the new copy is made and replaces the earlier one.
    const auto fresh = fs::db::sqliteCopyOfAccessFile(source_, QString(), cache_, &error);
    ASSERT_TRUE(fresh) << error.toStdString();
    EXPECT_NE(*fresh, *good);
    EXPECT_EQ(cacheFiles(), QStringList{QFileInfo(*fresh).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Faults, AccessCopyUnderFault,
    ::testing::Values(
        FaultCase{"disk_fills_up_during_the_import", kLimitBytes, false, "cannot write the copy: disk I/O error"},
        FaultCase{"disk_full_from_the_start", 0, false, "cannot write the copy: disk I/O error"},
        // As root the child is another user than the folder's owner, who cannot take the others'
        // rights away; as the owner, the folder stays read-only and the copy cannot be created.
        FaultCase{"read_only_cache_folder", -1, true,
                  "cannot be made private: Operation not permitted|cannot create the copy"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
