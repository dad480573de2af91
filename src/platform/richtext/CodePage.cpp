// Decoding the 8-bit bytes of RTF texts: the code page of an \fcharset, Windows-1252 by table, and
// other code pages through Qt's decoders, kept once opened for the thread's lifetime.
#include "platform/richtext/CodePage.h"

#include <QStringDecoder>

#include <memory>
#include <unordered_map>

namespace fs::richtext {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 2: return 1252;   // symbol fonts: keep the byte values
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
