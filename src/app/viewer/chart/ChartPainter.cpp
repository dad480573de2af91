// Drawing of the characteristic chart: areas, grid, series, axes and their titles, then the texts
// and marks on top (curve labels, sound levels, operating-point marks).
#include "chart/ChartPainter.h"

#include "chart/ChartScale.h"
#include "base/WKChartMarker.h"
#include "platform/core/FloatText.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace chart {

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kAxisFontPt = 8.0;
constexpr double kTitleFontPt = 10.0;   // axis titles
constexpr double kLabelFontPt = 8.0;    // curve labels and sound levels
constexpr double kGap = 4.0;            // px between labels, ticks and titles
constexpr double kTick = 4.0;           // px
constexpr double kMargin = 10.0;        // px right and top of the plot
constexpr double kLabelDrop = 5.0;      // px below a curve's first point for its default label
const QColor kGridColor(0xD8, 0xD8, 0xD8);
const QColor kMinorGridColor(0xEE, 0xEE, 0xEE);
const QColor kAxisColor(Qt::black);
// On a logarithmic axis a value not above 0 is placed this many decades below the lowest shown
// value: outside the plot, where the clip removes it, yet at finite coordinates.
constexpr double kLogFloorDecades = 1.0;

QFont chartFont(double pointSize)
{
    QFont f;
    f.setFamilies({ u"Segoe UI"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s });
    f.setPointSizeF(pointSize);
    return f;
}

double deviceScale(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    const int dpi = d ? d->logicalDpiY() : 0;
    return dpi > 0 ? dpi / kScreenDpi : 1.0;
}

/// A tick of an axis: its value, whether it carries a label, whether it is a main line.
struct TTick {
    double value;
    bool label;
    bool major;
};

std::vector<TTick> linearTicks(const TChartAxis& a)
{
    std::vector<TTick> t;
    if (!(a.Increment > 0.0) || !(a.Max > a.Min))
        return t;
    const int n = static_cast<int>(std::floor((a.Max - a.Min) / a.Increment + 1e-9));
    for (int i = 0; i <= n && i <= 1000; ++i)
        t.push_back({ a.Min + i * a.Increment, true, true });
    return t;
}

std::vector<TTick> logTicks(const TChartAxis& a)
{
    std::vector<TTick> t;
    const double lo = a.ShownMin();
    if (!(lo > 0.0) || !(a.Max > lo))
        return t;
    for (double decade = lo; decade <= a.Max * (1 + 1e-9); decade *= 10.0)
        for (int m = 1; m <= 9; ++m) {
            const double v = decade * m;
            if (v > a.Max * (1 + 1e-9))
                break;
            t.push_back({ v, m == 1 || m == 2 || m == 5, m == 1 });
        }
    return t;
}

std::vector<TTick> ticksOf(const TChartAxis& a)
{
    return a.Logarithmic ? logTicks(a) : linearTicks(a);
}

QString tickText(double v)
{
    // Tick values are multiples of the increment: at most a few decimals, double noise removed.
    const double r = std::round(v * 1e6) / 1e6;
    return fs::floatToStr(r);
}

QColor penColor(const TChartSeries& s)
{
    return s.Color.isValid() && s.Color.alpha() > 0 ? s.Color : QColor();
}

/// The chart's mapping of one axis as the operating-point mark reads it.
class TAxisMapping : public TChartAxisMapping {
public:
    TAxisMapping(const TChartFrame& f, const TChartAxis& a, bool horizontal) : f_(f), a_(a), h_(horizontal) {}
    double Minimum() const override { return a_.ShownMin(); }
    double Maximum() const override { return a_.Max; }
    int ValueToPixel(double value) const override
    {
        return static_cast<int>(std::lround(h_ ? f_.XToPixel(value) : f_.YToPixel(value)));
    }

private:
    const TChartFrame& f_;
    const TChartAxis& a_;
    bool h_;
};

