#include "image/TiffReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PictureConversion.h"
#include "image/PixelDataBound.h"
#include "image/ReaderSetup.h"
#include "image/RowScaler.h"
#include "image/TiffMisreadPages.h"

#include <QColorSpace>
#include <QIODevice>
#include <QVector>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace IMG {

namespace {

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    return static_cast<QIODevice*>(handle)->read(static_cast<char*>(buffer), size);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    if (to < 0 || !device->seek(to))
        return toff_t(-1);
    return toff_t(to);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int mapProc(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t)
{
}

// The page's fields that choose the road and the format.
struct Page {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, photometric = 0, sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    uint32_t tileWidth = 0, tileLength = 0, rowsPerStrip = 0;
};

Page pageOf(TIFF* tif)
{
    Page p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &p.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric))
        p.photometric = 0xffff;
    p.tiled = TIFFIsTiled(tif);
    if (p.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.tileLength);
    } else {
        p.rowsPerStrip = p.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
        p.rowsPerStrip = std::max<uint32_t>(1, std::min(p.rowsPerStrip, p.height));
    }
    return p;
}

bool readsPhotometric(quint64 photometric)
{
    return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
        || photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE
        || photometric == PHOTOMETRIC_SEPARATED || photometric == PHOTOMETRIC_YCBCR;
}

// The format Qt's handler gives the page.
QImage::Format qtFormat(TIFF* tif, const Page& p)
{
    const bool grey = p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && p.bits == 1 && p.samples == 1)
        return QImage::Format_Mono;
    if (p.photometric == PHOTOMETRIC_MINISBLACK && p.bits == 8 && p.samples == 1)
        return QImage::Format_Grayscale8;
    if (p.photometric == PHOTOMETRIC_MINISBLACK && p.bits == 16 && p.samples == 1)
        return QImage::Format_Grayscale16;
    if ((grey || p.photometric == PHOTOMETRIC_PALETTE) && p.bits == 8 && p.samples == 1)
        return QImage::Format_Indexed8;
    const bool rgb16 = p.bits == 16 && p.photometric == PHOTOMETRIC_RGB;
    if (p.samples < 4)
        return rgb16 ? QImage::Format_RGBX64 : QImage::Format_RGB32;
    // libtiff premultiplies what an extra sample names as alpha; without a name it is left as
    // it is. 16-bit samples are taken as they are stored.
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    const bool named = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 && kinds;
    bool premultiplied = named && kinds[0] != EXTRASAMPLE_UNSPECIFIED;
    if (rgb16) {
        if (named && kinds[0] == EXTRASAMPLE_UNASSALPHA)
            premultiplied = false;
        return premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
    }
    return premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
}

// Formats whose samples are taken as stored; the others come through libtiff's RGBA conversion.
bool storedAsIs(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

bool setColourTable(TIFF* tif, const Page& p, QImage* picture)
{
    if (picture->format() == QImage::Format_Mono) {
        const QRgb black = 0xff000000u, white = 0xffffffffu;
        picture->setColorTable(p.photometric == PHOTOMETRIC_MINISBLACK ? QVector<QRgb>{black, white}
                                                                       : QVector<QRgb>{white, black});
        return true;
    }
    if (picture->format() != QImage::Format_Indexed8)
        return true;
    QVector<QRgb> table(256);
    // 16-bit colour map entries keep their high byte, as libtiff's own conversion does.
    if (p.photometric != PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            const int c = p.photometric == PHOTOMETRIC_MINISBLACK ? i : 255 - i;
            table[i] = qRgb(c, c, c);
        }
    } else {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return false;
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
    }
    picture->setColorTable(table);
    return true;
}

// libtiff's packed A, B, G, R into the picture's ARGB.
void toArgb(uint32_t* line, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t p = line[i];
        line[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
    }
}

bool cancelled()
{
    if (!DecodeControl::cancelled())
        return false;
    DecodeControl::stop("image/cancelled");
    return true;
}

