#pragma once
// Writes a QTextDocument as HTML (the HTML Qt writes for the document, its tabs and table lines
// as every reader shows them) with its pictures kept: inline as data URLs, or as files
// "img<n>.png|jpeg" in a picture folder beside the HTML.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace fs::richtext {

/// The bytes of the document's picture resource name and their kind in format ("png" or
/// "jpeg"): PNG and JPEG bytes as the document holds them, every other picture Qt can decode
/// encoded as PNG. Empty (format empty) when the resource holds no picture.
QByteArray pictureBytes(const QTextDocument& document, const QString& name, QByteArray* format = nullptr);

/// The HTML of the document with title as its title: Qt's HTML of it, with every tab written as a
/// box as wide as the tab reaches in the document's layout (holding no-break spaces of about that
/// width, for readers that take no widths), and each side of a table cell's line in one
/// declaration ("border-top:1px solid #000000"). Without pictureFolder every picture stands
/// inline as a data URL; with one, picture n is written there as "img<n>.png" (or ".jpeg") and
/// named by that file name, so the HTML finds it when it is saved into that folder. A picture
/// without data is left out, and so is every character XML 1.0 forbids
/// (fs::withoutForbiddenChars). Empty with a message in error when a picture file cannot be
/// written.
QString htmlText(const QTextDocument& document, const QString& title, const QString& pictureFolder = {},
    QString* error = nullptr);

/// Writes the HTML (pictures inline) to path, UTF-8, through a safe write: the file appears
/// complete or not at all. False with a message in error.
bool writeHtml(const QTextDocument& document, const QString& path, const QString& title, QString* error = nullptr);

} // namespace fs::richtext
