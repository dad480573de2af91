// Drop-shadow lines and their colour shift, and the operating-point marker's geometry.
#include "base/WKChartMarker.h"
#include "base/WKShadow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ColorCase {
    QColor color;
    double dH, dL, dS;
    QColor expected;
};

// Expected colours made with Python's colorsys, independently of the code under test:
//   h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
//   H, L, S = round(h · 240), round(l · 240), round(s · 240)
//   H += round(239 · dH); L += round(240 · dL); S += round(240 · dS); each held to 0…240
//   r, g, b = colorsys.hls_to_rgb(H / 240, L / 240, S / 240), each round(· 255)
// The desktop routines round at every step, so a channel may differ by 1.
TEST(ShiftColorHLS, MatchesColorsysOnThe240Scale)
{
    const ColorCase cases[] = {
        {QColor(200, 100, 50), 0, 0.25, 0, QColor(229, 175, 150)},
        {QColor(200, 100, 50), 0, 1, 0, QColor(255, 255, 255)}, // L 178 + 240, held to 240
        {QColor(10, 120, 200), 0.1, 0, 0, QColor(15, 10, 200)},
        {QColor(10, 120, 200), 0, -0.2, 0.1, QColor(0, 62, 108)}, // S held to 240
        {QColor(255, 0, 0), 0, 0.5, 0, QColor(255, 255, 255)},
        {QColor(0, 128, 0), 0, -1, 0, QColor(0, 0, 0)}, // L held to 0
        {QColor(128, 64, 64), 0, 1, 0, QColor(255, 255, 255)},
        {QColor(90, 200, 30), 0, 0, -0.5, QColor(107, 142, 87)},
        {QColor(50, 50, 50), 0, 0.5, 0, QColor(177, 177, 177)},
        {QColor(0, 0, 0), 0, 1.0 / 3, 0, QColor(85, 85, 85)},
        {QColor(0, 0, 0), 0, 2.0 / 3, 0, QColor(170, 170, 170)},
        {QColor(230, 30, 120), 0.05, 0.1, 0.2, QColor(255, 55, 85)},
        {QColor(20, 60, 240), 0, 0.3, 0.5, QColor(157, 174, 255)},
    };
    for (const ColorCase& c : cases) {
        const QColor got = ShiftColorHLS(c.color, c.dH, c.dL, c.dS);
        const QString name = c.color.name() + QStringLiteral(" %1 %2 %3").arg(c.dH).arg(c.dL).arg(c.dS);
        EXPECT_LE(std::abs(got.red() - c.expected.red()), 1) << qPrintable(name) << " " << qPrintable(got.name());
        EXPECT_LE(std::abs(got.green() - c.expected.green()), 1) << qPrintable(name) << " " << qPrintable(got.name());
        EXPECT_LE(std::abs(got.blue() - c.expected.blue()), 1) << qPrintable(name) << " " << qPrintable(got.name());
    }
    EXPECT_FALSE(ShiftColorHLS(QColor(), 0, 0.5, 0).isValid());
}

// Rectangle x 10, y 20, 30 × 40: left L = 10, top T = 20, right Rt = 40, bottom B = 60. With
// offset 1 and length offset 3: T' = 16, B' = 64, L' = 6, R' = 44. Size 2, lines f = 2 then 1 at
// x = L − 1 − f − 1 (left), Rt + 1 + f (right), y = T − 1 − f − 1 (top), B + 1 + f (bottom).
struct ShapeCase {
    const char* name;
    TShadowPos side;
    TShadowType shape;
    QLine f2, f1;
};