struct RgbaEnd {
    TIFFRGBAImage* image;
    ~RgbaEnd() { TIFFRGBAImageEnd(image); }
};

// The picture being made: whole, or a band of rows that go to the scaler once filled.
class Target {
public:
    Target(const Page& page, QImage::Format format, const QSize& reduced, uint32_t bandRows)
        : m_page(page)
    {
        m_reducing = !reduced.isEmpty() && reduced.width() <= int(page.width) && reduced.height() <= int(page.height)
            && reduced != QSize(int(page.width), int(page.height));
        m_picture = QImage(int(page.width), m_reducing ? int(std::min(bandRows, page.height)) : int(page.height), format);
        if (m_picture.isNull())
            return;
        if (!fillPicture(m_picture, 0u, cancelled)) {
            m_picture = QImage();
            return;
        }
        if (m_reducing) {
            m_scaler = std::make_unique<RowScaler>(QSize(int(page.width), int(page.height)), reduced, m_picture);
            if (m_scaler->isNull())
                m_picture = QImage();
        }
    }
    bool isNull() const { return m_picture.isNull(); }
    QImage& picture() { return m_picture; }
    // The line of the page's row y, inside the band that begins at top.
    uchar* line(uint32_t y) { return m_picture.scanLine(int(y - m_top)); }
    void beginBand(uint32_t top) { m_top = m_reducing ? top : 0; }
    // The band's rows from its top, count of them, are in.
    void endBand(uint32_t count)
    {
        if (!m_reducing)
            return;
        for (uint32_t j = 0; j < count; ++j)
            m_scaler->addRow(m_picture, int(j));
    }
    QImage result() { return m_reducing ? m_scaler->result() : m_picture; }

private:
    Page m_page;
    bool m_reducing = false;
    uint32_t m_top = 0;
    QImage m_picture;
    std::unique_ptr<RowScaler> m_scaler;
};

// Samples taken as stored: rows of a strip by TIFFReadScanline, a row of tiles by TIFFReadTile.
bool readStored(TIFF* tif, const Page& p, Target& target)
{
    const QImage::Format format = target.picture().format();
    const bool widen = format == QImage::Format_RGBX64;
    const quint64 storedBits = quint64(p.bits) * (p.planar == PLANARCONFIG_SEPARATE ? 1 : p.samples);
    const size_t lineBytes = size_t(target.picture().bytesPerLine());
    // 16-bit RGB without alpha is stored in six bytes a pixel, held in eight.
    const auto place = [&](uchar* to, const uchar* from, uint32_t x, uint32_t n) {
        if (widen) {
            auto* out = reinterpret_cast<quint16*>(to) + size_t(x) * 4;
            const auto* in = reinterpret_cast<const quint16*>(from);
            for (uint32_t i = 0; i < n; ++i) {
                std::memcpy(out + size_t(i) * 4, in + size_t(i) * 3, 6);
                out[size_t(i) * 4 + 3] = 0xffff;
            }
            return;
        }
        std::memcpy(to + size_t(quint64(x) * storedBits / 8), from, size_t((quint64(n) * storedBits + 7) / 8));
    };
    if (!p.tiled) {
        const tmsize_t scanline = TIFFScanlineSize(tif);
        const quint64 outBytes = widen ? quint64(p.width) * 6 : lineBytes;
        if (scanline <= 0 || quint64(scanline) > outBytes)
            return false;
        std::vector<uchar> row(static_cast<size_t>(scanline));
        for (uint32_t y = 0; y < p.height; ++y) {
            if (cancelled() || TIFFReadScanline(tif, row.data(), y, 0) < 0)
                return false;
            target.beginBand(y);
            place(target.line(y), row.data(), 0, p.width);
            target.endBand(1);
        }
        return true;
    }
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const tmsize_t tileRow = TIFFTileRowSize(tif);
    if (tileBytes <= 0 || tileRow <= 0 || quint64(tileBytes) > RealPhotoBytes)
        return false;
    std::vector<uchar> tile(static_cast<size_t>(tileBytes));
    for (uint32_t ty = 0; ty < p.height; ty += p.tileLength) {
        target.beginBand(ty);
        const uint32_t rows = std::min(p.tileLength, p.height - ty);
        for (uint32_t tx = 0; tx < p.width; tx += p.tileWidth) {
            if (cancelled() || TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0)
                return false;
            const uint32_t n = std::min(p.tileWidth, p.width - tx);
            for (uint32_t j = 0; j < rows; ++j)
                place(target.line(ty + j), tile.data() + size_t(j) * size_t(tileRow), tx, n);
        }
        target.endBand(rows);
    }
    return true;
}

