#pragma once
// Text as the XML writers (DOCX, HTML) may put it into a file. Internal to the rich-text writers.

#include "platform/core/TextChars.h"

#include <QString>
#include <QStringView>

namespace fs::richtext {

/// The text without the characters XML 1.0 forbids (fs::withoutForbiddenChars: control
/// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and halves of
/// surrogate pairs that stand alone). Every other character stays where it was, so the letters
/// around a dropped one keep their order.
inline QString xmlText(QStringView text)
{
    return fs::withoutForbiddenChars(text);
}

} // namespace fs::richtext
