#pragma once
// Pictures of the sample data set, drawn pixel by pixel (no fonts, no window system needed, the
// same bytes on every run): category and accessory pictures, the splash picture, and the
// password-protected picture archive "resp.dat".

#include <QByteArray>
#include <QString>
#include <QStringList>

class QImage;

namespace fs::samplegen {

/// A stable hash of a picture name (FNV-1a over its UTF-16 units), so that each name gets its own
/// look on every run.
quint32 nameHash(const QString& name);

/// The picture as PNG bytes.
QByteArray toPng(const QImage& img);

/// A PNG picture of a stylised fan wheel, size x size pixels; the colour and the blade count
/// follow the name, so that every picture name gets its own look.
QByteArray fanPicture(const QString& name, int size);

/// The splash picture: a dark band with a fan wheel, width x height pixels, PNG.
QByteArray splashPicture(int width, int height);

/// Writes the picture archive: for every category picture "pics/300er/<name>" and
/// "pics/80er/<name>", for every accessory picture "pics/ACC/<name>", each entry encrypted with
/// the password (traditional PKWARE encryption). Written to a temporary name and renamed when
/// complete; false with an error text otherwise.
bool writePictureArchive(const QString& path, const QString& password, const QStringList& categoryPictures,
                         const QStringList& accessoryPictures, QString* error);

} // namespace fs::samplegen
