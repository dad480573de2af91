// Placing the texts of the chart's plot: the sound levels at their points, then each curve label
// at its place or beside its curve (never on a curve) and each area label on or beside the part of
// its field the plot shows, where it keeps off the frame, the texts placed before it and every
// line drawn on the plot. What the search looks at is sorted into square cells over the plot, so
// that a crowded chart costs about as much as its texts and lines, not their product.
#include "chart/ChartLabels.h"

#include "chart/ChartLook.h"
#include "chart/ChartScale.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace chart::detail {

namespace {

constexpr double kLabelDrop = 5.0;      // px below a curve's first point for its default label
constexpr double kTextClearance = 3.0;  // px between a text on the plot and any line, circle or text
constexpr int kFieldPreference = 8;     // half text heights an area label goes further to be in its field
constexpr int kOtherSideSteps = 8;      // half text heights a curve label goes further to stay below its line
constexpr int kAwaySteps = 6;           // half text heights a curve label may stand off its line
constexpr int kLeaderChoice = 4;        // half text heights a curve label goes further for a leader crossing fewer curves
constexpr int kLeaderCrossings = 1;     // other curves a leader may cross
constexpr double kLineCell = 16.0;      // px, side of the cells the drawn lines are sorted into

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
    /// How many lines were added.
    int Count() const { return lines_; }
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
    /// How many of the first Count lines, the line Except left out, the straight piece crosses.
    int CountCrossing(const QLineF& piece, int count, int except) const
    {
        std::vector<int> met;
        const QRectF box = QRectF(piece.p1(), piece.p2()).normalized();
        grid_.Visit(box, [&](size_t cell) {
            for (size_t i : cells_[cell]) {
                const TPiece& p = pieces_[i];
                if (p.line < count && p.line != except && std::find(met.begin(), met.end(), p.line) == met.end()
                    && p.l.intersects(piece, nullptr) == QLineF::BoundedIntersection)
                    met.push_back(p.line);
            }
            return false;
        });
        return static_cast<int>(met.size());
    }
    /// Whether one of the first Count lines passes through r.
    bool MeetsLineBefore(const QRectF& r, int count) const
    {
        return look(r, [count](int l) { return l < count; });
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
/// border among them (-1: not drawn). The characteristic curves' lines come first.
struct TChartLines {
    TDrawnLines lines;
    std::vector<int> series;
    std::vector<int> areas;
    int curves = 0; ///< how many of the lines are characteristic curves
};

/// What the chart draws on its plot: the series, the borders of the fields drawn with one and the
/// operating-point marks. The texts keep off them.
TChartLines chartLines(const TChartModel& m, const TChartFrame& f, double cell)
{
    TChartLines drawn{ TDrawnLines(f.Plot(), cell), std::vector<int>(m.Series.size(), -1),
                       std::vector<int>(m.Areas.size(), -1) };
    TDrawnLines& lines = drawn.lines;
    // The characteristic curves first, then the other series' lines (limit parabolas, the
    // operating point's curve and system parabola).
    for (const bool curves : { true, false }) {
        for (size_t i = 0; i < m.Series.size(); ++i) {
            const TChartSeries& ser = m.Series[i];
            if ((ser.Role == TSeriesRole::Curve) == curves && PenColor(ser).isValid() && ser.Points.size() >= 2)
                drawn.series[i] = lines.Add(SeriesPath(ser, f));
        }
        if (curves)
            drawn.curves = lines.Count();
    }
    for (size_t i = 0; i < m.Areas.size(); ++i) {
        const TChartArea& a = m.Areas[i];
        if (a.Kind == TChartArea::Permitted) // filled without a border
            continue;
        QPolygonF border = FieldOutline(a, f);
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

/// A place for a text beside a line, and the point of the line it stands beside.
struct TBeside {
    QRectF box;
    QPointF at;
};

/// Places for a text of the given size beside a line: at points Step apart along it, the text's
/// corner Gap off the point diagonally, on each of the four sides. Nearest to Near first, where a
/// place above the line counts kOtherSideSteps steps further: a curve's label is below it, as at
/// its catalogue place, unless that side has no room nearby.
std::vector<TBeside> placesBeside(const QPainterPath& line, const QSizeF& size, double step, double gap,
                                  const QPointF& near)
{
    struct TPlace {
        TBeside place;
        double distance;
    };
    std::vector<TPlace> places;
    const double w = size.width(), h = size.height();
    const auto add = [&](const QPointF& at, const QPointF& corner, bool above) {
        const QRectF box(corner, size);
        const QPointF d = box.center() - near;
        places.push_back({ { box, at }, std::hypot(d.x(), d.y()) + (above ? kOtherSideSteps * step : 0.0) });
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
                add(p, QPointF(p.x() - gap - w, p.y() + gap), false);    // below left
                add(p, QPointF(p.x() + gap, p.y() + gap), false);        // below right
                add(p, QPointF(p.x() + gap, p.y() - gap - h), true);     // above right
                add(p, QPointF(p.x() - gap - w, p.y() - gap - h), true); // above left
            }
            next -= length;
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const TPlace& a, const TPlace& b) { return a.distance < b.distance; });
    std::vector<TBeside> out;
    out.reserve(places.size());
    for (const TPlace& p : places)
        out.push_back(p.place);
    return out;
}

/// Where texts may go on the plot and what they keep off: the plot's frame (by Clearance), the
/// texts placed before and the drawn lines, of which the first Curves are the characteristic
/// curves.
struct TPlotSpace {
    QRectF room; ///< the plot less Clearance on every side
    const TTakenBoxes& taken;
    const TDrawnLines& lines;
    int curves = 0;
    double clearance = 0.0;

    /// The place moved onto the room (a curve's start on the pressure axis, a field's corner on a
    /// logarithmic axis's 0 or above the axis's end lie off it).
    QRectF onRoom(const QRectF& r) const
    {
        QRectF out = r;
        out.moveLeft(std::clamp(out.left(), room.left(), room.right() - out.width()));
        out.moveTop(std::clamp(out.top(), room.top(), room.bottom() - out.height()));
        return out;
    }
    /// Whether a text of the size fits into the room at all.
    bool fits(const QSizeF& size) const { return size.width() <= room.width() && size.height() <= room.height(); }
    /// The place with its clearance around it.
    QRectF near(const QRectF& r) const { return r.adjusted(-clearance, -clearance, clearance, clearance); }
};

/// A curve label's place, and the line drawn from it to its curve when it stands away from it.
struct TCurvePlace {
    QRectF box;
    QLineF leader; ///< null: none
};

/// The place of a curve label, which names its line (number Own among the drawn lines) and never
/// lies on a characteristic curve, its own or another, nor on a text placed before it. A place
/// keeps off a line when it stays Clearance away from it. The label takes, in this order:
/// - the wanted place (moved onto the plot) when it keeps off every line;
/// - the place right beside its line nearest to the wanted place that keeps off every line;
/// - the nearest one further out from its line, up to kAwaySteps steps of half the text's height,
///   where no other curve runs between it and its line;
/// - of the places right beside its line that keep off the curves, the first that the fewest
///   other lines (limit parabolas, the operating point's curve and parabola, field borders,
///   operating-point marks) meet;
/// - where its line leaves it no such place (curves too close together for the text), the free
///   place beside its line nearest to it, with a leader, a line from the text to the point of its
///   line it stands beside, which crosses at most kLeaderCrossings other curves; of those up to
///   kLeaderChoice steps further out, the one whose leader crosses the fewest;
/// - nothing when the plot has no free place or is smaller than the text.
std::optional<TCurvePlace> placeCurveLabel(const QRectF& wanted, const QPainterPath& line, int own, const TPlotSpace& space)
{
    const double step = wanted.height() / 2;
    if (!(step > 0.0) || !space.fits(wanted.size()) || line.isEmpty())
        return std::nullopt;
    const QRectF start = space.onRoom(wanted);
    const TDrawnLines& lines = space.lines;
    // Whether a place is on the room, off the texts and off the curves; Met then tells how many
    // lines it meets (0: it keeps off every line), counted up to Limit.
    const auto usable = [&](const QRectF& r, int limit, int& met) {
        if (!space.room.contains(r))
            return false;
        const QRectF near = space.near(r);
        met = 0;
        if (space.taken.Meets(near))
            return false;
        if (!lines.Meets(near))
            return true;
        if (lines.MeetsLineBefore(near, space.curves))
            return false;
        met = lines.CountMeeting(near, limit);
        return true;
    };
    int met = 0;
    if (usable(start, 1, met) && met == 0)
        return TCurvePlace{ start, {} };
    std::optional<QRectF> fallback;
    int fallbackLines = std::numeric_limits<int>::max();
    const double gap = space.clearance + 1.0;
    for (const TBeside& b : placesBeside(line, start.size(), step, gap, start.center())) {
        if (!usable(b.box, fallbackLines, met) || met >= fallbackLines)
            continue;
        if (met == 0)
            return TCurvePlace{ b.box, {} };
        fallback = b.box;
        fallbackLines = met;
    }
    for (int k = 1; k <= kAwaySteps; ++k)
        for (const TBeside& b : placesBeside(line, start.size(), step, gap + k * step, start.center()))
            if (usable(b.box, 1, met) && met == 0 && lines.CountCrossing(QLineF(b.box.center(), b.at), space.curves, own) == 0)
                return TCurvePlace{ b.box, {} };
    if (fallback)
        return TCurvePlace{ *fallback, {} };
    // Further off its line, with a leader from the text to the point of its line it stands beside.
    const int lastStep = static_cast<int>(std::ceil(std::max(space.room.width(), space.room.height()) / step));
    std::optional<TCurvePlace> best;
    int bestCrossings = 0, firstStep = -1;
    for (int k = 1; k <= lastStep && !(best && (bestCrossings == 0 || k > firstStep + kLeaderChoice)); ++k) {
        for (const TBeside& b : placesBeside(line, start.size(), step, gap + k * step, start.center())) {
            if (!usable(b.box, 1, met) || met > 0)
                continue;
            const QPointF from(std::clamp(b.at.x(), b.box.left(), b.box.right()), std::clamp(b.at.y(), b.box.top(), b.box.bottom()));
            const int crossings = lines.CountCrossing(QLineF(from, b.at), space.curves, own);
            if (crossings > kLeaderCrossings)
                continue;
            if (!best || crossings < bestCrossings) {
                best = TCurvePlace{ b.box, QLineF(from, b.at) };
                bestCrossings = crossings;
            }
            break; // the nearest at this distance from the line
        }
        if (best && firstStep < 0)
            firstStep = k;
    }
    return best;
}

/// The place of an area label, which names its field: only on the field's part drawn on the plot
/// (Field, in device pixels) or right beside it, where it reads as the field's; nothing when no
/// part of the field is drawn. A place on the field is one whose centre lies in it; one beside it
/// comes within half the text's height (beyond the clearance) of it. Of those places the label
/// takes the nearest to the wanted place (moved onto the plot) that keeps off every line (its own
/// border, Own among the drawn lines, included), where a place on the field wins over one beside
/// it that is up to kFieldPreference steps of half its height nearer. Where no place keeps off
/// every line, of those that cover no other text and that its border does not meet, the first
/// that the fewest other lines meet; else nothing.
std::optional<QRectF> placeAreaLabel(const QRectF& wanted, const QPainterPath& field, int own, const TPlotSpace& space)
{
    const double step = wanted.height() / 2;
    const QRectF box = field.boundingRect();
    if (!(step > 0.0) || !space.fits(wanted.size()) || field.isEmpty() || !(box.width() > 0.0 && box.height() > 0.0))
        return std::nullopt;
    const QRectF start = space.onRoom(wanted);
    const QRectF& room = space.room;
    const double beside = space.clearance + step;

    std::optional<QRectF> found, offField, fallback;
    int offFieldSteps = 0, fallbackLines = 0;
    // Looks at a place Steps out; true when the search is over.
    const auto look = [&](const QRectF& r, int steps) {
        if (offField && steps >= offFieldSteps + kFieldPreference) {
            found = offField;
            return true;
        }
        if (!room.contains(r))
            return false;
        const bool inField = field.contains(r.center());
        if (!inField && !field.intersects(r.adjusted(-beside, -beside, beside, beside)))
            return false;
        const QRectF near = space.near(r);
        const bool meetsLines = space.lines.Meets(near);
        if (meetsLines && fallback && fallbackLines <= 1)
            return false; // no better fallback to be had here
        if (space.taken.Meets(near))
            return false;
        if (meetsLines) {
            if (space.lines.MeetsLine(near, own))
                return false;
            const int met = space.lines.CountMeeting(near, fallback ? fallbackLines : std::numeric_limits<int>::max());
            if (!fallback || met < fallbackLines) {
                fallback = r;
                fallbackLines = met;
            }
            return false;
        }
        if (inField) {
            found = r;
            return true;
        }
        if (!offField) {
            offField = r;
            offFieldSteps = steps;
        }
        return false;
    };
    // The rings are looked at only where they cross the field's bounding box grown by the text's
    // size and the distance beside it, from the first that reaches it to the last: the search
    // costs as much as the field is large, not the plot.
    const QRectF reach = box.adjusted(-beside - start.width(), -beside - start.height(), beside + start.width(),
                                      beside + start.height());
    const int lastRing = static_cast<int>(std::ceil(std::max(room.width(), room.height()) / step));
    const auto steps = [&](double to, double from, bool up) {
        const double n = std::clamp((to - from) / step, -1.0 - lastRing, 1.0 + lastRing);
        return static_cast<int>(up ? std::ceil(n) : std::floor(n));
    };
    // The steps in x and y a place may lie out from the first place.
    const int iLo = steps(reach.left(), start.left(), true), iHi = steps(reach.right() - start.width(), start.left(), false);
    const int jLo = steps(reach.top(), start.top(), true), jHi = steps(reach.bottom() - start.height(), start.top(), false);
    // The places K steps out in x or y (the larger of the two), nearest first: M steps along the
    // ring's side from its middle is K² + M² away.
    const auto lookAtRing = [&](int k) {
        const auto at = [&](int i, int j) {
            return i >= iLo && i <= iHi && j >= jLo && j <= jHi && look(start.translated(i * step, j * step), k);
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
    const auto nearest = [](int lo, int hi) { return lo <= 0 && hi >= 0 ? 0 : std::min(std::abs(lo), std::abs(hi)); };
    const int firstRing = std::max(nearest(iLo, iHi), nearest(jLo, jHi));
    const int farthest = std::max({ std::abs(iLo), std::abs(iHi), std::abs(jLo), std::abs(jHi) });
    for (int k = firstRing; iLo <= iHi && jLo <= jHi && k <= farthest; ++k)
        if (lookAtRing(k))
            break;
    if (!found)
        found = offField;
    return found ? found : fallback;
}

} // namespace

std::vector<TPlacedText> PlaceTexts(QPainter& p, const TChartModel& m, const TChartFrame& f, double s)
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
        const QFont font = ChartFont(kLabelFontPt - 1);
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
    TChartLines drawn = chartLines(m, f, kLineCell * s);
    const double clearance = kTextClearance * s;
    const TPlotSpace space{ f.Plot().adjusted(clearance, clearance, -clearance, -clearance), taken, drawn.lines,
                            drawn.curves, clearance };
    // Curve labels at their places, or where the nearest free place around them is.
    const QFont labelFont = ChartFont(kLabelFontPt);
    const QFontMetricsF fm(labelFont, p.device());
    for (size_t i = 0; i < m.Series.size(); ++i) {
        const TChartSeries& ser = m.Series[i];
        const QColor c = PenColor(ser);
        if (ser.Role == TSeriesRole::OpCurve || ser.Points.empty() || ser.Legend.isEmpty() || !c.isValid())
            continue;
        // The label's top left corner sits at its place: the catalogue's, or below the curve's
        // first point at airflow 0.
        QPointF at;
        if (ser.LabelAt)
            at = f.ToPixel(*ser.LabelAt);
        else
            at = QPointF(f.XToPixel(0.0), f.YToPixel(ser.Points.front().y()) + kLabelDrop * s);
        const QRectF wanted(at, QSizeF(fm.horizontalAdvance(ser.Legend), fm.height()));
        const std::optional<TCurvePlace> place = placeCurveLabel(wanted, SeriesPath(ser, f), drawn.series[i], space);
        if (!place)
            continue; // the plot has no room for it
        TPlacedText t;
        t.kind = TChartText::CurveLabel;
        t.text = ser.Legend;
        t.box = place->box;
        t.leader = place->leader;
        // Later texts keep off the leader too.
        if (!t.leader.isNull())
            drawn.lines.Add(QPolygonF({ t.leader.p1(), t.leader.p2() }));
        t.baseline = t.box.topLeft() + QPointF(0, fm.ascent());
        t.font = labelFont;
        t.colour = c;
        keep(std::move(t));
    }
    // Area labels on their fields, preferably inside them.
    for (size_t i = 0; i < m.Areas.size(); ++i) {
        const TChartArea& a = m.Areas[i];
        if (a.Label.isEmpty())
            continue;
        const QFont font = ChartFont(a.LabelSize);
        const QFontMetricsF am(font, p.device());
        // The catalogue's place: the text's base line starts just right of and above the point.
        const QPointF base = f.ToPixel(a.LabelAt) + QPointF(3, -3);
        const QRectF wanted(base.x(), base.y() - am.ascent(), am.horizontalAdvance(a.Label), am.ascent() + am.descent());
        // The part of the field the plot shows.
        QPainterPath field;
        field.addPolygon(FieldOutline(a, f));
        field.closeSubpath();
        QPainterPath plot;
        plot.addRect(f.Plot());
        const std::optional<QRectF> box = placeAreaLabel(wanted, field.intersected(plot), drawn.areas[i], space);
        if (!box)
            continue;
        TPlacedText t;
        t.kind = TChartText::AreaLabel;
        t.text = a.Label;
        t.box = *box;
        t.baseline = QPointF(t.box.left(), t.box.top() + am.ascent());
        t.font = font;
        t.colour = a.LabelColor;
        keep(std::move(t));
    }
    return out;
}

} // namespace chart::detail
