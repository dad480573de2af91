// The generated sample data set read the way the program reads it: through the connection holder
// with the provider and catalogue password of its "DBConn.cfg", Access-dialect SQL and the typed
// readers.
#include "base/WKADOCom.h"
#include "base/WKADOQuery.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Generates the sample data once for the whole suite into a temporary folder shared by all tests.
class SampleDataHolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        QString error;
        // On failure the generator's error text is printed with the assertion.
        ASSERT_TRUE(fs::samplegen::generateSampleData({dir_->path(), 0, 7}, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the temporary directory removes the generated files with it.
        delete dir_;
        dir_ = nullptr;
    }

    /// A holder configured as the program configures it from "DBConn.cfg".
    static std::unique_ptr<TWKADOCom> holder(const QString& catalog)
    {
        // Provider and catalogue password come from the INI keys Connection/Provider and
        // Connection/CatalogPassword; a missing key gives an empty string.
        QSettings cfg(dir_->filePath(QStringLiteral("DBConn.cfg")), QSettings::IniFormat);
        auto com = std::make_unique<TWKADOCom>();
        com->setProvider(cfg.value(QStringLiteral("Connection/Provider")).toString());
        com->setSource(dir_->filePath(QStringLiteral("Source")) + QLatin1Char('/'));
        com->setCatalog(catalog);
        // Read mode; the first test checks that the connection it opens is read-only.
        com->setMode(dbmRead);
        com->setPassword(cfg.value(QStringLiteral("Connection/CatalogPassword")).toString());
        return com;
    }

    static QTemporaryDir* dir_;
};

QTemporaryDir* SampleDataHolder::dir_ = nullptr;

TEST_F(SampleDataHolder, EveryDatabaseOpensWithItsTables)
{
    struct Db {
        const char* file;
        std::vector<const char*> tables;
    };
    const std::vector<Db> dbs = {
        {"KFX.mdb", {"Typdaten", "Nenndaten", "Kategorien", "Kennlinien", "KennlinienPkte", "Schalldaten",
                     "Def_Bereiche", "Varianten", "MOTOR", "Zubehoer", "Artikel", "Version", "Translations"}},
        {"LangStr.mdb", {"Translations"}},
        {"TxtSDesc.mdb", {"TexteKB"}},
        {"TxtTender.mdb", {"TexteA"}},
        {"TxtBS.mdb", {"TextBausteine"}},
    };
    for (const Db& db : dbs) {
        SCOPED_TRACE(db.file);
        auto com = holder(QString::fromLatin1(db.file));
        // dcsNew shows that the holder opened a new connection; the same state is handed back to
        // StopConn.
        const TDBConnState cs = com->StartConn2();
        ASSERT_EQ(cs, dcsNew);
        EXPECT_TRUE(com->ADOConnection()->isReadOnly());
        for (const char* t : db.tables)
            EXPECT_TRUE(com->TableExists(QString::fromLatin1(t).toLower())) << t;
        com->StopConn(cs);
        // Stopping with the state from StartConn2 must leave the holder disconnected.
        EXPECT_FALSE(com->Connected());
    }
}

TEST_F(SampleDataHolder, CurvesReadThroughJoinWithTypedReaders)
{
    auto com = holder(QStringLiteral("KFX.mdb"));
    const TDBConnState cs = com->StartConn2();
    ASSERT_EQ(cs, dcsNew);
    // Queries come from NewQuery and are handed back with KillQuery before the connection is
    // stopped.
    TWKADOQuery* q = com->NewQuery();
    // The loaders' join form: repeated names come back as "Table.Field".
    q->setSql(QStringLiteral("SELECT Kennlinien.*, KennlinienPkte.* FROM Kennlinien INNER JOIN KennlinienPkte "
                             "ON (Kennlinien.Kennung = KennlinienPkte.Kennung) AND (Kennlinien.ID = KennlinienPkte.ID) "
                             "ORDER BY Kennlinien.Kennung, Kennlinien.ID, Pos"));
    q->Open();
    ASSERT_GT(q->recordCount(), 0);
    // Kennung exists in both tables, so both qualified names must be present.
    EXPECT_GE(q->fieldIndex(QStringLiteral("Kennlinien.Kennung")), 0);
    EXPECT_GE(q->fieldIndex(QStringLiteral("KennlinienPkte.Kennung")), 0);
    int rows = 0;
    for (q->first(); !q->eof(); q->next()) {
        // The -1 defaults fail the checks below, so a missing or unreadable value cannot pass.
        const double flow = q->AsDouble(QStringLiteral("Volumenstrom"), -1);
        const double pressure = q->AsDouble(QStringLiteral("Stat_Druck"), -1);
        const double power = q->AsDouble(QStringLiteral("P_Ges"), -1);
        ASSERT_GE(flow, 0.0);
        ASSERT_GE(pressure, 0.0);
        ASSERT_GT(power, 0.0);
        ++rows;
    }
    // Walking from first to eof must visit exactly recordCount rows.
    EXPECT_EQ(rows, q->recordCount());
    com->KillQuery(q);
    com->StopConn(cs);
}

TEST_F(SampleDataHolder, VersionRowIsTheHighestOrderPos)
{
    auto com = holder(QStringLiteral("KFX.mdb"));
    QString version, date;
    com->setTable(QStringLiteral("Version"));
    // Called on the table set just above, before this test starts any connection of its own.
    com->GetInfo(version, date, QStringLiteral("Version"), QStringLiteral("Datum"));
    EXPECT_FALSE(date.isEmpty());

    // The expected row found by walking every row of the table.
    const TDBConnState cs = com->StartConn2();
    TWKADOQuery* q = com->NewQuery();
    q->setSql(QStringLiteral("SELECT * FROM Version"));
    q->Open();
    // Starting at -1, any row with OrderPos 0 or higher wins; the strict comparison keeps the
    // first of equal rows, e.g. OrderPos 1, 3, 3 picks the first row with 3.
    int best = -1;
    QString expected;
    for (q->first(); !q->eof(); q->next()) {
        const int pos = q->AsInteger(QStringLiteral("OrderPos"), -1);
        if (pos > best) {
            best = pos;
            expected = q->AsString(QStringLiteral("Version"), QString());
        }
    }
    com->KillQuery(q);
    com->StopConn(cs);
    // Guards against a table that has no row with a readable OrderPos.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(version, expected);
}

} // namespace
