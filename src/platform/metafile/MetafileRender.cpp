// Drawing metafiles (Metafile.h): the record check and the conversion to SVG (EMF through
// libemf2svg, WMF through libwmf), the SVG then through Qt SVG onto a white picture, all of it in
// a job of the reader program within limits.

#include "platform/metafile/Metafile.h"

#include "platform/core/ChildProcess.h"
#include "platform/core/PngChunks.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QWaitCondition>
#include <QXmlStreamReader>
#include <QtEndian>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <set>
#include <utility>

namespace fs::metafile {

namespace {

constexpr int kScreenDpi = 96;
// An SVG text beyond this is taken for a runaway conversion.
constexpr qsizetype kMaxSvgBytes = qsizetype(256) * 1024 * 1024;
// Qt SVG decodes every picture held in the SVG text (the metafile's bitmaps, which the converters
// write as PNG or JPEG data) as it reads the text, at the size the picture's own header names,
// whatever the metafile's bitmap header said (a 1 x 1 bitmap may carry a PNG of 5700 x 5700
// pixels). Decoded, they take detail::kMaxEmbeddedPictureBytes together at most.

QImage svgToPicture(const QByteArray& svg)
{
    if (svg.isEmpty())
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (size.isEmpty() || !(size.width() < 1e9 && size.height() < 1e9))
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

/// True when every picture the SVG text makes Qt SVG read is held in the text as PNG or JPEG data
/// with a size in its header, and all of them decoded stay within kMaxEmbeddedPictureBytes. A
/// picture named by a file, of another format, or without a size is refused. Only header bytes
/// are read, nothing is decoded. The text is read as Qt SVG reads it: without namespaces (libwmf
/// writes "xlink:href" without declaring its prefix), and up to its first fault, where Qt SVG
/// stops reading too.
bool svgPicturesFit(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    xml.setNamespaceProcessing(false);
    qint64 total = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name != QLatin1String("image") && !name.endsWith(QLatin1String(":image")))
            continue;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (!a.qualifiedName().endsWith(QLatin1String("href")))
                continue;
            // As Qt SVG reads the address: data after the last "base64," of a "data…" address; any
            // other address is a file it would load.
            const QString address = a.value().toString().trimmed();
            if (address.isEmpty())
                continue;
            if (!address.startsWith(QLatin1String("data")))
                return false;
            const qsizetype at = address.lastIndexOf(QLatin1String("base64,"));
            if (at < 0)
                continue; // Qt SVG reads no picture from it
            const qint64 bytes = detail::decodedPictureBytes(QByteArray::fromBase64(address.mid(at + 7).toLatin1()));
            if (bytes < 0)
                return false;
            total += bytes;
            if (total > detail::kMaxEmbeddedPictureBytes)
                return false;
        }
    }
    return true;
}

} // namespace

// A JPEG takes 12 bytes a pixel: its reader also keeps 2 bytes of each of up to 4 colour parts of
// every pixel while it reads a progressive one.
qint64 detail::decodedPictureBytes(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    // Told by the content, as Qt SVG's QImage::fromData does.
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return -1;
    // Before the header is read: libpng reads the chunks before the pixels with it.
    if (format == "png" && !pngChunksInside(data))
        return -1;
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return -1;
    const QImage::Format decoded = reader.imageFormat();
    const int bits = decoded == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(decoded).bitsPerPixel();
    const qint64 perPixel = format == "jpeg" ? 12 : std::max(bits, 32) / 8;
    return qint64(size.width()) * size.height() * perPixel;
}

QByteArray emfToSvg(const QByteArray& emf)
{
    generatorOptions options{};
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    QByteArray input = emf;
    char* svg = nullptr;
    size_t svgLength = 0;
    const int ok = emf2svg(input.data(), static_cast<size_t>(input.size()), &svg, &svgLength, &options);
    QByteArray svgText;
    if (svg) {
        if (ok)
            svgText = QByteArray(svg, static_cast<qsizetype>(svgLength));
        std::free(svg);
    }
    return svgText;
}

