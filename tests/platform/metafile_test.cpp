// Metafile pictures: the record checks that keep damaged files away from the converters, drawing
// EMF and WMF files, and the child process that holds a converter's crash, hang or appetite.

#include "platform/metafile/Metafile.h"

#include "platform/core/ChildProcess.h"

#include "support/MetafileBuilders.h"
#include "support/ResidentMemory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

using fs::test::LeBytes;
using fs::test::emfFile;
using fs::test::emfMonoBrush;
using fs::test::emfRecord;
using fs::test::emfStretchDibits;
using fs::test::peakResidentWhile;
using fs::test::residentBytes;
using fs::test::transparentPng;
using fs::test::wmfFile;
using fs::test::wmfRecord;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

/// A 64-byte EMR_POLYLINE16 record claiming count points (each 4 bytes after 28 bytes).
QByteArray emfPolyline16(std::uint32_t count)
{
    LeBytes f;
    f.i32(0).i32(0).i32(100).i32(100).u32(count);
    for (int i = 0; i < 9; ++i)
        f.i16(i * 10).i16(i * 10);
    return emfRecord(87, f.bytes);
}

} // namespace

TEST(MetafileChecks, EmfRecordsAreCheckedAgainstTheirRecord)
{
    // An 8 x 8 monochrome brush needs a 40-byte header, two colours (8 bytes) and 8 rows of 4
    // bytes of bits: 32 + 48 + 32 = 112 bytes of record.
    struct Case {
        const char* name;
        QByteArray record;
        bool safe;
    };
    const Case cases[] = {
        {"brush in order", emfMonoBrush(32, 80, 32, 112), true},
        // The reproducer's form: the bits' size reaches 2000 bytes past the record, which the
        // converter copies from the bitmap header on.
        {"bits past the record", emfMonoBrush(32, 80, 2032, 112), false},
        // An 8 x 16 pattern with its 64 bytes of bits before the header: both inside the record,
        // but the header plus the bits' size is not.
        {"header after the bits", emfMonoBrush(96, 32, 64, 144, 16), false},
        {"header before the bits", emfMonoBrush(32, 80, 64, 144, 16), true},
        {"bits cut short", emfMonoBrush(32, 80, 16, 112), false},
        {"colour table cut off", [] {
             QByteArray r = emfMonoBrush(32, 80, 32, 112);
             r[20] = char(44); // cbBmi 44: the header and one of two colours
             return r;
         }(), false},
        {"header size beyond the header", [] {
             QByteArray r = emfMonoBrush(32, 80, 32, 112);
             r[32] = char(0x80); // biSize 128
             return r;
         }(), false},
        {"bitmap header outside the record", emfMonoBrush(100, 80, 32, 112), false},
        {"nine points", emfPolyline16(9), true},
        {"ten points in the room of nine", emfPolyline16(10), false},
        {"a billion points", emfPolyline16(1000000000u), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray emf = emfFile(c.record, 100, 100, 1);
        QString why;
        EXPECT_EQ(fs::metafile::emfRecordsSafe(emf, &why), c.safe) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.safe) << why.toStdString();
    }
}