// Samples taken as stored: whether rows or tiles of the page fit what readStored holds them in.
// A stored pixel is copied as the picture's, RGBX64's as three samples: a page of other samples
// (16-bit RGB of one, two or five, 16-bit samples in planes Qt's handler takes as interleaved) is
// Qt's handler's. (A tile larger than a real photo is no layout but damage: readStored refuses it.)
bool storedFits(TIFF* tif, const Page& p, QImage::Format format)
{
    const quint64 storedBits = quint64(p.bits) * (p.planar == PLANARCONFIG_SEPARATE ? 1 : p.samples);
    const quint64 pixelBits =
        format == QImage::Format_RGBX64 ? 48 : quint64(QImage::toPixelFormat(format).bitsPerPixel());
    if (storedBits != pixelBits)
        return false;
    if (!p.tiled) {
        const tmsize_t scanline = TIFFScanlineSize(tif);
        // 16-bit RGB without alpha is stored in six bytes a pixel; the rest as the picture's line.
        const quint64 outBytes = format == QImage::Format_RGBX64
            ? quint64(p.width) * 6
            : (quint64(p.width) * quint64(QImage::toPixelFormat(format).bitsPerPixel()) + 31) / 32 * 4;
        return scanline > 0 && quint64(scanline) <= outBytes;
    }
    return TIFFTileRowSize(tif) > 0 && TIFFTileSize(tif) > 0;
}

// libtiff's conversion of the page set up, and the sampling of a YCbCr page; false, nothing
// left begun, when libtiff does not convert the layout or gives no routine the road feeds.
bool beginConverted(TIFF* tif, const Page& p, TIFFRGBAImage* image, uint16_t* hs, uint16_t* vs)
{
    char message[1024] = {};
    std::memset(image, 0, sizeof *image);
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(image, tif, 1, message))
        return false;
    // Begin may change how libtiff decodes (JPEG-coded YCbCr as RGB): sizes are asked after it.
    *hs = *vs = 1;
    if (image->photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, hs, vs);
    // (A tile or strip larger than a real photo is no layout but damage: readConverted refuses it.)
    const tmsize_t piece = p.tiled ? TIFFTileSize(tif)
        : image->isContig && (*hs != 1 || *vs != 1) ? TIFFStripSize(tif)
                                                    : TIFFScanlineSize(tif);
    bool fits = piece > 0;
    if (image->isContig) {
        fits = fits && image->put.contig;
    } else {
        const bool oneColour = image->photometric == PHOTOMETRIC_MINISWHITE
            || image->photometric == PHOTOMETRIC_MINISBLACK || image->photometric == PHOTOMETRIC_PALETTE;
        const int planes = (oneColour ? 1 : 3) + (image->alpha ? 1 : 0);
        fits = fits && image->put.separate && planes <= p.samples;
    }
    if (!fits)
        TIFFRGBAImageEnd(image);
    return fits;
}