TEST(ShadowLines, EveryShapeOnEverySide)
{
    const ShapeCase cases[] = {
        {"left_growing", spLeft, stVergrößern, {6, 14, 6, 66}, {7, 15, 7, 65}},
        {"left_straight", spLeft, stGerade, {6, 16, 6, 64}, {7, 16, 7, 64}},
        {"left_shrinking", spLeft, stVerkleinern, {6, 18, 6, 62}, {7, 17, 7, 63}},
        {"left_falling_left", spLeft, stLinksfallend, {6, 18, 6, 66}, {7, 17, 7, 65}},
        {"left_falling_right", spLeft, stRechtsfallend, {6, 14, 6, 62}, {7, 15, 7, 63}},
        {"right_growing", spRight, stVergrößern, {43, 14, 43, 66}, {42, 15, 42, 65}},
        {"right_straight", spRight, stGerade, {43, 16, 43, 64}, {42, 16, 42, 64}},
        {"right_shrinking", spRight, stVerkleinern, {43, 18, 43, 62}, {42, 17, 42, 63}},
        {"right_falling_left", spRight, stLinksfallend, {43, 14, 43, 62}, {42, 15, 42, 63}},
        {"right_falling_right", spRight, stRechtsfallend, {43, 18, 43, 66}, {42, 17, 42, 65}},
        {"top_growing", spTop, stVergrößern, {4, 16, 46, 16}, {5, 17, 45, 17}},
        {"top_straight", spTop, stGerade, {6, 16, 44, 16}, {6, 17, 44, 17}},
        {"top_shrinking", spTop, stVerkleinern, {8, 16, 42, 16}, {7, 17, 43, 17}},
        {"top_falling_left", spTop, stLinksfallend, {8, 16, 46, 16}, {7, 17, 45, 17}},
        {"top_falling_right", spTop, stRechtsfallend, {4, 16, 42, 16}, {5, 17, 43, 17}},
        {"bottom_growing", spBottom, stVergrößern, {4, 63, 46, 63}, {5, 62, 45, 62}},
        {"bottom_straight", spBottom, stGerade, {6, 63, 44, 63}, {6, 62, 44, 62}},
        {"bottom_shrinking", spBottom, stVerkleinern, {8, 63, 42, 63}, {7, 62, 43, 62}},
        {"bottom_falling_left", spBottom, stLinksfallend, {4, 63, 42, 63}, {5, 62, 43, 62}},
        {"bottom_falling_right", spBottom, stRechtsfallend, {8, 63, 46, 63}, {7, 62, 45, 62}},
    };
    const QRect rect(10, 20, 30, 40);
    for (const ShapeCase& c : cases) {
        const QList<TShadowLine> lines = ShadowLines(rect, c.side, c.shape, 2, Qt::black, 1, 3);
        ASSERT_EQ(lines.size(), 2) << c.name;
        EXPECT_EQ(lines[0].line, c.f2) << c.name;
        EXPECT_EQ(lines[1].line, c.f1) << c.name;
    }
}

TEST(ShadowLines, SizeThreeLeftAndBottomAndTheirColours)
{
    // Size 3, offset 0, left and bottom, straight: x = L − 4, L − 3, L − 2 and y = B + 3, B + 2,
    // B + 1 (outermost first), luminance raised by 240, 160, 80. For black (L = 0, S = 0) these
    // are greys 255, 170, 85 (L · 255 / 240).
    const QRect rect(10, 20, 30, 40);
    const QList<TShadowLine> lines = ShadowLines(rect, spLeft | spBottom, stGerade, 3, Qt::black, 0, 0);
    ASSERT_EQ(lines.size(), 6);
    const int xs[] = {6, 7, 8};
    const int ys[] = {63, 62, 61};
    const int greys[] = {255, 170, 85};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[k].line, QLine(xs[k], 20, xs[k], 60));
        EXPECT_EQ(lines[3 + k].line, QLine(10, ys[k], 40, ys[k]));
        EXPECT_EQ(lines[k].color, QColor(greys[k], greys[k], greys[k])) << k;
        EXPECT_EQ(lines[3 + k].color, QColor(greys[k], greys[k], greys[k])) << k;
    }
    // A coloured shadow's outermost line is raised past the top of the scale: white, not wrapped.
    const QList<TShadowLine> red = ShadowLines(rect, spRight, stGerade, 3, QColor(128, 64, 64), 0, 0);
    ASSERT_EQ(red.size(), 3);
    EXPECT_EQ(red[0].color, QColor(255, 255, 255));

    EXPECT_TRUE(ShadowLines(rect, spLeft, stGerade, 0, Qt::black, 0, 0).isEmpty());
    EXPECT_TRUE(ShadowLines(rect, {}, stGerade, 3, Qt::black, 0, 0).isEmpty());

    // A negative size runs from size up to −1: the lines fall inside the rectangle.
    const QList<TShadowLine> inner = ShadowLines(rect, spLeft, stGerade, -2, Qt::black, 0, 0);
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(inner[0].line, QLine(11, 20, 11, 60)); // f = −2: x = 10 + 2 − 1, luminance +240
    EXPECT_EQ(inner[1].line, QLine(10, 20, 10, 60)); // f = −1: luminance +120
    EXPECT_EQ(inner[0].color, QColor(255, 255, 255));
    EXPECT_EQ(inner[1].color, QColor(127, 127, 127)); // 120 · 255 / 240 = 127.5, truncated
}

TEST(ShadowDrawing, MasksTheBackgroundAndIncludesBothEnds)
{
    QImage img(60, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < img.height(); ++y)
        img.setPixel(7, y, qRgb(0, 255, 0)); // a green column under the middle line
    QPainter p(&img);
    DrawPictureShadow(p, QRect(10, 20, 30, 40), spLeft, stGerade, 3, Qt::black, 0, 0);
    p.end();
    EXPECT_EQ(img.pixel(8, 20), qRgb(85, 85, 85));   // first point
    EXPECT_EQ(img.pixel(8, 60), qRgb(85, 85, 85));   // last point, the row below the rectangle
    EXPECT_EQ(img.pixel(8, 61), qRgb(255, 255, 255)); // past the end
    EXPECT_EQ(img.pixel(8, 19), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(6, 40), qRgb(255, 255, 255)); // white AND white
    EXPECT_EQ(img.pixel(7, 40), qRgb(0, 170, 0));     // grey 170 AND green
    EXPECT_EQ(img.pixel(9, 40), qRgb(255, 255, 255)); // the rectangle itself is untouched
}

