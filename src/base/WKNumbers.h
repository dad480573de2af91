#pragma once
// Number, rounding, date and key-filter helpers of the base library. They hold no state: each
// takes its inputs and returns a value. Decimal separators come from the program-wide format
// settings (platform/core/FormatSettings.h); "the text of a number" is the general float text of
// platform/core/FloatText.h (shortest form, up to 15 significant digits).
//
// Rounding ("Round" below) is to the nearest whole number with halves to even (2.5 -> 2,
// 3.5 -> 4), computed explicitly and independent of the floating-point rounding mode.
// Rounding modes: 0 = to nearest, 1 = down (Round(y - 0.5)), 2 = up (Round(y + 0.5)). Because
// halves go to even, modes 1 and 2 are floor and ceiling except where y is an odd whole number
// (1.25 to two decimals with mode 2 gives 1.26); with no decimals mode 1 cuts toward zero.

#include "platform/core/DateTime.h"

#include <QChar>
#include <QString>
#include <QVariant>

/// The decimal separator of the format settings in force.
QChar GetDecimalSeparator();

/// x rounded to n decimals (n < 0 rounds to tens, hundreds, ...) in the given mode. A whole x with
/// n >= 0 comes back unchanged. Any other mode with n = 0 returns x unchanged. When the rounding
/// cannot be done (NaN, infinity, a value beyond the 64-bit integer range) x is returned.
double RoundToDecimals(int n, int mode, double x);

/// x rounded to n significant digits in the given mode. A value with n or more integer digits is
/// rounded to a whole number whatever the mode (45.6 with n = 1 gives 46); a value below
/// 10^(-n-1) in magnitude gives 0. Negative values mirror positive ones (-456.7 with n = 2 gives
/// -457). n < 0, NaN, infinity and values beyond the 64-bit integer range return x unchanged.
double RoundToSignificant(int n, int mode, double x);

/// RoundToDecimals(2, 0, x).
double RoundTo2(double x);

/// The smallest whole number >= x as a 32-bit integer (2.1 -> 3, -2.1 -> -2); 0 when x is NaN,
/// infinite or the result lies outside the 32-bit range.
int SafeCeil(double x);

/// Key filter of a digit-only edit: backspace and "0" .. "9" pass (true); any other key is set to
/// the null character and the result is false.
bool DigitKeyFilter(QChar& Key);

/// Key filter of a number edit holding Text: backspace, "0" .. "9" and the decimal separator pass,
/// the separator only while Text holds none. Any other key, and any character above 255, is set
/// to the null character and the result is false.
bool NumberKeyFilter(const QString& Text, QChar& Key);

/// True when Text is what a number entry takes: digits with at most one decimal separator, which
/// may be "," or "." whatever the format settings (none when Whole), and at most MaxLength
/// characters. No sign, exponent, blank or letter passes, so the value is always a finite number
/// of at most MaxLength digits. The empty text is taken (it reads as 0).
bool IsNumberEntryText(const QString& Text, int MaxLength, bool Whole);

/// Number of characters of Text equal to Ch (case-sensitive). Ch must be one character; an empty
/// or longer Ch never matches and gives 0.
int CountChar(const QString& Text, const QString& Ch);

/// Deletes the first occurrence of the one-character text Ch among all characters of Text but the
/// last one (the last character is never examined). An empty or longer Ch changes nothing.
void RemoveFirstChar(QString& Text, const QString& Ch);

/// The text of x with "." as decimal separator whatever the format settings ("2.5", "1E-6"), for
/// values written into files, SQL, XML and formulas.
QString FloatToDotStr(double x);

/// Reads a number text that may use "." or "," as decimal separator and blanks (any white space)
/// as digit groups:
/// "1 234,5", "1.5" and "1,5" all read. With two separators the first one is taken as a thousands
/// mark ("1.234,5" is 1234.5); with three or more, or any other text that is no number, the result
/// is Default. An empty text gives Default.
double TextToFloatDef(const QString& Text, double Default);

/// Reads a whole number in decimal with an optional sign after removing all blanks, no-break spaces,
/// tabs and line breaks (" 12 " is 12,
/// "1 000" is 1000). Default for an empty text, a text that is no whole number ("12.0", "abc") and
/// a number outside the 32-bit range.
int TextToIntDef(const QString& Text, int Default);