// Whether the road reads the page, asked before any pixel is read: by readTiffPage and by the
// header pass (tiffReaderTakesPage) alike, so a page it does not read is Qt's handler's from the
// start, charged as Qt's handler holds it. (A page past the decode limit is the road's to
// refuse, never Qt's handler's to allocate.)
bool takesPage(TIFF* tif, const Page& p)
{
    TiffLayout layout = tiffReadLayout(p.bits, p.samples, p.planar, p.photometric);
    layout.compression = p.compression;
    layout.sampleFormat = p.sampleFormat;
    // libtiff's reading of the directory must agree with the one that chose this road.
    if (!tiffReaderTakes(layout))
        return false;
    if (isTiffMisreadPage(layout))
        return tiffMisreadPageTaken(tif);
    if (p.width == 0 || p.height == 0 || (p.tiled && (p.tileWidth == 0 || p.tileLength == 0)))
        return false;
    const QImage::Format format = qtFormat(tif, p);
    if (storedAsIs(format))
        return storedFits(tif, p, format);
    TIFFRGBAImage image;
    uint16_t hs = 1, vs = 1;
    if (!beginConverted(tif, p, &image, &hs, &vs))
        return false;
    TIFFRGBAImageEnd(&image);
    return true;
}

// The other formats through libtiff's own conversion of each layout (its put routines), fed
// by rows, strips or tiles instead of the whole picture.
bool readConverted(TIFF* tif, QIODevice* device, int page, const Page& p, Target& target)
{
    TIFFRGBAImage image;
    uint16_t hs = 1, vs = 1;
    if (!beginConverted(tif, p, &image, &hs, &vs))
        return false;
    const RgbaEnd end{&image};
    const uint32_t w = p.width, h = p.height;
    const auto raster = [&](uint32_t y) { return reinterpret_cast<uint32_t*>(target.line(y)); };
    const auto finish = [&](uint32_t top, uint32_t rows) {
        for (uint32_t j = 0; j < rows; ++j)
            toArgb(raster(top + j), int(w));
        target.endBand(rows);
    };

    if (image.isContig) {
        const tileContigRoutine put = image.put.contig;
        if (!put)
            return false;
        if (p.tiled) {
            const tmsize_t tileBytes = TIFFTileSize(tif);
            if (tileBytes <= 0 || quint64(tileBytes) > RealPhotoBytes)
                return false;
            std::vector<uchar> tile(static_cast<size_t>(tileBytes));
            for (uint32_t ty = 0; ty < h; ty += p.tileLength) {
                target.beginBand(ty);
                const uint32_t rows = std::min(p.tileLength, h - ty);
                for (uint32_t tx = 0; tx < w; tx += p.tileWidth) {
                    if (cancelled() || TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0)
                        return false;
                    const uint32_t n = std::min(p.tileWidth, w - tx);
                    put(&image, raster(ty) + tx, tx, ty, n, rows, int32_t(p.tileWidth - n), int32_t(w - n), tile.data());
                }
                finish(ty, rows);
            }
            return true;
        }
        if (hs != 1 || vs != 1) {
            // Subsampled blocks span rows: a strip at a time.
            const tmsize_t stripBytes = TIFFStripSize(tif);
            if (stripBytes <= 0 || quint64(stripBytes) > RealPhotoBytes)
                return false;
            std::vector<uchar> strip(static_cast<size_t>(stripBytes));
            for (uint32_t y = 0; y < h; y += p.rowsPerStrip) {
                if (cancelled())
                    return false;
                const uint32_t rows = std::min(p.rowsPerStrip, h - y);
                if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), strip.data(), stripBytes) < 0)
                    return false;
                target.beginBand(y);
                put(&image, raster(y), 0, y, w, rows, 0, 0, strip.data());
                finish(y, rows);
            }
            return true;
        }
        const tmsize_t scanline = TIFFScanlineSize(tif);
        if (scanline <= 0)
            return false;
        std::vector<uchar> row(static_cast<size_t>(scanline));
        for (uint32_t y = 0; y < h; ++y) {
            if (cancelled() || TIFFReadScanline(tif, row.data(), y, 0) < 0)
                return false;
            target.beginBand(y);
            put(&image, raster(y), 0, y, w, 1, 0, 0, row.data());
            finish(y, 1);
        }
        return true;
    }

    // Planes: the colour planes, and the alpha (or a CMYK page's black) after them.
    const tileSeparateRoutine put = image.put.separate;
    if (!put)
        return false;
    const bool oneColour = image.photometric == PHOTOMETRIC_MINISWHITE || image.photometric == PHOTOMETRIC_MINISBLACK
        || image.photometric == PHOTOMETRIC_PALETTE;
    const int colours = oneColour ? 1 : 3;
    const int planes = colours + (image.alpha ? 1 : 0);
    if (planes > p.samples)
        return false;
    std::vector<std::vector<uchar>> buffers(static_cast<size_t>(planes));
    const auto pointers = [&](uchar** r, uchar** g, uchar** b, uchar** a) {
        *r = buffers[0].data();
        *g = colours == 1 ? *r : buffers[1].data();
        *b = colours == 1 ? *r : buffers[2].data();
        *a = image.alpha ? buffers[size_t(colours)].data() : nullptr;
    };
    uchar *r = nullptr, *g = nullptr, *b = nullptr, *a = nullptr;
    if (p.tiled) {
        const tmsize_t tileBytes = TIFFTileSize(tif);
        if (tileBytes <= 0 || quint64(tileBytes) > RealPhotoBytes)
            return false;
        for (auto& buffer : buffers)
            buffer.resize(size_t(tileBytes));
        pointers(&r, &g, &b, &a);
        for (uint32_t ty = 0; ty < h; ty += p.tileLength) {
            target.beginBand(ty);
            const uint32_t rows = std::min(p.tileLength, h - ty);
            for (uint32_t tx = 0; tx < w; tx += p.tileWidth) {
                for (int plane = 0; plane < planes; ++plane) {
                    if (cancelled() || TIFFReadTile(tif, buffers[size_t(plane)].data(), tx, ty, 0, tsample_t(plane)) < 0)
                        return false;
                }
                const uint32_t n = std::min(p.tileWidth, w - tx);
                put(&image, raster(ty) + tx, tx, ty, n, rows, int32_t(p.tileWidth - n), int32_t(w - n), r, g, b, a);
            }
            finish(ty, rows);
        }
        return true;
    }
    // Each plane by its own handle, row by row: a plane's strip is decoded as its rows are asked
    // for, however long it is, and no handle goes back to the start of a strip it left.
    std::vector<TiffHandle> handles;
    for (int plane = 1; plane < planes; ++plane) {
        handles.push_back(openTiff(device, page));
        if (!handles.back())
            return false;
    }
    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0)
        return false;
    for (auto& buffer : buffers)
        buffer.resize(size_t(scanline));
    pointers(&r, &g, &b, &a);
    for (uint32_t y = 0; y < h; ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            TIFF* reader = plane == 0 ? tif : handles[size_t(plane - 1)].get();
            if (cancelled() || TIFFReadScanline(reader, buffers[size_t(plane)].data(), y, tsample_t(plane)) < 0)
                return false;
        }
        target.beginBand(y);
        put(&image, raster(y), 0, y, w, 1, 0, 0, r, g, b, a);
        finish(y, 1);
    }
    return true;
}

} // namespace

