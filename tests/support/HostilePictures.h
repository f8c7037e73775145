#pragma once
// Pictures whose headers ask far more time or memory than their data is worth, written with
// libjpeg and libtiff for the tests of the roads that read pictures.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include "DamagedJpeg.h"
#include "JpegFixtures.h"

#include <vector>

#include <tiffio.h>

namespace HostilePictures {

struct JpegCoding {
    bool progressive = false;
    bool arithmetic = false;
    bool grey = false;
};

inline QByteArray jpeg(const QImage& picture, const JpegCoding& coding = JpegCoding())
{
    JpegFixtures::Options options;
    options.kind = coding.grey ? JpegFixtures::Options::Grey : JpegFixtures::Options::Rgb;
    options.progressive = coding.progressive;
    options.arithmetic = coding.arithmetic;
    return JpegFixtures::encode(picture, options);
}

using DamagedJpeg::pattern;

// The JPEG with its frame header stating w x h, its segments walked by their lengths.
inline QByteArray stating(QByteArray jpeg, int w, int h)
{
    int pos = 2;
    while (pos + 9 < jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const int marker = uchar(jpeg[pos + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            jpeg[pos + 5] = char(h >> 8);
            jpeg[pos + 6] = char(h);
            jpeg[pos + 7] = char(w >> 8);
            jpeg[pos + 8] = char(w);
            return jpeg;
        }
        pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
    }
    return QByteArray();
}

// A progressive grey JPEG of side x side, one flat grey, whose last scan (an end-of-band run
// over every block) is repeated until the file has this many scans.
inline QByteArray manyScans(int side, int scans)
{
    QImage flat(side, side, QImage::Format_RGB32);
    flat.fill(qRgb(120, 120, 120));
    JpegCoding coding;
    coding.progressive = true;
    coding.grey = true;
    const QByteArray base = jpeg(flat, coding);
    const int sos = base.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray last = base.mid(sos, base.size() - 2 - sos);
    QByteArray out = base.left(base.size() - 2);
    for (int n = base.count(QByteArray("\xFF\xDA", 2)); n < scans; ++n)
        out += last;
    return out + QByteArray("\xFF\xD9", 2);
}

// An 8 x 8 JPEG after count empty segments of the marker (0xFE: comments, 0xE1: APP1).
inline QByteArray afterSegments(int count, int marker)
{
    const QByteArray small = jpeg(pattern(8, 8));
    const char segment[4] = {char(0xFF), char(marker), 0, 2};
    return small.left(2) + QByteArray(segment, 4).repeated(count) + small.mid(2);
}

// A TIFF written by libtiff, flat or a busy pattern, of one strip unless rows a strip are given;
// empty when libtiff cannot write the compression.
inline QByteArray tiff(const QString& path, int w, int h, int samples, int compression, bool busy, int bits = 8,
                       int rowsPerStrip = 0)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return QByteArray();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    if (samples == 4 || samples == 2) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip > 0 ? rowsPerStrip : h));
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(compression)) == 1;
    std::vector<unsigned char> row(size_t(w) * size_t(samples) * size_t(bits / 8));
    quint32 noise = 12345;
    for (int y = 0; ok && y < h; ++y) {
        for (unsigned char& sample : row) {
            noise = noise * 1664525u + 1013904223u;
            sample = busy ? uchar(noise >> 24) : uchar(200);
        }
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(t);
    QFile f(path);
    const QByteArray bytes = ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    return bytes;
}

} // namespace HostilePictures
