// Drawing the download server's pictures (drawings, one EMF base picture, wiring diagrams, mounting
// schemes) pixel by pixel and writing them into the server tree.
#include "samplegen/DownloadTree.h"
#include "samplegen/SampleFiles.h"

#include "samplegen/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdint>

namespace fs::samplegen {

namespace {

// Draws the download server's pictures in memory and writes them below a root folder. hLine, vLine
// and frame set pixels clipped to the image; drawingPicture and wiringPicture build PNGs from them
// and take their variation from nameHash, so each name gets its own picture, the same on every
// run. sampleEmf writes an enhanced metafile record by record with Le, building the body first so
// the header can carry the total size. writeDownloadTree creates the three subfolders, then writes
// at most kMaxDownloadTreeFiles names from each set and stops at the first failed write.
void hLine(QImage& img, int x0, int x1, int y, QRgb c)
{
    // Clips x to the image and skips rows outside it, so callers may pass coordinates beyond the
    // edges; both end points are drawn.
    for (int x = std::max(0, x0); x <= std::min(img.width() - 1, x1); ++x)
        if (y >= 0 && y < img.height())
            img.setPixel(x, y, c);
}

void vLine(QImage& img, int x, int y0, int y1, QRgb c)
{
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        if (x >= 0 && x < img.width())
            img.setPixel(x, y, c);
}

void frame(QImage& img, int x0, int y0, int x1, int y1, QRgb c)
{
    hLine(img, x0, x1, y0, c);
    hLine(img, x0, x1, y1, c);
    vLine(img, x0, y0, y1, c);
    vLine(img, x1, y0, y1, c);
}

// Little-endian record writer for the metafile.
struct Le {
    QByteArray bytes;
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    // The conversion keeps the two's-complement bits, so -1 is written as ff ff ff ff.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u16(std::uint16_t v)
    {
        bytes.append(static_cast<char>(v & 0xff));
        bytes.append(static_cast<char>(v >> 8));
    }
    void rect(int l, int t, int r, int b)
    {
        i32(l);
        i32(t);
        i32(r);
        i32(b);
    }
};

} // namespace

QByteArray sampleEmf(int width, int height)
{
    // Record types and stock objects of the EMF format.
    constexpr std::uint32_t EMR_HEADER = 1, EMR_EOF = 14, EMR_MOVETOEX = 27, EMR_SELECTOBJECT = 37,
                            EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_LINETO = 54;
    constexpr std::uint32_t NULL_BRUSH = 0x80000005u, BLACK_PEN = 0x80000007u;
    // The reference device: 1024 × 768 pixels on 320 × 240 mm.
    constexpr int devW = 1024, devH = 768, mmW = 320, mmH = 240;

    Le body;
    // Every record starts with its type and its byte size, which counts these eight bytes:
    // SELECTOBJECT is 12 with its handle, RECTANGLE and ELLIPSE 24, MOVETOEX and LINETO 16.
    auto record = [&body](std::uint32_t type, std::uint32_t size) {
        body.u32(type);
        body.u32(size);
    };
    // The stock black pen with the null brush draws outlines only, so the rectangle and ellipse
    // stay unfilled.
    record(EMR_SELECTOBJECT, 12);
    body.u32(BLACK_PEN);
    record(EMR_SELECTOBJECT, 12);
    body.u32(NULL_BRUSH);
    record(EMR_RECTANGLE, 24);
    body.rect(10, 10, width - 10, height - 10);
    record(EMR_MOVETOEX, 16);
    body.i32(10);
    body.i32(height / 2);
    record(EMR_LINETO, 16);
    body.i32(width - 10);
    body.i32(height / 2);
    record(EMR_MOVETOEX, 16);
    body.i32(width / 2);
    body.i32(10);
    record(EMR_LINETO, 16);
    body.i32(width / 2);
    body.i32(height - 10);
    record(EMR_ELLIPSE, 24);
    body.rect(width / 4, height / 4, 3 * width / 4, 3 * height / 4);
    record(EMR_EOF, 20);
    body.u32(0);  // palette entries
    body.u32(16); // offset of the palette entries
    body.u32(20); // size of this record again

    // The body records total 156 bytes for any size, so the file is 244 bytes long.
    constexpr std::uint32_t headerSize = 88;
    const std::uint32_t records = 9; // header, 7 drawing records, end record
    // The header sits in front of the body but is built after it, because it stores the total byte
    // count.
    Le h;
    h.u32(EMR_HEADER);
    h.u32(headerSize);
    // For 400 x 300 pixels the bounds are 0,0,399,299 and the frame 0,0,12468,9343 in 0.01 mm,
    // since integer division drops the fractions of 12468.75 and 9343.75.
    h.rect(0, 0, width - 1, height - 1); // bounds, device pixels
    // Frame in 0.01 mm: pixels × (mm per pixel) × 100.
    h.rect(0, 0, (width - 1) * mmW * 100 / devW, (height - 1) * mmH * 100 / devH);
    h.u32(0x464D4520u); // " EMF"
    h.u32(0x00010000u); // version
    h.u32(headerSize + static_cast<std::uint32_t>(body.bytes.size()));
    h.u32(records);
    h.u16(1); // handles (the reserved index 0)
    h.u16(0);
    h.u32(0); // description length
    h.u32(0); // description offset
    h.u32(0); // palette entries
    h.i32(devW);
    h.i32(devH);
    h.i32(mmW);
    h.i32(mmH);
    return h.bytes + body.bytes;
}

QByteArray drawingPicture(const QString& name, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRgb ink = qRgb(0, 0, 0);
    const QRgb centre = qRgb(60, 60, 200);
    frame(img, 20, 20, width - 21, height - 21, ink);
    frame(img, width / 5, height / 5, 4 * width / 5, 4 * height / 5, ink);
    hLine(img, 5, width - 6, height / 2, centre);
    vLine(img, width / 2, 5, height - 6, centre);
    // A hatched section whose dots follow the name: it makes every drawing its own and keeps the
    // PNG from compressing to a few hundred bytes.
    std::uint32_t s = nameHash(name) | 1u;
    // xorshift32 (shifts 13, 17, 5) drives the dots; the seed is made odd because a zero state
    // would stay zero.
    for (int y = height / 5 + 1; y < 4 * height / 5; ++y)
        for (int x = width / 5 + 1; x < 4 * width / 5; ++x) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // A dot goes where x + y is a multiple of 7, which gives diagonal hatching, or where
            // the generator value is a multiple of 11.
            if ((x + y) % 7 == 0 || s % 11 == 0)
                img.setPixel(x, y, qRgb(120, 120, 120));
        }
    return toPng(img);
}

