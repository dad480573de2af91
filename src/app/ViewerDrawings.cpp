#include "app/ViewerDrawings.h"

#include "app/AuxiliaryKFX.h"
#include "app/ViewerDrawingFiles.h"
#include "base/WKDownload.h"
#include "base/WKLanguage.h"
#include "base/WKPictures.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <exception>

namespace {

const QString kDrawingServerPath = QStringLiteral("Drawing/");
const QString kWiringServerPath = QStringLiteral("WD/");
const QString kCSServerPath = QStringLiteral("CS_Files/");

/// Something lies at path that is not a regular file (a folder, a link, a device).
bool IsOtherThanRegularFile(const QFileInfo& info)
{
    return info.isSymLink() || (info.exists() && !info.isFile());
}

/// The regular file at path, or when it is missing the one in its folder whose name differs only
/// in letter case (the catalogue was made on a case-insensitive system). Empty when none.
QString ExistingFile(const QString& folder, const QString& name)
{
    const QFileInfo exact(folder + name);
    if (exact.exists() || exact.isSymLink())
        return exact.filePath();
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return QString();
}

/// Removes a regular file; anything else (folder, link) stays.
void RemoveRegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !IsOtherThanRegularFile(info))
        QFile::remove(path);
}

/// The name below folder when path lies there; the path itself otherwise (then it is no plain
/// name and is refused).
QString NameBelow(const QString& path, const QString& folder)
{
    if (!folder.isEmpty() && path.startsWith(folder))
        return path.mid(folder.size());
    return path;
}

} // namespace

QString MetafileNote(const QString& format)
{
    return QStringLiteral("Zeichnung im Format %1 kann nicht angezeigt werden").arg(format);
}

TPictureFolders TPictureFolders::FromAppData(const TAppData& data)
{
    TPictureFolders f;
    f.DrawingFolder = data.DrawingFolder;
    f.WiringFolder = data.WiringFolder;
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

// Fetches url into a temporary file in target's folder, checks that it is a picture, and renames
// it over target. The older copy at target (if any) is untouched unless the new one is good.
int TViewerDrawings::Download(const QString& url, const QString& target) const
{
    const QFileInfo targetInfo(target);
    QTemporaryFile temp(targetInfo.absolutePath() + QStringLiteral("/.download-XXXXXX"));
    if (!temp.open())
        return kDrawingNotAFile;
    const QString tempName = temp.fileName();
    temp.close();

    int status = 0;
    bool ok = false;
    try {
        ok = downloader_(url, tempName, status);
    } catch (const std::exception&) {
        return kDrawingDownloadException;
    } catch (...) {
        return kDrawingDownloadException;
    }
    if (!ok)
        return status != 0 ? status : 206;
    if (!IsReadablePictureFile(tempName))
        return kDrawingNotAPicture;
    // rename(2) replaces an older regular file at target in one step.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target).constData()) != 0)
        return kDrawingNotAFile;
    temp.setAutoRemove(false);
    return kDrawingShown;
}

// 1. A name that is not plain is no file to show.
// 2. Something other than a regular file at the local path is left alone and not used.
// 3. A regular file is used as it is, unless the stale rule applies (size <= kStalePictureSize):
//    then a new copy is fetched and replaces it when good; when fetching fails the old copy is used.
// 4. A missing file is fetched into the created folder.
int TViewerDrawings::EnsureLocal(const QString& folder, const QString& name, const QString& serverPath,
                                 bool staleRule) const
{
    if (folder.isEmpty() || !IsPlainFileName(name))
        return kDrawingNoFile;
    const QString url = baseUrl_.isEmpty()
        ? QString()
        : baseUrl_ + serverPath + QString::fromLatin1(QUrl::toPercentEncoding(name));
    const QString existing = ExistingFile(folder, name);
    if (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (IsOtherThanRegularFile(info))
            return kDrawingNotAFile;
        if (staleRule && info.size() <= kStalePictureSize && !url.isEmpty())
            Download(url, existing);
        return kDrawingShown;
    }
    if (url.isEmpty())
        return 206;
    if (!QDir().mkpath(folder))
        return kDrawingNotAFile;
    return Download(url, folder + name);
}

TDrawingPicture TViewerDrawings::ShowDrawing(const TVariante* variant, const TFanListItem* fanEntry,
                                             QSize targetSize) const
{
    if (!variant || !fanEntry)
        return {};
    TDrawDatas data = variant->DrawDatas;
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
    if (result.status != kDrawingShown)
        return result;

    const QString path = ExistingFile(folders_.DrawingFolder, name);
    const TLoadedPicture loaded = ReadPictureFile(path);
    if (loaded.picture.isNull()) {
        result.status = kDrawingNotAPicture;
        if (!loaded.unsupportedFormat.isEmpty()) {
            result.note = MetafileNote(loaded.unsupportedFormat);
            result.localFile = path;
        }
        return result;
    }
    result.full = loaded.picture;
    if (fromData) {
        std::vector<TDrawItem> items = data.List;
        for (TDrawItem& item : items)
            item.Content = TranslateText(item.Content);
        WriteDrawingTexts(result.full, items);
    }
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
    if (EnsureLocal(folders_.WiringFolder, variant->SchaltBild, kWiringServerPath, true) != kDrawingShown)
        return result;
    const TLoadedPicture loaded = ReadPictureFile(ExistingFile(folders_.WiringFolder, variant->SchaltBild));
    if (loaded.picture.isNull())
        return result;
    result.fitted = CopyImageFitted(loaded.picture, loaded.picture.size(), targetSize);
    result.shown = !result.fitted.isNull();
    return result;
}

TMountingPicture TViewerDrawings::ShowMountingScheme(const QString& aufbauschema, int width) const
{
    TMountingPicture result;
    const QString name = MountingSchemeLocalName(aufbauschema);
    if (name.isEmpty() || !IsPlainFileName(name) || folders_.CSFolder.isEmpty())
        return result;
    const bool present = !ExistingFile(folders_.CSFolder, name).isEmpty();
    if (EnsureLocal(folders_.CSFolder, name, kCSServerPath, false) != kDrawingShown)
        return result;
    if (!present) {
        // The new version is in place: the older versions of the same scheme can go.
        if (const auto version = ParseVersionName(name, QFileInfo(name).suffix()))
            for (const QString& older : version->olderNames)
                RemoveRegularFile(folders_.CSFolder + older);
    }
    result.visible = true;
    const TPictureLoad load = LoadPngToWidth(ExistingFile(folders_.CSFolder, name), width);
    if (load.ok() && !load.picture.isNull()) {
        result.picture = load.picture;
        result.controlHeight = load.controlHeight;
    }
    return result;
}

TCategoryPictures TViewerDrawings::ShowCategoryPictures(const QString& name, const TFanListItem* fanEntry,
                                                        const QImage& shownTile) const
{
    TCategoryPictures result;
    QString picture = name;
    if (picture.isEmpty() && fanEntry && fanEntry->FParent)
        picture = fanEntry->FParent->FPicFile;
    const bool plain = IsPlainFileName(picture);
    if (plain && !folders_.TilePicFolder.isEmpty()) {
        const QString tile = ExistingFile(folders_.TilePicFolder, picture);
        if (!tile.isEmpty() && result.tile.load(tile))
            result.tileLoaded = true;
    }
    if (plain && !folders_.PrintPicFolder.isEmpty()) {
        const QString print = ExistingFile(folders_.PrintPicFolder, picture);
        if (!print.isEmpty())
            result.print.load(print);
    }
    if (result.print.isNull())
        result.print = result.tileLoaded ? result.tile : shownTile;
    return result;
}
