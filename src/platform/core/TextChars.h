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

} // namespace fs
