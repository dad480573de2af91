// Writing the sample's update tree: a newer catalogue packed as a data archive, a key pair made
// for the sample, and the control file signed with it.
#include "samplegen/UpdateTree.h"
#include "samplegen/SampleFiles.h"

#include "updatesign/UpdateSigner.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <zip.h>

namespace fs::samplegen {

namespace {

// Writes through QSaveFile, which fills a temporary file and replaces the target only on commit,
// so a failed or short write leaves no half-written file at path; any failure is reported through
// setError with the path.
bool save(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    return setError(error, QStringLiteral("%1: cannot be written").arg(path));
}

// A copy of the catalogue with one more, newer data version.
bool newerCatalogue(const QString& from, const QString& to, QString* error)
{
    // QFile::copy refuses an existing destination, so the target must not exist yet; here it is a
    // name inside a fresh temporary directory.
    if (!QFile::copy(from, to))
        return setError(error, QStringLiteral("%1: cannot be copied").arg(from));
    sqlite3* db = nullptr;
    // The new Version row gets OrderPos 3 and the constant kSampleUpdateDataVersion, which is
    // pasted straight into the SQL text.
    const QByteArray sql = QByteArray("INSERT INTO Version (OrderPos, Version, Datum) VALUES (3, '")
        + kSampleUpdateDataVersion + "', '2025-03-01 00:00:00')";
    const bool ok = sqlite3_open(QFile::encodeName(to).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed even when opening failed, since sqlite3_open can hand back a connection on error and
    // sqlite3_close accepts a null handle.
    sqlite3_close(db);
    return ok || setError(error, QStringLiteral("%1: the data version cannot be added").arg(to));
}

bool zipSingle(const QString& file, const QString& entry, const QString& archive, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return setError(error, QStringLiteral("%1: cannot be created").arg(archive));
    // Reads the whole file from offset 0; its data is only read when zip_close writes the archive,
    // so the file must still exist at that point.
    zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
    if (!src || zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0 || zip_close(z) != 0) {
        zip_discard(z);
        return setError(error, QStringLiteral("%1: cannot be written").arg(archive));
    }
    return true;
}

} // namespace

bool writeUpdateTree(const QString& folder, QString* error)
{
    const QDir root(folder);
    const QString update = root.filePath(QStringLiteral("Server/Update"));
    const QString signing = root.filePath(QStringLiteral("UpdateSigning"));
    if (!QDir().mkpath(update + QStringLiteral("/data")) || !QDir().mkpath(signing))
        return setError(error, QStringLiteral("%1: cannot create the folder").arg(update));
    // The working copy of the catalogue lives here and is deleted when work leaves scope, which is
    // after zipSingle has closed the archive that reads it.
    QTemporaryDir work;
    const QString mdb = work.filePath(QStringLiteral("KFX.mdb"));
    if (!work.isValid() || !newerCatalogue(root.filePath(QStringLiteral("Source/KFX.mdb")), mdb, error)
        || !zipSingle(mdb, QStringLiteral("KFX.mdb"), update + QStringLiteral("/data/KFX.dbzip"), error))
        return false;

    const auto keys = updatesign::generateKeyPair(error);
    if (!keys)
        return false;
    const QString keyFile = signing + QStringLiteral("/update-key.pem");
    // The private key is limited to owner read and write right after it is saved; the public key
    // file gets the base64 of the raw public key under a comment line.
    if (!save(keyFile, keys->privatePem, error) || !QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner)
        || !save(root.filePath(QStringLiteral("UpdateKeys.txt")),
            "# the sample update server's key\n" + keys->publicRaw.toBase64() + "\n", error))
        return false;
    // The program reads a keys file only when no one but its owner may write it, whatever the umask.
    if (!QFile::setPermissions(root.filePath(QStringLiteral("UpdateKeys.txt")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return setError(error, QStringLiteral("%1: cannot set its permissions").arg(root.filePath(QStringLiteral("UpdateKeys.txt"))));
    // The control file is signed with the private key just made and names KFX; its expiry comes
    // from expiryAfter called with its default argument.
    updatesign::ManifestOptions options;
    options.version = QString::fromLatin1(kSampleUpdateVersion);
    options.date = QStringLiteral("01/03/2025");
    options.expires = updatesign::expiryAfter();
    return updatesign::writeSignedManifest(update, keys->privatePem, options, QStringLiteral("KFX"), error);
}

} // namespace fs::samplegen
