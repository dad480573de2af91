// The scope guards of a connection holder (connection, queries) and of the mouse-input block: what
// each leaves behind on a normal end, an early end by an engine error, and inside another scope.
#include "base/WKADOScopes.h"
#include "base/WKInputBlock.h"
#include "platform/db/DbError.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class WKADOScopesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/");
        fs::test::makeSmallCatalogue(folder + QStringLiteral("KFX.mdb"));
        configure(com, "KFX.mdb");
    }
    void configure(TWKADOCom& c, const char* catalog) const
    {
        c.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
        c.setSource(folder);
        c.setCatalog(QString::fromUtf8(catalog));
    }
    QTemporaryDir dir;
    QString folder;
    TWKADOCom com;
};

struct ConnCase {
    const char* name;
    bool foundOpen;
    TWKConnScope::TEnd end;
    TDBConnState expectedState;
    bool openAfter;
};

class WKConnScopeEnds : public WKADOScopesTest, public ::testing::WithParamInterface<ConnCase> { };

TEST_P(WKConnScopeEnds, LeavesTheConnectionAsTheEndAsks)
{
    const ConnCase& c = GetParam();
    if (c.foundOpen) {
        ASSERT_TRUE(com.StartConn());
    }
    {
        const TWKConnScope scope(com, c.end);
        EXPECT_EQ(scope.State(), c.expectedState);
        EXPECT_TRUE(scope.IsOpen());
        EXPECT_TRUE(com.Connected());
    }
    EXPECT_EQ(com.Connected(), c.openAfter);
}

INSTANTIATE_TEST_SUITE_P(Ends, WKConnScopeEnds,
    ::testing::Values(ConnCase { "closed_found_is_closed_again", false, TWKConnScope::RestoreFound, dcsNew, false },
        ConnCase { "open_found_stays_open", true, TWKConnScope::RestoreFound, dcsExists, true },
        ConnCase { "close_at_end_closes_an_open_one", true, TWKConnScope::CloseAtEnd, dcsExists, false },
        ConnCase { "close_at_end_closes_its_own", false, TWKConnScope::CloseAtEnd, dcsNew, false },
        ConnCase { "leave_open_keeps_its_own_open", false, TWKConnScope::LeaveOpen, dcsNew, true },
        ConnCase { "leave_open_keeps_an_open_one_open", true, TWKConnScope::LeaveOpen, dcsExists, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WKADOScopesTest, ConnectionThatCannotOpenIsReportedAndLeftClosed)
{
    TWKADOCom missing;
    configure(missing, "Missing.mdb");
    {
        const TWKConnScope scope(missing);
        EXPECT_FALSE(scope.IsOpen());
        EXPECT_EQ(scope.State(), dcsNone);
        EXPECT_FALSE(missing.Connected());
    }
    EXPECT_FALSE(missing.Connected());
}

TEST_F(WKADOScopesTest, NestedConnectionScopesCloseOnlyWhenTheOuterEnds)
{
    {
        const TWKConnScope outer(com);
        EXPECT_EQ(outer.State(), dcsNew);
        {
            const TWKConnScope inner(com);
            EXPECT_EQ(inner.State(), dcsExists);
        }
        // The inner scope found the connection open and leaves it so for the outer reader.
        EXPECT_TRUE(com.Connected());
    }
    EXPECT_FALSE(com.Connected());
}

TEST_F(WKADOScopesTest, EngineErrorLeavesConnectionAndQueriesAsFound)
{
    const int before = com.Querys()->Count();
    bool thrown = false;
    try {
        const TWKConnScope scope(com);
        TWKQueryScope queries(com);
        TWKADOQuery& types = queries.Open(QStringLiteral("SELECT * FROM Typdaten"));
        EXPECT_TRUE(types.isOpen());
        EXPECT_EQ(com.Querys()->Count(), before + 1);
        // No such table: the holder reconnects once, then the engine's error leaves the block.
        queries.Open(QStringLiteral("SELECT * FROM KeineTabelle"));
    } catch (const fs::db::Error&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(com.Querys()->Count(), before);
    EXPECT_FALSE(com.Connected());
}

TEST_F(WKADOScopesTest, QueryScopeFreesOnlyItsOwnQueries)
{
    TWKADOQuery* outside = com.NewQuery();
    {
        TWKQueryScope queries(com);
        TWKADOQuery& whole = queries.Open(QStringLiteral("SELECT * FROM Nenndaten ORDER BY Kennung"));
        TWKADOQuery& streamed = queries.OpenReadOnce(QStringLiteral("SELECT * FROM Typdaten ORDER BY Kennung"));
        TWKADOQuery& fresh = queries.Add();
        EXPECT_FALSE(whole.forwardOnly());
        EXPECT_TRUE(streamed.forwardOnly());
        EXPECT_FALSE(fresh.isOpen());
        // Three rows in Nenndaten, five in Typdaten (the small catalogue), read to the end.
        int n = 0;
        for (whole.first(); !whole.eof(); whole.next())
            ++n;
        EXPECT_EQ(n, 3);
        n = 0;
        for (streamed.first(); !streamed.eof(); streamed.next())
            ++n;
        EXPECT_EQ(n, 5);
        EXPECT_EQ(com.Querys()->Count(), 4);
        EXPECT_EQ(com.Query(), &fresh); // a new query becomes the holder's current one

        {
            TWKQueryScope inner(com);
            inner.Add();
            EXPECT_EQ(com.Querys()->Count(), 5);
        }
        // The inner scope freed its one query, none of the outer scope's.
        EXPECT_EQ(com.Querys()->Count(), 4);
        EXPECT_GE(com.Querys()->IndexOf(&whole), 0);
        EXPECT_GE(com.Querys()->IndexOf(&streamed), 0);
    }
    ASSERT_EQ(com.Querys()->Count(), 1);
    EXPECT_EQ(com.Querys()->getItem(0), outside);
    EXPECT_EQ(com.Query(), nullptr);
}

TEST(WKMouseBlock, BlocksForItsScopeAndGivesBackTheValueFound)
{
    BlockMouseInput = false;
    {
        const TWKMouseBlock outer;
        EXPECT_TRUE(BlockMouseInput);
        {
            const TWKMouseBlock inner;
            EXPECT_TRUE(BlockMouseInput);
        }
        // An inner block's end leaves the outer one in force.
        EXPECT_TRUE(BlockMouseInput);
    }
    EXPECT_FALSE(BlockMouseInput);

    EXPECT_THROW(
        {
            const TWKMouseBlock block;
            EXPECT_TRUE(BlockMouseInput);
            throw std::runtime_error("load failed");
        },
        std::runtime_error);
    EXPECT_FALSE(BlockMouseInput);
}

} // namespace
