#pragma once
// Checks of what the update server sends: SHA-256 of files and the Ed25519 signature of the update
// control file, over OpenSSL.
//
// The control file is trusted only when its detached signature (64 bytes, base64 in
// "<control file>.sig") verifies over its exact bytes with one of the accepted public keys: the
// keys of "UpdateKeys.txt" in the program folder. No key is built into the program. The keys file
// is the trust root, so it is read only when no other user can have written it (the file itself,
// not a link; owned by the user running the program or by root, not writable by group or others);
// no update replaces it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace fs::update {

/// Raw Ed25519 public key length in bytes, and signature length.
inline constexpr int kEd25519KeyBytes = 32;
inline constexpr int kEd25519SignatureBytes = 64;

/// The file of extra accepted keys in the program folder: one base64 key (32 raw bytes) per line;
/// blank lines and lines starting with "#" are skipped.
inline constexpr const char* kKeysFileName = "UpdateKeys.txt";

/// SHA-256 computed piece by piece while a file streams in.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void add(const void* data, size_t size);
    /// The digest as 64 lower-case hex digits; the stream starts over afterwards.
    QByteArray finishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// SHA-256 of bytes as 64 lower-case hex digits.
QByteArray sha256Hex(const QByteArray& bytes);

/// SHA-256 of a whole file as 64 lower-case hex digits; empty when the file cannot be read.
QByteArray sha256HexOfFile(const QString& path);

/// True when signature (64 raw bytes) is a valid Ed25519 signature of message under one of
/// publicKeys (32 raw bytes each; keys of another length never match).
bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QList<QByteArray>& publicKeys);

/// The raw signature of a ".sig" file: its base64 text (blanks and line ends around it allowed).
/// Empty when the text is not base64 of exactly 64 bytes.
QByteArray decodeSignatureFile(const QByteArray& text);

/// Keys parsed from the text of a keys file; a line that is not base64 of 32 bytes is skipped and
/// named in errorText.
QList<QByteArray> parseKeysFile(const QByteArray& text, QString* errorText = nullptr);

/// The keys of appFolder + kKeysFileName. Empty, with errorText saying why, when the file is
/// missing, is a link (never followed), is no regular file, is owned by a user other than the one
/// running the program (or root), or may be written by its group or by others.
QList<QByteArray> acceptedPublicKeys(const QString& appFolder, QString* errorText = nullptr);

} // namespace fs::update
