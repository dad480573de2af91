// Reading picture files: raster pictures, and EMF and WMF metafiles (drawn by the metafile layer
// in a child process); and writing a drawing's texts onto its picture.
#include "ViewerDrawingFiles.h"

#include "FileFetch.h"
#include "base/WKPictures.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <atomic>

namespace {

// Reads drawing files into RGB32 images. The first 96 bytes decide the path: an EMF or WMF
// metafile is read whole, up to kMaxMetafileBytes, and drawn by fs::metafile::renderMetafile; any
// other file goes to ReadRasterPicture and is flattened onto white. NeedsMetafileConversion makes
// the same head and size checks without drawing. The test watch is held atomically, so a reading
// thread sees the pointer that SetMetafileConversionWatch stored.
std::atomic<void (*)()> conversionWatch{nullptr};

} // namespace

void SetMetafileConversionWatch(void (*watch)())
{
    conversionWatch.store(watch);
}

TLoadedPicture ReadPictureFile(const QString& path)
{
    TLoadedPicture result;
    if (path.isEmpty())
        return result;
    const fs::metafile::Kind kind = fs::metafile::kindOf(ReadFileHead(path, 96));
    if (kind != fs::metafile::Kind::None) {
        QFile f(path);
        // A metafile over the size limit, or one that cannot be opened, is never drawn. Its
        // picture stays null, so it gets an unsupportedFormat like a damaged one.
        if (f.size() <= fs::metafile::kMaxMetafileBytes && f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // The watch fires only when no kept picture exists for these bytes, that is, when
            // renderMetafile is about to convert them.
            if (void (*watch)() = conversionWatch.load(); watch && !fs::metafile::keptMetafilePicture(bytes))
                watch();
            result.picture = fs::metafile::renderMetafile(bytes);
        }
        if (result.picture.isNull())
            result.unsupportedFormat = kind == fs::metafile::Kind::Emf ? QStringLiteral("EMF") : QStringLiteral("WMF");
        // A metafile returns here even when drawing failed, so Qt's raster readers never see it.
        return result;
    }
    QImage image = ReadRasterPicture(path);
    if (image.isNull())
        return result;
    // Transparent parts of a drawing lie on white paper.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    result.picture = image.convertToFormat(QImage::Format_RGB32);
    return result;
}

bool IsReadablePictureFile(const QString& path)
{
    return !ReadPictureFile(path).picture.isNull();
}

bool NeedsMetafileConversion(const QString& path)
{
    if (path.isEmpty() || fs::metafile::kindOf(ReadFileHead(path, 96)) == fs::metafile::Kind::None)
        return false;
    QFile f(path);
    // A file too large is never converted.
    if (f.size() > fs::metafile::kMaxMetafileBytes || !f.open(QIODevice::ReadOnly))
        return false;
    return !fs::metafile::keptMetafilePicture(f.readAll()).has_value();
}

void WriteDrawingTexts(QImage& picture, const std::vector<TDrawItem>& items)
{
    if (picture.isNull() || items.empty())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    for (const TDrawItem& item : items) {
        QFont font = painter.font();
        // A FontSize of zero or less keeps the painter's current font size.
        if (item.FontSize > 0)
            font.setPointSizeF(item.FontSize);
        painter.setFont(font);
        // save/restore keeps each item's translation and rotation from adding up onto the next
        // item.
        painter.save();
        painter.translate(item.PositionX, item.PositionY);
        // Orientation counts counter-clockwise; the painter turns clockwise.
        painter.rotate(-item.Orientation);
        // drawText places the baseline at the point, so moving down by the ascent puts the text's
        // top at the item's position. With an ascent of 12, the baseline lies 12 pixels below it
        // in the turned frame.
        painter.drawText(QPointF(0, QFontMetricsF(font, &picture).ascent()), item.Content);
        painter.restore();
    }
}