void drawAreas(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    for (const TChartArea& a : m.Areas) {
        QPolygonF poly;
        for (const QPointF& v : a.Points)
            poly << f.ToPixel(v);
        QColor fill = a.Color;
        QPen pen(a.Color.darker(130), s);
        QBrush brush;
        switch (a.Kind) {
        case TChartArea::Permitted:
            fill.setAlpha(70);
            brush = QBrush(fill);
            pen = Qt::NoPen;
            break;
        case TChartArea::Forbidden:
            brush = QBrush(a.Color.darker(120), Qt::BDiagPattern);
            break;
        case TChartArea::Free:
            fill.setAlpha(90);
            brush = QBrush(fill);
            pen.setStyle(Qt::DashLine);
            break;
        }
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPolygon(poly);
    }
}

void drawGrid(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    const QRectF& r = f.Plot();
    for (const TTick& t : ticksOf(m.Bottom)) {
        p.setPen(QPen(t.major ? kGridColor : kMinorGridColor, s));
        const double x = f.XToPixel(t.value);
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    for (const TTick& t : ticksOf(m.Left)) {
        p.setPen(QPen(t.major ? kGridColor : kMinorGridColor, s));
        const double y = f.YToPixel(t.value);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void drawSeries(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    p.setBrush(Qt::NoBrush);
    for (const TChartSeries& ser : m.Series) {
        const QColor c = penColor(ser);
        if (!c.isValid() || ser.Points.size() < 2)
            continue;
        QPen pen(c, ser.Width * s);
        pen.setStyle(ser.Style);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(SeriesPath(ser, f));
    }
}

/// Labels of the tick values below the bottom axis and left of the left axis; returns nothing.
void drawAxes(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    const QRectF& r = f.Plot();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAxisColor, s));
    p.drawRect(r);
    const QFont font = chartFont(kAxisFontPt);
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    double lastRight = -1e9;
    for (const TTick& t : ticksOf(m.Bottom)) {
        const double x = f.XToPixel(t.value);
        p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + (t.major ? kTick : kTick / 2) * s));
        if (!t.label)
            continue;
        const QString text = tickText(t.value);
        const double w = fm.horizontalAdvance(text);
        if (x - w / 2 < lastRight + kGap * s)
            continue; // would overlap the previous label
        p.drawText(QPointF(x - w / 2, r.bottom() + (kTick + kGap) * s + fm.ascent()), text);
        lastRight = x + w / 2;
    }
    double lastTop = 1e9;
    for (const TTick& t : ticksOf(m.Left)) {
        const double y = f.YToPixel(t.value);
        p.drawLine(QPointF(r.left() - (t.major ? kTick : kTick / 2) * s, y), QPointF(r.left(), y));
        if (!t.label)
            continue;
        const QString text = tickText(t.value);
        const double h = fm.ascent();
        if (y + h / 2 > lastTop - kGap * s / 2)
            continue;
        p.drawText(QPointF(r.left() - (kTick + kGap) * s - fm.horizontalAdvance(text), y + h / 2 - fm.descent() / 2), text);
        lastTop = y - h / 2;
    }
}

void drawTitles(QPainter& p, const TChartModel& m, const TChartFrame& f, const QRectF& rect, double s, bool pressure)
{
    const QRectF& r = f.Plot();
    const QFont font = chartFont(kTitleFontPt);
    p.setFont(font);
    p.setPen(kAxisColor);
    const QFontMetricsF fm(font, p.device());
    if (!m.Bottom.Title.isEmpty())
        p.drawText(QPointF(r.center().x() - fm.horizontalAdvance(m.Bottom.Title) / 2, rect.bottom() - fm.descent() - kGap * s / 2),
                   m.Bottom.Title);
    if (pressure && !m.PressureTitle.isEmpty()) {
        p.save();
        p.translate(rect.left() + kGap * s + fm.ascent(), r.center().y() + fm.horizontalAdvance(m.PressureTitle) / 2);
        p.rotate(-90);
        p.drawText(QPointF(0, 0), m.PressureTitle);
        p.restore();
    }
}

