// A catalogue opened read-only from a folder the program cannot write opens whatever its journal
// mode: SQLite needs to create the shared-memory and WAL files beside a catalogue in WAL mode,
// so such a file is opened as immutable there.
//
// Folder rights: the tests run as root, for whom a folder without write rights is writable all
// the same. The real case runs in a child process with the rights of an ordinary user (see
// support/ForkedChild.h); the seam fs::db::detail::setFolderWritableCheck lets the other test
// take the read-only branch in this process.
#include "platform/db/CatalogueFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int kFans = 3;

/// A catalogue with table Fans of kFans rows in the given journal mode ("DELETE" or "WAL"),
/// closed again (the last connection to a WAL database removes its WAL and shared-memory files).
bool makeCatalogue(const QString& path, const char* journalMode)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::string sql = std::string("PRAGMA journal_mode=") + journalMode
        + "; CREATE TABLE Fans (Name TEXT); INSERT INTO Fans VALUES ('RKN 400'), ('RKA 200'), "
          "('RKE 400');";
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

/// The number of fans read through a read-only connection, or the error text.
std::string countFans(const QString& path)
{
    try {
        fs::db::Connection c;
        c.setConnectionString(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=%1;Mode=Read").arg(path));
        c.open();
        if (!c.isReadOnly())
            return "opened for writing";
        sqlite3_stmt* st = c.prepareNative("SELECT count(*) FROM Fans");
        const int rc = sqlite3_step(st);
        const std::string n = rc == SQLITE_ROW ? std::to_string(sqlite3_column_int(st, 0)) : "step failed";
        sqlite3_finalize(st);
        return n;
    } catch (const fs::db::Error& e) {
        return "error " + e.message().toStdString();
    }
}

bool writable(const QString&)
{
    return true;
}

bool notWritable(const QString&)
{
    return false;
}

/// Restores the real check at the end of a test.
struct CheckReplaced {
    explicit CheckReplaced(fs::db::detail::FolderWritableCheck check)
        : before(fs::db::detail::setFolderWritableCheck(check))
    {
    }
    ~CheckReplaced() { fs::db::detail::setFolderWritableCheck(before); }
    fs::db::detail::FolderWritableCheck before;
};

TEST(DbReadOnlyFolder, CatalogueInAFolderWithoutWriteRightsOpensInEitherJournalMode)
{
    for (const char* mode : { "DELETE", "WAL" }) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("catalogues"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/KFX.mdb");
        ASSERT_TRUE(makeCatalogue(path, mode));
        // An ordinary user reaches the file and may read, not write, the folder and the file.
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        const fs::test::ChildOutcome outcome = fs::test::runInChild({ -1, true }, [path] {
            // As the program opened it before: the plain read-only open, taken as if the folder
            // were writable. It fails for WAL; that it does shows the rights are in force here.
            std::string before;
            {
                const CheckReplaced asBefore(&writable);
                before = countFans(path);
            }
            return "before: " + before + "; now: " + countFans(path);
        });
        QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
        ASSERT_TRUE(outcome.result) << outcome.failure;
        const std::string& result = *outcome.result;
        const std::size_t now = result.find("; now: ");
        ASSERT_NE(now, std::string::npos) << result;
        const std::string before = result.substr(0, now);
        if (std::string(mode) == "WAL") // SQLite's reason depends on what it tried to create first
            EXPECT_EQ(before.rfind("before: error Cannot open database " + path.toStdString() + ": ", 0), 0u) << result;
        else
            EXPECT_EQ(before, "before: " + std::to_string(kFans));
        EXPECT_EQ(result.substr(now), "; now: " + std::to_string(kFans)) << result;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("KFX.mdb") });
    }
}

TEST(DbReadOnlyFolder, ImmutableOpenLeavesNothingBesideTheCatalogue)
{
    // Through the seam, in this process: a WAL catalogue read through the immutable open gets no
    // shared-memory or WAL file beside it (the plain open creates both), reads like any other,
    // and an open for writing is not affected.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KFX #1?.mdb")); // URI characters in the name
    ASSERT_TRUE(makeCatalogue(path, "WAL"));
    const CheckReplaced folderNotWritable(&notWritable);
    EXPECT_EQ(countFans(path), std::to_string(kFans));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("KFX #1?.mdb") });

    const fs::db::SqliteOpenTarget forWriting = fs::db::sqliteOpenTarget(path, false);
    EXPECT_EQ(forWriting.name, QFile::encodeName(path));
    EXPECT_EQ(forWriting.flags & (SQLITE_OPEN_URI | SQLITE_OPEN_READONLY), 0);
    EXPECT_NE(forWriting.flags & SQLITE_OPEN_READWRITE, 0);
}

} // namespace
