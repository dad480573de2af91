// Access text semantics on SQLite: case-insensitive "=", ORDER BY and LIKE over Unicode.
#include "platform/db/AccessText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

struct Db {
    sqlite3* db = nullptr;
    Db()
    {
        EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        QString error;
        EXPECT_TRUE(fs::db::registerAccessTextSemantics(db, &error)) << error.toStdString();
        exec(std::string("CREATE TABLE t (name ") + fs::db::kTextColumnType + ")");
        for (const char* n : {"Lüfter", "LÜFTER-2", "abc", "ABc", "Zubehör", "ärger", "b"})
            exec(std::string("INSERT INTO t VALUES ('") + n + "')");
    }
    ~Db() { sqlite3_close(db); }
    void exec(const std::string& sql)
    {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }
    std::vector<std::string> names(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
};

TEST(AccessText, EqualityAndLikeIgnoreCaseOverUnicode)
{
    Db d;
    EXPECT_EQ(d.names("SELECT name FROM t WHERE name = 'abc' ORDER BY rowid"),
              (std::vector<std::string>{"abc", "ABc"}));
    EXPECT_EQ(d.names("SELECT name FROM t WHERE name = 'zubehÖr'"), (std::vector<std::string>{"Zubehör"}));
    EXPECT_EQ(d.names("SELECT name FROM t WHERE name LIKE 'lüfter%' ORDER BY rowid"),
              (std::vector<std::string>{"Lüfter", "LÜFTER-2"}));
    EXPECT_EQ(d.names("SELECT name FROM t WHERE name LIKE '_BC'"), (std::vector<std::string>{"abc", "ABc"}));
    EXPECT_EQ(d.names("SELECT name FROM t WHERE name LIKE 'L%R' ORDER BY rowid"), (std::vector<std::string>{"Lüfter"}));
    // ORDER BY uses the collation: both spellings of abc sort before b.
    const auto sorted = d.names("SELECT name FROM t WHERE name < 'c' ORDER BY name");
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[2], "b");
}

TEST(AccessText, LikeMatcherCases)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    for (const Case& c : {Case{"Lüfter", "LÜF%", true}, Case{"", "%", true}, Case{"", "_", false},
                          Case{"abc", "a%c%", true}, Case{"abcabd", "%abd", true}, Case{"abcabd", "%abc", false},
                          Case{"TAR;EXP", "%TAR%", true}, Case{"50%", "50!%", true}, Case{"505", "50!%", false},
                          Case{"a_b", "a!_b", true}, Case{"axb", "a!_b", false}})
        EXPECT_EQ(fs::db::likeNoCase(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), QLatin1Char('!')),
                  c.match)
            << c.text << " LIKE " << c.pattern;
}

} // namespace
