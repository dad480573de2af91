// The RTF parser: splits the text into groups, control words and text, keeps the group state
// (character and paragraph properties, destination, \uc) on a stack and hands text, paragraph,
// table and picture events to the document builder.

#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CodePage.h"
#include "platform/richtext/RtfBuilder.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fs::richtext {

namespace {

using detail::RtfCharProps;
using detail::RtfParaProps;

enum class Dest { Text, FontTable, ColourTable, Picture, Skip };

enum class Kw {
    // document
    Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin, Star,
    // destinations
    FontTable, ColourTable, Pict, SkipDest, ShpPict, Field, FldRslt, ListText,
    // font and colour tables
    F, FCharset, Red, Green, Blue,
    // characters
    Plain, B, I, Ul, UlNone, Strike, Super, Sub, NoSuperSub, Fs, Cf, Cb,
    // paragraphs
    Pard, Par, Line, Tab, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tqr, Tqc, Tqdec, InTbl, Itap,
    // tables
    Trowd, Cellx, Cell, Row, NestCell, NestRow,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    // special characters
    Char,
};

struct KwInfo {
    Kw kw;
    char16_t ch = 0; ///< for Kw::Char
};

const std::unordered_map<std::string_view, KwInfo>& keywords()
{
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t{
            {"rtf", {Kw::Rtf}}, {"ansi", {Kw::Ansi}}, {"mac", {Kw::Mac}}, {"pc", {Kw::Pc}}, {"pca", {Kw::Pca}},
            {"ansicpg", {Kw::AnsiCpg}}, {"deff", {Kw::Deff}}, {"uc", {Kw::Uc}}, {"u", {Kw::U}},
            {"bin", {Kw::Bin}},
            {"fonttbl", {Kw::FontTable}}, {"colortbl", {Kw::ColourTable}}, {"pict", {Kw::Pict}},
            {"shppict", {Kw::ShpPict}}, {"field", {Kw::Field}}, {"fldrslt", {Kw::FldRslt}},
            {"listtext", {Kw::ListText}}, {"pntext", {Kw::ListText}},
            {"f", {Kw::F}}, {"fcharset", {Kw::FCharset}}, {"red", {Kw::Red}}, {"green", {Kw::Green}},
            {"blue", {Kw::Blue}},
            {"plain", {Kw::Plain}}, {"b", {Kw::B}}, {"i", {Kw::I}}, {"ul", {Kw::Ul}}, {"ulnone", {Kw::UlNone}},
            {"uld", {Kw::Ul}}, {"uldb", {Kw::Ul}}, {"ulw", {Kw::Ul}}, {"uldash", {Kw::Ul}},
            {"ulth", {Kw::Ul}}, {"ulwave", {Kw::Ul}}, {"uldashd", {Kw::Ul}}, {"uldashdd", {Kw::Ul}},
            {"strike", {Kw::Strike}}, {"super", {Kw::Super}}, {"sub", {Kw::Sub}},
            {"nosupersub", {Kw::NoSuperSub}}, {"fs", {Kw::Fs}}, {"cf", {Kw::Cf}}, {"cb", {Kw::Cb}},
            {"highlight", {Kw::Cb}}, {"chcbpat", {Kw::Cb}},
            {"pard", {Kw::Pard}}, {"par", {Kw::Par}}, {"sect", {Kw::Par}}, {"page", {Kw::Par}},
            {"line", {Kw::Line}}, {"tab", {Kw::Tab}},
            {"ql", {Kw::Ql}}, {"qc", {Kw::Qc}}, {"qr", {Kw::Qr}}, {"qj", {Kw::Qj}}, {"li", {Kw::Li}},
            {"lin", {Kw::Li}}, {"ri", {Kw::Ri}}, {"rin", {Kw::Ri}}, {"fi", {Kw::Fi}}, {"sb", {Kw::Sb}},
            {"sa", {Kw::Sa}}, {"sl", {Kw::Sl}}, {"slmult", {Kw::SlMult}}, {"tx", {Kw::Tx}}, {"tb", {Kw::Tx}},
            {"tqr", {Kw::Tqr}}, {"tqc", {Kw::Tqc}}, {"tqdec", {Kw::Tqdec}}, {"intbl", {Kw::InTbl}},
            {"itap", {Kw::Itap}},
            {"trowd", {Kw::Trowd}}, {"cellx", {Kw::Cellx}}, {"cell", {Kw::Cell}}, {"row", {Kw::Row}},
            {"nestcell", {Kw::NestCell}}, {"nestrow", {Kw::NestRow}},
            {"pngblip", {Kw::PngBlip}}, {"jpegblip", {Kw::JpegBlip}}, {"emfblip", {Kw::OtherBlip}},
            {"wmetafile", {Kw::OtherBlip}}, {"macpict", {Kw::OtherBlip}}, {"dibitmap", {Kw::OtherBlip}},
            {"wbitmap", {Kw::OtherBlip}}, {"pmmetafile", {Kw::OtherBlip}},
            {"picw", {Kw::PicW}}, {"pich", {Kw::PicH}}, {"picwgoal", {Kw::PicWGoal}},
            {"pichgoal", {Kw::PicHGoal}}, {"picscalex", {Kw::PicScaleX}}, {"picscaley", {Kw::PicScaleY}},
            {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}}, {"bullet", {Kw::Char, 0x2022}},
            {"lquote", {Kw::Char, 0x2018}}, {"rquote", {Kw::Char, 0x2019}},
            {"ldblquote", {Kw::Char, 0x201C}}, {"rdblquote", {Kw::Char, 0x201D}},
            {"emspace", {Kw::Char, 0x2003}}, {"enspace", {Kw::Char, 0x2002}},
            {"qmspace", {Kw::Char, 0x2005}},
        };
        // Destinations whose content is not part of the text.
        for (const char* d : {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer",
                 "footerl", "footerr", "footerf", "footnote", "annotation", "pn", "fldinst", "objdata",
                 "nonshppict", "xe", "tc", "txe", "rxe", "template", "listtable", "listoverridetable",
                 "revtbl", "rsidtbl", "filetbl", "themedata", "colorschememapping", "latentstyles",
                 "datastore", "generator", "userprops", "docvar", "xmlnstbl", "mmathPr", "pgdsctbl",
                 "bkmkstart", "bkmkend", "fontemb", "fontfile", "falt", "panose", "leveltext",
                 "levelnumbers", "pnseclvl", "pntxta", "pntxtb", "shpinst", "shptxt", "do"})
            t.emplace(d, KwInfo{Kw::SkipDest});
        return t;
    }();
    return table;
}

