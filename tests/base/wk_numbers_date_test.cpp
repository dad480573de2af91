// Date helpers of the base library: query values to date-times, masks, layouts.
//
// Date-time numbers used below, counted by hand as days since 1899-12-30:
//   1900-01-01 = 2, 1900-03-05 = 2 + 31 + 28 + 4 = 65,
//   2024-01-01 = 45292, 2024-01-05 = 45296, 2024-03-01 = 45292 + 31 + 29 = 45352, 2024-03-05 = 45356,
//   2026-01-01 = 45292 + 366 + 365 = 46023, 2026-03-05 = 46023 + 31 + 28 + 4 = 46086;
//   14:07 = 847 / 1440 of a day, 14:07:09 = 50829 / 86400.
#include "base/WKNumbers.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

constexpr double k20240305 = 45356.0;
constexpr double k1407 = 847.0 / 1440.0;
constexpr double k140709 = 50829.0 / 86400.0;
constexpr double k20260305 = 46086.0;
// Distinct from every date below, so that a test sees when the default came back.
constexpr double kDef = 12345.25;

::testing::AssertionResult sameDate(double actual, double expected)
{
    // A millisecond is 1.2e-8 days; the encoding is far more exact than that.
    if (fs::nearlyEqual(actual, expected, 0.0, 1e-9))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

TEST(DateFromMask, ReadsPartsByMaskLetter)
{
    struct Case {
        const char* name;
        const char* text;
        const char* mask;
        double expected;
    };
    const Case cases[] = {
        { "translation_mask", "2024-03-05 14:07", "YYYY-MM-DD HH:NN", k20240305 + k1407 },
        { "lower_case_mask", "2024-03-05 14:07", "yyyy-mm-dd hh:nn", k20240305 + k1407 },
        { "german_order", "05.03.2024", "DD.MM.YYYY", k20240305 },
        { "seconds", "20240305140709", "YYYYMMDDHHNNSS", k20240305 + k140709 },
        { "text_longer_than_mask", "2024-03-05 14:07:59.123", "YYYY-MM-DD HH:NN", k20240305 + k1407 },
        { "text_shorter_than_mask", "2024-03-05", "YYYY-MM-DD HH:NN", 2.0 }, // only the 1900 defaults
        { "missing_parts", "2024", "YYYY", 45292.0 },
        { "month_13", "2024-13-05 14:07", "YYYY-MM-DD HH:NN", kDef },
        { "30_february", "2024-02-30", "YYYY-MM-DD", kDef },
        { "year_no_number", "20x4-03-05", "YYYY-MM-DD", kDef }, // year 0
        { "hour_24", "2024-03-05 24:00", "YYYY-MM-DD HH:NN", kDef },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameDate(DateFromMask(u8(c.text), u8(c.mask), kDef), c.expected));
    }
    // Without a default of its own the caller gets 1900-01-01 for a bad cell.
    EXPECT_TRUE(sameDate(DateFromMask(u8("2024-13-05 14:07"), u8("YYYY-MM-DD HH:NN")), 2.0));
}

TEST(DateFromLayout, FixedPositionsAndRepairs)
{
    struct Case {
        const char* text;
        int layout;
        double expected;
    };
    const Case cases[] = {
        { "05.03.2024", 0, k20240305 },
        { "03/05/2024", 2, k20240305 },
        { "2024-03-05", 7, k20240305 },
        { "2024.05.03", 9, k20240305 },
        { "05.03", 4, 65.0 }, // no year: 1900
        { "03.2024", 5, 45352.0 }, // no day: the 1st
        { "05.13.2024", 0, 45296.0 }, // month 13 becomes January
        { "00.00.0000", 0, 2.0 }, // day and month 0 become 1, year 0 becomes 1900
        { "ab.03.2024", 0, 45352.0 }, // an unreadable day reads as 1
        { "31.02.2024", 0, 2.0 }, // no such date
        { "", 0, 2.0 },
        { "05.03.2024", 10, 2.0 },
        { "05.03.2024", -1, 2.0 },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameDate(DateFromLayout(u8(c.text), c.layout), c.expected)) << c.text << " layout " << c.layout;
    // A two-digit year stays in the first century: 5 March of the year 24 is not 2024.
    const double year24 = DateFromLayout(u8("05.03.24"), 1);
    EXPECT_EQ(FormatDateLayout(0, u8("."), year24), u8("05.03.24"));
    EXPECT_LT(year24, 0.0);
}

