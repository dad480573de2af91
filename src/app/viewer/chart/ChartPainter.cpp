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
#include <limits>
#include <optional>
#include <utility>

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
constexpr double kTextClearance = 3.0;  // px between a text on the plot and any line, circle or text
constexpr int kNearSteps = 8;           // half text heights an area label may move out of its field
constexpr int kFieldPreference = 8;     // half text heights an area label goes further to be in its field
constexpr int kOtherSideSteps = 8;      // half text heights a curve label goes further to stay below its line
constexpr double kLineCell = 16.0;      // px, side of the cells the drawn lines are sorted into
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

/// A field's outline in device coordinates.
QPolygonF fieldOutline(const TChartArea& a, const TChartFrame& f)
{
    QPolygonF poly;
    for (const QPointF& v : a.Points)
        poly << f.ToPixel(v);
    return poly;
}

void drawAreas(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    for (const TChartArea& a : m.Areas) {
        const QPolygonF poly = fieldOutline(a, f);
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

/// Square cells over the plot, row by row, that the texts' search sorts what it looks at into, so
/// that a look at a place reads only what lies near it. Whatever lies beyond the plot's edge
/// counts to the cells along that edge.
class TPlotCells {
public:
    TPlotCells(const QRectF& plot, double cell)
        : plot_(plot), cell_(cell), cols_(cellCount(plot.width(), cell)), rows_(cellCount(plot.height(), cell))
    {
    }
    double Cell() const { return cell_; }
    size_t Count() const { return static_cast<size_t>(cols_) * static_cast<size_t>(rows_); }
    /// Calls f with the index of every cell that r reaches until it returns true; returns whether
    /// it did.
    template <typename F>
    bool Visit(const QRectF& r, F f) const
    {
        const auto [c0, c1] = span(r.left(), r.right(), plot_.left(), cols_);
        const auto [r0, r1] = span(r.top(), r.bottom(), plot_.top(), rows_);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                if (f(static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)))
                    return true;
        return false;
    }

private:
    static int cellCount(double length, double cell) { return std::max(1, static_cast<int>(std::ceil(length / cell))); }
    /// The first and last cell over [lo, hi] along one side of the plot (from its start at
    /// origin), held to the cells there are (a position that is no number counts to the first).
    std::pair<int, int> span(double lo, double hi, double origin, int count) const
    {
        const auto at = [&](double v) {
            const double c = std::floor((v - origin) / cell_);
            return !(c > 0.0) ? 0 : c < count - 1 ? static_cast<int>(c) : count - 1;
        };
        return { at(lo), at(hi) };
    }

    QRectF plot_;
    double cell_;
    int cols_, rows_;
};

/// Lines drawn on the plot as straight pieces, sorted into the plot's cells. What lies outside
/// the plot is clipped away and left out.
class TDrawnLines {
public:
    TDrawnLines(const QRectF& plot, double cell) : plot_(plot), grid_(plot, cell), cells_(grid_.Count()) {}
    double Cell() const { return grid_.Cell(); }
    /// Adds one line (a path with all its subpaths, or a polygon); returns its number, from 0 up.
    int Add(const QPainterPath& line)
    {
        for (const QPolygonF& poly : line.toSubpathPolygons())
            addPieces(poly);
        return lines_++;
    }
    int Add(const QPolygonF& line)
    {
        addPieces(line);
        return lines_++;
    }
    /// Whether a line passes through r (its edges included).
    bool Meets(const QRectF& r) const
    {
        return look(r, [](int) { return true; });
    }
    /// Whether the line of the number passes through r.
    bool MeetsLine(const QRectF& r, int line) const
    {
        return line >= 0 && look(r, [line](int l) { return l == line; });
    }
    /// How many of the lines pass through r, counted up to Limit (a place met by that many lines
    /// is no better than one already known).
    int CountMeeting(const QRectF& r, int limit) const
    {
        std::vector<int> met;
        look(r, [&met, limit](int line) {
            if (std::find(met.begin(), met.end(), line) == met.end())
                met.push_back(line);
            return static_cast<int>(met.size()) >= limit;
        });
        return static_cast<int>(met.size());
    }

private:
    struct TPiece {
        QLineF l;
        int line; ///< which of the lines added it belongs to
    };

    /// Calls Met with the line of every piece that passes through r until it returns true;
    /// returns whether it did.
    template <typename F>
    bool look(const QRectF& r, F met) const
    {
        return grid_.Visit(r, [&](size_t cell) {
            for (size_t i : cells_[cell])
                if (meets(pieces_[i].l, r) && met(pieces_[i].line))
                    return true;
            return false;
        });
    }

    static bool meets(const QLineF& l, const QRectF& r)
    {
        if (std::max(l.x1(), l.x2()) < r.left() || std::min(l.x1(), l.x2()) > r.right()
            || std::max(l.y1(), l.y2()) < r.top() || std::min(l.y1(), l.y2()) > r.bottom())
            return false;
        if (r.contains(l.p1()) || r.contains(l.p2()))
            return true;
        const QLineF edges[] = { QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                                 QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft()) };
        for (const QLineF& e : edges)
            if (l.intersects(e, nullptr) == QLineF::BoundedIntersection)
                return true;
        return false;
    }

    void addPieces(const QPolygonF& poly)
    {
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QLineF l(poly[i - 1], poly[i]);
            const double left = std::min(l.x1(), l.x2()), right = std::max(l.x1(), l.x2());
            const double top = std::min(l.y1(), l.y2()), bottom = std::max(l.y1(), l.y2());
            if (right < plot_.left() || left > plot_.right() || bottom < plot_.top() || top > plot_.bottom())
                continue;
            grid_.Visit(QRectF(QPointF(left, top), QPointF(right, bottom)), [this](size_t cell) {
                cells_[cell].push_back(pieces_.size());
                return false;
            });
            pieces_.push_back({ l, lines_ });
        }
    }

    QRectF plot_;
    TPlotCells grid_;
    int lines_ = 0;
    std::vector<TPiece> pieces_;
    std::vector<std::vector<size_t>> cells_; ///< per cell: the pieces whose box reaches it
};

