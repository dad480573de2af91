#pragma once
// Windows code pages of RTF texts: the bytes of \'hh escapes and of 8-bit text are decoded in the
// code page the text declares (\ansicpg, or the \fcharset of the current font).

#include <QByteArray>
#include <QString>

class QStringDecoder;

namespace fs::richtext {

/// The Windows code page of an RTF font character set (\fcharset), or 0 when the character set
/// names none (0 ANSI and 1 DEFAULT mean "the document's code page"; 2 SYMBOL is decoded as 1252).
int codePageOfCharset(int charset);

/// The pseudo code page of text in the "Symbol" font (as Windows numbers it): its bytes are
/// glyph positions of the font, decoded to the Unicode characters the glyphs show.
inline constexpr int kSymbolCodePage = 42;

/// The Unicode character that position byte of the Symbol font shows (0x20 to 0xFE: Greek
/// letters, mathematical signs, arrows, the bullet at 0xB7). Positions the font leaves empty and
/// control bytes are decoded as Windows-1252.
QChar symbolToUnicode(unsigned char byte);

/// One Windows-1252 byte as Unicode (the five bytes 1252 leaves undefined map to U+0081 etc., as
/// Windows maps them).
QChar cp1252ToUnicode(unsigned char byte);

/// The Windows-1252 byte of a character, or -1 where the code page has none. The five bytes 1252
/// leaves undefined are no character's byte.
int cp1252Byte(QChar c);

/// Decodes bytes in Windows code pages. Windows-1252 is built in; the others go through Qt's
/// converters (ICU). An unknown code page is decoded as Windows-1252.
class CodePageDecoder {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    /// Appends the bytes decoded in codePage to out.
    void decode(int codePage, const QByteArray& bytes, QString& out);

private:
    static QStringDecoder* decoderFor(int codePage);
};

} // namespace fs::richtext
