// Locating a row by a field's value: the row found through the column index is the first row, in
// row order, that equals the value (text without regard to case), the same row a plain scan of
// every row finds; the index follows every change of the result.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QTemporaryDir>
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>

using namespace fs::db;

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

/// The documented rule, row by row from the first: NULL finds NULL; text on either side compares
/// as text without regard to case; otherwise the values compare as numbers.
int scanForRow(Query& q, int column, const QVariant& value)
{
    int row = 0;
    for (q.first(); !q.eof(); q.next(), ++row) {
        const QVariant v = q.toVariant(column);
        bool equal;
        if (value.isNull())
            equal = q.isNull(column);
        else if (q.isNull(column))
            equal = false;
        else if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            equal = v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        else
            equal = QVariant::compare(v, value) == QPartialOrdering::Equivalent;
        if (equal)
            return row;
    }
    return -1;
}

class DbLocate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("Art.mdb"));
        const std::string t = fs::test::text();
        // Row numbers (0-based) in the comments; the SELECT below keeps this order.
        fs::test::makeSqliteFile(file,
            {"CREATE TABLE Arts (Pos INTEGER, Nr " + t + ", Num INTEGER, Val DOUBLE, Flag BOOLEAN)",
             "INSERT INTO Arts VALUES "
             "(0,'A-100',12,1.5,-1),"          // 0
             "(1,'a-100',7,2.0,0),"            // 1: same text as row 0 without regard to case
             "(2,'ärger',NULL,NULL,0),"        // 2
             "(3,'ÄRGER',12,1.5,-1),"          // 3
             "(4,'\xE2\x84\xAA',0,0,0),"       // 4: KELVIN SIGN, folds to 'k'
             "(5,'k',0,0,0),"                  // 5
             "(6,'STRASSE',0,0,0),"            // 6
             "(7,'stra\xC3\x9F" "e',0,0,0),"   // 7: sharp s; simple folding keeps it
             "(8,'\xC5\xBF',0,0,0),"           // 8: LATIN SMALL LONG S, folds to 's'
             "(9,'\xCF\x82',0,0,0),"           // 9: GREEK SMALL FINAL SIGMA, folds to sigma
             "(10,'\xF0\x90\x90\x80',0,0,0),"  // 10: DESERET CAPITAL LONG I (outside the BMP)
             "(11,NULL,0,0,0),"                // 11
             "(12,'',0,0,0),"                  // 12
             "(13,'12',0,0,0),"                // 13
             "(14,'A-100 ',0,0,0)"});          // 14: trailing blank, a different text
        conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
        conn.open();
        q.setConnection(&conn);
        q.setSql(u8("SELECT Pos, Nr, Num, Val, Flag FROM Arts ORDER BY Pos"));
        q.open();
    }
    QTemporaryDir dir;
    QString file;
    Connection conn;
    Query q;
};