TEST(FormatDateLayout, AllLayouts)
{
    const double x = k20240305 + k140709;
    const char* expected[] = { "05.03.2024", "05.03.24", "03.05.2024", "03.05.24", "05.03", "03.2024", "03.24",
        "2024.03.05", "24.03.05", "2024.05.03" };
    for (int layout = 0; layout < 10; ++layout)
        EXPECT_EQ(FormatDateLayout(layout, u8("."), x), u8(expected[layout])) << layout;
    EXPECT_EQ(FormatDateLayout(10, u8("."), x), QString());
    EXPECT_EQ(FormatDateLayout(8, u8(" / "), x), u8("24 / 03 / 05"));

    EXPECT_EQ(FormatTimeLayout(0, u8(":"), x), u8("14:07:09"));
    EXPECT_EQ(FormatTimeLayout(1, u8(":"), x), u8("14:07"));
    EXPECT_EQ(FormatTimeLayout(2, u8(":"), x), u8("07:09"));
    EXPECT_EQ(FormatTimeLayout(3, u8(":"), x), QString());
    EXPECT_EQ(FormatTimeLayout(0, u8(":"), k20240305 + 5.0 / 86400.0), u8("00:00:05"));
}

TEST(FormatDateTimeLayout, CombinationsInUse)
{
    const double x = k20260305 + k140709;
    const auto fmt = [x](int dl, const char* ds, int tl, int order) {
        return FormatDateTimeLayout(dl, u8(ds), tl, u8(":"), u8(" "), order, x);
    };
    EXPECT_EQ(fmt(7, "-", 0, 0), u8("2026-03-05 14:07:09")); // dataset writers
    EXPECT_EQ(fmt(0, ".", 1, 0), u8("05.03.2026 14:07")); // log prefix
    EXPECT_EQ(fmt(7, ".", 1, 0), u8("2026.03.05 14:07")); // translation tables
    EXPECT_EQ(fmt(7, "-", 0, 1), u8("14:07:09 2026-03-05"));
    EXPECT_EQ(fmt(7, "-", 0, 2), QString());
    // A change date written as the translation tables read it comes back unchanged.
    const QString written = FormatDateTimeLayout(7, u8("-"), 1, u8(":"), u8(" "), 0, x);
    EXPECT_TRUE(sameDate(DateFromMask(written, u8("YYYY-MM-DD HH:NN"), kDef), k20260305 + k1407));
}

// Found by fuzzing: a change date before 1899-12-30 was read as the following day.
TEST(DateFromMask, DateBefore1899KeepsItsDayAndTime)
{
    const QString written = u8("1899-12-29 06:00");
    const double x = DateFromMask(written, u8("YYYY-MM-DD HH:NN"), kDef);
    EXPECT_EQ(x, -1.25); // day -1, 0.25 day
    EXPECT_EQ(FormatDateTimeLayout(7, u8("-"), 1, u8(":"), u8(" "), 0, x), written);
}

// Found by fuzzing: a date-time number far outside the date range (a query value taken as it is)
// overflowed while being written.
TEST(FormatDateTimeLayout, NoTextForANumberThatIsNoDateTime)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1.7976931348623157e308, -1e300,
             3.0e6}) {
        EXPECT_EQ(FormatDateLayout(0, u8("."), bad), QString()) << bad;
        EXPECT_EQ(FormatTimeLayout(0, u8(":"), bad), QString()) << bad;
        EXPECT_EQ(FormatDateTimeLayout(7, u8("-"), 0, u8(":"), u8(" "), 0, bad), QString()) << bad;
    }
}