namespace {

/// libwmf writes each bitmap as an <image> with its place and size in the picture and, on top of
/// that, a transform that scales and moves it once more (by the bitmap's pixels): drawn as
/// written, a bitmap lands too far and many times too large. The transform goes; place and size
/// stay.
QByteArray withoutImageTransforms(QByteArray svg)
{
    const QByteArray image = QByteArrayLiteral("<image ");
    const QByteArray transform = QByteArrayLiteral("transform=\"matrix(");
    qsizetype at = 0;
    while ((at = svg.indexOf(image, at)) >= 0) {
        const qsizetype end = svg.indexOf('>', at);
        if (end < 0)
            break;
        const qsizetype t = svg.indexOf(transform, at);
        if (t >= 0 && t < end) {
            const qsizetype close = svg.indexOf('"', t + transform.size());
            if (close < 0 || close > end)
                break;
            svg.remove(t, close + 1 - t);
        }
        at += image.size();
    }
    return svg;
}

// WMF record functions (the high byte counts the parameter words of the record's fixed form).
constexpr quint16 kWmfEof = 0x0000;
constexpr quint16 kWmfSetMapMode = 0x0103;
constexpr quint16 kWmfSetWindowOrg = 0x020B;
constexpr quint16 kWmfSetWindowExt = 0x020C;
constexpr quint16 kWmfSetViewportOrg = 0x020D;
constexpr quint16 kWmfSetViewportExt = 0x020E;
constexpr quint16 kWmfOffsetWindowOrg = 0x020F;
constexpr quint16 kWmfOffsetViewportOrg = 0x0211;
constexpr quint16 kWmfScaleWindowExt = 0x0410;
constexpr quint16 kWmfScaleViewportExt = 0x0412;
constexpr quint16 kWmfExtFloodFill = 0x0548;
constexpr qsizetype kWmfHeaderBytes = 18;

/// Parameter words a record that maps coordinates needs; 0 for every other record.
int mappingParams(quint16 function)
{
    switch (function) {
    case kWmfSetMapMode: return 1;
    case kWmfSetWindowOrg:
    case kWmfSetWindowExt:
    case kWmfSetViewportOrg:
    case kWmfSetViewportExt:
    case kWmfOffsetWindowOrg:
    case kWmfOffsetViewportOrg: return 2;
    case kWmfScaleWindowExt:
    case kWmfScaleViewportExt: return 4;
    default: return 0;
    }
}

/// True for the records that put something on the picture.
bool draws(quint16 function)
{
    switch (function) {
    case 0x0213: case 0x0418: case 0x041B: case 0x061C:  // LINETO, ELLIPSE, RECTANGLE, ROUNDRECT
    case 0x0324: case 0x0325: case 0x0538:               // POLYGON, POLYLINE, POLYPOLYGON
    case 0x0817: case 0x081A: case 0x0830:               // ARC, PIE, CHORD
    case 0x0419: case 0x0548: case 0x041F: case 0x061D:  // FLOODFILL, EXTFLOODFILL, SETPIXEL, PATBLT
    case 0x0521: case 0x0A32:                            // TEXTOUT, EXTTEXTOUT
    case 0x0922: case 0x0940: case 0x0B23: case 0x0B41:  // BITBLT, DIBBITBLT, STRETCHBLT, DIBSTRETCHBLT
    case 0x0D33: case 0x0F43:                            // SETDIBTODEV, STRETCHDIB
    case 0x012A: case 0x012B: case 0x0228: case 0x0429:  // INVERTREGION, PAINTREGION, FILLREGION, FRAMEREGION
        return true;
    default: return false;
    }
}

/// A libwmf player over bytes that the caller keeps alive while it plays.
class WmfPlayer {
public:
    WmfPlayer()
    {
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&api_, flags, &options) != wmf_E_None && api_) {
            wmf_api_destroy(api_);
            api_ = nullptr;
        }
    }
    ~WmfPlayer()
    {
        if (api_)
            wmf_api_destroy(api_);
    }
    WmfPlayer(const WmfPlayer&) = delete;
    WmfPlayer& operator=(const WmfPlayer&) = delete;

    wmfAPI* api() const { return api_; }

    /// Opens the bytes and scans them; box takes what they draw, in the player's points (counted
    /// from the window origin). False when the player refuses them.
    bool scan(QByteArray& bytes, wmfD_Rect* box)
    {
        *box = wmfD_Rect{};
        return api_ && wmf_mem_open(api_, reinterpret_cast<unsigned char*>(bytes.data()), long(bytes.size())) == wmf_E_None
            && wmf_scan(api_, 0, box) == wmf_E_None;
    }

