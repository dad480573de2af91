// UnzipAllFiles: checking every entry name, extracting the archive into a staging folder with
// libzip (password and checksums checked) and moving the entries into place only when all arrived.
#include "base/WKZip.h"

#include "base/WKPath.h"
#include "platform/core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

/// The system's reason why the safe write of a staged file failed ("No space left on device",
/// "File too large"); the safe write's own text where the failure has no system error.
QString writeFailureCause(const fs::SafeFile& file)
{
    return file.errorCode() != 0 ? QString::fromLocal8Bit(std::strerror(file.errorCode())) : file.errorText();
}

struct Entry {
    zip_uint64_t index = 0;
    QString name; // cleaned, "/"-separated, relative
    bool isDir = false;
};

class Extraction {
public:
    QString error;

    bool open(const QString& archive, const QString& password)
    {
        int code = 0;
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
        if (!za) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, code);
            error = QStringLiteral("Cannot open archive %1: %2").arg(archive, QString::fromUtf8(zip_error_strerror(&ze)));
            zip_error_fini(&ze);
            return false;
        }
        zip_.reset(za);
        archive_ = archive;
        if (!password.isEmpty() && zip_set_default_password(za, password.toUtf8().constData()) != 0)
            return fail(QStringLiteral("Cannot set the archive password"));
        return true;
    }

    /// Reads and checks the names of the entries [0, count) (count < 0: all).
    bool readEntries(zip_int64_t count)
    {
        const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
        if (n <= 0)
            return fail(QStringLiteral("Archive %1 has no entries").arg(archive_));
        if (count < 0 || count > n)
            count = n;
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = zip_uint64_t(i);
            const char* raw = zip_get_name(zip_.get(), index, 0);
            if (!raw)
                return failZip();
            const QString original = QString::fromUtf8(raw);
            QString name = WKSlashPath(original);
            const bool isDir = name.endsWith(QLatin1Char('/'));
            if (!WKIsSafeRelativePath(name))
                return fail(QStringLiteral("Archive entry \"%1\" would be extracted outside the target folder").arg(original));
            name = QDir::cleanPath(name);
            if (name.isEmpty() || name == QLatin1String("."))
                return fail(QStringLiteral("Archive entry \"%1\" has no usable name").arg(original));
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(zip_.get(), index, 0, &opsys, &attributes) == 0 &&
                opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
                return fail(QStringLiteral("Archive entry \"%1\" is a symbolic link").arg(original));
            entries_.push_back(Entry{index, name, isDir});
        }
        return true;
    }

    const std::vector<Entry>& entries() const { return entries_; }

    /// Keeps only the file-name part of every entry (extraction without folder names).
    void flattenNames()
    {
        for (Entry& e : entries_)
            e.name = QFileInfo(e.name).fileName();
    }

    /// Checks that no file name of the archive is also used as a folder by another entry, and that
    /// no existing part of a target path is a symbolic link or a folder where a file goes.
    bool checkTargets(const QString& target)
    {
        QSet<QString> folders;
        for (const Entry& e : entries_) {
            const QStringList parts = e.name.split(QLatin1Char('/'));
            QString prefix;
            for (qsizetype i = 0; i + (e.isDir ? 0 : 1) < parts.size(); ++i) {
                prefix += (i ? QStringLiteral("/") : QString()) + parts.at(i);
                folders.insert(prefix);
            }
        }
        for (const Entry& e : entries_) {
            if (!e.isDir && folders.contains(e.name))
                return fail(QStringLiteral("Archive entry \"%1\" is both a file and a folder").arg(e.name));
        }
        for (const Entry& e : entries_) {
            const QStringList parts = e.name.split(QLatin1Char('/'));
            QString path = ExcludeTrailingPathDelimiter(target);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                path += QLatin1Char('/') + parts.at(i);
                const QFileInfo fi(path);
                const bool last = i + 1 == parts.size();
                if (fi.isSymLink() && !(last && !e.isDir))
                    return fail(QStringLiteral("%1 is a symbolic link; nothing is extracted through it").arg(path));
                if (!fi.exists())
                    break;
                if (last && !e.isDir && fi.isDir() && !fi.isSymLink())
                    return fail(QStringLiteral("%1 is a folder and cannot be replaced by a file").arg(path));
                if ((!last || e.isDir) && !fi.isDir())
                    return fail(QStringLiteral("%1 is a file where the archive needs a folder").arg(path));
            }
        }
        return true;
    }

    /// Reads every file entry into the staging folder. Fails on a wrong password, a checksum error
    /// or a short read.
    bool stage(const QString& stagingFolder)
    {
        std::vector<char> buffer(1 << 16);
        for (const Entry& e : entries_) {
            if (e.isDir)
                continue;
            // An entry in an encryption method that libzip cannot read is refused before it is
            // opened: libzip 1.7 loses memory when zip_fopen_index fails for that reason.
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(zip_.get(), e.index, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                st.encryption_method != ZIP_EM_NONE && !zip_encryption_method_supported(st.encryption_method, 0))
                return fail(QStringLiteral("Archive entry \"%1\" uses an encryption method that is not supported")
                                .arg(e.name));
            zip_file_t* zf = zip_fopen_index(zip_.get(), e.index, 0);
            if (!zf)
                return failZip(e.name);
            // The staged file's name is a number in a hidden folder: a failure names the entry and
            // the target folder instead.
            const auto cannotWriteText = [&](const QString& why) {
                return QStringLiteral("Cannot extract \"%1\" into folder %2: %3")
                    .arg(e.name, QFileInfo(stagingFolder).path(), why);
            };
            const auto cannotWrite = [&](const QString& why) {
                zip_fclose(zf);
                return fail(cannotWriteText(why));
            };
            // Each staged file is written safely: it is complete on the disk before it is moved
            // into place, so a crash after the move never leaves a torn file at the target.
            fs::SafeFile out(stagedPath(stagingFolder, e));
            if (!out.open(QIODevice::WriteOnly))
                return cannotWrite(writeFailureCause(out));
            zip_int64_t got = 0;
            while ((got = zip_fread(zf, buffer.data(), buffer.size())) > 0) {
                if (out.write(buffer.data(), got) != got)
                    return cannotWrite(writeFailureCause(out));
            }
            if (got < 0) {
                const QString why = QString::fromUtf8(zip_file_strerror(zf));
                zip_fclose(zf);
                return fail(QStringLiteral("Cannot read archive entry \"%1\": %2").arg(e.name, why));
            }
            if (zip_fclose(zf) != 0)
                return fail(QStringLiteral("Archive entry \"%1\" is damaged").arg(e.name));
            if (!out.commit())
                return fail(cannotWriteText(writeFailureCause(out)));
        }
        return true;
    }

    /// Moves the staged files into place and creates the folders; returns the number of files.
    int install(const QString& stagingFolder, const QString& target)
    {
        int files = 0;
        for (const Entry& e : entries_) {
            const QString dest = WKJoinPath(target, e.name);
            if (e.isDir) {
                if (!QDir().mkpath(dest)) {
                    fail(QStringLiteral("Cannot create folder %1").arg(dest));
                    return -1;
                }
                continue;
            }
            const QString parent = QFileInfo(dest).absolutePath();
            if (!QDir().mkpath(parent)) {
                fail(QStringLiteral("Cannot create folder %1").arg(parent));
                return -1;
            }
            // rename() replaces an existing file (or link) in one step and never follows a link.
            if (::rename(QFile::encodeName(stagedPath(stagingFolder, e)).constData(),
                         QFile::encodeName(dest).constData()) != 0) {
                fail(QStringLiteral("Cannot replace %1").arg(dest));
                return -1;
            }
            ++files;
        }
        return files;
    }

