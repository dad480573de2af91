#pragma once
// A label that draws its caption in one of four directions (0°, 90° clockwise, 180°, 90°
// counter-clockwise), with line alignment, word wrap, ellipsis and a colour for the disabled
// state. The geometry is WKLayoutLabel's (WKLabelLayout.h).

#include "base/widgets/WKLabelLayout.h"

#include <QColor>
#include <QWidget>

class TWKLabel : public QWidget {
    Q_OBJECT
public:
    explicit TWKLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TTextDirection TextDirection() const { return direction_; }
    void SetTextDirection(TTextDirection d);
    /// Alignment of the lines inside the text block (left, right or centre).
    Qt::Alignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(Qt::Alignment a);
    QColor DisableFontColor() const { return disableFontColor_; }
    void SetDisableFontColor(const QColor& c);
    bool ShowThousandSeparator() const { return showThousandSeparator_; }
    void SetShowThousandSeparator(bool on);

    /// Placement of the text block in the control (left, right or centre).
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    /// With auto size the control takes the size of its text and keeps its anchor. Default on.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    TEllipsisPosition EllipsisPosition() const { return ellipsis_; }
    void SetEllipsisPosition(TEllipsisPosition e);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);

    /// The layout in force (lines, block, needed size, origin) and where the first line starts.
    const TWKLabelLayout& CurrentLayout() const { return layout_result_; }
    QPoint TextOrigin() const { return textOrigin_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();

    QString caption_;
    TTextDirection direction_ = tdNormal;
    Qt::Alignment textAlignment_ = Qt::AlignLeft;
    QColor disableFontColor_;
    bool showThousandSeparator_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TEllipsisPosition ellipsis_ = epNone;
    bool transparent_ = false;
    QColor color_;
    TWKLabelLayout layout_result_;
    QPoint textOrigin_;
    bool relayouting_ = false;
};