private:
    wmfAPI* api_ = nullptr;
};

/// The window of a WMF without the placeable header, in the player's points: the rectangle its
/// SetWindowOrg and SetWindowExt records (with their offsets and scales) set before the first
/// record that draws. Empty when the file sets no window extent before it draws, or when the
/// player refuses the window.
std::optional<wmfD_Rect> windowOfBareWmf(const QByteArray& wmf)
{
    const auto* file = reinterpret_cast<const unsigned char*>(wmf.constData());
    const qsizetype total = wmf.size();
    QByteArray mapping;
    quint32 largest = 8; // the flood fills below
    qint64 left = 0, top = 0, width = 0, height = 0;
    bool extentSet = false;
    for (qsizetype at = kWmfHeaderBytes; at + 6 <= total;) {
        const quint32 words = qFromLittleEndian<quint32>(file + at);
        const quint16 function = qFromLittleEndian<quint16>(file + at + 4);
        if (words < 3 || qint64(words) * 2 > total - at || function == kWmfEof || draws(function))
            break;
        const int needed = mappingParams(function);
        if (needed > 0) {
            if (words - 3 < quint32(needed))
                return std::nullopt;
            const unsigned char* params = file + at + 6;
            const auto param = [params](int i) { return qint64(qFromLittleEndian<qint16>(params + 2 * i)); };
            // Parameters stand in reverse: y before x, denominators before numerators.
            switch (function) {
            case kWmfSetWindowOrg: left = param(1); top = param(0); break;
            case kWmfOffsetWindowOrg: left += param(1); top += param(0); break;
            case kWmfSetWindowExt:
                width = param(1);
                height = param(0);
                extentSet = true;
                break;
            case kWmfScaleWindowExt:
                if (param(0) == 0 || param(2) == 0)
                    return std::nullopt;
                width = width * param(3) / param(2);
                height = height * param(1) / param(0);
                break;
            default: break;
            }
            mapping.append(reinterpret_cast<const char*>(file + at), qsizetype(words) * 2);
            largest = std::max(largest, words);
        }
        at += qsizetype(words) * 2;
    }
    const auto fits = [](qint64 v) { return v >= -32768 && v <= 32767; };
    if (!extentSet || width == 0 || height == 0 || !fits(left) || !fits(top) || !fits(left + width)
        || !fits(top + height))
        return std::nullopt;
    // How the window lands depends on the map mode, the viewport and the player's own defaults:
    // the player itself tells. A file of the mapping records alone, then a flood fill at each of
    // the window's corners, which a scan takes as two points.
    QByteArray body = mapping;
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{left + width, top + height}}) {
        const quint16 fill[] = {8, 0, kWmfExtFloodFill, 0, 0, 0, quint16(y), quint16(x)};
        for (const quint16 word : fill)
            body.append(char(word & 0xFF)).append(char(word >> 8));
    }
    body.append(QByteArray::fromHex("030000000000")); // the end record
    QByteArray probe(kWmfHeaderBytes, '\0');
    auto* h = reinterpret_cast<unsigned char*>(probe.data());
    qToLittleEndian<quint16>(1, h);      // in memory
    qToLittleEndian<quint16>(9, h + 2);  // header words
    qToLittleEndian<quint16>(0x0300, h + 4);
    qToLittleEndian<quint32>(quint32((kWmfHeaderBytes + body.size()) / 2), h + 6);
    qToLittleEndian<quint32>(largest, h + 12);
    probe += body;
    WmfPlayer player;
    wmfD_Rect box{};
    if (!player.scan(probe, &box) || !(box.BR.x > box.TL.x) || !(box.BR.y > box.TL.y))
        return std::nullopt;
    return box;
}

} // namespace

