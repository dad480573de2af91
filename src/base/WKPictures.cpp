// The fixed-point bilinear resampler, the fitted sizes of a picture in an image control, the PNG
// loaders built on them, and the conversion of a stored colour number into a QColor.
#include "base/WKPictures.h"

#include "platform/core/PngChunks.h"
#include "platform/core/Rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kOne = 65536; // 1.0 in 16.16 fixed point

// a · b / c with a 64-bit intermediate, rounded to the nearest integer with halves away from zero
// (c > 0).
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const std::int64_t p = a * b;
    const std::int64_t magnitude = (2 * (p < 0 ? -p : p) + c) / (2 * c);
    return p < 0 ? -magnitude : magnitude;
}

int roundToInt(double x)
{
    return static_cast<int>(fs::roundHalfEven(x).value_or(0));
}

// A white picture of the given size with image drawn at its natural size at the top left; the
// parts that image does not cover (and its transparent parts) stay white.
QImage onWhite(const QImage& image, QSize size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    painter.end();
    return canvas;
}

} // namespace

QImage ResampleBitmap(const QImage& source, QSize targetSize)
{
    if (source.isNull() || targetSize.isEmpty())
        return {};
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    if (src.size() == targetSize)
        return src;

    const int sw = src.width();
    const int sh = src.height();
    const int tw = targetSize.width();
    const int th = targetSize.height();
    const std::int64_t xs = mulDiv(sw - 1, kOne, tw);
    const std::int64_t ys = mulDiv(sh - 1, kOne, th);

    QImage dst(targetSize, QImage::Format_RGB888);
    std::int64_t y = 0;
    for (int j = 0; j < th; ++j, y += ys) {
        // The rounded step can overshoot the last row on extreme enlargements: the row and its
        // lower neighbour are held inside the picture, as the columns are below.
        const int sy = static_cast<int>(std::min<std::int64_t>(y >> 16, sh - 1));
        const int syLower = std::min(sy + 1, sh - 1);
        const std::int64_t fy = y & 0xFFFF;
        const std::int64_t a = kOne - fy; // weight of the upper row
        const std::int64_t b = fy + 1;    // weight of the lower row; a + b = 65537
        const uchar* upper = src.constScanLine(sy);
        const uchar* lower = src.constScanLine(syLower);
        uchar* out = dst.scanLine(j);
        std::int64_t x = 0;
        for (int i = 0; i < tw; ++i, x += xs) {
            const int sx = static_cast<int>(std::min<std::int64_t>(x >> 16, sw - 1));
            const int sxRight = std::min(sx + 1, sw - 1);
            const std::int64_t fx = x & 0xFFFF;
            const std::int64_t w10 = mulDiv(fx, a, kOne);
            const std::int64_t w00 = a - w10;
            const std::int64_t w11 = mulDiv(fx, b, kOne);
            const std::int64_t w01 = b - w11;
            const uchar* p00 = upper + 3 * sx;
            const uchar* p10 = upper + 3 * sxRight;
            const uchar* p01 = lower + 3 * sx;
            const uchar* p11 = lower + 3 * sxRight;
            for (int c = 0; c < 3; ++c) {
                const std::int64_t v = p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11;
                out[3 * i + c] = static_cast<uchar>(std::min<std::int64_t>(v >> 16, 255));
            }
        }
    }
    return dst;
}

QSize FittedTargetSize(QSize controlSize, QSize pictureSize)
{
    if (controlSize.isEmpty() || pictureSize.isEmpty())
        return {};
    const double cw = controlSize.width();
    const double ch = controlSize.height();
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    if (ch / cw >= h / w)
        return {controlSize.width(), roundToInt(cw * (h + 1) / (w + 1))};
    return {roundToInt(ch * (w + 1) / (h + 1)), controlSize.height()};
}

int HeightForWidth(int controlWidth, QSize pictureSize)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0 || controlWidth <= 0)
        return 0;
    return roundToInt(static_cast<double>(controlWidth) / pictureSize.width() * pictureSize.height());
}

QImage ReadRasterPicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || (fs::startsAsPng(file) && !fs::pngChunksInside(file)))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // A reader given a picture of the size and format it makes reads into that picture: a white
    // one keeps what the reader does not write white. Only within the readers' own allocation
    // limit, which they check before they allocate.
    QImage picture;
    QSize size = reader.size();
    // The BMP reader tells the height of a top-down BMP (rows stored from the top) as its header
    // holds it, negative; the picture it reads has that many rows.
    if (size.height() < 0 && size.height() != std::numeric_limits<int>::min())
        size.setHeight(-size.height());
    const QImage::Format format = reader.imageFormat();
    if (!size.isEmpty() && format != QImage::Format_Invalid) {
        const qint64 bytes = qint64(size.width()) * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        if (limit <= 0 || bytes <= limit) {
            picture = QImage(size, format);
            picture.fill(Qt::white);
        }
    }
    if (!reader.read(&picture))
        return {};
    return picture;
}

TPictureLoad ReadPng(const QString& fileName)
{
    TPictureLoad result;
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return result;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly) && fs::startsAsPng(file) && !fs::pngChunksInside(file)) {
        result.error = QStringLiteral("Picture %1 cannot be read as PNG: a chunk reaches past the end of the file").arg(fileName);
        return result;
    }
    QImageReader reader(fileName, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        result.error = QStringLiteral("Picture %1 cannot be read as PNG: %2").arg(fileName, reader.errorString());
        return result;
    }
    result.picture = std::move(image);
    return result;
}

TPictureLoad LoadPngFitted(const QString& fileName, QSize controlSize)
{
    TPictureLoad result = ReadPng(fileName);
    if (result.picture.isNull())
        return result;
    const QSize png = result.picture.size();
    const QImage source = onWhite(result.picture, png + QSize(1, 1));
    result.picture = ResampleBitmap(source, FittedTargetSize(controlSize, png));
    return result;
}

TPictureLoad LoadPngToWidth(const QString& fileName, int controlWidth)
{
    TPictureLoad result = ReadPng(fileName);
    if (result.picture.isNull())
        return result;
    const QSize png = result.picture.size();
    result.controlHeight = HeightForWidth(controlWidth, png);
    const QImage source = onWhite(result.picture, png);
    result.picture = ResampleBitmap(source, QSize(controlWidth, result.controlHeight));
    return result;
}

QImage CopyImageFitted(const QImage& picture, QSize sourceControlSize, QSize targetControlSize)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 || sourceControlSize.isEmpty())
        return {};
    const QImage source = onWhite(picture, sourceControlSize + QSize(1, 1));
    return ResampleBitmap(source, FittedTargetSize(targetControlSize, sourceControlSize));
}

QColor ColorFromTColor(qint64 value)
{
    if (value < 0 || value > 0xFFFFFF)
        return {};
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}
