#pragma once
// Small EMF and WMF files made record by record for the picture tests, with shapes at known
// places, and the damaged forms the record checks must refuse.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace fs::test {

/// Little-endian writer.
struct LeBytes {
    QByteArray bytes;
    LeBytes& u16(std::uint32_t v)
    {
        bytes.append(char(v & 0xff));
        bytes.append(char((v >> 8) & 0xff));
        return *this;
    }
    LeBytes& u32(std::uint32_t v)
    {
        u16(v & 0xffff);
        return u16(v >> 16);
    }
    LeBytes& i16(int v) { return u16(std::uint32_t(std::uint16_t(std::int16_t(v)))); }
    LeBytes& i32(int v) { return u32(std::uint32_t(v)); }
    LeBytes& raw(const QByteArray& b)
    {
        bytes += b;
        return *this;
    }
};

/// One WMF record: size in words, function, parameters (16-bit words).
inline QByteArray wmfRecord(std::uint16_t function, std::initializer_list<int> words)
{
    LeBytes r;
    r.u32(std::uint32_t(3 + words.size())).u16(function);
    for (int w : words)
        r.i16(w);
    return r.bytes;
}

/// A WMF of the given records (the end record is added), with the placeable header when
/// placeable: bounds 0, 0, width, height at 96 units an inch, so one unit is one pixel at 96 dpi.
inline QByteArray wmfFile(const QByteArray& records, int width, int height, bool placeable = true)
{
    const QByteArray body = records + wmfRecord(0x0000, {});
    // The largest record, in words.
    std::uint32_t largest = 3;
    for (qsizetype at = 0; at + 6 <= body.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(body.constData() + at);
        const std::uint32_t words = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        largest = std::max(largest, words);
        at += qsizetype(words) * 2;
    }
    LeBytes header;
    header.u16(1).u16(9).u16(0x0300).u32(std::uint32_t((18 + body.size()) / 2)).u16(2).u32(largest).u16(0);
    if (!placeable)
        return header.bytes + body;
    LeBytes p;
    p.u32(0x9AC6CDD7u).u16(0).i16(0).i16(0).i16(width).i16(height).u16(96).u32(0);
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= std::uint16_t(std::uint8_t(p.bytes[2 * i]) | std::uint8_t(p.bytes[2 * i + 1]) << 8);
    p.u16(checksum);
    return p.bytes + header.bytes + body;
}

/// A 200 x 100 WMF: a red rectangle from (20, 10) to (120, 90) with a black outline on white.
inline QByteArray wmfRedRectangle(bool placeable = true)
{
    QByteArray records;
    records += wmfRecord(0x020B, {0, 0});     // SETWINDOWORG y, x
    records += wmfRecord(0x020C, {100, 200}); // SETWINDOWEXT height, width
    records += wmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}); // CREATEBRUSHINDIRECT solid, red (0x000000FF)
    records += wmfRecord(0x012D, {0});        // SELECTOBJECT brush
    records += wmfRecord(0x02FA, {0, 1, 0, 0, 0}); // CREATEPENINDIRECT solid, width 1, black
    records += wmfRecord(0x012D, {1});        // SELECTOBJECT pen
    records += wmfRecord(0x041B, {90, 120, 10, 20}); // RECTANGLE bottom, right, top, left
    return wmfFile(records, 200, 100, placeable);
}

/// A 200 x 100 WMF with a bitmap, a polygon and a text: STRETCHDIB of a 2 x 2, 24-bit bitmap
/// (all four pixels dark blue, 0x200000 in the file's blue-green-red order) onto (0, 0) to
/// (20, 20); a polygon (0, 0), (100, 0), (50, 80); "Hallo" at (10, 10).
inline QByteArray wmfBitmapPolygonText()
{
    LeBytes d;
    d.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(20).i16(20).i16(0).i16(0);
    d.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
    for (int row = 0; row < 2; ++row)
        d.raw(QByteArray::fromHex("800000800000")).raw(QByteArray(2, '\0')); // two pixels, padded to 8 bytes
    LeBytes r;
    r.u32(std::uint32_t(3 + d.bytes.size() / 2)).u16(0x0F43).raw(d.bytes);
    const QByteArray more = wmfRecord(0x0324, {3, 0, 0, 100, 0, 50, 80})
                            + wmfRecord(0x0521, {5, 0x6148, 0x6c6c, 0x006f, 10, 10});
    return wmfFile(r.bytes + more, 200, 100);
}