struct GroupState {
    RtfCharProps ch;
    RtfParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Picture {
    enum Kind { Unknown, Png, Jpeg, Other } kind = Unknown;
    QByteArray data;
    int highNibble = -1;
    int picW = 0, picH = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
};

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

class Parser {
public:
    Parser(const QByteArray& rtf, QTextDocument& doc, bool literalUtf8)
        : in_(rtf)
        , builder_(doc)
        , literalUtf8_(literalUtf8)
    {
    }

    bool run(QString* error, RtfReadInfo& info);

private:
    GroupState& st() { return stack_.back(); }
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(unsigned char c);
    void hexByte(unsigned char b);
    void appendText(QStringView s);
    void flushBytes();
    void flushText();
    void groupClosed(const GroupState& closed);
    void finishPicture();
    int codePage() const;
    bool consumeFallback();

    const QByteArray& in_;
    qsizetype pos_ = 0;
    detail::RtfBuilder builder_;
    bool literalUtf8_;
    std::vector<GroupState> stack_;
    int ansiCodePage_ = 1252;
    QHash<int, int> fontCodePages_;
    CodePageDecoder decoder_;
    QByteArray bytes_;  ///< 8-bit text waiting for decoding
    bool bytesLiteral_ = false;
    int bytesCodePage_ = 1252;
    QString text_;      ///< decoded text waiting for the builder
    int skipFallback_ = 0;
    bool star_ = false;
    // Font and colour tables
    int tableFont_ = -1;
    QString fontName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;
    Picture pict_;
    RtfReadInfo* info_ = nullptr;
};

int Parser::codePage() const
{
    const int font = stack_.back().ch.font >= 0 ? stack_.back().ch.font : builder_.defaultFont;
    const auto it = fontCodePages_.constFind(font);
    return it != fontCodePages_.constEnd() ? *it : ansiCodePage_;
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

bool Parser::consumeFallback()
{
    if (skipFallback_ > 0) {
        --skipFallback_;
        return true;
    }
    return false;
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
                builder_.fonts.insert(tableFont_, fontName_.trimmed());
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

void Parser::controlSymbol(char c)
{
    const Dest dest = st().dest;
    if (c == '*') {
        star_ = true;
        return;
    }
    if (dest != Dest::Text && dest != Dest::FontTable) {
        return;
    }
    if (c == '\\' || c == '{' || c == '}') {
        textByte(static_cast<unsigned char>(c));
        return;
    }
    if (dest != Dest::Text)
        return;
    if (consumeFallback())
        return;
    switch (c) {
    case '~': appendText(u"\u00A0"); break;
    case '_': appendText(u"\u2011"); break;
    case '\r':
    case '\n':
        flushText();
        builder_.paragraphEnd(st().para, st().ch);
        break;
    default: break; // \- optional hyphen, \| \: and others: nothing to show
    }
}

void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    const bool starred = star_;
    star_ = false;
    const auto& table = keywords();
    const auto found = table.find(word);
    GroupState& s = st();
    if (found == table.end()) {
        if (starred)
            s.dest = Dest::Skip; // an optional destination we do not know
        else if (s.dest == Dest::Text)
            consumeFallback();
        return;
    }
    const Kw kw = found->second.kw;
    if (s.dest == Dest::Skip && kw != Kw::Bin)
        return;
    const int p = hasParam ? param : 1;
    const bool on = !hasParam || param != 0;

    // Destinations and table-specific words first.
    switch (kw) {
    case Kw::SkipDest: flushText(); s.dest = Dest::Skip; return;
    case Kw::FontTable: flushText(); s.dest = Dest::FontTable; return;
    case Kw::ColourTable:
        flushText();
        s.dest = Dest::ColourTable;
        builder_.colours.clear();
        return;
    case Kw::Pict:
        flushText();
        s.dest = Dest::Picture;
        pict_ = Picture();
        return;
    case Kw::ShpPict:
    case Kw::Field:
    case Kw::FldRslt:
    case Kw::ListText:
        return; // their content is read as text
    case Kw::Bin: {
        flushText();
        const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, in_.size() - pos_);
        if (s.dest == Dest::Picture)
            pict_.data += in_.mid(pos_, n);
        pos_ += n;
        return;
    }
    default: break;
    }
    if (starred && s.dest == Dest::Text) {
        // \* before a word that is no destination we read: skip the group as unknown.
        s.dest = Dest::Skip;
        return;
    }

    if (s.dest == Dest::FontTable) {
        if (kw == Kw::F) {
            tableFont_ = p;
            fontName_.clear();
        } else if (kw == Kw::FCharset) {
            if (const int cp = codePageOfCharset(p); cp != 0 && tableFont_ >= 0)
                fontCodePages_.insert(tableFont_, cp);
        }
        return;
    }
    if (s.dest == Dest::ColourTable) {
        const int v = std::clamp(p, 0, 255);
        if (kw == Kw::Red) { red_ = v; colourSet_ = true; }
        if (kw == Kw::Green) { green_ = v; colourSet_ = true; }
        if (kw == Kw::Blue) { blue_ = v; colourSet_ = true; }
        return;
    }
    if (s.dest == Dest::Picture) {
        switch (kw) {
        case Kw::PngBlip: pict_.kind = Picture::Png; break;
        case Kw::JpegBlip: pict_.kind = Picture::Jpeg; break;
        case Kw::OtherBlip: pict_.kind = Picture::Other; break;
        case Kw::PicW: pict_.picW = p; break;
        case Kw::PicH: pict_.picH = p; break;
        case Kw::PicWGoal: pict_.goalW = p; break;
        case Kw::PicHGoal: pict_.goalH = p; break;
        case Kw::PicScaleX: pict_.scaleX = p; break;
        case Kw::PicScaleY: pict_.scaleY = p; break;
        default: break;
        }
        return;
    }

    // Text destination.
    switch (kw) {
    case Kw::Ansi: ansiCodePage_ = 1252; return;
    case Kw::Mac: ansiCodePage_ = 10000; return;
    case Kw::Pc: ansiCodePage_ = 437; return;
    case Kw::Pca: ansiCodePage_ = 850; return;
    case Kw::AnsiCpg: ansiCodePage_ = p > 0 ? p : 1252; return;
    case Kw::Deff: builder_.defaultFont = p; return;
    case Kw::Uc: s.uc = std::clamp(p, 0, 16); return;
    case Kw::U: {
        if (consumeFallback())
            return;
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned>(p) & 0xFFFF);
        const QChar ch(unit);
        appendText(QStringView(&ch, 1));
        skipFallback_ = s.uc;
        return;
    }
    case Kw::Char: {
        if (consumeFallback())
            return;
        const QChar ch(found->second.ch);
        appendText(QStringView(&ch, 1));
        return;
    }
    default: break;
    }
    if (consumeFallback())
        return;

