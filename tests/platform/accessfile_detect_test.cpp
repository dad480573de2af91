// Catalogue file kinds by header, and the database password of Jet files as Access checks it.
#include "accessfile_support.h"

#include "platform/db/AccessFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using fs::db::CatalogueFileKind;
using fs::test::accessFixture;

TEST(AccessFileDetect, KindsOfFixturesAndOtherFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sqlite = dir.filePath(QStringLiteral("catalogue.sqlite"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(sqlite).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    const QString shortJet = dir.filePath(QStringLiteral("short.mdb"));
    ASSERT_TRUE(fs::test::writeBytes(empty, {}));
    ASSERT_TRUE(fs::test::writeBytes(text, QByteArray("Standard Jet DB, but only as text\n")));
    ASSERT_TRUE(fs::test::writeBytes(shortJet, fs::test::fileBytes(accessFixture("jet4-types.mdb")).left(100)));
    // The same Jet 4 file with the ACE signature and version 2: its page 2 is a readable table
    // definition, as in an unencrypted ACE file.
    QByteArray ace = fs::test::fileBytes(accessFixture("jet4-no-password.mdb"));
    ace.replace(4, 16, "Standard ACE DB\0", 16);
    ace[0x14] = 2;
    const QString aceUnencrypted = dir.filePath(QStringLiteral("plain.accdb"));
    ASSERT_TRUE(fs::test::writeBytes(aceUnencrypted, ace));
    // Jet version byte 0 is Jet 3.
    QByteArray jet3 = fs::test::fileBytes(accessFixture("jet4-no-password.mdb")).left(4096);
    jet3[0x14] = 0;
    const QString jet3Header = dir.filePath(QStringLiteral("jet3.mdb"));
    ASSERT_TRUE(fs::test::writeBytes(jet3Header, jet3));

    const struct {
        QString path;
        CatalogueFileKind kind;
    } cases[] = {
        {accessFixture("jet4-types.mdb"), CatalogueFileKind::Jet4},
        {accessFixture("jet4-with-password.mdb"), CatalogueFileKind::Jet4},
        {accessFixture("ace-encrypted.accdb"), CatalogueFileKind::AceEncrypted},
        {aceUnencrypted, CatalogueFileKind::AceUnencrypted},
        {jet3Header, CatalogueFileKind::Jet3},
        {sqlite, CatalogueFileKind::SQLite},
        {dir.filePath(QStringLiteral("absent.mdb")), CatalogueFileKind::Missing},
        {empty, CatalogueFileKind::Unknown},
        {text, CatalogueFileKind::Unknown},
        {shortJet, CatalogueFileKind::Jet4}, // header signature present; reading it fails later
        {dir.path(), CatalogueFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs::db::detectCatalogueFile(c.path), c.kind) << c.path.toStdString();

    // An unencrypted ACE file has no database password (Access 2007 and later encrypt a file
    // that gets one) and is imported like a Jet 4 file.
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(aceUnencrypted, QStringLiteral("any"), dir.filePath(QStringLiteral("cache")), &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    EXPECT_EQ(fs::test::SqliteFile(*copy).tables(), QStringList{QStringLiteral("Table1")});
}

TEST(AccessFileDetect, StoredPasswordsOfFixtures)
{
    QString error;
    EXPECT_EQ(fs::db::storedJetPassword(accessFixture("jet4-with-password.mdb"), &error), QStringLiteral("password"))
        << error.toStdString();
    for (const char* f : {"jet4-no-password.mdb", "jet4-types.mdb", "jet4-numeric.mdb"})
        EXPECT_EQ(fs::db::storedJetPassword(accessFixture(f), &error), QString()) << f;
    EXPECT_FALSE(fs::db::storedJetPassword(accessFixture("ace-encrypted.accdb"), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("ace-encrypted.accdb"))) << error.toStdString();
}

TEST(AccessFileDetect, StoredPasswordOfJet3Header)
{
    // Jet 3 keeps the password as 8-bit text (code page 1252) under the fixed header mask only.
    // The mask bytes at 0x42 as older mdbtools releases listed them for Jet 3.
    const unsigned char mask[] = {0x86, 0xfb, 0xec, 0x37, 0x5d, 0x44, 0x9c, 0xfa, 0xc6, 0x5e, 0x28, 0xe6, 0x13, 0xb6};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QByteArray stored; // cp1252
        QString expected;
    } cases[] = {
        {QByteArray("Geheim"), QStringLiteral("Geheim")},
        {QByteArray("Pa\x80-13"), QStringLiteral("Pa€-13")}, // 0x80 is the euro sign
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        QByteArray header = fs::test::fileBytes(accessFixture("jet4-no-password.mdb")).left(2048);
        header[0x14] = 0;
        for (int i = 0; i < 14; ++i)
            header[0x42 + i] = char((i < c.stored.size() ? quint8(c.stored[i]) : 0) ^ mask[i]);
        const QString path = dir.filePath(QStringLiteral("jet3.mdb"));
        ASSERT_TRUE(fs::test::writeBytes(path, header));
        QString error;
        EXPECT_EQ(fs::db::storedJetPassword(path, &error), c.expected) << error.toStdString();
    }
}

/// Opening through the cache: the password decides before anything is imported.
TEST(AccessFileDetect, PasswordIsCheckedAsAccessChecksIt)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QString locked = accessFixture("jet4-with-password.mdb");
    const QString open = accessFixture("jet4-no-password.mdb");
    const QString wrongMessage = QStringLiteral("Access file \"%1\": the password is not correct").arg(locked);
    const struct {
        QString file;
        QString password;
        bool opens;
    } cases[] = {
        {locked, QStringLiteral("password"), true},
        {locked, QStringLiteral("Password"), false}, // passwords are case-sensitive
        {locked, QStringLiteral("Geheim-42"), false},
        {locked, QString(), false},
        {locked, QStringLiteral("password "), false},
        {open, QString(), true},
        {open, QStringLiteral("anything"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " / " + c.password.toStdString());
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(c.file, c.password, cache.path(), &error);
        EXPECT_EQ(copy.has_value(), c.opens) << error.toStdString();
        if (!c.opens) {
            // The message names the file and says what is wrong, and nothing else: neither the
            // password given nor the one stored.
            EXPECT_EQ(error, wrongMessage);
        }
    }
    // A refused password imports nothing.
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 2u);
}

TEST(AccessFileDetect, FilesThatAreNotReadableJetGiveClearErrors)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const QString sqlite = cache.filePath(QStringLiteral("x.sqlite"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(sqlite).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString shortJet = cache.filePath(QStringLiteral("short.mdb"));
    ASSERT_TRUE(fs::test::writeBytes(shortJet, fs::test::fileBytes(accessFixture("jet4-types.mdb")).left(100)));
    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {accessFixture("ace-encrypted.accdb"), "encrypted"},
        {accessFixture("no-such-file.mdb"), "does not exist"},
        {sqlite, "SQLite database, not an Access file"},
        {shortJet, "header page cannot be read"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(fs::db::sqliteCopyOfAccessFile(c.file, QStringLiteral("password"), cache.path(), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Access file \"%1\": ").arg(c.file))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("password\""))) << error.toStdString();
    }
}

} // namespace
