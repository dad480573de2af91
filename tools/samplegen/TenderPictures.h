#pragma once
// The pictures that the tender-text blocks of the sample place over their text (table
// "PicContainer"), added to the picture archive beside the category pictures.

#include <QString>

namespace fs::samplegen {

/// Adds "pics/<name>" for every picture file the sample's tender-text blocks name to the archive
/// at path, encrypted with its password; a name beginning "LNG_" gets one file per language
/// ("de_…", "en_…"). The archive is written to a copy and renamed when complete; false with an
/// error text otherwise (the archive is then unchanged).
bool addTenderPictures(const QString& archivePath, const QString& password, QString* error);

} // namespace fs::samplegen
