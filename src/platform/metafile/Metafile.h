#pragma once
// Windows metafiles (EMF and WMF) drawn into pictures: EMF through libemf2svg, WMF through libwmf,
// both to SVG in memory and from there through Qt SVG onto a white picture.
//
// Metafiles come from outside (drawings and wiring diagrams from the download server, pictures in
// tender texts), and neither library is hardened against damaged files. So every record is
// checked against its own size and the file first (sizes, counts, offsets, bitmap headers, colour
// tables and bits), and the check and the conversion run in a child process with a time and
// memory limit: a file that still makes a library crash, loop or eat memory costs its picture,
// never the program. The SVG that comes back is drawn here by Qt SVG (as SVG drawings are): Qt's
// painter hands large pictures to its own threads, which a forked child does not have.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>

namespace fs::metafile {

enum class Kind { None, Emf, Wmf };

/// The kind of metafile the bytes begin with (the first 96 bytes are enough): an EMF header record
/// with its " EMF" signature; a WMF with the placeable header (key 0x9AC6CDD7) or the bare header
/// (type 1 or 2, 9 header words, version 0x0100 or 0x0300).
Kind kindOf(const QByteArray& head);

/// Files bigger than this are not drawn.
inline constexpr qsizetype kMaxMetafileBytes = 64 * 1024 * 1024;
/// Longest side of a drawn metafile, pixels.
inline constexpr int kMaxMetafileSide = 4000;

/// True when every record of the EMF lies inside the file, ends with the end record, and holds
/// what its counts, sizes and offsets promise (points, texts, regions, palettes, bitmaps with
/// their headers, colour tables and bits). why, when given, names the first fault.
bool emfRecordsSafe(const QByteArray& emf, QString* why = nullptr);

/// The same for a WMF (with or without the placeable header).
bool wmfRecordsSafe(const QByteArray& wmf, QString* why = nullptr);

/// Limits of the child process that draws a metafile.
struct RenderLimits {
    std::chrono::milliseconds time{10000};
    qint64 memoryBytes = qint64(1) << 30;
};

/// The metafile drawn on white at its own size (at 96 dpi; at most kMaxMetafileSide pixels on its
/// longer side), checked and converted in a child process within limits. A null picture when the
/// bytes are no metafile, fail the record check, or the child fails, crashes or overruns its
/// limits.
///
/// What the picture shows of a WMF: a placeable file's page; a file without the placeable header
/// (as RTF holds them) its window, set by its SetWindowOrg and SetWindowExt records before it
/// draws, and where it sets none, extent_hundredthMm from the origin (an RTF picture's \picw and
/// \pich, in 0.01 mm) when given; otherwise as far as its shapes reach. The picture's corners are
/// white where nothing was drawn.
QImage renderMetafile(const QByteArray& bytes, const RenderLimits& limits = {}, QSizeF extent_hundredthMm = {});

/// The same in this process, for the child's work and for the fuzz targets (which want to see a
/// library's faults themselves): checked first, like renderMetafile.
QImage renderMetafileHere(const QByteArray& bytes, QSizeF extent_hundredthMm = {});

/// SVG text of an EMF or a WMF made in this process, unchecked: only for bytes that passed the
/// record check. Empty when the library fails. A WMF is framed as renderMetafile tells.
QByteArray emfToSvg(const QByteArray& emf);
QByteArray wmfToSvg(const QByteArray& wmf, QSizeF extent_hundredthMm = {});

namespace detail {

/// Runs convert in a child process within limits and hands back what it made (an SVG text),
/// byte for byte; empty when convert gives nothing or the child fails, crashes or overruns its
/// limits.
QByteArray convertInChild(const std::function<QByteArray()>& convert, const RenderLimits& limits);

} // namespace detail

} // namespace fs::metafile
