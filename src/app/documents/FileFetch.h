#pragma once
// Local copies of files from the download server: the one helper behind the viewer's pictures
// (drawings, wiring diagrams, mounting schemes) and its documents (operating instructions, data
// sheets, CAD files).
//
// A file lives at folder + name below the download folders. When no usable copy is there it is
// fetched from url into a temporary file beside its place, checked, and renamed over the place
// only when the server answered with success and the check passed; an older copy stays until
// then. Only regular files are ever used, replaced or deleted: a folder or link at the place is
// left alone and reported as "cannot create the local file" (555).

#include <QByteArray>
#include <QString>

#include <functional>

/// Fetches url to localPath (whose folder exists). True on success; false with the status of
/// base/WKDownload.h otherwise (0 with false: the user cancelled). May throw.
using TFileDownloader = std::function<bool(const QString& url, const QString& localPath, int& status)>;

/// Results of FetchIfMissing besides the download statuses of base/WKDownload.h.
inline constexpr int kFetchOk = 0;
/// No file: no name, or a name that is not a plain file name (nothing on disk is touched).
inline constexpr int kFetchNoFile = 683;
/// The downloader raised an exception.
inline constexpr int kFetchException = 205;
/// The download arrived but failed the content check (an error page, a cut-off file).
inline constexpr int kFetchNotUsable = 209;
/// The local file cannot be created, or something other than a regular file lies at its place.
inline constexpr int kFetchNotAFile = 555;
/// The user cancelled the download (no message is shown for it).
inline constexpr int kFetchCancelled = -2;

struct TFetchRequest {
    QString url; ///< full address of the file; empty: nothing is fetched
    QString folder; ///< local folder with a trailing "/", created when missing
    QString name; ///< plain file name (see IsPlainFileName)
    /// Content check of a copy; empty: every file passes.
    std::function<bool(const QString& path)> usable;
    /// A cached copy that fails `usable` is fetched again (documents). Otherwise a cached copy is
    /// used as it is.
    bool recheckCached = false;
    /// Cached copies of at most this many bytes are fetched again, and replaced when the new copy
    /// is good; when fetching fails the old copy stays in use (pictures). 0: no size rule.
    qint64 staleSize = 0;
    /// Once a new copy of a name "…_Vers<n>.<ext>" is in place, the older versions of the same
    /// name found in the folder are deleted (ext: the extension the version number ends at).
    QString versionExtension;
};

struct TFetchResult {
    int status = kFetchNoFile; ///< kFetchOk or one of the codes above
    QString path; ///< the local file (set when status is kFetchOk)
    bool fetched = false; ///< a new copy arrived
    bool ok() const { return status == kFetchOk; }
};

/// Makes sure a usable local copy of the request's file exists, fetching it when needed. A file
/// is also found when its name differs in letter case only (catalogues were made on systems that
/// ignore case).
TFetchResult FetchIfMissing(const TFileDownloader& download, const TFetchRequest& request);

/// The regular file folder + name, or the one in folder whose name differs only in letter case;
/// empty when none. Anything else at the exact place (folder, link) is returned too, so callers
/// can refuse it.
QString ExistingLocalFile(const QString& folder, const QString& name);

/// The first size bytes of the file at path (all of it when shorter), for the content checks of
/// local copies; empty when the file cannot be opened.
QByteArray ReadFileHead(const QString& path, qint64 size);

/// The version of a name "…_Vers<n>.<ext>": "_Vers" after the first character, then digits up to
/// ".<ext>" (letter case of the extension ignored). -1 when the name carries no readable version
/// (letters, no digits, no such extension, more than 18 digits).
qint64 VersionOfName(const QString& name, const QString& extension);

/// Deletes the regular files of folder that are older versions of name: the same text before the
/// number and after it, and a smaller version number. The folder is listed once, so the time does
/// not depend on the number (a date such as 20240101 is a valid version). Returns the names
/// deleted, sorted.
QStringList RemoveOlderVersions(const QString& folder, const QString& name, const QString& extension);
