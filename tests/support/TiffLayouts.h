#pragma once

// TIFF pages of every layout Qt's handler reads, written with libtiff at test time: grey of each
// depth either way up, palette, RGB and CMYK with and without alpha, YCbCr subsampled or
// JPEG-coded, in strips, one strip or tiles, samples interleaved or in planes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <tiffio.h>

#include <vector>

namespace TiffLayouts {

struct Layout {
    int width = 301, height = 203;
    int photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    int samples = 3;
    int planar = PLANARCONFIG_CONTIG;
    // The first extra sample's kind; -1 for none named.
    int extra = -1;
    int compression = COMPRESSION_ADOBE_DEFLATE;
    // Tiles of this side instead of strips of rowsPerStrip rows (0: one strip).
    int tile = 0;
    int rowsPerStrip = 7;
    int subsampleH = 1, subsampleV = 1;
    // How the samples are stored (SAMPLEFORMAT_IEEEFP: 16-bit half floats, as ImageMagick writes).
    int sampleFormat = SAMPLEFORMAT_UINT;
};

// The bytes of a page: a slow ramp with a little noise, so the coding packs it as it packs a
// photo. JPEG-coded pages take RGB or grey rows, the rest their stored samples as they are.
inline QByteArray write(const QString& path, const Layout& l)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return QByteArray();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(l.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(l.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(l.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(l.samples));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(l.planar));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(l.photometric));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(l.compression));
    if (l.sampleFormat != SAMPLEFORMAT_UINT)
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(l.sampleFormat));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    const bool jpeg = l.compression == COMPRESSION_JPEG;
    if (l.extra >= 0) {
        const uint16_t kind = uint16_t(l.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    if (l.photometric == PHOTOMETRIC_YCBCR && !jpeg)
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(l.subsampleH), uint16_t(l.subsampleV));
    std::vector<uint16_t> map;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = size_t(1) << l.bits;
        map.resize(3 * n);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 40503u + 977u);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    if (jpeg) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
        if (l.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (l.tile > 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(l.tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(l.tile));
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(l.rowsPerStrip > 0 ? l.rowsPerStrip : l.height));
    }
    uint32_t noise = 12345;
    const auto fill = [&noise](std::vector<unsigned char>& bytes, size_t from) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            bytes[i] = (unsigned char)(((from + i) * 7 / 64) + (noise >> 29));
        }
    };
    bool ok = true;
    const bool planes = l.planar == PLANARCONFIG_SEPARATE;
    const int planeCount = planes ? l.samples : 1;
    if (l.tile > 0) {
        std::vector<unsigned char> tile(size_t(TIFFTileSize(t)));
        const uint32_t tiles = TIFFNumberOfTiles(t);
        for (uint32_t k = 0; k < tiles && ok; ++k) {
            fill(tile, size_t(k) * 3);
            ok = TIFFWriteEncodedTile(t, k, tile.data(), tmsize_t(tile.size())) >= 0;
        }
    } else if (jpeg) {
        std::vector<unsigned char> row(size_t(TIFFScanlineSize(t)));
        for (int plane = 0; plane < planeCount && ok; ++plane)
            for (int y = 0; y < l.height && ok; ++y) {
                fill(row, size_t(y) * 5);
                ok = TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
            }
    } else {
        const uint32_t strips = TIFFNumberOfStrips(t);
        for (uint32_t k = 0; k < strips && ok; ++k) {
            std::vector<unsigned char> strip(size_t(TIFFVStripSize(t, uint32_t(qMin(
                                                 qint64(l.rowsPerStrip > 0 ? l.rowsPerStrip : l.height),
                                                 qint64(l.height) - qint64(k % (strips / uint32_t(planeCount)))
                                                     * (l.rowsPerStrip > 0 ? l.rowsPerStrip : l.height))))));
            fill(strip, size_t(k) * 11);
            ok = TIFFWriteEncodedStrip(t, k, strip.data(), tmsize_t(strip.size())) >= 0;
        }
    }
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    QFile f(path);
    if (!ok || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace TiffLayouts
