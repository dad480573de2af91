// The chunk frame of a PNG (PngChunks.h): signature, then chunks of length (4 bytes, most
// significant first), type (4 bytes), data and check sum (4 bytes), the last of type "IEND".
#include "platform/core/PngChunks.h"

#include <QBuffer>
#include <QtEndian>

namespace fs {

namespace {

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

} // namespace

bool startsAsPng(QIODevice& device)
{
    return device.peek(kSignature.size()) == kSignature;
}

bool pngChunksInside(QIODevice& device)
{
    const qint64 start = device.pos();
    const qint64 size = device.size() - start;
    bool inside = false;
    if (device.read(kSignature.size()) == kSignature) {
        qint64 at = kSignature.size();
        while (at + 8 <= size) {
            const QByteArray head = device.read(8);
            if (head.size() != 8)
                break;
            const qint64 length = qFromBigEndian<quint32>(head.constData());
            if (head.mid(4) == "IEND") {
                // The end chunk's check sum is never needed for the picture (the picture reader
                // reads it last, after the picture), and files that end without it are read: its
                // header and its data (empty in every valid PNG) are enough.
                inside = length <= size - at - 8;
                break;
            }
            if (length > size - at - 12)
                break;
            at += 12 + length;
            if (!device.seek(start + at))
                break;
        }
    }
    device.seek(start);
    return inside;
}

bool pngChunksInside(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    return buffer.open(QIODevice::ReadOnly) && pngChunksInside(buffer);
}

} // namespace fs
