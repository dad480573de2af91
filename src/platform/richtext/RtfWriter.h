#pragma once
// Writes a QTextDocument as RTF, in the forms the RTF reader (RtfReader.h) reads back: paragraphs
// with alignment, indents, spacing, line spacing and tab stops; runs with font, size, bold,
// italic, underline, strike-through, super- and subscript, text and background colour (font and
// colour tables); tabs and line breaks; characters outside ASCII as \uN with their Windows-1252
// byte as the fallback (\u252\'fc), "?" (\'3f) where 1252 has none; simple tables (\trowd,
// \cellx, \intbl, \cell, \row) with their column widths; pictures as \pngblip or \jpegblip with
// the bytes the document holds (other images encoded as PNG), and as \wmetafile8 or \emfblip
// with the metafile's own bytes where the picture was drawn from one (kRtfMetafileProperty) or
// the document holds them, their \picw and \pich in 0.01 mm.
//
// Units as in the reader: font sizes in points, lengths in pixels at 96 dpi (RichTextUnits.h).

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace fs::richtext {

/// The RTF text of the document (7-bit ASCII bytes).
QByteArray rtfText(const QTextDocument& document);

/// Writes the RTF text to path through a safe write: the file appears complete or not at all, and
/// an existing file stays as it was on failure. False with a message in error.
bool writeRtf(const QTextDocument& document, const QString& path, QString* error = nullptr);

} // namespace fs::richtext
