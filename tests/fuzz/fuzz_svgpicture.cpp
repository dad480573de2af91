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
//   never drawn.
#include "FuzzSupport.h"

#include "platform/metafile/Metafile.h"

#include <QGuiApplication>

namespace {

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
    return 0;
}
