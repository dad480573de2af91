// Drawing the program's logo, emblem, site badge and update picture with QPainter.
#include "ProgramLogo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kBlue(0x00, 0x46, 0x8C);  // the header's accent colour
const QColor kLight(0x4F, 0x9F, 0xE0); // blade highlight
const QColor kDark(0x30, 0x33, 0x34);  // the header's panel colour

// A new QPixmap has undefined contents, so this fill is what makes every unpainted area of a
// picture transparent.
QPixmap blank(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

// Five curved blades on a hub, inside a ring: an impeller seen from the inlet.
void drawEmblem(QPainter& p, const QRectF& box)
{
    // save and restore hand the caller's painter back with its own pen, brush and render hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    // Half the shorter side keeps the emblem round in a box that is not square. The ring's pen is
    // 12 % of r but at least 1.5 px: for a 16 px emblem r is 8, and 0.96 becomes 1.5.
    const qreal r = std::min(box.width(), box.height()) / 2.0;
    p.setPen(QPen(kBlue, std::max<qreal>(1.5, r * 0.12)));
    p.setBrush(Qt::white);
    // The ring's radius of 0.92 r plus half its pen (0.06 r) reaches 0.98 r, so the ring stays
    // inside the box.
    p.drawEllipse(c, r * 0.92, r * 0.92);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // Each blade gets its own saved state, so the translation and the rotation of i × 72°
        // start again from the centre instead of adding up.
        p.save();
        p.translate(c);
        p.rotate(i * 72.0);
        QPainterPath blade;
        blade.moveTo(0, -r * 0.18);
        blade.cubicTo(r * 0.30, -r * 0.30, r * 0.55, -r * 0.55, r * 0.25, -r * 0.78);
        blade.cubicTo(r * 0.15, -r * 0.55, r * 0.05, -r * 0.35, -r * 0.12, -r * 0.16);
        blade.closeSubpath();
        // The colours alternate, but with five blades, blades 4 and 0 are both kBlue and sit side
        // by side.
        p.setBrush(i % 2 ? kLight : kBlue);
        p.drawPath(blade);
        p.restore();
    }
    p.setBrush(kDark);
    p.drawEllipse(c, r * 0.2, r * 0.2);
    p.restore();
}

} // namespace

QPixmap ProgramEmblem(int size)
{
    QPixmap pm = blank(QSize(size, size));
    QPainter p(&pm);
    drawEmblem(p, QRectF(0, 0, size, size));
    return pm;
}

QPixmap ProgramLogo(const QSize& size, bool dark)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal h = size.height();
    // The emblem fills a square of the height, less 2 px on each side, and the text starts at 1.18
    // h. For h = 50 this gives a 46 px emblem, a 26 px bold name at x = 59 and a baseline at y =
    // 28.
    drawEmblem(p, QRectF(2, 2, h - 4, h - 4));
    QFont name(u"DejaVu Sans"_s);
    name.setBold(true);
    name.setPixelSize(int(h * 0.52));
    p.setFont(name);
    p.setPen(dark ? kDark : QColor(Qt::white));
    const qreal x = h + h * 0.18;
    p.drawText(QPointF(x, h * 0.56), u"KFX"_s);
    // The subtitle gets smaller until it fits beside the emblem.
    const QString subtitle = u"Ventilatorauswahl"_s;
    QFont sub(u"DejaVu Sans"_s);
    int px = std::max(8, int(h * 0.22));
    sub.setPixelSize(px);
    // The size starts at 22 % of h (11 px for h = 50) and steps down one pixel at a time. At 8 px
    // it stops, even if the subtitle is still wider than the space left.
    while (px > 8 && QFontMetricsF(sub).horizontalAdvance(subtitle) > size.width() - x - 4)
        sub.setPixelSize(--px);
    p.setFont(sub);
    p.setPen(dark ? kBlue : QColor(0xD9, 0xD9, 0xD9));
    p.drawText(QPointF(x + 2, h * 0.88), subtitle);
    return pm;
}

QPixmap ProductSitePicture(const QSize& size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(pm.rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(QColor(0xF2, 0xF7, 0xFC));
    p.drawRoundedRect(r, 8, 8);
    const qreal h = r.height();
    // A globe: circle, equator and one meridian.
    const QRectF globe(r.left() + h * 0.2, r.top() + h * 0.2, h * 0.6, h * 0.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 1.4));
    p.drawEllipse(globe);
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    p.drawEllipse(QRectF(globe.center().x() - globe.width() * 0.22, globe.top(), globe.width() * 0.44, globe.height()));
    const QRectF text(globe.right() + h * 0.15, r.top(), r.right() - globe.right() - h * 0.2, r.height());
    QFont f(u"DejaVu Sans"_s);
    f.setBold(true);
    f.setPixelSize(std::max(9, int(h * 0.26)));
    p.setFont(f);
    p.setPen(kBlue);
    // The title sits in the band from 0.1 h to 0.5 h of the text area, and the second line in the
    // band from 0.5 h to 0.9 h.
    p.drawText(text.adjusted(0, h * 0.1, 0, -h * 0.5), Qt::AlignLeft | Qt::AlignVCenter, u"Zur Produktseite"_s);
    QFont s(u"DejaVu Sans"_s);
    s.setPixelSize(std::max(8, int(h * 0.2)));
    p.setFont(s);
    p.setPen(kDark);
    p.drawText(text.adjusted(0, h * 0.5, 0, -h * 0.1), Qt::AlignLeft | Qt::AlignVCenter, u"im Internet"_s);
    return pm;
}

QPixmap UpdatePicture(int size)
{
    QPixmap pm = blank(QSize(size, size));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    drawEmblem(p, QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    // A circular arrow around the emblem: an arc of 300° and its head.
    const QRectF ring(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
    p.setPen(QPen(QColor(0x00, 0x9A, 0x44), std::max<qreal>(2, s * 0.07), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counted anticlockwise from 3 o'clock. The arc runs
    // from 60° round to 360°, which leaves a 60° gap at the upper right.
    p.drawArc(ring, 60 * 16, 300 * 16);
    // The head at the arc's end (60° from 3 o'clock), pointing along the arc.
    const qreal a = qDegreesToRadians(60.0);
    // Screen y grows downwards, hence the minus. For size 64 the ring's centre is at 32 and its
    // radius is 26.88, so this point lies at about (45.4, 8.7).
    const QPointF end(ring.center().x() + ring.width() / 2 * std::cos(a), ring.center().y() - ring.height() / 2 * std::sin(a));
    QPainterPath head;
    const qreal k = s * 0.14;
    head.moveTo(end + QPointF(k * 0.9, k * 0.2));
    head.lineTo(end + QPointF(-k * 0.5, -k * 0.6));
    head.lineTo(end + QPointF(-k * 0.2, k * 0.9));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x9A, 0x44));
    p.drawPath(head);
    return pm;
}
