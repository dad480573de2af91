// A fan-type load reads the rows its variants share (the ErP rating rows of a category, a motor's
// heating factors) once, within its one read transaction, and forgets them with the load: the
// next load reads the catalogue as it is then. Point rows are streamed when the connection keeps
// no result memo, with their fields found once, and read as the name readers read them.
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/ResultMemo.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The statements run on a connection while it is traced that name a table (by its text).
class StatementCounter {
public:
    StatementCounter(sqlite3* Db, const char* Table)
        : db_(Db)
        , table_(Table)
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementCounter::onTrace, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;
    int count() const { return count_; }

private:
    static int onTrace(unsigned, void* Context, void* P, void*)
    {
        auto* self = static_cast<StatementCounter*>(Context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(P));
        if (sql && QByteArray(sql).contains(self->table_.constData()))
            ++self->count_;
        return 0;
    }
    sqlite3* db_;
    QByteArray table_;
    int count_ = 0;
};

/// The rated ErP data of every variant, in list order.
std::vector<TERP> ratings(const TKesvan& k)
{
    std::vector<TERP> out;
    for (int i = 0; i < k.fVarianten->Count(); ++i)
        out.push_back(k.fVarianten->GetItem(i)->fNenndaten.ERP);
    return out;
}

void expectSameRatings(const std::vector<TERP>& a, const std::vector<TERP>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].State, b[i].State);
        EXPECT_EQ(a[i].Grade_N, b[i].Grade_N);
        EXPECT_EQ(a[i].rpm, b[i].rpm);
        EXPECT_EQ(a[i].eta, b[i].eta);
        EXPECT_EQ(a[i].InputPower, b[i].InputPower);
        EXPECT_EQ(a[i].AirFlow, b[i].AirFlow);
    }
}

// The sample's IEC fan type with several motors, all of one ErP category.
const QString kIECType = QStringLiteral("RKN 400");

TEST(LoadSharedRows, VariantsOfOneCategoryReadTheRatingRowsOnceAndRateAsAlone)
{
    TKesvan k;
    sampletest::connectReadOnly(k);
    ASSERT_TRUE(k.StartKesvanConn());
    int statements = 0;
    {
        const StatementCounter counter(k.MyConnection()->handle(), "ErP_Values");
        k.LoadData(kIECType, QStringLiteral("50Hz"), 12);
        statements = counter.count();
    }
    ASSERT_TRUE(k.DataLoaded());
    ASSERT_GE(k.fVarianten->Count(), 2) << "the type needs several variants to share the rows";
    const int category = k.fVarianten->GetItem(0)->fNenndaten.ERP.Typ;
    ASSERT_NE(category, 0);
    for (int i = 1; i < k.fVarianten->Count(); ++i)
        ASSERT_EQ(k.fVarianten->GetItem(i)->fNenndaten.ERP.Typ, category);
    EXPECT_EQ(statements, 1) << "one category: its rating rows are read once per load";
    EXPECT_EQ(k.KeptTables(), nullptr) << "nothing the load read is kept after it";

    // Each variant rated on its own (every rating reads the rows itself) gives the same values.
    const std::vector<TERP> loaded = ratings(k);
    int rated = 0;
    for (const TERP& e : loaded)
        rated += e.State > 2 ? 1 : 0;
    EXPECT_GT(rated, 0) << "at least one variant reaches a tier: the rows were used";
    {
        const StatementCounter counter(k.MyConnection()->handle(), "ErP_Values");
        k.RecalcTecData();
        EXPECT_EQ(counter.count(), k.fVarianten->Count()) << "outside a load every rating reads its rows";
    }
    expectSameRatings(loaded, ratings(k));
    k.StopKesvanConn();
}

