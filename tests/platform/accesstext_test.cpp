// Access text semantics on SQLite: case-insensitive "=", ORDER BY and LIKE over Unicode.
#include "platform/db/AccessText.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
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
    // ORDER BY uses the collation: both spellings of abc, then ärger (a-r after a-b), then b.
    const auto sorted = d.names("SELECT name FROM t WHERE name < 'c' ORDER BY name");
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[2], "ärger");
    EXPECT_EQ(sorted[3], "b");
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
        {"", "", 0},
        {"", "a", -1},
        {"[", "a", -1},             // punctuation before letters, in either case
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

namespace {

int cmp(const std::string& a, const std::string& b)
{
    return fs::db::compareTextNoCase(a.data(), int(a.size()), b.data(), int(b.size()));
}

} // namespace

// The German dictionary order (DIN 5007-1, the order of ICU's German collation): an umlaut sorts
// with its base letter and after it when the texts are otherwise equal; "ß" sorts as "ss" and
// after it; case is ignored; digits compare one by one and before letters; blanks and
// punctuation before digits (the Unicode collation's groups). Expected signs by hand.
TEST(AccessText, GermanOrderCases)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a", "ä", -1},               // accent after the base letter
        {"ä", "b", -1},               // ... and before the next letter
        {"ä", "z", -1},
        {"abä", "abz", -1},
        {"Apfel", "Äpfel", -1},       // equal letters: the umlaut decides last
        {"Äpfel", "Apfelsaft", -1},   // the letters decide first
        {"Ärger", "Arzt", -1},        // a-r-g before a-r-z
        {"Zubehör", "Zubehor", 1},
        {"Öl", "Om", -1},
        {"Ä", "ä", 0},                // case of umlauts
        {"ÄRGER", "ärger", 0},
        {"école", "Ecole", 1},        // other accents alike
        {"école", "Ecoles", -1},
        {"Maß", "Mast", -1},          // ß as ss: m-a-s-s before m-a-s-t
        {"Maß", "Masse", -1},
        {"Straße", "Strasse", 1},     // ... and after ss itself, never equal to it
        {"Straße", "STRASSE", 1},
        {"Straße", "Strasser", -1},
        {"Straße", "STRAßE", 0},
        {"ZEBRA", "apfel", 1},        // case ignored in plain ASCII
        {"10", "9", -1},              // digits one by one, not as numbers
        {"Typ 10", "typ 9", -1},
        {"9", "a", -1},               // digits before letters
        {"RKN 400", "RKN400", -1},    // a blank before a digit
        {"a_b", "a1", -1},            // punctuation before digits (in code order '_' is after '1')
        {"a~", "ab", -1},             // symbols before letters (in code order '~' is after 'b')
        {"a-b", "ab", -1},
        {"a\xCC\x88" "b", "äc", -1},  // "a" + combining diaeresis sorts as "ä"
        {"a\x01" "b", "ab", -1},      // a control character the collation ignores: the texts
                                      // still differ, the code units decide (0x01 before 'b')
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(cmp(c.a, c.b), c.expected);
        EXPECT_EQ(cmp(c.b, c.a), -c.expected);
    }
}

