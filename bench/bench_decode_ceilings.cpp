// How near real pictures at the decode limit come to the ceilings the decoders check inside
// themselves. Each file is written by the format's own encoder (libpng, zlib, Qt's PNG writer,
// libtiff, libjpeg, libwebp) from a photo-like texture (or noise, the worst case of a stored PNG),
// then decoded once through the program's reader. Per file it prints the decode's time, the
// picture it gave and the share of each ceiling the decode used:
//   PNG: the bytes the rows take from the file (every image-data chunk with its framing) over
//        pngRowByteCeiling, and the image data over mostPngImageDataBytes (the header's check);
//   TIFF: the bytes libtiff read through the reader's bounded device over tiffPageCeiling;
//   JPEG: the decoder's own count of its work (jpegRowWork for each row of MCUs of each scan)
//        over the file's own allowance (jpegWorkAllowance of its frame, which the walk and the
//        decoder both hold it to), and over the work of a real picture of its stated size and
//        layout (jpegStatedWork, the dearest scan script real encoders write for it, no
//        ceiling). Besides the 64 MP pictures libjpeg writes here, the encoders' own tools write
//        real pictures past a 64 MP photo up to the decode limit: cjpeg (4:4:4 and 4:2:0
//        progressive, arithmetic), jpegtran (arithmetic progressive from a baseline; scripts of
//        its -scans refined in three steps and the dearest script, bands split per component,
//        with -restart 1B, a restart at every MCU), ImageMagick's plane interlace and PIL
//        (progressive optimised, CMYK progressive and baseline at quality 90 and 95, the CMYK
//        ones given jpegtran's scripts), one at a time from the photo tiled; and the dearest step is
//        measured again (a Huffman progressive picture whose every block is read from zero
//        bits, its decode's time over its count) against JpegStepNanoseconds;
//   raw: LibRaw's progress steps over RawImage::MaxProgressSteps (a Bayer DNG of the raw test
//        script's).
// Each picture is also compared with what was written (every channel of a grid of pixels, or
// block means for lossy codings). A picture refused, one that differs, or one at 90% or more of a
// ceiling makes the run fail.
#include "image/BoundedDevice.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/PixelDataBound.h"
#include "image/PngReader.h"
#include "image/ReaderSetup.h"
#include "raw/RawImage.h"
#include "raw/RawRoutes.h"

#include "BenchSupport.h"
#include "HostilePictures.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QRgba64>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

namespace {

// RealPhotoPixels as a square: 8192 x 8192 is 64 Mi pixels, 256 MiB decoded at 32 bits.
constexpr int kSide = 8192;
static_assert(quint64(kSide) * kSide == IMG::RealPhotoPixels, "a real photo's size");
// Pictures of 64 bits a pixel reach RealPhotoBytes at half that.
constexpr int kHalf = kSide / 2;
// A ceiling used this far or further is too near.
constexpr double kTooNear = 0.9;

QImage g_photo;  // RGB888
QImage g_noise;  // RGB888
QImage g_bright; // RGB888, noise of bytes 144..255: nine bits each in fixed Huffman codes

enum class Kind { Png, Tiff, Jpeg, Webp, Raw };

// The pixels row y of a case's picture should decode to.
using ExpectRow = std::function<void(int y, std::vector<QRgba64>* row)>;

struct Case {
    std::string name;
    Kind kind;
    std::function<bool(const QString&)> write;
    ExpectRow expect;
    bool lossy = false;
    QString path;
    bool written = false;
    bool writtenWhenMeasured = false; // a large picture, written just before its decode
    double lossyBound = 0;            // the block means' bound where not kLossyBound
};

std::vector<Case>& cases()
{
    static std::vector<Case> all;
    return all;
}

// A row of 16-bit RGB(A) samples from the photo: its bytes scaled to 16 bits, with noise in the
// low bits as a sensor's.
void photoRow16(int y, int width, int channels, quint16* out)
{
    const uchar* src = g_photo.constScanLine(y);
    quint32 s = quint32(y) * 2654435761u + 1u;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            s = s * 1664525u + 1013904223u;
            out[x * channels + c] = quint16(src[3 * x + c] * 257 - 128 + (s >> 24));
        }
        if (channels == 4)
            out[x * 4 + 3] = quint16(0xffff - (x + y) % 4096);
    }
}

void expectRgb8(const QImage& source, int y, std::vector<QRgba64>* row)
{
    const uchar* s = source.constScanLine(y);
    row->resize(size_t(source.width()));
    for (int x = 0; x < source.width(); ++x)
        (*row)[size_t(x)] = QRgba64::fromRgba(s[3 * x], s[3 * x + 1], s[3 * x + 2], 255);
}

void expectRgb16(int y, int width, bool alpha, std::vector<QRgba64>* row)
{
    std::vector<quint16> samples(size_t(width) * (alpha ? 4 : 3));
    photoRow16(y, width, alpha ? 4 : 3, samples.data());
    row->resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        const quint16* p = samples.data() + size_t(x) * (alpha ? 4 : 3);
        (*row)[size_t(x)] = QRgba64::fromRgba64(p[0], p[1], p[2], alpha ? p[3] : 0xffff);
    }
}

// ---- PNG ---------------------------------------------------------------------------------

struct PngRecipe {
    int width = kSide, height = kSide;
    int depth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    int level = 6;
    int filters = PNG_ALL_FILTERS;
    bool interlaced = false;
    int flushRows = 0; // a Z_SYNC_FLUSH after this many rows (0: none)
    int strategy = Z_DEFAULT_STRATEGY;
    bool noise = false;
    bool bright = false;
};

// The stored row y of a recipe, in the file's layout.
void pngRow(const PngRecipe& r, int y, std::vector<uchar>* row)
{
    const QImage& src = r.bright ? g_bright : r.noise ? g_noise : g_photo;
    if (r.depth == 16) {
        const int channels = r.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
        row->resize(size_t(r.width) * channels * 2);
        auto* samples = reinterpret_cast<quint16*>(row->data());
        photoRow16(y, r.width, channels, samples);
        for (size_t i = 0; i < size_t(r.width) * channels; ++i)
            samples[i] = qToBigEndian(samples[i]);
        return;
    }
    const uchar* s = src.constScanLine(y);
    if (r.colourType == PNG_COLOR_TYPE_RGB) {
        row->assign(s, s + size_t(r.width) * 3);
    } else if (r.colourType == PNG_COLOR_TYPE_GRAY) {
        row->resize(size_t(r.width));
        for (int x = 0; x < r.width; ++x)
            (*row)[size_t(x)] = uchar((s[3 * x] * 77 + s[3 * x + 1] * 150 + s[3 * x + 2] * 29) >> 8);
    } else { // a palette of 3-3-2 levels
        row->resize(size_t(r.width));
        for (int x = 0; x < r.width; ++x)
            (*row)[size_t(x)] = uchar((s[3 * x] & 0xe0) | ((s[3 * x + 1] >> 3) & 0x1c) | (s[3 * x + 2] >> 6));
    }
}

