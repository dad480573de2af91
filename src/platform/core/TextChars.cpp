#include "platform/core/TextChars.h"

namespace fs {

namespace {

bool allowedUnit(char16_t u)
{
    return u >= 0x20 ? u < 0xFFFE : (u == 0x09 || u == 0x0A || u == 0x0D);
}

} // namespace

QString withoutForbiddenChars(QStringView text)
{
    const qsizetype n = text.size();
    QString out;
    bool changed = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        bool keep = true;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
                units = 2; // every character of the planes above the first is allowed
            else
                keep = false;
        } else if (QChar::isLowSurrogate(u)) {
            keep = false;
        } else {
            keep = allowedUnit(u);
        }
        if (!keep && !changed) {
            // Copied only from the first character to drop on: most texts have none.
            out = text.left(i).toString();
            out.reserve(n);
            changed = true;
        }
        if (keep && changed)
            out += text.mid(i, units);
        i += units - 1;
    }
    return changed ? out : text.toString();
}

QString singleLineText(QStringView entered)
{
    const QString text = withoutForbiddenChars(entered);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF: the LF that follows gives the blank
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(QChar::LineSeparator)
            || c == QChar(QChar::ParagraphSeparator) || c == QChar(0x85))
            out += u' ';
        else if (c.category() != QChar::Other_Control) // DEL and U+0080..U+009F print as boxes too
            out += c;
    }
    return out;
}

} // namespace fs
