// Category exclusions of the catalogue tree: parsing and the SQL clauses built from them.
#include "fancomp/ListOfFans.h"

#include <gtest/gtest.h>

namespace {

struct ClauseCase {
    const char* name;
    const char* excluded;
    const char* mainClause;
    int main;
    const char* subClause;
};

class ExclusionClauses : public ::testing::TestWithParam<ClauseCase> { };

// Parsing has to succeed before either clause is built, because both clause functions take the
// parsed entries.
TEST_P(ExclusionClauses, Text)
{
    const ClauseCase& c = GetParam();
    const auto parsed = ParseExcludedCats(QString::fromUtf8(c.excluded));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(MainCatExclusionClause(*parsed), QString::fromUtf8(c.mainClause));
    EXPECT_EQ(SubCatExclusionClause(*parsed, c.main), QString::fromUtf8(c.subClause));
}

// An empty exclusion gives an empty main clause and a sub clause without parentheses. A sub number
// of 0, as in "7.0", excludes the whole main category. Duplicates are kept. Entries naming another
// main category add nothing to a sub clause. For "5.2.7", sub 2 and series 7 are joined with OR.
INSTANTIATE_TEST_SUITE_P(Table, ExclusionClauses,
    ::testing::Values(ClauseCase { "nothing_excluded", "", "", 5, "WHERE Typdaten.MainKategorie=5 " },
        ClauseCase { "main_category", "3", "WHERE (MainCat <> 3)", 5, "WHERE (Typdaten.MainKategorie=5)" },
        ClauseCase { "two_mains_and_sub_zero", "3;7.0;7.0.2",
            "WHERE (MainCat <> 3) AND (MainCat <> 7) AND (MainCat <> 7)", 1, "WHERE (Typdaten.MainKategorie=1)" },
        ClauseCase {
            "sub_category", "5.2", "", 5, "WHERE (Typdaten.MainKategorie=5) AND ((Typdaten.SubKategorie <> 2))" },
        // Exactly series 5.2.7: fans of sub category 2 in other series and series 7 of other sub
        // categories stay.
        ClauseCase { "one_series", "5.2.7", "", 5,
            "WHERE (Typdaten.MainKategorie=5) AND ((Typdaten.SubKategorie <> 2) OR (Typdaten.Serie_ID <> 7))" },
        ClauseCase { "entries_of_other_mains_ignored", "5.2.7;6.1", "", 6,
            "WHERE (Typdaten.MainKategorie=6) AND ((Typdaten.SubKategorie <> 1))" },
        ClauseCase { "empty_entries_skipped", ";;5.2;", "", 5,
            "WHERE (Typdaten.MainKategorie=5) AND ((Typdaten.SubKategorie <> 2))" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExclusionClauses, EntriesMustBeWholeNumbers)
{
    // Each entry must be one to three whole numbers joined by dots. A failing parse reports the
    // offending entry through the second argument.
    for (const char* bad : { "3) OR (1=1", "5.x", "5..2", "1.2.3.4", "-3", "5.2.7 ;abc", "1e3" }) {
        QString entry;
        EXPECT_FALSE(ParseExcludedCats(QString::fromUtf8(bad), &entry).has_value()) << bad;
        EXPECT_FALSE(entry.isEmpty()) << bad;
    }
    // Blanks around the numbers and the dot are accepted, and Parts counts the numbers given: here
    // 2.
    const auto ok = ParseExcludedCats(QStringLiteral(" 5 . 2 "));
    ASSERT_TRUE(ok.has_value());
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ((*ok)[0].Main, 5);
    EXPECT_EQ((*ok)[0].Sub, 2);
    EXPECT_EQ((*ok)[0].Parts, 2);
}

} // namespace
