// Drawing the pictures of the sample's tender-text blocks and adding them to the picture archive.
#include "samplegen/TenderPictures.h"

#include "samplegen/CatalogueSchema.h"
#include "samplegen/Pictures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>
#include <zip.h>

namespace fs::samplegen {

namespace {

/// A technical-looking picture without text: a frame, a casing outline, a wheel and dimension
/// lines; the colours follow the name so every file looks its own.
QByteArray tenderPicture(const QString& name, int width, int height)
{
    // The colour comes from the name's hash, one range of bits per channel: red is 30 + h % 60 (30
    // to 89), green 60 + (h >> 8) % 80 (60 to 139), blue 120 + (h >> 16) % 100 (120 to 219).
    const quint32 h = nameHash(name);
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30 + int(h % 60), 60 + int((h >> 8) % 80), 120 + int((h >> 16) % 100));
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.drawRect(0, 0, width - 1, height - 1);
    // The casing spans 15 % to 70 % of the width and 20 % to 80 % of the height; for 120 x 80 that
    // is 66 x 48 starting at (18, 16).
    const QRectF casing(width * 0.15, height * 0.2, width * 0.55, height * 0.6);
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(235, 240, 245));
    p.drawRect(casing);
    const QPointF c = casing.center();
    // The wheel radius is 38 % of the casing's shorter side, 18.24 for a 66 x 48 casing; the six
    // spokes below stand 60 degrees apart.
    const double r = std::min(casing.width(), casing.height()) * 0.38;
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 6; ++i) {
        const double a = i * 3.14159265358979 / 3.0;
        p.drawLine(c, c + QPointF(r * std::cos(a), r * std::sin(a)));
    }
    // Dimension lines below and to the right of the casing.
    p.setPen(QPen(QColor(90, 90, 90), 1));
    // Each dimension line sits 10 % of the image size off the casing: for an 80-high image the
    // horizontal one is at y = 64 + 8 = 72.
    const double y = casing.bottom() + height * 0.1;
    p.drawLine(QPointF(casing.left(), y), QPointF(casing.right(), y));
    const double x = casing.right() + width * 0.1;
    p.drawLine(QPointF(x, casing.top()), QPointF(x, casing.bottom()));
    p.end();
    return toPng(img);
}

struct Picture {
    const char* file;
    int width, height;
};

// The files and sizes the sample's "PicContainer" rows name (TextDatabases.cpp).
const Picture kPictures[] = {
    { "rke_detail.png", 120, 80 },
    { "LNG_rke_schnitt.png", 200, 150 },
    { "rke_foto.png", 160, 120 },
    { "tls_einbau.png", 180, 100 },
    { "fwe_wand.png", 140, 140 },
};

} // namespace

bool addTenderPictures(const QString& archivePath, const QString& password, QString* error)
{
    // All changes go into a sibling copy, and the original is not touched until that copy has been
    // written and closed.
    const QString temp = archivePath + QStringLiteral(".part");
    // QFile::copy does not overwrite an existing file, so a copy left at this path would make it
    // fail.
    QFile::remove(temp);
    if (!QFile::copy(archivePath, temp)) {
        if (error)
            *error = QStringLiteral("%1: cannot copy the picture archive").arg(archivePath);
        return false;
    }
    int zerr = 0;
    zip_t* archive = zip_open(temp.toUtf8().constData(), 0, &zerr);
    if (!archive) {
        if (error)
            *error = QStringLiteral("%1: cannot open the archive (libzip error %2)").arg(temp).arg(zerr);
        QFile::remove(temp);
        return false;
    }
    // zip_source_buffer gets free flag 0, so libzip neither copies nor frees these bytes and reads
    // them only at zip_close; each unique_ptr keeps its buffer's address fixed while the vector
    // grows.
    std::vector<std::unique_ptr<QByteArray>> data; // read by libzip when the archive is closed
    const QByteArray pw = password.toUtf8();
    auto add = [&](const QString& entry, QByteArray bytes) {
        data.push_back(std::make_unique<QByteArray>(std::move(bytes)));
        zip_source_t* src
            = zip_source_buffer(archive, data.back()->constData(), static_cast<zip_uint64_t>(data.back()->size()), 0);
        if (!src)
            return false;
        const zip_int64_t idx
            = zip_file_add(archive, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // A source that zip_file_add did not take must be freed here.
            zip_source_free(src);
            return false;
        }
        return zip_file_set_encryption(archive, static_cast<zip_uint64_t>(idx), ZIP_EM_TRAD_PKWARE, pw.constData())
            == 0;
    };
    bool ok = true;
    for (const Picture& pic : kPictures) {
        const QString file = QString::fromUtf8(pic.file);
        // For "LNG_rke_schnitt.png", mid(3) keeps the underscore, so each entry is a language
        // column's name followed by "_rke_schnitt.png"; the differing name also gives each file
        // its own colours.
        QStringList names { file };
        if (file.startsWith(QStringLiteral("LNG_")))
            names = { QString::fromUtf8(schema::kGermanColumn) + file.mid(3),
                QString::fromUtf8(schema::kEnglishColumn) + file.mid(3) };
        for (const QString& name : names)
            ok = ok && add(QStringLiteral("pics/") + name, tenderPicture(name, pic.width, pic.height));
    }
    // zip_close writes the entries; when it fails, or an add failed, the handle is still open and
    // zip_discard drops it without writing.
    if (!ok || zip_close(archive) != 0) {
        if (error)
            *error = QStringLiteral("%1: cannot add the tender pictures: %2")
                         .arg(temp, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file, so the original is removed first.
    QFile::remove(archivePath);
    if (!QFile::rename(temp, archivePath)) {
        if (error)
            *error = QStringLiteral("%1: cannot replace the archive").arg(archivePath);
        return false;
    }
    return true;
}

} // namespace fs::samplegen