/// A text of the plot as Draw writes it.
struct TPlacedText {
    TChartText::TKind kind = TChartText::CurveLabel;
    QString text;
    QRectF box;         ///< what it covers
    QPointF baseline;   ///< left end of the text's base line
    QFont font;
    QColor colour;
    QPointF centre;     ///< noise marks: the circle's centre and radius
    double radius = 0.0;
};

/// The drawn lines of the chart as straight pieces, to keep area labels off them.
class TLineObstacles {
public:
    TLineObstacles(const TChartModel& m, const TChartFrame& f)
    {
        for (const TChartSeries& ser : m.Series) {
            if (!penColor(ser).isValid() || ser.Points.size() < 2)
                continue;
            for (const QPolygonF& line : SeriesPath(ser, f).toSubpathPolygons())
                for (qsizetype i = 1; i < line.size(); ++i)
                    pieces_.push_back(QLineF(line[i - 1], line[i]));
        }
    }
    bool Meets(const QRectF& r) const
    {
        for (const QLineF& l : pieces_) {
            if (std::max(l.x1(), l.x2()) < r.left() || std::min(l.x1(), l.x2()) > r.right()
                || std::max(l.y1(), l.y2()) < r.top() || std::min(l.y1(), l.y2()) > r.bottom())
                continue;
            if (r.contains(l.p1()) || r.contains(l.p2()))
                return true;
            const QLineF edges[] = { QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                                     QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft()) };
            for (const QLineF& e : edges)
                if (l.intersects(e, nullptr) == QLineF::BoundedIntersection)
                    return true;
        }
        return false;
    }

private:
    std::vector<QLineF> pieces_;
};

/// The place of an area label: the catalogue's place (moved onto the plot) when it is free, else
/// the nearest free place around it, preferring one inside the label's own area and off the
/// lines; the catalogue's place when no place is free of other texts.
QRectF placeAreaLabel(const QRectF& wanted, const QPolygonF& area, const QRectF& plot, const std::vector<TPlacedText>& taken,
                      const TLineObstacles& lines)
{
    constexpr int kStepsX = 4; // quarter label widths, up to one width either side
    constexpr int kStepsY = 8; // half label heights, up to four heights up and down
    const double w = wanted.width(), h = wanted.height();
    std::vector<QPointF> offsets;
    for (int i = -kStepsX; i <= kStepsX; ++i)
        for (int j = -kStepsY; j <= kStepsY; ++j)
            offsets.emplace_back(i * w / kStepsX, j * h / 2);
    std::stable_sort(offsets.begin(), offsets.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
    });
    const QRectF room = plot.adjusted(1, 1, -1, -1);
    // A place off the plot (a field's corner on a logarithmic axis's 0, above the axis's end) is
    // first moved onto it.
    QRectF start = wanted;
    if (start.width() <= room.width() && start.height() <= room.height()) {
        start.moveLeft(std::clamp(start.left(), room.left(), room.right() - start.width()));
        start.moveTop(std::clamp(start.top(), room.top(), room.bottom() - start.height()));
    }
    std::optional<QRectF> offLines, free;
    for (const QPointF& d : offsets) {
        const QRectF r = start.translated(d);
        if (!room.contains(r))
            continue;
        const bool covers = std::any_of(taken.begin(), taken.end(), [&r](const TPlacedText& t) { return t.box.intersects(r); });
        if (covers)
            continue;
        if (!free)
            free = r;
        if (lines.Meets(r))
            continue;
        if (area.containsPoint(r.center(), Qt::OddEvenFill))
            return r;
        if (!offLines)
            offLines = r;
    }
    return offLines ? *offLines : free ? *free : start;
}

