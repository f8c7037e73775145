#pragma once
// Pictures whose headers ask far more time or memory than their data is worth, written with
// libjpeg and libtiff for the tests of the roads that read pictures.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include "DamagedJpeg.h"
#include "JpegFixtures.h"

#include <algorithm>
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

// The small JPEG with its frame header stating w x h in components and its last scan padded to
// the bytes a Huffman file of that size holds at least (a bit a block, and a kilobyte more): a
// file whose walk alone is tested.
inline QByteArray statingPadded(const QByteArray& small, int w, int h, int components)
{
    const QByteArray coded(int(qint64(w) * h / 64 * components / 8 + 1024), '\0');
    const QByteArray stated = stating(small, w, h);
    return stated.isEmpty() ? stated : stated.left(stated.size() - 2) + coded + stated.right(2);
}

// The JPEG with its last scan repeated until it has this many scans.
inline QByteArray withLastScanRepeated(const QByteArray& base, int scans)
{
    const int sos = base.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray last = base.mid(sos, base.size() - 2 - sos);
    QByteArray out = base.left(base.size() - 2);
    for (int n = base.count(QByteArray("\xFF\xDA", 2)); n < scans; ++n)
        out += last;
    return out + QByteArray("\xFF\xD9", 2);
}

// A progressive grey JPEG of side x side, one flat grey, whose last scan (an end-of-band run
// over every block) is repeated until the file has this many scans.
inline QByteArray manyScans(int side, int scans, bool arithmetic = false)
{
    QImage flat(side, side, QImage::Format_RGB32);
    flat.fill(qRgb(120, 120, 120));
    JpegCoding coding;
    coding.progressive = true;
    coding.grey = true;
    coding.arithmetic = arithmetic;
    return withLastScanRepeated(jpeg(flat, coding), scans);
}

// A grey Huffman progressive JPEG of w x h written byte by byte: a DC scan, then acScans scans of
// the band 1-63, every block its own restart interval. Its AC table's one-bit code is a
// coefficient, so a block libjpeg reads from zero bits (the rest of an interval whose data has
// ended) costs it every coefficient of the band. With markers each interval holds only its
// marker, two bytes a block; without them the scans hold nothing.
inline QByteArray zeroFilledRestarts(int w, int h, int acScans, bool markers)
{
    const auto segment = [](int marker, const QByteArray& body) {
        const int n = body.size() + 2;
        return QByteArray(1, char(0xFF)) + char(marker) + char(n >> 8) + char(n & 0xFF) + body;
    };
    QByteArray out = QByteArray::fromHex("FFD8");
    out += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame = QByteArray::fromHex("08");
    frame += char(h >> 8);
    frame += char(h & 0xFF);
    frame += char(w >> 8);
    frame += char(w & 0xFF);
    frame += QByteArray::fromHex("01011100");
    out += segment(0xC2, frame);
    // DC: one code of one bit, difference 0. AC: "0" codes a coefficient of size 1, "10" the end.
    out += segment(0xC4, QByteArray::fromHex("00" "01000000000000000000000000000000" "00"));
    out += segment(0xC4, QByteArray::fromHex("10" "01010000000000000000000000000000" "0100"));
    out += segment(0xDD, QByteArray::fromHex("0001"));
    const qint64 blocks = qint64((w + 7) / 8) * ((h + 7) / 8);
    QByteArray intervals;
    if (markers) {
        intervals.reserve(int(2 * blocks));
        for (qint64 k = 0; k + 1 < blocks; ++k)
            intervals.append(char(0xFF)).append(char(0xD0 + k % 8));
    }
    out += segment(0xDA, QByteArray::fromHex("010100000000")) + intervals;
    for (int s = 0; s < acScans; ++s)
        out += segment(0xDA, QByteArray::fromHex("010100013F00")) + intervals;
    return out + QByteArray::fromHex("FFD9");
}

// An 8 x 8 JPEG after count empty segments of the marker (0xFE: comments, 0xE1: APP1).
inline QByteArray afterSegments(int count, int marker)
{
    const QByteArray small = jpeg(pattern(8, 8));
    const char segment[4] = {char(0xFF), char(marker), 0, 2};
    return small.left(2) + QByteArray(segment, 4).repeated(count) + small.mid(2);
}

