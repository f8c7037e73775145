/*
 * Samples the sensor image into reduced float RGB rows, and separately resamples such an image by
 * bilinear interpolation. Three kernels unpack their parameters with reduced() and hand sampleRows
 * a lambda that computes one output pixel; loadRawExtra walks its own rows to handle margins and
 * zero fill. Each kernel writes only rows startN to endN - 1 of its output and takes no lock.
 * loadRawFuji reads tmpImg, which the others write, at rows outside its own band, so that image
 * must be complete first.
 */
#include "raw/kernels/LoadRawKernels.h"

#include "raw/image/Imagefloat.h"

#include <algorithm>

namespace {

using namespace RawKernelArgs;
using Pixel = quint16[4];

struct Reduced {
    Pixel* const* image; // read at every access: the variable stays the caller's
    Imagefloat* out;
    int width, tmpw, first, vskip, hskip, start, end;
};

// The braces fill Reduced by position, so the keys must keep the order of its fields.
Reduced reduced(const QVariantMap& p)
{
    return {pointer<Pixel* const>(p, "image"), pointer<Imagefloat>(p, "tmpImg"), integer(p, "width"),
            integer(p, "tmpw"), integer(p, "firstgreen"), integer(p, "vskip"), integer(p, "hskip"),
            integer(p, "startN"), integer(p, "endN")};
}

inline void put(Imagefloat* out, int y, int x, unsigned r, unsigned g, unsigned b)
{
    out->r(y, x) = float(r);
    out->g(y, x) = float(g);
    out->b(y, x) = float(b);
}

// The common loop: pixel(row, col, x, y) for every sampled column of every sampled row.
template <typename PixelAt>
void sampleRows(const Reduced& in, int firstColumn, PixelAt pixel)
{
    for (int y = in.start; y < in.end; ++y) {
        // Starting at 1 keeps the row above inside the image: with vskip 4, y = 0, 1, 2 read rows
        // 1, 5, 9. The height isn't checked here, so endN must leave a row below for kernels that
        // read one.
        const int row = 1 + y * in.vskip;
        for (int col = firstColumn, x = 0; col < in.width - 1 && x < in.tmpw; col += in.hskip, ++x)
            pixel(row, col, x, y);
    }
}

} // namespace