QByteArray wmfToSvg(const QByteArray& wmf, QSizeF extent_hundredthMm)
{
    WmfPlayer player;
    QByteArray input = wmf;
    QByteArray svg;
    wmfD_Rect bbox{};
    if (player.scan(input, &bbox)) {
        // The player's units are points, counted from the window origin. What was drawn is the
        // scanned box; a placeable file also names its page (in units of its own, so many an
        // inch), which the picture shows whole, white where nothing was drawn.
        const auto* p = reinterpret_cast<const unsigned char*>(wmf.constData());
        if (qFromLittleEndian<quint32>(p) == 0x9AC6CDD7u) {
            const int left = qFromLittleEndian<qint16>(p + 6);
            const int top = qFromLittleEndian<qint16>(p + 8);
            const int right = qFromLittleEndian<qint16>(p + 10);
            const int bottom = qFromLittleEndian<qint16>(p + 12);
            const int inch = qFromLittleEndian<quint16>(p + 14);
            const double pointsPerUnit = 72.0 / (inch > 0 ? inch : 1440);
            const float pageWidth = float(std::abs(right - left) * pointsPerUnit);
            const float pageHeight = float(std::abs(bottom - top) * pointsPerUnit);
            bbox.TL.x = std::min(bbox.TL.x, 0.0f);
            bbox.TL.y = std::min(bbox.TL.y, 0.0f);
            bbox.BR.x = std::max(bbox.BR.x, pageWidth);
            bbox.BR.y = std::max(bbox.BR.y, pageHeight);
        } else if (const std::optional<wmfD_Rect> window = windowOfBareWmf(wmf)) {
            // A file without the placeable header is shown through its window, as a word
            // processor shows it in its frame: what lies outside is cut off.
            bbox = *window;
        } else if (extent_hundredthMm.width() > 0 && extent_hundredthMm.height() > 0) {
            constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
            bbox.TL = wmfD_Coord{0.0f, 0.0f};
            bbox.BR = wmfD_Coord{float(extent_hundredthMm.width() * kPointsPerHundredthMm),
                float(extent_hundredthMm.height() * kPointsPerHundredthMm)};
        }
    }
    const double pixelsPerPoint = kScreenDpi / 72.0;
    const double boxWidth = double(bbox.BR.x - bbox.TL.x) * pixelsPerPoint;
    const double boxHeight = double(bbox.BR.y - bbox.TL.y) * pixelsPerPoint;
    if (boxWidth >= 1 && boxHeight >= 1 && boxWidth < 1e7 && boxHeight < 1e7) {
        const auto width = static_cast<unsigned int>(std::lround(boxWidth));
        const auto height = static_cast<unsigned int>(std::lround(boxHeight));
        wmfAPI* api = player.api();
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        char description[] = "";
        device->Description = description;
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        // Bitmaps go into the SVG as data, never into files beside it.
        device->flags |= WMF_SVG_INLINE_IMAGES;
        const wmf_error_t played = wmf_play(api, 0, &bbox);
        char* buffer = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(api, device->out, &buffer, &length);
        device->out = nullptr;
        if (played == wmf_E_None && buffer)
            svg = withoutImageTransforms(QByteArray(buffer, qsizetype(length)));
        if (buffer)
            wmf_free(api, buffer);
    }
    return svg;
}

