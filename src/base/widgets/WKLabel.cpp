// TWKLabel: the caption properties, laying the caption out again when one changes or the label is
// resized, and painting it in its direction.
#include "base/widgets/WKLabel.h"

#include "base/WKThousandSeparators.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TWKLabel::TWKLabel(QWidget* parent) : QWidget(parent)
{
    // The disabled text colour starts as the palette's active Dark colour and the background as
    // its active Window colour; both are copied once here.
    disableFontColor_ = palette().color(QPalette::Active, QPalette::Dark);
    color_ = palette().color(QPalette::Active, QPalette::Window);
    // Laid out at construction, so CurrentLayout and TextOrigin hold a result before the first
    // paint, even for the empty caption.
    relayout();
}

// Each setter returns at once on an unchanged value; otherwise the layout is rebuilt before the
// repaint is scheduled, so the paint always draws the new lines.
#define WK_LABEL_SETTER(Name, member, Type)                                                                            \
    void TWKLabel::Set##Name(Type value)                                                                               \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        relayout();                                                                                                    \
        update();                                                                                                      \
    }

WK_LABEL_SETTER(Caption, caption_, const QString&)
WK_LABEL_SETTER(TextDirection, direction_, TTextDirection)
WK_LABEL_SETTER(TextAlignment, textAlignment_, Qt::Alignment)
WK_LABEL_SETTER(DisableFontColor, disableFontColor_, const QColor&)
WK_LABEL_SETTER(ShowThousandSeparator, showThousandSeparator_, bool)
WK_LABEL_SETTER(Alignment, alignment_, Qt::Alignment)
WK_LABEL_SETTER(Layout, layout_, TTextLayout)
WK_LABEL_SETTER(AutoSize, autoSize_, bool)
WK_LABEL_SETTER(WordWrap, wordWrap_, bool)
WK_LABEL_SETTER(EllipsisPosition, ellipsis_, TEllipsisPosition)
WK_LABEL_SETTER(Transparent, transparent_, bool)
WK_LABEL_SETTER(Color, color_, const QColor&)
#undef WK_LABEL_SETTER

void TWKLabel::relayout()
{
    // setGeometry below can resize a shown label and so reach resizeEvent, which calls relayout
    // again; the flag makes that inner call return, and the outer call finishes the work.
    if (relayouting_)
        return;
    relayouting_ = true;
    const QFontMetrics fm(font());
    TWKLabelLayoutInput in;
    in.caption = caption_;
    in.text = InsertThousandSeparators(caption_, showThousandSeparator_);
    in.direction = direction_;
    in.wordWrap = wordWrap_;
    in.ellipsis = ellipsis_;
    // The current size limits the ellipsis even with auto size: a text cut to the current width
    // stays cut, and the control then takes the size of the cut text.
    in.controlSize = size();
    in.lineHeight = fm.height();
    // The width measure captures fm by reference; it is only called inside WKLayoutLabel, while fm
    // still lives.
    layout_result_ = WKLayoutLabel(in, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    if (autoSize_) {
        if (layout_result_.controlSize != size())
            setGeometry(WKAnchoredGeometry(geometry(), layout_result_.controlSize, alignment_, layout_));
        // After auto size the control has the needed size, so the layout's own origin holds
        // without shifting.
        textOrigin_ = layout_result_.origin;
    } else {
        textOrigin_ = WKPlacedOrigin(layout_result_, size(), alignment_, layout_);
    }
    relayouting_ = false;
}

void TWKLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TWKLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes line height and widths, so the layout is rebuilt; enabling or disabling
    // changes only the pen colour and needs just a repaint.
    if (event->type() == QEvent::FontChange)
        relayout();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}

void TWKLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), color_);
    if (caption_.isEmpty())
        return;
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText) : disableFontColor_);
    p.translate(textOrigin_);
    // Qt turns clockwise for positive angles: 0°, 90° clockwise, 180°, 90° counter-clockwise.
    static constexpr qreal kAngle[] = {0, 90, 180, -90};
    p.rotate(kAngle[direction_]);

    const QFontMetrics fm(font());
    const int h = fm.height();
    const int blockWidth = layout_result_.block.width();
    // In the turned frame every direction reads along +x, and the next line is one line
    // height further along +y.
    for (qsizetype i = 0; i < layout_result_.lines.size(); ++i) {
        const QString& line = layout_result_.lines.at(i);
        const int free = blockWidth - fm.horizontalAdvance(line);
        int shift = 0;
        if (textAlignment_ & (Qt::AlignRight | Qt::AlignTrailing))
            shift = free;
        else if (textAlignment_ & Qt::AlignHCenter)
            shift = free / 2;
        p.drawText(QPoint(shift, int(i) * h + fm.ascent()), line);
    }
}
