#pragma once
// Windows metafiles (EMF and WMF) drawn into pictures: EMF through libemf2svg, WMF through libwmf,
// both to SVG in memory and from there through Qt SVG onto a white picture.
//
// Metafiles come from outside (drawings and wiring diagrams from the download server, pictures in
// tender texts), and neither library is hardened against damaged files. So every record is
// checked against its own size and the file first (sizes, counts, offsets, bitmap headers, colour
// tables and bits), and the check and the conversion run in a job of the reader program
// (platform/core/ChildProcess.h) with a time and memory limit: a file that still makes a library
// crash, loop or eat memory costs its picture, never the program. Qt SVG reads and draws the SVG in
// the same job, so that the pictures inside it (which Qt SVG decodes at whatever size their own
// headers name) and the drawing stay within those limits too; the job hands back the finished
// picture.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>

namespace fs::metafile {

enum class Kind { None, Emf, Wmf };

/// The kind of metafile the bytes begin with (the first 96 bytes are enough): an EMF header record
/// with its " EMF" signature; a WMF with the placeable header (key 0x9AC6CDD7) or the bare header
/// (type 1 or 2, 9 header words, version 0x0100 or 0x0300).
Kind kindOf(const QByteArray& head);

/// How much longer than its processor time a drawing's job may take on the clock.
inline constexpr int kWallClockFactor = 3;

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

/// Limits of the reader's job that draws a metafile. time is the processor time it may take: past
/// it the file is refused as too large, a verdict kept like the others. A job that has not ended
/// after kWallClockFactor times time on the clock (a machine busy with other work gives it only a
/// share of a processor) is taken for hung and killed; that says nothing about the file.
struct RenderLimits {
    std::chrono::milliseconds time{10000};
    qint64 memoryBytes = qint64(1) << 30;
};

/// The metafile drawn on white at its own size (at 96 dpi; at most kMaxMetafileSide pixels on its
/// longer side), checked and converted by the reader program (platform/core/ChildProcess.h) within
/// limits. A null picture when the bytes are no metafile, fail the record check, make an SVG whose
/// pictures Qt SVG would decode beyond twice the largest picture's size (or from files), or the
/// reader fails, crashes, overruns its limits or cannot be started (said in the log).
///
/// What the picture shows of a WMF: a placeable file's page; a file without the placeable header
/// (as RTF holds them) its window, set by its SetWindowOrg and SetWindowExt records before it
/// draws, and where it sets none, extent_hundredthMm from the origin (an RTF picture's \picw and
/// \pich, in 0.01 mm) when given; otherwise as far as its shapes reach. The picture's corners are
/// white where nothing was drawn.
///
/// Each file is converted once in a run: the reader's verdict (the picture, or its refusal of the
/// file) is kept by the bytes' content, the extent and the limits and handed out again, while
/// memory allows; a call for bytes that another thread is drawing waits for that result. A time-out,
/// a crash or a reader that could not start says nothing about the file and is not kept: the next
/// call tries again. Safe to call on any thread; it takes up to kWallClockFactor times limits.time,
/// so not on the window's.
QImage renderMetafile(const QByteArray& bytes, const RenderLimits& limits = {}, QSizeF extent_hundredthMm = {});

/// What renderMetafile gave for these bytes within the default limits earlier in this run, when
/// it is still kept: the picture, or a null picture when it failed. Nothing when they were not
/// drawn yet (or no longer kept), so that renderMetafile would convert them. Costs a read of the
/// bytes.
std::optional<QImage> keptMetafilePicture(const QByteArray& bytes);

/// The same in this process, for the reader's job and for the fuzz targets (which want to see a
/// library's faults themselves): checked first, like renderMetafile. why (when given) says why a
/// null picture is null.
QImage renderMetafileHere(const QByteArray& bytes, QSizeF extent_hundredthMm = {}, QString* why = nullptr);

/// An SVG text as the converters make it, drawn in this process as the reader's job draws it (on white,
/// at most kMaxMetafileSide pixels on its longer side): a null picture when the text is beyond
/// what a conversion may make, names a picture in a file, or holds pictures that Qt SVG would
/// decode beyond twice the largest picture's size. The last step of renderMetafileHere.
QImage renderConvertedSvg(const QByteArray& svg);

/// SVG text of an EMF or a WMF made in this process, unchecked: only for bytes that passed the
/// record check. Empty when the library fails. A WMF is framed as renderMetafile tells.
QByteArray emfToSvg(const QByteArray& emf);
QByteArray wmfToSvg(const QByteArray& wmf, QSizeF extent_hundredthMm = {});

namespace detail {

/// Bytes the pictures held in one drawing's SVG may take decoded together: twice the largest
/// picture drawn, 4 bytes a pixel.
inline constexpr qint64 kMaxEmbeddedPictureBytes = qint64(2) * kMaxMetafileSide * kMaxMetafileSide * 4;

/// Bytes a picture held in an SVG takes decoded and drawn, by its header: at least 4 a pixel
/// (drawing takes a 32-bit copy of a picture with fewer), 12 for a JPEG. -1 when it is no PNG or
/// JPEG, names no size, or is a PNG whose chunks reach past its bytes. Reads headers only.
qint64 decodedPictureBytes(const QByteArray& data);

/// The reader program's job "metafile": arguments the extent's width and height in 0.01 mm (0 for
/// none), input the metafile's bytes; the reply is the picture (see pictureFromReply), the error
/// the file's verdict.
bool metafileJob(const QStringList& arguments, const QByteArray& input, QByteArray* reply);

/// The picture of a metafile job's reply; null when the reply is not one.
QImage pictureFromReply(const QByteArray& reply);

/// The name of that job.
inline constexpr char kMetafileJob[] = "metafile";

/// How many metafiles renderMetafile has converted in this run (drawings handed out again from
/// what it keeps do not count).
std::uint64_t metafilesConverted();

} // namespace detail

} // namespace fs::metafile
