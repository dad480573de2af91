// The SQLite copies in the cache folder: reused while the Access file is unchanged, rebuilt when
// it changes, never half written, and shared safely by program instances that start together.
#include "accessfile_support.h"

#include "platform/core/ChildProcess.h"
#include "platform/db/AccessFile.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fs::test::accessFixture;
using fs::test::SqliteFile;

struct Folders {
    QTemporaryDir dir;
    QString source() const { return dir.filePath(QStringLiteral("Source/KFX.mdb")); }
    QString cache() const { return dir.filePath(QStringLiteral("cache")); }
    QStringList cacheFiles() const { return QDir(cache()).entryList(QDir::Files | QDir::Hidden); }
    bool put(const char* fixture) const
    {
        QDir().mkpath(QFileInfo(source()).path());
        return fs::test::writeBytes(source(), fs::test::fileBytes(accessFixture(fixture)));
    }
};

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

TEST(AccessFileCache, CopiesOfPasswordProtectedFilesAreReadableByTheUserAlone)
{
    // With no umask at all, folders would be made 0777 and SQLite files 0644: the rights must
    // come from the cache itself. Cases: the folder is made by the cache, or it exists already
    // open to everybody.
    struct NoUmask {
        mode_t before = ::umask(0);
        ~NoUmask() { ::umask(before); }
    } noUmask;
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "existing folder" : "new folder");
        Folders f;
        ASSERT_TRUE(f.put("jet4-with-password.mdb"));
        if (folderExists) {
            ASSERT_TRUE(QDir().mkpath(f.cache()));
            ASSERT_EQ(::chmod(QFile::encodeName(f.cache()).constData(), 0777), 0);
        }
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QStringLiteral("password"), f.cache(), &error);
        ASSERT_TRUE(copy.has_value()) << error.toStdString();
        EXPECT_EQ(modeOf(f.cache()), mode_t(0700));
        EXPECT_EQ(modeOf(*copy), mode_t(0600));
        EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*copy).fileName()});
    }
}

TEST(AccessFileCache, CopyIsReusedWhileTheSourceIsUnchanged)
{
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    QString error;
    const auto first = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(first.has_value()) << error.toStdString();
    EXPECT_TRUE(first->startsWith(QDir(f.cache()).absolutePath() + QLatin1Char('/')));
    EXPECT_TRUE(first->endsWith(QStringLiteral(".sqlite")));
    EXPECT_FALSE(QFileInfo(*first).fileName().contains(QStringLiteral(".db")));
    const ino_t inode = inodeOf(*first);

    const auto second = fs::db::sqliteCopyOfAccessFile(f.source(), QStringLiteral("any"), f.cache(), &error);
    ASSERT_TRUE(second.has_value()) << error.toStdString();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(inodeOf(*second), inode); // the same file, not a new import
    EXPECT_EQ(f.cacheFiles().size(), 1);
    // Nothing is written next to the catalogue.
    EXPECT_EQ(QDir(QFileInfo(f.source()).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("KFX.mdb")});
}

TEST(AccessFileCache, CopyIsRebuiltWhenTheSourceChanges)
{
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    QString error;
    const auto old = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(old.has_value()) << error.toStdString();

    // An update replaces the file with another catalogue.
    ASSERT_TRUE(f.put("jet4-types.mdb"));
    const auto updated = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(updated.has_value()) << error.toStdString();
    EXPECT_NE(*updated, *old);
    EXPECT_EQ(SqliteFile(*updated).tables().size(), 4);
    EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*updated).fileName()}); // the old copy is gone

    // Same size, new modification time: rebuilt as well.
    QFile touched(f.source());
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    const auto touchedCopy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(touchedCopy.has_value()) << error.toStdString();
    EXPECT_NE(*touchedCopy, *updated);
    EXPECT_EQ(f.cacheFiles().size(), 1);
}

TEST(AccessFileCache, CopyOfAnOlderImportIsReplaced)
{
    // Copies written before the import carried the indexes over were named
    // "<name>-<hash>-<size>-<mtime>.sqlite" and hold none; such a copy is imported again.
    Folders f;
    ASSERT_TRUE(f.put("jet4-types.mdb"));
    QString error;
    const auto current = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(current.has_value()) << error.toStdString();
    QString older = *current;
    older.replace(QRegularExpression(QStringLiteral("-i\\d+\\.sqlite$")), QStringLiteral(".sqlite"));
    ASSERT_NE(older, *current);
    ASSERT_TRUE(QFile::rename(*current, older));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(older).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::vector<QByteArray> drops;
    {
        const SqliteFile reader(older);
        for (const auto& r : reader.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
            drops.push_back("DROP INDEX \"" + r.at(0).text.toUtf8() + "\"");
    }
    ASSERT_FALSE(drops.empty());
    for (const QByteArray& sql : drops)
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    const auto again = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(again.has_value()) << error.toStdString();
    EXPECT_NE(*again, older);
    EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*again).fileName()}); // the older copy is gone
    EXPECT_EQ(SqliteFile(*again).rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")).size(),
              drops.size());
}

