// Unpacking downloaded data archives: the one checked entry of a "<name>.dbzip" extracted to a
// partial file and renamed over the catalogue file, for one archive or every archive of a folder.
#include "base/update/DataArchives.h"

#include "platform/core/SafeFile.h"
#include "platform/db/CatalogueCheck.h"
#include "platform/db/CatalogueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <unistd.h>
#include <zip.h>

namespace fs::update {

namespace {

// Frees the archive with zip_discard, so the read-only archive is closed without writing anything
// back, whichever return path unpackDataArchive takes.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
// Closes the entry stream; the entry pointer is declared after the archive pointer, so it is
// destroyed first and never outlives its archive.
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Fills errorText only when the caller gave one and always returns false, so each check can end
// with "return fail(...)".
bool fail(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

// Matches the name case-insensitively and splits the space-separated list: "kfx.MDB" gives seven
// table names, "Other.mdb" an empty list.
QStringList requiredCatalogueTables(const QString& fileName)
{
    // The tables the start-up, the catalogue tree, the viewer and the text pages read.
    static const struct {
        const char* file;
        const char* tables;
    } kRequired[] = {
        { "KFX.mdb", "Version Typdaten Nenndaten Kategorien Kennlinien KennlinienPkte Translations" },
        { "LangStr.mdb", "Translations" },
        { "TxtSDesc.mdb", "TexteKB" },
        { "TxtTender.mdb", "TexteA" },
        { "TxtBS.mdb", "TextBausteine" },
    };
    for (const auto& r : kRequired)
        if (fileName.compare(QLatin1String(r.file), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(r.tables).split(u' ');
    return {};
}

bool isDataFolderDatabase(const QString& path, const QString& dataFolder)
{
    const QFileInfo file(path);
    // Both folders go through cleanPath, so "data/" and "data" compare equal; a database in a
    // subfolder of dataFolder does not count.
    return file.fileName().endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)
        && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(dataFolder);
}

qint64 replacementSizeCap(const QString& databasePath, qint64 maxBytes)
{
    // A database there already bounds the new one: a sane update never grows it manifold.
    const QFileInfo old(databasePath);
    if (!old.isFile())
        return maxBytes;
    // With an old database of 10 MiB the cap is max(80 MiB, 64 MiB) = 80 MiB; with 1 MiB it is the
    // 64 MiB floor; both are then bounded by maxBytes.
    return std::min(maxBytes, std::max(old.size() * kMaxGrowthFactor, kMinUnpackCapBytes));
}

bool checkReplacementDatabase(const QString& candidate, const QString& databasePath, QString* errorText)
{
    const auto kind = fs::db::detectDatabaseFile(candidate);
    // Any other detected kind fails here, before checkCatalogueFile opens the file.
    if (kind != fs::db::DatabaseFileKind::Sqlite && kind != fs::db::DatabaseFileKind::Jet)
        return fail(errorText, QStringLiteral("no database"));
    // The new database must open, be undamaged and hold what the program reads, before the old
    // one goes.
    QString why;
    // The tables are chosen by the name of the database being replaced, not by the candidate's
    // ".part" name.
    if (!fs::db::checkCatalogueFile(candidate, requiredCatalogueTables(QFileInfo(databasePath).fileName()), &why))
        return fail(errorText, QStringLiteral("no usable catalogue: ") + why);
    return true;
}

bool unpackDataArchive(
    const QString& archivePath, QString* databasePath, QString* errorText, qint64 maxBytes, bool* refusedOut)
{
    // Every failure below counts as a refusal of the archive's content unless marked passing.
    bool refusedFlag = true;
    // Binds to the caller's flag when given; set to true first, so every early return that does
    // not go through passing reports a refusal.
    bool& refused = refusedOut ? *refusedOut : refusedFlag;
    refused = true;
    const auto passing = [&](const QString& why) {
        refused = false;
        return fail(errorText, why);
    };
    const QFileInfo archive(archivePath);
    // completeBaseName drops only the last suffix: "KFX.v2.dbzip" expects the entry "KFX.v2.mdb".
    const QString stem = archive.completeBaseName();
    const QString expected = stem + QStringLiteral(".mdb");
    const QString database = archive.absolutePath() + u'/' + expected;
    if (databasePath)
        *databasePath = database;

    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    // Failing to open, read or allocate is a passing cause and the archive stays; any other libzip
    // code, including a consistency failure from ZIP_CHECKCONS, refuses it.
    if (!z && (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY))
        return passing(QStringLiteral("%1 cannot be read (libzip error %2)").arg(archivePath).arg(code));
    if (!z)
        return fail(
            errorText, QStringLiteral("%1 is no readable ZIP archive (libzip error %2)").arg(archivePath).arg(code));
    // Also rejects an empty archive and the -1 that zip_get_num_entries returns on error.
    if (zip_get_num_entries(z.get(), 0) != 1)
        return fail(errorText, QStringLiteral("%1 must hold exactly one entry, \"%2\"").arg(archivePath, expected));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
        return fail(errorText, QStringLiteral("%1: the entry cannot be read").arg(archivePath));
    const QString name = QString::fromUtf8(st.name);
    // Since the whole name must equal "<name>.mdb", an entry with a folder part, ".." or an
    // absolute path cannot pass.
    if (name.compare(expected, Qt::CaseInsensitive) != 0)
        return fail(errorText, QStringLiteral("%1: the entry \"%2\" is not \"%3\"").arg(archivePath, name, expected));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // The upper 16 bits of Unix external attributes hold the file mode; when the attributes cannot
    // be read this check is skipped.
    if (zip_file_get_external_attributes(z.get(), 0, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & 0170000) == 0120000)
        return fail(errorText, QStringLiteral("%1: the entry is a link").arg(archivePath));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return fail(errorText, QStringLiteral("%1: the entry is encrypted").arg(archivePath));
    const qint64 cap = replacementSizeCap(database, maxBytes);
    // The declared size is checked against the cap before anything is written.
    if (st.size > zip_uint64_t(cap))
        return fail(errorText,
            QStringLiteral("%1: the entry declares %2 bytes, more than the %3 allowed")
                .arg(archivePath)
                .arg(st.size)
                .arg(cap));

    // The partial file sits beside the database, so the final rename stays within one folder; a
    // stale one from an earlier run is unlinked first.
    const QString part = database + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    ::unlink(partName.constData());
    // The partial file is written safely: it appears only when all of it is on the disk.
    fs::SafeFile out(part);
    if (!out.open(QIODevice::WriteOnly))
        return passing(QStringLiteral("%1 cannot be created").arg(part));
    // Cancelling the safe write keeps an incomplete partial file from appearing; refused stays as
    // it was set.
    const auto abandon = [&](const QString& why) {
        out.cancel();
        return fail(errorText, why);
    };
    const auto abandonPassing = [&](const QString& why) {
        refused = false;
        return abandon(why);
    };
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(z.get(), 0, 0));
    if (!entry)
        return abandon(QStringLiteral("%1: the entry cannot be opened: %2")
                           .arg(archivePath, QString::fromUtf8(zip_strerror(z.get()))));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    zip_uint64_t total = 0;
    for (;;) {
        // The loop is bounded by the declared size: a chunk that takes the total past it stops the
        // write before it happens.
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) // a damaged stream, and a CRC that does not match at the end
            return abandon(
                QStringLiteral("%1: %2").arg(archivePath, QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (n == 0)
            break;
        total += zip_uint64_t(n);
        if (total > st.size)
            return abandon(QStringLiteral("%1: the entry is longer than it declares").arg(archivePath));
        if (out.write(buffer.constData(), n) != n)
            return abandonPassing(QStringLiteral("%1 cannot be written").arg(part));
    }
    // A stream that ends early with no libzip error is still refused.
    if (total != st.size)
        return abandon(QStringLiteral("%1: the entry is shorter than it declares").arg(archivePath));
    if (!out.commit())
        return passing(QStringLiteral("%1 cannot be written").arg(part));
    QString why;
    // Checked only after commit, on the complete file; a candidate that fails is unlinked and the
    // old database is untouched.
    if (!checkReplacementDatabase(part, database, &why)) {
        ::unlink(partName.constData());
        return fail(errorText, QStringLiteral("%1: the entry is %2").arg(archivePath, why));
    }
    // A failed rename is a passing cause: the archive stays and the next start tries again.
    if (::rename(partName.constData(), QFile::encodeName(database).constData()) != 0) {
        ::unlink(partName.constData());
        return passing(QStringLiteral("%1 cannot be replaced").arg(database));
    }
    // Closes the archive before deleting it; the archive is removed only after the database was
    // replaced.
    z.reset();
    QFile::remove(archivePath);
    return true;
}

QStringList unpackDataArchives(const QString& dataFolder, QStringList* errors, qint64 maxBytes, QStringList* setAside)
{
    QStringList replaced;
    const QDir dir(dataFolder);
    // Symbolic links are skipped and the list is in name order before the case-insensitive
    // ".dbzip" filter.
    QStringList all = dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    all = all.filter(QRegularExpression(QStringLiteral("\\.dbzip$"), QRegularExpression::CaseInsensitiveOption));
    for (const QString& name : all) {
        QString database, why;
        bool refused = false;
        // refused is written by unpackDataArchive at its start, so each archive reports its own
        // cause.
        if (unpackDataArchive(dir.filePath(name), &database, &why, maxBytes, &refused)) {
            replaced << database;
            continue;
        }
        if (refused) {
            const QString aside = name + QString::fromLatin1(kRefusedArchiveSuffix);
            // rename replaces an earlier ".refused" file; when it fails, the message gets no note,
            // setAside is not filled and the archive stays.
            if (::rename(QFile::encodeName(dir.filePath(name)).constData(),
                    QFile::encodeName(dir.filePath(aside)).constData())
                == 0) {
                why += QStringLiteral("; set aside as %1").arg(aside);
                if (setAside)
                    *setAside << name;
            }
        }
        if (errors)
            *errors << why;
    }
    return replaced;
}

} // namespace fs::update
