#pragma once
// Reads RTF texts (as the text databases hold them) into a QTextDocument.
//
// Understood: groups; font and colour tables; bold, italic, underline, strike-through, super- and
// subscript, font, size, text and background colour; alignment, indents, spacing before/after,
// line spacing and tab stops; \par, \line, \tab and the special characters; \'hh in the declared
// code page (\ansicpg, or the font's \fcharset; Windows-1252 by default); \uN with its \ucN
// fallback; \bin; pictures (\pict with PNG or JPEG data, EMF and WMF metafiles drawn, other kinds
// skipped); simple tables
// (\trowd, \cellx, \intbl, \cell, \row) as QTextTable; fields (their result is read); list texts
// (\pntext, \listtext) as literal text. Destinations marked \* that are not understood, and the
// document's header, footer, style sheet and information groups, are skipped; unknown control
// words are ignored. Characters no text shows are left out wherever they come from (an escape such
// as \'01 or \u65535, or a literal byte): control characters other than the tab, and the
// non-characters (U+FFFE, U+FFFF, U+FDD0..U+FDEF and their kin in the other planes).
//
// Units in the document: font sizes in points, margins, indents, tab positions, column widths and
// picture sizes in pixels at 96 dpi (RichTextUnits.h). Pictures are added to the document as
// image resources named "rtfpict:<n>", n unique within the process, holding the PNG or JPEG bytes
// (a QByteArray, which Qt decodes when it shows the picture). A metafile picture (\emfblip,
// \wmetafile) is drawn in a child process with limits (platform/metafile) and held as PNG; its
// image format keeps the metafile's bytes and kind ("emf", "wmf") in the properties below.

#include <QTextFormat>

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace fs::richtext {

/// Image-format properties of a picture read from a metafile: the metafile's bytes (QByteArray)
/// and its kind ("emf" or "wmf").
inline constexpr int kRtfMetafileProperty = QTextFormat::UserProperty + 0x100;
inline constexpr int kRtfMetafileKindProperty = QTextFormat::UserProperty + 0x101;

/// Texts longer than this are refused (the largest tender text is a few hundred kilobytes).
inline constexpr qsizetype kMaxRtfBytes = 64 * 1024 * 1024;
/// Groups nested deeper than this are refused: no real text comes near it.
inline constexpr int kMaxRtfGroupDepth = 256;
/// Table columns beyond this are not created; further cells of a row fall into the last column.
inline constexpr int kMaxRtfTableColumns = 63;
/// Tab stops of one paragraph beyond this are ignored.
inline constexpr int kMaxRtfTabStops = 64;
/// Numbers of control words beyond +-this are read as +-this, and the RTF writer writes none beyond.
inline constexpr int kMaxRtfNumber = 2147483647;
/// Cell boundaries (\cellx) are kept within 0 and this many twips: 22 inches, the widest page a
/// word processor sets up. No table shows more, and column widths stay far from int's range.
inline constexpr int kMaxRtfCellTwips = 31680;

/// What the reader met besides the text itself.
struct RtfReadInfo {
    int pictures = 0;        ///< pictures read into the document
    int picturesSkipped = 0; ///< pictures of other kinds (bitmaps) or with broken data, metafiles not drawn
};

/// Replaces the content of document with the RTF text. An empty (or blank) text gives an empty
/// document. Returns false with a message in error when the text is no RTF (it does not begin with
/// "{\rtf"), is longer than kMaxRtfBytes or nests groups deeper than kMaxRtfGroupDepth; the
/// document is then empty. Damage short of that (missing closing braces, stray bytes, broken
/// pictures) gives the document read so far and true. Text after the closing brace of the outer
/// group is ignored. Bytes above 0x7F outside \'hh escapes are taken in the document's code page.
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr,
    RtfReadInfo* info = nullptr);

/// The same for RTF held as a string (a memo column): characters above U+007F outside escapes
/// are taken as they stand.
bool readRtf(const QString& rtf, QTextDocument& document, QString* error = nullptr,
    RtfReadInfo* info = nullptr);

} // namespace fs::richtext
