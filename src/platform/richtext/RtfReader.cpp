// The RTF parser: splits the text into groups, control words and text, keeps the group state
// (character and paragraph properties, destination, \uc) on a stack and hands text, paragraph,
// table and picture events to the document builder. What each control word means is in
// RtfControlWords.cpp.

#include "platform/richtext/RtfReader.h"

#include "platform/richtext/RtfParser.h"

#include "platform/core/PngChunks.h"
#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace fs::richtext {

namespace detail {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// A character the text cannot show: a control character (C0, DEL, C1) other than the tab, or a
/// non-character (U+FDD0..U+FDEF and the last two code points of every plane, U+FFFF among them).
/// Line breaks are U+2028 by the time text gets here.
bool unshowable(char32_t c)
{
    if (c < 0x20)
        return c != '\t';
    if (c < 0x7F)
        return false;
    return c <= 0x9F || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

/// Takes the characters the text cannot show out of text (escapes such as \'01 or \u65535 make
/// them): the letters around them stay.
void dropUnshowable(QString& text)
{
    qsizetype to = 0;
    const qsizetype n = text.size();
    QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
            if (!unshowable(QChar::surrogateToUcs4(u, d[i + 1].unicode()))) {
                d[to++] = d[i];
                d[to++] = d[i + 1];
            }
            ++i;
        } else if (!unshowable(u)) {
            d[to++] = d[i];
        }
    }
    if (to != n)
        text.truncate(to);
}

} // namespace

int Parser::codePage() const
{
    const int font = stack_.back().ch.font >= 0 ? stack_.back().ch.font : builder_.defaultFont;
    const auto it = fontCodePages_.constFind(font);
    return it != fontCodePages_.constEnd() ? *it : ansiCodePage_;
}

void Parser::addFont(int number, const QString& name)
{
    if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
        // Text in the Symbol font is read as the Unicode characters its glyphs show; those
        // print in the text's own font, so the run keeps no font name.
        fontCodePages_.insert(number, kSymbolCodePage);
        builder_.fonts.insert(number, QString());
        symbolFont_ = true;
        return;
    }
    builder_.fonts.insert(number, name);
}

void Parser::flushBytes()
{
    if (bytes_.isEmpty())
        return;
    if (bytesLiteral_ && literalUtf8_)
        text_ += QString::fromUtf8(bytes_);
    else
        decoder_.decode(bytesCodePage_, bytes_, text_);
    bytes_.clear();
}

void Parser::flushText()
{
    flushBytes();
    dropUnshowable(text_);
    if (!text_.isEmpty() && !stack_.empty()) {
        builder_.text(text_, st().ch, st().para);
        text_.clear();
    }
}

void Parser::appendText(QStringView s)
{
    flushBytes();
    text_ += s;
}

void Parser::hexByte(unsigned char b)
{
    switch (st().dest) {
    case Dest::Skip:
    case Dest::ColourTable:
        return;
    case Dest::Picture:
        return; // \'hh has no place in picture data
    case Dest::FontTable:
        fontName_ += cp1252ToUnicode(b);
        return;
    case Dest::Text:
        break;
    }
    if (consumeFallback())
        return;
    const int cp = codePage();
    if (!bytes_.isEmpty() && (bytesLiteral_ || bytesCodePage_ != cp))
        flushBytes();
    bytesLiteral_ = false;
    bytesCodePage_ = cp;
    bytes_ += char(b);
}

