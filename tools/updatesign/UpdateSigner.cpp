// Ed25519 key pairs and signatures over OpenSSL, scanning an update folder into the control
// file's file lines, and writing the control file with its detached signature.
#include "updatesign/UpdateSigner.h"

#include "platform/core/ChildProcess.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace fs::updatesign {

namespace {

// Lets Pkey free the key with EVP_PKEY_free when it goes out of scope.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Stores the text when the caller passed an error pointer and returns an empty optional, so
// callers can write one-line failure returns.
template<typename T> std::optional<T> failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// Reads an unencrypted PEM key from memory. A key of any other type is dropped, so callers see
// null both for text that cannot be parsed and for non-Ed25519 keys.
Pkey readPrivate(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

// The length test demands two-digit days and months: "05/03/2031" passes and "5/3/2031" fails.
bool parseDay(const QString& text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so after a short
// write or a failed commit the old file stays.
bool saveFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString());
    return false;
}

} // namespace

// Generates the key, writes it as unencrypted PEM, then derives the public half through
// publicKeyOf from that same PEM, so both halves come from one text.
std::optional<KeyPair> generateKeyPair(QString* error)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* raw = nullptr;
    const bool ok = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &raw) == 1;
    EVP_PKEY_CTX_free(ctx);
    // Takes ownership even on failure, when raw is still null.
    Pkey key(raw);
    if (!ok)
        return failed<KeyPair>(error, QStringLiteral("no Ed25519 key could be generated"));
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    KeyPair pair;
    pair.privatePem = QByteArray(data, int(n));
    BIO_free(bio);
    const auto pub = publicKeyOf(pair.privatePem, error);
    if (!pub)
        return std::nullopt;
    pair.publicRaw = *pub;
    return pair;
}

std::optional<QByteArray> publicKeyOf(const QByteArray& privatePem, QString* error)
{
    const Pkey key = readPrivate(privatePem);
    if (!key)
        return failed<QByteArray>(error, QStringLiteral("the private key is no Ed25519 PEM key"));
    // Ed25519 public keys are 32 raw bytes; any other length is treated as failure.
    QByteArray out(32, '\0');
    size_t len = size_t(out.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(out.data()), &len) != 1 || len != 32)
        return failed<QByteArray>(error, QStringLiteral("the public key cannot be derived"));
    return out;
}

std::optional<QByteArray> signBytes(const QByteArray& privatePem, const QByteArray& message, QString* error)
{
    const Pkey key = readPrivate(privatePem);
    if (!key)
        return failed<QByteArray>(error, QStringLiteral("the private key is no Ed25519 PEM key"));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray sig(64, '\0');
    size_t len = size_t(sig.size());
    // Ed25519 signs in one shot with no separate digest, hence the null digest; the signature is
    // 64 bytes.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
               reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || len != 64)
        return failed<QByteArray>(error, QStringLiteral("signing failed"));
    return sig;
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &n, EVP_sha256(), nullptr);
    // Returns 64 lowercase hex characters.
    return QByteArray(reinterpret_cast<const char*>(digest), int(n)).toHex();
}