// ORDER BY and "=" through an index of a text column: the index is kept in the same order, a
// lookup finds the row whatever its case, and SQLite finds the index consistent.
TEST(AccessText, IndexedColumnSortsAndFindsInGermanOrder)
{
    Db d;
    d.exec("CREATE TABLE w (name " + std::string(fs::db::kTextColumnType) + ")");
    d.exec("CREATE INDEX w_name ON w (name)");
    for (const char* n : {"Zander", "Öl", "Ofen", "ober", "Mast", "Maß", "Masse", "Arzt", "Ärger", "Äpfel", "apfel",
                          "9", "10"})
        d.exec(std::string("INSERT INTO w VALUES ('") + n + "')");
    EXPECT_EQ(d.names("SELECT name FROM w ORDER BY name"),
              (std::vector<std::string>{"10", "9", "apfel", "Äpfel", "Ärger", "Arzt", "Maß", "Masse", "Mast", "ober",
                                        "Ofen", "Öl", "Zander"}));
    EXPECT_EQ(d.names("SELECT name FROM w WHERE name = 'äRGER'"), (std::vector<std::string>{"Ärger"}));
    EXPECT_EQ(d.names("SELECT name FROM w WHERE name = 'MASS'"), (std::vector<std::string>{}));
    EXPECT_EQ(d.names("SELECT name FROM w WHERE name > 'Arzt' AND name < 'Mast' ORDER BY name"),
              (std::vector<std::string>{"Maß", "Masse"}));
    EXPECT_EQ(d.names("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

// Over many texts built from letters, umlauts, ß, digits, blanks, punctuation, a combining mark
// and an ignorable control character: the comparison is a total order (antisymmetric, transitive
// along a sorted list); two texts compare equal exactly when LIKE without wildcards matches them;
// and the one-pass comparison of ASCII texts agrees with ICU's German collation wherever that
// collation tells them apart.
TEST(AccessText, OrderIsTotalAndAgreesWithLikeAndTheCollator)
{
    const std::vector<std::string> alphabet = {"a", "A", "b", "B", "z", "ä", "Ä", "ß", "s", "S", "1", "9", " ",
                                               "-", "_", "~", "\xCC\x88", "\x01", "é", "E"};
    std::vector<std::string> texts{""};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 400; ++i) {
        std::string t;
        const int len = int(next() >> 29); // 0..7
        for (int k = 0; k < len; ++k)
            t += alphabet[(next() >> 16) % alphabet.size()];
        texts.push_back(t);
    }
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int disagreements = 0, likeMismatches = 0, asymmetric = 0;
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const int ab = cmp(a, b);
            asymmetric += ab != -cmp(b, a);
            const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
            QString pattern = qb;
            pattern.replace(QLatin1Char('!'), QStringLiteral("!!")).replace(QLatin1Char('_'), QStringLiteral("!_"));
            likeMismatches += (ab == 0) != fs::db::likeNoCase(qa, pattern, QLatin1Char('!'));
            const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return (unsigned char)c < 0x80; })
                && std::all_of(b.begin(), b.end(), [](char c) { return (unsigned char)c < 0x80; });
            const int ref = collator.compare(qa, qb);
            if (ascii && ref != 0 && (ref < 0) != (ab < 0))
                ++disagreements;
        }
    EXPECT_EQ(asymmetric, 0);
    EXPECT_EQ(likeMismatches, 0);
    EXPECT_EQ(disagreements, 0);
    std::vector<std::string> sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
    int outOfOrder = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = i + 1; j < sorted.size(); ++j)
            outOfOrder += cmp(sorted[i], sorted[j]) > 0;
    EXPECT_EQ(outOfOrder, 0);
}

// Long texts that share a beginning compare as their ends do: whatever the length of a shared
// beginning of plain characters (so wherever in a run of eight the ends start), and wherever in
// the beginning an ignored character, DEL or an umlaut stands.
TEST(AccessText, SharedBeginningsLeaveTheOrderOfTheEnds)
{
    const std::vector<std::string> ends = {"", "a", "B", "ab", "aB1", "z", "\x01b", "b\x01", "\x7F", "ä", "Ä",
                                           "ß", "ss", "-x", " ", "~", "9", "RKN 400-4D_Typ.Vas"};
    const std::string plain = "RKN 400-4D_Typ.Var";
    for (std::size_t length = 0; length <= plain.size(); ++length) {
        const std::string shared = plain.substr(0, length);
        for (const std::string& x : ends)
            for (const std::string& y : ends)
                ASSERT_EQ(cmp(shared + x, shared + y), cmp(x, y)) << "shared " << shared << ", ends " << x << " / " << y;
    }
    for (const std::string special : {"\x01", "\x7F", "ä"})
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string inside = plain.substr(0, at) + special + plain.substr(at);
            const std::string first = special + plain;
            for (const std::string& x : ends)
                for (const std::string& y : ends) {
                    const int ab = cmp(inside + x, inside + y);
                    ASSERT_EQ(ab, cmp(first + x, first + y)) << "shared " << inside << ", ends " << x << " / " << y;
                    ASSERT_EQ(ab, -cmp(inside + y, inside + x));
                }
        }
}
