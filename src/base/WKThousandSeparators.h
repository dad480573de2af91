#pragma once
// Digit grouping for number texts shown by the edit and label controls.

#include <QString>

/// The text with thousand separators inserted into its integer digits when group is set and the
/// text is a plain number in the format settings in force ("1234567,5" → "1.234.567,5" with German
/// settings). A leading sign stays in front of the grouped digits ("-123456" → "-123.456"). Any
/// other text comes back unchanged: not a number, empty, already grouped, with blanks around it,
/// or in exponent form ("1E10").
QString InsertThousandSeparators(const QString& text, bool group);
