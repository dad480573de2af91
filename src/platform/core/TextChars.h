#pragma once
// Characters no document of the program may hold: what XML 1.0 forbids (its production Char:
// #x9, #xA, #xD, #x20..#xD7FF, #xE000..#xFFFD and #x10000..#x10FFFF). A parser refuses a DOCX or
// HTML file with one of them, and a printed page shows them as empty boxes. The DOCX and HTML
// writers leave them out of every text, and the entries whose texts the program prints drop them
// as they are typed or pasted.

#include <QString>
#include <QStringView>

namespace fs {

/// The text without the characters no document may hold: control characters other than tab,
/// line feed and carriage return, U+FFFE, U+FFFF and halves of surrogate pairs that stand alone.
/// Every other character stays where it was, so the letters around a dropped one keep their order.
QString withoutForbiddenChars(QStringView text);

/// The text for an entry of one line: without the characters no document may hold
/// (withoutForbiddenChars; a vertical tab or form feed goes, it is not made a blank) nor the other
/// control characters (DEL, U+0080..U+009F), which a printed page shows as empty boxes as well,
/// and with every line break (CR LF counts as one; CR, LF, U+0085, U+2028, U+2029) and tab
/// replaced by one blank.
QString singleLineText(QStringView text);

} // namespace fs
