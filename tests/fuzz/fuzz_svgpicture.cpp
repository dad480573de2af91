// Fuzz target of the last step of drawing a metafile: the SVG text the converters make, with the
// metafile's bitmaps inside it as PNG or JPEG data, checked and drawn by Qt SVG in this process as
// the reader's job draws it.
//
// Input: an SVG text when it starts with '<'. Otherwise a picture's bytes behind four bytes that
// say how the converters' SVG holds it: the form (libemf2svg's image, its image as a brush
// pattern, libwmf's image with its line breaks), the size of the image element, and how many
// times the picture is in the SVG.
//
// Properties checked besides "no crash, no hang, no undefined behaviour, no leak" (the memory
// limits of the run, see svgpicture.options, catch a picture whose decoding takes more than its
// header promised):
// - a drawn picture has 1 to kMaxMetafileSide pixels on each side;
// - a picture that is no PNG or JPEG, a PNG with a chunk reaching past its bytes, or pictures
//   whose copies together take more than twice the largest picture decoded (by its header), are
//   never drawn;
// - independently of the check's own reading: bytes that do not begin with the signature of a PNG
//   or a JPEG are never drawn, and are never given a decoded size;
// - a picture the check gives a decoded size of up to kOracleBytes is decoded here for real, as Qt
//   SVG decodes it: the picture it gives takes no more than that size (at least 4 bytes a pixel,
//   the 32-bit copy drawing makes), so that the bound on the copies holds for what is decoded.
#include "FuzzSupport.h"

#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>

namespace {

/// Pictures whose decoded size by the check is at most this are decoded for real (a few hundredths
/// of a second each).
constexpr qint64 kOracleBytes = qint64(16) << 20;

/// Whether the bytes begin as a PNG (its 8-byte signature) or a JPEG (its start-of-image marker)
/// begins.
bool pngOrJpegSignature(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) || bytes.startsWith(QByteArray("\xff\xd8", 2));
}

/// Bytes the picture takes decoded for real, as Qt SVG decodes a picture in its text
/// (QImage::fromData: the format told by the content, no allocation limit): its pixels at the
/// depth decoded, but at least 4 bytes a pixel, as drawing takes a 32-bit copy. -1 when it does
/// not decode.
qint64 realDecodedBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    QImageReader reader(&buffer);
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    if (image.isNull())
        return -1;
    return std::max<qint64>(image.sizeInBytes(), qint64(image.width()) * image.height() * 4);
}

QByteArray base64Lines(const QByteArray& data)
{
    // libwmf breaks its base64 text into lines of 76 characters.
    const QByteArray text = data.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < text.size(); at += 76)
        lines += '\n' + text.mid(at, 76);
    return lines;
}

QByteArray wrapped(int form, int width, int height, int copies, const QByteArray& picture)
{
    const QByteArray w = QByteArray::number(width), h = QByteArray::number(height);
    const QByteArray emfHead = "<?xml version=\"1.0\"  encoding=\"UTF-8\" standalone=\"no\"?>\n<svg version=\"1.1\" "
                               "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                               "width=\"" + w + "\" height=\"" + h + "\">\n<g transform=\"translate(0, 0)\">\n";
    QByteArray body;
    for (int i = 0; i < copies; ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        switch (form) {
        case 0: // libemf2svg: a bitmap drawn into a rectangle
            body += "<image width=\"" + w + "\" height=\"" + h + "\" x=\"0\" y=\"0\" xlink:href=\"data:image/png;base64,"
                    + picture.toBase64() + "\" preserveAspectRatio=\"none\" />\n";
            break;
        case 1: // libemf2svg: a JPEG bitmap
            body += "<image width=\"" + w + "\" height=\"" + h + "\" x=\"0\" y=\"0\" xlink:href=\"data:image/jpg;base64,"
                    + picture.toBase64() + "\" preserveAspectRatio=\"none\" />\n";
            break;
        case 2: // libemf2svg: a brush pattern, used by a filled path
            body += "<defs><image id=\"img-" + id + "\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h
                    + "\" xlink:href=\"data:image/png;base64," + picture.toBase64()
                    + "\"  preserveAspectRatio=\"none\" /><pattern id=\"img-" + id + "-ref\" x=\"0\" y=\"0\" width=\"" + w
                    + "\" height=\"" + h + "\" patternUnits=\"userSpaceOnUse\" >\n<use id=\"img-" + id
                    + "-ign\" xlink:href=\"#img-" + id + "\" /></pattern></defs>\n<path style=\"fill:url(#img-" + id
                    + "-ref);\" d=\"M 0,0 L " + w + ",0 L " + w + "," + h + " Z\" />\n";
            break;
        default: // libwmf, which leaves the prefix xlink undeclared
            body += "<image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\"\n\t\n\txlink:href=\"data:image/png;base64,"
                    + base64Lines(picture) + "\"/>\n";
            break;
        }
    }
    if (form == 3)
        return "<?xml version=\"1.0\" standalone=\"no\"?>\n<svg width=\"" + w + "\" height=\"" + h
               + "\"\n\txmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\">\n<desc></desc>\n" + body
               + "</svg>\n";
    return emfHead + body + "</g>\n</svg>\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing the SVG needs a GUI application for its fonts; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == '<') {
        const QImage picture = fs::metafile::renderConvertedSvg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        FS_FUZZ_CHECK(picture.isNull()
                          || (picture.width() >= 1 && picture.height() >= 1
                              && picture.width() <= fs::metafile::kMaxMetafileSide
                              && picture.height() <= fs::metafile::kMaxMetafileSide),
                      "picture of %d x %d", picture.width(), picture.height());
        return 0;
    }
    fsfuzz::Input in(data, size);
    const int form = in.byte() % 4;
    const int width = 1 + in.byte() * 16;
    const int height = 1 + in.byte() * 16;
    const int copies = 1 + in.byte() % 4;
    const QByteArray bytes = in.rest();
    const QImage picture = fs::metafile::renderConvertedSvg(wrapped(form, width, height, copies, bytes));
    FS_FUZZ_CHECK(picture.isNull()
                      || (picture.width() >= 1 && picture.height() >= 1 && picture.width() <= fs::metafile::kMaxMetafileSide
                          && picture.height() <= fs::metafile::kMaxMetafileSide),
                  "picture of %d x %d", picture.width(), picture.height());
    // The picture's own header read by the check itself: a picture it refuses, or copies that
    // together pass the bound, are never drawn.
    const qint64 each = fs::metafile::detail::decodedPictureBytes(bytes);
    if (each < 0 || each * copies > fs::metafile::detail::kMaxEmbeddedPictureBytes)
        FS_FUZZ_CHECK(picture.isNull(), "a picture of %lld bytes decoded (%d copies) was drawn", (long long)each, copies);
    // What the check says, against what the bytes are and what decoding them takes.
    if (!pngOrJpegSignature(bytes)) {
        FS_FUZZ_CHECK(each < 0, "bytes of no PNG or JPEG given %lld bytes decoded", (long long)each);
        FS_FUZZ_CHECK(picture.isNull(), "bytes of no PNG or JPEG were drawn");
    }
    if (each >= 0 && each <= kOracleBytes) {
        const qint64 real = realDecodedBytes(bytes);
        FS_FUZZ_CHECK(real <= each, "a picture said to take %lld bytes decoded took %lld", (long long)each, (long long)real);
    }
    return 0;
}