bool writePngWithLibpng(const QString& path, const PngRecipe& r)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(r.width), png_uint_32(r.height), r.depth, r.colourType,
                 r.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = {png_byte((i & 0xe0) | 0x10), png_byte(((i & 0x1c) << 3) | 0x10),
                                  png_byte(((i & 3) << 6) | 0x20)};
        png_set_PLTE(png, info, palette.data(), 256);
    }
    png_set_compression_level(png, r.level);
    png_set_compression_strategy(png, r.strategy);
    png_set_filter(png, 0, r.filters);
    if (r.flushRows > 0)
        png_set_flush(png, r.flushRows);
    png_write_info(png, info);
    const int passes = r.interlaced ? png_set_interlace_handling(png) : 1;
    std::vector<uchar> row;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < r.height; ++y) {
            // libpng takes from each row the pixels of the pass.
            if (r.interlaced && PNG_ROW_IN_INTERLACE_PASS(y, pass) == 0)
                row.assign(size_t(r.width) * 8, 0);
            else
                pngRow(r, y, &row);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

void putChunk(QFile& f, const char* type, const QByteArray& data)
{
    uchar head[8];
    qToBigEndian(quint32(data.size()), head);
    std::memcpy(head + 4, type, 4);
    f.write(reinterpret_cast<const char*>(head), 8);
    f.write(data);
    quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    uchar tail[4];
    qToBigEndian(crc, tail);
    f.write(reinterpret_cast<const char*>(tail), 4);
}

// A streaming encoder's PNG: each RGB row (filter none) deflated with a full flush after it, and
// what the flush gave written as an image-data chunk of its own.
bool writePngFullFlush(const QString& path, const PngRecipe& r)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(r.width), ihdr.data());
    qToBigEndian(quint32(r.height), ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = PNG_COLOR_TYPE_RGB;
    putChunk(f, "IHDR", ihdr);
    z_stream z = {};
    if (deflateInit(&z, r.level) != Z_OK)
        return false;
    std::vector<uchar> row;
    QByteArray out(r.width * 3 + 4096, '\0');
    QByteArray input;
    for (int y = 0; y < r.height; ++y) {
        pngRow(r, y, &row);
        input.resize(0);
        input.append('\0');
        input.append(reinterpret_cast<const char*>(row.data()), int(row.size()));
        const bool last = y == r.height - 1;
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(input.size());
        QByteArray chunk;
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            result = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
            chunk.append(out.constData(), out.size() - int(z.avail_out));
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
        putChunk(f, "IDAT", chunk);
    }
    deflateEnd(&z);
    putChunk(f, "IEND", QByteArray());
    return f.flush();
}

struct PngLayout {
    quint64 width = 0, height = 0;
    int depth = 0, colourType = 0;
    bool interlaced = false;
    quint64 idat = 0;     // image data, chunk bodies only
    quint64 framed = 0;   // image-data chunks with their length, type and check value
    quint64 chunks = 0;
};

PngLayout pngLayout(const QByteArray& bytes)
{
    PngLayout l;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 33)
        return l;
    l.width = qFromBigEndian<quint32>(p + 16);
    l.height = qFromBigEndian<quint32>(p + 20);
    l.depth = p[24];
    l.colourType = p[25];
    l.interlaced = p[28] != 0;
    for (qint64 at = 8; at + 12 <= bytes.size();) {
        const quint64 length = qFromBigEndian<quint32>(p + at);
        if (std::memcmp(p + at + 4, "IDAT", 4) == 0) {
            l.idat += length;
            l.framed += length + 12;
            ++l.chunks;
        }
        at += qint64(length) + 12;
    }
    return l;
}

// ---- TIFF --------------------------------------------------------------------------------

struct TiffRecipe {
    int width = kSide, height = kSide;
    int bits = 8;
    int compression = COMPRESSION_NONE;
    int rowsPerStrip = 1; // 0: the whole page in one strip
    int tile = 0;         // tiles of tile x tile instead of strips
    int planar = PLANARCONFIG_CONTIG;
    int predictor = 1;
    bool ycbcr = false; // JPEG-coded as YCbCr 4:2:0 from RGB
};

// Row y of the page as contiguous RGB samples of the recipe's depth.
void tiffRow(const TiffRecipe& r, int y, std::vector<uchar>* row)
{
    const size_t bytes = size_t(r.width) * 3 * size_t(r.bits / 8);
    row->resize(bytes);
    if (r.bits == 16)
        photoRow16(y, r.width, 3, reinterpret_cast<quint16*>(row->data()));
    else
        std::memcpy(row->data(), g_photo.constScanLine(y), bytes);
}