/// The text of x when x > 0, or when AllowNegative and x != 0; the empty text otherwise.
QString FloatToTextOrEmpty(bool AllowNegative, double x);

/// Date-time of a query value. A number is the date-time number itself; a QDateTime, QDate or
/// QTime (on day 0, 1899-12-30) is converted; a text (cut to its first 19 characters when it has 20 or more, which
/// drops the fractions of seconds of "2024-03-05 14:07:09.123") is read as an ISO date-time
/// ("yyyy-MM-dd[ HH:mm[:ss]]", also with "T") or in the short date format in force with an
/// optional time ("H:mm" or "H:mm:ss"), or a time alone. Default for an empty, null or invalid
/// value, NaN, infinity and a text that does not read.
fs::TDateTime VariantToDateDef(const QVariant& V, fs::TDateTime Default);

/// As VariantToDateDef, but a text is first cut before its first "." (dropping fractions of
/// seconds); a text without "." becomes empty and gives Default. A number is taken as it is.
fs::TDateTime VariantToDateCut(const QVariant& V, fs::TDateTime Default);

/// Date-time read from Text by a mask such as "YYYY-MM-DD HH:NN": each mask letter Y, M, D, H, N, S
/// (any case) takes Text's character at the same position for year, month, day, hour, minute,
/// second; other mask characters are skipped. Missing parts are 1900-01-01 00:00:00; a Text
/// shorter than Mask gives only those. Parts that do not form a valid date-time (month 13, a year
/// that is no number) give Default, so one bad cell never stops a table load.
fs::TDateTime DateFromMask(const QString& Text, const QString& Mask, fs::TDateTime Default = fs::kDate1900);

/// Date read from fixed character positions of Text for one of ten layouts:
/// 0 dd.mm.yyyy, 1 dd.mm.yy, 2 mm.dd.yyyy, 3 mm.dd.yy, 4 dd.mm, 5 mm.yyyy, 6 mm.yy, 7 yyyy.mm.dd,
/// 8 yy.mm.dd, 9 yyyy.dd.mm (any separator character). A missing or unreadable part gives year
/// 1900, month 1, day 1; a month of 0 or above 12 and a day of 0 or above 31 become 1, a year of 0
/// becomes 1900; a two-digit year is taken as it stands (year 26, not 2026). A date that does not
/// exist (30 February) gives 1900-01-01; so does a layout outside 0 .. 9.
fs::TDateTime DateFromLayout(const QString& Text, int Layout);

/// Date of x in one of the layouts of DateFromLayout, parts joined by Separator (day and month with
/// two digits, "yy" as the 3rd and 4th digit of the year); the empty text for any other layout and
/// for an x that is no date-time (NaN, infinity, outside the years 1 .. 9999).
QString FormatDateLayout(int Layout, const QString& Separator, fs::TDateTime x);

/// Time of x: layout 0 hh:nn:ss, 1 hh:nn, 2 nn:ss with Separator in place of ":", two digits each;
/// the empty text for any other layout and for an x that is no date-time.
QString FormatTimeLayout(int Layout, const QString& Separator, fs::TDateTime x);

/// Date text and time text of x joined by Join, the date first for Order 0 and the time first for
/// Order 1; the empty text for any other order and for an x that is no date-time. FormatDateTimeLayout(7, "-", 0, ":", " ", 0, x)
/// gives "2026-03-05 14:07:09".
QString FormatDateTimeLayout(int DateLayout, const QString& DateSeparator, int TimeLayout, const QString& TimeSeparator,
    const QString& Join, int Order, fs::TDateTime x);

/// Phase notation of motor voltages: every "1x" becomes "1~", then every "3x" becomes "3~"
/// ("1x230V" -> "1~230V"); case-sensitive, so "1X230V" stays.
QString ReplacePhaseNotation(const QString& Text);

/// Text between single quotes with every inner single quote doubled ("O'Neil" -> 'O''Neil'), the
/// standard SQL string literal: no value can end its literal early.
QString QuoteSingle(const QString& Text);
/// Text between double quotes with every inner double quote doubled (the Access SQL string literal).
QString QuoteDouble(const QString& Text);
