#pragma once

#include <QByteArray>

class QIODevice;

namespace IMG {

// Whether every chunk of a PNG fits in the bytes there are. libpng allocates a chunk's stated
// length before reading it, so a damaged length can ask for gigabytes. When allowed, a file
// that ends inside its image data or in any chunk after its first image data (the texts and
// dates writers put after it) still counts as fitting: the picture's reader (readPng) shows
// what arrived of the rows and stops after the last, never reading a chunk past them. Anything
// that is not a PNG fits.
bool pngChunksFit(const QByteArray& bytes, bool allowCut);
// The same for a random-access device, read from its position, which is restored.
bool pngChunksFit(QIODevice* device, bool allowCut);
// Bytes of the image-data chunks of the PNG on the random-access device that the decoder reads
// (the first run of them), as far as the file holds them, read from its position, which is
// restored; -1 when it is no PNG.
qint64 pngImageDataBytes(QIODevice* device);

} // namespace IMG