bool writeTiff(const QString& path, const TiffRecipe& r)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int bytesPerSample = r.bits / 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(r.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(r.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(r.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(r.planar));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(r.compression));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    if (r.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        if (r.ycbcr) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(2), uint16_t(2));
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        }
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    }
    if (r.predictor != 1)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(r.predictor));
    const int perPixel = r.planar == PLANARCONFIG_CONTIG ? 3 : 1;
    std::vector<uchar> row;
    bool ok = true;
    if (r.tile > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(r.tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(r.tile));
        const size_t rowBytes = size_t(r.width) * 3 * size_t(bytesPerSample);
        std::vector<uchar> band(rowBytes * size_t(r.tile));
        std::vector<uchar> tile(size_t(r.tile) * size_t(r.tile) * 3 * size_t(bytesPerSample));
        for (int ty = 0; ty < r.height && ok; ty += r.tile) {
            const int rows = qMin(r.tile, r.height - ty);
            std::fill(band.begin(), band.end(), 0);
            for (int j = 0; j < rows; ++j) {
                tiffRow(r, ty + j, &row);
                std::memcpy(band.data() + rowBytes * size_t(j), row.data(), rowBytes);
            }
            const int planes = r.planar == PLANARCONFIG_CONTIG ? 1 : 3;
            for (int plane = 0; plane < planes && ok; ++plane) {
                for (int tx = 0; tx < r.width && ok; tx += r.tile) {
                    const size_t pixelBytes = size_t(perPixel * bytesPerSample);
                    for (int j = 0; j < r.tile; ++j) {
                        uchar* dst = tile.data() + size_t(j) * size_t(r.tile) * pixelBytes;
                        for (int i = 0; i < r.tile; ++i) {
                            const int x = tx + i;
                            const uchar* src = band.data() + rowBytes * size_t(j)
                                + size_t(qMin(x, r.width - 1)) * 3 * size_t(bytesPerSample);
                            if (planes == 1)
                                std::memcpy(dst + size_t(i) * pixelBytes, src, pixelBytes);
                            else
                                std::memcpy(dst + size_t(i) * pixelBytes, src + plane * bytesPerSample,
                                            size_t(bytesPerSample));
                        }
                    }
                    ok = TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(plane)) >= 0;
                }
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(r.rowsPerStrip > 0 ? r.rowsPerStrip : r.height));
        const int planes = r.planar == PLANARCONFIG_CONTIG ? 1 : 3;
        std::vector<uchar> plane(size_t(r.width) * size_t(bytesPerSample));
        for (int p = 0; p < planes && ok; ++p) {
            for (int y = 0; y < r.height && ok; ++y) {
                tiffRow(r, y, &row);
                if (planes == 1) {
                    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
                    continue;
                }
                for (int x = 0; x < r.width; ++x)
                    std::memcpy(plane.data() + size_t(x) * bytesPerSample,
                                row.data() + (size_t(x) * 3 + size_t(p)) * bytesPerSample, size_t(bytesPerSample));
                ok = TIFFWriteScanline(tif, plane.data(), uint32_t(y), uint16_t(p)) >= 0;
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

// A device that passes every read to the one below and counts the bytes they took.
class CountingDevice : public QIODevice {
public:
    explicit CountingDevice(QIODevice* inner) : m_inner(inner) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    quint64 count = 0;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_inner->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_inner->seek(pos); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = m_inner->read(data, maxSize);
        if (n > 0)
            count += quint64(n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_inner;
};

// ---- JPEG --------------------------------------------------------------------------------

struct JpegRecipe {
    bool subsampled = false; // 4:2:0, else 4:4:4
    bool progressive = false;
    bool arithmetic = false;
    J_COLOR_SPACE space = JCS_YCbCr; // or JCS_RGB, JCS_CMYK (samples as stored)
};

bool writeJpeg(const QString& path, const JpegRecipe& r)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(kSide);
    c.image_height = JDIMENSION(kSide);
    const bool cmyk = r.space == JCS_CMYK;
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, r.space);
    jpeg_set_quality(&c, 90, TRUE);
    const int factor = r.subsampled ? 2 : 1;
    c.comp_info[0].h_samp_factor = factor;
    c.comp_info[0].v_samp_factor = factor;
    for (int k = 1; k < c.num_components; ++k)
        c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
    c.arith_code = r.arithmetic ? TRUE : FALSE;
    if (r.progressive)
        jpeg_simple_progression(&c);
    // An Adobe marker, so the CMYK samples are read back as stored.
    c.write_Adobe_marker = cmyk ? TRUE : c.write_Adobe_marker;
    jpeg_start_compress(&c, TRUE);
    std::vector<uchar> inks(size_t(kSide) * 4);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(g_photo.constScanLine(int(c.next_scanline)));
        if (cmyk) {
            // Inverted inks without black, as Adobe's writers store them: the grey K is left to the transform.
            for (int x = 0; x < kSide; ++x) {
                for (int k = 0; k < 3; ++k)
                    inks[size_t(4 * x + k)] = row[3 * x + k];
                inks[size_t(4 * x + 3)] = 255;
            }
            row = inks.data();
        }
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// The work the JPEG decoder's progress monitor counts for the whole file: for each scan,
// JpegScanWork and every row of blocks of the picture (its MCU rows, past the edge too) at
// jpegBlockWork a block and JpegRestartWork for each restart interval of the row.
struct JpegWork {
    quint64 work = 0;
    int scans = 0;
    IMG::JpegFrameShape shape;
};

JpegWork jpegWork(const QByteArray& bytes)
{
    JpegWork w;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 n = bytes.size();
    quint64 width = 0, height = 0;
    int comps = 0, ids[4] = {}, hs[4] = {}, vs[4] = {}, hMax = 1, vMax = 1;
    bool progressive = false;
    unsigned restartInterval = 0;
    qint64 at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF) {
            ++at;
            continue;
        }
        const int marker = p[at + 1];
        if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;
            continue;
        }
        if (marker == 0xD9)
            break;
        const qint64 length = p[at + 2] << 8 | p[at + 3];
        const uchar* body = p + at + 4;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            height = body[1] << 8 | body[2];
            width = body[3] << 8 | body[4];
            comps = qMin<int>(body[5], 4);
            for (int c = 0; c < comps; ++c) {
                ids[c] = body[6 + 3 * c];
                hs[c] = body[7 + 3 * c] >> 4;
                vs[c] = body[7 + 3 * c] & 15;
                hMax = qMax(hMax, hs[c]);
                vMax = qMax(vMax, vs[c]);
                w.shape.h[c] = hs[c];
                w.shape.v[c] = vs[c];
            }
            w.shape.width = width;
            w.shape.height = height;
            w.shape.components = comps;
            w.shape.progressive = progressive;
            w.shape.arithmetic = marker >= 0xC8;
        } else if (marker == 0xDD) {
            restartInterval = unsigned(body[0] << 8 | body[1]);
        } else if (marker == 0xDA) {
            const int inScan = body[0];
            const uchar* tail = body + 1 + 2 * inScan;
            const int ss = tail[0], se = tail[1];
            const quint64 iMcuRows = (height + 8 * vMax - 1) / (8 * vMax);
            quint64 blocks = 0, mcus = 0;
            if (inScan > 1) {
                quint64 mcuBlocks = 0;
                for (int k = 0; k < inScan; ++k)
                    for (int c = 0; c < comps; ++c)
                        if (ids[c] == body[1 + 2 * k])
                            mcuBlocks += quint64(hs[c] * vs[c]);
                mcus = (width + 8 * hMax - 1) / (8 * hMax);
                blocks = mcus * mcuBlocks;
            } else {
                for (int c = 0; c < comps; ++c)
                    if (ids[c] == body[1])
                        blocks = (width * hs[c] + 8 * hMax - 1) / (8 * hMax) * quint64(vs[c]);
                mcus = blocks;
            }
            w.work += IMG::JpegScanWork
                + iMcuRows
                * (blocks * IMG::jpegBlockWork(ss, se, progressive)
                   + IMG::jpegRestarts(mcus, restartInterval) * IMG::JpegRestartWork);
            // The count stops past the allowance, and so does the walk.
            if (w.work > IMG::jpegWorkAllowance(w.shape))
                break;
            ++w.scans;
        }
        at += 2 + length;
    }
    return w;
}

// ---- JPEGs the encoders' own tools write, past a 64 MP photo ---------------------------

// The photo tiled over w x h as a binary PPM, the picture the command-line encoders read.
bool writeTiledPpm(const QString& path, int w, int h)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("P6\n%1 %2\n255\n").arg(w).arg(h).toLatin1());
    std::vector<uchar> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const uchar* src = g_photo.constScanLine(y % kSide);
        for (int x = 0; x < w; x += kSide)
            std::memcpy(row.data() + size_t(x) * 3, src, size_t(qMin(kSide, w - x)) * 3);
        if (f.write(reinterpret_cast<const char*>(row.data()), qint64(row.size())) != qint64(row.size()))
            return false;
    }
    return f.flush();
}