// A linear axis: value minimum at pixel p0, maximum at p1 (p1 < p0 for a vertical axis whose
// values grow upwards).
class LinearAxis : public TChartAxisMapping {
public:
    LinearAxis(double lo, double hi, int p0, int p1) : lo_(lo), hi_(hi), p0_(p0), p1_(p1) {}
    double Minimum() const override { return lo_; }
    double Maximum() const override { return hi_; }
    int ValueToPixel(double v) const override
    {
        return static_cast<int>(std::lround(p0_ + (v - lo_) / (hi_ - lo_) * (p1_ - p0_)));
    }

private:
    double lo_, hi_;
    int p0_, p1_;
};

struct MarkerCase {
    const char* name;
    double x, y, factor;
    Qt::PenStyle style;
    QList<QLine> segments;
};

TEST(ChartCrosshair, GeometryTable)
{
    // Horizontal axis 0…100 on pixels 50…450 (400 px), vertical axis 0…50 on pixels 350…50.
    // The point (25, 10) lies at (150, 290).
    const LinearAxis h(0, 100, 50, 450);
    const LinearAxis v(0, 50, 350, 50);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const MarkerCase cases[] = {
        {"factor_zero", 25, 10, 0, Qt::SolidLine, {}},
        {"factor_negative", 25, 10, -1, Qt::SolidLine, {}},
        {"factor_nan", 25, 10, nan, Qt::SolidLine, {}},
        // Full size: 8 px past both ends of each axis.
        {"factor_one", 25, 10, 1, Qt::DashLine, {{150, 358, 150, 42}, {42, 290, 458, 290}}},
        {"factor_two", 25, 10, 2, Qt::DashLine, {{150, 358, 150, 42}, {42, 290, 458, 290}}},
        // hx = Round(400 · 0.1 / 2) = 20, hy = Round(−300 · 0.1 / 2) = −15.
        {"factor_tenth",
         25,
         10,
         0.1,
         Qt::SolidLine,
         {{150, 275, 150, 305}, {170, 290, 130, 290}, {150, 335, 150, 365}, {30, 290, 70, 290}}},
        // hx = 400 · 0.0125 / 2 = 2.5 → 2 (halves to even), hy = −1.875 → −2.
        {"halves_to_even",
         25,
         10,
         0.0125,
         Qt::SolidLine,
         {{150, 288, 150, 292}, {152, 290, 148, 290}, {150, 348, 150, 352}, {48, 290, 52, 290}}},
        // Above the maximum → the maximum (450); below the minimum → the minimum (350).
        {"out_of_range",
         150,
         -5,
         0.1,
         Qt::SolidLine,
         {{450, 335, 450, 365}, {470, 350, 430, 350}, {450, 335, 450, 365}, {30, 350, 70, 350}}},
        // NaN → the minimum on either axis.
        {"nan_point", nan, nan, 1, Qt::DashLine, {{50, 358, 50, 42}, {42, 350, 458, 350}}},
        {"y_above_range", 25, 80, 1, Qt::DashLine, {{150, 358, 150, 42}, {42, 50, 458, 50}}},
    };
    for (const MarkerCase& c : cases) {
        const TChartMarkerGeometry g = ChartCrosshairGeometry(h, v, c.x, c.y, c.factor);
        ASSERT_EQ(g.segments.size(), c.segments.size()) << c.name;
        for (qsizetype k = 0; k < c.segments.size(); ++k)
            EXPECT_EQ(g.segments[k], c.segments[k]) << c.name << " segment " << k;
        if (!c.segments.isEmpty()) {
            EXPECT_EQ(g.penStyle, c.style) << c.name;
        }
    }
}

TEST(ChartCrosshair, DrawsTheCrossInItsColour)
{
    const LinearAxis h(0, 100, 50, 450);
    const LinearAxis v(0, 50, 350, 50);
    QImage img(500, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::green);
    DrawChartCrosshair(p, h, v, Qt::red, 25, 10, 0.1);
    EXPECT_EQ(p.pen().color(), QColor(Qt::green)); // the painter's pen is kept
    p.end();
    EXPECT_EQ(img.pixel(160, 290), qRgb(255, 0, 0)); // horizontal arm
    EXPECT_EQ(img.pixel(150, 280), qRgb(255, 0, 0)); // vertical arm
    EXPECT_EQ(img.pixel(40, 290), qRgb(255, 0, 0));  // tick across the vertical axis
    EXPECT_EQ(img.pixel(150, 360), qRgb(255, 0, 0)); // tick across the horizontal axis
    EXPECT_EQ(img.pixel(180, 290), qRgb(255, 255, 255)); // past the arm
    EXPECT_EQ(img.pixel(150, 200), qRgb(255, 255, 255));
}

} // namespace
