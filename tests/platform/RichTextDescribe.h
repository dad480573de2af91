#pragma once
// A short text picture of a QTextDocument's top-level paragraphs for table tests: paragraphs are
// joined by " / ", an empty one is "()", a non-left alignment leads as "<c>", "<r>" or "<j>", and
// every run of one character format is "[text|attributes]" with only the attributes that differ
// from plain 12 pt text: b, i, u, s, sup, sub, <n>pt, font=<family>, fg=#rrggbb, bg=#rrggbb.
// A line break shows as "↵", a tab as "→", a picture as "[img WxH]".

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace fs::richtext::testing {

inline QString describeRun(const QTextFragment& f)
{
    const QTextCharFormat cf = f.charFormat();
    if (cf.isImageFormat()) {
        const QTextImageFormat img = cf.toImageFormat();
        QString out;
        for (int i = 0; i < f.length(); ++i)
            out += QStringLiteral("[img %1x%2]").arg(std::lround(img.width())).arg(std::lround(img.height()));
        return out;
    }
    QStringList attrs;
    if (cf.fontWeight() >= QFont::Bold)
        attrs << QStringLiteral("b");
    if (cf.fontItalic())
        attrs << QStringLiteral("i");
    if (cf.fontUnderline())
        attrs << QStringLiteral("u");
    if (cf.fontStrikeOut())
        attrs << QStringLiteral("s");
    if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        attrs << QStringLiteral("sup");
    if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
        attrs << QStringLiteral("sub");
    if (cf.hasProperty(QTextFormat::FontPointSize) && std::abs(cf.fontPointSize() - 12.0) > 1e-9)
        attrs << QStringLiteral("%1pt").arg(cf.fontPointSize());
    const QStringList families = cf.fontFamilies().toStringList();
    if (!families.isEmpty())
        attrs << QStringLiteral("font=") + families.first();
    if (cf.hasProperty(QTextFormat::ForegroundBrush))
        attrs << QStringLiteral("fg=") + cf.foreground().color().name();
    if (cf.hasProperty(QTextFormat::BackgroundBrush))
        attrs << QStringLiteral("bg=") + cf.background().color().name();
    QString text = f.text();
    text.replace(QChar(0x2028), QStringLiteral("↵"));
    text.replace(QLatin1Char('\t'), QStringLiteral("→"));
    return QStringLiteral("[") + text + (attrs.isEmpty() ? QString() : QStringLiteral("|") + attrs.join(QLatin1Char(',')))
        + QStringLiteral("]");
}

inline QString describeBlock(const QTextBlock& block)
{
    QString out;
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a == Qt::AlignHCenter)
        out += QStringLiteral("<c>");
    else if (a == Qt::AlignRight)
        out += QStringLiteral("<r>");
    else if (a == Qt::AlignJustify)
        out += QStringLiteral("<j>");
    if (block.length() <= 1)
        return out + QStringLiteral("()");
    for (auto it = block.begin(); !it.atEnd(); ++it)
        out += describeRun(it.fragment());
    return out;
}

/// Every paragraph of the document, table cells included, in document order.
inline QString describe(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << describeBlock(b);
    return blocks.join(QStringLiteral(" / "));
}

} // namespace fs::richtext::testing