    // Properties change the runs: text read so far belongs to the old ones.
    flushText();
    RtfCharProps& ch = s.ch;
    RtfParaProps& para = s.para;
    switch (kw) {
    case Kw::Plain: {
        ch = RtfCharProps();
        break;
    }
    case Kw::B: ch.bold = on; break;
    case Kw::I: ch.italic = on; break;
    case Kw::Ul: ch.underline = on; break;
    case Kw::UlNone: ch.underline = false; break;
    case Kw::Strike: ch.strike = on; break;
    case Kw::Super: ch.vertical = 1; break;
    case Kw::Sub: ch.vertical = -1; break;
    case Kw::NoSuperSub: ch.vertical = 0; break;
    case Kw::F: ch.font = std::max(p, 0); break;
    case Kw::Fs: ch.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, 3276) : 24; break;
    case Kw::Cf: ch.foreground = std::max(p, 0); break;
    case Kw::Cb: ch.background = std::max(p, 0); break;
    case Kw::Pard: para = RtfParaProps(); break;
    case Kw::Par: builder_.paragraphEnd(para, ch); break;
    case Kw::Line: appendText(u"\u2028"); break;
    case Kw::Tab: appendText(u"\t"); break;
    case Kw::NestCell: appendText(u"\t"); break;
    case Kw::NestRow: appendText(u"\u2028"); break;
    case Kw::Ql: para.alignment = Qt::AlignLeft; break;
    case Kw::Qc: para.alignment = Qt::AlignHCenter; break;
    case Kw::Qr: para.alignment = Qt::AlignRight; break;
    case Kw::Qj: para.alignment = Qt::AlignJustify; break;
    case Kw::Li: para.leftIndent = hasParam ? param : 0; break;
    case Kw::Ri: para.rightIndent = hasParam ? param : 0; break;
    case Kw::Fi: para.firstIndent = hasParam ? param : 0; break;
    case Kw::Sb: para.spaceBefore = hasParam ? param : 0; break;
    case Kw::Sa: para.spaceAfter = hasParam ? param : 0; break;
    case Kw::Sl: para.lineSpacing = hasParam ? param : 0; break;
    case Kw::SlMult: para.lineMultiple = on; break;
    case Kw::Tqr: para.nextTabType = QTextOption::RightTab; break;
    case Kw::Tqc: para.nextTabType = QTextOption::CenterTab; break;
    case Kw::Tqdec: para.nextTabType = QTextOption::DelimiterTab; break;
    case Kw::Tx:
        if (para.tabs.size() < kMaxRtfTabStops && hasParam && param >= 0) {
            QTextOption::Tab tab(param / 15.0, para.nextTabType,
                para.nextTabType == QTextOption::DelimiterTab ? QLatin1Char(',') : QChar());
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::InTbl: para.inTable = true; break;
    case Kw::Itap: para.inTable = p > 0; break;
    case Kw::Trowd: builder_.rowDefinitionStart(); break;
    case Kw::Cellx: builder_.cellBoundary(p); break;
    case Kw::Cell: builder_.cellEnd(para, ch); break;
    case Kw::Row: builder_.rowEnd(para, ch); break;
    default: break;
    }
}

void Parser::finishPicture()
{
    const Picture p = std::move(pict_);
    pict_ = Picture();
    if (p.kind != Picture::Png && p.kind != Picture::Jpeg) {
        ++info_->picturesSkipped;
        return;
    }
    // The encoded bytes become the document's resource: Qt decodes them when the picture is
    // shown, and a DOCX keeps them as they are. The header is checked here, so that data that is
    // no picture is skipped.
    QBuffer buffer(const_cast<QByteArray*>(&p.data));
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

void Parser::groupClosed(const GroupState& closed)
{
    if (closed.dest == Dest::FontTable && st().dest != Dest::FontTable) {
        tableFont_ = -1;
        fontName_.clear();
    } else if (closed.dest == Dest::FontTable && !fontName_.trimmed().isEmpty() && tableFont_ >= 0) {
        // A font entry in its own group without the closing ";".
        builder_.fonts.insert(tableFont_, fontName_.trimmed());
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
                value = std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL);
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
