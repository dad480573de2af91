#pragma once
// Writes a QTextDocument as a Word document (DOCX, Office Open XML): paragraphs with alignment,
// indents, spacing and tab stops; runs with font, bold, italic, strike-through, colour, size,
// underline, background and super-/subscript; tabs and line breaks; pictures (PNG, or JPEG where
// the document holds the JPEG bytes); tables with column widths. The package holds
// "[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
// "word/_rels/document.xml.rels" and, for pictures, "word/media/image<n>.png|jpeg". Characters
// that XML 1.0 forbids (fs::withoutForbiddenChars) are left out of every part.
//
// Word refuses property elements out of the order of its schema, so every property element is
// written in the schema's order (ECMA-376 CT_PPrBase, CT_RPr, CT_TblPr, CT_TcPr).

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace fs::richtext {

/// The DOCX package of the document as bytes; empty with a message in error when the package
/// cannot be built.
QByteArray docxPackage(const QTextDocument& document, QString* error = nullptr);

/// Writes the DOCX package to path through a safe write: the file appears complete or not at
/// all, and an existing file stays as it was on failure. False with a message in error.
bool writeDocx(const QTextDocument& document, const QString& path, QString* error = nullptr);

} // namespace fs::richtext
