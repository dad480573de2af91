// The indexes of the program's own statements in a catalogue copy: created where the table and its
// columns are there (names without regard to case), left out elsewhere, and the tree's statements
// walk them instead of sorting, with the rows in the same order as a sorted scan.
#include "platform/db/AccessText.h"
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
    const char* const treeColumns = "MainKategorie INTEGER, SubKategorie INTEGER, SortPos INTEGER, EX_Ventilator "
                                    "BOOLEAN, archiviert BOOLEAN, Spg_Variante TEXT, Typanzeige TEXT";
    struct Case {
        std::string schema;
        const char* table;
        std::vector<std::string> indexes;
    };
    const Case cases[] = {
        { std::string("CREATE TABLE Typdaten (vtyp TEXT, ") + treeColumns + ")", "Typdaten",
            { "stmt_Typdaten_TreeOrder" } },
        { "CREATE TABLE TYPDATEN (VTYP TEXT, mainkategorie INTEGER, subkategorie INTEGER, sortpos INTEGER, "
          "ex_ventilator BOOLEAN, ARCHIVIERT BOOLEAN, spg_variante TEXT, TYPANZEIGE TEXT)",
            "Typdaten", { "stmt_Typdaten_TreeOrder" } },
        // One sorted column missing: no index, the statement sorts as before.
        { "CREATE TABLE Typdaten (vtyp TEXT, MainKategorie INTEGER, SubKategorie INTEGER, SortPos INTEGER)", "Typdaten",
            {} },
        { "CREATE TABLE Kategorien (Cat_ID TEXT, MainCat INTEGER)", "Kategorien", { "stmt_Kategorien_Cat_ID" } },
        { "CREATE TABLE Kategorien (MainCat INTEGER)", "Kategorien", {} },
        { "CREATE TABLE Platzbedarf (vTyp TEXT, MainCat INTEGER, SubCat INTEGER, BG_Laufrad INTEGER)", "Platzbedarf",
            { "stmt_Platzbedarf_MainCat_SubCat_BG_Laufrad" } },
        { "CREATE TABLE Platzbedarf (vTyp TEXT, MainCat INTEGER, SubCat INTEGER)", "Platzbedarf", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        Db db = memoryDb(c.schema.c_str());
        QString error;
        ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
        // A second run (a copy made again) keeps what is there.
        ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
        EXPECT_EQ(indexesOf(db.get(), c.table), c.indexes);
    }
}

/// The query plan of the statement, its steps joined.
std::string planOf(sqlite3* db, const std::string& sql)
{
    std::string plan;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("; ");
    sqlite3_finalize(st);
    return plan;
}