/// The boxes of the texts placed so far, sorted into the plot's cells: a place is looked at
/// against the texts near it only, however many texts a crowded plot holds.
class TTakenBoxes {
public:
    TTakenBoxes(const QRectF& plot, double cell) : grid_(plot, cell), cells_(grid_.Count()) {}
    void Add(const QRectF& box)
    {
        grid_.Visit(box, [&](size_t cell) {
            cells_[cell].push_back(boxes_.size());
            return false;
        });
        boxes_.push_back(box);
    }
    /// Whether a box taken overlaps r.
    bool Meets(const QRectF& r) const
    {
        return grid_.Visit(r, [&](size_t cell) {
            return std::any_of(cells_[cell].begin(), cells_[cell].end(),
                               [&](size_t i) { return boxes_[i].intersects(r); });
        });
    }

private:
    TPlotCells grid_;
    std::vector<QRectF> boxes_;
    std::vector<std::vector<size_t>> cells_; ///< per cell: the boxes that reach it
};

/// The lines the chart draws on its plot, with the number of each series' line and each field's
/// border among them (-1: not drawn).
struct TChartLines {
    TDrawnLines lines;
    std::vector<int> series;
    std::vector<int> areas;
};

/// What the chart draws on its plot: the series, the borders of the fields drawn with one and the
/// operating-point marks. The texts keep off them.
TChartLines chartLines(const TChartModel& m, const TChartFrame& f, double cell)
{
    TChartLines drawn{ TDrawnLines(f.Plot(), cell), std::vector<int>(m.Series.size(), -1),
                       std::vector<int>(m.Areas.size(), -1) };
    TDrawnLines& lines = drawn.lines;
    for (size_t i = 0; i < m.Series.size(); ++i) {
        const TChartSeries& ser = m.Series[i];
        if (penColor(ser).isValid() && ser.Points.size() >= 2)
            drawn.series[i] = lines.Add(SeriesPath(ser, f));
    }
    for (size_t i = 0; i < m.Areas.size(); ++i) {
        const TChartArea& a = m.Areas[i];
        if (a.Kind == TChartArea::Permitted) // filled without a border
            continue;
        QPolygonF border = fieldOutline(a, f);
        if (!border.isEmpty())
            border << border.front();
        drawn.areas[i] = lines.Add(border);
    }
    if (m.MarkColor.isValid() && m.MarkColor.alpha() > 0) {
        const TAxisMapping h(f, m.Bottom, true), v(f, m.Left, false);
        for (const TOPMark& mark : m.Marks) {
            QPainterPath cross;
            for (const QLine& l : ChartCrosshairGeometry(h, v, mark.X, mark.Y, mark.Factor).segments) {
                cross.moveTo(l.p1());
                cross.lineTo(l.p2());
            }
            lines.Add(cross);
        }
    }
    return drawn;
}

