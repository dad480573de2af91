// The indexes of the program's own statements in a catalogue copy: created where the table and its
// columns are there (names without regard to case), left out elsewhere, and the tree's statement
// finds its rows through them, in the same order as a scan.
#include "platform/db/StatementIndexes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db memoryDb(const char* schema)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    return Db(db);
}

/// The first column of every row of the statement, as text.
std::vector<std::string> column0(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.emplace_back(text ? text : "");
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> indexesOf(sqlite3* db, const char* table)
{
    return column0(db, std::string("SELECT name FROM pragma_index_list('") + table + "') ORDER BY name");
}

TEST(StatementIndexes, CreatedWhereTableAndColumnsAreThereWithoutRegardToCase)
{
    struct Case {
        const char* schema;
        std::vector<std::string> indexes; // of the table "Typdaten"
    };
    const Case cases[] = {
        { "CREATE TABLE Typdaten (vtyp TEXT, MainKategorie INTEGER, SortPos INTEGER)",
            { "stmt_Typdaten_MainKategorie" } },
        { "CREATE TABLE TYPDATEN (vtyp TEXT, mainkategorie INTEGER)", { "stmt_Typdaten_MainKategorie" } },
        { "CREATE TABLE Typdaten (vtyp TEXT, SubKategorie INTEGER)", {} },
        { "CREATE TABLE Kategorien (MainCat INTEGER)", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        Db db = memoryDb(c.schema);
        QString error;
        ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
        // A second run (a copy made again) keeps what is there.
        ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
        EXPECT_EQ(indexesOf(db.get(), "Typdaten"), c.indexes);
    }
}

TEST(StatementIndexes, TheTreeStatementSearchesAndGivesTheRowsOfAScanInTheSameOrder)
{
    Db db = memoryDb("CREATE TABLE Typdaten (vtyp TEXT, MainKategorie INTEGER, SubKategorie INTEGER, SortPos INTEGER);"
                     "INSERT INTO Typdaten VALUES ('a', 2, 1, 5), ('b', 1, 1, 5), ('c', 2, 1, 5), ('d', 2, 0, 9),"
                     "('e', 1, 2, 1), ('f', 2, 1, 5), ('g', 2, 0, 9);");
    const std::string order = " ORDER BY MainKategorie, SubKategorie, SortPos";
    const std::string where = " WHERE Typdaten.MainKategorie=2";
    const auto scanned = column0(db.get(), "SELECT vtyp FROM Typdaten NOT INDEXED" + where + order);
    QString error;
    ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
    const std::string sql = "SELECT vtyp FROM Typdaten" + where + order;
    std::string planText;
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            planText += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("; ");
        sqlite3_finalize(st);
    }
    EXPECT_NE(planText.find("SEARCH Typdaten USING INDEX stmt_Typdaten_MainKategorie"), std::string::npos) << planText;
    // Ties (equal sort keys) keep the table's order: a, c, f and d, g as written.
    EXPECT_EQ(scanned, (std::vector<std::string> { "d", "g", "a", "c", "f" }));
    EXPECT_EQ(column0(db.get(), sql), scanned);
}

} // namespace
