#pragma once
// The ZIP container of a DOCX package, built in memory with libzip. Internal to the DOCX writer.

#include <QByteArray>
#include <QString>

#include <vector>

namespace fs::richtext {

struct DocxPart {
    QByteArray name;  ///< path inside the package
    QByteArray bytes;
    bool compress;    ///< deflate (XML) or store (pictures, compressed already)
};

/// The ZIP archive of the parts in their order; empty with a message in error on failure.
QByteArray zipParts(const std::vector<DocxPart>& parts, QString* error);

} // namespace fs::richtext
