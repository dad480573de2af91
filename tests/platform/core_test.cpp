// Number texts, date-time numbers, rounding primitives and the PNG chunk frame of the platform
// core.
#include "platform/core/DateTime.h"
#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/PngChunks.h"
#include "platform/core/Rounding.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

struct FloatTextCase {
    const char* name;
    double value;
    const char* text; // with "," as decimal separator
};

class FloatTextGeneral : public ::testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatTextGeneral, WritesShortestGeneralForm)
{
    const auto& c = GetParam();
    EXPECT_EQ(fs::floatToStr(c.value, QLatin1Char(',')), QString::fromUtf8(c.text));
    EXPECT_EQ(fs::floatTextLength(c.value), int(std::strlen(c.text)));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatTextGeneral,
    ::testing::Values(FloatTextCase{"zero", 0.0, "0"}, FloatTextCase{"integer", 1200.0, "1200"},
                      FloatTextCase{"fraction", 1234.5, "1234,5"}, FloatTextCase{"negative", -0.25, "-0,25"},
                      FloatTextCase{"tenth_is_not_binary", 0.1, "0,1"},
                      FloatTextCase{"fifteen_digits_round", 114.99999999999999, "115"},
                      FloatTextCase{"small_fixed", 0.00001, "0,00001"},
                      FloatTextCase{"smaller_scientific", 0.000001, "1E-6"},
                      FloatTextCase{"fifteen_integer_digits", 123456789012345.0, "123456789012345"},
                      FloatTextCase{"sixteen_integer_digits", 1234567890123456.0, "1,23456789012346E15"},
                      FloatTextCase{"large", 1.5e20, "1,5E20"},
                      FloatTextCase{"negative_scientific", -1.25e-7, "-1,25E-7"},
                      FloatTextCase{"three_digit_exponent", 1e-300, "1E-300"},
                      FloatTextCase{"below_one_with_zeros", 0.000123, "0,000123"},
                      FloatTextCase{"not_a_number", std::nan(""), "NAN"},
                      FloatTextCase{"minus_infinity", -std::numeric_limits<double>::infinity(), "-INF"}),
    [](const auto& info) { return std::string(info.param.name); });

// The length of the general text without the text, over values of every magnitude and of the
// digit counts where the text changes its form.
TEST(FloatText, LengthIsThatOfTheText)
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-320, 308);
    for (int k = 0; k < 20000; ++k) {
        double x = mantissa(random) * std::pow(10.0, exponent(random) % (k % 2 ? 22 : 320));
        if (k % 3 == 0)
            x = std::round(x * 1e3) / 1e3; // fewer digits
        if (k % 5 == 0)
            x = -x;
        ASSERT_EQ(fs::floatTextLength(x), fs::floatToStr(x, QLatin1Char('.')).size()) << x;
    }
}

