#pragma once
// Pictures fitted into image controls: a fixed-point bilinear resampler and the loaders built on
// it. Everything here works on QImage and sizes, without widgets; the image controls themselves
// are served by base/widgets/WKPictureControls.h.
//
// Resampling geometry: target pixel (i, j) samples the source at (i · xs, j · ys) with the steps
// xs = (source width − 1) / target width and ys likewise, in 16.16 fixed point, so the first
// target pixel is the first source pixel and the picture is scaled from its top left corner.
// The fitting loaders give the source one spare column and row on the right and at the bottom so
// that the last target pixels have a neighbour to blend with. That spare column and row is white
// (as is every transparent part of a PNG drawn into the source): the pictures of this program sit
// on white pages and white image controls, so the right and bottom edge pixels blend into white
// instead of into undefined memory or black.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

/// The target scaled from source at the size targetSize with the bilinear fixed-point resampler
/// (16 fractional bits, integer arithmetic only). The result is 24 bits per pixel
/// (QImage::Format_RGB888); an alpha channel of the source is dropped, not blended. Equal sizes
/// give an unscaled copy. Neighbours past the last column or row are the last column or row
/// itself, so any source of at least 1 × 1 pixels is safe. A null source or an empty target size
/// gives a null image.
QImage ResampleBitmap(const QImage& source, QSize targetSize);

/// The size into which a picture of pictureSize (w × h) plus its spare column and row is scaled
/// to fit inside a control of controlSize (cw × ch), aspect kept: when ch / cw ≥ h / w, cw wide
/// and Round(cw · (h + 1) / (w + 1)) high, else ch high and Round(ch · (w + 1) / (h + 1)) wide
/// (Round: halves to even). An empty size when the control or the picture has no area.
QSize FittedTargetSize(QSize controlSize, QSize pictureSize);

/// The height that a control of controlWidth gets for a picture of pictureSize scaled to its
/// width: Round(controlWidth / w · h) (halves to even); 0 when the picture has no width.
int HeightForWidth(int controlWidth, QSize pictureSize);

/// What a picture loader hands back. error is empty on success and also when there was quietly
/// nothing to load (empty name, missing file): picture is then null. An unreadable file gives a
/// null picture and an error text naming the file.
struct TPictureLoad {
    QImage picture;
    /// Control height set by LoadPngToWidth; -1 where the loader does not change it.
    int controlHeight = -1;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

/// Reads a picture file through whichever of Qt's readers takes it (PNG, JPEG, BMP, GIF, …), told
/// by the content, not by the name. What the file does not hold (the rows of a BMP cut short, the
/// pixels a run-length BMP skips, which Qt's reader leaves as the memory happened to hold them) is
/// white, or the first colour of a picture with a colour table. A null picture when the file
/// cannot be read, also for a PNG whose chunks reach past the file (see PngChunks.h).
QImage ReadRasterPicture(const QString& fileName);

/// Reads a PNG file through Qt's PNG reader. A null image and an empty error for an empty name or
/// a missing file; a null image and an error text for a file that is not a readable PNG (also one
/// whose chunks reach past the file).
TPictureLoad ReadPng(const QString& fileName);

/// The PNG scaled to fit inside a control of controlSize, aspect kept (see FittedTargetSize); the
/// picture is drawn into a white source one column and one row larger before resampling.
TPictureLoad LoadPngFitted(const QString& fileName, QSize controlSize);

/// The PNG scaled to the control's width: controlHeight = HeightForWidth(controlWidth, picture
/// size) and picture is the PNG resampled (without spare column or row) to controlWidth ×
/// controlHeight (null when that has no area).
TPictureLoad LoadPngToWidth(const QString& fileName, int controlWidth);

/// A picture shown in a source control of sourceControlSize, copied into a control of
/// targetControlSize: the picture is drawn at its natural size at the top left of a white source
/// of (source control width + 1) × (source control height + 1), which is scaled to
/// FittedTargetSize(targetControlSize, sourceControlSize). Null when the picture has no width or
/// height or either control has no area.
QImage CopyImageFitted(const QImage& picture, QSize sourceControlSize, QSize targetControlSize);

/// The colour of a colour value stored by the catalogue and the form layouts as $00BBGGRR (red in
/// the lowest byte). Negative values name system colours and values above $00FFFFFF special
/// markers ("none", "default"); neither has a fixed value, so both give an invalid QColor.
QColor ColorFromTColor(qint64 value);