namespace RawKernels {

void loadRawBayer(const QVariantMap& band, QMutex*)
{
    const Reduced in = reduced(band);
    const unsigned filters = unsigned(integer(band, "filter"));
    const int w = in.width;
    sampleRows(in, in.first, [&](int row, int col, int x, int y) {
        const Pixel* img = *in.image;
        const size_t p = size_t(row) * size_t(w) + size_t(col);
        const unsigned green = img[p][1];
        unsigned red, blue;
        // The sampled site is taken as green, so the skips must stay on green sites. If the
        // right-hand neighbour isn't red (0), blue lies left and right, red above and below. Means
        // round down: 101 and 104 give 205 >> 1 = 102.
        if (fc(filters, row, col + 1) != 0) {
            red = (unsigned(img[p - w][0]) + img[p + w][0]) >> 1;
            blue = (unsigned(img[p - 1][2]) + img[p + 1][2]) >> 1;
        } else {
            red = (unsigned(img[p - 1][0]) + img[p + 1][0]) >> 1;
            blue = (unsigned(img[p - w][2]) + img[p + w][2]) >> 1;
        }
        put(in.out, y, x, red, green, blue);
    });
}

void loadRawOnecolor(const QVariantMap& band, QMutex*)
{
    const Reduced in = reduced(band);
    sampleRows(in, in.first, [&](int row, int col, int x, int y) {
        const unsigned v = (*in.image)[size_t(row) * size_t(in.width) + size_t(col)][0];
        put(in.out, y, x, v, v, v);
    });
}

void loadRawXtrans(const QVariantMap& band, QMutex*)
{
    const Reduced in = reduced(band);
    int table[6][6];
    const int* xtrans = pointer<const int>(band, "xtrans");
    std::copy(xtrans, xtrans + 36, &table[0][0]);
    const int w = in.width;
    sampleRows(in, 1, [&](int row, int col, int x, int y) {
        const Pixel* img = *in.image;
        float sum[3] = {0.f, 0.f, 0.f};
        for (int rr = row - 1; rr <= row + 1; ++rr) {
            for (int cc = col - 1; cc <= col + 1; ++cc) {
                const int c = table[rr % 6][cc % 6];
                sum[c] += float(img[size_t(rr) * size_t(w) + size_t(cc)][c]);
            }
        }
        const int c = table[row % 6][col % 6];
        const float v = float(img[size_t(row) * size_t(w) + size_t(col)][c]);
        float r, g, b;
        // Around a red or blue centre, a 3 x 3 X-Trans window holds five greens and three of the
        // opposite colour; around a green one, two reds and two blues. Those counts are the
        // divisors, while the centre's own colour is kept unaveraged.
        if (c == 0) {
            r = v, g = sum[1] / 5.f, b = sum[2] / 3.f;
        } else if (c == 1) {
            r = sum[0] * 0.5f, g = v, b = sum[2] * 0.5f;
        } else {
            r = sum[0] / 3.f, g = sum[1] / 5.f, b = v;
        }
        in.out->r(y, x) = r;
        in.out->g(y, x) = g;
        in.out->b(y, x) = b;
    });
}

void loadRawExtra(const QVariantMap& band, QMutex*)
{
    const Reduced in = reduced(band);
    const int iwidth = integer(band, "iwidth"), iheight = integer(band, "iheight");
    const int top = integer(band, "top_margin"), left = integer(band, "left_margin");
    const int wmax = integer(band, "wmax"), hmax = integer(band, "hmax");
    for (int y = in.start; y < in.end; ++y) {
        const int row = top + 1 + y * in.vskip;
        // Declared outside the column loop so the zero fill carries on where sampling stopped, or
        // from 0 when the row is skipped.
        int x = 0;
        // Rows up to iheight + top_margin - 1 are read: the work image holds them.
        if (row < iheight + top && y < hmax) {
            for (int col = in.first; col < iwidth + left - 1 && x < wmax; col += in.hskip, ++x) {
                const quint16* px = (*in.image)[size_t(row) * size_t(iwidth) + size_t(col)];
                put(in.out, y, x, px[0], px[1], px[2]);
            }
        }
        for (; x < in.tmpw; ++x)
            put(in.out, y, x, 0, 0, 0);
    }
}

void loadRawFuji(const QVariantMap& band, QMutex*)
{
    const auto* in = pointer<const Imagefloat>(band, "tmpImg");
    auto* out = pointer<Imagefloat>(band, "fImg");
    const int width = integer(band, "width");
    const int tmpw = integer(band, "tmpw"), tmph = integer(band, "tmph");
    const int fw = integer(band, "fw");
    const double step = band.value(QStringLiteral("step")).toDouble();
    const int end = integer(band, "endN");
    const PlanarRows inPlanes[3] = {in->r, in->g, in->b};
    const PlanarRows outPlanes[3] = {out->r, out->g, out->b};
    for (int y = integer(band, "startN"); y < end; ++y) {
        for (int x = 0; x < width; ++x) {
            // Source position of the output pixel: with step 0.5 and fw 100, y = 11 and x = 4 give
            // r = 103.5 and c = 7.5, so the four surrounding samples weigh 0.25 each.
            const float r = float(double(y - x) * step + double(fw));
            const float c = float(double(y + x) * step);
            const int ur = int(r), uc = int(c);
            // The upper limits leave room for ur + 1 and uc + 1. Skipped output pixels keep their
            // earlier value.
            if (ur < 0 || ur > tmph - 2 || uc < 0 || uc > tmpw - 2)
                continue;
            const float fr = r - float(ur), fc = c - float(uc);
            for (int k = 0; k < 3; ++k) {
                const PlanarRows& P = inPlanes[k];
                const double v = (double(P(ur, uc + 1)) * fc + double(P(ur, uc)) * (1.0 - fc)) * (1.0 - fr)
                                 + (double(P(ur + 1, uc)) * (1.0 - fc) + double(P(ur + 1, uc + 1)) * fc) * fr;
                outPlanes[k](y, x) = float(v);
            }
        }
    }
}

} // namespace RawKernels