/// Places for a text of the given size beside a line: at points Step apart along it, the text's
/// corner Gap off the point diagonally, on each of the four sides. Nearest to Near first, where a
/// place above the line counts kOtherSideSteps steps further: a curve's label is below it, as at
/// its catalogue place, unless that side has no room nearby.
std::vector<QRectF> placesBeside(const QPainterPath& line, const QSizeF& size, double step, double gap,
                                 const QPointF& near)
{
    struct TPlace {
        QRectF box;
        double distance;
    };
    std::vector<TPlace> places;
    const double w = size.width(), h = size.height();
    const auto add = [&](const QPointF& corner, bool above) {
        const QRectF box(corner, size);
        const QPointF d = box.center() - near;
        places.push_back({ box, std::hypot(d.x(), d.y()) + (above ? kOtherSideSteps * step : 0.0) });
    };
    for (const QPolygonF& poly : line.toSubpathPolygons()) {
        double next = 0.0; // distance along the current piece to the next point
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QLineF piece(poly[i - 1], poly[i]);
            const double length = piece.length();
            if (!(length > 0.0))
                continue;
            for (; next <= length; next += step) {
                const QPointF p = piece.pointAt(next / length);
                add(QPointF(p.x() - gap - w, p.y() + gap), false);    // below left
                add(QPointF(p.x() + gap, p.y() + gap), false);        // below right
                add(QPointF(p.x() + gap, p.y() - gap - h), true);     // above right
                add(QPointF(p.x() - gap - w, p.y() - gap - h), true); // above left
            }
            next -= length;
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const TPlace& a, const TPlace& b) { return a.distance < b.distance; });
    std::vector<QRectF> out;
    out.reserve(places.size());
    for (const TPlace& p : places)
        out.push_back(p.box);
    return out;
}

/// What a text of the plot names: a curve label its line, an area label its field.
struct TNamed {
    QPainterPath line; ///< the curve label's line; empty for an area label
    QPolygonF field;   ///< the area label's field; empty for a curve label
    int drawn = -1;    ///< the number of that line, or of the field's border, among the drawn lines (-1: not drawn)
};

