#pragma once
// Writing signed update control files ("ZORVEX.INF" and its detached "ZORVEX.INF.sig").
//
// An update folder is laid out as the server serves it:
//   <folder>/ZORVEX.INF, <folder>/ZORVEX.INF.sig
//   <folder>/app/<path>    files for the program folder (the executable's name: kind "program")
//   <folder>/data/<path>   files for the data folder ("*.dbzip": kind "dbzip", others "data")
// The signature is Ed25519 over the exact bytes of the control file, base64 in the ".sig" file.
// Private keys are PEM (PKCS#8) files that stay on the signing machine.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace fs::updatesign {

inline constexpr const char* kControlFileName = "ZORVEX.INF";
/// Days a signed control file stays valid unless told otherwise.
inline constexpr int kDefaultValidDays = 30;

struct KeyPair {
    QByteArray privatePem; ///< PKCS#8 PEM
    QByteArray publicRaw; ///< 32 bytes
};

/// A fresh Ed25519 key pair.
std::optional<KeyPair> generateKeyPair(QString* error = nullptr);
/// The raw public key of a PEM private key.
std::optional<QByteArray> publicKeyOf(const QByteArray& privatePem, QString* error = nullptr);
/// The 64-byte Ed25519 signature of message.
std::optional<QByteArray> signBytes(const QByteArray& privatePem, const QByteArray& message, QString* error = nullptr);
/// Lower-case hex SHA-256.
QByteArray sha256Hex(const QByteArray& bytes);

/// One "[file<n>]" section as it is written.
struct FileLine {
    QString url;
    QString root; ///< "app" or "data"
    QString target;
    QString kind; ///< "program", "data" or "dbzip"
    qint64 size = 0;
    QByteArray sha256;
};

struct ManifestOptions {
    QString version;
    QString date;
    QString expires; ///< "dd/mm/yyyy", the last day the program uses the file (see expiryAfter)
    bool force = false;
    QString appVersion; ///< written as [application] appversion when not empty
};

/// The expiry day validDays after today (UTC) as the control file writes it.
QString expiryAfter(int validDays = kDefaultValidDays);

/// The control file's text (CR LF line ends) for the given files, in their order.
QByteArray manifestText(const ManifestOptions& options, const QList<FileLine>& files);

/// The files below folder/app and folder/data as control-file lines, sorted by path; the file
/// named exeName in folder/app is the program, "*.dbzip" files in folder/data are data archives.
/// folder may be relative to the current folder.
std::optional<QList<FileLine>> scanUpdateFolder(
    const QString& folder, const QString& exeName, QString* error = nullptr);

/// Scans folder, writes folder/ZORVEX.INF and folder/ZORVEX.INF.sig signed with privatePem (each
/// through a safe write). False with error otherwise.
bool writeSignedManifest(const QString& folder, const QByteArray& privatePem, const ManifestOptions& options,
    const QString& exeName, QString* error = nullptr);

/// Writes text and its signature file beside it (path + ".sig").
bool writeSignedFile(
    const QString& path, const QByteArray& text, const QByteArray& privatePem, QString* error = nullptr);

} // namespace fs::updatesign