QImage tiffReadFailed(const char** why)
{
    if (why) {
        const char* reason = DecodeControl::stopReason();
        *why = reason ? reason : "image/decodefailed";
    }
    return QImage();
}

void TiffCloser::operator()(tiff* tif) const
{
    TIFFClose(tif);
}

TiffHandle openTiff(QIODevice* device, int page)
{
    if (!device || device->isSequential() || page < 0 || !device->seek(0))
        return TiffHandle();
    setUpReaders();
    TiffHandle tif(TIFFClientOpen("picture", "rm", device, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  mapProc, unmapProc));
    if (tif && page > 0 && !TIFFSetDirectory(tif.get(), tdir_t(page)))
        return TiffHandle();
    return tif;
}

void setTiffPageFacts(tiff* tif, QImage* picture)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)
        && std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0 && x <= 1e6f && y <= 1e6f) {
        if (unit == RESUNIT_CENTIMETER) {
            picture->setDotsPerMeterX(qRound(x * 100));
            picture->setDotsPerMeterY(qRound(y * 100));
        } else if (unit == RESUNIT_INCH) {
            picture->setDotsPerMeterX(qRound(x * (100 / 2.54)));
            picture->setDotsPerMeterY(qRound(y * (100 / 2.54)));
        }
    }
    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0)
        picture->setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(static_cast<const char*>(icc), int(qMin<uint32_t>(iccLength, 1u << 26)))));
}