namespace {

/// The SVG text of a metafile that passes its record check; empty with why otherwise.
QByteArray checkedSvg(const QByteArray& bytes, QSizeF extent_hundredthMm, QString* why)
{
    QString fault;
    QByteArray svg;
    switch (kindOf(bytes)) {
    case Kind::Emf:
        if (!emfRecordsSafe(bytes, &fault))
            *why = QStringLiteral("the record check refuses it: %1").arg(fault);
        else if ((svg = emfToSvg(bytes)).isEmpty())
            *why = QStringLiteral("the EMF converter made nothing of it; the file is probably damaged");
        break;
    case Kind::Wmf:
        if (!wmfRecordsSafe(bytes, &fault))
            *why = QStringLiteral("the record check refuses it: %1").arg(fault);
        else if ((svg = wmfToSvg(bytes, extent_hundredthMm)).isEmpty())
            *why = QStringLiteral("the WMF converter made nothing of it; the file is probably damaged");
        break;
    case Kind::None: *why = QStringLiteral("it is no metafile"); break;
    }
    return svg;
}

// Pictures drawn in this run, so that each file is converted once however often it is checked
// and shown (a fetch's content check, the page, the data sheet): by the SHA-256 of the metafile's
// bytes and the limits it was drawn within, the latest first. Failures are kept too, as null
// pictures, which cost no memory; pictures up to kKeptPictureBytes together.
constexpr qint64 kKeptPictureBytes = qint64(128) * 1024 * 1024;
constexpr std::size_t kKeptPictures = 64;

std::atomic<std::uint64_t> conversions{0};

class DrawnPictures {
public:
    /// The kept picture of key. While another thread draws the same key, waits for its result.
    /// Nothing when the key is neither kept nor being drawn: the caller then draws it and hands
    /// the result to done().
    std::optional<QImage> findOrClaim(const QByteArray& key)
    {
        QMutexLocker lock(&mutex_);
        for (;;) {
            if (std::optional<QImage> found = findLocked(key))
                return found;
            if (drawing_.insert(key).second)
                return std::nullopt;
            drawn_.wait(&mutex_);
        }
    }

    std::optional<QImage> find(const QByteArray& key)
    {
        QMutexLocker lock(&mutex_);
        return findLocked(key);
    }

    /// Ends the drawing of key claimed by findOrClaim; keep: the picture (or the failure) is the
    /// file's own and is kept.
    void done(const QByteArray& key, const QImage& picture, bool keep)
    {
        QMutexLocker lock(&mutex_);
        drawing_.erase(key);
        if (keep) {
            kept_.push_front({key, picture});
            // The latest ones stay, as many as the limits allow.
            qint64 bytes = 0;
            std::size_t count = 0;
            auto it = kept_.begin();
            for (; it != kept_.end(); ++it) {
                bytes += it->picture.sizeInBytes();
                if (bytes > kKeptPictureBytes || ++count > kKeptPictures)
                    break;
            }
            kept_.erase(it, kept_.end());
        }
        drawn_.wakeAll();
    }

private:
    struct Kept {
        QByteArray key;
        QImage picture;
    };

    std::optional<QImage> findLocked(const QByteArray& key)
    {
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->key == key) {
                kept_.splice(kept_.begin(), kept_, it);
                return kept_.front().picture;
            }
        }
        return std::nullopt;
    }

    QMutex mutex_;
    QWaitCondition drawn_;
    std::list<Kept> kept_;
    std::set<QByteArray> drawing_;
};

DrawnPictures& drawnPictures()
{
    static DrawnPictures pictures;
    return pictures;
}

QByteArray pictureKey(const QByteArray& bytes, const RenderLimits& limits, QSizeF extent_hundredthMm)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(bytes);
    return hash.result() + QByteArray::number(qint64(limits.time.count())) + '/'
           + QByteArray::number(limits.memoryBytes) + '/' + QByteArray::number(extent_hundredthMm.width()) + 'x'
           + QByteArray::number(extent_hundredthMm.height());
}

// The job hands its picture back as width and height (32 bits each, in this machine's order)
// and then the rows of the picture in Format_RGB32.
constexpr qsizetype kPictureHeader = 8;

QByteArray pictureBytes(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const std::int32_t size[2] = {rgb.width(), rgb.height()};
    QByteArray bytes(reinterpret_cast<const char*>(size), kPictureHeader);
    bytes.append(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes());
    return bytes;
}

} // namespace

