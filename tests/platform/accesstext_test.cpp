// Access text semantics on SQLite: case-insensitive "=", ORDER BY and LIKE over Unicode.
#include "platform/db/AccessText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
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

// The text comparison behind "=" and ORDER BY: case is ignored, in plain ASCII and beyond, and a
// text that continues another sorts after it.
TEST(AccessText, ComparisonCases)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"Zeta", "alpha", 1},       // z after a, whatever the case
        {"ab", "ABC", -1},          // a beginning sorts first
        {"ab", "ABä", -1},          // also when the rest is not ASCII
        {"abä", "AB", 1},
        {"ZÄ", "a", 1},             // decided before the umlaut
        {"äb", "ÄB", 0},            // Unicode folding
        {"abä", "ABÄ", 0},
        {"abä", "abz", 1},          // U+00E4 after z
        {"", "", 0},
        {"", "a", -1},
        {"[", "a", -1},             // '[' (0x5B) before 'a' (0x61) and after 'A' (0x41): folded to lower case
        {"[", "A", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int ab = fs::db::compareTextNoCase(c.a, int(std::strlen(c.a)), c.b, int(std::strlen(c.b)));
        const int ba = fs::db::compareTextNoCase(c.b, int(std::strlen(c.b)), c.a, int(std::strlen(c.a)));
        EXPECT_EQ(ab, c.expected);
        EXPECT_EQ(ba, -c.expected);
    }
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
