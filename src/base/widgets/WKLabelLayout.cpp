// The label layout functions: ellipsis, word wrap, the laid-out block and control size, the
// anchored geometry after auto-size and the drawing origin.
#include "base/widgets/WKLabelLayout.h"

#include <algorithm>

namespace {
// Appended by both ellipsis paths below.
const QString kDots = QStringLiteral("...");
}

QString WKEllipsizeEnd(const QString& text, int available, const TWKTextWidth& width)
{
    if (width(text) <= available)
        return text;
    QString t = text;
    // Chops one QChar at a time, measuring text plus dots each round; if not even "..." fits, t
    // ends empty and the returned dots are wider than available.
    while (!t.isEmpty() && width(t + kDots) > available)
        t.chop(1);
    return t + kDots;
}

QStringList WKWrapWords(const QString& text, int available, const TWKTextWidth& width)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QStringList lines;
    QString line;
    bool lineStarted = false;
    for (const QString& word : words) {
        // lineStarted tells a line not yet begun from one that is empty, so the first word of a
        // line gets no leading blank.
        const QString candidate = lineStarted ? line + QLatin1Char(' ') + word : word;
        if (width(candidate) <= available) {
            line = candidate;
            lineStarted = true;
            continue;
        }
        lines << line; // empty only when the very first word is too wide
        // A word too wide on its own still takes a whole line and is not broken, so a line can be
        // wider than available.
        line = word;
        lineStarted = true;
    }
    lines << line;
    return lines;
}

TWKLabelLayout WKLayoutLabel(const TWKLabelLayoutInput& in, const TWKTextWidth& width)
{
    const bool rotated = in.direction == tdClockwise || in.direction == tdCounterClockwise;
    const int along = rotated ? in.controlSize.height() : in.controlSize.width();
    const int across = rotated ? in.controlSize.width() : in.controlSize.height();
    const int h = in.lineHeight;
    const bool cutEnd = in.ellipsis == epEndEllipsis || in.ellipsis == epWordEllipsis;

    TWKLabelLayout out;
    if (!in.wordWrap) {
        QString t = in.text;
        // Only end and word ellipsis cut here; with a path ellipsis and no wrap the text stays
        // whole.
        if (cutEnd && width(t) > along)
            t = WKEllipsizeEnd(t, along, width);
        out.lines << t;
    } else {
        // Word wrap works on the caption as set, so wrapped lines carry no thousand separators.
        out.lines = WKWrapWords(in.caption, along, width);
        if (in.ellipsis != epNone && h > 0) {
            // The lines that fit across the control, at least one; e.g. 40 px across and a 15 px
            // line height keep 2 lines.
            const qsizetype keep = std::max<qsizetype>(1, across / h);
            if (out.lines.size() > keep) {
                out.lines.resize(keep);
                QString& last = out.lines.last();
                // A path ellipsis appends the dots without shortening the line.
                while (cutEnd && !last.isEmpty() && width(last + kDots) > along)
                    last.chop(1);
                last += kDots;
            }
        }
    }
    int blockWidth = 0;
    for (const QString& l : out.lines)
        blockWidth = std::max(blockWidth, width(l));
    out.block = QSize(blockWidth, int(out.lines.size()) * h);

    const int W = out.block.width();
    const int H = out.block.height();
    switch (in.direction) {
    case tdNormal:
        out.controlSize = QSize(W, H);
        out.origin = QPoint(0, 0);
        break;
    case tdClockwise:
        // E.g. an 80 × 30 block turned clockwise needs a 30 × 82 control with origin (30, 0).
        out.controlSize = QSize(H, W + 2);
        out.origin = QPoint(H, 0);
        break;
    case tdUpsideDown:
        out.controlSize = QSize(W, H + 2);
        out.origin = QPoint(W, H);
        break;
    case tdCounterClockwise:
        out.controlSize = QSize(H, W + 2);
        out.origin = QPoint(-2, W + 2);
        break;
    }
    return out;
}

QRect WKAnchoredGeometry(const QRect& old, QSize newSize, Qt::Alignment horizontal, TTextLayout layout)
{
    int left = old.left();
    // E.g. old left 10, old width 100, new width 60: right alignment gives left 50, centre gives
    // 30.
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        left = old.left() + old.width() - newSize.width();
    else if (horizontal & Qt::AlignHCenter)
        left = old.left() + (old.width() - newSize.width()) / 2;
    int top = old.top();
    if (layout == tlBottom)
        top = old.top() + old.height() - newSize.height();
    else if (layout == tlCenter)
        top = old.top() + (old.height() - newSize.height()) / 2;
    return QRect(QPoint(left, top), newSize);
}

QPoint WKPlacedOrigin(const TWKLabelLayout& layout, QSize client, Qt::Alignment horizontal, TTextLayout vertical)
{
    // The free space is negative when the client is smaller than needed, which moves the text left
    // or up past the edge.
    QPoint p = layout.origin;
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        p.rx() += client.width() - layout.controlSize.width();
    else if (horizontal & Qt::AlignHCenter)
        p.rx() += (client.width() - layout.controlSize.width()) / 2;
    if (vertical == tlBottom)
        p.ry() += client.height() - layout.controlSize.height();
    else if (vertical == tlCenter)
        p.ry() += (client.height() - layout.controlSize.height()) / 2;
    return p;
}
