#pragma once
// Little-endian reading and writing of the formula parser's stream records. Internal to the
// parser's sources. Every reader fails (returns false / empty) on a short read instead of
// inventing data, and byte counts from the stream are bounded before anything is allocated.

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace fs::streamio {

inline bool writeInt32(QIODevice& s, qint32 v)
{
    const qint32 le = qToLittleEndian(v);
    return s.write(reinterpret_cast<const char*>(&le), sizeof le) == qint64(sizeof le);
}

inline bool writeByte(QIODevice& s, quint8 v)
{
    return s.write(reinterpret_cast<const char*>(&v), 1) == 1;
}

inline bool writeDouble(QIODevice& s, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    bits = qToLittleEndian(bits);
    return s.write(reinterpret_cast<const char*>(&bits), sizeof bits) == qint64(sizeof bits);
}

/// Writes a byte count (int32) and the bytes.
inline bool writeBytes(QIODevice& s, const QByteArray& bytes)
{
    return writeInt32(s, qint32(bytes.size())) && s.write(bytes) == bytes.size();
}

inline bool readExact(QIODevice& s, void* out, qint64 n)
{
    return s.read(static_cast<char*>(out), n) == n;
}

inline std::optional<qint32> readInt32(QIODevice& s)
{
    qint32 le = 0;
    if (!readExact(s, &le, sizeof le))
        return std::nullopt;
    return qFromLittleEndian(le);
}

inline std::optional<quint8> readByte(QIODevice& s)
{
    quint8 v = 0;
    if (!readExact(s, &v, 1))
        return std::nullopt;
    return v;
}

inline std::optional<double> readDouble(QIODevice& s)
{
    quint64 bits = 0;
    if (!readExact(s, &bits, sizeof bits))
        return std::nullopt;
    bits = qFromLittleEndian(bits);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

/// True when n bytes may still be read: n is not negative, at most maxBytes, and for a device
/// with a known size not more than what is left of it.
inline bool countFits(const QIODevice& s, qint64 n, qint64 maxBytes)
{
    if (n < 0 || n > maxBytes)
        return false;
    return s.isSequential() || n <= s.bytesAvailable();
}

/// Reads a byte count (int32) and that many bytes, bounded by maxBytes.
inline std::optional<QByteArray> readBytes(QIODevice& s, qint64 maxBytes)
{
    const auto n = readInt32(s);
    if (!n || !countFits(s, *n, maxBytes))
        return std::nullopt;
    QByteArray bytes(qsizetype(*n), Qt::Uninitialized);
    if (!readExact(s, bytes.data(), *n))
        return std::nullopt;
    return bytes;
}

} // namespace fs::streamio
