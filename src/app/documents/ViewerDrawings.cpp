// TViewerDrawings: the picture folders from the application data, the local copy of a picture
// fetched when missing, and the dimensioned drawing, wiring diagram, mounting scheme and category
// pictures read for the viewer.
#include "ViewerDrawings.h"

#include "AppData.h"
#include "FileFetch.h"
#include "ViewerDrawingFiles.h"
#include "base/WKDownload.h"
#include "base/WKLanguage.h"
#include "base/WKPictures.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "platform/metafile/Metafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>


namespace {

// TViewerDrawings reduces each picture to a plain name in its folder and calls EnsureLocal.
// EnsureLocal builds a FetchIfMissing request: the server address from baseUrl_, a server
// subfolder and the percent-encoded name, a readable-picture check, the stale-size rule and a
// version extension. It then either fetches or, with a collector set, records the request and
// reports 206. The Show and Load methods read the local file afterwards and fit it to the
// requested size. DrawingStatusText turns their status into the drawing page's text. These
// constants are the server subfolders of drawings, wiring diagrams and mounting schemes.
const QString kDrawingServerPath = QStringLiteral("Drawing/");
const QString kWiringServerPath = QStringLiteral("WD/");
const QString kCSServerPath = QStringLiteral("CS_Files/");

/// The name below folder when path lies there; the path itself otherwise (then it is no plain
/// name and is refused).
QString NameBelow(const QString& path, const QString& folder)
{
    // Example: path "D:/data/Drawing/a.png" with folder "D:/data/Drawing/" gives "a.png".
    if (!folder.isEmpty() && path.startsWith(folder))
        return path.mid(folder.size());
    return path;
}

} // namespace

QString MetafileNote(const QString& format)
{
    return QStringLiteral("Zeichnung im Format %1 kann nicht angezeigt werden").arg(format);
}

QString DrawingStatusText(int status)
{
    switch (status) {
    case kDrawingShown:
        return QString();
    case kDrawingNoFile:
        return QStringLiteral("Keine Zeichnung vorhanden.");
    // 206 is also what EnsureLocal returns for a collected or cancelled fetch, so both read as a
    // broken-off transfer.
    case 206:
    case -1:
        return QStringLiteral("Die Zeichnung konnte nicht geladen werden: Der Download-Server ist nicht erreichbar "
                              "oder die Übertragung brach ab.");
    case 404:
        return QStringLiteral("Die Zeichnung liegt nicht auf dem Download-Server.");
    case kDrawingNotAPicture:
        return QStringLiteral("Die Zeichnung ist beschädigt: Die Datei ist kein lesbares Bild.");
    case kDrawingNotAFile:
        return QStringLiteral("Die Zeichnung kann nicht im Download-Ordner gespeichert werden.");
    case kDrawingDownloadException:
        return QStringLiteral("Beim Laden der Zeichnung ist ein Fehler aufgetreten.");
    default:
        return QStringLiteral("Die Zeichnung konnte nicht geladen werden.");
    }
}

TPictureFolders TPictureFolders::FromAppData(const TAppData& data)
{
    TPictureFolders f;
    f.DrawingFolder = data.DrawingFolder;
    f.WiringFolder = data.WiringFolder;
    // Without a download folder CSFolder stays empty, and ShowMountingScheme then shows nothing.
    f.CSFolder = data.DownloadFolder.isEmpty() ? QString() : data.DownloadFolder + QStringLiteral("CS_Files/");
    f.TilePicFolder = data.TilePicFolder;
    f.PrintPicFolder = data.PrintPicFolder;
    return f;
}

TViewerDrawings::TViewerDrawings(TPictureFolders folders, QString baseUrl, TPictureDownloader downloader)
    : folders_(std::move(folders))
    , baseUrl_(std::move(baseUrl))
    , downloader_(std::move(downloader))
{
    if (!downloader_)
        downloader_ = [](const QString& url, const QString& localPath, int& status) {
            return DownloadFile(url, localPath, status, false);
        };
}