/// One EMF record: type, then the 32-bit fields (the size is added).
inline QByteArray emfRecord(std::uint32_t type, const QByteArray& fields)
{
    LeBytes r;
    r.u32(type).u32(std::uint32_t(8 + fields.size())).raw(fields);
    return r.bytes;
}

/// An EMF of the given records (header and end record added), bounds width x height pixels on a
/// reference device of 96 dpi.
inline QByteArray emfFile(const QByteArray& records, int width, int height, int recordCount)
{
    const QByteArray eof = emfRecord(14, LeBytes().u32(0).u32(16).u32(20).bytes);
    LeBytes h;
    h.u32(1).u32(88);
    h.i32(0).i32(0).i32(width - 1).i32(height - 1);
    // Frame in 0.01 mm at 96 dpi: pixels x 2540 / 96.
    h.i32(0).i32(0).i32((width - 1) * 2540 / 96).i32((height - 1) * 2540 / 96);
    h.u32(0x464D4520u).u32(0x00010000u).u32(std::uint32_t(88 + records.size() + eof.size()));
    h.u32(std::uint32_t(recordCount + 2)).u16(4).u16(0).u32(0).u32(0).u32(0);
    h.i32(1024).i32(768).i32(271).i32(203); // 1024 x 768 pixels on 271 x 203 mm: 96 dpi
    return h.bytes + records + eof;
}

/// EMR_CREATEMONOBRUSH (type 93) with an 8 x rows monochrome pattern: the 40-byte bitmap header
/// and two colours at offBmi, the bits (rows of 4 bytes) at offBits; cbBits as given.
inline QByteArray emfMonoBrush(std::uint32_t offBmi, std::uint32_t offBits, std::uint32_t cbBits, int size,
                               int rows = 8)
{
    LeBytes f;
    f.u32(1).u32(0).u32(offBmi).u32(48).u32(offBits).u32(cbBits); // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits
    QByteArray body(size - 32, '\0');
    LeBytes bmi;
    bmi.u32(40).i32(8).i32(rows).u16(1).u16(1).u32(0).u32(std::uint32_t(rows) * 4).i32(0).i32(0).u32(2).u32(0);
    bmi.u32(0x00000000).u32(0x00FFFFFF);
    if (offBmi >= 32 && offBmi - 32 + 48 <= std::uint32_t(body.size()))
        body.replace(offBmi - 32, 48, bmi.bytes);
    for (std::uint32_t i = 0; i < std::uint32_t(rows) * 4 && offBits >= 32 && offBits - 32 + i < std::uint32_t(body.size()); ++i)
        body[offBits - 32 + i] = char(i % 2 ? 0x55 : 0xAA);
    return emfRecord(93, f.bytes + body);
}

/// A PNG of width x height transparent pixels (8 bits a channel, red, green, blue and alpha),
/// compressed row by row: a few hundred kilobytes that decode to width x height x 4 bytes.
inline QByteArray transparentPng(int width, int height)
{
    const auto be32 = [](std::uint32_t v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    const auto chunk = [&be32](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type, 4) + data;
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
        return be32(std::uint32_t(data.size())) + typed + be32(crc);
    };
    // Width, height, 8 bits, colour type 6 (RGBA), deflate, adaptive filters, no interlace.
    const QByteArray header = be32(std::uint32_t(width)) + be32(std::uint32_t(height)) + QByteArray("\x08\x06\0\0\0", 5);
    // Each row: filter type 0, then its pixels, all zero.
    const QByteArray row(1 + qsizetype(width) * 4, '\0');
    QByteArray data;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    unsigned char out[1 << 16];
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out), qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