private:
    static QString stagedPath(const QString& stagingFolder, const Entry& e)
    {
        return stagingFolder + QStringLiteral("/%1").arg(e.index);
    }

    bool fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    bool failZip(const QString& entry = QString())
    {
        const QString why = QString::fromUtf8(zip_strerror(zip_.get()));
        return fail(entry.isEmpty() ? QStringLiteral("Cannot read archive %1: %2").arg(archive_, why)
                                    : QStringLiteral("Cannot read archive entry \"%1\": %2").arg(entry, why));
    }

    ZipPtr zip_;
    QString archive_;
    std::vector<Entry> entries_;
};

/// The folders that creating a target folder adds (deepest first); removed again, when empty, unless
/// kept, so that a refused archive leaves no new target folder behind.
class CreatedFolders {
public:
    explicit CreatedFolders(const QString& target)
    {
        for (QString path = QFileInfo(target).absoluteFilePath(); !QFileInfo::exists(path);) {
            created_.append(path);
            const QString parent = QFileInfo(path).absolutePath();
            if (parent == path)
                break;
            path = parent;
        }
    }
    ~CreatedFolders()
    {
        if (!keep_)
            for (const QString& path : created_)
                QDir().rmdir(path); // only an empty folder goes
    }
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;

    void keep() { keep_ = true; }

private:
    QStringList created_;
    bool keep_ = false;
};

int run(Extraction& x, const QString& archive, const QString& target, const QString& password, bool firstOnly,
        QString* errorText)
{
    auto failed = [&] {
        if (errorText)
            *errorText = x.error;
        return -1;
    };
    if (target.isEmpty()) {
        x.error = QStringLiteral("No target folder given");
        return failed();
    }
    if (!x.open(archive, password) || !x.readEntries(firstOnly ? 1 : -1))
        return failed();
    if (firstOnly)
        x.flattenNames();
    if (!x.checkTargets(target))
        return failed();
    // Declared before the staging folder, so that it is removed after the staging folder is gone.
    CreatedFolders createdFolders(target);
    if (!QDir().mkpath(target)) {
        x.error = QStringLiteral("Cannot create folder %1").arg(target);
        return failed();
    }
    QTemporaryDir staging(WKJoinPath(target, QStringLiteral(".unzip-XXXXXX")));
    if (!staging.isValid()) {
        x.error = QStringLiteral("Cannot write into folder %1: %2").arg(target, staging.errorString());
        return failed();
    }
    if (!x.stage(staging.path()))
        return failed();
    createdFolders.keep();
    const int files = x.install(staging.path(), target);
    if (files < 0)
        return failed();
    if (errorText)
        errorText->clear();
    return files;
}

} // namespace

int UnzipSingleFile(const QString& archive, QString& extractedPath, const QString& target, const QString& password,
                    QString* errorText)
{
    Extraction x;
    const int files = run(x, archive, target, password, true, errorText);
    if (files >= 0)
        extractedPath = WKJoinPath(target, x.entries().front().name);
    return files;
}

int UnzipAllFiles(const QString& archive, const QString& target, const QString& password, QString* errorText)
{
    Extraction x;
    return run(x, archive, target, password, false, errorText);
}