void expectTiled(int y, int w, std::vector<QRgba64>* row)
{
    const uchar* s = g_photo.constScanLine(y % kSide);
    row->resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        const uchar* p = s + 3 * (x % kSide);
        (*row)[size_t(x)] = QRgba64::fromRgba(p[0], p[1], p[2], 255);
    }
}

bool runTool(const QString& program, const QStringList& args, const QString& magickPolicy)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), magickPolicy);
    p.setProcessEnvironment(env);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// PIL's writer: argv is the PPM, the coding (progressive, cmyk-progressive, cmyk-baseline), the
// JPEG and the quality (90 when not given).
const char* const kPilScript = R"(import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
im = Image.open(sys.argv[1])
coding = sys.argv[2]
quality = int(sys.argv[4]) if len(sys.argv) > 4 else 90
if coding.startswith('cmyk'):
    im = im.convert('CMYK')
im.save(sys.argv[3], 'JPEG', quality=quality, progressive=coding != 'cmyk-baseline', optimize=coding == 'progressive')
)";

// A jpegtran -scans script of components: refined in three steps (DC of all components at Al 2,
// refined twice; each component's AC 1-63 at Al 3, refined three times: 19 scans for CMYK), or
// the dearest script of DecodeLimits.h (each component in scans of its own, its DC and its AC
// in the bands 1-5 and 6-63 in a first pass at Al 3 and three refinements).
std::string scanScript(int components, bool dearest)
{
    std::string all;
    for (int c = 0; c < components; ++c)
        all += (c ? "," : "") + std::to_string(c);
    std::string s;
    const auto line = [&s](const std::string& comps, const char* band, int ah, int al) {
        s += comps + ": " + band + ", " + std::to_string(ah) + ", " + std::to_string(al) + ";\n";
    };
    if (!dearest) {
        line(all, "0-0", 0, 2);
        for (int c = 0; c < components; ++c)
            line(std::to_string(c), "1-63", 0, 3);
        for (int al = 2; al >= 0; --al)
            for (int c = 0; c < components; ++c)
                line(std::to_string(c), "1-63", al + 1, al);
        for (int al = 1; al >= 0; --al)
            line(all, "0-0", al + 1, al);
        return s;
    }
    for (int c = 0; c < components; ++c)
        line(std::to_string(c), "0-0", 0, 3);
    for (int c = 0; c < components; ++c) {
        line(std::to_string(c), "1-5", 0, 3);
        line(std::to_string(c), "6-63", 0, 3);
    }
    for (int al = 2; al >= 0; --al) {
        for (int c = 0; c < components; ++c) {
            line(std::to_string(c), "0-0", al + 1, al);
            line(std::to_string(c), "1-5", al + 1, al);
            line(std::to_string(c), "6-63", al + 1, al);
        }
    }
    return s;
}

// Writes the tiled photo with a tool's command lines, each a program and its arguments, where
// %in is the PPM, %mid a JPEG between two steps, %out the file and %scans a file of the scan
// script given.
bool writeWithTools(const QString& path, int w, int h, const std::vector<QStringList>& commands,
                    const std::string& scans = std::string())
{
    const QString dir = QFileInfo(path).absolutePath();
    const QString ppm = path + QLatin1String(".ppm"), mid = path + QLatin1String(".mid.jpg");
    const QString script = path + QLatin1String(".scans");
    if (!scans.empty()) {
        QFile scriptFile(script);
        if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(scans.c_str()) != qint64(scans.size()))
            return false;
    }
    // ImageMagick's own policy stops it at 16K pixels a side and 128 MP: a policy of the run's.
    const QString policy = dir + QLatin1String("/magick");
    QDir().mkpath(policy);
    QFile policyFile(policy + QLatin1String("/policy.xml"));
    if (!policyFile.open(QIODevice::WriteOnly)
        || policyFile.write("<policymap>\n"
                            "<policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                            "<policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                            "<policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                            "<policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                            "<policy domain=\"resource\" name=\"map\" value=\"4GiB\"/>\n"
                            "<policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/>\n"
                            "</policymap>\n")
            < 0)
        return false;
    policyFile.close();
    bool ok = writeTiledPpm(ppm, w, h);
    for (const QStringList& command : commands) {
        if (!ok)
            break;
        QStringList args = command.mid(1);
        for (QString& a : args) {
            a.replace(QLatin1String("%in"), ppm);
            a.replace(QLatin1String("%mid"), mid);
            a.replace(QLatin1String("%out"), path);
            a.replace(QLatin1String("%scans"), script);
            a.replace(QLatin1String("%pil"), QString::fromLatin1(kPilScript));
        }
        ok = runTool(command.first(), args, policy);
    }
    QFile::remove(ppm);
    QFile::remove(mid);
    QFile::remove(script);
    return ok;
}

// ---- WebP --------------------------------------------------------------------------------

bool writeWebp(const QString& path, bool lossless)
{
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
        return false;
    config.lossless = lossless ? 1 : 0;
    config.quality = lossless ? 0 : 85;
    config.method = 0;
    picture.use_argb = lossless ? 1 : 0;
    picture.width = kSide;
    picture.height = kSide;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    bool ok = WebPPictureImportRGB(&picture, g_photo.constBits(), int(g_photo.bytesPerLine()))
        && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    if (ok) {
        QFile f(path);
        ok = f.open(QIODevice::WriteOnly)
            && f.write(reinterpret_cast<const char*>(writer.mem), qint64(writer.size)) == qint64(writer.size);
    }
    WebPMemoryWriterClear(&writer);
    return ok;
}

// ---- the cases ---------------------------------------------------------------------------

void addCase(std::string name, Kind kind, std::function<bool(const QString&)> write)
{
    Case c;
    c.name = std::move(name);
    c.kind = kind;
    c.write = std::move(write);
    cases().push_back(std::move(c));
}

