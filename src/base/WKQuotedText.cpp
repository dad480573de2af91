// Writing and reading a double-quoted item of a list text.
#include "base/WKQuotedText.h"

QString QuoteItem(const QString& Item)
{
    QString quoted = Item;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ReadQuotedItem(const QString& Text, qsizetype& Pos)
{
    QString item;
    const qsizetype n = Text.size();
    qsizetype i = Pos + 1; // after the opening quote
    while (i < n) {
        if (Text[i] == u'"') {
            if (i + 1 < n && Text[i + 1] == u'"') {
                item += u'"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        item += Text[i++];
    }
    Pos = i;
    return item;
}
