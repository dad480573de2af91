// Drawing metafiles (Metafile.h): the record check and the conversion to SVG (EMF through
// libemf2svg, WMF through libwmf) in a child process within limits, the SVG then through Qt SVG
// onto a white picture.

#include "platform/metafile/Metafile.h"

#include "platform/core/ChildProcess.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fs::metafile {

namespace {

constexpr int kScreenDpi = 96;
// An SVG text beyond this is taken for a runaway conversion.
constexpr qsizetype kMaxSvgBytes = qsizetype(256) * 1024 * 1024;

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

} // namespace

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

} // namespace

QByteArray wmfToSvg(const QByteArray& wmf)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray input = wmf;
    QByteArray svg;
    wmfD_Rect bbox{};
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None
        && wmf_scan(api, 0, &bbox) == wmf_E_None) {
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
        }
    }
    const double pixelsPerPoint = kScreenDpi / 72.0;
    const double boxWidth = double(bbox.BR.x - bbox.TL.x) * pixelsPerPoint;
    const double boxHeight = double(bbox.BR.y - bbox.TL.y) * pixelsPerPoint;
    if (boxWidth >= 1 && boxHeight >= 1 && boxWidth < 1e7 && boxHeight < 1e7) {
        const auto width = static_cast<unsigned int>(std::lround(boxWidth));
        const auto height = static_cast<unsigned int>(std::lround(boxHeight));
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
    wmf_api_destroy(api);
    return svg;
}

namespace {

/// The SVG text of a metafile that passes its record check; empty otherwise.
QByteArray checkedSvg(const QByteArray& bytes)
{
    QByteArray svg;
    switch (kindOf(bytes)) {
    case Kind::Emf:
        if (emfRecordsSafe(bytes))
            svg = emfToSvg(bytes);
        break;
    case Kind::Wmf:
        if (wmfRecordsSafe(bytes))
            svg = wmfToSvg(bytes);
        break;
    case Kind::None: break;
    }
    return svg.size() <= kMaxSvgBytes ? svg : QByteArray();
}

} // namespace

QImage renderMetafileHere(const QByteArray& bytes)
{
    return svgToPicture(checkedSvg(bytes));
}

QByteArray detail::convertInChild(const std::function<QByteArray()>& convert, const RenderLimits& limits)
{
    ChildLimits child;
    child.stallTimeout = limits.time;
    child.totalTimeout = limits.time;
    child.extraMemoryBytes = limits.memoryBytes;
    QByteArray reply;
    QString error;
    const bool ok = runInChildProcess(
        [&convert](QByteArray* out, const std::function<void()>&) {
            *out = convert();
            return !out->isEmpty();
        },
        child, &error, &reply);
    return ok ? reply : QByteArray();
}

QImage renderMetafile(const QByteArray& bytes, const RenderLimits& limits)
{
    if (kindOf(bytes) == Kind::None || bytes.size() > kMaxMetafileBytes)
        return {};
    return svgToPicture(detail::convertInChild([&bytes] { return checkedSvg(bytes); }, limits));
}

} // namespace fs::metafile
