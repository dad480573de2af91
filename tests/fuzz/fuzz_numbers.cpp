// Fuzz target of the number and date readers: fs::strToFloat, TextToFloatDef, TextToIntDef,
// DateFromLayout, DateFromMask, VariantToDateDef / VariantToDateCut, and the writers whose texts
// they read back (floatToStr, FloatToDotStr, FormatDateLayout, FormatDateTimeLayout).
//
// Input: one flag byte (bit 0: German instead of English format settings; bits 1-4: the date
// layout 0 .. 15, where 10 .. 15 are no layout), 8 bytes of a raw double, 8 bytes that pick a
// date-time, then a UTF-8 text. The text up to its first line break is read as a date with the
// mask that follows the line break.
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - strToFloat accepts exactly the plain number texts that the C library's strtod reads in full,
//   and gives the same double;
// - TextToFloatDef and TextToIntDef give either their default or one finite value whatever the
//   default, and a plain "." number reads the same under every format setting;
// - TextToIntDef agrees with strtoll on texts of digits, signs and blanks;
// - a number text written by floatToStr / FloatToDotStr reads back to the same number (15
//   significant digits; but for the few doubles whose text rounds above the largest double);
// - a date read by layout or mask is a valid date; a date written by layout or as
//   "yyyy-mm-dd hh:nn" reads back to the same date-time;
// - a date read from a query value is the default or a valid date-time.
#include "FuzzSupport.h"

#include "base/WKNumbers.h"
#include "platform/core/DateTime.h"
#include "platform/core/FloatText.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <QVariant>

#include <cerrno>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace {

/// Defaults that no reader returns by chance in one and the same call pair.
constexpr double kDefaultA = 1.5;
constexpr double kDefaultB = -2.25;
constexpr int kIntDefaultA = 7;
constexpr int kIntDefaultB = -9;
/// Date defaults outside every valid date-time.
constexpr double kNoDate = -1.0e7;
/// One second in days: the date-time round trips are exact to the millisecond.
constexpr double kDateTolerance = 1.0 / 86400.0 / 1000.0;

bool isAsciiIn(QChar c, const char* set)
{
    return c.unicode() < 128 && c.unicode() != 0 && std::strchr(set, char(c.unicode())) != nullptr;
}

/// What strtod makes of the text read with the given decimal separator: the number, when the
/// whole trimmed text is a plain number and finite (underflow to zero counts as no number).
std::optional<double> strtodOracle(const QString& text, QChar separator)
{
    const QString t = text.trimmed();
    std::string s;
    for (QChar c : t) {
        if (c == separator)
            s.push_back('.');
        else if (isAsciiIn(c, "0123456789+-eE"))
            s.push_back(char(c.unicode()));
        else
            return std::nullopt; // anything else is no plain number text
    }
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        return std::nullopt;
    if (errno == ERANGE && fsfuzz::sameBits(std::fabs(v), 0.0))
        return std::nullopt;
    return v;
}

void checkStrToFloat(const QString& text)
{
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        const std::optional<double> got = fs::strToFloat(text, sep);
        const std::optional<double> want = strtodOracle(text, sep);
        FS_FUZZ_CHECK(got.has_value() == want.has_value() && (!got || fsfuzz::sameBits(*got, *want)),
            "strToFloat('%s', '%c') gives %s%g, strtod %s%g", fsfuzz::show(text).constData(), char(sep.unicode()),
            got ? "" : "nothing ", got.value_or(0), want ? "" : "nothing ", want.value_or(0));
    }
}

