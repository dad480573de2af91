#pragma once
// The update control file ("ZORVEX.INF"): an INI text, read only after its signature verified.
//
//   [update]       version=1.2.0.41  date=15/03/2026  expires=14/04/2026  force=0
//   [application]  appversion=1.2.0          (required when a program file is listed)
//   [files]        count=2
//   [file1]        url=data/KFX.dbzip  root=data  target=KFX.dbzip  kind=dbzip  size=…  sha256=…
//   [file2]        url=app/KFX         root=app   target=KFX        kind=program size=…  sha256=…
//
// "url" is relative to the control file's folder on the same server; "root" is "app" (the program
// folder) or "data" (the data folder "Source"); "target" is a path below that root; "kind" is
// "program" (the program's own executable), "data" or "dbzip" (a data archive, see DataArchives.h).
// "expires" is the last day (UTC) on which the signed file counts as the server's current answer:
// a file served after it may be a stale copy that hides a newer release, so it is not used.
// Every field is required; anything unexpected makes the whole file invalid.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace fs::update {

enum class FileRoot { App, Data };
enum class FileKind { Program, Data, DataArchive };

struct UpdateFileEntry {
    int index = 0; ///< n of "[file<n>]"
    QString url; ///< relative to the control file's folder
    FileRoot root = FileRoot::Data;
    QString target; ///< below the root, "/"-separated
    FileKind kind = FileKind::Data;
    qint64 size = 0; ///< bytes
    QByteArray sha256; ///< 64 lower-case hex digits
};

struct UpdateManifest {
    QString version; ///< dotted numbers, e.g. "1.2.0.41"
    QString date;
    QDate expires; ///< last valid day, UTC
    bool force = false;
    QString appVersion; ///< version of the program file listed; empty when none is listed
    QList<UpdateFileEntry> files;
};

/// The most days ahead of the day it is signed a control file may expire; the signing tool signs
/// no further ahead, and an expiry day further ahead than this from today is refused (a control
/// file signed to stay valid for ever could be served as the current answer for ever).
inline constexpr int kMaxValidDays = 3660;

/// Most files one control file may list.
inline constexpr int kMaxManifestFiles = 1000;
/// Largest control file read, in bytes.
inline constexpr qint64 kMaxManifestBytes = 64 * 1024;

/// A day of the control file, "dd/mm/yyyy"; empty when the text is no such valid day.
std::optional<QDate> parseControlDate(const QString& text);

/// Parses the control file's bytes. Empty with errorText naming the section and key when a field
/// is missing, doubled or malformed (a version that is not dotted numbers, an expiry that is not a
/// day "dd/mm/yyyy", a size that is not a
/// whole number, a hash that is not 64 hex digits, an unknown root or kind, a count above
/// kMaxManifestFiles, a program file without "appversion").
std::optional<UpdateManifest> parseManifest(const QByteArray& bytes, QString* errorText = nullptr);

/// The parts of a dotted version ("3.10.0" gives 3, 10, 0); empty when the text is not one to
/// four whole numbers of at most 9 digits separated by single points.
std::optional<QList<int>> parseVersion(const QString& text);

/// Compares two versions part by part, missing parts counting as 0 ("3.2" equals "3.2.0"):
/// negative, 0 or positive. Both must parse (parseVersion); an unparsable one sorts lowest.
int compareVersions(const QString& a, const QString& b);

/// The absolute address of a file listed in the control file at controlUrl: the control file's
/// folder + relativeUrl. Empty with errorText unless relativeUrl is a plain relative path of the
/// characters [A-Za-z0-9._/-] without "." or ".." parts, empty parts or a leading "/".
QString resolveFileUrl(const QString& controlUrl, const QString& relativeUrl, QString* errorText = nullptr);

/// Files of the program folder that no update replaces: the installed and the highest installed
/// version (the rollback guard), the accepted keys (the trust root) and the connection settings
/// (the servers the program talks to).
inline constexpr const char* kProtectedAppFiles[] = { "version", "version.highest", "UpdateKeys.txt", "DBConn.cfg" };

/// Where an update may write.
struct UpdateFolders {
    QString appFolder; ///< with trailing "/"
    QString dataFolder; ///< with trailing "/"; below appFolder
    QString tempFolder; ///< the update's own folder; nothing may be installed inside it
    QString exeName; ///< file name of the running executable
};

/// The absolute path an entry installs to, or empty with errorText when the target breaks the
/// rules: empty, absolute, "\", ":", NUL, "." or ".." parts, characters outside
/// [A-Za-z0-9._/-], longer than 255 characters; below the temporary folder; a link anywhere on
/// the way from the program folder (the data folder itself included); a program file that is not
/// the executable's own name in the program folder, or the executable's name with another kind;
/// a data archive outside the data folder or not named "*.dbzip"; one of the program folder's
/// protected files (kProtectedAppFiles, any letter case).
QString checkTarget(const UpdateFileEntry& entry, const UpdateFolders& folders, QString* errorText = nullptr);

} // namespace fs::update