QImage detail::pictureFromReply(const QByteArray& bytes)
{
    if (bytes.size() < kPictureHeader)
        return {};
    std::int32_t size[2];
    std::memcpy(size, bytes.constData(), sizeof size);
    const qint64 width = size[0], height = size[1];
    if (width < 1 || height < 1 || width > kMaxMetafileSide || height > kMaxMetafileSide
        || bytes.size() != kPictureHeader + width * height * 4)
        return {};
    // The picture keeps the reply's bytes rather than a copy of them.
    auto* kept = new QByteArray(bytes);
    return QImage(
        reinterpret_cast<const uchar*>(kept->constData() + kPictureHeader), int(width), int(height),
        qsizetype(width * 4), QImage::Format_RGB32, [](void* b) { delete static_cast<QByteArray*>(b); }, kept);
}

QImage renderConvertedSvg(const QByteArray& svg)
{
    if (svg.size() > kMaxSvgBytes || !svgPicturesFit(svg))
        return {};
    return svgToPicture(svg);
}

QImage renderMetafileHere(const QByteArray& bytes, QSizeF extent_hundredthMm, QString* why)
{
    QString fault;
    const QByteArray svg = checkedSvg(bytes, extent_hundredthMm, &fault);
    QImage picture;
    if (!svg.isEmpty()) {
        picture = renderConvertedSvg(svg);
        if (picture.isNull())
            fault = QStringLiteral("its drawing is beyond what a picture may take, or it names a picture in a file");
    }
    if (why)
        *why = fault;
    return picture;
}

bool detail::metafileJob(const QStringList& arguments, const QByteArray& input, QByteArray* reply)
{
    const QSizeF extent(arguments.value(0).toDouble(), arguments.value(1).toDouble());
    QString why;
    const QImage picture = renderMetafileHere(input, extent, &why);
    if (picture.isNull()) {
        *reply = why.toUtf8();
        return false;
    }
    *reply = pictureBytes(picture);
    return true;
}

std::uint64_t detail::metafilesConverted()
{
    return conversions.load();
}

QImage renderMetafile(const QByteArray& bytes, const RenderLimits& limits, QSizeF extent_hundredthMm)
{
    if (kindOf(bytes) == Kind::None || bytes.size() > kMaxMetafileBytes)
        return {};
    const QByteArray key = pictureKey(bytes, limits, extent_hundredthMm);
    if (std::optional<QImage> kept = drawnPictures().findOrClaim(key))
        return *kept;
    ++conversions;
    ChildLimits child;
    child.stallTimeout = limits.time * kWallClockFactor;
    child.totalTimeout = limits.time * kWallClockFactor;
    child.processorTime = limits.time;
    child.extraMemoryBytes = limits.memoryBytes;
    // The largest picture a drawing may make, or a refusal's few words.
    child.maxReplyBytes = kPictureHeader + qint64(kMaxMetafileSide) * kMaxMetafileSide * 4;
    ChildResult result;
    QImage picture;
    try {
        // All of it in the reader's job, within its limits: the check, the conversion, and Qt SVG
        // reading the SVG text (with the pictures in it) and drawing it.
        result = readerPrograms().run(QLatin1String(detail::kMetafileJob),
                                      {QString::number(extent_hundredthMm.width()),
                                       QString::number(extent_hundredthMm.height())},
                                      bytes, child);
        if (result.ok()) {
            picture = detail::pictureFromReply(result.reply);
            if (picture.isNull())
                result.error = QStringLiteral("the reader's picture is not whole");
        }
    } catch (...) {
        drawnPictures().done(key, QImage(), false);
        throw;
    }
    if (picture.isNull())
        qWarning("A metafile drawing of %lld bytes is not drawn: %s", static_cast<long long>(bytes.size()),
                 qUtf8Printable(result.error));
    // Only the reader's verdict on the file is kept: a time-out, a crash or a reader that could not
    // be started says nothing about the file, and the next call tries again.
    drawnPictures().done(key, picture, result.isVerdict() && (picture.isNull() != result.ok()));
    return picture;
}

std::optional<QImage> keptMetafilePicture(const QByteArray& bytes)
{
    return drawnPictures().find(pictureKey(bytes, RenderLimits{}, QSizeF()));
}

} // namespace fs::metafile
