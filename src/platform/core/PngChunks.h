#pragma once
// The chunk frame of a PNG from outside, checked before a picture reader sees it: libpng takes the
// memory a chunk's length names before it reads the chunk, so a few bytes that name a chunk of
// 1.7 GB would cost that much to find out that it is not there.

#include <QByteArray>
#include <QIODevice>

namespace fs {

/// True when the device's bytes from its current position begin with the PNG signature.
bool startsAsPng(QIODevice& device);

/// True when every chunk of the PNG on device (from its start) lies inside it, up to its end
/// chunk, of which only the check sum may be missing. Reads only the chunks' lengths and types;
/// the device's position is back at its start afterwards.
bool pngChunksInside(QIODevice& device);

/// The same for a PNG held in memory.
bool pngChunksInside(const QByteArray& png);

} // namespace fs
