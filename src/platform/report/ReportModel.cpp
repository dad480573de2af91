// The report model's helpers: escaping values for memo markup, and finding objects, bands and
// pages by name.
#include "platform/report/ReportModel.h"

namespace fs::report {

QString escapeMarkup(const QString& text)
{
    QString out;
    // Each entity is longer than the character it replaces, so a text with many of them outgrows
    // this reserve; it only saves the first few reallocations.
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        // A CR followed by LF consumes both, so "a\r\nb" becomes "a<br>b" with one break, not two;
        // a lone CR still gives a break.
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("<br>");
            break;
        case u'\n': out += QStringLiteral("<br>"); break;
        default: out += c;
        }
    }
    return out;
}

// Returns the first object with that name, so of two same-named objects the later one is never
// found; no match gives nullptr. The pointer goes into objects and is invalid once that vector
// reallocates.
ReportObject* ReportBand::find(const QString& objectName)
{
    for (ReportObject& o : objects)
        if (o.name == objectName)
            return &o;
    return nullptr;
}

ReportBand* ReportPage::find(const QString& bandName)
{
    for (ReportBand& b : bands)
        if (b.name == bandName)
            return &b;
    return nullptr;
}

ReportPage* Report::find(const QString& pageName)
{
    for (ReportPage& p : pages)
        if (p.name == pageName)
            return &p;
    return nullptr;
}

} // namespace fs::report
