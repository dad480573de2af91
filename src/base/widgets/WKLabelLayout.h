#pragma once
// Geometry of the label's text: line building, ellipsis, block size, control size and drawing
// origin for the four text directions. Pure functions over a text-width measure, so the layout is
// the same on screen, on paper and in tests.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>

enum TTextDirection { tdNormal, tdClockwise, tdUpsideDown, tdCounterClockwise };
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
enum TTextLayout { tlTop, tlCenter, tlBottom };

/// Width of a text in pixels in the label's font.
using TWKTextWidth = std::function<int(const QString&)>;

/// The text cut from the end until text + "..." fits into available pixels; just "..." when
/// nothing of it fits. A text that fits already comes back unchanged.
QString WKEllipsizeEnd(const QString& text, int available, const TWKTextWidth& width);

/// Greedy word wrap: words (split at single blanks) are joined with one blank while the line
/// fits into available pixels; a word that does not fit starts the next line. A first word that
/// does not fit leaves an empty first line before it.
QStringList WKWrapWords(const QString& text, int available, const TWKTextWidth& width);

struct TWKLabelLayoutInput {
    QString text; ///< the caption, grouped with thousand separators where asked
    QString caption; ///< the caption as set (word wrap works on it)
    TTextDirection direction = tdNormal;
    bool wordWrap = false;
    TEllipsisPosition ellipsis = epNone;
    QSize controlSize; ///< the control's size now
    int lineHeight = 0;
};

struct TWKLabelLayout {
    QStringList lines; ///< the lines to draw (one without word wrap)
    QSize block;       ///< width and height of the text block along the text direction
    QSize controlSize; ///< the size the control needs for the block
    QPoint origin;     ///< drawing origin of the first line inside that control size
};

/// Lays the text out: along the text the control's width (height for the rotated directions) is
/// available, across it the other dimension. Without word wrap an end or word ellipsis shortens
/// a text that does not fit. With word wrap the lines come from WKWrapWords; with an ellipsis,
/// lines beyond the available depth are dropped (the first always stays) and the last kept line
/// ends with "..." (shortened to fit for end and word ellipsis). The block is as wide as its widest
/// line and lines × line height high. Control size: W × H normal, W × (H + 2) upside down,
/// H × (W + 2) rotated; origin (0, 0) normal, (H, 0) clockwise, (W, H) upside down,
/// (−2, W + 2) counter-clockwise.
TWKLabelLayout WKLayoutLabel(const TWKLabelLayoutInput& in, const TWKTextWidth& width);

/// Geometry of an auto-sized label of the new size that keeps its anchor: the left edge, right
/// edge or centre (by horizontal alignment) and the top, centre or bottom (by layout); centres
/// move by half the size difference, rounded toward zero.
QRect WKAnchoredGeometry(const QRect& old, QSize newSize, Qt::Alignment horizontal, TTextLayout layout);

/// Drawing origin of the text inside a client area that is not auto-sized: the layout origin
/// shifted by the free space (client size − needed control size) for right, centre, centre and
/// bottom placement.
QPoint WKPlacedOrigin(const TWKLabelLayout& layout, QSize client, Qt::Alignment horizontal, TTextLayout vertical);