/// EMR_STRETCHDIBITS (type 81) drawing a bitmap onto (0, 0) to (100, 100): a 40-byte bitmap header
/// that says width x height pixels of 0 bits with the compression given (5: PNG, 4: JPEG), then
/// bits as given.
inline QByteArray emfStretchDibits(int width, int height, std::uint32_t compression, const QByteArray& bits)
{
    LeBytes f;
    f.i32(0).i32(0).i32(100).i32(100);                     // bounds
    f.i32(0).i32(0).i32(0).i32(0).i32(width).i32(height);  // destination, source corner and size
    f.u32(80).u32(40).u32(120).u32(std::uint32_t(bits.size())); // offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc
    f.u32(0).u32(0x00CC0020).i32(100).i32(100);            // colours, SRCCOPY, destination size
    f.u32(40).i32(width).i32(height).u16(1).u16(0).u32(compression).u32(std::uint32_t(bits.size()));
    f.i32(0).i32(0).u32(0).u32(0);
    f.raw(bits).raw(QByteArray((4 - bits.size() % 4) % 4, '\0'));
    return emfRecord(81, f.bytes);
}

/// An EMF of width x height pixels with a line of text in each font named, one under the other
/// (EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_EXTTEXTOUTW), black on a transparent
/// background, each 20 pixels high from (5, 5) on.
inline QByteArray emfTexts(const QStringList& fonts, const QString& text, int width, int height)
{
    QByteArray records = emfRecord(18, LeBytes().u32(1).bytes); // SETBKMODE: transparent
    int count = 1;
    for (int i = 0; i < fonts.size(); ++i) {
        LeBytes font;
        font.u32(std::uint32_t(i + 1));                              // ihFont
        font.i32(-16).i32(0).i32(0).i32(0).i32(400);                 // height, width, escapement, orientation, weight
        font.raw(QByteArray("\0\0\0\0\0\0\0\0", 8));                 // italic ... pitch and family
        QByteArray face(64, '\0');
        for (int c = 0; c < std::min<int>(int(fonts[i].size()), 31); ++c) {
            face[2 * c] = char(fonts[i][c].unicode() & 0xff);
            face[2 * c + 1] = char(fonts[i][c].unicode() >> 8);
        }
        font.raw(face);
        records += emfRecord(82, font.bytes);
        records += emfRecord(37, LeBytes().u32(std::uint32_t(i + 1)).bytes); // SELECTOBJECT
        const int y = 5 + 20 * i;
        const auto chars = std::uint32_t(text.size());
        LeBytes t;
        t.i32(0).i32(y).i32(width).i32(y + 20);   // bounds
        t.u32(1).u32(0).u32(0);                   // graphics mode, x and y scales (unused)
        t.i32(5).i32(y);                          // reference point
        t.u32(chars).u32(76).u32(0);              // characters, offset of the text, options
        t.i32(0).i32(y).i32(width).i32(y + 20);   // rectangle
        const std::uint32_t textBytes = (chars * 2 + 3) / 4 * 4;
        t.u32(76 + textBytes);                    // offset of the advances
        QByteArray utf16(qsizetype(textBytes), '\0');
        for (qsizetype c = 0; c < text.size(); ++c) {
            utf16[2 * c] = char(text[c].unicode() & 0xff);
            utf16[2 * c + 1] = char(text[c].unicode() >> 8);
        }
        t.raw(utf16);
        for (std::uint32_t c = 0; c < chars; ++c)
            t.u32(9);                             // 9 pixels a character
        records += emfRecord(84, t.bytes);
        count += 3;
    }
    return emfFile(records, width, height, count);
}

/// An EMF of width x height pixels filled with polylines (EMR_POLYLINE16) of 16,000 points each,
/// zigzagging across the picture, until the records take at least bytes: slow to draw, about a
/// second a megabyte, without anything wrong in it.
inline QByteArray emfPolylines(qsizetype bytes, int width, int height)
{
    QByteArray records;
    int count = 0;
    while (records.size() < bytes) {
        LeBytes f;
        constexpr int kPoints = 16000;
        f.i32(0).i32(0).i32(width).i32(height).u32(kPoints);
        for (int i = 0; i < kPoints; ++i)
            f.i16((i * 37 + count) % width).i16((i * 91 + count * 3) % height);
        records += emfRecord(87, f.bytes);
        ++count;
    }
    return emfFile(records, width, height, count);
}

} // namespace fs::test
