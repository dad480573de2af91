#pragma once
// The pictures of the document buttons in "Source/res": "ft<type>.png" and "ft<type>_down.png"
// (pressed) for the file types of the sample's documents.

#include <QString>

namespace fs::samplegen {

/// The document-button pictures for the file types pdf, doc, txt, dxf and stp, 40 x 40 pixels,
/// written into the folder res. False with an error text when a file cannot be written.
bool writeDocumentButtonPictures(const QString& res, QString* error);

} // namespace fs::samplegen