TEST(MetafileChecks, PatternBrushesAreComparedWithinTheSmallerPattern)
{
    // The converter keeps each new brush pattern (its cbBits bytes from the bitmap header on) and
    // compares a later brush's pattern, at the later brush's size, with every kept one until one
    // matches: a later pattern larger than a kept one it is compared with reads past that one.
    // Brushes of 8 rows have 32 bytes of bits, of 16 rows 64.
    const QByteArray small = emfMonoBrush(32, 80, 32, 112);
    const QByteArray large = emfMonoBrush(32, 80, 64, 144, 16);
    QByteArray dibPatternLarge = large;
    dibPatternLarge[0] = char(94); // CREATEDIBPATTERNBRUSHPT: the same fields and the same keeping
    // The fuzz target's find: a brush of 1 byte of PNG bits kept, then one of 32 bytes compared
    // with it (libemf2svg read 32 bytes past its 25-byte block).
    const QByteArray found = QByteArray::fromBase64(
        "AQAAAFgAAAAAAAAAAAAAAGMAAAAxAAAAAAAAAAAAAAA7CgAAEAUAACBFTUYAAAEAGAEAAAYAAAAEAAAAAAAAAAAAAAAAAAAAAAQA"
        "AAIDAAAPAQAGywAAACUAAABYAAAAAAAAAAAAAABjAAAAMQAAAAAAAAAAAAAAOwoAABAFAAAgRU1GAAABABgBAAAGAAAABAAAAAAA"
        "AAAAAAAAAAAAAAAEAAACAwAADwEABssAAAAlAAAADAAAAAIAAAArAAAAGAAAAAoAAAAKAAAAPAAAACgAAABdAAAAcAAAAAEAAAAA"
        "AAAAIAAAADAAAABQAAAAAQAAACgAAAAIAAAACAAAAAEAAAAFAAAAIAAAAAAAAA4AAAD/AAAAAAIAAP8AAAAAAAAAJQAAVapVqtvb"
        "29vb29vb29vb29tVqlUAAAwAAAACAAAAKwAAABgAAAAKAAAACgAAADwAAAAoAAAAXQAAAHAAAAABAAAAAAAAACAAAAAwAAAAUAAA"
        "ACAAAAAoAAAACAAAAAf////3AAAABQAAACAAAAAAAAAOAAAA/wAAAAACAAD/AAAAAAAAACUAAFWqVarb29vb29vb29vb29vbVapV"
        "qlWqVapVqlWqVQ4AAAAUAAAAAAAAAAD//6pVqlUAAAAAAAABAAAA");
    ASSERT_EQ(found.size(), 489);
    const struct {
        const char* name;
        QByteArray bytes;
        bool safe;
    } cases[] = {
        {"the same pattern twice", emfFile(small + small, 100, 100, 2), true},
        {"a smaller pattern after a larger", emfFile(large + small, 100, 100, 2), true},
        {"a larger pattern after a smaller", emfFile(small + large, 100, 100, 2), false},
        {"a larger pattern brush of the other kind", emfFile(small + dibPatternLarge, 100, 100, 2), false},
        // The large pattern matches the kept large one first and is never compared with the
        // small one kept after it.
        {"a larger pattern matching the first kept", emfFile(large + small + large, 100, 100, 3), true},
        {"the fuzz target's find", found, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_EQ(fs::metafile::emfRecordsSafe(c.bytes, &why), c.safe) << why.toStdString();
        if (!c.safe) {
            EXPECT_FALSE(why.isEmpty());
            EXPECT_TRUE(fs::metafile::renderMetafileHere(c.bytes).isNull());
        }
    }
}

TEST(MetafileChecks, EmfFramingFaultsAreRefused)
{
    const QByteArray good = emfFile(emfPolyline16(9), 100, 100, 1);
    ASSERT_TRUE(fs::metafile::emfRecordsSafe(good));
    QByteArray oddSize = good;
    oddSize[88 + 4] = char(62); // the polyline's size no multiple of 4
    QByteArray tooLong = good;
    tooLong[88 + 5] = char(0x10); // the polyline's size 4160: past the file
    // A description offset without a length: the converter reads up to a closing zero, which
    // the header does not hold (it ends at the offset).
    QByteArray endlessDescription = good;
    endlessDescription[64] = char(88);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut before the end record", good.left(good.size() - 20)},
        {"size no multiple of four", oddSize},
        {"size past the file", tooLong},
        {"description without its end", endlessDescription},
        {"no EMF at all", QByteArray(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(fs::metafile::emfRecordsSafe(c.bytes, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(fs::metafile::renderMetafileHere(c.bytes).isNull());
    }
}

TEST(MetafileChecks, WmfRecordsAreCheckedAgainstTheirRecord)
{
    struct Case {
        const char* name;
        QByteArray records;
        bool safe;
    };
    // A bitmap 2 pixels wide (a 24-bit one has 40 header bytes and 2 rows of 8 bytes) after the
    // fixed parameters of a record.
    const auto bitmapRecord = [](std::uint16_t function, const LeBytes& fixed, int bitsBytes, int height,
                                 int bitCount = 24, std::uint32_t compression = 0, std::uint32_t colours = 0) {
        LeBytes params = fixed;
        params.u32(40).i32(2).i32(height).u16(1).u16(std::uint32_t(bitCount)).u32(compression).u32(0).i32(0).i32(0);
        params.u32(colours).u32(0).raw(QByteArray(bitsBytes, char(0x80)));
        LeBytes r;
        r.u32(std::uint32_t(3 + params.bytes.size() / 2)).u16(function).raw(params.bytes);
        return r.bytes;
    };
    const auto stretchDib = [&](int bitsBytes, int height, int bitCount = 24, std::uint32_t compression = 0,
                                std::uint32_t colours = 0) {
        const LeBytes fixed = LeBytes().u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(20).i16(20).i16(0).i16(0);
        return bitmapRecord(0x0F43, fixed, bitsBytes, height, bitCount, compression, colours);
    };
    // SETDIBTODEV of a 2 x 2, 24-bit bitmap with the scan lines given, onto 20 x 20 pixels.
    const auto setDibToDev = [&](int startScan, int scanCount) {
        const LeBytes fixed = LeBytes().u16(0).u16(std::uint32_t(scanCount)).u16(std::uint32_t(startScan)).i16(0).i16(0)
                                  .i16(20).i16(20).i16(0).i16(0);
        return bitmapRecord(0x0D33, fixed, 16, 2);
    };
    const QByteArray rectangle = wmfRecord(0x041B, {90, 120, 10, 20});
    const Case cases[] = {
        {"rectangle", rectangle, true},
        {"rectangle without its corners", wmfRecord(0x041B, {90, 120}), false},
        {"polygon of three points", wmfRecord(0x0324, {3, 0, 0, 10, 0, 10, 10}), true},
        {"polygon claiming four", wmfRecord(0x0324, {4, 0, 0, 10, 0, 10, 10}), false},
        {"text of five letters in three words", wmfRecord(0x0521, {5, 0x6548, 0x6c6c, 0x006f, 10, 10}), true},
        {"text claiming nine letters", wmfRecord(0x0521, {9, 0x6548, 0x6c6c, 0x006f, 10, 10}), false},
        // A font: 9 words of measures and flags, then the face name "Ar", with or without its end.
        {"font name with its end", wmfRecord(0x02FB, {-12, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241, 0}), true},
        {"font name without its end", wmfRecord(0x02FB, {-12, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241}), false},
        {"bitmap with all its rows", stretchDib(16, 2), true},
        {"bitmap rows cut short", stretchDib(8, 2), false},
        {"bitmap of 40000 rows", stretchDib(16, 40000), false},
        // A JPEG's depth is in the JPEG (0 in the header), and it is never drawn top down; libwmf
        // sizes its rows by the header's count and height and took 3 GB for either.
        {"JPEG bitmap of no depth of its own", stretchDib(16, 2, 0, 4), true},
        {"JPEG bitmap of 63463 bits a pixel", stretchDib(16, 2, 63463, 4), false},
        {"JPEG bitmap drawn top down", stretchDib(16, -2, 24, 4), false},
        // The player ends at an end record of 3 words only: past a longer one it drew a bitmap
        // that names 1.6 G colours of 3 bytes, and took 4.9 GB.
        {"end record of 5 words before a bitmap",
         rectangle + wmfRecord(0x0000, {0, 0}) + stretchDib(16, 2, 24, 0, 1'632'323'140), false},
        {"bitmap of 24 bits with 256 colours", stretchDib(16 + 256 * 4, 2, 24, 0, 256), true},
        // The player sizes the bitmap of SETDIBTODEV by its start scan (width) and scan count (rows).
        {"bitmap set in its 2 rows", setDibToDev(0, 2), true},
        {"bitmap set as 32768 x 32767 pixels", setDibToDev(32768, 32767), false},
        // Without a bitmap: DIBBITBLT is drawn as a pattern, DIBSTRETCHBLT has its last word taken
        // for a bitmap.
        {"DIBBITBLT without a bitmap", wmfRecord(0x0940, {0x0020, 0x00CC, 0, 0, 0, 20, 20, 0, 0}), true},
        {"DIBSTRETCHBLT without a bitmap", wmfRecord(0x0B41, {0x0020, 0x00CC, 2, 2, 0, 0, 0, 20, 20, 0, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wmf = wmfFile(c.records, 200, 100);
        QString why;
        EXPECT_EQ(fs::metafile::wmfRecordsSafe(wmf, &why), c.safe) << why.toStdString();
    }
    // Framing: a file cut before its end record, a record past the file.
    const QByteArray good = fs::test::wmfRedRectangle();
    EXPECT_FALSE(fs::metafile::wmfRecordsSafe(good.left(good.size() - 6)));
    QByteArray tooLong = good;
    tooLong[22 + 18] = char(0x70); // the first record claims 112 words
    EXPECT_FALSE(fs::metafile::wmfRecordsSafe(tooLong));
    // The header's largest record of 1.75 G words, for which the player would take 3.5 GB.
    QByteArray hugeLargest = good;
    hugeLargest[22 + 12 + 3] = char(0x68);
    EXPECT_FALSE(fs::metafile::wmfRecordsSafe(hugeLargest));
}

TEST(MetafileDrawing, KindIsToldByTheContent)
{
    EXPECT_EQ(fs::metafile::kindOf(emfFile({}, 10, 10, 0)), fs::metafile::Kind::Emf);
    EXPECT_EQ(fs::metafile::kindOf(fs::test::wmfRedRectangle(true)), fs::metafile::Kind::Wmf);
    EXPECT_EQ(fs::metafile::kindOf(fs::test::wmfRedRectangle(false)), fs::metafile::Kind::Wmf);
    EXPECT_EQ(fs::metafile::kindOf(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0')), fs::metafile::Kind::None);
    EXPECT_EQ(fs::metafile::kindOf(QByteArray()), fs::metafile::Kind::None);
}

TEST(MetafileDrawing, WmfIsDrawnAtItsSizeWithItsShape)
{
    // 200 x 100 units at 96 units an inch: 200 x 100 pixels. The red rectangle spans (20, 10) to
    // (120, 90); (70, 50) is its middle, (160, 50) lies right of it.
    const QImage image = fs::metafile::renderMetafile(fs::test::wmfRedRectangle());
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 200, 2);
    EXPECT_NEAR(image.height(), 100, 2);
    EXPECT_TRUE(isRed(image.pixel(70, 50))) << std::hex << image.pixel(70, 50);
    EXPECT_TRUE(isRed(image.pixel(30, 20)));
    EXPECT_TRUE(isWhite(image.pixel(160, 50))) << std::hex << image.pixel(160, 50);
    EXPECT_TRUE(isWhite(image.pixel(70, 97)));
}

TEST(MetafileDrawing, BareWmfShowsItsWindowOrItsExtent)
{
    // A WMF without the placeable header (as RTF holds them) shows the window it sets, mapped as
    // the file maps it, or where it sets none, the extent it is given (in 0.01 mm) from the
    // origin. In every case the frame is 200 x 100 of the file's units and the red rectangle
    // spans 10 % to 60 % of its width and 10 % to 90 % of its height, white around it. The
    // player counts a unit of the default map mode as a point: 200 x 100 points are 267 x 133
    // pixels at 96 dpi.
    const QByteArray redBrushBlackPen = wmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}) + wmfRecord(0x012D, {0})
        + wmfRecord(0x02FA, {0, 1, 0, 0, 0}) + wmfRecord(0x012D, {1});
    const auto rectangle = [](int left, int top) { // 100 x 80 units
        return wmfRecord(0x041B, {top + 80, left + 100, top, left});
    };
    const QByteArray window200x100 = wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020C, {100, 200});
    // 200 x 100 points in 0.01 mm: 200 / 72 x 2540.
    const QSizeF extent200x100pt(200.0 / 72.0 * 2540.0, 100.0 / 72.0 * 2540.0);
    const struct {
        const char* name;
        QByteArray records;
        QSizeF extent_hundredthMm;
        QSize pixels;
    } cases[] = {
        {"window at the origin", window200x100 + redBrushBlackPen + rectangle(20, 10), {}, {267, 133}},
        {"window at a negative origin",
            wmfRecord(0x020B, {-50, -100}) + wmfRecord(0x020C, {100, 200}) + redBrushBlackPen + rectangle(-80, -40), {},
            {267, 133}},
        {"window moved by an offset",
            wmfRecord(0x020B, {0, 0}) + wmfRecord(0x020F, {-50, -100}) + wmfRecord(0x020C, {100, 200})
                + redBrushBlackPen + rectangle(-80, -40),
            {}, {267, 133}},
        // The window maps onto the viewport of 400 x 200 points: 533 x 267 pixels.
        {"anisotropic window onto a viewport",
            wmfRecord(0x0103, {8}) + window200x100 + wmfRecord(0x020E, {200, 400}) + redBrushBlackPen
                + rectangle(20, 10),
            {}, {533, 267}},
        {"window before a given extent", window200x100 + redBrushBlackPen + rectangle(20, 10), {5000, 5000}, {267, 133}},
        {"no window: the given extent", redBrushBlackPen + rectangle(20, 10), extent200x100pt, {267, 133}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wmf = wmfFile(c.records, 0, 0, false);
        ASSERT_TRUE(fs::metafile::wmfRecordsSafe(wmf));
        const QImage image = fs::metafile::renderMetafileHere(wmf, c.extent_hundredthMm);
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(image.width(), c.pixels.width(), 2);
        EXPECT_NEAR(image.height(), c.pixels.height(), 2);
        const auto at = [&image](double x, double y) {
            return image.pixel(int(x * image.width()), int(y * image.height()));
        };
        EXPECT_TRUE(isRed(at(0.35, 0.5))) << std::hex << at(0.35, 0.5);
        EXPECT_TRUE(isRed(at(0.15, 0.15))) << std::hex << at(0.15, 0.15);
        EXPECT_TRUE(isRed(at(0.55, 0.85))) << std::hex << at(0.55, 0.85);
        EXPECT_TRUE(isWhite(at(0.05, 0.5))) << std::hex << at(0.05, 0.5);
        EXPECT_TRUE(isWhite(at(0.8, 0.5))) << std::hex << at(0.8, 0.5);
        EXPECT_TRUE(isWhite(at(0.35, 0.04))) << std::hex << at(0.35, 0.04);
        EXPECT_TRUE(isWhite(at(0.35, 0.96))) << std::hex << at(0.35, 0.96);
    }
    // The child process draws the same.
    const QImage child = fs::metafile::renderMetafile(wmfFile(redBrushBlackPen + rectangle(20, 10), 0, 0, false), {},
        extent200x100pt);
    ASSERT_FALSE(child.isNull());
    EXPECT_NEAR(child.width(), 267, 2);
    EXPECT_TRUE(isWhite(child.pixel(int(0.8 * child.width()), child.height() / 2)));
}

TEST(MetafileDrawing, WmfWithABitmapAndATextIsDrawn)
{
    // The bitmap (dark blue: red 0, green 0, blue 0x80) covers (0, 0) to (20, 20); the picture
    // reaches from the placeable page's corner to the polygon's and the text's ends.
    const QByteArray wmf = fs::test::wmfBitmapPolygonText();
    ASSERT_TRUE(fs::metafile::wmfRecordsSafe(wmf));
    const QImage image = fs::metafile::renderMetafile(wmf);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 200);
    EXPECT_GE(image.height(), 100);
    const QRgb bitmap = image.pixel(5, 6);
    EXPECT_TRUE(qRed(bitmap) < 60 && qGreen(bitmap) < 60 && qBlue(bitmap) > 90) << std::hex << bitmap;
    EXPECT_TRUE(isWhite(image.pixel(image.width() - 5, image.height() - 5)));
}

TEST(MetafileDrawing, EmfWithAPatternBrushIsDrawn)
{
    // A red brush filling a rectangle from (10, 10) to (60, 40), then the checked pattern brush.
    QByteArray records;
    records += emfRecord(39, LeBytes().u32(2).u32(0).u32(0x000000FF).u32(0).bytes); // CREATEBRUSHINDIRECT 2: solid red
    records += emfRecord(37, LeBytes().u32(2).bytes);                             // SELECTOBJECT 2
    records += emfRecord(43, LeBytes().i32(10).i32(10).i32(60).i32(40).bytes);    // RECTANGLE
    records += emfMonoBrush(32, 80, 32, 112);
    const QByteArray emf = emfFile(records, 100, 50, 4);
    ASSERT_TRUE(fs::metafile::emfRecordsSafe(emf));
    const QImage image = fs::metafile::renderMetafile(emf);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 100, 2);
    EXPECT_NEAR(image.height(), 50, 2);
    EXPECT_TRUE(isRed(image.pixel(35, 25))) << std::hex << image.pixel(35, 25);
    EXPECT_TRUE(isWhite(image.pixel(80, 25))) << std::hex << image.pixel(80, 25);
}

TEST(MetafileDrawing, TheOverReadingBrushIsRefusedBeforeTheConverter)
{
    const QByteArray emf = emfFile(emfMonoBrush(32, 80, 2032, 112), 100, 100, 1);
    EXPECT_FALSE(fs::metafile::emfRecordsSafe(emf));
    EXPECT_TRUE(fs::metafile::renderMetafileHere(emf).isNull());
    EXPECT_TRUE(fs::metafile::renderMetafile(emf).isNull());
}

TEST(MetafileDrawing, PicturesInsideTheSvgAreBoundedBeforeTheyAreDecoded)
{
    // Bitmaps whose header says 1 x 1 but whose bits are PNGs of their own size pass the record
    // check; the converter copies each PNG into the SVG. Decoded they take width x height x 4
    // bytes each: 5700 x 5700 is 130 MB, eight of them 1 GB, 24 of them 3 GB. Together the
    // pictures of one drawing may take 128 MB (twice a picture of 4000 x 4000).
    const QByteArray huge = transparentPng(5700, 5700);
    const QByteArray large = transparentPng(3000, 3000); // 36 MB decoded
    const auto emfOf = [](const QByteArray& png, int count) {
        QByteArray records;
        for (int i = 0; i < count; ++i)
            records += emfStretchDibits(1, 1, 5, png);
        return emfFile(records, 100, 100, count);
    };
    // A PNG with a chunk after its pixels that names 1.7 GB but holds 4 bytes: libpng takes the
    // memory a chunk names before it reads the chunk.
    const QByteArray small = transparentPng(40, 30);
    const QByteArray overlong = small.left(small.size() - 12) + QByteArray::fromHex("65000000") + "tEXt" + "abcd"
                                + small.right(12);
    // Pictures are PNG or JPEG in the converters' SVG; any other format is refused.
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    ASSERT_TRUE(bmpBuffer.open(QIODevice::WriteOnly) && white.save(&bmpBuffer, "BMP"));
    const struct {
        const char* name;
        QByteArray emf;
        bool drawn;
    } cases[] = {
        {"8 PNGs of 5700 x 5700", emfOf(huge, 8), false},
        {"24 PNGs of 5700 x 5700", emfOf(huge, 24), false},
        {"4 PNGs of 3000 x 3000", emfOf(large, 4), false},
        {"3 PNGs of 3000 x 3000", emfOf(large, 3), true},
        {"a PNG of 40 x 30", emfOf(small, 1), true},
        {"a PNG with a chunk longer than the PNG", emfOf(overlong, 1), false},
        {"a BMP", emfOf(bmp, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fs::metafile::emfRecordsSafe(c.emf));
        QImage picture;
        QElapsedTimer timer;
        timer.start();
        const qint64 before = residentBytes();
        const qint64 peak = peakResidentWhile([&] { picture = fs::metafile::renderMetafile(c.emf); });
        // Within the reader's limits, which a loaded machine makes take longer on the clock.
        EXPECT_LT(timer.elapsed(), 40000);
        EXPECT_LT(peak - before, qint64(200) << 20);
        if (!fs::test::kAddressSanitizer) {
            EXPECT_LT(peak, qint64(400) << 20);
        }
        EXPECT_EQ(!picture.isNull(), c.drawn);
        // The same in this process, as the fuzz targets draw.
        EXPECT_EQ(!fs::metafile::renderMetafileHere(c.emf).isNull(), c.drawn);
    }
}

TEST(MetafileDrawing, TheWholeDrawingStaysWithinTheReadersLimits)
{
    // 12 MB of polylines of 16,000 points each across a 1000 x 1000 picture: converted to SVG in
    // seconds, but reading and drawing that SVG (57 MB) takes many seconds more and hundreds of
    // megabytes. Within a limit of 1.5 s of processor time (2 s, in whole seconds), that all
    // happens in the reader's job or not at all: the job refuses the file at its processor limit,
    // or is killed at three times the limit on the clock where a loaded machine gives it less.
    const QByteArray emf = fs::test::emfPolylines(12 << 20, 1000, 1000);
    ASSERT_TRUE(fs::metafile::emfRecordsSafe(emf));
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    QImage picture;
    const qint64 peak = peakResidentWhile([&] { picture = fs::metafile::renderMetafile(emf, {1500ms, qint64(1) << 30}); });
    EXPECT_TRUE(picture.isNull());
    // The whole drawing takes 15 s and more; a loaded machine wakes the waiting thread late.
    EXPECT_LT(timer.elapsed(), 8000);
    // What comes back is at most the picture: 1000 x 1000 pixels of 4 bytes, twice while it arrives.
    EXPECT_LT(peak - before, qint64(40) << 20);
}

TEST(MetafileDrawing, PicturesAreDrawnWhileThePoolHasIdleThreads)
{
    // Qt splits the work on a large picture (decoding, converting) among the global thread
    // pool's threads, which a forked child does not have: a child that hands work to them waits
    // for ever. Threads that have done their work wait idle in the pool for 30 s.
    QThreadPool* pool = QThreadPool::globalInstance();
    QSemaphore ran;
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([&ran] {
            std::this_thread::sleep_for(20ms);
            ran.release();
        });
    ran.acquire(pool->maxThreadCount());
    // A red PNG of 2500 x 2500 drawn onto (0, 0) to (100, 100) of a 200 x 100 picture.
    QImage red(2500, 2500, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    const QByteArray emf = emfFile(emfStretchDibits(2500, 2500, 5, png), 200, 100, 1);
    const QImage image = fs::metafile::renderMetafile(emf, {5000ms, qint64(1) << 30});
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(isRed(image.pixel(50, 50))) << std::hex << image.pixel(50, 50);
    EXPECT_TRUE(isWhite(image.pixel(150, 50))) << std::hex << image.pixel(150, 50);
}

TEST(MetafileDrawing, ThePainterKeepsTheGlobalPoolWhileADrawingIsConverted)
{
    // The window's painter splits large fills and conversions among the global pool's threads and
    // waits for them. With one thread in that pool (one processor), a drawing converted for
    // seconds must not hold that thread.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    // Converted and drawn for longer than its limit of 6 s of processor time (see the test above);
    // its own limits, so that no picture kept from another test answers at once.
    const QByteArray emf = fs::test::emfPolylines(12 << 20, 1000, 1000);
    const std::uint64_t before = fs::metafile::detail::metafilesConverted();
    std::atomic<bool> drawn{false};
    QElapsedTimer drawing;
    drawing.start();
    std::thread converting([&] {
        (void)fs::metafile::renderMetafile(emf, {6000ms, qint64(1) << 30});
        drawn = true;
    });
    while (fs::metafile::detail::metafilesConverted() == before)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(300ms);

    QImage canvas(3000, 3000, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), QColor(10, 20, 30));
    }
    const QImage converted = canvas.convertToFormat(QImage::Format_RGB888);
    // A painter that waited for the pool's thread would be done only once the drawing is.
    const bool drawnMeanwhile = drawn;
    converting.join();
    pool->setMaxThreadCount(threads);

    EXPECT_GT(drawing.elapsed(), 5000) << "the drawing ended before its limit: the test shows nothing";
    EXPECT_EQ(converted.pixel(1500, 1500), qRgb(10, 20, 30));
    EXPECT_FALSE(drawnMeanwhile) << "the painter waited for the drawing";
}

TEST(MetafileDrawing, EachFileIsConvertedOnce)
{
    // Files no other test draws: a WMF of its own size, a file the record check refuses, and one
    // whose pictures are too large. Each converted once, however often it is asked for, its
    // picture (or failure) kept.
    const QByteArray wmf = wmfFile(wmfRecord(0x041B, {30, 40, 10, 20}), 123, 45);
    const QByteArray refused = emfFile(emfMonoBrush(32, 80, 2040, 112), 123, 45, 1);
    QByteArray tooLarge;
    for (int i = 0; i < 2; ++i)
        tooLarge += emfStretchDibits(1, 1, 5, transparentPng(6000, 6000));
    tooLarge = emfFile(tooLarge, 123, 45, 2);
    const struct {
        const char* name;
        QByteArray bytes;
        bool drawn;
    } cases[] = {
        {"drawn", wmf, true},
        {"refused by the record check", refused, false},
        {"pictures too large", tooLarge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fs::metafile::keptMetafilePicture(c.bytes).has_value());
        const std::uint64_t before = fs::metafile::detail::metafilesConverted();
        const QImage first = fs::metafile::renderMetafile(c.bytes);
        EXPECT_EQ(!first.isNull(), c.drawn);
        const std::optional<QImage> kept = fs::metafile::keptMetafilePicture(c.bytes);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, first);
        EXPECT_EQ(fs::metafile::renderMetafile(c.bytes), first);
        EXPECT_EQ(fs::metafile::detail::metafilesConverted(), before + 1);
    }
}

namespace {

/// Keeps the global pool and the font database busy as the window does: text in many fonts
/// drawn, pictures scaled smoothly, until told to stop.
class BusyWindowThreads {
public:
    BusyWindowThreads(int textThreads, int scalingThreads, const QStringList& fonts)
    {
        for (int t = 0; t < textThreads; ++t)
            threads_.emplace_back([this, fonts, t] {
                QImage page(400, 200, QImage::Format_ARGB32_Premultiplied);
                for (int i = t; !stop_; ++i) {
                    QPainter painter(&page);
                    painter.setFont(QFont(fonts[i % fonts.size()], 8 + i % 9));
                    painter.drawText(QPointF(5, 100), QStringLiteral("Kennlinie %1 m³/h").arg(i));
                }
            });
        for (int t = 0; t < scalingThreads; ++t)
            threads_.emplace_back([this] {
                QImage picture(2000, 1500, QImage::Format_RGB32);
                picture.fill(Qt::blue);
                for (int i = 0; !stop_; ++i)
                    (void)picture.scaled(300 + i % 200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            });
    }
    ~BusyWindowThreads()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    BusyWindowThreads(const BusyWindowThreads&) = delete;
    BusyWindowThreads& operator=(const BusyWindowThreads&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

const QStringList& manyFonts()
{
    static const QStringList fonts = {
        u"DejaVu Sans"_s, u"DejaVu Serif"_s, u"DejaVu Sans Mono"_s, u"Nimbus Sans"_s, u"Nimbus Roman"_s,
        u"Nimbus Mono PS"_s, u"C059"_s, u"P052"_s, u"URW Bookman"_s, u"URW Gothic"_s, u"Z003"_s,
        u"Standard Symbols PS"_s, u"D050000L"_s, u"Arial"_s, u"Helvetica"_s, u"Times New Roman"_s,
        u"Courier New"_s, u"Verdana"_s, u"Tahoma"_s, u"Calibri"_s, u"Cambria"_s, u"Segoe UI"_s,
        u"Georgia"_s, u"Garamond"_s, u"Frutiger"_s, u"Futura"_s, u"Univers"_s, u"Gill Sans"_s, u"Optima"_s,
        u"Palatino"_s, u"Bookman Old Style"_s, u"Century Gothic"_s, u"Lucida Console"_s, u"Consolas"_s,
        u"Trebuchet MS"_s, u"Franklin Gothic"_s, u"Myriad"_s, u"Minion"_s, u"Rockwell"_s, u"Impact"_s,
    };
    return fonts;
}

/// True when the picture holds dark pixels in the band from y to y + 20 (a line of text).
bool hasTextIn(const QImage& picture, int y)
{
    for (int row = y; row < std::min(y + 20, picture.height()); ++row)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, row)) < 100)
                return true;
    return false;
}

} // namespace

TEST(MetafileDrawing, BusyThreadsOfTheProgramNeverHoldADrawing)
{
    // The drawings are read by the reader program, never by a copy of this process: locks that
    // this process's busy threads hold (the font database's, the global pool's, the allocator's)
    // are not the reader's. A drawing held by such a lock would end only at its limit, without a
    // picture.
    const fs::metafile::RenderLimits limits;
    const QStringList& fonts = manyFonts();
    ASSERT_EQ(fonts.size(), 40);
    {
        SCOPED_TRACE("text in 40 fonts, converted from 3 threads beside threads drawing text and scaling pictures");
        std::vector<QByteArray> emfs;
        for (int i = 0; i < 20; ++i)
            emfs.push_back(fs::test::emfTexts({fonts[2 * i], fonts[2 * i + 1]}, QStringLiteral("Ventilator %1").arg(i), 300, 50));
        ASSERT_TRUE(fs::metafile::emfRecordsSafe(emfs.front()));
        std::vector<QImage> pictures(emfs.size());
        {
            BusyWindowThreads busy(2, 1, fonts);
            std::atomic<std::size_t> next{0};
            std::vector<std::thread> converting;
            for (int t = 0; t < 3; ++t)
                converting.emplace_back([&] {
                    for (std::size_t i; (i = next++) < emfs.size();)
                        pictures[i] = fs::metafile::renderMetafile(emfs[i], limits);
                });
            for (std::thread& t : converting)
                t.join();
        }
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(pictures[i].isNull());
            EXPECT_TRUE(hasTextIn(pictures[i], 5)) << "no text in the first font's line";
            EXPECT_TRUE(hasTextIn(pictures[i], 25)) << "no text in the second font's line";
        }
    }
    {
        SCOPED_TRACE("a large picture beside a thread scaling pictures");
        // A red PNG of 2500 x 2500 drawn onto (0, 0) to (100, 100) of a picture 200 and more wide.
        QImage red(2500, 2500, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
        BusyWindowThreads busy(0, 2, fonts);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // A file of its own each time (its width), so that each is converted.
            const QImage picture = fs::metafile::renderMetafile(emfFile(emfStretchDibits(2500, 2500, 5, png), 200 + i, 100, 1), limits);
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(isRed(picture.pixel(50, 50))) << std::hex << picture.pixel(50, 50);
            EXPECT_TRUE(isWhite(picture.pixel(150, 50))) << std::hex << picture.pixel(150, 50);
        }
    }
}

namespace {

QStringList* capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && capturedWarnings)
        *capturedWarnings << text;
}

} // namespace

TEST(MetafileDrawing, OnlyTheReadersVerdictOnAFileIsKept)
{
    // Files no other test draws.
    const QByteArray wmf = wmfFile(wmfRecord(0x041B, {31, 41, 11, 21}), 131, 47);
    const QByteArray slow = fs::test::emfPolylines(1 << 20, 777, 333);

    {
        SCOPED_TRACE("a reader that cannot be started");
        const QString real = fs::readerProgramPath();
        fs::detail::useReaderProgram(QStringLiteral("/nonexistent/folder/KFXReader"));
        QStringList warnings;
        capturedWarnings = &warnings;
        const QtMessageHandler before = qInstallMessageHandler(captureWarning);
        const QImage missing = fs::metafile::renderMetafile(wmf);
        qInstallMessageHandler(before);
        capturedWarnings = nullptr;
        fs::detail::useReaderProgram(real);
        EXPECT_TRUE(missing.isNull());
        EXPECT_FALSE(fs::metafile::keptMetafilePicture(wmf).has_value());
        // The drawing's own line (the failed start may have a line of its own besides).
        warnings = warnings.filter(u"is not drawn"_s);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(u"cannot start the reader"_s)) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(u"/nonexistent/folder/KFXReader"_s)) << warnings[0].toStdString();
        // The reader at its place again: the file is drawn.
        EXPECT_FALSE(fs::metafile::renderMetafile(wmf).isNull());
        EXPECT_TRUE(fs::metafile::keptMetafilePicture(wmf).has_value());
    }
    {
        SCOPED_TRACE("a drawing cut short by its time limit");
        const std::uint64_t before = fs::metafile::detail::metafilesConverted();
        EXPECT_TRUE(fs::metafile::renderMetafile(slow, {200ms, qint64(1) << 30}).isNull());
        EXPECT_TRUE(fs::metafile::renderMetafile(slow, {200ms, qint64(1) << 30}).isNull());
        EXPECT_EQ(fs::metafile::detail::metafilesConverted(), before + 2) << "a time-out was kept as the file's verdict";
    }
}