TEST(AccessFileCache, CopyOfTheImportBeforeCalculatedColumnsIsReplaced)
{
    // Copies of version 2 hold wrong values in calculated columns and could not hold Large Number
    // columns: one found in the cache is imported again, and goes.
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    QString error;
    const auto current = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(current.has_value()) << error.toStdString();
    QString older = *current;
    older.replace(QRegularExpression(QStringLiteral("-i\\d+\\.sqlite$")), QStringLiteral("-i2.sqlite"));
    ASSERT_NE(older, *current);
    ASSERT_TRUE(QFile::rename(*current, older));

    const auto again = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(again.has_value()) << error.toStdString();
    EXPECT_EQ(*again, *current);
    EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*again).fileName()});
}

TEST(AccessFileCache, DamagedCopyIsReplaced)
{
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    ASSERT_TRUE(fs::test::writeBytes(*copy, QByteArray(100, 'x')));
    const auto again = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(again.has_value()) << error.toStdString();
    EXPECT_EQ(SqliteFile(*again).rows(QStringLiteral("SELECT count(*) FROM Table1")).at(0).at(0).integer, 3);
}

TEST(AccessFileCache, InstancesStartingTogetherShareOneWholeCopy)
{
    Folders f;
    ASSERT_TRUE(f.put("jet4-types.mdb"));
    constexpr int kInstances = 4;
    pid_t children[kInstances];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QString error;
            const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
            ::_exit(copy && fs::db::detectCatalogueFile(*copy) == fs::db::CatalogueFileKind::SQLite ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*copy).fileName()}); // no temporary file left
    EXPECT_EQ(SqliteFile(*copy).rows(QStringLiteral("SELECT count(*) FROM Table1")).at(0).at(0).integer, 2);
}

TEST(AccessFileCache, DefaultFolderIsBelowTheCacheLocation)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = fs::db::accessCacheFolder();
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(accessFixture("jet4-no-password.mdb"), QString(), &error);
    EXPECT_TRUE(copy.has_value()) << error.toStdString();
    if (copy) {
        EXPECT_TRUE(copy->startsWith(folder + QLatin1Char('/')));
        QFile::remove(*copy);
    }
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace

TEST(AccessFileCache, TheImportRunsInTheReaderProgram)
{
    // libmdb reads the file in the reader program only: without it, nothing is imported and the
    // message names the reader that could not be started; with it at its place again, the copy
    // is made.
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    const QString reader = fs::readerProgramPath();
    fs::detail::useReaderProgram(QStringLiteral("/nonexistent/folder/KFXReader"));
    QString error;
    const auto none = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    fs::detail::useReaderProgram(reader);
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(error.contains(QLatin1String("cannot start the reader"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/folder/KFXReader"))) << error.toStdString();
    EXPECT_TRUE(f.cacheFiles().isEmpty()) << f.cacheFiles().join(QLatin1Char(' ')).toStdString();

    const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    EXPECT_EQ(f.cacheFiles(), QStringList{QFileInfo(*copy).fileName()});
}

TEST(AccessFileCache, ACopyThatSqliteFindsDamagedIsRefusedAndNotKept)
{
    // An import job taken over by its file could leave any file behind: the test reader's import
    // reports success over a copy with a page overwritten.
    Folders f;
    ASSERT_TRUE(f.put("jet4-no-password.mdb"));
    const QString reader = fs::readerProgramPath();
    fs::detail::useReaderProgram(QFileInfo(reader).absolutePath() + QStringLiteral("/test_reader"));
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(f.source(), QString(), f.cache(), &error);
    fs::detail::useReaderProgram(reader);
    EXPECT_FALSE(copy.has_value());
    EXPECT_TRUE(error.contains(QLatin1String("its SQLite copy is refused: it is damaged"))) << error.toStdString();
    EXPECT_TRUE(f.cacheFiles().isEmpty()) << f.cacheFiles().join(QLatin1Char(' ')).toStdString();
}
