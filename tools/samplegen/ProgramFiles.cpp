// Writing the program's own files of the sample: the header button pictures, the start picture
// archive "res.dat", and the example configuration files, current and old.
#include "samplegen/ProgramFiles.h"
#include "samplegen/SampleFiles.h"

#include "samplegen/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <zip.h>

namespace fs::samplegen {

namespace {

// Saves img in the given Qt image format ("PNG", "JPEG") through a QBuffer that appends to bytes,
// so the picture is encoded in memory and no file is touched.
QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Fills the rectangle [x0, x1) x [y0, y1) of img with colour.
void box(QImage& img, int x0, int y0, int x1, int y1, QRgb colour)
{
    // The loop bounds are clamped to the image, so parts of the rectangle that are negative or
    // past the edge are clipped instead of reaching setPixel; an empty or inverted rectangle
    // paints nothing.
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            img.setPixel(x, y, colour);
}

// A ZIP without password holding one entry.
bool writeZip(const QString& path, const QString& entry, const QByteArray& bytes, QString* error)
{
    // The archive is built as "<path>.part" and renamed over path only once libzip has written it
    // completely; a leftover .part is removed first, and ZIP_TRUNCATE starts it empty.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    int zerr = 0;
    zip_t* archive = zip_open(temp.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!archive)
        return setError(error, QStringLiteral("%1: cannot create the archive (libzip error %2)").arg(temp).arg(zerr));
    // With a last argument of 0, libzip does not take over the buffer and reads it only in
    // zip_close, so bytes has to stay alive until then, which it does as a parameter of this call.
    zip_source_t* src = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const bool added = src && zip_file_add(archive, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) >= 0;
    if (!added) {
        // When zip_file_add fails the source still belongs to the caller and is freed here;
        // zip_discard then drops the unwritten archive.
        if (src)
            zip_source_free(src);
        zip_discard(archive);
        QFile::remove(temp);
        return setError(error, QStringLiteral("%1: cannot add %2").arg(temp, entry));
    }
    // zip_close does the actual writing; when it fails the handle stays open and is released with
    // zip_discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(temp);
        return setError(error, QStringLiteral("%1: cannot write the archive").arg(temp));
    }
    // The target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return setError(error, QStringLiteral("%1: cannot rename the archive into place").arg(path));
    }
    return true;
}

// The user's settings of a demo installation: an address, the filters, the units and a duty.
const char* const kSettings = "[Versions]\r\n"
                              "Config=3.1\r\n"
                              "[Address]\r\n"
                              "Company=Musterlüftung GmbH\r\n"
                              "Street=Industriestraße\r\n"
                              "House=12a\r\n"
                              "Country=D\r\n"
                              "PostCode=74653\r\n"
                              "City=Künzelsau\r\n"
                              "Phone=+49 7940 1234-0\r\n"
                              "EMail=info@example.com\r\n"
                              "Web=www.example.com\r\n"
                              "PoC=Erika Mustermann\r\n"
                              "PoCPhone=+49 7940 1234-56\r\n"
                              "PoCEMail=e.mustermann@example.com\r\n"
                              "PoCInitials=EM\r\n"
                              "[Selection]\r\n"
                              "50Hz=1\r\n"
                              "60Hz=0\r\n"
                              "AC=1\r\n"
                              "EC=1\r\n"
                              "[Settings]\r\n"
                              "AirDensity=1.2\r\n"
                              "LwAUnitSystem=1\r\n"
                              "HideCat=0\r\n"
                              "[MaxLengths]\r\n"
                              "TenderText=40\r\n"
                              "[OperatingPoint]\r\n"
                              "Airflow=3000\r\n"
                              "Pressure=400\r\n";

// Same CRLF-terminated INI form as kSettings; the bytes of these texts, the non-ASCII letters
// included, reach the files exactly as the source file encodes them.
const char* const kUpdateInfo = "[UpdateInfo]\r\nUpdateID=0\r\nUserUpdate=0\r\n";

// Files of an older installation, to be taken over under the current names.
const char* const kOldSettings = "[Versions]\r\nConfig=3.0\r\n[Settings]\r\nAirDensity=1,18\r\nLwAUnitSystem=0\r\n"
                                 "[OperatingPoint]\r\nAirflow=1500\r\nPressure=250\r\n";
// The old files differ from the current ones in their Config version, a comma as the decimal
// separator of AirDensity, other operating-point values and UpdateID=2 instead of 0.
const char* const kOldUpdateInfo = "[UpdateInfo]\r\nUpdateID=2\r\nUserUpdate=0\r\n";

} // namespace

