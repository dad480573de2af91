// The meaning of the RTF control words and symbols: the words the reader knows, the destinations
// it skips, and what each word does to the group state, the tables and the document builder.

#include "platform/richtext/RtfParser.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace fs::richtext::detail {

namespace {

// Each value is an action, not a single word: several spellings map to the same one (every
// underline variant to Ul; "sect" and "page" to Par; "lin" to Li), so each switch in controlWord
// handles an action once.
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
    Trowd, Cellx, Cell, Row, NestCell, NestRow, ClMgf, ClMrg, ClVmgf, ClVmrg,
    // borders: of a cell or a row (the side in KwInfo::ch), of a paragraph; their line
    CellBorder, RowBorder, ParaBorder, BorderStyle, BorderWidth, BorderColour,
    // pictures
    PngBlip, JpegBlip, EmfBlip, WmfBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    // special characters
    Char,
};

// Pairs an action with a small operand in ch. For Kw::Char it is the character inserted. For
// border words it is the RtfSide, or the RtfBorder::Style, that controlWord casts back. Words
// without an operand leave it 0.
struct KwInfo {
    Kw kw;
    char16_t ch = 0; ///< for Kw::Char; the side of a border; the style of a border line
};

// Builds the word table once, on the first call, as a function-local static filled by a lambda;
// later calls reuse the same map. Keys are views of string literals, which live for the whole
// program, so no key dangles.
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
            {"clmgf", {Kw::ClMgf}}, {"clmrg", {Kw::ClMrg}}, {"clvmgf", {Kw::ClVmgf}}, {"clvmrg", {Kw::ClVmrg}},
            {"clbrdrt", {Kw::CellBorder, SideTop}}, {"clbrdrl", {Kw::CellBorder, SideLeft}},
            {"clbrdrb", {Kw::CellBorder, SideBottom}}, {"clbrdrr", {Kw::CellBorder, SideRight}},
            {"trbrdrt", {Kw::RowBorder, SideTop}}, {"trbrdrl", {Kw::RowBorder, SideLeft}},
            {"trbrdrb", {Kw::RowBorder, SideBottom}}, {"trbrdrr", {Kw::RowBorder, SideRight}},
            {"trbrdrh", {Kw::RowBorder, SideInsideH}}, {"trbrdrv", {Kw::RowBorder, SideInsideV}},
            {"brdrt", {Kw::ParaBorder}}, {"brdrb", {Kw::ParaBorder}}, {"brdrl", {Kw::ParaBorder}},
            {"brdrr", {Kw::ParaBorder}}, {"brdrbtw", {Kw::ParaBorder}}, {"brdrbar", {Kw::ParaBorder}},
            {"box", {Kw::ParaBorder}},
            {"brdrw", {Kw::BorderWidth}}, {"brdrcf", {Kw::BorderColour}},
            {"brdrs", {Kw::BorderStyle, RtfBorder::Single}}, {"brdrsh", {Kw::BorderStyle, RtfBorder::Single}},
            {"brdrth", {Kw::BorderStyle, RtfBorder::Thick}}, {"brdrdb", {Kw::BorderStyle, RtfBorder::Double}},
            {"brdrdot", {Kw::BorderStyle, RtfBorder::Dotted}}, {"brdrdash", {Kw::BorderStyle, RtfBorder::Dashed}},
            {"brdrdashsm", {Kw::BorderStyle, RtfBorder::Dashed}}, {"brdrdashd", {Kw::BorderStyle, RtfBorder::Dashed}},
            {"brdrdashdd", {Kw::BorderStyle, RtfBorder::Dashed}},
            {"brdrdashdotstr", {Kw::BorderStyle, RtfBorder::Dashed}},
            {"brdrhair", {Kw::BorderStyle, RtfBorder::Hairline}},
            {"brdrnone", {Kw::BorderStyle, RtfBorder::None}}, {"brdrnil", {Kw::BorderStyle, RtfBorder::None}},
            {"brdrtbl", {Kw::BorderStyle, RtfBorder::None}},
            {"pngblip", {Kw::PngBlip}}, {"jpegblip", {Kw::JpegBlip}}, {"emfblip", {Kw::EmfBlip}},
            {"wmetafile", {Kw::WmfBlip}}, {"macpict", {Kw::OtherBlip}}, {"dibitmap", {Kw::OtherBlip}},
            {"wbitmap", {Kw::OtherBlip}}, {"pmmetafile", {Kw::OtherBlip}},
            {"picw", {Kw::PicW}}, {"pich", {Kw::PicH}}, {"picwgoal", {Kw::PicWGoal}},
            {"pichgoal", {Kw::PicHGoal}}, {"picscalex", {Kw::PicScaleX}}, {"picscaley", {Kw::PicScaleY}},
            {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}}, {"bullet", {Kw::Char, 0x2022}},
            {"lquote", {Kw::Char, 0x2018}}, {"rquote", {Kw::Char, 0x2019}},
            {"ldblquote", {Kw::Char, 0x201C}}, {"rdblquote", {Kw::Char, 0x201D}},
            {"emspace", {Kw::Char, 0x2003}}, {"enspace", {Kw::Char, 0x2002}},
            {"qmspace", {Kw::Char, 0x2005}},
        };
        // Further line styles (triple, wavy, embossed, thick-thin ...) are drawn as single lines.
        for (const char* d : {"brdrtriple", "brdrtnthsg", "brdrthtnsg", "brdrtnthtnsg", "brdrtnthmg", "brdrthtnmg",
                 "brdrtnthtnmg", "brdrtnthlg", "brdrthtnlg", "brdrtnthtnlg", "brdrwavy", "brdrwavydb",
                 "brdremboss", "brdrengrave", "brdrinset", "brdroutset", "brdrframe"})
            t.emplace(d, KwInfo{Kw::BorderStyle, RtfBorder::Single});
        // Destinations whose content is not part of the text.
        for (const char* d : {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer",
                 "footerl", "footerr", "footerf", "footnote", "annotation", "pn", "fldinst", "objdata",
                 "nonshppict", "xe", "tc", "txe", "rxe", "template", "listtable", "listoverridetable",
                 "revtbl", "rsidtbl", "filetbl", "themedata", "colorschememapping", "latentstyles",
                 "datastore", "generator", "userprops", "docvar", "xmlnstbl", "mmathPr", "pgdsctbl",
                 "bkmkstart", "bkmkend", "fontemb", "fontfile", "falt", "panose", "leveltext",
                 "levelnumbers", "pnseclvl", "pntxta", "pntxtb", "shpinst", "shptxt", "do"})
            t.emplace(d, KwInfo{Kw::SkipDest});
        // Words from the two loops go in with emplace, which leaves an existing key as it is. A
        // word also listed above would keep its first meaning.
        return t;
    }();
    return table;
}

} // namespace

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
    // A backslash before a raw CR or LF ends the paragraph like \par. Pending text is flushed
    // first so that it lands in the paragraph being ended.
    case '\r':
    case '\n':
        flushText();
        builder_.paragraphEnd(st().para, st().ch);
        break;
    default: break; // \- optional hyphen, \| \: and others: nothing to show
    }
}