void Parser::textByte(unsigned char c)
{
    if (c == '\r' || c == '\n')
        return;
    switch (st().dest) {
    case Dest::Skip:
        return;
    case Dest::Picture: {
        const int v = hexValue(char(c));
        if (v < 0)
            return;
        if (pict_.highNibble < 0) {
            pict_.highNibble = v;
        } else {
            pict_.data += char(pict_.highNibble << 4 | v);
            pict_.highNibble = -1;
        }
        return;
    }
    case Dest::ColourTable:
        if (c == ';') {
            builder_.colours.append(colourSet_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colourSet_ = false;
        }
        return;
    case Dest::FontTable:
        if (c == ';') {
            if (tableFont_ >= 0)
                addFont(tableFont_, fontName_.trimmed());
            fontName_.clear();
        } else {
            fontName_ += cp1252ToUnicode(c);
        }
        return;
    case Dest::Text:
        break;
    }
    if (consumeFallback())
        return;
    if (c < 0x80) {
        if (c == '\t') {
            appendText(u"\t");
        } else if (c >= 0x20 && symbolFont_ && codePage() == kSymbolCodePage) {
            const QChar ch = symbolToUnicode(c); // "a" in the Symbol font is an alpha
            appendText(QStringView(&ch, 1));
        } else if (c >= 0x20) {
            flushBytes();
            text_ += QChar(char16_t(c));
        }
        return;
    }
    const int cp = codePage();
    if (!bytes_.isEmpty() && (!bytesLiteral_ || bytesCodePage_ != cp))
        flushBytes();
    bytesLiteral_ = true;
    bytesCodePage_ = cp;
    bytes_ += char(c);
}

void Parser::finishPicture()
{
    Picture p = std::move(pict_);
    pict_ = Picture();
    if (p.kind == Picture::Emf || p.kind == Picture::Wmf) {
        finishMetafile(p);
        return;
    }
    if (p.kind != Picture::Png && p.kind != Picture::Jpeg) {
        ++info_->picturesSkipped;
        return;
    }
    // The encoded bytes become the document's resource: Qt decodes them when the picture is
    // shown, and a DOCX keeps them as they are. The header is checked here, so that data that is
    // no picture is skipped.
    // A PNG must hold every chunk it names before its header is read: libpng takes the memory a
    // chunk's length names before it reads the chunk.
    if (p.kind == Picture::Png && !fs::pngChunksInside(p.data)) {
        ++info_->picturesSkipped;
        return;
    }
    QBuffer buffer(&p.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, p.kind == Picture::Png ? "png" : "jpeg");
    const QSize pixels = reader.canRead() ? reader.size() : QSize();
    if (!pixels.isValid() || pixels.isEmpty()) {
        ++info_->picturesSkipped;
        return;
    }
    // Display size: the goal size in twips, else the picture's own pixels, scaled in per cent.
    double w = p.goalW > 0 ? p.goalW / 15.0 : (p.picW > 0 ? p.picW : pixels.width());
    double h = p.goalH > 0 ? p.goalH / 15.0 : (p.picH > 0 ? p.picH : pixels.height());
    w *= std::clamp(p.scaleX, 1, 1000) / 100.0;
    h *= std::clamp(p.scaleY, 1, 1000) / 100.0;
    builder_.picture(p.data, w, h, st().ch, st().para);
    ++info_->pictures;
}

void Parser::finishMetafile(const Picture& p)
{
    // The metafile is drawn (in a child process with limits) and the drawing kept as PNG, which
    // is what the document shows and a DOCX takes; the metafile itself stays with the picture.
    const fs::metafile::Kind expected = p.kind == Picture::Emf ? fs::metafile::Kind::Emf : fs::metafile::Kind::Wmf;
    // A WMF that sets no window of its own is framed by \picw and \pich (0.01 mm).
    const QSizeF extent = p.kind == Picture::Wmf ? QSizeF(p.picW, p.picH) : QSizeF();
    const QImage drawn =
        fs::metafile::kindOf(p.data) == expected ? fs::metafile::renderMetafile(p.data, {}, extent) : QImage();
    QByteArray png;
    if (!drawn.isNull()) {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        drawn.save(&out, "PNG");
    }
    if (png.isEmpty()) {
        ++info_->picturesSkipped;
        return;
    }
    // Display size: the goal size in twips, else the metafile's extent in 0.01 mm, else the
    // drawing's own pixels (96 dpi), scaled in per cent.
    constexpr double kPixelsPerHundredthMm = 96.0 / 2540.0;
    double w = p.goalW > 0 ? p.goalW / 15.0 : (p.picW > 0 ? p.picW * kPixelsPerHundredthMm : drawn.width());
    double h = p.goalH > 0 ? p.goalH / 15.0 : (p.picH > 0 ? p.picH * kPixelsPerHundredthMm : drawn.height());
    w *= std::clamp(p.scaleX, 1, 1000) / 100.0;
    h *= std::clamp(p.scaleY, 1, 1000) / 100.0;
    builder_.picture(png, w, h, st().ch, st().para, p.data, p.kind == Picture::Emf ? "emf" : "wmf");
    ++info_->pictures;
}

void Parser::groupClosed(const GroupState& closed)
{
    if (closed.dest == Dest::FontTable && st().dest != Dest::FontTable) {
        tableFont_ = -1;
        fontName_.clear();
    } else if (closed.dest == Dest::FontTable && !fontName_.trimmed().isEmpty() && tableFont_ >= 0) {
        // A font entry in its own group without the closing ";".
        addFont(tableFont_, fontName_.trimmed());
        fontName_.clear();
    }
    if (closed.dest == Dest::Picture && st().dest != Dest::Picture)
        finishPicture();
}

bool Parser::run(QString* error, RtfReadInfo& info)
{
    info_ = &info;
    const qsizetype n = in_.size();
    const char* d = in_.constData();
    stack_.reserve(32);
    bool started = false;
    while (pos_ < n) {
        const char c = d[pos_];
        if (c == '{') {
            ++pos_;
            flushText();
            skipFallback_ = 0;
            if (!started) {
                started = true;
                stack_.push_back(GroupState());
                continue;
            }
            if (int(stack_.size()) >= kMaxRtfGroupDepth) {
                if (error)
                    *error = QStringLiteral("RTF groups nested deeper than %1 levels (byte %2)")
                                 .arg(kMaxRtfGroupDepth)
                                 .arg(pos_ - 1);
                return false;
            }
            stack_.push_back(stack_.back());
            star_ = false;
        } else if (c == '}') {
            ++pos_;
            flushText();
            skipFallback_ = 0;
            star_ = false;
            const GroupState closed = stack_.back();
            if (stack_.size() == 1) {
                builder_.finish(closed.para, closed.ch);
                return true; // the outer group ends the text
            }
            stack_.pop_back();
            groupClosed(closed);
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= n)
                break;
            const char c2 = d[pos_];
            if (isLetter(c2)) {
                const qsizetype start = pos_;
                while (pos_ < n && isLetter(d[pos_]))
                    ++pos_;
                const std::string_view word(d + start, std::size_t(pos_ - start));
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                if (pos_ < n && d[pos_] == '-' && pos_ + 1 < n && isDigit(d[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                while (pos_ < n && isDigit(d[pos_])) {
                    hasParam = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (d[pos_] - '0');
                    ++pos_;
                }
                if (pos_ < n && d[pos_] == ' ')
                    ++pos_;
                value = std::clamp<long long>(negative ? -value : value, -kMaxRtfNumber, kMaxRtfNumber);
                if (word.size() <= 32)
                    controlWord(word, hasParam, int(value));
                else
                    controlWord(std::string_view("?"), false, 0);
            } else if (c2 == '\'') {
                const int hi = pos_ + 1 < n ? hexValue(d[pos_ + 1]) : -1;
                const int lo = pos_ + 2 < n ? hexValue(d[pos_ + 2]) : -1;
                if (hi >= 0 && lo >= 0) {
                    pos_ += 3;
                    hexByte(static_cast<unsigned char>(hi << 4 | lo));
                } else {
                    ++pos_; // a broken escape: drop it
                }
            } else {
                ++pos_;
                controlSymbol(c2);
            }
        } else {
            ++pos_;
            textByte(static_cast<unsigned char>(c));
        }
    }
    // The text ended inside a group: keep what was read.
    flushText();
    builder_.finish(stack_.back().para, stack_.back().ch);
    return true;
}

} // namespace detail

namespace {

using detail::Parser;

bool readImpl(const QByteArray& rtf, QTextDocument& document, QString* error, RtfReadInfo* info,
    bool literalUtf8)
{
    RtfReadInfo local;
    RtfReadInfo& result = info ? *info : local;
    result = RtfReadInfo();
    document.clear();
    if (rtf.size() > kMaxRtfBytes) {
        if (error)
            *error = QStringLiteral("RTF text of %1 bytes is longer than the limit of %2 bytes")
                         .arg(rtf.size())
                         .arg(kMaxRtfBytes);
        return false;
    }
    const QByteArray trimmed = rtf.trimmed();
    if (trimmed.isEmpty()) {
        if (error)
            error->clear();
        return true;
    }
    if (!trimmed.startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("not an RTF text (it does not begin with \"{\\rtf\")");
        return false;
    }
    document.setUndoRedoEnabled(false);
    Parser parser(trimmed, document, literalUtf8);
    QString message;
    const bool ok = parser.run(&message, result);
    document.setUndoRedoEnabled(true);
    if (!ok) {
        document.clear();
        result = RtfReadInfo();
    }
    if (error)
        *error = message;
    return ok;
}

} // namespace

bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error, RtfReadInfo* info)
{
    return readImpl(rtf, document, error, info, false);
}

bool readRtf(const QString& rtf, QTextDocument& document, QString* error, RtfReadInfo* info)
{
    return readImpl(rtf.toUtf8(), document, error, info, true);
}

} // namespace fs::richtext
