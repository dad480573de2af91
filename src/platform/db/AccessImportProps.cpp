// Reader of a table's "LvProp" property blob: which columns of an Access table are calculated and
// the column type of their results, every length checked against the bytes at hand.
#include "platform/db/AccessImportProps.h"

#include <QtEndian>
#include <vector>

namespace fs::db::detail {

namespace {

// A chunk starts with its 32-bit length and then its 16-bit type. The length counts these 6 bytes,
// so any valid chunk moves the reader forward by at least 6 bytes.
constexpr int kChunkHeaderSize = 6;
// A record header is 8 bytes: a 16-bit record length, a flag byte, a type byte, a 16-bit name
// number and a 16-bit value length. The value follows the header.
constexpr int kRecordHeaderSize = 8;
constexpr quint16 kNamesChunk = 0x80;
constexpr quint16 kLastObjectChunk = 0x02;

// A read-only view over the blob's bytes, which must outlive it. has() is its only bounds check;
// u16, u32, at and byte read without checking, so each use sits behind a has() or chunk-end test
// that covers it.
class Bytes {
public:
    explicit Bytes(const QByteArray& b)
        : d_(reinterpret_cast<const unsigned char*>(b.constData()))
        , n_(b.size())
    {
    }
    // Written as at <= n_ - length so that at + length cannot overflow. With n_ = 10, at = 8 and
    // length = 4, the test is 8 <= 6, which is false.
    bool has(qsizetype at, qsizetype length) const { return at >= 0 && length >= 0 && at <= n_ - length; }
    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(d_ + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(d_ + at); }
    const char* at(qsizetype at) const { return reinterpret_cast<const char*>(d_ + at); }
    quint8 byte(qsizetype at) const { return d_[at]; }

private:
    const unsigned char* d_;
    qsizetype n_;
};

/// The integer value of a property of 1, 2 or 4 bytes; 0 for any other size.
qint64 integerValue(const Bytes& b, qsizetype at, int size)
{
    // Two- and four-byte values are sign-extended, so FF FF gives -1, while one byte stays
    // unsigned and 0xFF gives 255. Because the caller keeps only a result type above 0, negative
    // values are dropped.
    switch (size) {
    case 1:
        return b.byte(at);
    case 2:
        return qint16(b.u16(at));
    case 4:
        return qint32(b.u32(at));
    default:
        return 0;
    }
}

} // namespace

QHash<QByteArray, int> calculatedColumnTypes(const QByteArray& blob, const JetTextFunction& jetText)
{
    QHash<QByteArray, int> out;
    const Bytes b(blob);
    // With a count of 4, qstrncmp also compares the signature's closing zero byte.
    if (!b.has(0, 4) || (qstrncmp(b.at(0), "MR2", 4) != 0 && qstrncmp(b.at(0), "KKD", 4) != 0))
        return out;
    std::vector<QByteArray> names;
    qsizetype pos = 4;
    while (b.has(pos, kChunkHeaderSize)) {
        const qint64 chunkLength = b.u32(pos);
        const quint16 type = b.u16(pos + 4);
        // If a chunk is shorter than its own header or runs past the blob, reading stops and the
        // columns already found are kept.
        if (chunkLength < kChunkHeaderSize || !b.has(pos, chunkLength))
            break;
        const qsizetype end = pos + chunkLength;
        qsizetype p = pos + kChunkHeaderSize;
        if (type == kNamesChunk) {
            // A names chunk replaces the earlier names, so records use the last names chunk seen
            // before them.
            names.clear();
            while (b.has(p, 2) && p + 2 <= end) {
                const int length = b.u16(p);
                if (p + 2 + length > end)
                    break;
                names.push_back(jetText(b.at(p + 2), length));
                p += 2 + length;
            }
        } else if (type <= kLastObjectChunk && b.has(p, 6) && p + 6 <= end) {
            const int objectNameLength = b.u16(p + 4);
            if (p + 6 + objectNameLength <= end) {
                const QByteArray object = jetText(b.at(p + 6), objectNameLength);
                p += 6 + objectNameLength;
                bool expression = false;
                int resultType = 0;
                while (p + kRecordHeaderSize <= end) {
                    const int recordLength = b.u16(p);
                    const int nameIndex = b.u16(p + 4);
                    const int valueLength = b.u16(p + 6);
                    // If a bad record stops the loop, this object's records end there. The object
                    // is still judged below on the records read before it.
                    if (recordLength < kRecordHeaderSize || p + recordLength > end
                        || kRecordHeaderSize + valueLength > recordLength)
                        break;
                    // A record whose name number has no entry in the names list is passed over.
                    if (std::size_t(nameIndex) < names.size()) {
                        const QByteArray& name = names[std::size_t(nameIndex)];
                        if (name == "Expression")
                            expression = valueLength > 0;
                        else if (name == "ResultType")
                            resultType = int(integerValue(b, p + kRecordHeaderSize, valueLength));
                    }
                    // Because recordLength is at least 8 here, the loop always advances.
                    p += recordLength;
                }
                // An empty object name holds the table's own properties rather than a column's, so
                // it is left out.
                if (expression && resultType > 0 && !object.isEmpty())
                    out.insert(object, resultType);
            }
        }
        // The next chunk starts at this chunk's declared end, however far the inner loops got.
        pos = end;
    }
    return out;
}

} // namespace fs::db::detail
