// Drawing the document-button pictures (a sheet with a folded corner and a coloured band, darker
// when pressed) for the sample's file types and saving them.
#include "samplegen/DocumentButtons.h"
#include "samplegen/SampleFiles.h"

#include "samplegen/Pictures.h"

#include <QDir>
#include <QImage>

namespace fs::samplegen {

namespace {

// Colours of the document types' buttons.
struct DocumentType {
    const char* code;
    QRgb band;
};
const DocumentType kDocumentTypes[] = {
    { "ftpdf", qRgb(200, 30, 30) },
    { "ftdoc", qRgb(40, 90, 180) },
    { "fttxt", qRgb(110, 110, 110) },
    { "ftdxf", qRgb(230, 140, 20) },
    { "ftstp", qRgb(30, 150, 90) },
};

// A sheet of paper with a folded corner and a coloured band; pressed: a darker background.
QImage documentButton(QRgb band, bool pressed)
{
    constexpr int size = 40;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(pressed ? qRgba(0, 0, 0, 60) : qRgba(0, 0, 0, 0));
    const QRgb paper = qRgb(250, 250, 250), edge = qRgb(90, 90, 90);
    for (int y = 4; y < size - 4; ++y)
        for (int x = 8; x < size - 8; ++x) {
            const bool corner = x - (size - 8 - 10) > y - 4; // cut top right corner
            if (corner)
                continue;
            const bool border = x == 8 || x == size - 9 || y == 4 || y == size - 5 || x - (size - 18) == y - 4;
            img.setPixel(x, y, border ? edge : paper);
        }
    for (int y = 22; y < 30; ++y)
        for (int x = 9; x < size - 9; ++x)
            img.setPixel(x, y, band);
    return img;
}

} // namespace

bool writeDocumentButtonPictures(const QString& res, QString* error)
{
    const QDir dir(res);
    for (const DocumentType& d : kDocumentTypes) {
        const QString code = QString::fromLatin1(d.code);
        if (!writeFile(dir.filePath(code + QStringLiteral(".png")), toPng(documentButton(d.band, false)), error)
            || !writeFile(dir.filePath(code + QStringLiteral("_down.png")), toPng(documentButton(d.band, true)), error))
            return false;
    }
    return true;
}

} // namespace fs::samplegen