void addPng(const std::string& name, const PngRecipe& r, bool fullFlush = false)
{
    addCase(name, Kind::Png, [r, fullFlush](const QString& path) {
        return fullFlush ? writePngFullFlush(path, r) : writePngWithLibpng(path, r);
    });
    cases().back().expect = [r](int y, std::vector<QRgba64>* row) {
        if (r.depth == 16) {
            expectRgb16(y, r.width, r.colourType == PNG_COLOR_TYPE_RGBA, row);
            return;
        }
        const QImage& src = r.bright ? g_bright : r.noise ? g_noise : g_photo;
        expectRgb8(src, y, row);
        if (r.colourType == PNG_COLOR_TYPE_RGB)
            return;
        const uchar* s = src.constScanLine(y);
        for (int x = 0; x < r.width; ++x) {
            const uchar* p = s + 3 * x;
            if (r.colourType == PNG_COLOR_TYPE_GRAY) {
                const int v = (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
                (*row)[size_t(x)] = QRgba64::fromRgba(uchar(v), uchar(v), uchar(v), 255);
            } else {
                const int i = (p[0] & 0xe0) | ((p[1] >> 3) & 0x1c) | (p[2] >> 6);
                (*row)[size_t(x)] = QRgba64::fromRgba(uchar((i & 0xe0) | 0x10), uchar(((i & 0x1c) << 3) | 0x10),
                                                      uchar(((i & 3) << 6) | 0x20), 255);
            }
        }
    };
}

void addTiff(const std::string& name, const TiffRecipe& r)
{
    addCase(name, Kind::Tiff, [r](const QString& path) { return writeTiff(path, r); });
    cases().back().lossy = r.compression == COMPRESSION_JPEG;
    cases().back().expect = [r](int y, std::vector<QRgba64>* row) {
        if (r.bits == 16)
            expectRgb16(y, r.width, false, row);
        else
            expectRgb8(g_photo, y, row);
    };
}

void addJpeg(const std::string& name, const JpegRecipe& r)
{
    addCase(name, Kind::Jpeg, [r](const QString& path) { return writeJpeg(path, r); });
    cases().back().lossy = true;
    cases().back().expect = [](int y, std::vector<QRgba64>* row) { expectRgb8(g_photo, y, row); };
}

// A real picture of w x h written by the tools' command lines; cmyk ones are not compared (their
// inks go through the CMYK profile).
// Their 4:2:0 pictures sample the photo's saturated colours too, whose halved chroma clips: block
// means there differ by up to about 17 levels.
constexpr double kSubsampledToolBound = 24;

void addToolJpeg(const std::string& name, int w, int h, std::vector<QStringList> commands, bool cmyk = false,
                 const std::string& scans = std::string())
{
    addCase(name, Kind::Jpeg,
            [w, h, commands, scans](const QString& path) { return writeWithTools(path, w, h, commands, scans); });
    cases().back().writtenWhenMeasured = true;
    cases().back().lossy = true;
    if (name.find("_420_") != std::string::npos || name.find("pil_progressive") != std::string::npos
        || name.find("jpegtran") != std::string::npos)
        cases().back().lossyBound = kSubsampledToolBound;
    if (!cmyk)
        cases().back().expect = [w](int y, std::vector<QRgba64>* row) { expectTiled(y, w, row); };
}

void addToolJpegs()
{
    // Debian's python, where python3-pil puts PIL, before any other on the path.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    const QString cjpeg = QStringLiteral("cjpeg"), jpegtran = QStringLiteral("jpegtran"),
                  convert = QStringLiteral("convert");
    const QStringList full = {cjpeg, "-quality", "90", "-sample", "1x1", "-progressive", "-outfile", "%out", "%in"};
    const QStringList subsampled = {cjpeg, "-quality", "90", "-progressive", "-outfile", "%out", "%in"};
    const QStringList baseline = {cjpeg, "-quality", "90", "-outfile", "%mid", "%in"};
    const QStringList arithmetic = {jpegtran, "-arithmetic", "-progressive", "-outfile", "%out", "%mid"};
    const QStringList fullArithmetic = {cjpeg,  "-quality", "90", "-sample", "1x1", "-arithmetic",
                                        "-progressive", "-outfile", "%out", "%in"};
    const QStringList magick = {convert, "%in", "-quality", "92", "-interlace", "Plane", "%out"};
    const auto pil = [&python](const char* coding, const char* out = "%out", const char* quality = "90") {
        return QStringList{python, "-c", "%pil", "%in", coding, out, quality};
    };
    // jpegtran -scans from a baseline, with a restart at every MCU or none.
    const auto scripted = [&jpegtran](bool restarts) {
        QStringList args{jpegtran, "-scans", "%scans"};
        if (restarts)
            args << "-restart" << "1B";
        return args << "-outfile" << "%out" << "%mid";
    };
    const QStringList fullBaseline = {cjpeg, "-quality", "90", "-sample", "1x1", "-outfile", "%mid", "%in"};
    addToolJpeg("tool_cjpeg_444_progressive_16384x8192", 16384, 8192, {full});
    addToolJpeg("tool_cjpeg_444_progressive_16000x10000", 16000, 10000, {full});
    addToolJpeg("tool_cjpeg_444_progressive_30000x6000", 30000, 6000, {full});
    addToolJpeg("tool_magick_plane_q92_16384x8192", 16384, 8192, {magick});
    addToolJpeg("tool_cjpeg_420_progressive_20000x12800", 20000, 12800, {subsampled});
    addToolJpeg("tool_cjpeg_420_progressive_16384x16384", 16384, 16384, {subsampled});
    addToolJpeg("tool_cjpeg_420_progressive_60000x4000", 60000, 4000, {subsampled});
    addToolJpeg("tool_pil_progressive_optimize_20000x12800", 20000, 12800, {pil("progressive")});
    addToolJpeg("tool_pil_progressive_optimize_16384x16384", 16384, 16384, {pil("progressive")});
    addToolJpeg("tool_pil_progressive_optimize_60000x4000", 60000, 4000, {pil("progressive")});
    addToolJpeg("tool_pil_cmyk_progressive_12000x8334", 12000, 8334, {pil("cmyk-progressive")}, true);
    addToolJpeg("tool_pil_cmyk_baseline_20000x12800", 20000, 12800, {pil("cmyk-baseline")}, true);
    addToolJpeg("tool_jpegtran_arith_progressive_20000x12800", 20000, 12800, {baseline, arithmetic});
    addToolJpeg("tool_jpegtran_arith_progressive_60000x4000", 60000, 4000, {baseline, arithmetic});
    addToolJpeg("tool_cjpeg_arith_444_progressive_16384x8192", 16384, 8192, {fullArithmetic});
    // The costliest layouts at the decode limit: their coefficients take 1.6 and 2.1 GB.
    addToolJpeg("tool_cjpeg_444_progressive_16384x16384", 16384, 16384, {full});
    addToolJpeg("tool_pil_cmyk_progressive_16384x16384", 16384, 16384, {pil("cmyk-progressive")}, true);
    // Scripts of jpegtran -scans past libjpeg's default: AC refined in three steps (19 scans for
    // CMYK), with a restart at every MCU (-restart 1B), and the dearest script a real encoder
    // writes (bands split per component, four passes of every coefficient).
    addToolJpeg("tool_pil_cmyk_q90_jpegtran_refined3_16384x16384", 16384, 16384,
                {pil("cmyk-baseline", "%mid", "90"), scripted(false)}, true, scanScript(4, false));
    addToolJpeg("tool_pil_cmyk_q95_jpegtran_refined3_16384x16384", 16384, 16384,
                {pil("cmyk-baseline", "%mid", "95"), scripted(false)}, true, scanScript(4, false));
    addToolJpeg("tool_cjpeg_444_jpegtran_refined3_restart1_16384x16384", 16384, 16384,
                {fullBaseline, scripted(true)}, false, scanScript(3, false));
    addToolJpeg("tool_pil_cmyk_q95_jpegtran_refined3_restart1_18000x11111", 18000, 11111,
                {pil("cmyk-baseline", "%mid", "95"), scripted(true)}, true, scanScript(4, false));
    addToolJpeg("tool_pil_cmyk_q95_jpegtran_dearest_restart1_16384x16384", 16384, 16384,
                {pil("cmyk-baseline", "%mid", "95"), scripted(true)}, true, scanScript(4, true));
    addToolJpeg("tool_cjpeg_444_jpegtran_dearest_restart1_16384x16384", 16384, 16384,
                {fullBaseline, scripted(true)}, false, scanScript(3, true));
}

void addCases()
{
    addCase("png_qt_writer", Kind::Png, [](const QString& path) {
        QImageWriter writer(path, "png");
        return writer.write(g_photo);
    });
    cases().back().expect = [](int y, std::vector<QRgba64>* row) { expectRgb8(g_photo, y, row); };
    PngRecipe stored;
    stored.level = 0;
    stored.filters = PNG_FILTER_NONE;
    stored.noise = true;
    addPng("png_stored_noise", stored);
    PngRecipe fast;
    fast.level = 1;
    addPng("png_level1", fast);
    PngRecipe best;
    best.level = 9;
    best.filters = PNG_FILTER_PAETH;
    addPng("png_level9_paeth", best);
    PngRecipe adam7;
    adam7.interlaced = true;
    addPng("png_adam7", adam7);
    PngRecipe adam7Stored = stored;
    adam7Stored.interlaced = true;
    addPng("png_adam7_stored_noise", adam7Stored);
    PngRecipe deep;
    deep.width = kSide;
    deep.height = kHalf;
    deep.depth = 16;
    deep.colourType = PNG_COLOR_TYPE_RGBA;
    deep.level = 1;
    addPng("png_rgba16", deep);
    PngRecipe palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    addPng("png_palette", palette);
    PngRecipe grey;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    addPng("png_grey", grey);
    PngRecipe syncFlush;
    syncFlush.flushRows = 1;
    addPng("png_sync_flush_rows", syncFlush);
    PngRecipe syncStored = stored;
    syncStored.flushRows = 1;
    addPng("png_sync_flush_rows_stored_noise", syncStored);
    PngRecipe fixed;
    fixed.strategy = Z_FIXED;
    addPng("png_fixed_codes", fixed);
    PngRecipe fixedNoise = fixed;
    fixedNoise.filters = PNG_FILTER_NONE;
    fixedNoise.level = 1;
    fixedNoise.noise = true;
    addPng("png_fixed_codes_noise", fixedNoise);
    PngRecipe fixedBright = fixedNoise;
    fixedBright.noise = false;
    fixedBright.bright = true;
    addPng("png_fixed_codes_bright_noise", fixedBright);
    PngRecipe fixedBrightFlush = fixedBright;
    fixedBrightFlush.flushRows = 1;
    fixedBrightFlush.interlaced = true;
    addPng("png_fixed_codes_bright_noise_adam7_flush_rows", fixedBrightFlush);
    PngRecipe fullFlush;
    fullFlush.level = 6;
    addPng("png_full_flush_rows", fullFlush, true);
    PngRecipe fullStored;
    fullStored.level = 0;
    fullStored.noise = true;
    addPng("png_full_flush_rows_stored_noise", fullStored, true);

    TiffRecipe none;
    addTiff("tiff_none_strip1", none);
    TiffRecipe nonePage;
    nonePage.rowsPerStrip = 0;
    addTiff("tiff_none_page", nonePage);
    TiffRecipe lzw;
    lzw.compression = COMPRESSION_LZW;
    addTiff("tiff_lzw_strip1", lzw);
    TiffRecipe lzwPage = lzw;
    lzwPage.rowsPerStrip = 0;
    lzwPage.predictor = 2;
    addTiff("tiff_lzw_page_predictor", lzwPage);
    TiffRecipe deflate;
    deflate.compression = COMPRESSION_ADOBE_DEFLATE;
    deflate.rowsPerStrip = 16;
    deflate.predictor = 2;
    addTiff("tiff_deflate_strip16_predictor", deflate);
    TiffRecipe packbits;
    packbits.compression = COMPRESSION_PACKBITS;
    addTiff("tiff_packbits_strip1", packbits);
    TiffRecipe jpeg;
    jpeg.compression = COMPRESSION_JPEG;
    jpeg.rowsPerStrip = 16;
    jpeg.ycbcr = true;
    addTiff("tiff_jpeg_ycbcr420_strip16", jpeg);
    TiffRecipe jpegPage;
    jpegPage.compression = COMPRESSION_JPEG;
    jpegPage.rowsPerStrip = 0;
    addTiff("tiff_jpeg_rgb_page", jpegPage);
    TiffRecipe tiled;
    tiled.tile = 256;
    addTiff("tiff_none_tiles256", tiled);
    TiffRecipe tiledLzw = tiled;
    tiledLzw.compression = COMPRESSION_LZW;
    addTiff("tiff_lzw_tiles256", tiledLzw);
    TiffRecipe separate;
    separate.planar = PLANARCONFIG_SEPARATE;
    addTiff("tiff_none_separate_strip1", separate);
    TiffRecipe separateLzw = separate;
    separateLzw.compression = COMPRESSION_LZW;
    separateLzw.rowsPerStrip = 0;
    addTiff("tiff_lzw_separate_page", separateLzw);
    TiffRecipe deep16;
    deep16.height = kHalf;
    deep16.bits = 16;
    deep16.rowsPerStrip = 0;
    addTiff("tiff_16bit_none_page", deep16);
    TiffRecipe deep16Separate = deep16;
    deep16Separate.compression = COMPRESSION_ADOBE_DEFLATE;
    deep16Separate.planar = PLANARCONFIG_SEPARATE;
    deep16Separate.rowsPerStrip = 1;
    addTiff("tiff_16bit_deflate_separate_strip1", deep16Separate);

    addJpeg("jpeg_baseline_444", {false, false, false});
    addJpeg("jpeg_baseline_420", {true, false, false});
    addJpeg("jpeg_progressive_444", {false, true, false});
    addJpeg("jpeg_progressive_420", {true, true, false});
    addJpeg("jpeg_arith_progressive_420", {true, true, true});
    addJpeg("jpeg_arith_progressive_444", {false, true, true});
    addJpeg("jpeg_arith_progressive_rgb", {false, true, true, JCS_RGB});
    addJpeg("jpeg_progressive_cmyk", {false, true, false, JCS_CMYK});
    addJpeg("jpeg_arith_progressive_cmyk", {false, true, true, JCS_CMYK});
    addToolJpegs();

    addCase("webp_lossy", Kind::Webp, [](const QString& path) { return writeWebp(path, false); });
    cases().back().lossy = true;
    cases().back().expect = [](int y, std::vector<QRgba64>* row) { expectRgb8(g_photo, y, row); };
    addCase("webp_lossless", Kind::Webp, [](const QString& path) { return writeWebp(path, true); });
    cases().back().expect = [](int y, std::vector<QRgba64>* row) { expectRgb8(g_photo, y, row); };

    addCase("raw_dng_bayer16", Kind::Raw, [](const QString& path) {
        return QProcess::execute(QStringLiteral("python3"),
                                 {QStringLiteral(DMX_BENCH_SCRIPTS "/gen_raw_testfiles.py"), path,
                                  QString::number(kSide), QString::number(kSide)})
            == 0;
    });
}

const char* suffix(Kind k)
{
    switch (k) {
    case Kind::Png:
        return ".png";
    case Kind::Tiff:
        return ".tif";
    case Kind::Jpeg:
        return ".jpg";
    case Kind::Raw:
        return ".dng";
    default:
        return ".webp";
    }
}

// Writes the file of every case --benchmark_filter picks, several at once (each is one encoder's
// serial work).
void writeAll(const QString& dir, const QRegularExpression& filter)
{
    cases().erase(std::remove_if(cases().begin(), cases().end(),
                                 [&](const Case& c) { return !filter.match(QString::fromStdString(c.name)).hasMatch(); }),
                  cases().end());
    std::atomic<size_t> next{0};
    const int threads = qMax(1, qMin(BenchSupport::threads(), 8));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < cases().size(); i = next++) {
                Case& c = cases()[i];
                c.path = dir + QLatin1Char('/') + QString::fromStdString(c.name) + QLatin1String(suffix(c.kind));
                if (!c.writtenWhenMeasured)
                    c.written = c.write(c.path);
            }
        });
    for (auto& t : pool)
        t.join();
}

