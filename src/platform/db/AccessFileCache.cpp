// SQLite copies of Access files in the cache folder.
//
// A copy is named after the source and the import that wrote it:
// "<name>-<hash of the absolute path>-<size>-<mtime ms>-i<import version>.sqlite", so a changed
// source (other size or time) gets a new copy, an unchanged one finds its copy by name alone, and a
// copy written by an older import (an earlier version number, or none: before version 2) is
// imported again and removed. A copy is written under a temporary name unique to the process
// ("<copy name>.part-<pid>-<random>"), flushed to disk and renamed over the final name: readers
// only ever see complete copies, and two program instances importing the same file at once each
// write their own temporary file and the last rename wins with the same content. Older copies of
// the same source are removed after a new one is in place.
//
// The copies hold the data of password-protected files in plain SQLite: the cache folder is made
// private to the user (no right for the group or others: 0700 when created) before anything is written
// to it, and each copy is readable and writable by the user alone (0600).

#include "platform/db/AccessFile.h"

#include "platform/db/AccessImport.h"
#include "platform/db/CatalogueFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs::db {

namespace {

constexpr int kImportAttempts = 2;
constexpr qint64 kLeftoverAgeMs = 3600 * 1000; // temporary files of imports that were cut off
constexpr qsizetype kMaxStemLength = 40;
constexpr char kSqliteMagic[] = "SQLite format 3";
// Raised whenever the import writes copies that older copies do not match (2: the indexes; 3: the
// results of calculated columns, Large Number and Date/Time Extended columns, rights 0600, and the
// indexes of text columns sorted in the German text order of AccessText.h; 4: the indexes of the
// program's own statements, StatementIndexes.h; 5: those indexes in the order the statements sort).
constexpr int kImportVersion = 5;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kOwnerRights = 0700;
constexpr mode_t kGroupAndOtherRights = 0077;

struct SourceKey {
    QString absolutePath;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool operator==(const SourceKey&) const = default;
};

SourceKey keyOf(const QString& path)
{
    const QFileInfo fi(path);
    return {fi.absoluteFilePath(), fi.size(), fi.lastModified().toMSecsSinceEpoch()};
}

/// "<name>-<hash>-": the part of the copy's name that depends on the source's path only.
QString copyPrefix(const QString& absolutePath)
{
    QString stem = QFileInfo(absolutePath).completeBaseName().left(kMaxStemLength);
    for (QChar& c : stem)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    const QByteArray hash = QCryptographicHash::hash(absolutePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return stem + QLatin1Char('-') + QString::fromLatin1(hash) + QLatin1Char('-');
}

QString copyName(const SourceKey& key)
{
    return copyPrefix(key.absolutePath) + QString::number(key.size) + QLatin1Char('-') +
           QString::number(key.modifiedMs) + QStringLiteral("-i%1.sqlite").arg(kImportVersion);
}

bool isSqliteFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray(kSqliteMagic, 16);
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeFile(const QString& path)
{
    QFile::remove(path);
}

/// Takes the group's and the others' rights to the folder away (the owner's stay as they are);
/// false with errno set when that is not allowed.
bool makePrivate(const QString& folder)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &st) != 0)
        return false;
    if ((st.st_mode & kGroupAndOtherRights) == 0)
        return true;
    return ::chmod(name.constData(), st.st_mode & kOwnerRights) == 0;
}

/// Removes older copies of the same source, and temporary files of imports that ended without
/// cleaning up (a killed program) once they are old enough not to belong to a running import.
void removeOutdated(const QString& folder, const QString& prefix, const QString& keep)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto entries = QDir(folder).entryInfoList({prefix + QLatin1Char('*')}, QDir::Files);
    for (const QFileInfo& fi : entries) {
        if (fi.fileName() == keep)
            continue;
        const bool temporary = fi.fileName().contains(QStringLiteral(".part-"));
        if (!temporary || fi.lastModified().msecsTo(now) > kLeftoverAgeMs)
            removeFile(fi.filePath());
    }
}

