// Drawing the sample's pictures (a fan wheel per category or accessory name, the splash picture)
// as PNG, and writing the password-protected picture archive "resp.dat".
#include "samplegen/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <zip.h>

#include <cmath>
#include <memory>
#include <vector>

namespace fs::samplegen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fan wheel at (cx, cy) with radius r: hub, blades as curved sectors, a ring.
void drawWheel(QImage& img, double cx, double cy, double r, int blades, QRgb blade, QRgb hub)
{
    // Every pixel of the image is tested, not just the wheel's square, and distance is measured in
    // units of r: beyond 1 the pixel is left as it is, from 0.93 to 1 it becomes the ring in the
    // hub colour, and below 0.22 it becomes the hub with a light centre under 0.08.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy) / r;
            if (d > 1.0)
                continue;
            if (d > 0.93) {
                line[x] = hub;
                continue;
            }
            if (d < 0.22) {
                line[x] = d < 0.08 ? qRgb(240, 240, 240) : hub;
                continue;
            }
            // Blades bent backwards: the angle shifts with the radius.
            const double a = std::atan2(dy, dx) + 1.2 * d;
            // The angle term can be negative (atan2 gives down to −pi), and fmod keeps the sign,
            // so 100 is added first. For example, with 5 blades and a = −pi the term is −2.5,
            // giving 97.5 and a phase of 0.5.
            const double phase = std::fmod(a * blades / (2 * kPi) + 100.0, 1.0);
            // Each blade covers 42 % of its angular period; the rest keeps the background.
            if (phase < 0.42)
                line[x] = blade;
        }
    }
}

} // namespace

quint32 nameHash(const QString& name)
{
    // The hash runs over UTF-16 code units with unsigned wrap-around, so the same name always
    // gives the same colour and blade count on every run.
    quint32 h = 2166136261U; // FNV-1a
    for (QChar c : name) {
        h ^= c.unicode();
        h *= 16777619U;
    }
    return h;
}

QByteArray toPng(const QImage& img)
{
    // The PNG is encoded into memory rather than a file, so callers get the bytes directly.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

QByteArray fanPicture(const QString& name, int size)
{
    const quint32 h = nameHash(name);
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(qRgb(250, 250, 250));
    // Each channel takes a different byte of the hash: red 40..199, green 60..199, blue 90..229.
    const QRgb blade = qRgb(40 + static_cast<int>(h % 160), 60 + static_cast<int>((h >> 8) % 140), 90 + static_cast<int>((h >> 16) % 140));
    // The blade count runs from 5 to 9, and the radius of 0.45·size leaves a margin on every side.
    drawWheel(img, size / 2.0, size / 2.0, size * 0.45, 5 + static_cast<int>(h % 5), blade, qRgb(70, 70, 80));
    return toPng(img);
}

QByteArray splashPicture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Background: the splash colour 0x303334 fading to lighter grey on the right.
            const int shade = 0x30 + (x * 0x30) / width;
            line[x] = qRgb(shade, shade + 3, shade + 4);
        }
    }
    // The centre sits 0.55·height from the right edge with a radius of 0.42·height, so the wheel
    // stays inside the picture.
    drawWheel(img, width - height * 0.55, height * 0.5, height * 0.42, 7, qRgb(0, 150, 200), qRgb(200, 200, 205));
    return toPng(img);
}

bool writePictureArchive(const QString& path, const QString& password, const QStringList& categoryPictures,
                         const QStringList& accessoryPictures, QString* error)
{
    // Everything is written to a ".part" file, and the real path is replaced only after a complete
    // close.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    int zerr = 0;
    zip_t* archive = zip_open(temp.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!archive) {
        if (error)
            *error = QStringLiteral("%1: cannot create the archive (libzip error %2)").arg(temp).arg(zerr);
        return false;
    }
    // libzip reads the entry data when the archive is closed: keep the bytes alive until then.
    std::vector<std::unique_ptr<QByteArray>> data;
    const QByteArray pw = password.toUtf8();
    // When zip_file_add succeeds, libzip takes the source; when it fails, the source is still ours
    // and is freed here. Every entry is encrypted with traditional PKWARE using the same password.
    auto add = [&](const QString& entry, QByteArray bytes) {
        data.push_back(std::make_unique<QByteArray>(std::move(bytes)));
        zip_source_t* src = zip_source_buffer(archive, data.back()->constData(), static_cast<zip_uint64_t>(data.back()->size()), 0);
        if (!src)
            return false;
        const zip_int64_t idx = zip_file_add(archive, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            return false;
        }
        return zip_file_set_encryption(archive, static_cast<zip_uint64_t>(idx), ZIP_EM_TRAD_PKWARE, pw.constData()) == 0;
    };
    bool ok = true;
    // Because of the && chain, nothing more is attempted after the first failure.
    for (const char* dir : {"pics/", "pics/300er/", "pics/80er/", "pics/ACC/"})
        ok = ok && zip_dir_add(archive, dir, ZIP_FL_ENC_UTF_8) >= 0;
    for (const QString& name : categoryPictures) {
        ok = ok && add(QStringLiteral("pics/300er/") + name, fanPicture(name, 300));
        ok = ok && add(QStringLiteral("pics/80er/") + name, fanPicture(name, 80));
    }
    for (const QString& name : accessoryPictures)
        ok = ok && add(QStringLiteral("pics/ACC/") + name, fanPicture(name, 120));
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: cannot add a picture: %2").arg(temp, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        QFile::remove(temp);
        return false;
    }
    // After a failed zip_close the archive handle is still open, so it is discarded before the
    // partial file is removed.
    if (zip_close(archive) != 0) {
        if (error)
            *error = QStringLiteral("%1: cannot write the archive: %2").arg(temp, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the old archive is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        if (error)
            *error = QStringLiteral("%1: cannot rename the archive into place").arg(path);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace fs::samplegen
