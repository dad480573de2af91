#pragma once
// The controls that show the viewer's pictures and keep them fitted to their own size: the
// drawing and the wiring diagram fitted whole into their page, the mounting scheme scaled to the
// width of its scroll box. Each keeps the picture it was given and fits it again whenever its size
// changes, so a picture given while its page was hidden (and the control had no final size yet)
// is fitted to the page once the page is shown.

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSize>

/// A label showing its picture fitted inside its own size, aspect kept (CopyImageFitted of
/// base/WKPictures.h), or a text when there is no picture.
class TFittedPictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit TFittedPictureLabel(QWidget* parent = nullptr);
    /// Shows picture fitted into the label; a null picture shows textWhenNone instead.
    void SetPicture(const QImage& picture, const QString& textWhenNone = QString());
    /// The picture as given (not fitted); null when none.
    const QImage& Picture() const { return source_; }
    /// The label's size the shown picture was last fitted to (empty: none).
    QSize FittedFor() const { return fittedFor_; }
    /// Small, so that the picture never holds its page larger than the window leaves it.
    QSize sizeHint() const override { return { 1, 1 }; }
    QSize minimumSizeHint() const override { return { 1, 1 }; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refit();
    QImage source_;
    QSize fittedFor_;
};

/// The scroll box of the mounting scheme ("AdvScrollBox1") with its image ("Image_Aufbau"): the
/// scheme is scaled to the box's width (the height follows its aspect, HeightForWidth of
/// base/WKPictures.h) and scrolls vertically when it is taller than the box.
class TPictureScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TPictureScrollBox(QWidget* parent = nullptr);
    /// Shows picture (at its own size, on white) scaled to the box's width; null clears it.
    void SetPicture(const QImage& picture);
    QLabel* Image() const { return image_; }
    /// Small, so that a tall scheme never holds its page taller than the window leaves it.
    QSize sizeHint() const override { return { 1, 1 }; }
    QSize minimumSizeHint() const override { return { 1, 1 }; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();
    QLabel* image_ = nullptr;
    QImage source_;
};
