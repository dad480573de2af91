// SHA-256 of bytes, streams and files, Ed25519 signature checks over OpenSSL, and the accepted
// public keys of "UpdateKeys.txt" with the checks of who may have written that file.
#include "base/update/UpdateVerify.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs::update {

namespace {

/// A keys file is a few lines; more than this is no keys file.
constexpr qint64 kMaxKeysFileBytes = 65536;

// Qt's toHex writes lower-case digits, the form that the control file's sha256 field requires.
QByteArray toHex(const unsigned char* digest, unsigned int size)
{
    return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

// Invalid base64 gives an empty array rather than partial bytes. Callers then fail on their length
// check, so garbage and absent input are refused alike.
QByteArray strictBase64(const QByteArray& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

struct Sha256Stream::State {
    // The stream owns this OpenSSL digest context: it is created with the stream and freed by this
    // destructor.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256Stream::Sha256Stream()
    : state_(std::make_unique<State>())
{
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::add(const void* data, size_t size)
{
    EVP_DigestUpdate(state_->ctx, data, size);
}

QByteArray Sha256Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(state_->ctx, digest, &size);
    // Re-initialising after the final step lets the same stream hash a new input from scratch.
    // Without it, further add calls would go to a finished context.
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    return toHex(digest, size);
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    Sha256Stream s;
    s.add(bytes.constData(), size_t(bytes.size()));
    return s.finishHex();
}

// The file is read in 1 MiB pieces, so a large file never sits in memory whole. An empty result
// means open or read failed; an empty file still yields the 64-digit hash of no bytes.
QByteArray sha256HexOfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    Sha256Stream s;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        s.add(buffer.constData(), size_t(n));
    }
    return s.finishHex();
}

bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QList<QByteArray>& publicKeys)
{
    // A signature of the wrong length fails before any key is tried. With no usable key the result
    // is false.
    if (signature.size() != kEd25519SignatureBytes)
        return false;
    for (const QByteArray& key : publicKeys) {
        // Keys of the wrong length, or keys OpenSSL will not load, are skipped rather than treated
        // as failure. One key that verifies is enough.
        if (key.size() != kEd25519KeyBytes)
            continue;
        EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
        if (!pkey)
            continue;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 takes no separate digest (hence the null md) and is checked in one call over the
        // whole message. Both the context and the key are freed on each pass, whichever way the
        // check ends.
        bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1
            && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()),
                   size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                   size_t(message.size()))
                == 1;
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(pkey);
        if (ok)
            return true;
    }
    return false;
}

QByteArray decodeSignatureFile(const QByteArray& text)
{
    // Anything other than exactly a signature's worth of bytes gives an empty result, which
    // verifyEd25519 then refuses.
    const QByteArray raw = strictBase64(text);
    return raw.size() == kEd25519SignatureBytes ? raw : QByteArray();
}

QList<QByteArray> parseKeysFile(const QByteArray& text, QString* errorText)
{
    QList<QByteArray> keys;
    int lineNo = 0;
    // A line that is not a key is reported and skipped, and the good keys are still returned.
    // Messages are appended to errorText and never replace earlier ones.
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNo;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray key = strictBase64(line);
        if (key.size() == kEd25519KeyBytes)
            keys << key;
        else if (errorText)
            *errorText += QStringLiteral("%1, line %2: not a base64 Ed25519 public key\n")
                              .arg(QString::fromLatin1(kKeysFileName))
                              .arg(lineNo);
    }
    return keys;
}

QList<QByteArray> acceptedPublicKeys(const QString& appFolder, QString* errorText)
{
    const QString path = appFolder + QString::fromLatin1(kKeysFileName);
    const auto refuse = [&](const QString& why) {
        if (errorText)
            *errorText += QStringLiteral("%1 is not used: %2\n").arg(path, why);
        return QList<QByteArray>();
    };
    // The checks look at the file that is read (fstat on the open descriptor), so a file swapped
    // between check and read cannot slip through. A link is not followed: whoever may change the
    // link may point it at another file, so its target's owner and mode would prove nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps a FIFO at this path from blocking
    // the open, and the fstat below then refuses it as no regular file.
    if (fd < 0)
        return refuse(errno == ENOENT ? QStringLiteral("it does not exist, so no update key is accepted")
                : errno == ELOOP      ? QStringLiteral("it is a link (give the keys file itself)")
                                      : QStringLiteral("it cannot be read"));
    QFile f;
    // On success the QFile owns the descriptor and closes it on every return below. Only when this
    // open fails must the descriptor be closed by hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(QStringLiteral("it cannot be read"));
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("it is no regular file"));
    // The owner must be the effective user or root. Mode 0664 is refused naming its group; 0646 or
    // 0666 is refused naming every user.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return refuse(QStringLiteral("it belongs to another user (uid %1), who could add a key").arg(st.st_uid));
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse(QStringLiteral("it may be written by %1, who could add a key (make it writable by its owner only)")
                          .arg((st.st_mode & S_IWOTH) ? QStringLiteral("every user") : QStringLiteral("its group")));
    if (st.st_size > kMaxKeysFileBytes)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(kMaxKeysFileBytes));
    // Reading one byte past the limit catches a file that grew after fstat: 65537 bytes read means
    // it is too large.
    const QByteArray text = f.read(kMaxKeysFileBytes + 1);
    if (text.size() > kMaxKeysFileBytes)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(kMaxKeysFileBytes));
    return parseKeysFile(text, errorText);
}

} // namespace fs::update