/// The place of a text of the plot, where it plainly names its line or field: a curve label at
/// its wanted place or beside its line, an area label near its wanted place or inside its field.
/// A place is free when it keeps Clearance away from the plot's frame, every text placed before
/// and every drawn line. The wanted place (moved onto the plot) is taken when it is free. Else a
/// curve label takes the free place beside its line nearest to the wanted place; an area label
/// the nearest free place up to kNearSteps steps of half its height around the wanted place, or
/// further out inside its field, where a place inside the field wins over one outside that is up
/// to kFieldPreference steps nearer. Where no place is free, of those places that cover no other
/// text and that the named line or border does not meet, the first that the fewest other lines
/// meet is taken; else the wanted place.
QRectF placeText(const QRectF& wanted, const TNamed& named, const QRectF& plot, const TTakenBoxes& taken,
                 const TDrawnLines& lines, double clearance)
{
    const double step = wanted.height() / 2;
    const QRectF room = plot.adjusted(clearance, clearance, -clearance, -clearance);
    if (!(step > 0.0) || wanted.width() > room.width() || wanted.height() > room.height())
        return wanted;
    // A place off the plot (a curve's start on the pressure axis, a field's corner on a
    // logarithmic axis's 0, above the axis's end) is first moved onto it.
    QRectF start = wanted;
    start.moveLeft(std::clamp(start.left(), room.left(), room.right() - start.width()));
    start.moveTop(std::clamp(start.top(), room.top(), room.bottom() - start.height()));

    const bool curveLabel = named.field.isEmpty();
    std::optional<QRectF> found, offField, fallback;
    int offFieldSteps = 0, fallbackLines = 0;
    // Looks at a place Steps out; true when the search is over.
    const auto look = [&](const QRectF& r, int steps, bool onlyInField) {
        if (offField && steps >= offFieldSteps + kFieldPreference) {
            found = offField;
            return true;
        }
        if (!room.contains(r))
            return false;
        const bool inField = !curveLabel && named.field.containsPoint(r.center(), Qt::OddEvenFill);
        if (onlyInField && !inField)
            return false;
        const QRectF near = r.adjusted(-clearance, -clearance, clearance, clearance);
        const bool meetsLines = lines.Meets(near);
        if (meetsLines && fallback && fallbackLines <= 1)
            return false; // no better fallback to be had here
        if (taken.Meets(near))
            return false;
        if (meetsLines) {
            if (lines.MeetsLine(near, named.drawn))
                return false;
            const int met = lines.CountMeeting(near, fallback ? fallbackLines : std::numeric_limits<int>::max());
            if (!fallback || met < fallbackLines) {
                fallback = r;
                fallbackLines = met;
            }
            return false;
        }
        if (curveLabel || inField) {
            found = r;
            return true;
        }
        if (!offField) {
            offField = r;
            offFieldSteps = steps;
        }
        return false;
    };
    // The steps in x and y a place may lie out (from the first place); the far rings of an area
    // label are held to its field.
    int iLo = std::numeric_limits<int>::min(), iHi = std::numeric_limits<int>::max();
    int jLo = iLo, jHi = iHi;
    // The places K steps out in x or y (the larger of the two), nearest first: M steps along the
    // ring's side from its middle is K² + M² away.
    const auto lookAtRing = [&](int k, bool onlyInField) {
        const auto at = [&](int i, int j) {
            return i >= iLo && i <= iHi && j >= jLo && j <= jHi && look(start.translated(i * step, j * step), k, onlyInField);
        };
        if (k == 0)
            return at(0, 0);
        for (int m = 0; m <= k; ++m) {
            // The sides' points M from their middles; at M = 0 and M = K some coincide.
            const bool corner = m == k;
            if (at(m, k) || at(-m, -k) || at(k, -m) || at(-k, m))
                return true;
            if (m > 0 && !corner && (at(-m, k) || at(m, -k) || at(k, m) || at(-k, -m)))
                return true;
        }
        return false;
    };
    bool done = lookAtRing(0, false);
    if (curveLabel) {
        if (!done) {
            for (const QRectF& r : placesBeside(named.line, start.size(), step, clearance + 1.0, start.center()))
                if (look(r, 0, false))
                    break;
        }
    } else {
        const double reach = std::max({ start.left() - room.left(), room.right() - start.right(),
                                        start.top() - room.top(), room.bottom() - start.bottom() });
        const int lastRing = static_cast<int>(std::ceil(reach / step));
        for (int k = 1; !done && k <= std::min(kNearSteps, lastRing); ++k)
            done = lookAtRing(k, false);
        // Further out only a place whose centre lies in the field counts: the rings are looked at
        // only where they cross the field's bounding box, from the first that reaches it to the
        // last. The search then costs as much as the field is large, not the plot.
        // (A field without an area has no place inside.)
        const QRectF box = named.field.boundingRect();
        if (box.isValid()) {
            const auto steps = [&](double from, double to, bool up) {
                const double n = std::clamp((to - from) / step, -1.0 - lastRing, 1.0 + lastRing);
                return static_cast<int>(up ? std::ceil(n) : std::floor(n));
            };
            iLo = steps(start.center().x(), box.left(), true);
            iHi = steps(start.center().x(), box.right(), false);
            jLo = steps(start.center().y(), box.top(), true);
            jHi = steps(start.center().y(), box.bottom(), false);
            const auto nearest = [](int lo, int hi) { return lo <= 0 && hi >= 0 ? 0 : std::min(std::abs(lo), std::abs(hi)); };
            const int firstRing = std::max(kNearSteps + 1, std::max(nearest(iLo, iHi), nearest(jLo, jHi)));
            const int farthest = std::max({ std::abs(iLo), std::abs(iHi), std::abs(jLo), std::abs(jHi) });
            for (int k = firstRing; !done && iLo <= iHi && jLo <= jHi && k <= std::min(lastRing, farthest); ++k)
                done = lookAtRing(k, true);
        }
        if (!found)
            found = offField;
    }
    return found ? *found : fallback ? *fallback : start;
}

