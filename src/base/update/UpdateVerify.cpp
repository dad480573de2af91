// SHA-256 of bytes, streams and files, Ed25519 signature checks over OpenSSL, and the accepted
// public keys (the built-in key and those of "UpdateKeys.txt").
#include "base/update/UpdateVerify.h"

#include <QFile>
#include <openssl/evp.h>

namespace fs::update {

namespace {

// The maker's release-signing key. Its private half never leaves the signing machine.
constexpr char kBuiltInKeyBase64[] = "V/KniiyYaRDEZi7pYWLWCYwYgTWGxGYvc89CTHhJNfo=";

QByteArray toHex(const unsigned char* digest, unsigned int size)
{
    return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

QByteArray strictBase64(const QByteArray& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

struct Sha256Stream::State {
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
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    return toHex(digest, size);
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    Sha256Stream s;
    s.add(bytes.constData(), size_t(bytes.size()));
    return s.finishHex();
}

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
    if (signature.size() != kEd25519SignatureBytes)
        return false;
    for (const QByteArray& key : publicKeys) {
        if (key.size() != kEd25519KeyBytes)
            continue;
        EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
        if (!pkey)
            continue;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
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
    const QByteArray raw = strictBase64(text);
    return raw.size() == kEd25519SignatureBytes ? raw : QByteArray();
}

QByteArray builtInPublicKey()
{
    return strictBase64(QByteArray(kBuiltInKeyBase64));
}

QList<QByteArray> parseKeysFile(const QByteArray& text, QString* errorText)
{
    QList<QByteArray> keys;
    int lineNo = 0;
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
    QList<QByteArray> keys { builtInPublicKey() };
    QFile f(appFolder + QString::fromLatin1(kKeysFileName));
    if (f.exists()) {
        // A keys file is a few lines; more than 64 KiB is no keys file.
        if (f.open(QIODevice::ReadOnly) && f.size() <= 65536)
            keys += parseKeysFile(f.readAll(), errorText);
        else if (errorText)
            *errorText += QStringLiteral("%1 cannot be read\n").arg(f.fileName());
    }
    return keys;
}

} // namespace fs::update