double share(quint64 used, quint64 ceiling)
{
    return ceiling ? double(used) / double(ceiling) : 0;
}

void noteShare(double s)
{
    if (s >= kTooNear)
        BenchSupport::ledger().failed = true;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void printPicture(const Case& c, double ms, const QImage& picture, const QString& error, qint64 fileBytes,
                  const std::string& shares)
{
    const bool opened = !picture.isNull();
    // A picture given with an error is one the decoder did not finish.
    if (!opened || !error.isEmpty())
        BenchSupport::ledger().failed = true;
    std::printf("ceiling %s: file %.1f MiB, %s, %.0f ms, %s\n", c.name.c_str(), double(fileBytes) / (1 << 20),
                opened ? QStringLiteral("%1 x %2 decoded%4, %3 MiB")
                             .arg(picture.width())
                             .arg(picture.height())
                             .arg(double(picture.sizeInBytes()) / (1 << 20), 0, 'f', 0)
                             .arg(error.isEmpty() ? QString() : QStringLiteral(" WITH ERROR ") + error)
                             .toUtf8()
                             .constData()
                       : ("REFUSED " + error.toStdString()).c_str(),
                ms, shares.c_str());
}

std::string fraction(const char* what, double s, bool ceiling = true)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %.3f%s", what, s, ceiling && s >= kTooNear ? " (TOO NEAR)" : "");
    return line;
}