TEST(VariantToDate, NumbersTextsAndDates)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    struct Case {
        const char* name;
        QVariant value;
        double expected;
    };
    const Case cases[] = {
        { "double", QVariant(45356.5), 45356.5 },
        { "integer", QVariant(45356), k20240305 },
        { "iso_with_milliseconds", QVariant(u8("2024-03-05 14:07:09.123")), k20240305 + k140709 },
        { "iso", QVariant(u8("2024-03-05 14:07:09")), k20240305 + k140709 },
        { "iso_t", QVariant(u8("2024-03-05T14:07:09")), k20240305 + k140709 },
        { "iso_minutes", QVariant(u8("2024-03-05 14:07")), k20240305 + k1407 },
        { "iso_date", QVariant(u8("2024-03-05")), k20240305 },
        { "short_date_format", QVariant(u8("05.03.2024 14:07")), k20240305 + k1407 },
        { "short_date_one_digit", QVariant(u8("5.3.2024")), k20240305 },
        { "time_alone", QVariant(u8("14:07:09")), k140709 },
        { "qdatetime", QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), k20240305 + k140709 },
        { "qdate", QVariant(QDate(2024, 3, 5)), k20240305 },
        { "null", QVariant(), kDef },
        { "empty_text", QVariant(QString()), kDef },
        { "no_date", QVariant(u8("abc")), kDef },
        { "month_13", QVariant(u8("2024-13-05")), kDef },
        { "date_runs_into_time", QVariant(u8("2024-03-0514:07")), kDef },
        { "nan", QVariant(std::numeric_limits<double>::quiet_NaN()), kDef },
        { "invalid_qdate", QVariant(QDate()), kDef },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameDate(VariantToDateDef(c.value, kDef), c.expected));
    }
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("03/05/2024")), kDef), k20240305));
    EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("05.03.2024")), kDef), kDef));
}

// Under the settings a German system gives at start-up, a German date reads back; under the C
// locale's settings the invariant month/day/year form does. 2026-03-05 is 46086 days after
// 1899-12-30 (2 days to 1900-01-01, 365 * 126 + 31 leap days to 2026-01-01, 31 + 28 + 4 in 2026).
TEST(VariantToDate, StartUpSettingsOfGermanAndCLocales)
{
    constexpr double k20260305 = 46086.0;
    constexpr double k140709 = (14 * 3600 + 7 * 60 + 9) / 86400.0;
    {
        fs::ScopedFormatSettings de(fs::FormatSettings::fromLocale(QLocale(u8("de_DE"))));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("05.03.2026")), kDef), k20260305));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("05.03.2026 14:07:09")), kDef), k20260305 + k140709));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("03/05/2026")), kDef), kDef));
    }
    {
        fs::ScopedFormatSettings c(fs::FormatSettings::fromLocale(QLocale::c()));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("03/05/2026")), kDef), k20260305));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("03/05/2026 14:07:09")), kDef), k20260305 + k140709));
        EXPECT_TRUE(sameDate(VariantToDateDef(QVariant(u8("05.03.2026")), kDef), kDef));
    }
}

TEST(VariantToDate, CutDropsEverythingFromThePoint)
{
    EXPECT_TRUE(sameDate(VariantToDateCut(QVariant(u8("2024-03-05 14:07:09.123")), kDef), k20240305 + k140709));
    EXPECT_TRUE(sameDate(VariantToDateCut(QVariant(45356.5), kDef), 45356.5));
    // A text without "." becomes empty; a German date is cut to its day.
    EXPECT_TRUE(sameDate(VariantToDateCut(QVariant(u8("2024-03-05 14:07:09")), kDef), kDef));
    EXPECT_TRUE(sameDate(VariantToDateCut(QVariant(u8("05.03.2024")), kDef), kDef));
    EXPECT_TRUE(sameDate(VariantToDateCut(QVariant(), kDef), kDef));
}

} // namespace
