// TFittedPictureLabel and TPictureScrollBox: pictures fitted again at every change of size.
#include "ViewerPictureControls.h"

#include "base/WKPictures.h"

#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

TFittedPictureLabel::TFittedPictureLabel(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMinimumSize(1, 1);
}

void TFittedPictureLabel::SetPicture(const QImage& picture, const QString& textWhenNone)
{
    source_ = picture;
    // Cleared so that refit fits the new picture even when the label still has the size the
    // previous picture was fitted to; otherwise refit would return early and keep the old pixmap.
    fittedFor_ = QSize();
    if (source_.isNull()) {
        setPixmap(QPixmap());
        setText(textWhenNone);
        return;
    }
    setText(QString());
    refit();
}

void TFittedPictureLabel::refit()
{
    // The check compares the whole widget size, but the picture is fitted into the contents
    // rectangle, i.e. the size less the frame and margins.
    if (source_.isNull() || size() == fittedFor_)
        return;
    const QImage fitted = CopyImageFitted(source_, source_.size(), contentsRect().size());
    fittedFor_ = size();
    setPixmap(fitted.isNull() ? QPixmap() : QPixmap::fromImage(fitted));
}

void TFittedPictureLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void TFittedPictureLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // A label given its picture while hidden is fitted here to the size it has on appearing; the
    // size check in refit keeps a resize that came before it from scaling twice.
    refit();
}

TPictureScrollBox::TPictureScrollBox(QWidget* parent)
    : QScrollArea(parent)
    , image_(new QLabel)
{
    setObjectName(QStringLiteral("AdvScrollBox1"));
    image_->setObjectName(QStringLiteral("Image_Aufbau"));
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(image_);
    // The image keeps the size refit gives it instead of following the viewport, so a scheme
    // taller than the box makes the area scroll.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(1, 1);
}

void TPictureScrollBox::SetPicture(const QImage& picture)
{
    source_ = picture;
    refit();
}

void TPictureScrollBox::refit()
{
    if (source_.isNull()) {
        image_->setPixmap(QPixmap());
        image_->resize(0, 0);
        return;
    }
    // The width the box offers; less the vertical scroll bar when the scheme is taller than the box.
    const int frame = 2 * frameWidth();
    int width = std::max(1, this->width() - frame);
    if (HeightForWidth(width, source_.size()) > this->height() - frame)
        width = std::max(1, width - verticalScrollBar()->sizeHint().width());
    const QSize target(width, HeightForWidth(width, source_.size()));
    // Resizes that lead to the same target do not resample the picture again.
    if (image_->pixmap().size() == target)
        return;
    const QImage scaled = ResampleBitmap(source_, target);
    image_->setPixmap(scaled.isNull() ? QPixmap() : QPixmap::fromImage(scaled));
    image_->resize(target);
}

void TPictureScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    refit();
}