bool tiffReaderTakes(const TiffLayout& layout)
{
    // Floating point (and complex) samples are Qt's handler's, which takes their bits as stored.
    if (!layout.read
        || (layout.sampleFormat != SAMPLEFORMAT_UINT && layout.sampleFormat != SAMPLEFORMAT_INT
            && layout.sampleFormat != SAMPLEFORMAT_VOID))
        return false;
    if (isTiffMisreadPage(layout))
        return true;
    const quint64 b = layout.bits;
    return (b == 1 || b == 2 || b == 4 || b == 8 || b == 16) && layout.samples >= 1 && layout.samples <= 8
        && readsPhotometric(layout.photometric);
}

bool tiffReaderTakesPage(QIODevice* device, int page)
{
    if (!device || device->isSequential() || !tiffReaderTakes(tiffLayout(device, page)))
        return false;
    const qint64 at = device->pos();
    bool takes = false;
    {
        TiffHandle tif = openTiff(device, page);
        takes = tif && takesPage(tif.get(), pageOf(tif.get()));
    }
    device->seek(at);
    return takes;
}

QImage readTiffPage(QIODevice* device, int page, const char** why, const QSize& reduced, bool* declined)
{
    if (why)
        *why = nullptr;
    if (declined)
        *declined = false;
    const auto failed = [why]() { return tiffReadFailed(why); };
    if (!device || device->isSequential())
        return failed();
    // Another reader of the device opens libtiff where it stands.
    struct Keep {
        QIODevice* device;
        qint64 at;
        ~Keep() { device->seek(at); }
    } keep{device, device->pos()};
    // A page the road does not read, found before a pixel is read as tiffReaderTakesPage finds
    // it: Qt's handler's.
    const TiffLayout stated = tiffLayout(device, page);
    TiffHandle tif = tiffReaderTakes(stated) ? openTiff(device, page) : TiffHandle();
    const Page p = tif ? pageOf(tif.get()) : Page();
    if (!tif || !takesPage(tif.get(), p)) {
        if (declined)
            *declined = true;
        return failed();
    }
    // The header pass bounded the page by the size it read; a directory libtiff reads as another
    // size (a tag given twice, entries out of order) is damaged, not a larger picture let in.
    if (stated.width != p.width || stated.height != p.height)
        return failed();
    if (exceedsDecodeLimit(qint64(p.width), qint64(p.height)))
        return failed();
    if (isTiffMisreadPage(tiffReadLayout(p.bits, p.samples, p.planar, p.photometric)))
        return readTiffMisreadPage(tif.get(), why, reduced);
    const QImage::Format format = qtFormat(tif.get(), p);
    const bool asIs = storedAsIs(format);
    // A band: a row, a strip of subsampled blocks or a row of tiles.
    uint16_t hs = 1, vs = 1;
    if (p.photometric == PHOTOMETRIC_YCBCR && p.compression != COMPRESSION_JPEG)
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_YCBCRSUBSAMPLING, &hs, &vs);
    const uint32_t band = p.tiled ? p.tileLength : !asIs && (hs != 1 || vs != 1) ? p.rowsPerStrip : 1;
    Target target(p, format, reduced, band);
    if (target.isNull() || !setColourTable(tif.get(), p, &target.picture()))
        return failed();
    const bool ok = asIs ? readStored(tif.get(), p, target) : readConverted(tif.get(), device, page, p, target);
    if (!ok || cancelled())
        return failed();
    QImage picture = target.result();
    setTiffPageFacts(tif.get(), &picture);
    return picture;
}