// A grey progressive arithmetic JPEG of side x side written as coefficients: each block holds one
// coefficient, the last of the band, so a refinement of the band 1-63 makes the decoder decide on
// every coefficient of every block, whatever its few bytes say. That refinement scan is repeated
// until the file has this many scans.
inline QByteArray manyRefinements(int side, int scans)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    cinfo.arith_code = TRUE;
    static const jpeg_scan_info script[4] = {
        {1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}, {1, {0}, 0, 0, 1, 0}};
    cinfo.scan_info = script;
    cinfo.num_scans = 4;
    const JDIMENSION blocks = JDIMENSION((side + 7) / 8);
    jvirt_barray_ptr array = (*cinfo.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                               TRUE, blocks, blocks, 1);
    (*cinfo.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&cinfo));
    for (JDIMENSION r = 0; r < blocks; ++r) {
        JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), array, r, 1, TRUE);
        for (JDIMENSION b = 0; b < blocks; ++b) {
            std::fill(row[0][b], row[0][b] + DCTSIZE2, JCOEF(0));
            row[0][b][DCTSIZE2 - 1] = 2;
        }
    }
    jpeg_write_coefficients(&cinfo, &array);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray base(reinterpret_cast<const char*>(mem), int(memSize));
    free(mem);
    // The third scan (the refinement) runs to the fourth's header.
    QList<int> starts;
    for (int at = base.indexOf(QByteArray("\xFF\xDA", 2)); at >= 0; at = base.indexOf(QByteArray("\xFF\xDA", 2), at + 2))
        starts << at;
    if (starts.size() != 4)
        return QByteArray();
    const QByteArray refinement = base.mid(starts[2], starts[3] - starts[2]);
    return base.left(starts[3]) + refinement.repeated(qMax(0, scans - 4)) + base.mid(starts[3]);
}

// The JPEG with bytes of comment segments after its start, each as long as a segment goes and
// holding zeros: bytes that code nothing.
inline QByteArray withComments(const QByteArray& jpeg, int bytes)
{
    QByteArray comments;
    while (comments.size() < bytes) {
        const int body = qMin(65533, bytes - comments.size());
        comments += QByteArray("\xFF\xFE", 2) + char((body + 2) >> 8) + char((body + 2) & 0xFF) + QByteArray(body, '\0');
    }
    return jpeg.left(2) + comments + jpeg.mid(2);
}

// A grey baseline JPEG stating side x side whose every block is flat: Huffman tables made for it
// code each block in two bits of zeros, so the scan is a zero byte for every four blocks.
inline QByteArray flatBaseline(int side)
{
    JpegFixtures::Options options;
    options.kind = JpegFixtures::Options::Grey;
    options.optimised = true;
    const QByteArray small = stating(JpegFixtures::encode(JpegFixtures::solid(8, 8, qRgb(128, 128, 128)), options),
                                     side, side);
    const int sos = small.lastIndexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0)
        return QByteArray();
    const int data = sos + 2 + (uchar(small[sos + 2]) << 8 | uchar(small[sos + 3]));
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    return small.left(data) + QByteArray(int((blocks + 3) / 4), '\0') + QByteArray("\xFF\xD9", 2);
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
    // Tiles of this size, the strips their bytes in order, when not 0.
    quint32 tileWidth = 0, tileLength = 0;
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
        const bool tiled = page.tileWidth > 0;
        const quint16 offsetsTag = tiled ? 324 : 273;
        if (!tiled)
            longs(273, offsets);
        shorts(277, {page.samples});
        if (!tiled) {
            longs(278, {page.rowsPerStrip});
            longs(279, counts);
        }
        shorts(284, {1});
        if (tiled) {
            longs(322, {page.tileWidth});
            longs(323, {page.tileLength});
            longs(324, offsets);
            longs(325, counts);
        }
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
            if (entries[k].tag == offsetsTag) {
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