TEST_F(DbLocate, FindsTheFirstEqualRowAsAScanDoes)
{
    struct Case {
        const char* name;
        const char* field;
        QVariant value;
        int expectedRow; // -1: not found
    };
    const Case cases[] = {
        {"first of two equal texts", "Nr", u8("a-100"), 0},
        {"upper case umlauts", "nr", u8("ÄrGeR"), 2},
        {"kelvin sign finds k first", "Nr", u8("K"), 4},
        {"k finds the kelvin sign", "Nr", u8("\u212A"), 4},
        {"sharp s is not ss", "Nr", u8("straße"), 7},
        {"capital sharp s folds to sharp s", "Nr", u8("STRA\u1E9EE"), 7},
        {"ss finds STRASSE only", "Nr", u8("strasse"), 6},
        {"long s", "Nr", u8("S"), 8},
        {"sigma finds the final sigma", "Nr", u8("\u03A3"), 9},
        {"deseret small finds capital", "Nr", u8("\U00010428"), 10},
        {"empty text is not NULL", "Nr", u8(""), 12},
        {"trailing blank counts", "Nr", u8("A-100 "), 14},
        {"missing text", "Nr", u8("A-101"), -1},
        {"prefix is not a match", "Nr", u8("A-10"), -1},
        {"NULL finds NULL", "Nr", QVariant(), 11},
        {"number against a text column", "Nr", QVariant(12), 13},
        {"text against a number column", "Num", u8("12"), 0},
        {"number against a number column", "Num", QVariant(7), 1},
        {"double equal to an integer", "Num", QVariant(12.0), 0},
        {"text of a double", "Val", u8("2"), 1},
        {"NULL in a number column", "Num", QVariant(), 2},
        {"boolean as text", "Flag", u8("TRUE"), 0},
        {"missing number", "Num", QVariant(99), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int column = q.fieldIndex(u8(c.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(scanForRow(q, column, c.value), c.expectedRow);
        // Start somewhere after the row to find: the search does not depend on the cursor.
        q.last();
        q.prior();
        const int before = q.recNo();
        const bool found = q.locate(u8(c.field), c.value);
        EXPECT_EQ(found, c.expectedRow >= 0);
        EXPECT_EQ(q.recNo(), found ? c.expectedRow : before);
        if (found) {
            EXPECT_FALSE(q.eof());
            EXPECT_EQ(q.bof(), c.expectedRow == 0);
        }
    }
    EXPECT_FALSE(q.locate(u8("NoSuchField"), u8("A-100")));
}

TEST_F(DbLocate, FollowsChangesOfTheResult)
{
    ASSERT_TRUE(q.locate(u8("Nr"), u8("k")));
    EXPECT_EQ(q.recNo(), 4);

    // An edited row is found by its new text and no longer by its old one.
    ASSERT_TRUE(q.locate(u8("Nr"), u8("STRASSE")));
    q.edit();
    q.setValue(q.fieldIndex(u8("Nr")), u8("K"));
    q.post();
    EXPECT_TRUE(q.locate(u8("Nr"), u8("k")));
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_FALSE(q.locate(u8("Nr"), u8("strasse")));
    // A removed row is gone; rows after it move up.
    ASSERT_TRUE(q.locate(u8("Nr"), u8("k")));
    q.remove(); // the kelvin sign, row 4
    EXPECT_TRUE(q.locate(u8("Nr"), u8("k")));
    EXPECT_EQ(q.recNo(), 4); // the former row 5
    EXPECT_EQ(q.toInt64(0), 5);
    q.remove();
    EXPECT_TRUE(q.locate(u8("Nr"), u8("k")));
    EXPECT_EQ(q.recNo(), 4); // the edited former row 6
    EXPECT_EQ(q.toInt64(0), 6);
    // An appended row is found.
    q.append();
    q.setValue(0, 15);
    q.setValue(q.fieldIndex(u8("Nr")), u8("NEU"));
    q.post();
    EXPECT_TRUE(q.locate(u8("Nr"), u8("neu")));
    EXPECT_EQ(q.toInt64(0), 15);
    // Another statement on the same query builds its index anew.
    q.close();
    q.setSql(u8("SELECT Pos, Nr FROM Arts WHERE Pos >= 13 ORDER BY Pos"));
    q.open();
    EXPECT_FALSE(q.locate(u8("Nr"), u8("k")));
    EXPECT_TRUE(q.locate(u8("Nr"), u8("a-100 ")));
    EXPECT_EQ(q.recNo(), 1);
}

// The index groups texts by folding each code point with QChar::toCaseFolded; that grouping must
// never separate two texts that compare equal without regard to case. Texts compare code point by
// code point, so it is enough that code points comparing equal fold alike: all code points sorted
// by the comparison, every run of equal ones has one folded form.
TEST(DbLocateFolding, CodePointsComparingEqualFoldAlike)
{
    struct Point {
        char32_t c;
        char16_t utf16[2];
        qsizetype size;
        QStringView view() const { return QStringView(utf16, size); }
    };
    std::vector<Point> points;
    points.reserve(QChar::LastValidCodePoint + 1);
    for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        Point p{c, {0, 0}, 1};
        if (QChar::requiresSurrogates(c)) {
            p.utf16[0] = QChar::highSurrogate(c);
            p.utf16[1] = QChar::lowSurrogate(c);
            p.size = 2;
        } else {
            p.utf16[0] = char16_t(c);
        }
        points.push_back(p);
    }
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.view().compare(b.view(), Qt::CaseInsensitive) < 0;
    });
    int runs = 0, splits = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        if (points[k - 1].view().compare(points[k].view(), Qt::CaseInsensitive) != 0)
            continue;
        ++runs;
        if (QChar::toCaseFolded(points[k - 1].c) != QChar::toCaseFolded(points[k].c) && splits++ == 0)
            ADD_FAILURE() << "U+" << std::hex << quint32(points[k - 1].c) << " and U+" << quint32(points[k].c)
                          << " compare equal but fold differently";
    }
    EXPECT_EQ(splits, 0);
    EXPECT_GT(runs, 1000); // the comparison does ignore case: A/a, Ä/ä, ...
}

} // namespace
