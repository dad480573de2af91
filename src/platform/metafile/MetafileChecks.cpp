// Kind detection and the record checks of EMF and WMF files (Metafile.h). Each check walks the
// records end to end and refuses a record whose counts, sizes or offsets reach past the record,
// so that the libraries, which trust these fields, only ever read inside the file.

#include "platform/metafile/Metafile.h"

#include <uemf_safe.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fs::metafile {

namespace {

using u8 = unsigned char;

quint32 le32(const u8* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const u8* p)
{
    return quint16(p[0] | p[1] << 8);
}

const u8* bytesOf(const QByteArray& b)
{
    return reinterpret_cast<const u8*>(b.constData());
}

bool refuse(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// ---- bitmaps (both formats carry device-independent bitmaps) ----

constexpr quint32 kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5;
constexpr qint64 kBitmapHeaderSize = 40;
// Neither format is used for photographs: a bitmap beyond this is taken for damage.
constexpr qint64 kMaxBitmapPixels = qint64(64) * 1024 * 1024;
constexpr qint64 kMaxBitmapSide = 65535;

/// True for a bitmap of width x rows pixels within the bounds above.
bool sizeFits(qint64 width, qint64 rows)
{
    return width > 0 && rows > 0 && width <= kMaxBitmapSide && rows <= kMaxBitmapSide && width * rows <= kMaxBitmapPixels;
}

/// Checks a bitmap header with its colour table (headerBytes available at p) and its bits
/// (bitsBytes available). The header must be the 40-byte (or a longer) form; the colour table
/// and, for uncompressed bitmaps, every row of bits must be there.
bool dibFits(const u8* p, qint64 headerBytes, qint64 bitsBytes, QString* why)
{
    if (headerBytes < kBitmapHeaderSize)
        return refuse(why, QStringLiteral("bitmap header cut off"));
    const qint64 biSize = le32(p);
    const qint64 width = qint32(le32(p + 4));
    const qint64 height = qint32(le32(p + 8));
    const int bitCount = le16(p + 14);
    const quint32 compression = le32(p + 16);
    const qint64 coloursUsed = le32(p + 32);
    if (biSize < kBitmapHeaderSize || biSize > headerBytes)
        return refuse(why, QStringLiteral("bitmap header size %1 does not fit").arg(biSize));
    const qint64 rows = height < 0 ? -height : height;
    if (!sizeFits(width, rows))
        return refuse(why, QStringLiteral("bitmap of %1 x %2 pixels").arg(width).arg(height));
    const bool compressed = compression == kBiRle8 || compression == kBiRle4 || compression == kBiJpeg
                            || compression == kBiPng;
    switch (compression) {
    case kBiRgb:
    case kBiBitfields:
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return refuse(why, QStringLiteral("bitmap with %1 bits a pixel").arg(bitCount));
        if (compression == kBiBitfields && bitCount != 16 && bitCount != 32)
            return refuse(why, QStringLiteral("bit fields with %1 bits a pixel").arg(bitCount));
        break;
    case kBiRle8:
    case kBiRle4:
        if (bitCount != (compression == kBiRle8 ? 8 : 4) || height < 0)
            return refuse(why, QStringLiteral("run-length bitmap with %1 bits a pixel").arg(bitCount));
        break;
    case kBiJpeg:
    case kBiPng:
        // The picture inside says how deep it is (0); a reader that takes the bitmap for pixels
        // of its own sizes its rows by this count and by the height, which for a compressed
        // bitmap is never negative (top down): libwmf took 3 GB for either.
        if (bitCount != 0 && bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24
            && bitCount != 32)
            return refuse(why, QStringLiteral("compressed bitmap with %1 bits a pixel").arg(bitCount));
        if (height < 0)
            return refuse(why, QStringLiteral("compressed bitmap drawn top down"));
        break;
    default: return refuse(why, QStringLiteral("bitmap compression %1").arg(compression));
    }
    qint64 colours = coloursUsed;
    if (bitCount >= 1 && bitCount <= 8) {
        const qint64 most = qint64(1) << bitCount;
        if (colours == 0)
            colours = most;
        if (colours > most)
            return refuse(why, QStringLiteral("%1 colours for %2 bits a pixel").arg(colours).arg(bitCount));
    } else if (colours > 256) {
        return refuse(why, QStringLiteral("colour table of %1 entries").arg(colours));
    }
    const qint64 masks = compression == kBiBitfields && biSize == kBitmapHeaderSize ? 12 : 0;
    if (biSize + masks + colours * 4 > headerBytes)
        return refuse(why, QStringLiteral("colour table cut off"));
    if (compressed) {
        if (bitsBytes <= 0)
            return refuse(why, QStringLiteral("compressed bitmap without data"));
        return true;
    }
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    if (stride * rows > bitsBytes)
        return refuse(why, QStringLiteral("bitmap bits cut off: %1 of %2 bytes").arg(bitsBytes).arg(stride * rows));
    return true;
}

// ---- EMF ----

constexpr int kEmfSignatureOffset = 40;
constexpr qint64 kEmfHeaderSize = 88;

// Records that carry bitmaps: where their (offBmi, cbBmi, offBits, cbBits) groups are.
struct EmfBitmapFields {
    quint32 type;
    qint64 minSize;
    std::array<int, 2> groups; // byte offsets of the groups in the record, 0: none
};
constexpr EmfBitmapFields kEmfBitmaps[] = {
    {76, 100, {84, 0}},   // BITBLT
    {77, 108, {84, 0}},   // STRETCHBLT
    {78, 128, {84, 112}}, // MASKBLT (source and mask)
    {79, 140, {96, 124}}, // PLGBLT (source and mask)
    {80, 76, {48, 0}},    // SETDIBITSTODEVICE
    {81, 80, {48, 0}},    // STRETCHDIBITS
    {93, 32, {16, 0}},    // CREATEMONOBRUSH
    {94, 32, {16, 0}},    // CREATEDIBPATTERNBRUSHPT
    {95, 52, {12, 0}},    // EXTCREATEPEN
    {114, 108, {84, 0}},  // ALPHABLEND
    {116, 108, {84, 0}},  // TRANSPARENTBLT
};

bool emfBitmapGroupFits(const u8* rec, qint64 size, int at, QString* why)
{
    const qint64 offBmi = le32(rec + at);
    const qint64 cbBmi = le32(rec + at + 4);
    const qint64 offBits = le32(rec + at + 8);
    const qint64 cbBits = le32(rec + at + 12);
    if (cbBmi == 0 && cbBits == 0)
        return true; // no bitmap (a blit with a colour only, a pen without pattern)
    if (offBmi < at + 16 || offBits < at + 16 || offBmi + cbBmi > size || offBits + cbBits > size)
        return refuse(why, QStringLiteral("bitmap outside its record"));
    // The converter copies cbBits bytes from the start of the bitmap header when it keeps a brush's
    // pattern, so that span must lie inside the record too (as it does in any file whose header
    // precedes its bits).
    if (offBmi + cbBits > size)
        return refuse(why, QStringLiteral("bitmap bits reach past their record"));
    return dibFits(rec + offBmi, cbBmi, cbBits, why);
}

/// Counts and arrays of the records that carry them, beyond what the core check of each record
/// already covers.
bool emfArraysFit(quint32 type, const u8* rec, qint64 size, QString* why)
{
    const auto need = [&](qint64 bytes, const char* what) {
        return bytes <= size ? true : refuse(why, QStringLiteral("%1 reach past their record").arg(QLatin1String(what)));
    };
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: // POLYBEZIER .. POLYLINETO
        return need(28 + qint64(le32(rec + 24)) * 8, "points");
    case 85: case 86: case 87: case 88: case 89: // the same with 16-bit points
        return need(28 + qint64(le32(rec + 24)) * 4, "points");
    case 7: case 8: case 90: case 91: { // POLYPOLYLINE, POLYPOLYGON and their 16-bit forms
        const qint64 polys = le32(rec + 24);
        const qint64 points = le32(rec + 28);
        const qint64 pointSize = type >= 90 ? 4 : 8;
        if (!need(32 + polys * 4 + points * pointSize, "points"))
            return false;
        qint64 sum = 0;
        for (qint64 i = 0; i < polys; ++i)
            sum += le32(rec + 32 + 4 * i);
        return sum <= points ? true : refuse(why, QStringLiteral("polygon counts exceed the points"));
    }
    case 56: return need(28 + qint64(le32(rec + 24)) * 9, "points");  // POLYDRAW
    case 92: return need(28 + qint64(le32(rec + 24)) * 5, "points");  // POLYDRAW16
    case 83: case 84: { // EXTTEXTOUTA, EXTTEXTOUTW: the text record at 36
        if (!need(60, "text fields"))
            return false;
        const qint64 chars = le32(rec + 44);
        const qint64 offString = le32(rec + 48);
        const quint32 options = le32(rec + 52);
        // The text record's rectangle is left out with ETO_NO_RECT; the advances' offset follows.
        const int offDxAt = (options & 0x100) ? 56 : 72;
        if (!need(offDxAt + 4, "text fields"))
            return false;
        const qint64 offDx = le32(rec + offDxAt);
        const qint64 charSize = type == 84 ? 2 : 1;
        if (chars > 0 && (offString < 8 || offString + chars * charSize > size))
            return refuse(why, QStringLiteral("text outside its record"));
        const qint64 dxEach = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
        if (offDx != 0 && chars > 0 && (offDx < 8 || offDx + chars * dxEach > size))
            return refuse(why, QStringLiteral("character advances outside their record"));
        return true;
    }
    case 108: { // SMALLTEXTOUT
        if (!need(36, "text fields"))
            return false;
        const qint64 chars = le32(rec + 16);
        const quint32 options = le32(rec + 20);
        const qint64 rect = (options & 0x100) ? 0 : 16; // ETO_NO_RECT
        const qint64 charSize = (options & 0x200) ? 1 : 2; // ETO_SMALL_CHARS
        return need(36 + rect + chars * charSize, "text");
    }
    case 82: return need(12 + 92, "font"); // EXTCREATEFONTINDIRECTW: a whole LOGFONTW
    case 95: return need(52 + qint64(le32(rec + 48)) * 4, "pen styles"); // EXTCREATEPEN
    case 49: return need(16 + qint64(le16(rec + 14)) * 4, "palette entries"); // CREATEPALETTE
    case 50: return need(20 + qint64(le32(rec + 16)) * 4, "palette entries"); // SETPALETTEENTRIES
    case 70: { // GDICOMMENT, which may hold EMF+ records
        const qint64 data = le32(rec + 8);
        if (!need(12 + data, "comment"))
            return false;
        if (data >= 4 && le32(rec + 12) == 0x2B464D45u) { // "EMF+"
            qint64 at = 16;
            const qint64 end = 12 + data;
            while (at + 12 <= end) {
                const qint64 recSize = le32(rec + at + 4);
                const qint64 dataSize = le32(rec + at + 8);
                if (recSize < 12 || recSize % 4 != 0 || recSize > end - at || dataSize > recSize - 12)
                    return refuse(why, QStringLiteral("EMF+ record outside its comment"));
                at += recSize;
            }
        }
        return true;
    }
    case 75: case 71: case 72: case 73: case 74: { // EXTSELECTCLIPRGN, FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN
        const int cbAt = type == 75 ? 8 : 24;
        const int dataAt = type == 75 ? 16 : type == 71 ? 32 : type == 72 ? 40 : 28;
        const qint64 cb = le32(rec + cbAt);
        if (!need(dataAt + cb, "region"))
            return false;
        if (cb == 0)
            return true;
        if (cb < 32)
            return refuse(why, QStringLiteral("region header cut off"));
        const qint64 rects = le32(rec + dataAt + 8);
        return rects * 16 <= cb - 32 ? true : refuse(why, QStringLiteral("region rectangles reach past their record"));
    }
    case 118: { // GRADIENTFILL
        const qint64 vertices = le32(rec + 24);
        const qint64 parts = le32(rec + 28);
        const quint32 mode = le32(rec + 32);
        return need(36 + vertices * 16 + parts * (mode == 2 ? 12 : 8), "gradient");
    }
    default: return true;
    }
}

/// The converter keeps the pattern of every brush it has not seen before (cbBits bytes from the
/// bitmap header on) and compares each new brush's pattern, at the new one's size, with the kept
/// ones in order until one matches. The check does the same and refuses a pattern that would be
/// compared with a smaller kept one: the converter would read past the kept copy.
class EmfBrushPatterns {
public:
    explicit EmfBrushPatterns(const u8* file)
        : file_(file)
    {
    }