TEST(LoadSharedRows, TheNextLoadReadsTheRatingRowsAnew)
{
    const auto copy = sampletest::copyOfSmallSample();
    TKesvan k;
    sampletest::connectReadOnly(k, *copy);
    k.LoadData(kIECType, QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    const std::vector<TERP> before = ratings(k);
    int rated = 0;
    for (const TERP& e : before)
        rated += e.State > 2 ? 1 : 0;
    ASSERT_GT(rated, 0);

    // Without a rating row whose N1 is set no variant reaches a tier: all stay in state 2.
    sampletest::execute(*copy, { "UPDATE ErP_Values SET N1=0" });
    k.LoadData(kIECType, QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    const std::vector<TERP> after = ratings(k);
    ASSERT_EQ(after.size(), before.size());
    for (const TERP& e : after)
        EXPECT_EQ(e.State, 2);
}

/// A query of the small sample over a table of one row whose columns hold a number, NULL, a
/// text that is no number and a number written as text.
class FieldAtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copy_ = sampletest::copyOfSmallSample();
        sampletest::execute(*copy_, { "CREATE TABLE FieldCases (Num DOUBLE, Empty DOUBLE, Word TEXT, NumText TEXT)",
                                        "INSERT INTO FieldCases VALUES (2.5, NULL, 'abc', '7.25')" });
        com_.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
        com_.setSource(copy_->source());
        com_.setCatalog(QStringLiteral("KFX.mdb"));
        com_.setMode(dbmRead); // only a reading connection takes a result memo
        ASSERT_TRUE(com_.StartConn());
        q_ = com_.NewQuery();
    }
    void TearDown() override { com_.StopConn(dcsNew); }

    std::unique_ptr<sampletest::CatalogueFolder> copy_;
    TWKADOCom com_;
    TWKADOQuery* q_ = nullptr;
};

TEST_F(FieldAtTest, ReadsWhatTheNameReaderReads)
{
    q_->setSql(QStringLiteral("SELECT * FROM FieldCases"));
    q_->Open();
    ASSERT_FALSE(q_->eof());
    struct Case {
        const char* field;
        double expected;
    };
    // 2.5 as stored; NULL and "abc" give the default; "7.25" converts; a missing field and the
    // table-qualified name's fallback ("FieldCases.Num" -> "Num").
    const Case cases[] = { { "Num", 2.5 }, { "Empty", -1.0 }, { "Word", -1.0 }, { "NumText", 7.25 },
        { "Missing", -1.0 }, { "FieldCases.Num", 2.5 }, { "num", 2.5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString name = QString::fromUtf8(c.field);
        const TFieldAt field(*q_, name);
        EXPECT_EQ(field.Double(*q_, -1.0), c.expected);
        EXPECT_EQ(field.Double(*q_, -1.0), q_->AsDouble(name, -1.0));
    }
    // Past the last row every field gives its default, as the name readers do.
    const TFieldAt num(*q_, QStringLiteral("Num"));
    q_->next();
    ASSERT_TRUE(q_->eof());
    EXPECT_EQ(num.Double(*q_, -1.0), -1.0);
}

TEST_F(FieldAtTest, ReadOnceStreamsUnlessTheConnectionKeepsAMemo)
{
    {
        const ReadOnceQuery once(*q_);
        EXPECT_TRUE(q_->forwardOnly());
        EXPECT_TRUE(q_->readInPlace());
    }
    EXPECT_FALSE(q_->forwardOnly()) << "whole results again after the scope";
    EXPECT_FALSE(q_->readInPlace());
    // A query set to stream by its owner streams again after the scope.
    q_->setForwardOnly(true);
    {
        const ReadOnceQuery once(*q_);
        EXPECT_TRUE(q_->readInPlace());
    }
    EXPECT_TRUE(q_->forwardOnly());
    EXPECT_FALSE(q_->readInPlace());
    q_->setForwardOnly(false);
    ASSERT_TRUE(com_.ADOConnection()->useResultMemo(std::make_shared<fs::db::ResultMemo>(std::size_t(1) << 20)));
    {
        const ReadOnceQuery once(*q_);
        EXPECT_FALSE(q_->forwardOnly()) << "a memo serves only whole results";
        EXPECT_FALSE(q_->readInPlace());
    }
    com_.ADOConnection()->useResultMemo(nullptr);
}

/// The additional files of a list as the loaders give them, one line each: position, title,
/// file name, type, folder.
std::vector<std::string> filesOf(const TAddFileList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TAddFile& f = *list.GetItem(i);
        out.push_back(QStringList({ QString::number(f.Pos), f.Title, f.FileName, f.FileType, f.Folder })
                          .join(u'|')
                          .toStdString());
    }
    return out;
}