int TViewerDrawings::EnsureLocal(const QString& folder, const QString& name, const QString& serverPath,
                                 bool staleRule, const QString& versionExtension) const
{
    TFetchRequest request;
    request.folder = folder;
    request.name = name;
    // An address is built only for a plain name and a known server; "A B.png" is requested as
    // "A%20B.png".
    if (!baseUrl_.isEmpty() && IsPlainFileName(name))
        request.url = baseUrl_ + serverPath + QString::fromLatin1(QUrl::toPercentEncoding(name));
    request.usable = [](const QString& path) { return IsReadablePictureFile(path); };
    // A damaged copy (cut off, overwritten) is fetched again rather than failing at every display.
    request.recheckCached = true;
    // A staleSize of 0 switches the stale rule off, so mounting schemes keep small local copies.
    request.staleSize = staleRule ? kStalePictureSize : 0;
    request.versionExtension = versionExtension;
    // A local metafile still awaiting conversion is collected before FetchIfMissing runs. Its
    // usable check would call ReadPictureFile and convert the metafile on this thread.
    if (!folder.isEmpty() && IsPlainFileName(name) && Deferred(ExistingLocalFile(folder, name))) {
        collector_->push_back(request);
        return 206;
    }
    TFileDownloader download = downloader_;
    // With a collector, FetchIfMissing still checks the local copy, but any transfer it asks for
    // is recorded and fails with 206. The lambda holds request by reference and is used only
    // within the call below.
    if (collector_)
        download = [this, &request](const QString&, const QString&, int& status) {
            collector_->push_back(request);
            status = 206;
            return false;
        };
    const TFetchResult fetched = FetchIfMissing(download, request);
    // Pictures are fetched without a window: nothing to cancel, so a broken-off answer it is.
    return fetched.status == kFetchCancelled ? 206 : fetched.status;
}

bool TViewerDrawings::Deferred(const QString& path) const
{
    // NeedsMetafileConversion comes last because it reads the file's head.
    return deferMetafiles_ && collector_ && !path.isEmpty() && NeedsMetafileConversion(path);
}

TDrawingPicture TViewerDrawings::ShowDrawing(const TVariante* variant, const TFanListItem* fanEntry,
                                             QSize targetSize) const
{
    if (!variant || !fanEntry)
        return {};
    TDrawDatas data = variant->DrawDatas;
    // With drawing data, a Picture given below the variant's DrawingPath is cut down to its name;
    // LoadDrawingPicture cuts it again against the drawing folder.
    if (!data.DrawingID.isEmpty())
        data.Picture = NameBelow(data.Picture, variant->DrawingPath);
    return LoadDrawingPicture(targetSize, variant->DrawingFile, data);
}

TDrawingPicture TViewerDrawings::LoadDrawingPicture(QSize targetSize, const QString& fileName,
                                                    const TDrawDatas& data) const
{
    TDrawingPicture result;
    const bool fromData = !data.DrawingID.isEmpty();
    const QString name = fromData ? NameBelow(data.Picture, folders_.DrawingFolder) : fileName;
    if (name.isEmpty())
        return result;
    result.status = EnsureLocal(folders_.DrawingFolder, name, kDrawingServerPath, true);
    const QString path = ExistingLocalFile(folders_.DrawingFolder, name);
    // A metafile this program cannot draw, which no fetch could replace, still gets its note and
    // its local file, so that the user can open it with another program.
    if (result.status != kDrawingShown
        && (path.isEmpty() || fs::metafile::kindOf(ReadFileHead(path, 96)) == fs::metafile::Kind::None))
        return result;
    // A deferred metafile is left unread and keeps EnsureLocal's status (206 from the collector).
    if (Deferred(path))
        return result;
    const TLoadedPicture loaded = ReadPictureFile(path);
    if (loaded.picture.isNull()) {
        // Any unreadable file ends as kDrawingNotAPicture, whatever EnsureLocal returned. Only a
        // metafile also gets the note and its local path.
        result.status = kDrawingNotAPicture;
        if (!loaded.unsupportedFormat.isEmpty()) {
            result.note = MetafileNote(loaded.unsupportedFormat);
            result.localFile = path;
        }
        return result;
    }
    result.full = loaded.picture;
    if (fromData) {
        // The texts' positions are pixels of the picture fitted into the drawing canvas: they are
        // written after the fitting, so texts beyond the picture's own size stay on it.
        result.full = CopyImageFitted(loaded.picture, loaded.picture.size(), kDrawingCanvasSize)
                          .convertToFormat(QImage::Format_RGB32);
        // The items are copied, so translating their texts leaves the variant's drawing data
        // unchanged.
        std::vector<TDrawItem> items = data.List;
        for (TDrawItem& item : items)
            item.Content = TranslateText(item.Content);
        WriteDrawingTexts(result.full, items);
    }
    // fitted is made from full, so a drawing made of data shows its texts in the control as well.
    result.fitted = CopyImageFitted(result.full, result.full.size(), targetSize);
    result.localFile = path;
    return result;
}

