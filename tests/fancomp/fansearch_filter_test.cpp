// The search filter's clauses and the component's WHERE text: every text value quoted with the
// quote character doubled, numbers formatted by the program, bad input refused.
#include "fancomp/FanSearchFilter.h"
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

// With this provider text values are quoted with double quotes; the SQL Server case below shows
// single quotes, each doubled inside the value.
const QString kJet = QStringLiteral("Microsoft.JET.OLEDB.4.0");

// The case name becomes the test name, the actual clause is built when the cases are instantiated,
// and expected is the exact text it must equal.
struct ClauseCase {
    const char* name;
    QString actual;
    const char* expected;
};

class Clause : public ::testing::TestWithParam<ClauseCase> { };

TEST_P(Clause, IsBuiltAsTheRulesSay)
{
    // Both sides are compared as std::string so a failure prints the two texts in full.
    EXPECT_EQ(GetParam().actual.toStdString(), GetParam().expected);
}

// In text lists the comma also separates items, items with '%' become LIKE, and blank or lone-'%'
// items are dropped. Integer lists drop non-integers and 0 unless the fourth argument is true, and
// number lists read a decimal comma and drop 0 and text. Motor types are uppercased; with a maker
// each non-IEC type gets MotorID=0 and IEC gets the maker or 0, with one IEC term for maker 0. In
// type names, groups joined by $AND$ are ANDed and '*' becomes '%'. A category of 0 adds no sub or
// series condition.
INSTANTIATE_TEST_SUITE_P(SearchFilter, Clause,
    ::testing::Values(
        ClauseCase { "text_equal_and_like",
            ListFilter(TListFilterKind::Text, QStringLiteral("F"), QStringLiteral(";50, %60%;%; ;"), false, kJet),
            R"(((F="50") OR (F LIKE "%60%")))" },
        ClauseCase { "integers",
            ListFilter(TListFilterKind::Integer, QStringLiteral("F"), QStringLiteral("1;x;0;3;2.5"), false, kJet),
            "(F=1 OR F=3)" },
        ClauseCase { "integers_with_zero",
            ListFilter(TListFilterKind::Integer, QStringLiteral("F"), QStringLiteral("1;0"), true, kJet),
            "(F=1 OR F=0)" },
        ClauseCase { "numbers_comma_decimal",
            ListFilter(TListFilterKind::Number, QStringLiteral("F"), QStringLiteral("1,5;2.25;0;x"), false, kJet),
            "((F=1.5) OR (F=2.25))" },
        ClauseCase {
            "no_items", ListFilter(TListFilterKind::Text, QStringLiteral("F"), QStringLiteral(";;"), false, kJet), "" },
        ClauseCase { "frequency_both", FrequencyFilter(QStringLiteral("50/60"), kJet),
            R"(((Frequenz LIKE "%50%") OR (Frequenz LIKE "%60%")))" },
        ClauseCase { "frequency_none", FrequencyFilter(QStringLiteral("any"), kJet), "" },
        ClauseCase { "motor_types_and_maker", MotorFilter(QStringLiteral("EC,iec"), 12, kJet),
            R"(((Motortyp="EC" AND MotorID=0) OR (Motortyp="IEC" AND MotorID=12) OR (Motortyp="IEC" AND MotorID=0)))" },
        ClauseCase { "motor_iec_maker_zero", MotorFilter(QStringLiteral("IEC"), 0, kJet),
            R"(((Motortyp="IEC" AND MotorID=0)))" },
        ClauseCase { "motor_maker_only", MotorFilter(QString(), 12, kJet), "MotorID=12" },
        ClauseCase { "motor_types_only", MotorFilter(QStringLiteral("EC;AC"), -1, kJet),
            R"(((Motortyp="EC") OR (Motortyp="AC")))" },
        ClauseCase { "motor_nothing", MotorFilter(QString(), -1, kJet), "" },
        ClauseCase { "phases", PhaseFilter(QStringLiteral("1~/3~"), kJet), R"(((Phase="1") OR (Phase="3")))" },
        ClauseCase { "type_names_groups", TypeNameFilter(QStringLiteral("ER$AND$63;71"), kJet),
            R"(((vTypAnzeige LIKE "%ER%")) AND ((vTypAnzeige LIKE "%63%") OR (vTypAnzeige LIKE "%71%")))" },
        // Empty items and empty groups are dropped: "ER;" would otherwise add "%%", which every type
        // name matches, and the group "ER" would no longer restrict anything.
        ClauseCase { "type_names_empty_items_dropped", TypeNameFilter(QStringLiteral(";ER;$AND$$AND$63;;71;"), kJet),
            R"(((vTypAnzeige LIKE "%ER%")) AND ((vTypAnzeige LIKE "%63%") OR (vTypAnzeige LIKE "%71%")))" },
        ClauseCase { "type_names_only_separators", TypeNameFilter(QStringLiteral(";$AND$;;"), kJet), "" },
        ClauseCase {
            "type_names_star", TypeNameFilter(QStringLiteral("EC*40"), kJet), R"(((vTypAnzeige LIKE "%EC%40%")))" },
        ClauseCase { "type_names_quote", TypeNameFilter(QStringLiteral(R"(x" OR "1"="1)"), kJet),
            R"(((vTypAnzeige LIKE "%x"" OR ""1""=""1%")))" },
        ClauseCase { "voltage", VoltageFilter(QStringLiteral("400"), kJet), R"((SuchSpg LIKE "%400%"))" },
        ClauseCase { "voltage_sql_server", VoltageFilter(QStringLiteral("4'0"), QStringLiteral("SQLOLEDB")),
            "(SuchSpg LIKE '%4''0%')" },
        ClauseCase { "categories",
            CategoryFilter(QStringLiteral("3;5;9"), QStringLiteral("0;2;1"), QStringLiteral("0;0;2"))
                .value_or(QStringLiteral("<bad>")),
            "(MainKategorie=3) OR (MainKategorie=5 AND SubKategorie=2) OR (MainKategorie=9 AND SubKategorie=1 AND "
            "Serie_ID=2)" }),
    [](const auto& info) { return std::string(info.param.name); });

