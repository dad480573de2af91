// Broken catalogues read through the connection holder and its queries, the way the loaders read
// them: a missing table, a missing column, NULL in every column but the key, a truncated file, a
// file of another kind, and Access files with a wrong password or cut short. Each gives a clear error that names what is missing or broken, or the
// reader's default; nothing crashes, and the catalogue file is never changed by reading it.
#include "base/WKADOCom.h"
#include "base/WKADOQuery.h"
#include "platform/db/AccessFile.h"
#include "platform/db/DbError.h"
#include "samplegen/CatalogueSchema.h"
#include "samplegen/SampleGen.h"
#include "support/DamagedFile.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// The message of the fs::db::Error that fn throws; empty (and a test failure) when it throws none.
template<typename Fn>
QString errorOf(Fn fn)
{
    try {
        fn();
    } catch (const fs::db::Error& e) {
        return e.message();
    }
    ADD_FAILURE() << "no fs::db::Error thrown";
    return {};
}

class BrokenCatalogue : public ::testing::Test {
protected:
    /// The small sample catalogue, generated once for all tests of this file.
    static void SetUpTestSuite()
    {
        sample_ = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({sample_->path(), 0, 1}, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete sample_;
        sample_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path() + u8("/");
        path_ = folder_ + u8("KFX.mdb");
        ASSERT_TRUE(QFile::copy(sample_->path() + u8("/Source/KFX.mdb"), path_));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        com_.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
        com_.setMode(dbmRead);
        com_.setSource(folder_);
        com_.setCatalog(u8("KFX.mdb"));
    }

    /// Changes the catalogue file with plain SQL before the holder opens it.
    void alter(std::initializer_list<std::string> statements) const { fs::test::makeSqliteFile(path_, statements); }

    static QTemporaryDir* sample_;
    QTemporaryDir dir_;
    QString folder_;
    QString path_;
    TWKADOCom com_;
};

QTemporaryDir* BrokenCatalogue::sample_ = nullptr;

TEST_F(BrokenCatalogue, MissingTableIsNamedAndTheConnectionStaysUsable)
{
    alter({"DROP TABLE Nenndaten"});
    const QByteArray before = fileHash(path_);
    EXPECT_FALSE(com_.TableExists(u8("Nenndaten")));
    EXPECT_FALSE(com_.FieldExists(u8("Nenndaten"), u8("Kennung")));
    EXPECT_TRUE(com_.TableExists(u8("Typdaten")));

    TWKADOQuery* q = com_.NewQuery();
    q->setSql(u8("SELECT * FROM Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung"));
    const QString message = errorOf([&] { q->Open(); });
    EXPECT_TRUE(message.contains(u8("no such table: Nenndaten"))) << message.toStdString();
    EXPECT_FALSE(q->isOpen());
    EXPECT_EQ(q->AsString(u8("NennSpg1"), u8("def")), u8("def"));

    // The holder reconnected and the next query of the same loader reads on.
    TWKADOQuery* next = com_.NewQuery();
    next->setSql(u8("SELECT vtyp FROM Typdaten ORDER BY vtyp"));
    next->Open();
    ASSERT_TRUE(next->isOpen());
    EXPECT_FALSE(next->eof());
    EXPECT_FALSE(next->AsString(u8("vtyp"), QString()).isEmpty());

    // A query without holder swallows the failure and reads defaults.
    TWKADOQuery lone;
    lone.setConnection(com_.ADOConnection());
    lone.setSql(u8("SELECT * FROM Nenndaten"));
    EXPECT_NO_THROW(lone.Open());
    EXPECT_EQ(lone.AsDouble(u8("NennStrom1"), -1.0), -1.0);
    EXPECT_EQ(fileHash(path_), before);
}

TEST_F(BrokenCatalogue, MissingColumnGivesTheDefaultOrANamedError)
{
    alter({"ALTER TABLE Typdaten DROP COLUMN maxAirflow", "ALTER TABLE Typdaten DROP COLUMN Riementrieb"});
    EXPECT_FALSE(com_.FieldExists(u8("Typdaten"), u8("maxAirflow")));
    EXPECT_TRUE(com_.FieldExists(u8("Typdaten"), u8("maxPressure")));

    // "SELECT *" reads on: the missing columns give the caller's default in every row.
    TWKADOQuery* q = com_.NewQuery();
    q->setSql(u8("SELECT * FROM Typdaten"));
    q->Open();
    ASSERT_TRUE(q->isOpen());
    int rows = 0;
    for (; !q->eof(); q->next(), ++rows) {
        EXPECT_FALSE(q->FieldExists(u8("maxAirflow")));
        EXPECT_EQ(q->AsDouble(u8("maxAirflow"), -1.0), -1.0);
        EXPECT_EQ(q->AsBoolean(u8("Riementrieb"), true), true);
        EXPECT_EQ(q->AsBoolean(u8("Riementrieb"), false), false);
        EXPECT_TRUE(q->EmptyField(u8("maxAirflow")));
        EXPECT_FALSE(q->AsString(u8("vtyp"), QString()).isEmpty());
    }
    EXPECT_EQ(rows, fs::samplegen::smallFanTypeCount());

    // A statement that names the column fails with the column's name.
    TWKADOQuery* named = com_.NewQuery();
    named->setSql(u8("SELECT vtyp, maxAirflow FROM Typdaten"));
    const QString message = errorOf([&] { named->Open(); });
    EXPECT_TRUE(message.contains(u8("no such column: maxAirflow"))) << message.toStdString();
}

// Every column of every catalogue table but the first (the key) set to NULL: each typed reader gives
// the caller's default, whichever default that is, and never a 0 or an empty text of its own.
TEST_F(BrokenCatalogue, NullInEveryColumnButTheKeyGivesTheDefaults)
{
    using fs::samplegen::ColType;
    std::string nulls;
    for (const auto* table : fs::samplegen::schema::catalogueTables()) {
        std::string set;
        for (std::size_t i = 1; i < table->columns.size(); ++i)
            set += std::string(set.empty() ? "" : ", ") + "[" + table->columns[i].name + "] = NULL";
        if (!set.empty())
            nulls += std::string("UPDATE [") + table->name + "] SET " + set + ";";
    }
    alter({nulls});

    int checkedRows = 0;
    for (const auto* table : fs::samplegen::schema::catalogueTables()) {
        TWKADOQuery* q = com_.NewQuery();
        q->setSql(u8("SELECT * FROM [") + QString::fromUtf8(table->name) + u8("]"));
        q->Open();
        ASSERT_TRUE(q->isOpen()) << table->name;
        for (; !q->eof(); q->next(), ++checkedRows) {
            for (std::size_t i = 1; i < table->columns.size(); ++i) {
                const QString name = QString::fromUtf8(table->columns[i].name);
                SCOPED_TRACE(std::string(table->name) + "." + table->columns[i].name);
                EXPECT_TRUE(q->EmptyField(name));
                EXPECT_EQ(q->AsString(name, u8("def")), u8("def"));
                EXPECT_EQ(q->AsNotEmptyString(name, u8("def")), u8("def"));
                EXPECT_EQ(q->AsInteger(name, -7), -7);
                EXPECT_EQ(q->AsDouble(name, -2.5), -2.5);
                EXPECT_TRUE(std::isnan(q->AsDouble(name, std::nan(""))));
                EXPECT_EQ(q->AsBoolean(name, true), true);
                EXPECT_EQ(q->AsBoolean(name, false), false);
                EXPECT_EQ(q->AsDateTime(name, 12345.5), 12345.5);
                if (table->columns[i].type == ColType::Blob) {
                    std::unique_ptr<QImage> image;
                    q->AsPngImage(name, image);
                    EXPECT_TRUE(!image || image->isNull());
                    QByteArray stream("old");
                    q->AsMemStream(name, stream);
                    EXPECT_TRUE(stream.isEmpty());
                }
            }
        }
    }
    EXPECT_GT(checkedRows, 0);
}

struct DamageCase {
    const char* name;
    qint64 keepBytes; // the file is cut to this many bytes; kHalf: to half its size; kForeign: other text
};
using fs::test::kForeign;
using fs::test::kHalf;
using fs::test::kLastPagesMissing;

class DamagedCatalogue : public BrokenCatalogue, public ::testing::WithParamInterface<DamageCase> {};

// A file cut short (a download that broke off, a full disk) or replaced by something else: the
// holder does not open it, or every read ends in an error that names the cause; no crash, and the
// file stays as it is.
TEST_P(DamagedCatalogue, FailsWithAClearErrorAndStaysAsItIs)
{
    const DamageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(fs::test::damageFile(path_, c.keepBytes));
    const QByteArray before = fileHash(path_);

    QStringList errors;
    if (com_.StartConn2() == dcsNone) {
        // The queries of a loader then fail at their open, with the file named.
        TWKADOQuery* q = com_.NewQuery();
        q->setSql(u8("SELECT * FROM Typdaten"));
        errors << errorOf([&] { q->Open(); });
        EXPECT_TRUE(errors.last().contains(path_)) << errors.last().toStdString();
    } else {
        // The schema was readable: reading every table to its end either works or fails clearly.
        QStringList tables;
        com_.GetTables(tables, false, QString());
        tables.prepend(u8("Typdaten")); // the loaders' first table, also when the schema lost it
        for (const QString& table : tables) {
            TWKADOQuery* q = com_.NewQuery();
            q->setSql(u8("SELECT * FROM [") + table + u8("]"));
            try {
                q->Open();
                while (!q->eof()) {
                    for (int i = 0; i < q->fieldCount(); ++i)
                        (void)q->AsVariant(i);
                    q->next();
                }
            } catch (const fs::db::Error& e) {
                errors << e.message();
            }
        }
    }
    ASSERT_FALSE(errors.isEmpty()) << "a damaged catalogue read without any error";
    for (const QString& e : errors)
        EXPECT_TRUE(e.contains(u8("malformed")) || e.contains(u8("not a database")) || e.contains(u8("no such table")) ||
                    e.contains(u8("Unrecognised database file format")) || e.contains(u8("Empty database file")))
            << e.toStdString();
    EXPECT_EQ(fileHash(path_), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedCatalogue,
    ::testing::Values(DamageCase{"cut_in_the_header", 50}, DamageCase{"cut_after_the_first_page", 4096},
        DamageCase{"cut_in_half", kHalf},
        DamageCase{"last_pages_missing", kLastPagesMissing}, DamageCase{"empty", 0}, DamageCase{"foreign_text", kForeign}),
    [](const auto& info) { return std::string(info.param.name); });

// Access catalogues through the holder: a wrong password and a file cut short. Both fail at the
// open with a message that names the file and the cause, never the password, and leave no copy in
// the cache folder.
TEST(BrokenAccessCatalogue, WrongPasswordAndTruncatedFileFailClearlyWithoutACopy)
{
    const QString fixtures = QString::fromUtf8(FS_FIXTURES_DIR) + u8("/access/");
    if (!QFileInfo::exists(fixtures + u8("jet4-with-password.mdb")))
        GTEST_SKIP() << "no Access fixtures in " << FS_FIXTURES_DIR;
    QStandardPaths::setTestModeEnabled(true); // the copies go to the test cache folder
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u8("/");
    const QString cacheFolder = fs::db::accessCacheFolder();
    const auto cacheFiles = [&] { return QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden); };

    struct Case {
        const char* name;
        const char* fixture;
        qint64 keepBytes; // -1: the whole file
        const char* password;
        const char* says;
    };
    const Case cases[] = {
        {"wrong_password", "jet4-with-password.mdb", -1, "not-the-password", "the password is not correct"},
        {"no_password", "jet4-with-password.mdb", -1, "", "the password is not correct"},
        {"truncated", "jet4-no-password.mdb", 3 * 4096, "", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + QString::fromUtf8(c.name) + u8(".mdb");
        QByteArray bytes;
        {
            QFile in(fixtures + QString::fromUtf8(c.fixture));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            bytes = in.readAll();
        }
        if (c.keepBytes >= 0)
            bytes.truncate(c.keepBytes);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QStringList before = cacheFiles();

        TWKADOCom com;
        com.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
        com.setMode(dbmRead);
        com.setSource(folder);
        com.setCatalog(QString::fromUtf8(c.name) + u8(".mdb"));
        com.setPassword(QString::fromUtf8(c.password));
        EXPECT_EQ(com.StartConn2(), dcsNone);
        EXPECT_FALSE(com.TableExists(u8("Table1")));
        TWKADOQuery* q = com.NewQuery();
        q->setSql(u8("SELECT * FROM Table1"));
        const QString message = errorOf([&] { q->Open(); });
        EXPECT_TRUE(message.startsWith(u8("Access file \"") + file + u8("\": "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        if (*c.password) {
            EXPECT_FALSE(message.contains(QString::fromUtf8(c.password)));
        }
        EXPECT_EQ(q->AsInteger(u8("ID"), -1), -1);
        EXPECT_EQ(cacheFiles(), before);
    }
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
