#pragma once

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace IMG {

// Whether the file on the random-access device holds at least the bytes a picture of the stated
// size needs in its format: the rows themselves for uncompressed BMP, PNM, TGA, XPM, XBM and
// WBMP files, and for compressed ones the least their coding can spend (a PNG's deflated rows at
// deflate's best ratio, a TIFF's by its compression, an RLE TGA's longest runs, an RLE BMP's row
// skips, a GIF frame's LZW codes at 4,096 pixels a code, a Huffman-coded JPEG's bit a block) and
// for a GIF or a WebP a screen or canvas that its frames' areas cover (frames of no area hold
// nothing). The decoders
// allocate the whole picture from the header before they find the data short, so a header of
// a few bytes could take a gigabyte. True for other formats, unknown sizes and sequential
// devices. The file is read from the device's start (readers move it while they read the
// header); the position is kept.
bool pixelDataFits(QIODevice* device, const QByteArray& format, const QSize& size);

// The canvas a WebP on the device is decoded into, read from its header (an animation's or an
// extended file's canvas, else its one frame's size); invalid when the header does not tell. Qt's
// reader allocates an animation's whole canvas as soon as it is asked for the size. The device's
// position is kept.
QSize webpCanvasSize(QIODevice* device);

// The least bytes a baseline or progressive Huffman-coded JPEG needs for a component of this
// many 8 x 8 blocks: one bit a block.
quint64 leastJpegBytes(quint64 blocks);

// The least bytes a HEIF or AVIF file stating a picture of w x h holds. Its intra coding has no
// least size of its own (arithmetic coding spends a fraction of a bit on a flat block) and a grid
// may repeat one tile, so it is held to deflate's best ratio over the RGBA pixels it decodes to.
quint64 leastHeifBytes(quint64 w, quint64 h);

} // namespace IMG