// The load reads the type row, the NCC values and the additional files of the type and of its
// variants once, front to back, each value on its own row: every row of those results arrives
// with its own values, the last row included, and nothing of one load shows in the next.
TEST(LoadStreamedRows, EveryRowArrivesWithItsOwnValues)
{
    const auto copy = sampletest::copyOfSmallSample();
    // The NCC category 5 gets three rows of its own (read by falling power), the type two keys
    // of additional files (three rows by position, then one), its variants a key of two rows.
    sampletest::execute(*copy,
        { "DELETE FROM NCC_Values WHERE NCC_Type=5",
            "INSERT INTO NCC_Values (NCC_Type, minPower, N, A, B, X) VALUES (5, 10, 1.5, 2.5, 3.5, 4.5)",
            "INSERT INTO NCC_Values (NCC_Type, minPower, N, A, B, X) VALUES (5, 30, 11.5, 12.5, 13.5, 14.5)",
            "INSERT INTO NCC_Values (NCC_Type, minPower, N, A, B, X) VALUES (5, 20, 21.5, 22.5, 23.5, 24.5)",
            "UPDATE Typdaten SET NCC_Type=5, ZusatzDL='ro-type', ZusatzDL2='ro-type2', "
            "KurzBeschreibung='streamed row' WHERE vtyp='RKE 250-1EC'",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-type', 3, 'T3', 'c.pdf', 'PDF', 'third/')",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-type', 1, 'T1', 'a.pdf', 'PDF', 'first/')",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-type', 2, 'T2', 'b.dxf', 'DXF', NULL)",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-type2', 7, 'T7', 'g.zip', 'ZIP', 'last/')",
            "UPDATE Varianten SET ZusatzDL_V='ro-variant' WHERE vtyp='RKE 250-1EC'",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-variant', 2, 'V2', 'v2.pdf', 'PDF', 'v/')",
            "INSERT INTO Add_Files (Kennung, Show_Pos, LangID, Filename, FileType, Folder) "
            "VALUES ('ro-variant', 1, 'V1', 'v1.pdf', 'PDF', 'v/')" });
    TKesvan k;
    sampletest::connectReadOnly(k, *copy);
    // On an open connection, as the viewer loads: the results stream.
    ASSERT_TRUE(k.StartKesvanConn());
    const std::vector<std::string> typeFiles
        = { "1|T1|a.pdf|PDF|first/", "2|T2|b.dxf|DXF|", "3|T3|c.pdf|PDF|third/", "7|T7|g.zip|ZIP|last/" };
    const std::vector<std::string> variantFiles = { "1|V1|v1.pdf|PDF|v/", "2|V2|v2.pdf|PDF|v/" };
    const auto expectLoaded = [&] {
        k.LoadData(QStringLiteral("RKE 250-1EC"), QStringLiteral("50/60Hz"), 0);
        ASSERT_TRUE(k.DataLoaded()) << k.LoadError().toStdString();
        EXPECT_EQ(k.vTyp(), QStringLiteral("RKE 250-1EC"));
        EXPECT_EQ(k.Kurzbeschreibung(), QStringLiteral("streamed row"));
        const TNCCValues& ncc = k.NCCValues();
        ASSERT_EQ(ncc.size(), 3u);
        const double expected[3][5]
            = { { 30, 11.5, 12.5, 13.5, 14.5 }, { 20, 21.5, 22.5, 23.5, 24.5 }, { 10, 1.5, 2.5, 3.5, 4.5 } };
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ncc[i].minPower, expected[i][0]);
            EXPECT_EQ(ncc[i].N, expected[i][1]);
            EXPECT_EQ(ncc[i].A, expected[i][2]);
            EXPECT_EQ(ncc[i].B, expected[i][3]);
            EXPECT_EQ(ncc[i].X, expected[i][4]);
        }
        EXPECT_EQ(filesOf(k.AddFileList), typeFiles);
        ASSERT_GT(k.fVarianten->Count(), 0);
        for (int i = 0; i < k.fVarianten->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(filesOf(k.fVarianten->GetItem(i)->AddFiles), variantFiles);
        }
    };
    expectLoaded();
    // Another type in between, read by the same statements: neither keeps rows of the other.
    k.LoadData(QStringLiteral("RKR 500"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    EXPECT_NE(k.Kurzbeschreibung(), QStringLiteral("streamed row"));
    for (const std::string& f : filesOf(k.AddFileList))
        EXPECT_EQ(std::find(typeFiles.begin(), typeFiles.end(), f), typeFiles.end()) << f;
    expectLoaded();
    k.StopKesvanConn();
}

} // namespace