std::vector<TPlacedText> placeTexts(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    std::vector<TPlacedText> out;
    // Curve labels at their places.
    const QFont labelFont = chartFont(kLabelFontPt);
    const QFontMetricsF fm(labelFont, p.device());
    for (const TChartSeries& ser : m.Series) {
        const QColor c = penColor(ser);
        if (ser.Role == TSeriesRole::OpCurve || ser.Points.empty() || ser.Legend.isEmpty() || !c.isValid())
            continue;
        QPointF at;
        if (ser.LabelAt)
            at = f.ToPixel(*ser.LabelAt);
        else
            at = QPointF(f.XToPixel(0.0), f.YToPixel(ser.Points.front().y()) + kLabelDrop * s);
        // The label's top left corner sits at the position; keep it inside the plot's width.
        const double w = fm.horizontalAdvance(ser.Legend);
        at.setX(std::clamp(at.x(), f.Plot().left() + 2 * s, std::max(f.Plot().left() + 2 * s, f.Plot().right() - w - 2 * s)));
        TPlacedText t;
        t.kind = TChartText::CurveLabel;
        t.text = ser.Legend;
        t.box = QRectF(at, QSizeF(w, fm.height()));
        t.baseline = at + QPointF(0, fm.ascent());
        t.font = labelFont;
        t.colour = c;
        out.push_back(std::move(t));
    }
    // Sound levels in their circles.
    if (!m.Noise.empty()) {
        std::vector<double> levels;
        levels.reserve(m.Noise.size());
        for (const TNoiseMark& n : m.Noise)
            levels.push_back(n.Level);
        const double r = NoiseMarkRadius(levels) * s;
        const QFont font = chartFont(kLabelFontPt - 1);
        const QFontMetricsF nm(font, p.device());
        const double xLo = m.Bottom.ShownMin(), yLo = m.Left.ShownMin();
        for (const TNoiseMark& n : m.Noise) {
            if (!(n.Vol > 0.0) || !(n.Dp > 0.0) || !(n.Vol > xLo && n.Vol < m.Bottom.Max) || !(n.Dp > yLo && n.Dp < m.Left.Max))
                continue;
            TPlacedText t;
            t.kind = TChartText::NoiseMark;
            t.centre = f.ToPixel(QPointF(n.Vol, n.Dp));
            t.radius = r;
            t.text = QString::number(NoiseLevelText(n.Level));
            t.box = QRectF(t.centre.x() - r, t.centre.y() - r, 2 * r, 2 * r);
            t.baseline = QPointF(t.centre.x() - nm.horizontalAdvance(t.text) / 2, t.centre.y() + (nm.ascent() - nm.descent()) / 2);
            t.font = font;
            t.colour = kNoiseMarkColor;
            out.push_back(std::move(t));
        }
    }
    // Area labels where they cover nothing else.
    bool anyAreaLabel = false;
    for (const TChartArea& a : m.Areas)
        anyAreaLabel = anyAreaLabel || !a.Label.isEmpty();
    if (!anyAreaLabel)
        return out;
    const TLineObstacles lines(m, f);
    for (const TChartArea& a : m.Areas) {
        if (a.Label.isEmpty())
            continue;
        const QFont font = chartFont(a.LabelSize);
        const QFontMetricsF am(font, p.device());
        // The catalogue's place: the text's base line starts just right of and above the point.
        const QPointF base = f.ToPixel(a.LabelAt) + QPointF(3, -3);
        const QRectF wanted(base.x(), base.y() - am.ascent(), am.horizontalAdvance(a.Label), am.ascent() + am.descent());
        QPolygonF area;
        for (const QPointF& v : a.Points)
            area << f.ToPixel(v);
        TPlacedText t;
        t.kind = TChartText::AreaLabel;
        t.text = a.Label;
        t.box = placeAreaLabel(wanted, area, f.Plot(), out, lines);
        t.baseline = QPointF(t.box.left(), t.box.top() + am.ascent());
        t.font = font;
        t.colour = a.LabelColor;
        out.push_back(std::move(t));
    }
    return out;
}

void drawText(QPainter& p, const TPlacedText& t, double s)
{
    p.setFont(t.font);
    if (t.kind == TChartText::NoiseMark) {
        p.setPen(QPen(t.colour, s));
        p.setBrush(Qt::white);
        p.drawEllipse(t.centre, t.radius, t.radius);
    } else {
        p.setPen(t.colour);
    }
    p.drawText(t.baseline, t.text);
}

