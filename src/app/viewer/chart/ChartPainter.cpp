// Drawing of the characteristic chart: areas, grid, series, axes and their titles, then the texts
// and marks on top (curve labels, sound levels, operating-point marks).
#include "chart/ChartPainter.h"

#include "chart/ChartLabels.h"
#include "chart/ChartLook.h"
#include "base/WKChartMarker.h"
#include "platform/core/FloatText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace chart {

using detail::ChartFont;
using detail::FieldOutline;
using detail::kLabelFontPt;
using detail::PenColor;
using detail::PlaceTexts;
using detail::TAxisMapping;
using detail::TPlacedText;

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kAxisFontPt = 8.0;
constexpr double kTitleFontPt = 10.0;   // axis titles
constexpr double kGap = 4.0;            // px between labels, ticks and titles
constexpr double kTick = 4.0;           // px
constexpr double kMargin = 10.0;        // px right and top of the plot
const QColor kGridColor(0xD8, 0xD8, 0xD8);
const QColor kMinorGridColor(0xEE, 0xEE, 0xEE);
const QColor kAxisColor(Qt::black);
// On a logarithmic axis a value not above 0 is placed this many decades below the lowest shown
// value: outside the plot, where the clip removes it, yet at finite coordinates.
constexpr double kLogFloorDecades = 1.0;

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

void drawAreas(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    for (const TChartArea& a : m.Areas) {
        const QPolygonF poly = FieldOutline(a, f);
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
        const QColor c = PenColor(ser);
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
    const QFont font = ChartFont(kAxisFontPt);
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
    const QFont font = ChartFont(kTitleFontPt);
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

/// The resolution of the painter's device, as the places of the texts depend on it.
std::pair<int, int> deviceDpi(const QPainter& p)
{
    const QPaintDevice* d = p.device();
    return d ? std::pair(d->logicalDpiX(), d->logicalDpiY()) : std::pair(0, 0);
}

void drawText(QPainter& p, const TPlacedText& t, double s)
{
    p.setFont(t.font);
    if (t.kind == TChartText::NoiseMark) {
        p.setPen(QPen(t.colour, s));
        p.setBrush(Qt::white);
        p.drawEllipse(t.centre, t.radius, t.radius);
    } else {
        if (!t.leader.isNull()) {
            p.setPen(QPen(t.colour, s));
            p.drawLine(t.leader);
        }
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

/// The texts placed for one drawing and what their places depend on.
struct TChartTextPlaces::TKept {
    TChartModel model;
    /// The plot's rectangle: where the chart is drawn, less the room its tick texts take in the
    /// number format in force.
    QRectF plot;
    std::pair<int, int> dpi;
    /// The chart's label font as the application's font completes it (its weight, style and
    /// stretch come from there).
    QString font;
    std::vector<TPlacedText> texts;
};

TChartTextPlaces::TChartTextPlaces() = default;
TChartTextPlaces::~TChartTextPlaces() = default;

std::vector<TChartText> TChartTextPlaces::Texts() const
{
    std::vector<TChartText> out;
    if (kept_)
        for (const TPlacedText& t : kept_->texts)
            out.push_back({ t.kind, t.text, t.box, t.leader });
    return out;
}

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
    const QFontMetricsF axis(ChartFont(kAxisFontPt), Painter.device());
    const QFontMetricsF title(ChartFont(kTitleFontPt), Painter.device());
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

void TChartPainter::Draw(QPainter& Painter, const QRectF& Rect, TChartTextPlaces* Places) const
{
    QPainter& p = Painter;
    p.save();
    const double s = deviceScale(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(Rect, Qt::white);
    const TChartFrame f = Layout(p, Rect);
    const bool texts = model_.SeriesCount() > 2;
    std::vector<TPlacedText> fresh;
    const std::vector<TPlacedText>* placed = &fresh;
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
            if (Places)
                placed = &this->placed(p, f, *Places).texts;
            else
                placed = &(fresh = PlaceTexts(p, model_, f, s));
            for (const TPlacedText& t : *placed)
                if (t.kind != TChartText::NoiseMark)
                    drawText(p, t, s);
        }
        p.restore();
        // The sound levels' circles are whole also at the plot's edge: drawn outside its clip.
        for (const TPlacedText& t : *placed)
            if (t.kind == TChartText::NoiseMark)
                drawText(p, t, s);
    }
    if (Places && !(texts && f.Valid()))
        Places->kept_.reset(); // this drawing wrote no texts
    p.setRenderHint(QPainter::Antialiasing, false);
    drawAxes(p, model_, f, s);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawTitles(p, model_, f, Rect, s, texts);
    if (texts && f.Valid())
        drawMarks(p, model_, f);
    p.restore();
}

const TChartTextPlaces::TKept& TChartPainter::placed(QPainter& Painter, const TChartFrame& Frame,
                                                     TChartTextPlaces& Places) const
{
    const std::pair<int, int> dpi = deviceDpi(Painter);
    const QString font = ChartFont(kLabelFontPt).key();
    std::unique_ptr<TChartTextPlaces::TKept>& kept = Places.kept_;
    if (kept && kept->plot == Frame.Plot() && kept->dpi == dpi && kept->font == font && kept->model == model_)
        return *kept;
    auto made = std::make_unique<TChartTextPlaces::TKept>();
    made->texts = PlaceTexts(Painter, model_, Frame, deviceScale(Painter));
    made->model = model_;
    made->plot = Frame.Plot();
    made->dpi = dpi;
    made->font = font;
    kept = std::move(made);
    ++Places.placements_;
    return *kept;
}

std::vector<TChartText> TChartPainter::Texts(QPainter& Painter, const QRectF& Rect) const
{
    std::vector<TChartText> out;
    const TChartFrame f = Layout(Painter, Rect);
    if (model_.SeriesCount() <= 2 || !f.Valid())
        return out;
    for (const TPlacedText& t : PlaceTexts(Painter, model_, f, deviceScale(Painter)))
        out.push_back({ t.kind, t.text, t.box, t.leader });
    return out;
}

std::function<void(QPainter&, const QRectF&)> ChartDrawer(TChartModel Model)
{
    return [m = std::move(Model)](QPainter& p, const QRectF& r) { TChartPainter(m).Draw(p, r); };
}

} // namespace chart
