// Image controls filled with a PNG fitted to their size or width, or with another control's
// picture refitted.
#include "base/widgets/WKPictureControls.h"

#include "base/WKPictures.h"

#include <QLabel>
#include <QPixmap>

QString LoadPngFitted(const QString& fileName, QLabel* image)
{
    if (!image)
        return {};
    // Cleared before loading, so a failed or empty load leaves the label blank instead of showing
    // its previous picture.
    image->clear();
    const TPictureLoad load = LoadPngFitted(fileName, image->size());
    if (!load.picture.isNull())
        image->setPixmap(QPixmap::fromImage(load.picture));
    return load.error;
}

QString LoadPngToWidth(const QString& fileName, QLabel* image)
{
    if (!image)
        return {};
    image->clear();
    const TPictureLoad load = LoadPngToWidth(fileName, image->width());
    // A negative controlHeight leaves the label's height as it was; otherwise the label is resized
    // before the picture is set, so the picture matches the new size.
    if (load.controlHeight >= 0)
        image->resize(image->width(), load.controlHeight);
    if (!load.picture.isNull())
        image->setPixmap(QPixmap::fromImage(load.picture));
    return load.error;
}

void CopyImageFitted(const QLabel* source, QLabel* target)
{
    if (!target)
        return;
    target->clear();
    if (!source)
        return;
    const QPixmap picture = source->pixmap();
    if (picture.isNull())
        return;
    // The fitting takes both the source label's size and the target label's size, not just the
    // pixmap's own size.
    const QImage copy = CopyImageFitted(picture.toImage(), source->size(), target->size());
    if (!copy.isNull())
        target->setPixmap(QPixmap::fromImage(copy));
}
