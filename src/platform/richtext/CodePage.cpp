// Decoding the 8-bit bytes of RTF texts: the code page of an \fcharset, Windows-1252 by table, and
// other code pages through Qt's decoders, kept once opened for the thread's lifetime.
#include "platform/richtext/CodePage.h"

#include <QStringDecoder>

#include <iterator>
#include <memory>
#include <unordered_map>

namespace fs::richtext {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Symbol font's positions 0x20..0x7E and 0xA0..0xFE as Unicode (0 where the font has no
// glyph). Greek capitals and small letters take the Greek block, the signs the mathematical one.
constexpr char16_t kSymbolLow[] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, // 20..2B
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 2C..37
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, // 38..43
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 44..4F
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, // 50..5B
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 5C..67
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, // 68..73
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,         // 74..7E
};
constexpr char16_t kSymbolHigh[] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, // A0..AB
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // AC..B7
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, // B8..C3
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, // C4..CF
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, // D0..DB
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // DC..E7
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320, // E8..F3
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,         // F4..FE
};
static_assert(std::size(kSymbolLow) == 0x7F - 0x20 && std::size(kSymbolHigh) == 0xFF - 0xA0);

} // namespace

QChar symbolToUnicode(unsigned char byte)
{
    char16_t u = 0;
    if (byte >= 0x20 && byte <= 0x7E)
        u = kSymbolLow[byte - 0x20];
    else if (byte >= 0xA0 && byte <= 0xFE)
        u = kSymbolHigh[byte - 0xA0];
    return u != 0 ? QChar(u) : cp1252ToUnicode(byte);
}

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 2: return 1252;   // symbol fonts: keep the byte values (the "Symbol" font itself is mapped by name)
    case 77: return 10000; // Mac Roman
    case 128: return 932;  // Shift JIS
    case 129: return 949;  // Hangul
    case 134: return 936;  // GB 2312
    case 136: return 950;  // Big5
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 163: return 1258; // Vietnamese
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 204: return 1251; // Cyrillic
    case 222: return 874;  // Thai
    case 238: return 1250; // Central European
    case 254: return 437;  // PC 437
    case 255: return 850;  // OEM
    default: return 0;
    }
}

QChar cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    if (u < 0xA0)
        return -1; // the C1 controls, among them the five that Windows passes through undefined bytes
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return 0x80 + i;
    return -1;
}

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

QStringDecoder* CodePageDecoder::decoderFor(int codePage)
{
    // Opening a converter costs far more than a short text: keep them for the thread's lifetime.
    thread_local std::unordered_map<int, std::unique_ptr<QStringDecoder>> decoders_;
    auto it = decoders_.find(codePage);
    if (it != decoders_.end())
        return it->second.get();
    QByteArray name;
    if (codePage == 10000)
        name = "macintosh";
    else if (codePage == 437 || codePage == 850 || codePage == 874)
        name = "IBM" + QByteArray::number(codePage);
    else
        name = "windows-" + QByteArray::number(codePage);
    auto decoder = std::make_unique<QStringDecoder>(name.constData());
    if (!decoder->isValid() && codePage == 874)
        decoder = std::make_unique<QStringDecoder>("windows-874");
    if (!decoder->isValid())
        decoder.reset();
    QStringDecoder* result = decoder.get();
    decoders_.emplace(codePage, std::move(decoder));
    return result;
}

void CodePageDecoder::decode(int codePage, const QByteArray& bytes, QString& out)
{
    if (codePage == kSymbolCodePage) {
        for (const char c : bytes)
            out += symbolToUnicode(static_cast<unsigned char>(c));
        return;
    }
    if (codePage != 1252) {
        if (QStringDecoder* d = decoderFor(codePage)) {
            out += d->decode(bytes);
            // A lead byte without its trail byte ends here: start the next text afresh.
            d->resetState();
            return;
        }
    }
    for (const char c : bytes)
        out += cp1252ToUnicode(static_cast<unsigned char>(c));
}

} // namespace fs::richtext