// Draws a house on a transparent square, e.g. for size 40: roof rows 5 to 19, walls at x 10 to 29
// over rows 20 to 34, and a door at x 17 to 22, rows 25 to 34.
QByteArray homeButtonPicture(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    const QRgb white = qRgb(245, 245, 245);
    const int mid = size / 2;
    // Roof: a triangle from the top centre down to the eaves.
    const int roofTop = size / 8, eaves = size / 2;
    for (int y = roofTop; y < eaves; ++y) {
        // The half-width grows linearly from 0 at roofTop; for size 40 the last roof row, y 19,
        // gets 14 * 18 / 15 = 16, so it spans x 4 to 36.
        const int half = (y - roofTop) * (size / 2 - size / 16) / (eaves - roofTop);
        box(img, mid - half, y, mid + half + 1, y + 1, white);
    }
    // Walls with a door.
    box(img, size / 4, eaves, size - size / 4, size - size / 8, white);
    // setPixel replaces pixels rather than blending, so painting the door fully transparent cuts a
    // hole through the walls.
    box(img, mid - size / 12, size - size / 8 - size / 4, mid + size / 12, size - size / 8, qRgba(0, 0, 0, 0));
    return encode(img, "PNG");
}

// Later boxes overwrite earlier ones where they overlap; for size 40 the body covers x 5 to 34,
// rows 15 to 29, and the slot (rows 25 and 26) and the lamp (x 30 to 32, rows 18 to 20) sit on top
// of it.
QByteArray printButtonPicture(int size, bool enabled)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 0));
    const QRgb body = enabled ? qRgb(245, 245, 245) : qRgb(120, 120, 120);
    const QRgb paper = enabled ? qRgb(255, 255, 255) : qRgb(150, 150, 150);
    const QRgb slot = enabled ? qRgb(60, 60, 60) : qRgb(80, 80, 80);
    const int s = size;
    box(img, s / 4, s / 8, s - s / 4, s * 3 / 8, paper);        // paper going in
    box(img, s / 8, s * 3 / 8, s - s / 8, s * 3 / 4, body);     // printer body
    box(img, s / 4, s * 5 / 8, s - s / 4, s * 5 / 8 + 2, slot); // output slot
    box(img, s / 4, s * 5 / 8 + 2, s - s / 4, s * 7 / 8, paper); // printed sheet
    box(img, s - s / 4, s / 2 - 2, s - s / 4 + 3, s / 2 + 1, enabled ? qRgb(0, 170, 80) : slot); // lamp
    return encode(img, "PNG");
}

bool writeProgramFiles(const QString& root, QString* error)
{
    const QDir dir(root);
    const QString res = dir.filePath(QStringLiteral("Source/res"));
    const QString old = dir.filePath(QStringLiteral("OldConfig"));
    if (!QDir().mkpath(res) || !QDir().mkpath(old))
        return setError(error, QStringLiteral("%1: cannot create the folders").arg(root));
    // The splash PNG is decoded back to a QImage so that it can be re-encoded as JPEG for the
    // "Start_KFX.jpg" entry of res.dat.
    QImage start = QImage::fromData(splashPicture(500, 200), "PNG");
    // The steps run in this order and && stops at the first failure, whose text is then in *error;
    // files written before it stay.
    return writeFile(QDir(res).filePath(QStringLiteral("home.png")), homeButtonPicture(40), error)
        && writeFile(QDir(res).filePath(QStringLiteral("print.png")), printButtonPicture(40, true), error)
        && writeFile(QDir(res).filePath(QStringLiteral("print_disable.png")), printButtonPicture(40, false), error)
        && writeFile(QDir(res).filePath(QStringLiteral("No_Cat.png")), fanPicture(QStringLiteral("No_Cat"), 80), error)
        && writeZip(dir.filePath(QStringLiteral("res.dat")), QStringLiteral("Start_KFX.jpg"), encode(start, "JPEG"), error)
        && writeFile(dir.filePath(QStringLiteral("Zorvex.ini")), QByteArray(kSettings), error)
        && writeFile(dir.filePath(QStringLiteral("Zorvex.cfg")), QByteArray(kUpdateInfo), error)
        && writeFile(QDir(old).filePath(QStringLiteral("Tarnivo.ini")), QByteArray(kOldSettings), error)
        && writeFile(QDir(old).filePath(QStringLiteral("KFX.cfg")), QByteArray(kOldUpdateInfo), error);
}

} // namespace fs::samplegen