// CategoryFilter refuses any item that is not a whole number. It returns no value and hands the
// offending item out through the optional fourth argument.
TEST(SearchFilter, CategoryNumbersMustBeWholeNumbers)
{
    // Category numbers are written into the clause without quotes, so text such as "3 OR 1=1"
    // would reach the statement as it stands if it were not refused.
    for (const char* bad : { "3;x", "3 OR 1=1", "1.5" }) {
        QString item;
        EXPECT_FALSE(CategoryFilter(QString::fromUtf8(bad), QString(), QString(), &item).has_value()) << bad;
        EXPECT_FALSE(item.isEmpty());
    }
    // The sub-category list is checked in the same way as the main list.
    EXPECT_FALSE(CategoryFilter(QStringLiteral("3"), QStringLiteral("1) OR (1=1"), QString()).has_value());
}

// FilterTextToBoolean reads the words true and false, seen here in differing case, and the numbers
// -1 and 0; any other text, the empty one included, gives no value.
TEST(SearchFilter, BooleanTexts)
{
    EXPECT_EQ(FilterTextToBoolean(QStringLiteral("True")), true);
    EXPECT_EQ(FilterTextToBoolean(QStringLiteral("false")), false);
    EXPECT_EQ(FilterTextToBoolean(QStringLiteral("-1")), true);
    EXPECT_EQ(FilterTextToBoolean(QStringLiteral("0")), false);
    EXPECT_FALSE(FilterTextToBoolean(QStringLiteral("maybe")).has_value());
    EXPECT_FALSE(FilterTextToBoolean(QString()).has_value());
}

// The tests start from a cleared filter, which restricts nothing, and set only the fields they
// test.
TSearchFilter clearedFilter()
{
    TSearchFilter f;
    f.Clear();
    return f;
}

// Only the tests that run a search or look up article numbers need the read-only sample
// connection; building clauses alone does not.
void connect(TKesvan& k)
{
    sampletest::connectReadOnly(k);
}

// Before SetSearchFilter the WHERE text is empty. A cleared filter with no fixed code sets the
// active code to "DEM" and leaves the release-code condition as the only clause. The text starts
// and ends with a blank so it can be appended to a statement.
TEST(KesvanSearchFilter, EmptyFilterKeepsTheReleaseCodeOnly)
{
    TKesvan k;
    k.SetProvider(kJet);
    EXPECT_TRUE(k.SearchWhereText().isEmpty());
    ASSERT_TRUE(k.SetSearchFilter(clearedFilter())) << k.SearchError().toStdString();
    EXPECT_EQ(k.ActiveCode(), QStringLiteral("DEM"));
    EXPECT_EQ(k.SearchWhereText().toStdString(), R"( WHERE (FreigabeCodes LIKE "%DEM%") )");
}

