// The picture shadows: the colour shift in HLS space, the shadow lines beside a rectangle for the
// chosen sides and shape, and drawing them.
#include "base/WKShadow.h"

#include "platform/core/Rounding.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace {

// The HLS scale of the desktop colour routines: hue, luminance and saturation run from 0 to 240,
// the RGB channels from 0 to 255. All conversions are integer, with the rounding terms of those
// routines (each division rounds to nearest by adding half the divisor).
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3; // hue of a grey, where it is undefined

struct Hls {
    int h, l, s;
};

Hls rgbToHls(int r, int g, int b)
{
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    Hls out{kUndefinedHue, ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax), 0};
    if (cMax == cMin)
        return out;
    const int delta = cMax - cMin;
    if (out.l <= kHlsMax / 2)
        out.s = (delta * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    else
        out.s = (delta * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + delta / 2) / delta;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + delta / 2) / delta;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + delta / 2) / delta;
    if (r == cMax)
        out.h = bDelta - gDelta;
    else if (g == cMax)
        out.h = kHlsMax / 3 + rDelta - bDelta;
    else
        out.h = 2 * kHlsMax / 3 + gDelta - rDelta;
    if (out.h < 0)
        out.h += kHlsMax;
    if (out.h > kHlsMax)
        out.h -= kHlsMax;
    return out;
}

// One channel from the two magic values and a hue (which may lie one third outside the scale).
int hueToChannel(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

QColor hlsToRgb(const Hls& c)
{
    if (c.s == 0) {
        const int v = c.l * kRgbMax / kHlsMax;
        return QColor(v, v, v);
    }
    const int magic2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                          : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * c.l - magic2;
    auto channel = [&](int hue) {
        const int v = (hueToChannel(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
        return std::clamp(v, 0, kRgbMax);
    };
    return QColor(channel(c.h + kHlsMax / 3), channel(c.h), channel(c.h - kHlsMax / 3));
}

int roundShift(double scale, double fraction)
{
    const auto r = fs::roundHalfEven(scale * fraction);
    if (!r)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(*r, -2 * kHlsMax, 2 * kHlsMax));
}

} // namespace

QColor ShiftColorHLS(const QColor& color, double dH, double dL, double dS)
{
    if (!color.isValid())
        return color;
    const QColor rgb = color.toRgb();
    Hls c = rgbToHls(rgb.red(), rgb.green(), rgb.blue());
    c.h = std::clamp(c.h + roundShift(kHlsMax - 1, dH), 0, kHlsMax);
    c.l = std::clamp(c.l + roundShift(kHlsMax, dL), 0, kHlsMax);
    c.s = std::clamp(c.s + roundShift(kHlsMax, dS), 0, kHlsMax);
    return hlsToRgb(c);
}

QList<TShadowLine> ShadowLines(const QRect& rect, TShadows sides, TShadowType shape, int size, const QColor& color,
                               int offset, int lengthOffset)
{
    QList<TShadowLine> lines;
    if (size == 0 || !sides)
        return lines;
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();   // first column right of the rectangle
    const int bottom = rect.y() + rect.height(); // first row below the rectangle
    const int spread = lengthOffset + offset;
    const int t1 = top - spread;
    const int b1 = bottom + spread;
    const int l1 = left - spread;
    const int r1 = right + spread;

    // How the two ends of line f move with f: start + startSign · f, end + endSign · f.
    struct Ends {
        int startSign, endSign;
    };
    auto ends = [shape](TShadowPos side) -> Ends {
        // Falling to the left: the left and top shadows slide towards the end, the right and
        // bottom ones towards the start; falling to the right the other way round.
        const bool leadingSide = side == spLeft || side == spTop;
        switch (shape) {
        case stVergrößern:
            return {-1, 1};
        case stGerade:
            return {0, 0};
        case stVerkleinern:
            return {1, -1};
        case stLinksfallend:
            return leadingSide ? Ends{1, 1} : Ends{-1, -1};
        case stRechtsfallend:
            return leadingSide ? Ends{-1, -1} : Ends{1, 1};
        }
        return {0, 0};
    };

    const int step = size > 0 ? -1 : 1;
    for (TShadowPos side : {spLeft, spRight, spTop, spBottom}) {
        if (!sides.testFlag(side))
            continue;
        const Ends e = ends(side);
        for (int f = size; f != 0; f += step) {
            const QColor c = ShiftColorHLS(color, 0.0, static_cast<double>(f) / size, 0.0);
            QLine line;
            switch (side) {
            case spLeft:
                line = QLine(left - offset - f - 1, t1 + e.startSign * f, left - offset - f - 1, b1 + e.endSign * f);
                break;
            case spRight:
                line = QLine(right + offset + f, t1 + e.startSign * f, right + offset + f, b1 + e.endSign * f);
                break;
            case spTop:
                line = QLine(l1 + e.startSign * f, top - offset - f - 1, r1 + e.endSign * f, top - offset - f - 1);
                break;
            case spBottom:
                line = QLine(l1 + e.startSign * f, bottom + offset + f, r1 + e.endSign * f, bottom + offset + f);
                break;
            }
            lines.append({line, c});
        }
    }
    return lines;
}

void DrawPictureShadow(QPainter& painter, const QRect& rect, TShadows sides, TShadowType shape, int size,
                       const QColor& color, int offset, int lengthOffset)
{
    const QList<TShadowLine> lines = ShadowLines(rect, sides, shape, size, color, offset, lengthOffset);
    if (lines.isEmpty())
        return;
    painter.save();
    const QPaintEngine* engine = painter.paintEngine();
    const bool rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);
    painter.setCompositionMode(rasterOps ? QPainter::RasterOp_SourceAndDestination
                                         : QPainter::CompositionMode_Multiply);
    for (const TShadowLine& l : lines) {
        // Both end points belong to the line: a one-pixel-wide rectangle covers exactly them.
        const QPoint a = l.line.p1();
        const QPoint b = l.line.p2();
        const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                      QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        painter.fillRect(r, l.color);
    }
    painter.restore();
}
