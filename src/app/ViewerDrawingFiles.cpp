// Reading picture files: raster pictures, and EMF metafiles (checked complete, then rendered
// through SVG); and writing a drawing's texts onto its picture.
#include "app/ViewerDrawingFiles.h"

#include "app/FileFetch.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <emf2svg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// An EMF file starts with its header record (type 1) and carries the signature " EMF" at byte 40.
constexpr int kEmfSignatureOffset = 40;
// Files bigger than this are not taken for drawings.
constexpr qint64 kMaxDrawingFileSize = 64 * 1024 * 1024;

quint32 le32(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

bool IsEmf(const QByteArray& b)
{
    return b.size() >= 88 && le32(b, 0) == 1 && b.mid(kEmfSignatureOffset, 4) == QByteArrayLiteral(" EMF");
}

// The records of an EMF file lie end to end inside it, each at least 8 bytes and a multiple of 4,
// and the last one is the end record (type 14). The converter is only given files that pass, so a
// cut-off or damaged file is refused before it is parsed.
bool EmfRecordsComplete(const QByteArray& b)
{
    constexpr quint32 kEmrEof = 14;
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = le32(b, int(at));
        const quint32 size = le32(b, int(at + 4));
        if (size < 8 || size % 4 != 0 || size > quint32(b.size() - at))
            return false;
        at += size;
        if (type == kEmrEof)
            return true;
    }
    return false;
}

// A WMF file: with the "placeable" header (key 0x9AC6CDD7) or the bare header (type 1 or 2,
// header size 9 words, version 0x0100 or 0x0300).
bool IsWmf(const QByteArray& b)
{
    if (b.size() >= 22 && le32(b, 0) == 0x9AC6CDD7u)
        return true;
    if (b.size() < 18)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const int type = p[0] | p[1] << 8;
    const int headerWords = p[2] | p[3] << 8;
    const int version = p[4] | p[5] << 8;
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

} // namespace

QImage RenderEmf(const QByteArray& bytes)
{
    if (!IsEmf(bytes) || !EmfRecordsComplete(bytes))
        return {};
    generatorOptions options{};
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    QByteArray input = bytes;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int ok = emf2svg(input.data(), static_cast<size_t>(input.size()), &svg, &svgLength, &options);
    QByteArray svgText;
    if (svg) {
        if (ok)
            svgText = QByteArray(svg, static_cast<qsizetype>(svgLength));
        std::free(svg);
    }
    if (svgText.isEmpty())
        return {};
    QSvgRenderer renderer(svgText);
    if (!renderer.isValid())
        return {};
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (size.isEmpty())
        return {};
    const double longer = std::max(size.width(), size.height());
    if (longer > kMaxMetafileSide)
        size *= kMaxMetafileSide / longer;
    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

TLoadedPicture ReadPictureFile(const QString& path)
{
    TLoadedPicture result;
    if (path.isEmpty())
        return result;
    const QByteArray head = ReadFileHead(path, 96);
    if (IsEmf(head)) {
        QFile f(path);
        if (f.size() <= kMaxDrawingFileSize && f.open(QIODevice::ReadOnly))
            result.picture = RenderEmf(f.readAll());
        return result;
    }
    if (IsWmf(head)) {
        result.unsupportedFormat = QStringLiteral("WMF");
        return result;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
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
    const TLoadedPicture loaded = ReadPictureFile(path);
    return !loaded.picture.isNull() || !loaded.unsupportedFormat.isEmpty();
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
        if (item.FontSize > 0)
            font.setPointSizeF(item.FontSize);
        painter.setFont(font);
        painter.save();
        painter.translate(item.PositionX, item.PositionY);
        // Orientation counts counter-clockwise; the painter turns clockwise.
        painter.rotate(-item.Orientation);
        painter.drawText(QPointF(0, QFontMetricsF(font, &picture).ascent()), item.Content);
        painter.restore();
    }
}
