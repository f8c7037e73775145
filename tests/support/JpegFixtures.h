#pragma once
// Small JPEG fixtures made with libjpeg for the tests of the roads that read pictures.

#include <QByteArray>
#include <QImage>
#include <QList>

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace JpegFixtures {

struct Options {
    enum Kind { Rgb, Grey, Cmyk };
    Kind kind = Rgb;
    int quality = 90;
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
    bool progressive = false;
    bool arithmetic = false; // arithmetic rather than Huffman coding
    bool optimised = false;  // Huffman tables made for the picture
    bool fullChroma = false; // YCbCr 4:4:4 (cjpeg -sample 1x1), else libjpeg's 4:2:0
    QList<QByteArray> app2; // whole APP2 payloads, written in this order
    std::vector<jpeg_scan_info> script; // a scan script of its own (jpegtran -scans), else libjpeg's
    unsigned restartInterval = 0;       // MCUs (jpegtran -restart NB), 0: none
};

// Scan scripts real encoders and jpegtran -scans write, in successive approximation of several
// refinement steps. Refined in three steps: DC of all components together at Al 2 and refined
// twice, then each component's AC 1-63 at Al 3 and refined three times (19 scans for CMYK).
inline std::vector<jpeg_scan_info> refinedInThreeSteps(int components)
{
    std::vector<jpeg_scan_info> script;
    const auto scan = [&script](int count, int first, int ss, int se, int ah, int al) {
        jpeg_scan_info s = {};
        s.comps_in_scan = count;
        for (int k = 0; k < count; ++k)
            s.component_index[k] = first + k;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        script.push_back(s);
    };
    scan(components, 0, 0, 0, 0, 2);
    for (int c = 0; c < components; ++c)
        scan(1, c, 1, 63, 0, 3);
    for (int al = 2; al >= 0; --al)
        for (int c = 0; c < components; ++c)
            scan(1, c, 1, 63, al + 1, al);
    for (int al = 1; al >= 0; --al)
        scan(components, 0, 0, 0, al + 1, al);
    return script;
}

// The dearest script of DecodeLimits.h (jpegStatedWork): every coefficient in a first pass at
// Al 3 and three refinements, each component in scans of its own, its DC apart and its AC in
// the bands 1-5 and 6-63 in every pass (12 scans a component).
inline std::vector<jpeg_scan_info> dearestRealScript(int components)
{
    std::vector<jpeg_scan_info> script;
    const auto scan = [&script](int c, int ss, int se, int ah, int al) {
        jpeg_scan_info s = {};
        s.comps_in_scan = 1;
        s.component_index[0] = c;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        script.push_back(s);
    };
    for (int c = 0; c < components; ++c)
        scan(c, 0, 0, 0, 3);
    for (int c = 0; c < components; ++c) {
        scan(c, 1, 5, 0, 3);
        scan(c, 6, 63, 0, 3);
    }
    for (int al = 2; al >= 0; --al) {
        for (int c = 0; c < components; ++c) {
            scan(c, 0, 0, al + 1, al);
            scan(c, 1, 5, al + 1, al);
            scan(c, 6, 63, al + 1, al);
        }
    }
    return script;
}

inline QByteArray iccMarker(int sequence, int count, const QByteArray& chunk)
{
    QByteArray m("ICC_PROFILE", 11);
    m.append('\0');
    m.append(char(sequence));
    m.append(char(count));
    m.append(chunk);
    return m;
}

// Splits a profile into APP2 markers, numbered from 1, in the given order of sequence numbers.
inline QList<QByteArray> iccMarkers(const QByteArray& profile, int parts, const QList<int>& order = {})
{
    QList<QByteArray> chunks;
    const int step = (profile.size() + parts - 1) / parts;
    for (int i = 0; i < parts; ++i)
        chunks << profile.mid(i * step, step);
    QList<QByteArray> markers;
    QList<int> seq = order;
    if (seq.isEmpty()) {
        for (int i = 1; i <= parts; ++i)
            seq << i;
    }
    for (int s : seq)
        markers << iccMarker(s, parts, chunks.at(s - 1));
    return markers;
}

// Encodes the picture. For CMYK the stored bytes C, M, Y, K are the picture's red, green, blue and
// alpha as given, in the inverted Adobe convention (255 = no ink), so tests control every byte.
inline QByteArray encode(const QImage& picture, const Options& o = Options())
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(picture.width());
    cinfo.image_height = JDIMENSION(picture.height());
    if (o.kind == Options::Grey) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else if (o.kind == Options::Cmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    jpeg_set_defaults(&cinfo);
    if (o.kind == Options::Cmyk)
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, o.quality, TRUE);
    cinfo.density_unit = UINT8(o.densityUnit);
    cinfo.X_density = UINT16(o.xDensity);
    cinfo.Y_density = UINT16(o.yDensity);
    cinfo.arith_code = o.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = o.optimised ? TRUE : FALSE;
    if (o.fullChroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    if (!o.script.empty()) {
        cinfo.scan_info = o.script.data();
        cinfo.num_scans = int(o.script.size());
    }
    cinfo.restart_interval = o.restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    for (const QByteArray& m : o.app2)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(m.constData()),
                          unsigned(m.size()));
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<unsigned char> row(size_t(picture.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(int(cinfo.next_scanline)));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            if (o.kind == Options::Grey) {
                row[size_t(x)] = uchar(qGray(p));
            } else if (o.kind == Options::Cmyk) {
                row[size_t(x) * 4 + 0] = uchar(qRed(p));
                row[size_t(x) * 4 + 1] = uchar(qGreen(p));
                row[size_t(x) * 4 + 2] = uchar(qBlue(p));
                row[size_t(x) * 4 + 3] = uchar(qAlpha(p));
            } else {
                row[size_t(x) * 3 + 0] = uchar(qRed(p));
                row[size_t(x) * 3 + 1] = uchar(qGreen(p));
                row[size_t(x) * 3 + 2] = uchar(qBlue(p));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(mem), int(memSize));
    free(mem);
    return out;
}

// A smooth test picture: a gradient with a few blocks.
inline QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 128);
    }
    return img;
}

inline QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

} // namespace JpegFixtures