std::vector<TPlacedText> placeTexts(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
{
    std::vector<TPlacedText> out;
    TTakenBoxes taken(f.Plot(), kLineCell * s);
    const auto keep = [&out, &taken](TPlacedText&& t) {
        taken.Add(t.box);
        out.push_back(std::move(t));
    };
    // Sound levels in their circles: they mark their points and stay there.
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
            keep(std::move(t));
        }
    }
    const TChartLines drawn = chartLines(m, f, kLineCell * s);
    const TDrawnLines& lines = drawn.lines;
    const double clearance = kTextClearance * s;
    // Curve labels at their places, or where the nearest free place around them is.
    const QFont labelFont = chartFont(kLabelFontPt);
    const QFontMetricsF fm(labelFont, p.device());
    for (size_t i = 0; i < m.Series.size(); ++i) {
        const TChartSeries& ser = m.Series[i];
        const QColor c = penColor(ser);
        if (ser.Role == TSeriesRole::OpCurve || ser.Points.empty() || ser.Legend.isEmpty() || !c.isValid())
            continue;
        // The label's top left corner sits at its place: the catalogue's, or below the curve's
        // first point at airflow 0.
        QPointF at;
        if (ser.LabelAt)
            at = f.ToPixel(*ser.LabelAt);
        else
            at = QPointF(f.XToPixel(0.0), f.YToPixel(ser.Points.front().y()) + kLabelDrop * s);
        TPlacedText t;
        t.kind = TChartText::CurveLabel;
        t.text = ser.Legend;
        const QRectF wanted(at, QSizeF(fm.horizontalAdvance(ser.Legend), fm.height()));
        t.box = placeText(wanted, { SeriesPath(ser, f), {}, drawn.series[i] }, f.Plot(), taken, lines, clearance);
        t.baseline = t.box.topLeft() + QPointF(0, fm.ascent());
        t.font = labelFont;
        t.colour = c;
        keep(std::move(t));
    }
    // Area labels, preferably inside their own fields.
    for (size_t i = 0; i < m.Areas.size(); ++i) {
        const TChartArea& a = m.Areas[i];
        if (a.Label.isEmpty())
            continue;
        const QFont font = chartFont(a.LabelSize);
        const QFontMetricsF am(font, p.device());
        // The catalogue's place: the text's base line starts just right of and above the point.
        const QPointF base = f.ToPixel(a.LabelAt) + QPointF(3, -3);
        const QRectF wanted(base.x(), base.y() - am.ascent(), am.horizontalAdvance(a.Label), am.ascent() + am.descent());
        TNamed named;
        named.field = fieldOutline(a, f);
        named.drawn = drawn.areas[i];
        TPlacedText t;
        t.kind = TChartText::AreaLabel;
        t.text = a.Label;
        t.box = placeText(wanted, named, f.Plot(), taken, lines, clearance);
        t.baseline = QPointF(t.box.left(), t.box.top() + am.ascent());
        t.font = font;
        t.colour = a.LabelColor;
        keep(std::move(t));
    }
    return out;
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
    QRectF rect;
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
            out.push_back({ t.kind, t.text, t.box });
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
                placed = &this->placed(p, Rect, f, *Places).texts;
            else
                placed = &(fresh = placeTexts(p, model_, f, s));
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

const TChartTextPlaces::TKept& TChartPainter::placed(QPainter& Painter, const QRectF& Rect, const TChartFrame& Frame,
                                                     TChartTextPlaces& Places) const
{
    const std::pair<int, int> dpi = deviceDpi(Painter);
    const QString font = chartFont(kLabelFontPt).key();
    std::unique_ptr<TChartTextPlaces::TKept>& kept = Places.kept_;
    if (kept && kept->rect == Rect && kept->dpi == dpi && kept->font == font && kept->model == model_)
        return *kept;
    auto made = std::make_unique<TChartTextPlaces::TKept>();
    made->texts = placeTexts(Painter, model_, Frame, deviceScale(Painter));
    made->model = model_;
    made->rect = Rect;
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
    for (const TPlacedText& t : placeTexts(Painter, model_, f, deviceScale(Painter)))
        out.push_back({ t.kind, t.text, t.box });
    return out;
}

std::function<void(QPainter&, const QRectF&)> ChartDrawer(TChartModel Model)
{
    return [m = std::move(Model)](QPainter& p, const QRectF& r) { TChartPainter(m).Draw(p, r); };
}

} // namespace chart
