#pragma once
// The general float-to-text conversion that every number text of the program goes through:
// shortest form with up to 15 significant digits, in fixed notation while the value has at most
// 15 integer digits and is not below 0.00001 in magnitude, otherwise in scientific notation
// ("1E-6", "1,5E20"). The decimal separator is the one of the format settings in force unless
// one is passed.

#include <QChar>
#include <QString>
#include <optional>

namespace fs {

/// General text of x with the decimal separator in force ("1234,5" on a German locale).
QString floatToStr(double x);
/// General text of x with the given decimal separator.
QString floatToStr(double x, QChar decimalSeparator);
/// The number of characters of the general text of x, without making the text.
int floatTextLength(double x);

/// Reads a plain number text ("-12.5", "1,5E3") with the given decimal separator; blanks around
/// the number are allowed, anything else in the text gives an empty result. Thousand separators
/// are not accepted here.
std::optional<double> strToFloat(const QString& text, QChar decimalSeparator);
/// The same with the decimal separator in force.
std::optional<double> strToFloat(const QString& text);

} // namespace fs