TWiringPicture TViewerDrawings::ShowWiringDiagram(const TVariante* variant, const TFanListItem* fanEntry,
                                                  QSize targetSize) const
{
    TWiringPicture result;
    if (!variant || !fanEntry || variant->SchaltBild.isEmpty())
        return result;
    // Unlike the drawing, any status other than kDrawingShown hides the wiring diagram, a local
    // metafile included.
    if (EnsureLocal(folders_.WiringFolder, variant->SchaltBild, kWiringServerPath, true) != kDrawingShown)
        return result;
    const TLoadedPicture loaded = ReadPictureFile(ExistingLocalFile(folders_.WiringFolder, variant->SchaltBild));
    if (loaded.picture.isNull())
        return result;
    result.fitted = CopyImageFitted(loaded.picture, loaded.picture.size(), targetSize);
    // full is kept only when fitting gave a picture.
    result.shown = !result.fitted.isNull();
    if (result.shown)
        result.full = loaded.picture;
    return result;
}

TMountingPicture TViewerDrawings::ShowMountingScheme(const QString& aufbauschema, int width) const
{
    TMountingPicture result;
    const QString name = MountingSchemeLocalName(aufbauschema);
    if (name.isEmpty() || !IsPlainFileName(name) || folders_.CSFolder.isEmpty())
        return result;
    // Once a new version is in place, the older versions of the same scheme go.
    if (EnsureLocal(folders_.CSFolder, name, kCSServerPath, false, QFileInfo(name).suffix()) != kDrawingShown)
        return result;
    // The box is shown as soon as a local copy exists, even when the copy cannot be read and
    // picture stays null.
    result.visible = true;
    const QString path = ExistingLocalFile(folders_.CSFolder, name);
    const TPictureLoad load = LoadPngToWidth(path, width);
    if (load.ok() && !load.picture.isNull()) {
        result.picture = load.picture;
        result.controlHeight = load.controlHeight;
        const QImage own = ReadPng(path).picture;
        // The scheme is read a second time at its own size and drawn onto white RGB32, ready for
        // another box width.
        result.source = QImage(own.size(), QImage::Format_RGB32);
        result.source.fill(Qt::white);
        QPainter(&result.source).drawImage(0, 0, own);
    }
    return result;
}

TCategoryPictures TViewerDrawings::ShowCategoryPictures(const QString& name, const TFanListItem* fanEntry,
                                                        const QImage& shownTile) const
{
    TCategoryPictures result;
    QString picture = name;
    // An empty name falls back to the category picture of the fan entry's parent.
    if (picture.isEmpty() && fanEntry && fanEntry->FParent)
        picture = fanEntry->FParent->FPicFile;
    // One plain-name check guards both folders. A name that is not plain leaves tile and print
    // null, so print becomes shownTile.
    const bool plain = IsPlainFileName(picture);
    if (plain && !folders_.TilePicFolder.isEmpty()) {
        const QString tile = ExistingLocalFile(folders_.TilePicFolder, picture);
        if (!tile.isEmpty())
            result.tile = ReadRasterPicture(tile);
        result.tileLoaded = !result.tile.isNull();
    }
    if (plain && !folders_.PrintPicFolder.isEmpty()) {
        const QString print = ExistingLocalFile(folders_.PrintPicFolder, picture);
        if (!print.isEmpty())
            result.print = ReadRasterPicture(print);
    }
    if (result.print.isNull())
        result.print = result.tileLoaded ? result.tile : shownTile;
    return result;
}
