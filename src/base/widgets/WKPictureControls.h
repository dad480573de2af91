#pragma once
// Image controls (labels showing a picture) filled through the picture loaders of
// base/WKPictures.h. Each routine clears the control's picture first.

#include <QString>

class QLabel;

/// Shows the PNG scaled to fit inside the label, aspect kept; the label keeps its size. The label
/// stays empty for an empty name or a missing file (empty result) and for an unreadable file (the
/// result names it).
QString LoadPngFitted(const QString& fileName, QLabel* image);

/// Sets the label's height from its width and the PNG's aspect (QWidget::resize: a label inside
/// a layout needs its height fixed by the caller), then shows the PNG scaled to that size. Empty and unchanged in height for an empty name or a missing file; the error text for an
/// unreadable file.
QString LoadPngToWidth(const QString& fileName, QLabel* image);

/// Shows the source label's picture in the target label, scaled to fit (see CopyImageFitted in
/// base/WKPictures.h). The target stays empty when the source is null or shows no picture.
void CopyImageFitted(const QLabel* source, QLabel* target);
