// TWKEdit: placing the text for the vertical alignment and border mode, the dressed text (prefix,
// suffix, grouping, empty-field text) shown without the focus, the colours and the painting.
#include "base/widgets/WKEdit.h"

#include "base/WKThousandSeparators.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

QPoint WKEditTextOrigin(QSize client, QSize text, TVAlignment vertical, Qt::Alignment horizontal)
{
    int top = 0;
    switch (vertical) {
    case vtaCenter:
        // Halves round toward zero: a client height of 20 and a text height of 15 give top 2. A
        // text taller than the client gives a negative offset.
        top = (client.height() - text.height()) / 2;
        break;
    case vtaTop:
        top = 1;
        break;
    case vtaBottom:
        top = client.height() - text.height();
        break;
    }
    int left = 1;
    // Right or trailing alignment is tested before centring, so it wins when both bits are set.
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        left = client.width() - text.width();
    else if (horizontal & Qt::AlignHCenter)
        left = (client.width() - text.width()) / 2;
    return {left, top};
}

QPoint WKEditBorderShift(Qt::Alignment horizontal, TVAlignment vertical)
{
    int dx = 2;
    if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        dx = -2;
    else if (horizontal & Qt::AlignHCenter)
        dx = 0;
    const int dy = vertical == vtaTop ? 2 : vertical == vtaBottom ? -2 : 0;
    return {dx, dy};
}

bool WKEditModeHasBorder(TTransMode mode)
{
    return mode == tmNone || mode == tmBkgrnd;
}

TWKEdit::TWKEdit(QWidget* parent) : QLineEdit(parent)
{
    // Both colours are read before applyPalette changes the palette; defaultBase_ is the colour
    // Base returns to when a transparent mode is left.
    selColor_ = palette().color(QPalette::Active, QPalette::Highlight);
    defaultBase_ = palette().color(QPalette::Active, QPalette::Base);
    // Top alignment matches the vtaTop default of vAlignment_.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyPalette();
}

Qt::Alignment TWKEdit::horizontalAlignment() const
{
    return alignment() & Qt::AlignHorizontal_Mask;
}

void TWKEdit::applyPalette()
{
    QPalette pal = palette();
    // The selection colours go into both the Active and the Inactive group, so a selection keeps
    // them when the window loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, selColor_);
        pal.setColor(group, QPalette::HighlightedText, selTxtColor_);
    }
    pal.setColor(QPalette::Disabled, QPalette::Text, disableColor_);
    // In tmBkgrnd and tmAll the Base role is transparent; the other modes get the saved colour
    // back.
    if (transparentMode_ == tmBkgrnd || transparentMode_ == tmAll)
        pal.setColor(QPalette::Base, Qt::transparent);
    else
        pal.setColor(QPalette::Base, defaultBase_);
    setPalette(pal);
}

void TWKEdit::moveForMode(TTransMode oldMode, TVAlignment oldAlign)
{
    const bool wasBorderless = !WKEditModeHasBorder(oldMode);
    const bool nowBorderless = !WKEditModeHasBorder(transparentMode_);
    // Staying borderless with the same alignment leaves the shift as it is; staying bordered runs
    // neither branch below.
    if (wasBorderless && nowBorderless && oldAlign == vAlignment_)
        return;
    // Going back to the stored position first undoes the old shift, so shifts never add up. For
    // example, a left-aligned edit at (10,10) with vtaTop moves to (12,12); switching to vtaBottom
    // goes back to (10,10) and then on to (12,8).
    if (wasBorderless)
        move(oldPos_);
    if (nowBorderless) {
        // oldPos_ is the unshifted position, saved before the move.
        oldPos_ = pos();
        move(pos() + WKEditBorderShift(horizontalAlignment(), vAlignment_));
    }
}

void TWKEdit::SetAlignVertical(TVAlignment value)
{
    if (value == vAlignment_)
        return;
    const TVAlignment old = vAlignment_;
    vAlignment_ = value;
    // vtaCenter maps to AlignVCenter; the horizontal bits are kept.
    const Qt::Alignment v = value == vtaTop ? Qt::AlignTop : value == vtaBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    setAlignment(horizontalAlignment() | v);
    // The previous alignment is passed so moveForMode can tell that a borderless edit needs a new
    // shift.
    moveForMode(transparentMode_, old);
    update();
}

