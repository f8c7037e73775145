#pragma once

#include <QByteArray>
#include <QSize>

#include <utility>
#include <vector>

class QIODevice;

namespace IMG {

// Whether the file on the random-access device holds at least the bytes a picture of the stated
// size needs in its format: the rows themselves for uncompressed BMP, PNM, TGA, XPM, XBM, WBMP,
// TIFF and PSD files, and for compressed ones the least their coding can spend (a PNG's deflated
// rows at deflate's best ratio in the image data it reads, no more than a stream of its rows
// takes; a TIFF's first page by its compression in the bytes its strips or tiles take, deflate,
// LZMA and ZSTD each at its own best ratio, JPEG-coded ones walked as JPEGs; PackBits' runs of
// 128, an RLE TGA's longest runs, an RLE BMP's row skips, a GIF frame's LZW codes at 4,096 pixels
// a code, a Huffman-coded JPEG's bit a block) and for a GIF or a WebP a screen or canvas that its
// frames' areas cover (frames of no area hold nothing). Codings without a least cost a pixel
// (arithmetic JPEG, WebP's lossless and lossy frames) open whatever their data, their cost held by
// the decode limit, the JPEG work ceilings and the decoders' own checks. A coding unknown here
// opens whatever its data while its decode costs no more than a real photo (RealPhotoBytes); past
// that it must hold its samples at deflate's best ratio. A JPEG is held as jpegRefusal says. The
// decoders allocate the whole picture from the header before they find the data short, so a
// header of a few bytes could take a gigabyte. True for drawings, unknown sizes and sequential
// devices. The file is read from the device's start (readers move it while they read the header);
// the position is kept.
bool pixelDataFits(QIODevice* device, const QByteArray& format, const QSize& size);
// Why the data does not fit, or nullptr when it does: "image/datashort", or "image/toocostly" for
// a PNG whose stream goes on past what its rows can take.
const char* pixelDataRefusal(QIODevice* device, const QByteArray& format, const QSize& size);

// The canvas a WebP on the device is decoded into, read from its header (an animation's or an
// extended file's canvas, else its one frame's size); invalid when the header does not tell. Qt's
// reader allocates an animation's whole canvas as soon as it is asked for the size. The device's
// position is kept.
QSize webpCanvasSize(QIODevice* device);

// What a TIFF's directory of the given page (classic or BigTIFF, the first is 0) says of its
// size, samples and, with withStrips, its strips or tiles, read from the device's start; read is
// false when there is no such directory. The position is kept.
struct TiffLayout {
    bool read = false;
    quint64 bits = 1, samples = 1, compression = 1, photometric = 1, planar = 1;
    // The first sample's SampleFormat (1 unsigned, 2 signed, 3 IEEE floating point, ...).
    quint64 sampleFormat = 1;
    quint64 rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    quint64 width = 0, height = 0;
    // Whether the page names its strips or tiles; their extents (offset, length) as far as the
    // file holds them, and the bytes they take together, overlaps counted once.
    bool hasStrips = false;
    std::vector<std::pair<quint64, quint64>> extents;
    quint64 codedBytes = 0;
    // The JPEGTables a page of JPEG-coded strips shares, where it lies (length 0: none).
    quint64 jpegTablesOffset = 0, jpegTablesLength = 0;
};
TiffLayout tiffLayout(QIODevice* device, int page = 0, bool withStrips = false);

// Whether the TIFF page on the device is within the decode limit and its strips or tiles hold
// what pixelDataFits asks of a TIFF's first page. The position is kept.
bool tiffPageFits(QIODevice* device, int page);

// The size a JPEG's frame header states, its segments read by their lengths from the device's
// start (at most MaxJpegSegments of them); invalid when there is none. progressive is set when
// the frame is coded in several scans of the whole picture. The position is kept.
QSize jpegFrameSize(QIODevice* device, bool* progressive = nullptr);

// Why the JPEG on the random-access device would not be decoded, or nullptr when it would: a
// text key, "image/toocostly" when its segments or scans pass the ceilings of DecodeLimits.h or
// its decode work (jpegRowWork over every scan) its allowance (jpegWorkAllowance: the dearest
// scan script real encoders write for its stated size and layout, and JpegSlackWork more), "image/datashort" when a picture
// costing more than a real photo
// (RealPhotoBytes, RealPhotoJpegWork) states more than its scans' entropy-coded bytes can fill,
// "image/decodefailed" without a frame header. The position is kept.
const char* jpegRefusal(QIODevice* device);

// The size the header of a picture of this format states, read as its decoder reads it: a PNG's
// IHDR, a GIF's logical screen (each side of it the first frame's reach where the screen's is
// 0), a BMP's info header of each version Qt's handler reads (a negative height is a top-down
// picture), a TIFF's first directory, a PSD or PSB header, and the JPEG and WebP readings above.
// Invalid when the header does not tell, a side is 0, or the device is sequential; the position
// is kept.
QSize statedSize(QIODevice* device, const QByteArray& format);
// Whether statedSize reads the format's header (the others are asked of their Qt handler).
bool readsStatedSize(const QByteArray& format);

// The least coded bytes (the distinct extents its tiles name) of a HEIF or AVIF picture of this
// many tiles (1 for a picture of one coded item). Its intra coding has no least a pixel (its
// arithmetic coding spends a small fraction of a bit on a flat block), but each tile is a coded
// picture of its own, of at least a few bytes: a grid naming one coded tile over and over holds
// one.
quint64 leastHeifBytes(quint64 tiles);

// The most image data a PNG of this header holds as an encoder writes it: its rows (each row of
// each pass with its filter byte) in a zlib stream of stored blocks, with a margin of an eighth
// for fixed Huffman codes, which spend 9 bits on a byte, and room for a flush after each row.
// Anything more is data past the last row, which Qt's handler inflates to its end.
quint64 mostPngImageDataBytes(quint64 w, quint64 h, int depth, int colourType, bool interlaced);

// Whether the image data of the PNG on the device ends with its rows: its stream is inflated
// (nothing kept) until the rows are out, and what data follows them may hold no more than a
// stream's end. Costs as much as inflating the rows; for a decoder that inflates the stream to its
// end after the last row, as Qt's handler does inside drawings. True for anything that is no PNG
// or whose stream ends before its rows (the decoder finds that itself). The position is kept.
bool pngDataEndsWithItsRows(QIODevice* device);

} // namespace IMG
