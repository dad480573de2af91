#pragma once
// The viewer's pictures of the selected variant and fan type: the dimensioned drawing (with the
// texts of its drawing data written on it), the wiring diagram, the mounting scheme and the
// category pictures. Pictures are taken from the download folders below the data folder and, when
// no usable local copy exists, fetched silently from the download server.
//
// Everything here works on files and QImage; the viewer puts the results into its controls.
//
// Safety rules of the downloads:
// - catalogue file names are accepted only as plain names (IsPlainFileName), otherwise the picture
//   is treated as missing and nothing on disk is touched;
// - a picture is fetched to a temporary file beside its place and renamed into place only when
//   the server answered with success and the file decodes as a picture; an older copy stays until
//   then, and only regular files are ever deleted or replaced.

#include "FileFetch.h"
#include "ViewerFileNames.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

struct TAppData;
struct TDrawDatas;
class TFanListItem;
class TVariante;

/// Result codes of the drawing (besides the download statuses of base/WKDownload.h): the codes of
/// FetchIfMissing (FileFetch.h), through which every picture is fetched.
inline constexpr int kDrawingShown = kFetchOk;
/// No file to show: no drawing file, a drawing made of data without picture, or a name that is
/// not a plain file name.
inline constexpr int kDrawingNoFile = kFetchNoFile;
/// The download raised an exception.
inline constexpr int kDrawingDownloadException = kFetchException;
/// The download arrived but is no picture this program can read (an error page, a cut-off or
/// damaged file). The file is not kept.
inline constexpr int kDrawingNotAPicture = kFetchNotUsable;
/// The local file cannot be created (as the download status 555), also when something other than
/// a regular file (a folder, a link) lies at the picture's local path; that is left alone.
inline constexpr int kDrawingNotAFile = kFetchNotAFile;

/// Local copies at or below this size (bytes) are stale: they are fetched again, and replaced when
/// the new copy is good.
inline constexpr qint64 kStalePictureSize = 5000;

/// The note shown in place of a metafile drawing that cannot be drawn here.
QString MetafileNote(const QString& format);

/// What the drawing page says in place of a drawing that is not shown, by the status of
/// LoadDrawingPicture: no drawing, server not reachable, not on the server, damaged file, …
QString DrawingStatusText(int status);

/// The canvas of a drawing made of data: its picture is fitted into this size (aspect kept), and
/// the positions of its texts are pixels of that fitted picture.
inline constexpr QSize kDrawingCanvasSize(800, 600);

/// How pictures are fetched (see TFileDownloader). The program's downloader is DownloadFile
/// without a progress window.
using TPictureDownloader = TFileDownloader;

/// The folders the pictures live in, each with a trailing "/" (from TAppData).
struct TPictureFolders {
    QString DrawingFolder;  ///< drawings
    QString WiringFolder;   ///< wiring diagrams
    QString CSFolder;       ///< mounting schemes: DownloadFolder + "CS_Files/"
    QString TilePicFolder;  ///< category pictures of the quick info
    QString PrintPicFolder; ///< category pictures of the data sheet

    static TPictureFolders FromAppData(const TAppData& data);
};

/// A drawing for the drawing page and the data sheet.
struct TDrawingPicture {
    /// kDrawingShown, kDrawingNoFile, a download status, kDrawingDownloadException,
    /// kDrawingNotAPicture or kDrawingNotAFile.
    int status = kDrawingNoFile;
    /// The whole drawing at its own size, or for a drawing made of data its picture fitted into
    /// kDrawingCanvasSize with the texts written on it (the data sheet's picture). Null unless
    /// shown.
    QImage full;
    /// full fitted into the drawing page's control, aspect kept. Null unless shown.
    QImage fitted;
    /// Set when the file is a metafile this program cannot draw (status kDrawingNotAPicture): the
    /// note to show in place of the picture, and the local file the desktop can open.
    QString note;
    QString localFile;
    bool shown() const { return status == kDrawingShown; }
};

/// A wiring diagram for its tender page.
struct TWiringPicture {
    bool shown = false;
    QImage fitted; ///< the diagram fitted into the page's control
    QImage full;   ///< the diagram at its own size
};

/// A mounting scheme for its scroll box.
struct TMountingPicture {
    /// The scroll box is shown (the fan type names a scheme and a local copy exists or arrived).
    bool visible = false;
    QImage picture;         ///< the scheme scaled to the box width; null when it cannot be read
    QImage source;          ///< the scheme at its own size on white (for a box of another width)
    int controlHeight = -1; ///< height of the image control for that width
};