// Checks run in a fixed order: unknown words, skipped groups, destination words, starred words,
// font table, colour table, picture, and finally the text destination. A word reaches the property
// switch at the end only if every earlier step let it through.
void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    // star_ is read and cleared before anything else, so \* applies only to the very next control
    // word, whatever that word turns out to be.
    const bool starred = star_;
    star_ = false;
    const auto& table = keywords();
    const auto found = table.find(word);
    GroupState& s = st();
    // An unknown word after \* makes the whole group skipped. Without \*, an unknown word in text
    // may still be taken by consumeFallback as one fallback character.
    if (found == table.end()) {
        if (starred)
            s.dest = Dest::Skip; // an optional destination we do not know
        else if (s.dest == Dest::Text)
            consumeFallback();
        return;
    }
    const Kw kw = found->second.kw;
    // Inside a skipped group only \bin still acts. Its binary payload has to be stepped over, or
    // those bytes would be read as RTF.
    if (s.dest == Dest::Skip && kw != Kw::Bin)
        return;
    // p is 1 for a bare word, and on is true unless the parameter is 0. For example, \b gives on
    // and \b0 gives off.
    const int p = hasParam ? param : 1;
    const bool on = !hasParam || param != 0;

    // Destinations and table-specific words first.
    switch (kw) {
    // Text read so far is flushed before the destination changes, so it goes to the builder under
    // the old destination.
    case Kw::SkipDest: flushText(); s.dest = Dest::Skip; return;
    case Kw::FontTable: flushText(); s.dest = Dest::FontTable; return;
    case Kw::ColourTable:
        flushText();
        s.dest = Dest::ColourTable;
        // A new \colortbl replaces the builder's colours instead of adding to them.
        builder_.colours.clear();
        return;
    case Kw::Pict:
        flushText();
        s.dest = Dest::Picture;
        // Resetting pict_ stops the kind, sizes and data of an earlier picture from carrying into
        // this one.
        pict_ = Picture();
        return;
    case Kw::ShpPict:
    case Kw::Field:
    case Kw::FldRslt:
    case Kw::ListText:
        // These words are no destinations here: s.dest stays as it is, so the group's content is
        // read where it stands. Within \shppict the \nonshppict copy is skipped by the table, so
        // only one picture shows.
        return; // their content is read as text
    case Kw::Bin: {
        flushText();
        // The byte count is kept within the input left. A missing or negative count gives 0; with
        // pos_ 90 of 100 bytes, \bin500 gives n = 10. Bytes join pict_ only inside a picture and
        // are otherwise just stepped over.
        const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, in_.size() - pos_);
        if (s.dest == Dest::Picture)
            pict_.data += in_.mid(pos_, n);
        pos_ += n;
        return;
    }
    default: break;
    }
    // \* before a known word that is no destination is only acted on in text; in the tables and
    // pictures the star is ignored.
    if (starred && s.dest == Dest::Text) {
        // \* before a word that is no destination we read: skip the group as unknown.
        s.dest = Dest::Skip;
        return;
    }

    // In the font table, \fN starts entry N and clears the name collected so far. \fcharset stores
    // a code page only when codePageOfCharset gives a non-zero one and an \f came before it.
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
        // Components are kept in 0..255: \red300 gives 255 and \red-5 gives 0. colourSet_ records
        // that the current entry named a component.
        const int v = std::clamp(p, 0, 255);
        if (kw == Kw::Red) { red_ = v; colourSet_ = true; }
        if (kw == Kw::Green) { green_ = v; colourSet_ = true; }
        if (kw == Kw::Blue) { blue_ = v; colourSet_ = true; }
        return;
    }
    // Picture words set only the kind and the size fields of pict_; any other word inside a
    // picture does nothing.
    if (s.dest == Dest::Picture) {
        switch (kw) {
        case Kw::PngBlip: pict_.kind = Picture::Png; break;
        case Kw::JpegBlip: pict_.kind = Picture::Jpeg; break;
        case Kw::EmfBlip: pict_.kind = Picture::Emf; break;
        case Kw::WmfBlip: pict_.kind = Picture::Wmf; break;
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
    // A zero or negative \ansicpg falls back to 1252. A bare \ansicpg has p = 1, which passes the
    // test.
    case Kw::AnsiCpg: ansiCodePage_ = p > 0 ? p : 1252; return;
    case Kw::Deff: builder_.defaultFont = p; return;
    case Kw::Uc: s.uc = std::clamp(p, 0, 16); return;
    case Kw::U: {
        if (consumeFallback())
            return;
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned>(p) & 0xFFFF);
        // A Symbol-font character written as its private-use code (U+F020..U+F0FF, the font's
        // position plus 0xF000).
        const bool symbol = unit >= 0xF020 && unit <= 0xF0FF && symbolFont_ && codePage() == kSymbolCodePage;
        // Only the low byte is looked up, and only while a symbol font is current and the code
        // page is kSymbolCodePage. 0xF0B7 is looked up as 0xB7.
        const QChar ch = symbol ? symbolToUnicode(static_cast<unsigned char>(unit & 0xFF)) : QChar(unit);
        appendText(QStringView(&ch, 1));
        skipFallback_ = s.uc;
        return;
    }
    // Named characters such as \emdash insert their fixed value from the table. They can be
    // consumed as fallback like any other character.
    case Kw::Char: {
        if (consumeFallback())
            return;
        const QChar ch(found->second.ch);
        appendText(QStringView(&ch, 1));
        return;
    }
    default: break;
    }
    // A property word that falls in a fallback is dropped whole and changes no state.
    if (consumeFallback())
        return;

    // Properties change the runs: text read so far belongs to the old ones.
    flushText();
    RtfCharProps& ch = s.ch;
    RtfParaProps& para = s.para;
    switch (kw) {
    case Kw::Plain: {
        // \plain resets all character properties to their defaults; paragraph properties are not
        // touched.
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
    // The font number is never negative, so \f cannot choose -1, the document default; only \plain
    // brings that back.
    case Kw::F: ch.font = std::max(p, 0); break;
    // A missing or non-positive \fs gives 24 half-points (12 pt). Otherwise the value is kept in
    // 2..3276, so \fs5000 gives 3276.
    case Kw::Fs: ch.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, 3276) : 24; break;
    case Kw::Cf: ch.foreground = std::max(p, 0); break;
    case Kw::Cb: ch.background = std::max(p, 0); break;
    case Kw::Pard: para = RtfParaProps(); break;
    case Kw::Par: builder_.paragraphEnd(para, ch); break;
    // U+2028 breaks the line inside the paragraph without ending it. Nested tables are flattened
    // in the same way: \nestcell becomes a tab and \nestrow a line break within the outer cell.
    case Kw::Line: appendText(u"\u2028"); break;
    case Kw::Tab: appendText(u"\t"); break;
    case Kw::NestCell: appendText(u"\t"); break;
    case Kw::NestRow: appendText(u"\u2028"); break;
    case Kw::Ql: para.alignment = Qt::AlignLeft; break;
    case Kw::Qc: para.alignment = Qt::AlignHCenter; break;
    case Kw::Qr: para.alignment = Qt::AlignRight; break;
    case Kw::Qj: para.alignment = Qt::AlignJustify; break;
    // Unlike p, a bare length word sets 0 here rather than 1. Values stay in twips until
    // blockFormat converts them.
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
        // A stop is added only with a non-negative parameter and below kMaxRtfTabStops. Its
        // position is twips divided by 15, so \tx1440 gives 96. Decimal stops align on ','.
        if (para.tabs.size() < kMaxRtfTabStops && hasParam && param >= 0) {
            QTextOption::Tab tab(param / 15.0, para.nextTabType,
                para.nextTabType == QTextOption::DelimiterTab ? QLatin1Char(',') : QChar());
            para.tabs.append(tab);
        }
        // The type resets after every \tx, whether or not the stop was kept, so each \tqr, \tqc or
        // \tqdec applies to one stop only.
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::InTbl: para.inTable = true; break;
    // Any nesting level above 0 marks the paragraph as in a table; \itap0 clears it.
    case Kw::Itap: para.inTable = p > 0; break;
    case Kw::Trowd: builder_.rowDefinitionStart(); break;
    case Kw::ClMgf: builder_.cellMerge(RtfBuilder::Merge::First); break;
    case Kw::ClMrg: builder_.cellMerge(RtfBuilder::Merge::Next); break;
    case Kw::ClVmgf: builder_.cellMerge(RtfBuilder::Merge::VerticalFirst); break;
    case Kw::ClVmrg: builder_.cellMerge(RtfBuilder::Merge::VerticalNext); break;
    // A border word chooses the target that the following \brdrs, \brdrw and \brdrcf words change.
    // Paragraph border words choose Nothing, so their line words leave the last cell or row border
    // as it was.
    case Kw::CellBorder:
        builder_.borderTarget(RtfBuilder::BorderOf::Cell, static_cast<RtfSide>(found->second.ch));
        break;
    case Kw::RowBorder:
        builder_.borderTarget(RtfBuilder::BorderOf::Row, static_cast<RtfSide>(found->second.ch));
        break;
    case Kw::ParaBorder: builder_.borderTarget(RtfBuilder::BorderOf::Nothing); break;
    case Kw::BorderStyle: builder_.borderStyle(static_cast<RtfBorder::Style>(found->second.ch)); break;
    // A bare \brdrw passes 0, which RtfBorder reads as no width given.
    case Kw::BorderWidth: builder_.borderWidth(hasParam ? param : 0); break;
    case Kw::BorderColour: builder_.borderColour(p); break;
    case Kw::Cellx: builder_.cellBoundary(p); break;
    // \cell and \row pass the properties in force so that the builder can close the cell's last
    // paragraph with them.
    case Kw::Cell: builder_.cellEnd(para, ch); break;
    case Kw::Row: builder_.rowEnd(para, ch); break;
    default: break;
    }
}

} // namespace fs::richtext::detail
