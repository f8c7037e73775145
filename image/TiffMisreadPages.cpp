#include "image/TiffMisreadPages.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PictureConversion.h"
#include "image/PixelDataBound.h"
#include "image/ReaderSetup.h"
#include "image/RowScaler.h"
#include "image/TiffReader.h"

#include <QIODevice>

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace IMG {

bool isTiffMisreadPage(const TiffLayout& layout)
{
    if (!layout.read)
        return false;
    if (layout.photometric == PHOTOMETRIC_MINISBLACK && layout.samples == 2)
        return layout.bits == 8 || layout.bits == 16;
    return layout.photometric == PHOTOMETRIC_RGB && layout.bits == 16 && layout.planar == PLANARCONFIG_SEPARATE
        && (layout.samples == 3 || layout.samples == 4);
}

TiffLayout tiffReadLayout(quint64 bits, quint64 samples, quint64 planar, quint64 photometric)
{
    TiffLayout layout;
    layout.read = true;
    layout.bits = bits;
    layout.samples = samples;
    layout.planar = planar;
    layout.photometric = photometric;
    return layout;
}

quint64 tiffReducedReadBytes(const TiffLayout& layout, const QSize& reduced)
{
    const bool wide = layout.bits > 8;
    const quint64 w = layout.width, h = layout.height;
    const quint64 pixel = wide ? 8 : 4;
    const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
    const quint64 stored = (separate ? 1 : layout.samples) * ((layout.bits + 7) / 8);
    quint64 band = 0;
    if (layout.tileWidth > 0 && layout.tileLength > 0) {
        // The band of a row of tiles, the tile decoded and the tile as stored.
        const quint64 tw = qMin<quint64>(layout.tileWidth, 1 << 20), th = qMin<quint64>(layout.tileLength, 1 << 20);
        band = th * w * pixel + 2 * tw * th * stored;
    } else if (separate) {
        // The band of a strip of rows, the strip decoded and as stored.
        const quint64 rows = layout.rowsPerStrip == 0 ? h : qMin(layout.rowsPerStrip, h);
        band = rows * w * pixel + 2 * rows * w * stored;
    } else {
        // A row, and the rows libtiff reads ahead of it as stored.
        band = w * pixel + 20 * w * stored + 8192;
    }
    return band + RowScaler::heldBytes(w, reduced, wide);
}

namespace {

// The fields of a page that choose how it is read.
struct MisreadPage {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, format = SAMPLEFORMAT_UINT;
    bool tiled = false;
    uint32_t tw = 0, th = 0, rowsPerStrip = 0;
    // Samples of a pixel in each strip or tile, and their bytes; the planes.
    int per = 1, pixelBytes = 1, planes = 1;
};

MisreadPage misreadPageOf(TIFF* tif)
{
    MisreadPage m;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &m.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &m.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &m.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &m.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &m.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &m.format);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &m.photometric);
    const bool separate = m.planar == PLANARCONFIG_SEPARATE;
    m.planes = separate ? m.samples : 1;
    m.per = separate ? 1 : m.samples;
    m.pixelBytes = m.per * (m.bits == 16 ? 2 : 1);
    m.tiled = TIFFIsTiled(tif);
    m.rowsPerStrip = m.height;
    if (m.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &m.tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &m.th);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &m.rowsPerStrip);
        m.rowsPerStrip = qBound<uint32_t>(1, m.rowsPerStrip, qMax<uint32_t>(1, m.height));
    }
    return m;
}

// Whether the page is read here, before any pixel is: its layout as libtiff reads it, and
// strips or tiles of the sizes its samples take. (Past the decode limit it is refused here, not
// left to Qt's handler.)
bool taken(TIFF* tif, const MisreadPage& m)
{
    const TiffLayout layout = tiffReadLayout(m.bits, m.samples, m.planar, m.photometric);
    // libtiff's reading of the directory must agree with the one that chose this road.
    if (!isTiffMisreadPage(layout) || (m.format != SAMPLEFORMAT_UINT && m.format != SAMPLEFORMAT_INT
                                       && m.format != SAMPLEFORMAT_VOID)
        || m.width == 0 || m.height == 0)
        return false;
    // (A tile larger than a real photo is no layout but damage: the read refuses it.)
    if (m.tiled)
        return m.tw > 0 && m.th > 0
            && quint64(TIFFTileSize64(tif)) == quint64(m.tw) * quint64(m.th) * quint64(m.pixelBytes);
    if (m.planar != PLANARCONFIG_SEPARATE && TIFFScanlineSize64(tif) != uint64_t(m.width) * uint64_t(m.pixelBytes))
        return false;
    const uint32_t stripsPerPlane = (m.height + m.rowsPerStrip - 1) / m.rowsPerStrip;
    return quint64(TIFFNumberOfStrips(tif)) >= quint64(stripsPerPlane) * quint64(m.planes);
}

} // namespace