TEST(KesvanSearchFilter, ReleaseCodeOfBlanksCountsAsEmpty)
{
    // A code of blanks names no release: like an empty code it becomes "DEM", and the WHERE text
    // keeps its condition (not " WHERE" cut down to " WH").
    for (const char* blanks : { " ", "   ", "\t " }) {
        SCOPED_TRACE(blanks);
        TKesvan k;
        k.SetProvider(kJet);
        k.SetFixedActiveCode(QString::fromUtf8(blanks));
        ASSERT_TRUE(k.SetSearchFilter(clearedFilter())) << k.SearchError().toStdString();
        EXPECT_EQ(k.ActiveCode(), QStringLiteral("DEM"));
        EXPECT_EQ(k.SearchWhereText().toStdString(), R"( WHERE (FreigabeCodes LIKE "%DEM%") )");
    }

    // The search without a filter: the catalogue released for "DEM", without an error. The small
    // sample releases every fan type for "TAR" but "RKE 450-3EC", which it releases for "DEM" only.
    TKesvan blank, dem;
    connect(blank);
    connect(dem);
    blank.SetFixedActiveCode(QStringLiteral("  "));
    dem.SetFixedActiveCode(QStringLiteral("DEM"));
    // A duty of 0 at 0 with no grid sets no flow or pressure limit in this test, so the lists
    // reflect the release code alone.
    ASSERT_TRUE(blank.SearchFans(0, 0, false)) << blank.SearchError().toStdString();
    ASSERT_TRUE(dem.SearchFans(0, 0, false)) << dem.SearchError().toStdString();
    QStringList blankTypes, demTypes;
    for (int i = 0; i < blank.SearchResult->Count(); ++i)
        blankTypes.append(blank.SearchResult->GetItem(i)->FvTyp);
    for (int i = 0; i < dem.SearchResult->Count(); ++i)
        demTypes.append(dem.SearchResult->GetItem(i)->FvTyp);
    EXPECT_EQ(blankTypes, QStringList { QStringLiteral("RKE 450-3EC") });
    EXPECT_EQ(blankTypes, demTypes);
}

// Clauses are joined by AND in a fixed order after the release code. Boolean texts become =0 or
// =1, and the ERP status and grade limits also keep 0, the grade NULL as well. Category lists pair
// by position: "1;9" with sub "1" gives a sub condition to 1 only.
TEST(KesvanSearchFilter, EveryClauseInItsPlace)
{
    TKesvan k;
    k.SetProvider(kJet);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    TSearchFilter f = clearedFilter();
    f.Freq = QStringLiteral("60");
    f.Motortype = QStringLiteral("EC");
    f.ExFan = QStringLiteral("False");
    f.Archiv = QStringLiteral("0");
    f.Phase = QStringLiteral("3");
    f.MainCat = QStringLiteral("1;9");
    f.SubCat = QStringLiteral("1");
    f.ERP_Status = 5;
    f.minNGrade = 62.5;
    f.FanLimit = QStringLiteral("RKE");
    f.VoltLimit = QStringLiteral("400");
    ASSERT_TRUE(k.SetSearchFilter(f)) << k.SearchError().toStdString();
    EXPECT_EQ(k.SearchWhereText().toStdString(),
        R"( WHERE (FreigabeCodes LIKE "%TAR%") AND ((Frequenz LIKE "%60%")) AND ((Motortyp="EC")) AND )"
        R"(EX_Ventilator=0 AND archiviert=0 AND ((Phase="3")) AND ((MainKategorie=1 AND SubKategorie=1) OR )"
        R"((MainKategorie=9)) AND (ERP_Status>=5 OR ERP_Status=0) AND ((ERP_grade_n >=62.5) OR (ERP_grade_n=0) OR )"
        R"((ERP_grade_n IS NULL)) AND (((vTypAnzeige LIKE "%RKE%"))) AND ((SuchSpg LIKE "%400%")) )");
    // FreqFilter gives the frequency clause alone, and SearchFilter gives back the stored filter
    // unchanged.
    EXPECT_EQ(k.FreqFilter().toStdString(), R"(((Frequenz LIKE "%60%")))");
    EXPECT_EQ(k.SearchFilter().MainCat, QStringLiteral("1;9"));

    // A series name takes the place of the categories.
    f.Serie = QStringLiteral("EC-Radialventilatoren");
    ASSERT_TRUE(k.SetSearchFilter(f));
    EXPECT_TRUE(k.SearchWhereText().contains(QStringLiteral(R"(((SerieName="EC-Radialventilatoren")) AND )")));
    EXPECT_FALSE(k.SearchWhereText().contains(QStringLiteral("MainKategorie")));
}

