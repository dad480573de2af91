#pragma once
// Reading the picture files of drawings and wiring diagrams (raster pictures, EMF and WMF
// metafiles) and writing the texts of a drawing onto its picture.

#include "fancomp/KesvanRecords.h"
#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

/// A picture read from a file.
struct TLoadedPicture {
    QImage picture; ///< null when the file cannot be drawn
    /// "EMF" or "WMF" for a metafile that could not be drawn (damaged, refused by the record
    /// check, or too much for the drawing's limits); the desktop may still open it.
    QString unsupportedFormat;
};

/// Reads a drawing file: PNG, JPEG, BMP, GIF (whatever Qt's image readers take) or an EMF or WMF
/// metafile, drawn on white at its own size (at most kMaxMetafileSide pixels on its longer side)
/// in a child process with limits, once a run (fs::metafile::renderMetafile). The format is told
/// by the content, not by the name.
TLoadedPicture ReadPictureFile(const QString& path);

/// True when ReadPictureFile draws the file.
bool IsReadablePictureFile(const QString& path);

/// True when path holds a metafile that ReadPictureFile would convert now: one not drawn before in
/// this run (or whose picture is no longer kept). Such a read takes a child process and up to its
/// time limit, so it is not made on the window's thread.
bool NeedsMetafileConversion(const QString& path);

/// For tests: a function that ReadPictureFile calls, on the thread reading, before it draws a
/// metafile whose picture is not kept from an earlier drawing (the read converts it, or waits for
/// the thread that converts it). Null, as the program runs: none.
void SetMetafileConversionWatch(void (*watch)());

/// Longest side of a drawn metafile, pixels.
inline constexpr int kMaxMetafileSide = fs::metafile::kMaxMetafileSide;

/// Writes each item's text onto picture: black, transparent background, font size FontSize (points
/// at 96 dpi), the top left of the text at (PositionX, PositionY) picture pixels, turned
/// counter-clockwise by Orientation degrees about that point.
void WriteDrawingTexts(QImage& picture, const std::vector<TDrawItem>& items);