void drawMarks(QPainter& p, const TChartModel& m, const TChartFrame& f)
{
    if (!m.MarkColor.isValid() || m.MarkColor.alpha() == 0)
        return;
    const TAxisMapping h(f, m.Bottom, true), v(f, m.Left, false);
    // One-pixel lines on whole pixels: crisp without smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const TOPMark& mark : m.Marks)
        DrawChartCrosshair(p, h, v, m.MarkColor, mark.X, mark.Y, mark.Factor);
    p.setRenderHint(QPainter::Antialiasing, true);
}

} // namespace

QPainterPath SeriesPath(const TChartSeries& Series, const TChartFrame& Frame)
{
    QPainterPath path;
    // A smooth curve through the points: Catmull-Rom segments as cubic Béziers, the ends continued
    // by their own point. On a logarithmic axis a value not above 0 has no place: such points
    // are left out and the line is broken there.
    std::vector<QPointF> px;
    const auto flush = [&] {
        if (px.size() == 1)
            path.moveTo(px[0]);
        for (size_t i = 0; i + 1 < px.size(); ++i) {
            const QPointF p0 = px[i > 0 ? i - 1 : i];
            const QPointF p1 = px[i];
            const QPointF p2 = px[i + 1];
            const QPointF p3 = px[i + 2 < px.size() ? i + 2 : i + 1];
            if (i == 0)
                path.moveTo(p1);
            path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
        }
        px.clear();
    };
    const std::vector<QPointF>& pts = Series.Points;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF& v = pts[i];
        const bool here = Frame.Drawable(v);
        const bool before = i > 0 && Frame.Drawable(pts[i - 1]);
        if (here) {
            // Coming up from below the axis: the line starts at the axis.
            if (i > 0 && !before) {
                const QPointF cut = Frame.CutAtLowerEnd(v, pts[i - 1]);
                if (cut != v)
                    px.push_back(Frame.ToPixel(cut));
            }
            px.push_back(Frame.ToPixel(v));
            continue;
        }
        // Going down below the axis: the line ends at the axis.
        if (before) {
            const QPointF cut = Frame.CutAtLowerEnd(pts[i - 1], v);
            if (cut != pts[i - 1])
                px.push_back(Frame.ToPixel(cut));
        }
        flush();
    }
    flush();
    return path;
}

QPointF TChartFrame::CutAtLowerEnd(const QPointF& Inside, const QPointF& Outside) const
{
    // Share t of the way from Inside to Outside at which a logarithmic axis's lower end is met.
    double t = 1.0;
    const auto meet = [&t](const TMap& m, double in, double out) {
        if (!m.log || out > 0.0)
            return;
        t = std::min(t, in > m.lo ? (in - m.lo) / (in - out) : 0.0);
    };
    meet(x_, Inside.x(), Outside.x());
    meet(y_, Inside.y(), Outside.y());
    return Inside + t * (Outside - Inside);
}

double TChartFrame::TMap::map(double v) const
{
    if (!log)
        return (v - lo) / (hi - lo);
    const double l = std::log10(lo), h = std::log10(hi);
    const double lv = v > 0.0 ? std::log10(v) : l - kLogFloorDecades;
    return (std::max(lv, l - kLogFloorDecades) - l) / (h - l);
}

TChartFrame::TChartFrame(const QRectF& Plot, const TChartAxis& Bottom, const TChartAxis& Left) : plot_(Plot)
{
    x_ = { Bottom.ShownMin(), Bottom.Max, Bottom.Logarithmic };
    y_ = { Left.ShownMin(), Left.Max, Left.Logarithmic };
    const auto ok = [](const TMap& m) { return m.hi > m.lo && (!m.log || m.lo > 0.0) && std::isfinite(m.hi); };
    valid_ = ok(x_) && ok(y_) && Plot.width() > 0 && Plot.height() > 0;
    if (!ok(x_))
        x_ = { 0.0, 1.0, false };
    if (!ok(y_))
        y_ = { 0.0, 1.0, false };
}

bool TChartFrame::Drawable(const QPointF& Value) const
{
    return (!x_.log || Value.x() > 0.0) && (!y_.log || Value.y() > 0.0);
}

