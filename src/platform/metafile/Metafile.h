#pragma once
// Windows metafiles (EMF and WMF) drawn into pictures: EMF through libemf2svg, WMF through libwmf,
// both to SVG in memory and from there through Qt SVG onto a white picture.
//
// Metafiles come from outside (drawings and wiring diagrams from the download server, pictures in
// tender texts), and neither library is hardened against damaged files. So every record is
// checked against its own size and the file first (sizes, counts, offsets, bitmap headers, colour
// tables and bits), and the check and the conversion run in a child process with a time and
// memory limit: a file that still makes a library crash, loop or eat memory costs its picture,
// never the program. Qt SVG reads and draws the SVG in the same child, so that the pictures inside
// it (which Qt SVG decodes at whatever size their own headers name) and the drawing stay within
// those limits too; the child hands back the finished picture.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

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
/// bytes are no metafile, fail the record check, make an SVG whose pictures Qt SVG would decode
/// beyond twice the largest picture's size (or from files), or the child fails, crashes or
/// overruns its limits.
///
/// What the picture shows of a WMF: a placeable file's page; a file without the placeable header
/// (as RTF holds them) its window, set by its SetWindowOrg and SetWindowExt records before it
/// draws, and where it sets none, extent_hundredthMm from the origin (an RTF picture's \picw and
/// \pich, in 0.01 mm) when given; otherwise as far as its shapes reach. The picture's corners are
/// white where nothing was drawn.
///
/// Each file is converted once in a run: the result (a failure too) is kept by the bytes' content,
/// the extent and the limits and handed out again, while memory allows; a call for bytes that
/// another thread is drawing waits for that result. Safe to call on any thread; it takes up to
/// limits.time, so not on the window's.
QImage renderMetafile(const QByteArray& bytes, const RenderLimits& limits = {}, QSizeF extent_hundredthMm = {});

/// What renderMetafile gave for these bytes within the default limits earlier in this run, when
/// it is still kept: the picture, or a null picture when it failed. Nothing when they were not
/// drawn yet (or no longer kept), so that renderMetafile would convert them. Costs a read of the
/// bytes.
std::optional<QImage> keptMetafilePicture(const QByteArray& bytes);

/// The same in this process, for the child's work and for the fuzz targets (which want to see a
/// library's faults themselves): checked first, like renderMetafile.
QImage renderMetafileHere(const QByteArray& bytes, QSizeF extent_hundredthMm = {});

/// An SVG text as the converters make it, drawn in this process as the child draws it (on white,
/// at most kMaxMetafileSide pixels on its longer side): a null picture when the text is beyond
/// what a conversion may make, names a picture in a file, or holds pictures that Qt SVG would
/// decode beyond twice the largest picture's size. The last step of renderMetafileHere.
QImage renderConvertedSvg(const QByteArray& svg);

/// SVG text of an EMF or a WMF made in this process, unchecked: only for bytes that passed the
/// record check. Empty when the library fails. A WMF is framed as renderMetafile tells.
QByteArray emfToSvg(const QByteArray& emf);
QByteArray wmfToSvg(const QByteArray& wmf, QSizeF extent_hundredthMm = {});

namespace detail {

/// Runs convert in a child process within limits and hands back what it made, byte for byte;
/// empty when convert gives nothing or the child fails, crashes or overruns its limits. started
/// (when given): whether the child came to run (see runInChildProcess).
QByteArray convertInChild(const std::function<QByteArray()>& convert, const RenderLimits& limits,
                          bool* started = nullptr);

/// How many metafiles renderMetafile has converted in this run (drawings handed out again from
/// what it keeps do not count).
std::uint64_t metafilesConverted();

} // namespace detail

} // namespace fs::metafile
