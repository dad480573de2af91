// Fetching a file into its local place when no usable copy is there: the checked download into a
// temporary file, the local copy found by name, and older numbered versions removed.
#include "FileFetch.h"

#include "ViewerFileNames.h"
#include "platform/core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// The version rule reads the 30 characters from "_Vers" on.
constexpr int kVersionWindow = 30;
constexpr int kMaxVersionDigits = 18;
const QString kVersMark = QStringLiteral("_Vers");

bool IsOtherThanRegularFile(const QFileInfo& info)
{
    return info.isSymLink() || (info.exists() && !info.isFile());
}

QString DottedExtension(QString extension)
{
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
}

// The parts of a version name: text before the number, the number's digits, text from the
// extension on. False when the name carries no readable version.
bool SplitVersionName(const QString& name, const QString& extension, QString& head, QString& digits, QString& tail)
{
    const QString ext = DottedExtension(extension);
    if (ext.isEmpty())
        return false;
    const qsizetype vers = name.indexOf(kVersMark);
    if (vers < 1)
        return false;
    const QString window = name.mid(vers, kVersionWindow);
    const qsizetype extAt = window.indexOf(ext, kVersMark.size(), Qt::CaseInsensitive);
    if (extAt < 0)
        return false;
    digits = window.mid(kVersMark.size(), extAt - kVersMark.size());
    if (digits.isEmpty() || digits.size() > kMaxVersionDigits)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    head = name.left(vers + kVersMark.size());
    tail = name.mid(vers + extAt);
    return true;
}

// Removes a temporary file on every way out but the one that puts it in place.
struct TemporaryFile {
    QString path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept)
            QFile::remove(path);
    }
};

// Fetches url into a temporary file in target's folder, checks it, and renames it over target.
// The temporary file is the one a save of target uses: it gets the permissions the umask gives a
// new file (a document the user keeps, like any saved file), and the leftovers of a download that
// never ended go at the next fetch of the same file.
int DownloadChecked(const TFileDownloader& download, const TFetchRequest& request, const QString& target)
{
    const QString tempName = fs::createSaveTemporary(QFileInfo(target).absoluteFilePath());
    if (tempName.isEmpty())
        return kFetchNotAFile;
    TemporaryFile temp { tempName };

    int status = 0;
    bool ok = false;
    try {
        ok = download(request.url, tempName, status);
    } catch (const std::exception&) {
        return kFetchException;
    } catch (...) {
        return kFetchException;
    }
    if (!ok)
        return status == 0 ? kFetchCancelled : status;
    if (request.usable && !request.usable(tempName))
        return kFetchNotUsable;
    // rename(2) replaces an older regular file at target in one step.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target).constData()) != 0)
        return kFetchNotAFile;
    temp.kept = true;
    return kFetchOk;
}

} // namespace

QString ExistingLocalFile(const QString& folder, const QString& name)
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

QByteArray ReadFileHead(const QString& path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(size);
}

qint64 VersionOfName(const QString& name, const QString& extension)
{
    QString head, digits, tail;
    if (!SplitVersionName(name, extension, head, digits, tail))
        return -1;
    return digits.toLongLong();
}

QStringList RemoveOlderVersions(const QString& folder, const QString& name, const QString& extension)
{
    QString head, digits, tail;
    if (!SplitVersionName(name, extension, head, digits, tail))
        return {};
    const qint64 version = digits.toLongLong();
    QStringList removed;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        QString h, d, t;
        if (!SplitVersionName(entry, extension, h, d, t) || h != head || t.compare(tail, Qt::CaseInsensitive) != 0)
            continue;
        if (d.toLongLong() >= version)
            continue;
        const QFileInfo info(folder + entry);
        if (IsOtherThanRegularFile(info))
            continue;
        if (QFile::remove(folder + entry))
            removed << entry;
    }
    return removed;
}

// 1. A name that is not plain is no file.
// 2. Something other than a regular file at the place is left alone and refused.
// 3. A cached regular file is used, unless it fails the content check (recheckCached) or the
//    size rule applies; then a new copy is fetched. After a failed fetch a copy under the size
//    rule stays in use; one that failed its check does not.
// 4. A missing file is fetched into the created folder.
// 5. After a new copy of a version name, the older versions go.
TFetchResult FetchIfMissing(const TFileDownloader& download, const TFetchRequest& request)
{
    TFetchResult result;
    if (request.folder.isEmpty() || !IsPlainFileName(request.name))
        return result;
    const QString existing = ExistingLocalFile(request.folder, request.name);
    QString target = request.folder + request.name;
    if (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (IsOtherThanRegularFile(info)) {
            result.status = kFetchNotAFile;
            return result;
        }
        const bool failsCheck = request.recheckCached && request.usable && !request.usable(existing);
        const bool stale = request.staleSize > 0 && info.size() <= request.staleSize;
        if (!failsCheck && !stale) {
            result.status = kFetchOk;
            result.path = existing;
            return result;
        }
        target = existing;
        if (!failsCheck) {
            // Stale copy: fetched again when possible, used as it is otherwise.
            if (!request.url.isEmpty())
                result.fetched = DownloadChecked(download, request, target) == kFetchOk;
            result.status = kFetchOk;
            result.path = existing;
            return result;
        }
    }
    if (request.url.isEmpty()) {
        result.status = 206;
        return result;
    }
    if (!QDir().mkpath(request.folder)) {
        result.status = kFetchNotAFile;
        return result;
    }
    result.status = DownloadChecked(download, request, target);
    if (result.status != kFetchOk)
        return result;
    result.path = target;
    result.fetched = true;
    if (!request.versionExtension.isEmpty())
        RemoveOlderVersions(request.folder, request.name, request.versionExtension);
    return result;
}