QString expiryAfter(int validDays)
{
    // Uses today's UTC date plus the days, in the same format parseDay accepts.
    return QDateTime::currentDateTimeUtc().date().addDays(validDays).toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds CRLF sections: update, an application section only when appVersion is set, the file
// count, then one section per file numbered from 1.
QByteArray manifestText(const ManifestOptions& o, const QList<FileLine>& files)
{
    QByteArray t;
    t += "[update]\r\nversion=" + o.version.toUtf8() + "\r\ndate=" + o.date.toUtf8()
        + "\r\nexpires=" + o.expires.toUtf8() + "\r\nforce=" + (o.force ? "1" : "0") + "\r\n";
    if (!o.appVersion.isEmpty())
        t += "\r\n[application]\r\nappversion=" + o.appVersion.toUtf8() + "\r\n";
    t += "\r\n[files]\r\ncount=" + QByteArray::number(files.size()) + "\r\n";
    int i = 0;
    for (const FileLine& f : files) {
        t += "\r\n[file" + QByteArray::number(++i) + "]\r\nurl=" + f.url.toUtf8() + "\r\nroot=" + f.root.toUtf8()
            + "\r\ntarget=" + f.target.toUtf8() + "\r\nkind=" + f.kind.toUtf8()
            + "\r\nsize=" + QByteArray::number(f.size) + "\r\nsha256=" + f.sha256 + "\r\n";
    }
    return t;
}

// Walks "data" and then "app", skipping a root that does not exist, and sorts each root's paths so
// the file order is the same on every run. One unreadable file fails the whole scan.
std::optional<QList<FileLine>> scanUpdateFolder(const QString& folder, const QString& exeName, QString* error)
{
    QList<FileLine> lines;
    // An absolute folder: the walk's paths and the paths relative to it must not both carry a
    // relative prefix.
    const QString top = QFileInfo(folder).absoluteFilePath();
    for (const char* root : { "data", "app" }) {
        const QDir base(QDir(top).filePath(QString::fromLatin1(root)));
        if (!base.exists())
            continue;
        QStringList paths;
        QDirIterator it(base.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << base.relativeFilePath(it.next());
        std::sort(paths.begin(), paths.end());
        for (const QString& rel : paths) {
            QFile f(base.filePath(rel));
            if (!f.open(QIODevice::ReadOnly))
                return failed<QList<FileLine>>(error, QStringLiteral("%1 cannot be read").arg(f.fileName()));
            const QByteArray bytes = f.readAll();
            FileLine line;
            line.url = QString::fromLatin1(root) + u'/' + rel;
            line.root = QString::fromLatin1(root);
            line.target = rel;
            const bool app = line.root == QStringLiteral("app");
            // The program and its reader program beside it (the name the program starts it by).
            line.kind = app && (rel == exeName || rel == QLatin1String(fs::kReaderProgramName)) ? QStringLiteral("program")
                : !app && rel.endsWith(QStringLiteral(".dbzip"), Qt::CaseInsensitive) ? QStringLiteral("dbzip")
                                                                                      : QStringLiteral("data");
            line.size = bytes.size();
            line.sha256 = sha256Hex(bytes);
            lines << line;
        }
    }
    return lines;
}

bool writeSignedFile(const QString& path, const QByteArray& text, const QByteArray& privatePem, QString* error)
{
    // Signing comes first, so nothing is written when it fails. The text is saved before its
    // ".sig" file, which holds the Base64 signature and a newline.
    const auto sig = signBytes(privatePem, text, error);
    return sig && saveFile(path, text, error) && saveFile(path + QStringLiteral(".sig"), sig->toBase64() + "\n", error);
}

bool writeSignedManifest(const QString& folder, const QByteArray& privatePem, const ManifestOptions& options,
    const QString& exeName, QString* error)
{
    if (!parseDay(options.expires)) {
        if (error)
            *error = QStringLiteral("the expiry day \"%1\" is no day dd/mm/yyyy").arg(options.expires);
        return false;
    }
    // A scan failure leaves files empty, and error already holds its message.
    const auto files = scanUpdateFolder(folder, exeName, error);
    // A folder that ships the program needs an application version in the control file.
    if (files && options.appVersion.isEmpty() && std::any_of(files->begin(), files->end(), [](const FileLine& f) {
            return f.kind == QStringLiteral("program");
        })) {
        if (error)
            *error = QStringLiteral("the folder holds the program file %1: give its version").arg(exeName);
        return false;
    }
    return files
        && writeSignedFile(QDir(folder).filePath(QString::fromLatin1(kControlFileName)), manifestText(options, *files),
            privatePem, error);
}

} // namespace fs::updatesign