// Each statement gives the rows of a sorted scan in the same order, ties (rows equal in every
// sorted column) in the order of the table, and its plan walks the index without sorting. The
// texts sort in the catalogue's text order (case and umlauts), as the index holds them.
TEST(StatementIndexes, StatementsWalkTheirIndexAndGiveTheRowsOfASortedScan)
{
    Db db = memoryDb("SELECT 1");
    QString error;
    ASSERT_TRUE(fs::db::registerAccessTextSemantics(db.get(), &error)) << error.toStdString();
    const char* const schema[] = {
        "CREATE TABLE Typdaten (vtyp TEXT COLLATE ACCESSTEXT, MainKategorie INTEGER, SubKategorie INTEGER, "
        "Serie_ID INTEGER, SortPos INTEGER, EX_Ventilator BOOLEAN, archiviert BOOLEAN, "
        "Spg_Variante TEXT COLLATE ACCESSTEXT, Typanzeige TEXT COLLATE ACCESSTEXT)",
        "CREATE TABLE Kategorien (Cat_ID TEXT COLLATE ACCESSTEXT, MainCat INTEGER, SubCat INTEGER, SerieID INTEGER)",
        "CREATE TABLE Platzbedarf (vTyp TEXT COLLATE ACCESSTEXT, MainCat INTEGER, SubCat INTEGER, BG_Laufrad INTEGER)",
    };
    for (const char* sql : schema)
        ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
    // Few distinct values in every sorted column, so that most rows tie with others on the
    // leading columns and many on all of them.
    const char* const texts[] = { "400V", "400v", "\xC3\x84", "a", "B", "", nullptr };
    unsigned seed = 7;
    const auto pick = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto text = [&](unsigned n) {
        const char* t = texts[pick(n)];
        return t ? "'" + std::string(t) + "'" : std::string("NULL");
    };
    const auto exec = [&](const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
    };
    for (int row = 0; row < 900; ++row) {
        exec("INSERT INTO Typdaten VALUES ('t" + std::to_string(row) + "', " + std::to_string(pick(3)) + ", "
            + std::to_string(pick(3)) + ", " + std::to_string(pick(2)) + ", " + std::to_string(pick(3)) + ", "
            + std::to_string(pick(2)) + ", " + std::to_string(pick(2)) + ", " + text(7) + ", " + text(4) + ")");
        exec("INSERT INTO Platzbedarf VALUES ('s" + std::to_string(row) + "', " + std::to_string(pick(3)) + ", "
            + std::to_string(pick(3)) + ", " + std::to_string(pick(4)) + ")");
    }
    // One category row per series, as in a catalogue, and more rows whose keys tie.
    for (int m = 0; m < 3; ++m)
        for (int sub = 0; sub < 3; ++sub)
            for (int r = 0; r < 2; ++r)
                exec("INSERT INTO Kategorien VALUES ('" + std::to_string(m) + "." + std::to_string(sub) + "."
                    + std::to_string(r) + "', " + std::to_string(m) + ", " + std::to_string(sub) + ", "
                    + std::to_string(r) + ")");
    for (int row = 0; row < 300; ++row)
        exec("INSERT INTO Kategorien VALUES (" + text(7) + ", 9, " + std::to_string(row) + ", 0)");
    struct Statement {
        std::string sql; // {} stands where "NOT INDEXED" goes for the scan
        const char* index;
    };
    const Statement statements[] = {
        { "SELECT Typdaten.vtyp || '/' || ifnull(Kategorien.Cat_ID, '-') FROM Typdaten {} LEFT JOIN Kategorien ON "
          "(Typdaten.Serie_ID = Kategorien.SerieID) AND (Typdaten.SubKategorie = Kategorien.SubCat) AND "
          "(Typdaten.MainKategorie = Kategorien.MainCat) WHERE Typdaten.MainKategorie=1 ORDER BY MainKategorie, "
          "SubKategorie, SortPos, EX_Ventilator DESC, archiviert, Spg_Variante, Typanzeige",
            "stmt_Typdaten_TreeOrder" },
        { "SELECT ifnull(Cat_ID, '-') || '/' || MainCat FROM Kategorien {} ORDER By Cat_ID", "stmt_Kategorien_Cat_ID" },
        { "SELECT vTyp FROM Platzbedarf {} ORDER By MainCat,SubCat,BG_Laufrad",
            "stmt_Platzbedarf_MainCat_SubCat_BG_Laufrad" },
    };
    const auto with = [](std::string sql, const char* hint) { return sql.replace(sql.find("{}"), 2, hint); };
    std::vector<std::vector<std::string>> scanned;
    for (const Statement& s : statements)
        scanned.push_back(column0(db.get(), with(s.sql, "NOT INDEXED")));
    ASSERT_TRUE(fs::db::createStatementIndexes(db.get(), &error)) << error.toStdString();
    for (size_t i = 0; i < std::size(statements); ++i) {
        const std::string sql = with(statements[i].sql, "");
        SCOPED_TRACE(sql);
        const std::string plan = planOf(db.get(), sql);
        EXPECT_NE(plan.find(statements[i].index), std::string::npos) << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        EXPECT_FALSE(scanned[i].empty());
        EXPECT_EQ(column0(db.get(), sql), scanned[i]);
    }
}

} // namespace