// Lossy pictures: the means of 16 x 16 blocks may differ by this many levels.
constexpr double kLossyBound = 6;

// The largest difference, in 8-bit levels, of the decoded picture from what was written: every
// channel of a grid of pixels for a lossless file, of 16 x 16 block means for a lossy one.
double worstDifference(const Case& c, const QImage& picture)
{
    std::vector<QRgba64> row;
    double worst = 0;
    const int w = picture.width(), h = picture.height();
    const auto channels = [](QRgba64 p) {
        return std::array<double, 4>{double(p.red()), double(p.green()), double(p.blue()), double(p.alpha())};
    };
    if (!c.lossy) {
        for (int y = 3; y < h; y += 131) {
            c.expect(y, &row);
            for (int x = 5; x < w; x += 97) {
                const auto a = channels(picture.pixelColor(x, y).rgba64()), b = channels(row[size_t(x)]);
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(a[size_t(k)] - b[size_t(k)]) / 257.0);
            }
        }
        return worst;
    }
    constexpr int kBlock = 16;
    for (int by = 0; by + kBlock <= h; by += 523) {
        std::vector<std::array<double, 4>> got, want;
        for (int j = 0; j < kBlock; ++j) {
            c.expect(by + j, &row);
            size_t b = 0;
            for (int bx = 0; bx + kBlock <= w; bx += 613, ++b) {
                if (got.size() <= b) {
                    got.push_back({});
                    want.push_back({});
                }
                for (int i = 0; i < kBlock; ++i) {
                    const auto a = channels(picture.pixelColor(bx + i, by + j).rgba64()), e = channels(row[size_t(bx + i)]);
                    for (int k = 0; k < 4; ++k) {
                        got[b][size_t(k)] += a[size_t(k)];
                        want[b][size_t(k)] += e[size_t(k)];
                    }
                }
            }
        }
        for (size_t b = 0; b < got.size(); ++b)
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(got[b][size_t(k)] - want[b][size_t(k)]) / (257.0 * kBlock * kBlock));
    }
    return worst;
}

// Decodes through the reader's public entry, timing the load.
QImage loadTimed(const QString& path, double* ms, QString* error)
{
    IMG::Image image;
    *ms = BenchSupport::milliseconds([&] { image.load(path, QSize(), 0u, IMG::Image::KeepOrientation); });
    *error = image.errorText();
    return image.image();
}