void checkTextToFloat(const QString& text)
{
    const double a = TextToFloatDef(text, kDefaultA);
    const double b = TextToFloatDef(text, kDefaultB);
    const bool none = fsfuzz::sameBits(a, kDefaultA) && fsfuzz::sameBits(b, kDefaultB);
    FS_FUZZ_CHECK(none || (fsfuzz::sameBits(a, b) && std::isfinite(a)),
        "TextToFloatDef('%s') gives %g and %g for two defaults", fsfuzz::show(text).constData(), a, b);
    if (!none) {
        for (QChar c : text)
            FS_FUZZ_CHECK(c.isSpace() || isAsciiIn(c, "0123456789+-eE.,"), "TextToFloatDef read '%s' as %g",
                fsfuzz::show(text).constData(), a);
    }
    // A plain number with "." and no blanks reads the same under every format setting.
    if (!text.contains(QLatin1Char(',')) && text.trimmed() == text) {
        if (const auto plain = fs::strToFloat(text, QLatin1Char('.'))) {
            FS_FUZZ_CHECK(fsfuzz::sameBits(a, *plain), "TextToFloatDef('%s') gives %g, expected %g",
                fsfuzz::show(text).constData(), a, *plain);
        }
    }
}

void checkTextToInt(const QString& text)
{
    const int a = TextToIntDef(text, kIntDefaultA);
    const int b = TextToIntDef(text, kIntDefaultB);
    const bool none = a == kIntDefaultA && b == kIntDefaultB;
    FS_FUZZ_CHECK(none || a == b, "TextToIntDef('%s') gives %d and %d for two defaults",
        fsfuzz::show(text).constData(), a, b);
    // Oracle on texts of ASCII digits, signs and blanks: strtoll of the text without blanks.
    std::string s;
    for (QChar c : text) {
        if (isAsciiIn(c, " \t\r\n"))
            continue;
        if (!isAsciiIn(c, "0123456789+-"))
            return;
        s.push_back(char(c.unicode()));
    }
    std::optional<int> want;
    const bool shape = !s.empty() && s.find_first_of("+-", 1) == std::string::npos && s != "+" && s != "-";
    if (shape) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (errno == 0 && end == s.c_str() + s.size() && v >= INT_MIN && v <= INT_MAX)
            want = int(v);
    }
    FS_FUZZ_CHECK(want ? (a == *want && b == *want) : none, "TextToIntDef('%s') gives %d/%d, strtoll %s%d",
        fsfuzz::show(text).constData(), a, b, want ? "" : "nothing ", want.value_or(0));
}

bool isValidDateTime(double x)
{
    return std::isfinite(x) && fs::fromDateTimeNumber(x).isValid();
}

void checkDateFromLayout(const QString& text, int layout)
{
    const double d = DateFromLayout(text, layout);
    if (layout > 9) {
        FS_FUZZ_CHECK(fsfuzz::sameBits(d, fs::kDate1900), "layout %d gives %g", layout, d);
        return;
    }
    FS_FUZZ_CHECK(isValidDateTime(d) && fsfuzz::sameBits(d, std::trunc(d)),
        "DateFromLayout('%s', %d) gives %g", fsfuzz::show(text).constData(), layout, d);
    // Layouts with a four-digit year read back what they write.
    const int year = fs::fromDateTimeNumber(d).date().year();
    if ((layout == 0 || layout == 2 || layout == 7 || layout == 9) && year >= 1000) {
        const QString written = FormatDateLayout(layout, QStringLiteral("."), d);
        const double back = DateFromLayout(written, layout);
        FS_FUZZ_CHECK(fsfuzz::sameBits(back, d), "layout %d: %g written as '%s' reads %g", layout, d,
            fsfuzz::show(written).constData(), back);
    }
}

void checkDateFromMask(const QString& text, const QString& mask)
{
    const double d = DateFromMask(text, mask, kNoDate);
    FS_FUZZ_CHECK(fsfuzz::sameBits(d, kNoDate) || isValidDateTime(d), "DateFromMask('%s', '%s') gives %g",
        fsfuzz::show(text).constData(), fsfuzz::show(mask).constData(), d);
}