bool tiffMisreadPageTaken(tiff* tif)
{
    return tif && taken(tif, misreadPageOf(tif));
}

QImage readTiffMisreadPage(tiff* page, const char** why, const QSize& reduced)
{
    if (why)
        *why = nullptr;
    const auto failed = [why]() { return tiffReadFailed(why); };
    if (!page)
        return failed();
    TIFF* const tif = page;
    const MisreadPage m = misreadPageOf(tif);
    if (!taken(tif, m) || exceedsDecodeLimit(qint64(m.width), qint64(m.height)))
        return failed();
    const uint32_t width = m.width, height = m.height;
    const uint16_t samples = m.samples, planar = m.planar, photometric = m.photometric;

    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const bool wide = m.bits == 16;
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    bool associated = false;
    if (samples != 3) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        associated = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 && kinds
            && kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    const QImage::Format kind = samples == 3 ? QImage::Format_RGBX64
        : wide                               ? (associated ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
        : associated                         ? QImage::Format_ARGB32_Premultiplied
                                             : QImage::Format_ARGB32;
    const int planes = m.planes;
    const int per = m.per;
    const int pixelBytes = m.pixelBytes;
    const bool tiled = m.tiled;
    const uint32_t tw = m.tw, th = m.th, rowsPerStrip = m.rowsPerStrip;
    // A reduced page is read a band of rows at a time (a row, the rows of a strip of each plane,
    // or a row of tiles) into the band, whose rows go to the scaler.
    std::unique_ptr<RowScaler> scaler;
    const bool reducing = !reduced.isEmpty() && reduced.width() <= int(width) && reduced.height() <= int(height)
        && reduced != QSize(int(width), int(height)) && (!tiled || (th > 0 && th <= height));
    const uint32_t bandRows = !reducing ? height : tiled ? th : separate ? rowsPerStrip : 1;
    QImage picture(int(width), int(bandRows), kind);
    if (picture.isNull())
        return failed();
    const auto stopped = []() {
        if (!DecodeControl::cancelled())
            return false;
        DecodeControl::stop("image/cancelled");
        return true;
    };
    if (!fillPicture(picture, QColor(Qt::black), stopped))
        return failed();
    if (reducing) {
        scaler = std::make_unique<RowScaler>(QSize(int(width), int(height)), reduced, picture);
        if (scaler->isNull())
            return failed();
    }
    // The band's first row in the page.
    uint32_t bandTop = 0;

    // Puts n pixels of a strip's or tile's row, from row y and column x on, into the picture:
    // each of their samples is channel (plane, or the sample's place in the pixel).
    const auto put = [&](int plane, int x, int y, const uchar* from, int n) {
        for (int s = 0; s < per; ++s) {
            const int channel = separate ? plane : s;
            const bool alpha = channel == samples - 1 && samples != 3;
            if (!wide) {
                QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y - int(bandTop))) + x;
                for (int i = 0; i < n; ++i) {
                    const uint v = from[i * pixelBytes + s];
                    line[i] = alpha ? (line[i] & 0x00ffffffu) | (v << 24) : (line[i] & 0xff000000u) | (v * 0x010101u);
                }
                continue;
            }
            QRgba64* line = reinterpret_cast<QRgba64*>(picture.scanLine(y - int(bandTop))) + x;
            for (int i = 0; i < n; ++i) {
                quint16 v;
                std::memcpy(&v, from + i * pixelBytes + s * 2, 2);
                if (alpha) {
                    line[i].setAlpha(v);
                } else if (grey) {
                    line[i].setRed(v);
                    line[i].setGreen(v);
                    line[i].setBlue(v);
                } else if (channel == 0) {
                    line[i].setRed(v);
                } else if (channel == 1) {
                    line[i].setGreen(v);
                } else {
                    line[i].setBlue(v);
                }
            }
        }
    };
    // The band's rows, once every plane of them is in.
    const auto reduceBand = [&](uint32_t rows) {
        for (uint32_t j = 0; j < rows; ++j)
            scaler->addRow(picture, int(j));
    };

    std::vector<uchar> buffer;
    if (tiled) {
        // A tile larger than a real photo is no tile an encoder writes for a picture this size.
        const quint64 tileBytes = quint64(tw) * th * quint64(pixelBytes);
        if (tw == 0 || th == 0 || tileBytes > RealPhotoBytes || quint64(TIFFTileSize64(tif)) != tileBytes)
            return failed();
        buffer.resize(size_t(tileBytes));
        // The tiles of one plane across the rows from ty.
        const auto readTiles = [&](int plane, uint32_t ty) {
            for (uint32_t tx = 0; tx < width; tx += tw) {
                if (stopped())
                    return false;
                const ttile_t tile = TIFFComputeTile(tif, tx, ty, 0, tsample_t(plane));
                if (TIFFReadEncodedTile(tif, tile, buffer.data(), tmsize_t(tileBytes)) != tmsize_t(tileBytes))
                    return false;
                const int n = int(qMin(tw, width - tx));
                for (uint32_t j = 0; j < th && ty + j < height; ++j)
                    put(plane, int(tx), int(ty + j), buffer.data() + size_t(j) * tw * size_t(pixelBytes), n);
            }
            return true;
        };
        if (reducing) {
            for (uint32_t ty = 0; ty < height; ty += th) {
                bandTop = ty;
                for (int plane = 0; plane < planes; ++plane) {
                    if (!readTiles(plane, ty))
                        return failed();
                }
                reduceBand(qMin(th, height - ty));
            }
        } else {
            for (int plane = 0; plane < planes; ++plane) {
                for (uint32_t ty = 0; ty < height; ty += th) {
                    if (!readTiles(plane, ty))
                        return failed();
                }
            }
        }
    } else if (reducing && !separate) {
        // Row by row: libtiff decodes a strip as its rows are asked for, however many it has.
        const tmsize_t rowBytes = tmsize_t(quint64(width) * quint64(pixelBytes));
        if (TIFFScanlineSize64(tif) != uint64_t(rowBytes))
            return failed();
        buffer.resize(size_t(rowBytes));
        for (uint32_t y = 0; y < height; ++y) {
            if (stopped() || TIFFReadScanline(tif, buffer.data(), y, 0) != 1)
                return failed();
            bandTop = y;
            put(0, 0, int(y), buffer.data(), int(width));
            reduceBand(1);
        }
    } else {
        const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
        if (quint64(TIFFNumberOfStrips(tif)) < quint64(stripsPerPlane) * quint64(planes))
            return failed();
        const size_t rowBytes = size_t(width) * size_t(pixelBytes);
        buffer.resize(size_t(rowsPerStrip) * rowBytes);
        // Strip k of one plane.
        const auto readStrip = [&](int plane, uint32_t k) {
            if (stopped())
                return false;
            const uint32_t y = k * rowsPerStrip;
            const uint32_t rows = qMin(rowsPerStrip, height - y);
            // A strip shorter than its rows is damage, not the end of the picture.
            const tmsize_t bytes = tmsize_t(quint64(rows) * rowBytes);
            const tstrip_t strip = tstrip_t(quint64(plane) * stripsPerPlane + k);
            if (TIFFReadEncodedStrip(tif, strip, buffer.data(), bytes) != bytes)
                return false;
            for (uint32_t j = 0; j < rows; ++j)
                put(plane, 0, int(y + j), buffer.data() + size_t(j) * rowBytes, int(width));
            return true;
        };
        if (reducing) {
            for (uint32_t k = 0; k < stripsPerPlane; ++k) {
                bandTop = k * rowsPerStrip;
                for (int plane = 0; plane < planes; ++plane) {
                    if (!readStrip(plane, k))
                        return failed();
                }
                reduceBand(qMin(rowsPerStrip, height - bandTop));
            }
        } else {
            for (int plane = 0; plane < planes; ++plane) {
                for (uint32_t k = 0; k < stripsPerPlane; ++k) {
                    if (!readStrip(plane, k))
                        return failed();
                }
            }
        }
    }
    if (stopped())
        return failed();
    if (scaler)
        picture = scaler->result();
    setTiffPageFacts(tif, &picture);
    return picture;
}

} // namespace IMG
