// TWKCircularProgress: the position, the percent digits and the colours, and painting the ring.
#include "base/widgets/WKCircularProgress.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

TWKCircularProgress::TWKCircularProgress(QWidget* parent) : QWidget(parent)
{
    QFont f = font();
    f.setPointSize(28);
    setFont(f);
}

void TWKCircularProgress::SetPosition(double percent)
{
    // Clamped before storing, so SetPosition(120) stores 100.
    const double p = std::clamp(percent, 0.0, 100.0);
    // Repaint only when the picture changes: a download moves the position in many small steps.
    const bool changed = std::lround(p * 10) != std::lround(position_ * 10);
    position_ = p;
    // position_ keeps the exact value even without a repaint: going from 42.31 to 42.34 rounds to
    // 423 both times, so nothing is redrawn, yet Position() reports 42.34.
    if (changed)
        update();
}

QString TWKCircularProgress::DigitsText() const
{
    // Rounded to the nearest whole number: 99.6 shows "100%".
    return QString::number(std::lround(position_)) + QLatin1Char('%');
}

void TWKCircularProgress::SetShowDigits(bool on)
{
    showDigits_ = on;
    update();
}

void TWKCircularProgress::SetDigitsPointSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void TWKCircularProgress::SetInnerColor(const QColor& inner)
{
    inner_ = inner;
    update();
}

void TWKCircularProgress::SetColors(const QColor& fill, const QColor& gradient)
{
    fill_ = fill;
    gradient_ = gradient;
    update();
}

void TWKCircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    // The ring is a tenth of the shorter side, but at least 6 wide: a side of 200 gives 20.
    const qreal ring = std::max<qreal>(6, side / 10.0);
    // A pen is centred on its path, so the box is inset by half the ring to keep the stroke inside
    // the square: side 200 and ring 20 give a 180-wide box starting 10 in.
    const QRectF box(QPointF((width() - side) / 2.0 + ring / 2, (height() - side) / 2.0 + ring / 2),
                     QSizeF(side - ring, side - ring));

    if (inner_.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(inner_);
        // Shrunk by another half ring, the disc ends at the ring's inner edge.
        p.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(track_, ring, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(box);
    if (position_ > 0) {
        QConicalGradient g(box.center(), 90);
        g.setColorAt(0, fill_);
        g.setColorAt(1, gradient_);
        // The span below is negative, so the arc runs clockwise from 12 o'clock: 25 % gives −1440,
        // a quarter turn.
        p.setPen(QPen(QBrush(g), ring, Qt::SolidLine, Qt::FlatCap));
        // Qt angles are sixteenths of a degree, counter-clockwise from 3 o'clock.
        p.drawArc(box, 90 * 16, -int(std::lround(position_ * 3.6 * 16)));
    }
    if (showDigits_) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, DigitsText());
    }
}