void TWKEdit::SetTransparentMode(TTransMode value)
{
    if (value == transparentMode_)
        return;
    const TTransMode old = transparentMode_;
    transparentMode_ = value;
    // The edit is moved while the old mode is still known, before the frame and palette follow the
    // new mode.
    moveForMode(old, vAlignment_);
    setFrame(WKEditModeHasBorder(value));
    applyPalette();
    update();
}

// These setters change only the dressed text, so they repaint on a real change and leave the
// palette alone.
#define WK_EDIT_SETTER(Name, member, Type)                                                                             \
    void TWKEdit::Set##Name(Type value)                                                                                \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        update();                                                                                                      \
    }

WK_EDIT_SETTER(Prefix, prefix_, const QString&)
WK_EDIT_SETTER(Suffix, suffix_, const QString&)
WK_EDIT_SETTER(ShowPrefixWhenEmpty, showPrefixWhenEmpty_, bool)
WK_EDIT_SETTER(ShowSuffixWhenEmpty, showSuffixWhenEmpty_, bool)
WK_EDIT_SETTER(EmptyStr, emptyStr_, const QString&)
WK_EDIT_SETTER(ShowThousandSeparator, showThousandSeparator_, bool)
#undef WK_EDIT_SETTER

void TWKEdit::SetSelColor(const QColor& c)
{
    if (c == selColor_)
        return;
    selColor_ = c;
    applyPalette();
    update();
}

void TWKEdit::SetSelTxtColor(const QColor& c)
{
    if (c == selTxtColor_)
        return;
    selTxtColor_ = c;
    applyPalette();
    update();
}

void TWKEdit::SetDisableColor(const QColor& c)
{
    if (c == disableColor_)
        return;
    disableColor_ = c;
    applyPalette();
    update();
}

QString TWKEdit::dressed(const QString& core, bool textEmpty) const
{
    QString s = core;
    // With prefix "Nr. ", the text "12" shows as "Nr. 12". An empty text gets the prefix only when
    // showPrefixWhenEmpty_ is set.
    if (!prefix_.isEmpty() && (!textEmpty || showPrefixWhenEmpty_))
        s.prepend(prefix_);
    if (!suffix_.isEmpty() && (!textEmpty || showSuffixWhenEmpty_))
        s.append(suffix_);
    return s;
}

QString TWKEdit::ShownText() const
{
    return dressed(InsertThousandSeparators(text(), showThousandSeparator_), text().isEmpty());
}

QString TWKEdit::FaceText(bool focused) const
{
    if (focused)
        return text();
    const bool empty = text().isEmpty();
    // EmptyStr stands in for an empty text, but empty is still passed on, so the prefix and suffix
    // follow their when-empty flags around it.
    const QString core =
        empty && !emptyStr_.isEmpty() ? emptyStr_ : InsertThousandSeparators(text(), showThousandSeparator_);
    return dressed(core, empty);
}

void TWKEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        // Editing: the plain text with cursor and selection, selection in SelColor/SelTxtColor.
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The style draws the same panel and border as QLineEdit before the text is painted by hand.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);

    const QString face = FaceText(false);
    const QFontMetrics fm(font());
    // The face is measured as one line: its full width and one line height place the origin.
    const QPoint o = WKEditTextOrigin(r.size(), QSize(fm.horizontalAdvance(face), fm.height()), vAlignment_,
                                      horizontalAlignment());
    // The rect runs from the origin to the right and bottom of the contents, and the text is drawn
    // at its top left, so the horizontal alignment comes from the origin alone.
    const QRect textRect(r.left() + o.x(), r.top() + o.y(), r.width() - o.x(), r.height() - o.y());
    p.setFont(font());
    // A disabled edit draws its text in disableColor_ instead of the palette colour.
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::Text) : disableColor_);
    p.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, face);
}