/// A date-time to the minute from 1000-01-01 to 9999-12-31 written as "yyyy-mm-dd hh:nn" and read
/// with the mask of the translation tables.
void checkMaskRoundTrip(std::uint64_t pick)
{
    const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const qint64 first = QDate(1000, 1, 1).toJulianDay() - epoch;
    const qint64 last = QDate(9999, 12, 31).toJulianDay() - epoch;
    const std::uint64_t minutes = pick % std::uint64_t((last - first + 1) * 1440);
    // Before day 0 the time of day is the absolute fraction of a negative number.
    const qint64 day = first + qint64(minutes / 1440);
    const double time = double(minutes % 1440) / 1440.0;
    const double x = day < 0 ? double(day) - time : double(day) + time;
    const QString written = FormatDateTimeLayout(7, QStringLiteral("-"), 1, QStringLiteral(":"), QStringLiteral(" "), 0, x);
    const double back = DateFromMask(written, QStringLiteral("YYYY-MM-DD HH:NN"), kNoDate);
    FS_FUZZ_CHECK(fs::nearlyEqual(back, x, 0.0, kDateTolerance), "%.9f written as '%s' reads %.9f", x,
        fsfuzz::show(written).constData(), back);
}

void checkVariantDates(const QString& text, double raw)
{
    for (const double d : {VariantToDateDef(QVariant(text), kNoDate), VariantToDateCut(QVariant(text), kNoDate)})
        FS_FUZZ_CHECK(fsfuzz::sameBits(d, kNoDate) || isValidDateTime(d), "VariantToDate('%s') gives %g",
            fsfuzz::show(text).constData(), d);
    // A number is taken as the date-time number itself; writing it must not fail either.
    const double d = VariantToDateDef(QVariant(raw), kNoDate);
    FS_FUZZ_CHECK(std::isfinite(raw) ? fsfuzz::sameBits(d, raw) : fsfuzz::sameBits(d, kNoDate),
        "VariantToDateDef(%g) gives %g", raw, d);
    (void)FormatDateTimeLayout(0, QStringLiteral("."), 0, QStringLiteral(":"), QStringLiteral(" "), 0, d);
}

/// From here up the 15-digit text rounds to 1.79769313486232E308, above the largest double: such a
/// text reads as no number. A limit of the general format, far beyond every physical value.
constexpr double kLargestReadBack = 1.797693134862315e308;

void checkFloatRoundTrip(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= kLargestReadBack)
        return;
    const QChar sep = fs::formatSettings().decimalSeparator;
    const QString text = fs::floatToStr(x, sep);
    const std::optional<double> back = fs::strToFloat(text, sep);
    FS_FUZZ_CHECK(back && fs::nearlyEqual(*back, x, 1e-14, 0.0), "%.17g written as '%s' reads %s%.17g", x,
        fsfuzz::show(text).constData(), back ? "" : "nothing ", back.value_or(0));
    const QString dot = FloatToDotStr(x);
    const double viaDef = TextToFloatDef(dot, kDefaultA);
    const double viaDef2 = TextToFloatDef(dot, kDefaultB);
    FS_FUZZ_CHECK(fsfuzz::sameBits(viaDef, viaDef2) && fs::nearlyEqual(viaDef, x, 1e-14, 0.0),
        "%.17g written as '%s' reads %.17g", x, fsfuzz::show(dot).constData(), viaDef);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    fs::setFormatSettings((flags & 1) != 0 ? fs::FormatSettings::german() : fs::FormatSettings::english());
    const int layout = (flags >> 1) & 15;
    const double raw = in.rawDouble();
    const std::uint64_t pick = in.u64();
    const QString all = QString::fromUtf8(in.rest());
    const qsizetype nl = all.indexOf(QLatin1Char('\n'));
    const QString text = nl < 0 ? all : all.left(nl);
    const QString mask = nl < 0 ? QStringLiteral("YYYY-MM-DD HH:NN") : all.mid(nl + 1);

    checkStrToFloat(all);
    checkTextToFloat(all);
    checkTextToInt(all);
    checkDateFromLayout(text, layout);
    checkDateFromMask(text, mask);
    checkMaskRoundTrip(pick);
    checkVariantDates(text, raw);
    checkFloatRoundTrip(raw);
    return 0;
}