double TChartFrame::XToPixel(double x) const
{
    return plot_.left() + x_.map(x) * plot_.width();
}

double TChartFrame::YToPixel(double y) const
{
    return plot_.bottom() - y_.map(y) * plot_.height();
}

TChartFrame TChartPainter::Layout(QPainter& Painter, const QRectF& Rect) const
{
    const double s = deviceScale(Painter);
    const QFontMetricsF axis(chartFont(kAxisFontPt), Painter.device());
    const QFontMetricsF title(chartFont(kTitleFontPt), Painter.device());
    double labelWidth = axis.horizontalAdvance(u"0"_s);
    for (const TTick& t : ticksOf(model_.Left))
        if (t.label)
            labelWidth = std::max(labelWidth, axis.horizontalAdvance(tickText(t.value)));
    // Room for the axis titles only where there are titles (the data sheet prints its own).
    const double leftTitle = model_.PressureTitle.isEmpty() ? 0.0 : title.height() + kGap * s;
    const double bottomTitle = model_.Bottom.Title.isEmpty() ? 0.0 : title.height();
    const double left = kGap * s + leftTitle + labelWidth + (kGap + kTick) * s;
    const double bottom = (kTick + kGap) * s + axis.height() + kGap * s + bottomTitle;
    const double top = kMargin * s + axis.height() / 2;
    const double right = kMargin * s + axis.horizontalAdvance(tickText(model_.Bottom.Max)) / 2;
    // On whole device pixels: the frame and grid lines are crisp and the plot clip is a plain
    // rectangle.
    const double x0 = std::round(Rect.left() + left), y0 = std::round(Rect.top() + top);
    const QRectF plot(x0, y0, std::max(0.0, std::round(Rect.right() - right) - x0),
                      std::max(0.0, std::round(Rect.bottom() - bottom) - y0));
    return TChartFrame(plot, model_.Bottom, model_.Left);
}

void TChartPainter::Draw(QPainter& Painter, const QRectF& Rect) const
{
    QPainter& p = Painter;
    p.save();
    const double s = deviceScale(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(Rect, Qt::white);
    const TChartFrame f = Layout(p, Rect);
    const bool texts = model_.SeriesCount() > 2;
    std::vector<TPlacedText> placed;
    if (f.Valid()) {
        p.save();
        p.setClipRect(f.Plot(), Qt::IntersectClip);
        // Areas and grid are straight edges and lines: drawn without smoothing.
        p.setRenderHint(QPainter::Antialiasing, false);
        drawAreas(p, model_, f, s);
        drawGrid(p, model_, f, s);
        p.setRenderHint(QPainter::Antialiasing, true);
        drawSeries(p, model_, f, s);
        if (texts) {
            placed = placeTexts(p, model_, f, s);
            for (const TPlacedText& t : placed)
                if (t.kind != TChartText::NoiseMark)
                    drawText(p, t, s);
        }
        p.restore();
        // The sound levels' circles are whole also at the plot's edge: drawn outside its clip.
        for (const TPlacedText& t : placed)
            if (t.kind == TChartText::NoiseMark)
                drawText(p, t, s);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    drawAxes(p, model_, f, s);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawTitles(p, model_, f, Rect, s, texts);
    if (texts && f.Valid())
        drawMarks(p, model_, f);
    p.restore();
}

std::vector<TChartText> TChartPainter::Texts(QPainter& Painter, const QRectF& Rect) const
{
    std::vector<TChartText> out;
    const TChartFrame f = Layout(Painter, Rect);
    if (model_.SeriesCount() <= 2 || !f.Valid())
        return out;
    for (const TPlacedText& t : placeTexts(Painter, model_, f, deviceScale(Painter)))
        out.push_back({ t.kind, t.text, t.box });
    return out;
}

std::function<void(QPainter&, const QRectF&)> ChartDrawer(TChartModel Model)
{
    return [m = std::move(Model)](QPainter& p, const QRectF& r) { TChartPainter(m).Draw(p, r); };
}

} // namespace chart