void measure(benchmark::State& state, size_t index)
{
    Case& c = cases()[index];
    for (auto _ : state) {
        if (c.writtenWhenMeasured) {
            const double written = BenchSupport::milliseconds([&c] { c.written = c.write(c.path); });
            std::printf("%s written in %.0f ms\n", c.name.c_str(), written);
        }
        const qint64 fileBytes = QFileInfo(c.path).size();
        double ms = 0;
        QImage picture;
        QString error;
        std::string shares;
        if (!c.written) {
            error = QStringLiteral("(not written)");
        } else if (c.kind == Kind::Tiff) {
            // The reader's road after its header pass (Image::load: the header check, then
            // decodeChecked), over a device that counts what libtiff reads through its bound.
            QFile file(c.path);
            file.open(QIODevice::ReadOnly);
            uchar* mapped = file.map(0, file.size());
            QBuffer buffer;
            buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(file.size())));
            buffer.open(QIODevice::ReadOnly);
            CountingDevice counting(&buffer);
            const char* why = nullptr;
            quint64 ceiling = 0, layoutBytes = 0;
            ms = BenchSupport::milliseconds([&] {
                QImageReader reader(&counting, QByteArray());
                reader.setDecideFormatFromContent(true);
                reader.setQuality(100);
                const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), 0);
                if (check.verdict != IMG::HeaderCheck::Decodable) {
                    error = QString::fromLatin1(check.errorKey());
                    return;
                }
                // decodeChecked reads the page's layout for its ceiling before libtiff reads.
                const qint64 at = counting.pos();
                counting.count = 0;
                ceiling = IMG::BoundedDevice::tiffPageCeiling(&counting, 0);
                layoutBytes = counting.count;
                counting.seek(at);
                counting.count = 0;
                picture = IMG::decodeChecked(reader, check, &why);
            });
            if (picture.isNull() && error.isEmpty())
                error = QString::fromLatin1(why ? why : "image/decodefailed");
            const quint64 used = counting.count > layoutBytes ? counting.count - layoutBytes : 0;
            noteShare(share(used, ceiling));
            shares = fraction("device bytes / tiffPageCeiling", share(used, ceiling));
            file.unmap(mapped);
        } else {
            picture = loadTimed(c.path, &ms, &error);
            if (c.kind == Kind::Png) {
                const QByteArray bytes = readAll(c.path);
                const PngLayout l = pngLayout(bytes);
                // Every image-data chunk less the first header, which libpng reads with the header.
                const double rows = share(l.framed - 8, IMG::pngRowByteCeiling(l.width, l.height, l.depth,
                                                                               l.colourType, l.interlaced));
                const double check = share(l.idat, IMG::mostPngImageDataBytes(l.width, l.height, l.depth,
                                                                              l.colourType, l.interlaced));
                noteShare(rows);
                noteShare(check);
                shares = fraction("row bytes / pngRowByteCeiling", rows) + ", "
                    + fraction("image data / mostPngImageDataBytes", check) + ", "
                    + std::to_string(l.chunks) + " chunks";
            } else if (c.kind == Kind::Jpeg) {
                const JpegWork w = jpegWork(readAll(c.path));
                const double own = share(w.work, IMG::jpegWorkAllowance(w.shape));
                noteShare(own);
                char layout[96];
                std::snprintf(layout, sizeof layout, "%llu x %llu, %d components%s%s", (unsigned long long)w.shape.width,
                              (unsigned long long)w.shape.height, w.shape.components,
                              w.shape.progressive ? ", progressive" : "", w.shape.arithmetic ? ", arithmetic" : "");
                shares = fraction("work / jpegWorkAllowance", own) + ", "
                    + fraction("work / jpegStatedWork", share(w.work, IMG::jpegStatedWork(w.shape)), false)
                    + " (no ceiling), " + std::to_string(w.scans) + " scans, " + layout;
            } else if (c.kind == Kind::Raw) {
                // The development ran on this thread: its steps are still counted here.
                const double steps = share(quint64(RawImage::progressSteps()), RawImage::MaxProgressSteps);
                noteShare(steps);
                shares = fraction("progress steps / MaxProgressSteps", steps) + " ("
                    + std::to_string(RawImage::progressSteps()) + " steps)";
            } else {
                shares = "no counted ceiling (the frame's area within the decode limit)";
            }
        }
        state.SetIterationTime(ms / 1000.0);
        if (!picture.isNull() && c.expect) {
            const double worst = worstDifference(c, picture);
            const double bound = c.lossy ? (c.lossyBound > 0 ? c.lossyBound : kLossyBound) : 0;
            char line[120];
            std::snprintf(line, sizeof line, ", pixels %s %.2f levels (bound %.0f)%s", c.lossy ? "block means" : "exact",
                          worst, bound, worst > bound ? " DIFFER" : "");
            shares += line;
            if (worst > bound)
                BenchSupport::ledger().failed = true;
        }
        printPicture(c, ms, picture, error, fileBytes, shares);
        BenchSupport::reference(c.name, ms);
        QFile::remove(c.path);
    }
}

// The dearest step again: a grey Huffman progressive 4096 x 4096 picture of 40 first AC scans in
// one-block restart intervals holding only their markers, so libjpeg reads every block from zero
// bits at its whole band; its decode's time over its count.
void measureDearestStep(benchmark::State& state)
{
    const QByteArray bytes = HostilePictures::zeroFilledRestarts(4096, 4096, 40, true);
    const JpegWork w = jpegWork(bytes);
    for (auto _ : state) {
        IMG::Image image;
        const double ms = BenchSupport::milliseconds([&] { image.loadFromData(bytes, 0u, 0); });
        state.SetIterationTime(ms / 1000.0);
        if (image.isNull())
            BenchSupport::ledger().failed = true;
        std::printf("dearest step: %.2f ns a step over %.0f ms, %llu steps (JpegStepNanoseconds %.1f)%s\n",
                    ms * 1e6 / double(w.work), ms, (unsigned long long)w.work, IMG::JpegStepNanoseconds,
                    image.isNull() ? " REFUSED" : "");
        BenchSupport::reference("jpeg_dearest_step", ms);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QRegularExpression filter;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--benchmark_filter=")))
            filter.setPattern(arg.mid(19) == QLatin1String("all") ? QString() : arg.mid(19));
    }
    BenchSupport::start(&argc, argv);
    RAW::installRoutes();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("decoder ceilings at the decode limit: %d x %d pictures (RealPhotoPixels), 64-bit ones at %d x %d\n",
                kSide, kSide, kSide, kHalf);
    double ms = BenchSupport::milliseconds([] {
        g_photo = BenchSupport::photoPicture(kSide, kSide, 7).convertToFormat(QImage::Format_RGB888);
        g_noise = BenchSupport::noisePicture(kSide, kSide, 11).convertToFormat(QImage::Format_RGB888);
        g_bright = QImage(kSide, kSide, QImage::Format_RGB888);
        quint32 seed = 13;
        for (int y = 0; y < kSide; ++y) {
            uchar* row = g_bright.scanLine(y);
            for (int i = 0; i < 3 * kSide; ++i) {
                seed = seed * 1664525u + 1013904223u;
                row[i] = uchar(144 + (seed >> 8) % 112);
            }
        }
    });
    std::printf("textures made in %.0f ms\n", ms);
    addCases();
    ms = BenchSupport::milliseconds([&] { writeAll(dir.path(), filter); });
    std::printf("%zu files written in %.0f ms\n", cases().size(), ms);
    for (size_t i = 0; i < cases().size(); ++i)
        benchmark::RegisterBenchmark(cases()[i].name.c_str(), measure, i)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("jpeg_dearest_step", measureDearestStep)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
