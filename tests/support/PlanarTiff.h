#pragma once
// TIFF pages of 16-bit samples stored plane by plane, and of grey and alpha in any layout, written
// with libtiff, each sample a value the tests can tell from its position and channel.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

namespace PlanarTiff {

struct Page {
    int width = 20, height = 13;
    // 3: RGB, 4: RGBA, 2: grey and alpha.
    int samples = 3;
    int bits = 16;
    int planar = PLANARCONFIG_SEPARATE;
    int compression = COMPRESSION_NONE;
    int extra = EXTRASAMPLE_UNASSALPHA;
    // Tiles of this side instead of strips of rowsPerStrip rows.
    int tile = 0;
    int rowsPerStrip = 3;
    int orientation = ORIENTATION_TOPLEFT;
};

// Channel c of pixel (x, y): high and low bytes differ, each channel in its own range, alpha the
// largest so that associated colours stay within it.
inline quint16 sample(int x, int y, int c)
{
    return quint16(c * 16411 + x * 1021 + y * 263 + 7);
}

inline void put(const Page& p, unsigned char* at, int x, int y, int c)
{
    const quint16 v = sample(x, y, c);
    if (p.bits == 16)
        std::memcpy(at, &v, 2);
    else
        *at = uchar(v >> 8);
}

inline bool writePage(TIFF* t, const Page& p)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(p.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(p.samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(p.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    if (p.samples == 4 || p.samples == 2) {
        const uint16_t extra = uint16_t(p.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(p.planar));
    TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(p.orientation));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    if (TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(p.compression)) != 1)
        return false;
    const int bytes = p.bits / 8;
    const bool separate = p.planar == PLANARCONFIG_SEPARATE;
    const int planes = separate ? p.samples : 1, per = separate ? 1 : p.samples;
    bool ok = true;
    if (p.tile > 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(p.tile));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(p.tile));
        std::vector<unsigned char> tile(size_t(p.tile) * size_t(p.tile) * size_t(per * bytes));
        for (int plane = 0; ok && plane < planes; ++plane)
            for (int ty = 0; ok && ty < p.height; ty += p.tile)
                for (int tx = 0; ok && tx < p.width; tx += p.tile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int j = 0; j < p.tile; ++j)
                        for (int i = 0; i < p.tile; ++i)
                            for (int c = 0; c < per; ++c)
                                put(p, tile.data() + (size_t(j * p.tile + i) * per + c) * bytes, tx + i, ty + j,
                                    separate ? plane : c);
                    ok = TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(plane)) > 0;
                }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(p.rowsPerStrip));
        std::vector<unsigned char> row(size_t(p.width) * size_t(per * bytes));
        for (int plane = 0; ok && plane < planes; ++plane)
            for (int y = 0; ok && y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x)
                    for (int c = 0; c < per; ++c)
                        put(p, row.data() + (size_t(x) * per + c) * bytes, x, y, separate ? plane : c);
                ok = TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane)) == 1;
            }
    }
    return ok && TIFFWriteDirectory(t) == 1;
}

// The pages as one file's bytes, written at path and removed; empty when libtiff could not write.
inline QByteArray write(const QString& path, const QList<Page>& pages)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return QByteArray();
    bool ok = true;
    for (const Page& p : pages)
        ok = ok && writePage(t, p);
    TIFFClose(t);
    QFile f(path);
    const QByteArray bytes = ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    return bytes;
}

// Where the picture differs from the page as written, empty where it does not: every sample as
// stored, 16-bit in RGBX64 or RGBA64 (premultiplied for associated alpha), grey and alpha with
// the grey in red, green and blue, as RGBA64 for 16 bits and ARGB32 for 8.
inline QString mismatch(const QImage& picture, const Page& p)
{
    if (picture.size() != QSize(p.width, p.height))
        return QStringLiteral("size %1 x %2").arg(picture.width()).arg(picture.height());
    const bool associated = p.extra == EXTRASAMPLE_ASSOCALPHA;
    const QImage::Format want = p.samples == 3 ? QImage::Format_RGBX64
        : p.bits == 8 ? (associated ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32)
        : associated  ? QImage::Format_RGBA64_Premultiplied
                      : QImage::Format_RGBA64;
    if (picture.format() != want)
        return QStringLiteral("format %1").arg(int(picture.format()));
    const bool grey = p.samples == 2;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const QString at = QStringLiteral("at %1,%2: ").arg(x).arg(y);
            const quint16 r = sample(x, y, 0), g = sample(x, y, grey ? 0 : 1), b = sample(x, y, grey ? 0 : 2);
            const quint16 a = grey ? sample(x, y, 1) : p.samples == 4 ? sample(x, y, 3) : quint16(0xffff);
            if (p.bits == 8) {
                const QRgb got = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
                if (got != qRgba(r >> 8, g >> 8, b >> 8, a >> 8))
                    return at + QString::number(got, 16);
                continue;
            }
            const QRgba64 got = reinterpret_cast<const QRgba64*>(picture.constScanLine(y))[x];
            if (got.red() != r || got.green() != g || got.blue() != b || got.alpha() != a)
                return at + QStringLiteral("%1 %2 %3 %4").arg(got.red()).arg(got.green()).arg(got.blue()).arg(got.alpha());
        }
    }
    return QString();
}

} // namespace PlanarTiff
