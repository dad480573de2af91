// Fuzz target of the picture loader on raster pictures from outside: drawings and wiring diagrams
// as the viewer reads them (ReadPictureFile: PNG, JPEG, BMP, GIF, told by the content), the PNG
// loaders of the image controls (mounting schemes, accessory pictures), the fitting of a picture
// into a control, and the category pictures of the quick info and the data sheet.
//
// Input: four bytes giving the control's width and height (1 to 1200 and 1 to 900), then the
// picture file's bytes. Metafiles are left to the EMF and WMF targets (the loader draws them in a
// child process).
//
// Properties checked besides "no crash, no hang, no undefined behaviour, no leak" (and the memory
// limit of the run):
// - a picture read is 32-bit RGB without transparency (transparent parts lie on white);
// - a PNG loader either gives a picture or says why not, never both: a picture without an error,
//   an error without a picture;
// - a PNG fitted into the control has the size FittedTargetSize gives for the control and the
//   PNG; scaled to the control's width it is that wide and HeightForWidth high;
// - a picture copied into the control has the size FittedTargetSize gives (none when that is
//   empty);
// - the category picture loads from the tile folder when the loader reads the file, and the data
//   sheet's picture is then the same picture (a file cut short gives the same picture each time).
#include "FuzzSupport.h"

#include "ViewerDrawingFiles.h"
#include "ViewerDrawings.h"
#include "base/WKPictures.h"
#include "platform/metafile/Metafile.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

QTemporaryDir* folder = nullptr;

// Each step reads the file on its own, so that a large picture is let go before the next step
// reads it again.

/// The drawing as the viewer reads it, and fitted into the control.
void drawing(const QString& path, QSize control)
{
    const TLoadedPicture loaded = ReadPictureFile(path);
    FS_FUZZ_CHECK(loaded.unsupportedFormat.isEmpty(), "a raster file counted as %s",
                  fsfuzz::show(loaded.unsupportedFormat).constData());
    FS_FUZZ_CHECK(loaded.picture.isNull()
                      || (loaded.picture.format() == QImage::Format_RGB32 && !loaded.picture.hasAlphaChannel()),
                  "picture read in format %d", int(loaded.picture.format()));
    FS_FUZZ_CHECK(IsReadablePictureFile(path) == !loaded.picture.isNull(), "readable and read disagree");
    if (loaded.picture.isNull())
        return;
    // Empty when the control is too flat or too narrow for the picture's shape.
    const QSize expected = FittedTargetSize(control, loaded.picture.size());
    const QImage copy = CopyImageFitted(loaded.picture, loaded.picture.size(), control);
    FS_FUZZ_CHECK(expected.isEmpty() ? copy.isNull() : copy.size() == expected, "copy of %d x %d for %d x %d: %d x %d",
                  loaded.picture.width(), loaded.picture.height(), control.width(), control.height(), copy.width(),
                  copy.height());
}

/// The PNG loaders of the image controls.
void pngControls(const QString& path, QSize control)
{
    const TPictureLoad png = ReadPng(path);
    FS_FUZZ_CHECK(png.picture.isNull() != png.ok(), "PNG read: picture %d, error '%s'", int(!png.picture.isNull()),
                  fsfuzz::show(png.error).constData());
    const TPictureLoad fitted = LoadPngFitted(path, control);
    FS_FUZZ_CHECK(fitted.ok() == png.ok(), "fitted and read disagree");
    if (!png.ok())
        return;
    const QSize expected = FittedTargetSize(control, png.picture.size());
    FS_FUZZ_CHECK(fitted.picture.size() == expected, "fitted %d x %d, expected %d x %d", fitted.picture.width(),
                  fitted.picture.height(), expected.width(), expected.height());
    const TPictureLoad toWidth = LoadPngToWidth(path, control.width());
    const int tall = HeightForWidth(control.width(), png.picture.size());
    FS_FUZZ_CHECK(toWidth.ok() && toWidth.controlHeight == tall, "to width: height %d, expected %d",
                  toWidth.controlHeight, tall);
    FS_FUZZ_CHECK(tall <= 0 ? toWidth.picture.isNull() : toWidth.picture.size() == QSize(control.width(), tall),
                  "to width: %d x %d for %d x %d", toWidth.picture.width(), toWidth.picture.height(), control.width(),
                  tall);
}

/// The category pictures of the quick info and the data sheet, name in the tile folder.
void category(const QString& name, const QString& path)
{
    TPictureFolders folders;
    folders.TilePicFolder = folder->path() + QLatin1Char('/');
    folders.PrintPicFolder = folders.TilePicFolder;
    const TCategoryPictures pictures = TViewerDrawings(folders, QString()).ShowCategoryPictures(name, nullptr);
    const bool readable = !ReadRasterPicture(path).isNull();
    FS_FUZZ_CHECK(pictures.tileLoaded == readable, "tile loaded %d, the loader reads it %d", int(pictures.tileLoaded),
                  int(readable));
    FS_FUZZ_CHECK(pictures.print == pictures.tile, "the data sheet's picture differs from the tile");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing texts and pictures needs a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const int width = 1 + ((in.byte() << 8) | in.byte()) % 1200;
    const int height = 1 + ((in.byte() << 8) | in.byte()) % 900;
    const QSize control(width, height);
    const QByteArray bytes = in.rest();
    if (fs::metafile::kindOf(bytes) != fs::metafile::Kind::None)
        return 0;
    const QString name = QStringLiteral("picture.png");
    const QString path = folder->filePath(name);
    FS_FUZZ_CHECK(fsfuzz::writeAll(path, bytes), "cannot write %s", fsfuzz::show(path).constData());

    drawing(path, control);
    pngControls(path, control);
    category(name, path);
    return 0;
}