TEST(FloatText, UsesSeparatorInForceAndReadsBack)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    EXPECT_EQ(fs::floatToStr(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(fs::strToFloat(QStringLiteral(" 2,5 ")), 2.5);
    EXPECT_FALSE(fs::strToFloat(QStringLiteral("2.5")).has_value());
    {
        fs::ScopedFormatSettings english(fs::FormatSettings::english());
        EXPECT_EQ(fs::floatToStr(2.5), QStringLiteral("2.5"));
        EXPECT_EQ(fs::strToFloat(QStringLiteral("+1.5E3")), 1500.0);
    }
    EXPECT_EQ(fs::formatSettings().decimalSeparator, QLatin1Char(','));
    for (const char* bad : {"", "-", "abc", "1,2,3", "1e", "1e999"})
        EXPECT_FALSE(fs::strToFloat(QString::fromLatin1(bad), QLatin1Char(','))) << bad;
}

TEST(DateTimeNumber, EncodesDaysSince1899AndRoundTrips)
{
    EXPECT_EQ(fs::encodeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(fs::encodeDateTime(1900, 1, 1), fs::kDate1900);
    const auto noon = fs::encodeDateTime(2024, 3, 5, 12, 0, 0);
    ASSERT_TRUE(noon.has_value());
    EXPECT_DOUBLE_EQ(*noon, 45356.5); // 2024-03-05 is day 45356
    EXPECT_FALSE(fs::encodeDateTime(2024, 13, 1));
    EXPECT_FALSE(fs::encodeDateTime(2023, 2, 29));
    EXPECT_FALSE(fs::encodeDateTime(2024, 1, 1, 24, 0, 0));
    const auto t = fs::encodeDateTime(2026, 3, 5, 14, 7, 9, 250);
    ASSERT_TRUE(t);
    const QDateTime back = fs::fromDateTimeNumber(*t);
    EXPECT_EQ(back.date(), QDate(2026, 3, 5));
    EXPECT_EQ(back.time(), QTime(14, 7, 9, 250));
    EXPECT_DOUBLE_EQ(fs::toDateTimeNumber(back), *t);
}

// Found by fuzzing: a date-time before 1899-12-30 was encoded as day + time, which reads back as
// the next day at 24 h minus the time. Day -1 is 1899-12-29; 06:00 is 0.25 day, so -1.25.
TEST(DateTimeNumber, BeforeDayZeroTheTimeIsTheAbsoluteFraction)
{
    EXPECT_EQ(fs::encodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    EXPECT_EQ(fs::toDateTimeNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(fs::fromDateTimeNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // Round trips far before day 0, to the millisecond.
    for (const QDateTime& dt : {QDateTime(QDate(1234, 9, 25), QTime(2, 51)), QDateTime(QDate(1, 1, 1), QTime(23, 59, 59, 999)),
             QDateTime(QDate(1899, 12, 29), QTime(0, 0, 0, 1))}) {
        const auto x = fs::encodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
            dt.time().minute(), dt.time().second(), dt.time().msec());
        ASSERT_TRUE(x) << dt.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(fs::fromDateTimeNumber(*x), dt) << *x;
        EXPECT_EQ(fs::toDateTimeNumber(dt), *x);
    }
}

// Found by fuzzing: a number from outside (a catalogue cell, a query value) far beyond the date
// range made the day count overflow its integer conversion.
TEST(DateTimeNumber, NoDateOutsideTheYears1To9999)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf, 1.7976931348623157e308, -1e300, 1e19, fs::kMaxDateTime,
             fs::kMinDateTime - 1.0})
        EXPECT_FALSE(fs::fromDateTimeNumber(bad).isValid()) << bad;
    // 9999-12-31 is day 2958465 and 0001-01-01 day -693593 (counted from 1899-12-30).
    EXPECT_EQ(fs::fromDateTimeNumber(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    EXPECT_EQ(fs::fromDateTimeNumber(-693593.0), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    // A negative number keeps its time in the absolute fraction: -693593.25 is 0001-01-01 06:00.
    EXPECT_EQ(fs::fromDateTimeNumber(-693593.25), QDateTime(QDate(1, 1, 1), QTime(6, 0)));
}

TEST(Rounding, HalfToEvenWithoutFloatingPointMode)
{
    struct Case {
        double x;
        std::int64_t expected;
    };
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{2.4999, 2},
                          Case{-0.5, 0}, Case{1e15 + 0.5, 1000000000000000}})
        EXPECT_EQ(fs::roundHalfEven(c.x), c.expected) << c.x;
    EXPECT_FALSE(fs::roundHalfEven(1e19));
    EXPECT_FALSE(fs::roundHalfEven(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(fs::truncToInt64(-2.7), -2);
}

} // namespace

namespace {

// The settings derived from a locale, in the form the program reads and writes dates and numbers
// with. Expected values are the locales' conventions (German "05.03.2026 14:07:09" and "1.234,5";
// the invariant "03/05/2026" and "1,234.5"; US "3/5/2026 2:07:09 PM"; Spanish "5/3/2026 14:07:09";
// Finnish "5.3.2026 14.07.09"), with four-digit years and without time-zone names.
struct LocaleCase {
    const char* name;
    QLocale locale;
    QChar decimal, thousand, dateSep, timeSep;
    const char* shortDate;
    const char* longTime;
};

TEST(FormatSettingsOfLocale, FourDigitYearsNoZoneTheLocalesSeparators)
{
    const LocaleCase cases[] = {
        {"de_DE", QLocale(QStringLiteral("de_DE")), u',', u'.', u'.', u':', "dd.MM.yyyy", "HH:mm:ss"},
        {"C", QLocale::c(), u'.', u',', u'/', u':', "MM/dd/yyyy", "HH:mm:ss"},
        {"en_US", QLocale(QStringLiteral("en_US")), u'.', u',', u'/', u':', "M/d/yyyy", "h:mm:ss AP"},
        {"es_ES", QLocale(QStringLiteral("es_ES")), u',', u'.', u'/', u':', "d/M/yyyy", "H:mm:ss"},
        {"fi_FI", QLocale(QStringLiteral("fi_FI")), u',', QChar(), u'.', u'.', "d.M.yyyy", "H.mm.ss"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::FormatSettings s = fs::FormatSettings::fromLocale(c.locale);
        EXPECT_EQ(s.decimalSeparator, c.decimal);
        if (!c.thousand.isNull()) {
            EXPECT_EQ(s.thousandSeparator, c.thousand);
        }
        EXPECT_NE(s.thousandSeparator, s.decimalSeparator);
        EXPECT_EQ(s.dateSeparator, c.dateSep);
        EXPECT_EQ(s.timeSeparator, c.timeSep);
        EXPECT_EQ(s.shortDateFormat, QString::fromLatin1(c.shortDate));
        EXPECT_EQ(s.longTimeFormat, QString::fromLatin1(c.longTime));
        // Round trip of a date-time through the derived formats.
        const QDateTime dt(QDate(2026, 3, 5), QTime(14, 7, 9));
        const QString format = s.shortDateFormat + QLatin1Char(' ') + s.longTimeFormat;
        EXPECT_EQ(QDateTime::fromString(dt.toString(format), format), dt) << dt.toString(format).toStdString();
    }
    // The German settings of a German system are the program's own German settings.
    const fs::FormatSettings de = fs::FormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")));
    const fs::FormatSettings own = fs::FormatSettings::german();
    EXPECT_EQ(de.shortDateFormat, own.shortDateFormat);
    EXPECT_EQ(de.longTimeFormat, own.longTimeFormat);
}

} // namespace

TEST(PngChunks, EveryChunkMustLieInsideThePng)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer out(&png);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && picture.save(&out, "PNG"));
    // Signature (8 bytes), then the header chunk: length 13 at 8, its type at 12.
    ASSERT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    QByteArray headerTooLong = png;
    headerTooLong[8] = char(0x65); // 1.7 GB
    const qsizetype end = png.size() - 12; // the end chunk: length 0, "IEND", check sum
    const QByteArray beforeEnd = png.left(end) + QByteArray::fromHex("00000005") + "tEXt" + "abcd";
    const struct {
        const char* name;
        QByteArray bytes;
        bool inside;
    } cases[] = {
        {"whole", png, true},
        {"bytes after the end chunk", png + "trailing", true},
        // The end chunk's check sum may be missing (picture readers read such files), nothing else.
        {"end chunk without its check sum", png.left(png.size() - 4), true},
        {"end chunk with part of its check sum", png.left(png.size() - 1), true},
        {"cut inside the end chunk's header", png.left(png.size() - 5), false},
        {"cut before the end chunk", png.left(end), false},
        {"end chunk naming data past the bytes", png.left(end) + QByteArray::fromHex("00000005") + "IEND", false},
        {"another chunk without its check sum", png.left(end) + QByteArray::fromHex("00000004") + "tEXtabcd", false},
        {"a chunk longer than what is left", beforeEnd + png.right(12).left(3), false},
        {"header chunk of 1.7 GB", headerTooLong, false},
        {"no PNG", QByteArray("GIF89a") + QByteArray(40, '\0'), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::pngChunksInside(c.bytes), c.inside);
        // On a device: from its position, which it is back at afterwards.
        QByteArray prefixed = "xyz" + c.bytes;
        QBuffer device(&prefixed);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        device.seek(3);
        EXPECT_EQ(fs::startsAsPng(device), c.bytes.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(fs::pngChunksInside(device), c.inside);
        EXPECT_EQ(device.pos(), 3);
        if (c.inside) {
            // What the check lets through, the picture reader reads whole.
            const QImage read = QImage::fromData(c.bytes, "PNG");
            ASSERT_EQ(read.size(), picture.size());
            EXPECT_EQ(read.pixelColor(19, 9), QColor(Qt::blue));
        }
    }
}
