// TWKNumberValidator and TWKSingleLineValidator: the texts the number entries accept, and line
// breaks of single-line entries turned into blanks.
#include "base/widgets/WKInputValidators.h"

TWKNumberValidator::TWKNumberValidator(TKind kind, int maxLength, QObject* parent)
    : QValidator(parent)
    , kind_(kind)
    , maxLength_(maxLength)
{
}

bool TWKNumberValidator::Accepts(TKind kind, int maxLength, const QString& text)
{
    if (text.size() > maxLength)
        return false;
    int separators = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            continue;
        if (kind == Decimal && (c == u',' || c == u'.') && ++separators == 1)
            continue;
        return false;
    }
    return true;
}

QValidator::State TWKNumberValidator::validate(QString& input, int&) const
{
    return Accepts(kind_, maxLength_, input) ? Acceptable : Invalid;
}

QString TWKSingleLineValidator::SingleLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF: the LF that follows gives the blank
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(QChar::LineSeparator)
            || c == QChar(QChar::ParagraphSeparator) || c == u'\v' || c == u'\f')
            out += u' ';
        else
            out += c;
    }
    return out;
}

QValidator::State TWKSingleLineValidator::validate(QString& input, int& pos) const
{
    // The part before the cursor and the part after it are cleaned apart, so the cursor stays
    // behind what was just typed or pasted.
    const QString before = SingleLine(input.left(pos));
    input = before + SingleLine(input.mid(pos));
    pos = int(before.size());
    return Acceptable;
}

void TWKSingleLineValidator::fixup(QString& input) const
{
    input = SingleLine(input);
}
