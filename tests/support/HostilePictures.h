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

// A page of a TIFF written by hand: its strips as given (already coded), one sample depth for all.
struct TiffPage {
    quint32 width = 0, height = 0, rowsPerStrip = 0;
    quint16 samples = 1, bits = 8, compression = 1, photometric = 1;
    QList<QByteArray> strips;
    QByteArray jpegTables;
    // Every strip names the bytes of the first, written once.
    bool shared = false;
};

// A little-endian TIFF of the pages, each directory followed by its arrays and strips, with tail
// bytes after the last.
inline QByteArray tiffOfPages(const QList<TiffPage>& pages, const QByteArray& tail = QByteArray())
{
    QByteArray out("II\x2a\0\x08\0\0\0", 8);
    auto put16 = [](QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](QByteArray& b, quint32 v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    for (int p = 0; p < pages.size(); ++p) {
        const TiffPage& page = pages[p];
        struct Entry {
            quint16 tag, type;
            quint32 count;
            QByteArray data; // values, little-endian
        };
        QList<Entry> entries;
        auto shorts = [&](quint16 tag, const QList<quint32>& v) {
            QByteArray d;
            for (quint32 x : v)
                put16(d, x);
            entries.append({tag, 3, quint32(v.size()), d});
        };
        auto longs = [&](quint16 tag, const QList<quint32>& v) {
            QByteArray d;
            for (quint32 x : v)
                put32(d, x);
            entries.append({tag, 4, quint32(v.size()), d});
        };
        longs(256, {page.width});
        longs(257, {page.height});
        QList<quint32> bits;
        for (int k = 0; k < page.samples; ++k)
            bits << page.bits;
        shorts(258, bits);
        shorts(259, {page.compression});
        shorts(262, {page.photometric});
        QList<quint32> offsets, counts;
        for (const QByteArray& strip : page.strips) {
            offsets << 0;
            counts << quint32(strip.size());
        }
        longs(273, offsets);
        shorts(277, {page.samples});
        longs(278, {page.rowsPerStrip});
        longs(279, counts);
        shorts(284, {1});
        if (page.samples == 2 || page.samples == 4)
            shorts(338, {2});
        if (!page.jpegTables.isEmpty())
            entries.append({347, 7, quint32(page.jpegTables.size()), page.jpegTables});
        // Values longer than four bytes follow the directory, then the strips.
        const quint32 directory = quint32(out.size());
        quint32 at = directory + 2 + quint32(entries.size()) * 12 + 4;
        QByteArray spill;
        QList<quint32> where;
        for (const Entry& e : entries) {
            where << (e.data.size() > 4 ? at + quint32(spill.size()) : 0);
            if (e.data.size() > 4) {
                spill += e.data;
                if (spill.size() % 2)
                    spill += '\0';
            }
        }
        quint32 stripAt = at + quint32(spill.size());
        QByteArray stripBytes;
        for (int k = 0; k < page.strips.size(); ++k) {
            offsets[k] = stripAt + quint32(page.shared ? 0 : stripBytes.size());
            if (!page.shared || k == 0)
                stripBytes += page.strips[k];
        }
        // The offsets are known now: write them into their entry's values.
        for (int k = 0; k < entries.size(); ++k) {
            if (entries[k].tag == 273) {
                QByteArray d;
                for (quint32 x : offsets)
                    put32(d, x);
                if (where[k])
                    spill.replace(int(where[k] - at), d.size(), d);
                else
                    entries[k].data = d;
            }
        }
        QByteArray ifd;
        put16(ifd, quint32(entries.size()));
        for (int k = 0; k < entries.size(); ++k) {
            const Entry& e = entries[k];
            put16(ifd, e.tag);
            put16(ifd, e.type);
            put32(ifd, e.count);
            if (where[k])
                put32(ifd, where[k]);
            else
                ifd += e.data + QByteArray(4 - e.data.size(), '\0');
        }
        const quint32 next = p + 1 < pages.size() ? stripAt + quint32(stripBytes.size()) : 0;
        put32(ifd, next + (next % 2));
        out += ifd + spill + stripBytes;
        if (out.size() % 2)
            out += '\0';
    }
    return out + tail;
}

// The coded bytes of the first strip of a TIFF that libtiff writes at w x rows, flat.
inline QByteArray codedStrip(const QString& path, int w, int rows, int samples, int compression, int bits = 8)
{
    const QByteArray bytes = tiff(path, w, rows, samples, compression, false, bits);
    QFile f(path);
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QByteArray();
    f.close();
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    QByteArray strip;
    if (t) {
        strip.resize(int(TIFFRawStripSize(t, 0)));
        if (strip.isEmpty() || TIFFReadRawStrip(t, 0, strip.data(), strip.size()) != strip.size())
            strip.clear();
        TIFFClose(t);
    }
    f.remove();
    return strip;
}

} // namespace HostilePictures
