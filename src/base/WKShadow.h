#pragma once
// Drop shadows of the text-block pictures: lines beside a picture's rectangle, darkest next to
// the picture and lightening outwards, and the colour shift in HLS space that produces them.

#include <QColor>
#include <QFlags>
#include <QLine>
#include <QList>
#include <QRect>

class QPainter;

/// Shape of a shadow: how the line at distance f grows or shrinks with f.
enum TShadowType { stVergrößern, stGerade, stVerkleinern, stLinksfallend, stRechtsfallend };

/// Sides of a picture that get a shadow; as a set they are the bits 1, 2, 4, 8 in this order (the
/// values the picture table stores).
enum TShadowPos { spLeft = 1, spRight = 2, spTop = 4, spBottom = 8 };
Q_DECLARE_FLAGS(TShadows, TShadowPos)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShadows)

/// One shadow line: from p1 to p2, both points included, one pixel wide, horizontal or vertical.
struct TShadowLine {
    QLine line;
    QColor color;
};

/// The colour moved in HLS space on the 0…240 scale of hue, luminance and saturation: H +=
/// Round(239 · dH), L += Round(240 · dL), S += Round(240 · dS) (halves to even), each then held
/// to 0…240 before the conversion back, so a luminance pushed past the scale gives white rather
/// than a wrapped, dark colour. An invalid colour is returned unchanged.
QColor ShiftColorHLS(const QColor& color, double dH, double dL, double dS);

/// The shadow lines around rect (its right and bottom edges lie at x + width and y + height, just
/// outside it), side by side in the order left, right, top, bottom and on each side from f = size
/// down to 1 (for a negative size from size up to −1). Line f is at distance f (left: x = L −
/// offset − f − 1; right: x = R + offset + f; top and bottom alike) and runs along the rectangle
/// widened by lengthOffset + offset at both ends, stretched or shortened by f at each end as shape
/// says. Its colour is color with the luminance raised by f / size (the line next to the picture
/// darkest, the outermost white at most). No lines for size 0 or no sides.
QList<TShadowLine> ShadowLines(const QRect& rect, TShadows sides, TShadowType shape, int size, const QColor& color,
                               int offset, int lengthOffset);

/// Draws ShadowLines into painter, each colour ANDed with what is below (a light colour leaves
/// the background, a dark one darkens it) where the painter's device supports raster operations,
/// multiplied with it elsewhere (printers, PDF). The painter's state is kept.
void DrawPictureShadow(QPainter& painter, const QRect& rect, TShadows sides, TShadowType shape, int size,
                       const QColor& color, int offset, int lengthOffset);