QByteArray wiringPicture(const QString& name)
{
    QImage img(240, 160, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRgb ink = qRgb(0, 0, 0);
    // The name's hash gives between 3 and 6 terminals.
    const int terminals = 3 + static_cast<int>(nameHash(name) % 4);
    for (int i = 0; i < terminals; ++i) {
        // Terminals are spread over 180 pixels from x 30: with 4 terminals they sit at 30, 75, 120
        // and 165.
        const int x = 30 + i * 180 / terminals;
        frame(img, x - 4, 20, x + 4, 28, ink);
        vLine(img, x, 28, 120, ink);
    }
    frame(img, 20, 120, 220, 145, ink);
    return toPng(img);
}

// All three subfolders are created before any file is written; on failure the folder's path goes
// into error when error is given.
bool writeDownloadTree(const QString& folder, const DownloadTreeFiles& files, QString* error)
{
    const QDir root(folder);
    for (const char* sub : {"Drawing", "WD", "CS_Files"})
        if (!root.mkpath(QString::fromLatin1(sub))) {
            if (error)
                *error = QStringLiteral("%1: cannot create the folder").arg(root.filePath(QString::fromLatin1(sub)));
            return false;
        }
    const auto writeSome = [&](const std::set<QString>& names, const char* sub, auto&& bytesOf) {
        int written = 0;
        // Names come in sorted set order and the count is kept per set, so each set writes its
        // first kMaxDownloadTreeFiles names; drawings and dataDrawingPictures share Drawing but
        // each has its own limit.
        for (const QString& name : names) {
            if (written++ >= kMaxDownloadTreeFiles)
                break;
            if (!writeFile(root.filePath(QString::fromLatin1(sub) + QLatin1Char('/') + name), bytesOf(name), error))
                return false;
        }
        return true;
    };
    // The && chain stops at the first set whose write fails, leaving the later sets unwritten.
    return writeSome(files.drawings, "Drawing", [](const QString& n) { return drawingPicture(n, 400, 300); })
        && writeSome(files.dataDrawingPictures, "Drawing",
                     [](const QString& n) {
                         // A name ending in .emf, in any letter case, gets the metafile; every
                         // other data-drawing name gets a PNG.
                         return n.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive) ? sampleEmf(400, 300)
                                                                                        : drawingPicture(n, 400, 300);
                     })
        && writeSome(files.wiringDiagrams, "WD", [](const QString& n) { return wiringPicture(n); })
        && writeSome(files.mountingSchemes, "CS_Files", [](const QString& n) { return drawingPicture(n, 300, 400); });
}

} // namespace fs::samplegen