quint64 tiffPageReadBytes(const TiffLayout& layout, const QSize& reduced)
{
    const quint64 w = layout.width, h = layout.height;
    if (isTiffMisreadPage(layout)) {
        if (!reduced.isEmpty())
            return tiffReducedReadBytes(layout, reduced);
        const quint64 rows = layout.tileLength > 0 ? qMin<quint64>(layout.tileLength, 1 << 20)
            : layout.rowsPerStrip == 0                ? h
                                                      : qMin(layout.rowsPerStrip, h);
        const quint64 stored = (layout.planar == PLANARCONFIG_SEPARATE ? 1 : layout.samples) * ((layout.bits + 7) / 8);
        const quint64 across = layout.tileWidth > 0 ? qMin<quint64>(layout.tileWidth, 1 << 20) : w;
        return w * h * (layout.bits > 8 ? 8 : 4) + 2 * rows * across * stored;
    }
    const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
    const bool single = layout.samples == 1;
    // The picture's bits a pixel in the format Qt's handler gives.
    const quint64 pixelBits = grey && single && layout.bits == 1 ? 1
        : (grey || layout.photometric == PHOTOMETRIC_PALETTE) && single && layout.bits == 8 ? 8
        : layout.photometric == PHOTOMETRIC_MINISBLACK && single && layout.bits == 16        ? 16
        : layout.photometric == PHOTOMETRIC_RGB && layout.bits == 16                         ? 64
                                                                                             : 32;
    const quint64 line = (w * pixelBits + 31) / 32 * 4;
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE && !single;
    const quint64 planes = separate ? layout.samples : 1;
    const quint64 storedLine = (w * layout.bits * (separate ? 1 : layout.samples) + 7) / 8;
    const bool tiled = layout.tileWidth > 0 && layout.tileLength > 0;
    const quint64 tw = qMin<quint64>(layout.tileWidth, 1 << 20), th = qMin<quint64>(layout.tileLength, 1 << 20);
    // libtiff reads a tile's or a whole strip's coded bytes whole; read by rows, a strip's coded
    // bytes come some rows ahead of the row asked for, one plane's by each plane's handle.
    quint64 coded = 0;
    for (const auto& extent : layout.extents)
        coded = qMax(coded, extent.second);
    // A subsampled YCbCr page is decoded a strip at a time, a row of tiles a tile at a time, the
    // rest a row at a time.
    const bool subsampled = layout.photometric == PHOTOMETRIC_YCBCR && layout.compression != COMPRESSION_JPEG;
    if (!tiled && !(subsampled && pixelBits == 32))
        coded = qMin<quint64>(coded, 20 * storedLine + 8192);
    quint64 working = coded * planes;
    const quint64 strip = layout.rowsPerStrip == 0 ? h : qMin(layout.rowsPerStrip, h);
    quint64 bandRows = 1;
    if (tiled) {
        working += planes * tw * th * ((layout.bits * (separate ? 1 : layout.samples) + 7) / 8);
        bandRows = th;
    } else if (subsampled && pixelBits == 32) {
        working += strip * storedLine;
        bandRows = strip;
    } else {
        working += planes * storedLine;
    }
    // The codec's own state: an LZMA window, ZSTD's window and the coded data it reads ahead
    // (about 100 MB measured on a single strip of 16384 x 16384), libjpeg's rows.
    const quint64 decoded = (tiled ? tw * th : strip * w) * 8;
    if (layout.compression == COMPRESSION_LZMA)
        working += qMin<quint64>(quint64(64) << 20, decoded);
    else if (layout.compression == COMPRESSION_ZSTD)
        working += qMin<quint64>(quint64(128) << 20, decoded);
    else if (layout.compression == COMPRESSION_JPEG || layout.compression == COMPRESSION_OJPEG)
        working += w * 3 * 32 * 2;
    working += quint64(1) << 16;
    const bool reducing = !reduced.isEmpty() && quint64(reduced.width()) <= w && quint64(reduced.height()) <= h
        && (quint64(reduced.width()) != w || quint64(reduced.height()) != h);
    if (!reducing)
        return w * h > 0 ? line * h + working : working;
    return line * qMin(bandRows, h) + working + RowScaler::heldBytes(w, reduced, pixelBits == 64);
}

} // namespace IMG
