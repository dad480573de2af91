#pragma once
// Reading the picture files of drawings and wiring diagrams (raster pictures and EMF metafiles)
// and writing the texts of a drawing onto its picture.

#include "fancomp/KesvanRecords.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

/// A picture read from a file.
struct TLoadedPicture {
    QImage picture; ///< null when the file cannot be drawn
    /// "WMF" for a Windows metafile: a valid file this program cannot draw (the desktop may open it).
    QString unsupportedFormat;
};

/// Reads a drawing file: PNG, JPEG, BMP, GIF (whatever Qt's image readers take) or an EMF
/// metafile, drawn on white at its own size (at most kMaxMetafileSide pixels on its longer side).
/// The format is told by the content, not by the name.
TLoadedPicture ReadPictureFile(const QString& path);

/// True when the file is a picture ReadPictureFile draws, or a WMF metafile with a valid header.
bool IsReadablePictureFile(const QString& path);

/// An EMF metafile drawn on white at its own size; null when the bytes are no EMF file or the
/// conversion fails.
QImage RenderEmf(const QByteArray& bytes);

/// Longest side of a drawn metafile, pixels.
inline constexpr int kMaxMetafileSide = 4000;

/// Writes each item's text onto picture: black, transparent background, font size FontSize (points
/// at 96 dpi), the top left of the text at (PositionX, PositionY) picture pixels, turned
/// counter-clockwise by Orientation degrees about that point.
void WriteDrawingTexts(QImage& picture, const std::vector<TDrawItem>& items);