/// Why the file cannot be opened with this password (without naming the file); empty when it can.
std::optional<QString> refusal(const QString& path, const QString& password)
{
    switch (detectCatalogueFile(path)) {
    case CatalogueFileKind::Missing: return QStringLiteral("the file does not exist");
    case CatalogueFileKind::SQLite: return QStringLiteral("the file is an SQLite database, not an Access file");
    case CatalogueFileKind::AceEncrypted:
        return QStringLiteral("the file is an encrypted Access 2007 (or later) database, which cannot be read on this "
                              "system");
    case CatalogueFileKind::Unknown:
        return QStringLiteral("the file is neither an Access nor an SQLite database, or it cannot be read");
    case CatalogueFileKind::AceUnencrypted: // Access 2007 and later encrypt every file that has a password
        return std::nullopt;
    case CatalogueFileKind::Jet3:
    case CatalogueFileKind::Jet4: break;
    }
    QString why;
    const auto stored = storedJetPassword(path, &why);
    if (!stored)
        return QStringLiteral("the header page cannot be read");
    if (!stored->isEmpty() && *stored != password) // Access compares passwords with letter case
        return QStringLiteral("the password is not correct");
    return std::nullopt;
}

} // namespace

QString accessCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/access");
}

std::optional<QString> sqliteCopyOfAccessFile(const QString& path, const QString& password, QString* error)
{
    return sqliteCopyOfAccessFile(path, password, accessCacheFolder(), error);
}

std::optional<QString> sqliteCopyOfAccessFile(const QString& path, const QString& password,
                                              const QString& cacheFolder, QString* error, QStringList* warnings)
{
    auto fail = [&](const QString& why) -> std::optional<QString> {
        if (error)
            *error = QStringLiteral("Access file \"%1\": %2").arg(path, why);
        return std::nullopt;
    };
    if (cacheFolder.isEmpty())
        return fail(QStringLiteral("the system names no cache folder for its SQLite copy"));
    const QString folder = QDir(cacheFolder).absolutePath();

    for (int attempt = 0; attempt < kImportAttempts; ++attempt) {
        // The key is taken first: when the file is replaced after this, the check after the
        // import sees it and the next attempt checks the new file's password.
        const SourceKey key = keyOf(path);
        if (const auto refused = refusal(path, password))
            return fail(*refused);

        const QString name = copyName(key);
        const QString copy = folder + QLatin1Char('/') + name;
        if (isSqliteFile(copy))
            return copy;

        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("the cache folder \"%1\" cannot be created").arg(folder));
        if (!makePrivate(folder))
            return fail(QStringLiteral("the cache folder \"%1\" cannot be made private: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        const QString temporary = copy + QStringLiteral(".part-%1-%2")
                                             .arg(::getpid())
                                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QString why;
        QStringList found;
        if (!importAccessFileIsolated(key.absolutePath, temporary, kImportStallTimeout, &why, &found)) {
            removeFile(temporary);
            return fail(why);
        }
        if (keyOf(path) != key) { // changed while being read: the copy may mix old and new
            removeFile(temporary);
            continue;
        }
        // The copy was written by a job that read a file from outside: it is used only when
        // SQLite finds it sound.
        if (const auto fault = sqliteFileFault(temporary)) {
            removeFile(temporary);
            return fail(QStringLiteral("its SQLite copy is refused: %1").arg(*fault));
        }
        if (::chmod(QFile::encodeName(temporary).constData(), kPrivateFileMode) != 0 ||
            !syncPath(temporary, O_RDONLY) ||
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(copy).constData()) != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            removeFile(temporary);
            return fail(QStringLiteral("its SQLite copy cannot be stored in \"%1\": %2").arg(folder, why));
        }
        syncPath(folder, O_RDONLY | O_DIRECTORY);
        removeOutdated(folder, copyPrefix(key.absolutePath), name);
        for (const QString& w : std::as_const(found))
            qWarning("Access file \"%s\": %s", qUtf8Printable(path), qUtf8Printable(w));
        if (warnings)
            *warnings = found;
        return copy;
    }
    return fail(QStringLiteral("the file kept changing while it was being read"));
}

} // namespace fs::db
