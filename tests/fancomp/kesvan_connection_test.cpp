// The fan component's own catalogue connection on the generated sample catalogue.
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "sample_catalogue.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

/// The size of the file map the engine reads the component's catalogue through; 0: none.
qint64 mappedSize(TKesvan& k)
{
    sqlite3_stmt* st = nullptr;
    qint64 size = -1;
    if (sqlite3_prepare_v2(k.MyConnection()->handle(), "PRAGMA mmap_size", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int64(st, 0);
    // Finalizing a null statement is a no-op in SQLite, so this line runs on every path, including
    // a failed prepare.
    sqlite3_finalize(st);
    return size;
}

// Only stores the settings and opens nothing; read mode and the sample's password are what
// StartKesvanConn and the readers later need to open the catalogue under source.
void connect(TKesvan& k, const QString& source)
{
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(source);
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetDBPW(sampletest::samplePassword());
}

TEST(KesvanConnection, SettingsReachTheHolder)
{
    TKesvan k;
    connect(k, QStringLiteral("/data/"));
    k.SetDBUser(QStringLiteral("reader"));
    // Each connection setter is expected to reach the connection holder, which the getters read
    // back.
    EXPECT_EQ(k.MyADOCom()->Source(), QStringLiteral("/data/"));
    EXPECT_EQ(k.MyADOCom()->Catalog(), QStringLiteral("KFX.mdb"));
    EXPECT_EQ(k.MyADOCom()->UserName(), QStringLiteral("reader"));
    EXPECT_EQ(k.MyADOCom()->Password(), k.DBPW());
    EXPECT_EQ(k.Provider(), QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    EXPECT_EQ(k.DBMode(), dbmRead);
    EXPECT_NE(k.TempQuery(), nullptr);
    // The article query and the temporary query must be two distinct objects.
    EXPECT_NE(k.ArtQuery, k.TempQuery());
}

TEST(KesvanConnection, StartOpensTheArticleQuery)
{
    TKesvan k;
    connect(k, sampletest::smallSample().source());
    // Starting both connects the holder and opens the article query, so the connection and cursor
    // checks below depend on it succeeding.
    ASSERT_TRUE(k.StartKesvanConn());
    EXPECT_TRUE(k.MyADOCom()->Connected());
    ASSERT_TRUE(k.ArtQuery->isOpen());
    ASSERT_FALSE(k.ArtQuery->eof());
    // On the first row in article-number order.
    const auto first = sampletest::rows(sampletest::smallSample(),
        "SELECT Artikelnummer FROM Artikel ORDER By Artikelnummer", { QStringLiteral("Artikelnummer") });
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(k.ArtQuery->AsString(QStringLiteral("Artikelnummer"), QString()), first.front()[0]);
    EXPECT_EQ(k.ArtQuery->recordCount(), int(first.size()));

    // Stopping closes the article query as well as the connection.
    k.StopKesvanConn();
    EXPECT_FALSE(k.ArtQuery->isOpen());
    EXPECT_FALSE(k.MyADOCom()->Connected());
}

TEST(KesvanConnection, MissingCatalogueGivesFalse)
{
    TKesvan k;
    // A directory that does not exist makes the start fail with false, not an exception.
    connect(k, sampletest::smallSample().dir.path() + QStringLiteral("/nowhere/"));
    EXPECT_FALSE(k.StartKesvanConn());
    EXPECT_FALSE(k.ArtQuery->isOpen());
    // The outputs start non-empty so the checks prove that the call overwrites them with empty
    // strings on failure.
    QString version = QStringLiteral("x"), date = QStringLiteral("y");
    k.GetDBVersionInfo(version, date);
    EXPECT_TRUE(version.isEmpty());
    EXPECT_TRUE(date.isEmpty());
}

TEST(KesvanConnection, DataVersionLeavesTheConnectionAsFound)
{
    TKesvan k;
    connect(k, sampletest::smallSample().source());
    QString version, date;
    k.GetDBVersionInfo(version, date);
    EXPECT_EQ(version, QStringLiteral("2024.2")) << "the row with the highest OrderPos";
    EXPECT_TRUE(date.contains(QStringLiteral("2024"))) << date.toStdString();
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "opened for the call, closed again";

    // Second pass: with a connection already open, the reader must neither close it nor the
    // article query.
    ASSERT_TRUE(k.StartKesvanConn());
    k.GetDBVersionInfo(version, date);
    EXPECT_EQ(version, QStringLiteral("2024.2"));
    EXPECT_TRUE(k.MyADOCom()->Connected()) << "an open connection stays open";
    EXPECT_TRUE(k.ArtQuery->isOpen());
    k.StopKesvanConn();
}

struct FailingReadCase {
    const char* name;
    const char* dropped; // the table the reader's statement needs
    // The reader under test, called on a component whose settings are set but whose connection may
    // be closed or open.
    std::function<void(TKesvan&)> read;
};

class KesvanReaderThatFails : public ::testing::TestWithParam<FailingReadCase> { };

// A reader whose statement the engine refuses (its table is gone) passes the error on and leaves
// the connection as it found it: one it opened is closed again, one found open stays open.
TEST_P(KesvanReaderThatFails, LeavesTheConnectionAsFound)
{
    const FailingReadCase& c = GetParam();
    // Tables are dropped in a private copy so the shared sample other tests read stays whole.
    auto copy = sampletest::copyOfSmallSample();
    const std::string drop = std::string("DROP TABLE ") + c.dropped;
    sampletest::execute(*copy, { drop.c_str() });
    TKesvan k;
    connect(k, copy->source());

    // First pass with the connection closed: the reader opens it, the engine error reaches the
    // caller, and the connection is closed again.
    EXPECT_THROW(c.read(k), fs::db::Error);
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "found closed, closed again";

    ASSERT_TRUE(k.StartKesvanConn());
    EXPECT_THROW(c.read(k), fs::db::Error);
    EXPECT_TRUE(k.MyADOCom()->Connected()) << "found open, still open";
    // After a failed read the temporary query is not left open.
    EXPECT_FALSE(k.TempQuery()->isOpen());
    k.StopKesvanConn();
}

INSTANTIATE_TEST_SUITE_P(Readers, KesvanReaderThatFails,
    ::testing::Values(FailingReadCase { "data_version", "Version",
                          [](TKesvan& k) {
                              QString version, date;
                              k.GetDBVersionInfo(version, date);
                          } },
        FailingReadCase { "erp_values", "ErP_Values", [](TKesvan& k) { k.ReadErPValues(1); } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KesvanConnection, AConnectionKeptBetweenLoadsReadsThroughAFileMap)
{
    const QString vtyp = QStringLiteral("RKE 250-1EC"), freq = QStringLiteral("50/60Hz");
    TKesvan k;
    connect(k, sampletest::smallSample().source());
    ASSERT_TRUE(k.StartKesvanConn());
    // A freshly opened connection reads without a file map until the first load.
    EXPECT_EQ(mappedSize(k), 0) << "opened, nothing loaded yet";
    k.LoadData(vtyp, freq, 0);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_GT(mappedSize(k), 0);
    // Opened again, it reads through the engine's cache until it loads again.
    k.StopKesvanConn();
    ASSERT_TRUE(k.StartKesvanConn());
    EXPECT_EQ(mappedSize(k), 0);
    k.LoadData(vtyp, freq, 0);
    EXPECT_GT(mappedSize(k), 0);
    k.StopKesvanConn();

    // A component of a selection search's thread leaves the map to the search.
    TKesvan check;
    connect(check, sampletest::smallSample().source());
    // In check-only mode a load leaves the map size at 0.
    check.SetCheckOnly(true);
    ASSERT_TRUE(check.StartKesvanConn());
    check.LoadData(vtyp, freq, 0);
    ASSERT_TRUE(check.DataLoaded());
    EXPECT_EQ(mappedSize(check), 0);
    check.StopKesvanConn();
}

} // namespace