/// The category pictures of the quick info (tile) and the data sheet (print).
struct TCategoryPictures {
    bool tileLoaded = false; ///< the tile picture was found: the quick info shows `tile`
    QImage tile;
    QImage print; ///< the print picture, or a copy of the shown tile picture when it is missing
};

class TViewerDrawings {
public:
    /// baseUrl: the download server's base address ending with "/" (empty: nothing is fetched).
    /// downloader: how files are fetched; empty takes DownloadFile without a progress window.
    TViewerDrawings(TPictureFolders folders, QString baseUrl, TPictureDownloader downloader = {});

    /// The drawing of the variant fitted into a control of targetSize. Without a variant or a fan
    /// entry: kDrawingNoFile. A variant whose drawing data carry a DrawingID shows the data's
    /// picture with its texts; otherwise its DrawingFile.
    TDrawingPicture ShowDrawing(const TVariante* variant, const TFanListItem* fanEntry, QSize targetSize) const;

    /// The drawing from fileName (a plain name below the drawing folder) with the texts of data
    /// written on it when data.DrawingID is set (then data.Picture, relative to the drawing folder
    /// or below it, names the file). Local copies of kStalePictureSize bytes or less, and local
    /// copies that are no readable picture, are fetched again; when that fails a stale copy is
    /// shown, a damaged one is not. PNG, JPEG, BMP, EMF and WMF drawings are drawn; a metafile
    /// that cannot be drawn gives kDrawingNotAPicture with the note and its local file.
    TDrawingPicture LoadDrawingPicture(QSize targetSize, const QString& fileName, const TDrawDatas& data) const;

    /// The wiring diagram (variant's SchaltBild below the wiring folder) fitted into targetSize.
    /// Not shown without variant, fan entry or SchaltBild, for a name that is not plain, or when
    /// no local copy exists or arrives that the picture loader reads.
    TWiringPicture ShowWiringDiagram(const TVariante* variant, const TFanListItem* fanEntry, QSize targetSize) const;

    /// The mounting scheme of the fan type (TKesvan::Aufbauschema) scaled to width. "LNG_" becomes
    /// "DE_"; local copies are used whatever their size. A name "…_Vers<n>.<ext>" that is fetched
    /// removes the local versions 1 … n-1 once version n is in place.
    TMountingPicture ShowMountingScheme(const QString& aufbauschema, int width) const;

    /// The category pictures for name; an empty name takes the fan entry's category picture.
    /// shownTile is the picture the quick info shows now (copied for the data sheet when the
    /// print picture is missing and no tile picture is found).
    TCategoryPictures ShowCategoryPictures(const QString& name, const TFanListItem* fanEntry,
                                           const QImage& shownTile = QImage()) const;

    /// How this instance fetches files.
    const TPictureDownloader& Downloader() const { return downloader_; }

    /// With a collector set, nothing is downloaded: every fetch a picture needs is appended to
    /// it instead and counts as failed for this call (a stale copy is then shown as it is). The
    /// requests can be run later with FetchIfMissing, off the window's thread. nullptr: fetch.
    /// The collector must outlive the calls made while it is set.
    /// With deferMetafiles as well, no metafile is converted either (a conversion takes a child
    /// process and up to its time limit): a local metafile that was not drawn before in this run
    /// (NeedsMetafileConversion) counts as not there yet, and its request goes to the collector,
    /// whose FetchIfMissing checks the copy, and so converts it, before it fetches anything.
    void SetFetchCollector(std::vector<TFetchRequest>* collector, bool deferMetafiles = false)
    {
        collector_ = collector;
        deferMetafiles_ = deferMetafiles;
    }

private:
    /// Makes sure folder + name holds a usable picture (FetchIfMissing of FileFetch.h):
    /// fetched when missing, or when stale (size at most kStalePictureSize) with staleRule.
    int EnsureLocal(const QString& folder, const QString& name, const QString& serverPath, bool staleRule,
                    const QString& versionExtension = QString()) const;

    /// True when path is a metafile this call leaves unconverted (see SetFetchCollector).
    bool Deferred(const QString& path) const;

    TPictureFolders folders_;
    QString baseUrl_;
    TPictureDownloader downloader_;
    std::vector<TFetchRequest>* collector_ = nullptr;
    bool deferMetafiles_ = false;
};