    /// The brush record at byte at of the file (CREATEMONOBRUSH or CREATEDIBPATTERNBRUSHPT, whose
    /// bitmap group already fits the record).
    bool add(qint64 at, QString* why)
    {
        const u8* rec = file_ + at;
        const qint64 size = le32(rec + 28); // cbBits
        // An empty pattern is never read; its header offset need not point into the record.
        const qint64 from = size > 0 ? at + le32(rec + 16) : 0; // offBmi
        for (const Pattern& kept : kept_) {
            if (kept.size < size)
                return refuse(why, QStringLiteral("brush pattern of %1 bytes compared with a kept one of %2 bytes")
                                       .arg(size)
                                       .arg(kept.size));
            if (std::memcmp(file_ + kept.from, file_ + from, std::size_t(size)) == 0)
                return true;
        }
        kept_.push_back({from, size});
        return true;
    }

private:
    struct Pattern {
        qint64 from; // byte of the file where the pattern starts
        qint64 size;
    };
    const u8* file_;
    std::vector<Pattern> kept_;
};

// The fixed part that every record of these types has, whatever the core check says.
qint64 emfMinimumSize(quint32 type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 56: case 85: case 86: case 87: case 88: case 89: case 92: return 28;
    case 7: case 8: case 90: case 91: return 32;
    case 70: return 12;
    case 75: return 16;
    case 71: return 32;
    case 72: return 40;
    case 73: case 74: return 28;
    case 118: return 36;
    case 49: return 16;
    case 50: return 20;
    default: return 8;
    }
}

