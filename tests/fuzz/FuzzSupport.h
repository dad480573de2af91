#pragma once
// Helpers shared by the fuzz targets: reading typed values from the fuzzer's bytes and checking a
// property. A failed check prints what failed and aborts, which libFuzzer reports as a crash and
// saves the input that caused it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FS_FUZZ_CHECK(cond, ...)                                                                   \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fsfuzz {

/// Reads the fuzzer's bytes front to back; a read past the end gives zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    std::uint8_t byte()
    {
        return pos_ < size_ ? data_[pos_++] : 0;
    }

    /// Eight raw bytes as a double: every bit pattern, NaN, infinities and subnormals included.
    double rawDouble()
    {
        unsigned char b[sizeof(double)] = {};
        for (unsigned char& c : b)
            c = byte();
        double x = 0.0;
        std::memcpy(&x, b, sizeof x);
        return x;
    }

    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }

    /// The next n bytes (fewer at the end).
    QByteArray take(std::size_t n)
    {
        const std::size_t k = pos_ < size_ ? std::min(n, size_ - pos_) : 0;
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(k));
        pos_ += k;
        return out;
    }

    /// The bytes not read yet.
    QByteArray rest() const
    {
        return pos_ < size_ ? QByteArray(reinterpret_cast<const char*>(data_ + pos_), qsizetype(size_ - pos_))
                            : QByteArray();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

/// True when both doubles have the same bits (so -0 differs from 0 and NaN equals itself).
inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The text as UTF-8 for messages.
inline QByteArray show(const QString& s)
{
    return s.toUtf8();
}

/// A file's bytes; "<missing>" for a file that cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// Every file, folder and link below folder by its relative path, with a file's bytes, so that two
/// listings compare what a run may have changed.
inline QMap<QString, QByteArray> listTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        tree.insert(QDir(folder).relativeFilePath(path),
            fi.isSymLink() ? QByteArray("<link>") : fi.isDir() ? QByteArray("<dir>") : readAll(path));
    }
    return tree;
}

} // namespace fsfuzz
