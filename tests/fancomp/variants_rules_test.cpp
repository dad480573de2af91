// The release-code clause (also run against the sample catalogue) and the motor poles around a
// belt-drive speed.
#include "base/WKADOQuery.h"
#include "fancomp/VariantsRules.h"
#include "sample_holder.h"

#include <gtest/gtest.h>

namespace {

// The provider decides the quote character in the clause: double quotes here, single quotes for
// "SQLOLEDB".
const QString kJet = QStringLiteral("Microsoft.JET.OLEDB.4.0");
const QString kField = QStringLiteral("Var_FreigabeCodes");

TEST(ReleaseCodeFilter, TermsPerCode)
{
    // Empty or blank codes give an empty clause that still has a value, meaning no filter at all,
    // not a failure.
    EXPECT_EQ(ReleaseCodeFilter(QString(), kJet, kField), QString());
    EXPECT_EQ(ReleaseCodeFilter(QStringLiteral("   "), kJet, kField), QString());
    EXPECT_EQ(ReleaseCodeFilter(QStringLiteral("TAR"), kJet, kField),
        QStringLiteral("(Var_FreigabeCodes LIKE \"%TAR%\") AND "));
    // Codes split on runs of spaces, each becomes one LIKE term, the terms are joined by OR, and a
    // trailing " AND " lets the caller prepend the clause to the rest of its WHERE.
    EXPECT_EQ(ReleaseCodeFilter(QStringLiteral("  TAR   DEM "), kJet, kField),
        QStringLiteral("(Var_FreigabeCodes LIKE \"%TAR%\" OR Var_FreigabeCodes LIKE \"%DEM%\") AND "));
    EXPECT_EQ(ReleaseCodeFilter(QStringLiteral("TAR"), QStringLiteral("SQLOLEDB"), QStringLiteral("FreigabeCodes")),
        QStringLiteral("(FreigabeCodes LIKE '%TAR%') AND "));
}

TEST(ReleaseCodeFilter, TextsThatAreNoCodesGiveNoClause)
{
    // Each text holds a quote, a LIKE wildcard, a semicolon or '=', and gives nullopt instead of a
    // clause.
    for (const char* codes : { "TA'R", "TAR%", "T_R", "TAR \"x", "TAR;DEM", "TAR OR 1=1" }) {
        SCOPED_TRACE(codes);
        EXPECT_FALSE(ReleaseCodeFilter(QString::fromUtf8(codes), kJet, kField).has_value());
    }
}

TEST(ReleaseCodeFilter, SelectsTheReleasedVariants)
{
    // RKE 400-3EC has two variants released for TAR and one for DEM only.
    auto com = samplehold::smallHolder();
    ASSERT_EQ(com->StartConn2(), dcsNew);
    TWKADOQuery q;
    q.setConnection(com->ADOConnection());
    const auto count = [&](const char* codes) {
        // The connection's own Provider is passed so the quoting matches the database actually
        // opened.
        const std::optional<QString> clause = ReleaseCodeFilter(QString::fromUtf8(codes), com->Provider(), kField);
        EXPECT_TRUE(clause.has_value());
        q.close();
        q.setSql(QStringLiteral("SELECT * FROM Varianten WHERE ") + clause.value_or(QString())
            + QStringLiteral("vtyp=\"RKE 400-3EC\" ORDER By Pos"));
        q.Open();
        return q.recordCount();
    };
    EXPECT_EQ(count("TAR"), 2);
    EXPECT_EQ(count("dem"), 1); // LIKE ignores letter case
    EXPECT_EQ(count("TAR DEM"), 3);
    // An empty code list yields an empty clause, so all three rows come back.
    EXPECT_EQ(count(""), 3);
    com->StopConn(dcsNew);
}

struct PoleCase {
    const char* name;
    int f;
    double n;
    int forSpeed;
    int aboveSpeed;
};

class MotorPoles : public ::testing::TestWithParam<PoleCase> { };

TEST_P(MotorPoles, BelowAndAboveTheSpeed)
{
    const PoleCase& c = GetParam();
    // The thresholds equal 100·f/poles, for example 5000/6 = 833. At 50 Hz and 1300 1/min, 1250 ≤
    // 1300 < 2500 gives 4 poles, and the next count above is 2. A threshold itself counts (2500
    // gives 2, with 0 above), and below the 12-pole threshold the result is 0.
    EXPECT_EQ(MotorPolesForSpeed(c.f, c.n), c.forSpeed);
    EXPECT_EQ(MotorPolesAboveSpeed(c.f, c.n), c.aboveSpeed);
}

// Thresholds 50 Hz: 2500, 1250, 833, 625, 500, 417; 60 Hz: 3000, 1500, 1000, 750, 600, 500.
INSTANTIATE_TEST_SUITE_P(Variants, MotorPoles,
    ::testing::Values(PoleCase { "hz50_1300", 50, 1300, 4, 2 }, PoleCase { "hz50_2500", 50, 2500, 2, 0 },
        PoleCase { "hz50_2499", 50, 2499, 4, 2 }, PoleCase { "hz50_833", 50, 833, 6, 4 },
        PoleCase { "hz50_417", 50, 417, 12, 10 }, PoleCase { "hz50_416", 50, 416, 0, 12 },
        PoleCase { "hz60_3000", 60, 3000, 2, 0 }, PoleCase { "hz60_1000", 60, 1000, 6, 4 },
        PoleCase { "hz60_500", 60, 500, 12, 10 }, PoleCase { "hz60_499", 60, 499, 0, 12 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