// ---- WMF ----

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr qint64 kPlaceableSize = 22;
constexpr qint64 kWmfHeaderSize = 18;

bool bareWmfHeader(const u8* p)
{
    const int type = le16(p);
    const int headerWords = le16(p + 2);
    const int version = le16(p + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

/// Bytes of parameters that a record of the function needs at least (0 for functions without
/// fixed parameters or unknown to the check).
qint64 wmfMinimumParams(quint16 function)
{
    switch (function) {
    case 0x0102: case 0x0103: case 0x0104: case 0x0105: case 0x0106: case 0x0107: case 0x0108:
    case 0x0127: case 0x012A: case 0x012B: case 0x012C: case 0x012D: case 0x012E: case 0x0139:
    case 0x0149: case 0x01F0: case 0x0234:
        return 2;
    case 0x0201: case 0x0209: case 0x020A: case 0x020B: case 0x020C: case 0x020D: case 0x020E:
    case 0x020F: case 0x0211: case 0x0213: case 0x0214: case 0x0220: case 0x0228: case 0x0231:
        return 4;
    case 0x0410: case 0x0412: case 0x0415: case 0x0416: case 0x0418: case 0x0419: case 0x041B:
    case 0x041F: case 0x0429:
        return 8;
    case 0x0548: return 10;               // EXTFLOODFILL
    case 0x061C: case 0x061D: return 12;  // ROUNDRECT, PATBLT
    case 0x0817: case 0x081A: case 0x0830: return 16; // ARC, PIE, CHORD
    case 0x02FA: return 10; // CREATEPENINDIRECT
    case 0x02FC: return 8;  // CREATEBRUSHINDIRECT
    case 0x02FB: return 18; // CREATEFONTINDIRECT
    case 0x0626: return 4;  // ESCAPE
    case 0x0521: return 2;  // TEXTOUT
    case 0x0A32: return 8;  // EXTTEXTOUT
    case 0x0324: case 0x0325: case 0x0538: return 2;
    case 0x00F7: case 0x0037: case 0x0436: return 4;
    case 0x06FF: return 22; // CREATEREGION
    case 0x0D33: return 18; // SETDIBTODEV
    case 0x0F43: return 22; // STRETCHDIB
    case 0x0940: return 16; // DIBBITBLT
    case 0x0B41: return 20; // DIBSTRETCHBLT
    case 0x0142: return 4;  // DIBCREATEPATTERNBRUSH
    case 0x0922: return 16; // BITBLT with an old device-dependent bitmap
    case 0x0B23: return 20; // STRETCHBLT with one
    case 0x01F9: return 10; // CREATEPATTERNBRUSH
    default: return 0;
    }
}

/// A packed bitmap (header, colour table, bits) filling the rest of a record (n bytes from dib):
/// the bits are what follows the header and the colour table.
bool wmfPackedBitsFit(const unsigned char* dib, qint64 n, QString* why)
{
    if (n < kBitmapHeaderSize)
        return refuse(why, QStringLiteral("bitmap header cut off"));
    const qint64 biSize = le32(dib);
    const int bitCount = le16(dib + 14);
    const quint32 compression = le32(dib + 16);
    qint64 colours = le32(dib + 32);
    if (bitCount >= 1 && bitCount <= 8 && colours == 0)
        colours = qint64(1) << bitCount;
    const qint64 masks = compression == kBiBitfields && biSize == kBitmapHeaderSize ? 12 : 0;
    const qint64 bitsAt = biSize + masks + colours * 4;
    return dibFits(dib, n, n - bitsAt, why);
}

/// The variable parts of one WMF record: params points at its parameters, n bytes of them.
bool wmfRecordFits(quint16 function, qint64 words, const u8* params, qint64 n, QString* why)
{
    const auto need = [&](qint64 bytes, const char* what) {
        return bytes <= n ? true : refuse(why, QStringLiteral("%1 reach past their record").arg(QLatin1String(what)));
    };
    if (!need(wmfMinimumParams(function), "parameters"))
        return false;
    switch (function) {
    case 0x0324: case 0x0325: // POLYGON, POLYLINE
        return need(2 + qint64(le16(params)) * 4, "points");
    case 0x0538: { // POLYPOLYGON
        const qint64 polys = le16(params);
        if (!need(2 + polys * 2, "polygon counts"))
            return false;
        qint64 points = 0;
        for (qint64 i = 0; i < polys; ++i)
            points += le16(params + 2 + 2 * i);
        return need(2 + polys * 2 + points * 4, "points");
    }
    case 0x0521: { // TEXTOUT: the text padded to whole words, then y and x
        const qint64 length = le16(params);
        return need(2 + (length + 1) / 2 * 2 + 4, "text");
    }
    case 0x0A32: { // EXTTEXTOUT
        const qint64 length = le16(params + 4);
        const quint16 options = le16(params + 6);
        const qint64 rect = (options & 0x0006) ? 8 : 0; // ETO_OPAQUE, ETO_CLIPPED
        return need(8 + rect + length, "text");
    }
    case 0x02FB: { // CREATEFONTINDIRECT: the face name (at most 32 bytes) ends inside the record
        for (qint64 i = 18; i < n && i < 18 + 32; ++i)
            if (params[i] == 0)
                return true;
        return n >= 18 + 32 ? true : refuse(why, QStringLiteral("font name without its end"));
    }
    case 0x00F7: case 0x0037: case 0x0436: // CREATEPALETTE, SETPALENTRIES, ANIMATEPALETTE
        return need(4 + qint64(le16(params + 2)) * 4, "palette entries");
    case 0x0626: // ESCAPE
        return need(4 + qint64(le16(params + 2)), "escape data");
    case 0x06FF: { // CREATEREGION: the header, then the scans, each 8 bytes and 2 per coordinate
        const qint64 scans = le16(params + 10);
        qint64 at = 22;
        for (qint64 i = 0; i < scans; ++i) {
            if (!need(at + 2, "region scans"))
                return false;
            at += 8 + qint64(le16(params + at)) * 2;
        }
        return need(at, "region scans");
    }
    case 0x0D33: { // SETDIBTODEV
        if (!wmfPackedBitsFit(params + 18, n - 18, why))
            return false;
        // The player takes the start scan for the bitmap's width and the scan count for its rows
        // wherever they are set, whatever its header says, and sizes the pixels by them (a 2 x 2
        // bitmap with both near 32768 took 4 GB).
        const qint64 startScan = le16(params + 4);
        const qint64 scanCount = le16(params + 2);
        const qint64 width = startScan != 0 ? startScan : qint32(le32(params + 18 + 4));
        const qint64 height = qint32(le32(params + 18 + 8));
        const qint64 rows = scanCount != 0 ? scanCount : height < 0 ? -height : height;
        return sizeFits(width, rows) ? true
                                     : refuse(why, QStringLiteral("bitmap drawn as %1 x %2 pixels").arg(width).arg(rows));
    }
    case 0x0F43: return wmfPackedBitsFit(params + 22, n - 22, why);
    case 0x0142: return wmfPackedBitsFit(params + 4, n - 4, why);
    case 0x0940: case 0x0B41: { // DIBBITBLT, DIBSTRETCHBLT
        // Without a bitmap the record is 3 words longer than its high byte says. The player knows
        // that form of DIBBITBLT only: it takes the last word of a DIBSTRETCHBLT without one for
        // a bitmap, whose missing header then reads as 4 G colours (12 GB).
        if (function == 0x0940 && words == qint64(function >> 8) + 3)
            return true;
        const qint64 at = function == 0x0940 ? 16 : 20;
        return wmfPackedBitsFit(params + at, n - at, why);
    }
    case 0x0922: case 0x0B23: case 0x01F9: { // an old device-dependent bitmap: its rows after its header
        const qint64 at = function == 0x0922 ? 16 : function == 0x0B23 ? 20 : 0;
        if (function != 0x01F9 && words == qint64(function >> 8) + 3)
            return true;
        if (!need(at + 10, "bitmap header"))
            return false;
        const qint64 height = le16(params + at + 4);
        const qint64 widthBytes = le16(params + at + 6);
        const qint64 header = function == 0x01F9 ? 10 + 18 : 10; // the pattern brush has 18 reserved bytes
        return need(at + header + height * widthBytes, "bitmap bits");
    }
    default: return true;
    }
}

} // namespace

Kind kindOf(const QByteArray& head)
{
    const u8* p = bytesOf(head);
    if (head.size() >= kEmfHeaderSize && le32(p) == 1 && head.mid(kEmfSignatureOffset, 4) == QByteArrayLiteral(" EMF"))
        return Kind::Emf;
    if (head.size() >= kPlaceableSize + kWmfHeaderSize && le32(p) == kPlaceableKey
        && bareWmfHeader(p + kPlaceableSize))
        return Kind::Wmf;
    if (head.size() >= kWmfHeaderSize && bareWmfHeader(p))
        return Kind::Wmf;
    return Kind::None;
}

bool emfRecordsSafe(const QByteArray& emf, QString* why)
{
    if (kindOf(emf) != Kind::Emf)
        return refuse(why, QStringLiteral("no EMF header"));
    if (emf.size() > kMaxMetafileBytes)
        return refuse(why, QStringLiteral("file too large"));
    const u8* file = bytesOf(emf);
    const qint64 total = emf.size();
    constexpr quint32 kEmrEof = 14;
    constexpr quint32 kEmrCreateMonoBrush = 93, kEmrCreateDibPatternBrushPt = 94;
    EmfBrushPatterns patterns(file);
    qint64 at = 0;
    qint64 index = 0;
    while (at + 8 <= total) {
        const u8* rec = file + at;
        const quint32 type = le32(rec);
        const qint64 size = le32(rec + 4);
        const auto fault = [&](const QString& what) {
            return refuse(why, QStringLiteral("record %1 (type %2) at byte %3: %4").arg(index).arg(type).arg(at).arg(what));
        };
        if (size < 8 || size % 4 != 0 || size > total - at)
            return fault(QStringLiteral("size %1 does not fit the file").arg(size));
        if (index == 0 && (type != 1 || size < kEmfHeaderSize))
            return fault(QStringLiteral("no header record"));
        if (size < emfMinimumSize(type))
            return fault(QStringLiteral("shorter than its fixed part"));
        if (index == 0) {
            const qint64 chars = le32(rec + 60);
            const qint64 offDescription = le32(rec + 64);
            // The converter reads the description whenever its offset is set, and without a
            // length up to its closing zero.
            if (offDescription != 0 || chars > 0) {
                if (offDescription < kEmfHeaderSize || offDescription + chars * 2 > size)
                    return fault(QStringLiteral("description outside the header"));
                if (chars == 0) {
                    qint64 end = offDescription;
                    while (end + 2 <= size && (rec[end] != 0 || rec[end + 1] != 0))
                        end += 2;
                    if (end + 2 > size)
                        return fault(QStringLiteral("description without its end inside the header"));
                }
            }
            if (size >= 100) {
                const qint64 cbPixelFormat = le32(rec + 88);
                const qint64 offPixelFormat = le32(rec + 92);
                if (cbPixelFormat > 0 && (offPixelFormat < 100 || offPixelFormat + cbPixelFormat > size))
                    return fault(QStringLiteral("pixel format outside the header"));
            }
        }
        // The core check of the record library: each known type's fixed part and arrays.
        if (U_emf_record_safe(reinterpret_cast<const char*>(rec)) == 0)
            return fault(QStringLiteral("fields reach past the record"));
        for (const EmfBitmapFields& f : kEmfBitmaps) {
            if (f.type != type)
                continue;
            if (size < f.minSize)
                return fault(QStringLiteral("shorter than its fixed part"));
            for (int group : f.groups) {
                QString detail;
                if (group != 0 && !emfBitmapGroupFits(rec, size, group, &detail))
                    return fault(detail);
            }
        }
        QString detail;
        if (!emfArraysFit(type, rec, size, &detail))
            return fault(detail);
        if ((type == kEmrCreateMonoBrush || type == kEmrCreateDibPatternBrushPt) && !patterns.add(at, &detail))
            return fault(detail);
        at += size;
        ++index;
        if (type == kEmrEof)
            return true;
    }
    return refuse(why, QStringLiteral("no end record"));
}

bool wmfRecordsSafe(const QByteArray& wmf, QString* why)
{
    if (kindOf(wmf) != Kind::Wmf)
        return refuse(why, QStringLiteral("no WMF header"));
    if (wmf.size() > kMaxMetafileBytes)
        return refuse(why, QStringLiteral("file too large"));
    const u8* file = bytesOf(wmf);
    const qint64 total = wmf.size();
    const qint64 headerAt = le32(file) == kPlaceableKey ? kPlaceableSize : 0;
    const qint64 maxRecordWords = le32(file + headerAt + 12);
    // The player takes a buffer of the largest record's size: no record is larger than the file.
    if (maxRecordWords < 3 || maxRecordWords * 2 > total - headerAt - kWmfHeaderSize)
        return refuse(why, QStringLiteral("largest record of %1 words does not fit the file").arg(maxRecordWords));
    constexpr quint16 kMetaEof = 0x0000;
    qint64 at = headerAt + kWmfHeaderSize;
    qint64 index = 0;
    while (at + 6 <= total) {
        const u8* rec = file + at;
        const qint64 words = le32(rec);
        const quint16 function = le16(rec + 4);
        const auto fault = [&](const QString& what) {
            return refuse(why, QStringLiteral("record %1 (function 0x%2) at byte %3: %4")
                                   .arg(index)
                                   .arg(function, 4, 16, QLatin1Char('0'))
                                   .arg(at)
                                   .arg(what));
        };
        if (words < 3 || words * 2 > total - at)
            return fault(QStringLiteral("size of %1 words does not fit the file").arg(words));
        // The player reads each record into a buffer of the header's largest record size.
        if (words > maxRecordWords)
            return fault(QStringLiteral("larger than the header's largest record"));
        // The player ends at an end record of 3 words only and plays on past one of any other
        // size, into records that this check would not have seen.
        if (function == kMetaEof)
            return words == 3 ? true : fault(QStringLiteral("end record of %1 words").arg(words));
        QString detail;
        if (!wmfRecordFits(function, words, rec + 6, words * 2 - 6, &detail))
            return fault(detail);
        at += words * 2;
        ++index;
    }
    return refuse(why, QStringLiteral("no end record"));
}

} // namespace fs::metafile