// SetSearchFilter stores nothing when any part fails. A non-number category, an unreadable boolean
// or a release code containing a quote each return false and keep the earlier WHERE text and
// filter.
TEST(KesvanSearchFilter, BadInputChangesNothing)
{
    TKesvan k;
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    TSearchFilter good = clearedFilter();
    good.Freq = QStringLiteral("50");
    ASSERT_TRUE(k.SetSearchFilter(good));
    const QString before = k.SearchWhereText();

    TSearchFilter f = clearedFilter();
    f.MainCat = QStringLiteral("1 OR 1=1");
    EXPECT_FALSE(k.SetSearchFilter(f));
    // The error text names the rejected item, so a caller can show which input was refused.
    EXPECT_TRUE(k.SearchError().contains(QStringLiteral("1 OR 1=1")));
    f = clearedFilter();
    f.ExFan = QStringLiteral("perhaps");
    EXPECT_FALSE(k.SetSearchFilter(f));
    f = clearedFilter();
    k.SetFixedActiveCode(QStringLiteral("TAR\" OR \"1\"=\"1"));
    EXPECT_FALSE(k.SetSearchFilter(f));
    EXPECT_EQ(k.SearchWhereText(), before);
    EXPECT_EQ(k.SearchFilter().Freq, QStringLiteral("50"));
}

// Article numbers are looked up in the catalogue and replaced by the distinct fan types they
// belong to. Unknown numbers are dropped, and the category clause is left out.
TEST(KesvanSearchFilter, ArticleNumbersNameTheirFanTypes)
{
    TKesvan k;
    connect(k);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    TSearchFilter f = clearedFilter();
    f.MainCat = QStringLiteral("4"); // dropped with article numbers
    // 100018 and 100019 are variants of "RKR 500", 100012 one of "RKN 400" (sample catalogue).
    f.ArtNoLimit = QStringLiteral("100018;100019;100012;no such");
    ASSERT_TRUE(k.SetSearchFilter(f)) << k.SearchError().toStdString();
    EXPECT_EQ(k.SearchWhereText().toStdString(),
        R"( WHERE (FreigabeCodes LIKE "%TAR%") AND (Typdaten.vtyp="RKR 500" OR Typdaten.vtyp="RKN 400") )");
    f.ArtNoLimit = QStringLiteral("no such");
    ASSERT_TRUE(k.SetSearchFilter(f));
    // When no article number matches, the clause (0=1) matches nothing instead of dropping the
    // restriction.
    EXPECT_EQ(k.SearchWhereText().toStdString(), R"( WHERE (FreigabeCodes LIKE "%TAR%") AND (0=1) )");
    // The article lookup leaves the catalogue connection closed afterwards.
    EXPECT_FALSE(k.MyADOCom()->Connected());

    TKesvan closed;
    closed.SetProvider(kJet);
    closed.SetSource(QStringLiteral("/nonexistent/"));
    closed.SetCatalog(QStringLiteral("KFX.mdb"));
    // An unreachable catalogue makes the article lookup fail, so SetSearchFilter returns false.
    EXPECT_FALSE(closed.SetSearchFilter(f));
}

// Excluded categories are ';'-separated dotted paths. A main number alone excludes all its subs
// and series, while 5.2 and 9.1.2 exclude only their branch. Before any exclusion every category
// is allowed.
TEST(KesvanSearchFilter, ExcludedCategories)
{
    TKesvan k;
    EXPECT_TRUE(k.CategoryAllowed(3, 1, 1));
    k.SetExcludedCats(QStringLiteral("3;5.2;9.1.2;x.1"));
    EXPECT_FALSE(k.CategoryAllowed(3, 1, 1));
    EXPECT_FALSE(k.CategoryAllowed(3, 7, 4));
    EXPECT_FALSE(k.CategoryAllowed(5, 2, 1));
    EXPECT_TRUE(k.CategoryAllowed(5, 1, 1));
    EXPECT_FALSE(k.CategoryAllowed(9, 1, 2));
    EXPECT_TRUE(k.CategoryAllowed(9, 1, 1));
    EXPECT_TRUE(k.CategoryAllowed(4, 1, 1));
}

} // namespace
