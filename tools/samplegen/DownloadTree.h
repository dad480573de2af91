#pragma once
// The download server's tree of the sample data set: the files the catalogue names for the
// viewer's pictures, as a web server of the maker would hold them.
//
//   <folder>/Drawing/   drawings (PNG) and the base pictures of drawings made of data (PNG, one EMF)
//   <folder>/WD/        wiring diagrams (PNG, small: at or below the program's 5,000-byte stale size,
//                       so the program fetches them again on every display)
//   <folder>/CS_Files/  mounting schemes ("DE_…_Vers<n>.png")
//
// Every picture is drawn pixel by pixel (no fonts), the same bytes on every run.

#include <QByteArray>
#include <QString>

#include <set>

namespace fs::samplegen {

struct DownloadTreeFiles {
    std::set<QString> drawings, dataDrawingPictures, wiringDiagrams, mountingSchemes;
};

/// At most this many files of each kind are written (a large catalogue names thousands of
/// drawings; the rest answer "not found", as a server that lacks a file does).
inline constexpr int kMaxDownloadTreeFiles = 200;

/// A small valid EMF metafile (header, a pen and brush selected, a rectangle, a cross and an
/// ellipse, end record) of width × height device pixels.
QByteArray sampleEmf(int width, int height);

/// A dimensioned-drawing look-alike as PNG: outline, centre lines and a hatched field whose
/// pattern follows the name; well above 5,000 bytes for the default size.
QByteArray drawingPicture(const QString& name, int width, int height);

/// A wiring-diagram look-alike as PNG: a few terminals and wires on white; a few hundred bytes.
QByteArray wiringPicture(const QString& name);

/// Writes the tree below folder (created when missing), every file through a safe write. False
/// with a message naming the file otherwise.
bool writeDownloadTree(const QString& folder, const DownloadTreeFiles& files, QString* error);

} // namespace fs::samplegen
