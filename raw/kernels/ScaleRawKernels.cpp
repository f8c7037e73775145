/*
 * Levels the four-channel 16-bit work image, taking values either from the image itself or from a
 * float sensor array. Each kernel first has scaleArgs unpack the band and gives up without writing
 * if a needed pointer is null. The two pattern kernels then pick one channel for each photosite
 * and go through put, while the other two loop over the channels directly. A kernel writes just
 * the rows from start to end of its band and shares no running totals, so the mutex goes unused.
 */
#include "raw/kernels/ScaleRawKernels.h"

#include <algorithm>

namespace {

using namespace RawKernelArgs;
using Pixel = quint16[4];

struct Scale {
    Pixel* image = nullptr;
    const float* raw = nullptr; // float sensor array, or null
    const float* black = nullptr;
    const float* mul = nullptr;
    int width = 0, rawWidth = 0, top = 0, left = 0, start = 0, end = 0;
};

// The "image" entry points to a pointer, so both levels are tested before use. A null float array
// is no failure here: callers that can work without it test raw themselves.
bool scaleArgs(const QVariantMap& p, Scale* s)
{
    Pixel* const* image = pointer<Pixel* const>(p, "image");
    s->black = pointer<const float>(p, "cblack");
    s->mul = pointer<const float>(p, "scale_mul");
    if (!image || !*image || !s->black || !s->mul)
        return false;
    s->image = *image;
    s->raw = pointer<const float>(p, "float_raw_image");
    s->width = integer(p, "width");
    s->rawWidth = integer(p, "raw_width");
    s->top = integer(p, "top_margin");
    s->left = integer(p, "left_margin");
    s->start = integer(p, "startN");
    s->end = integer(p, "endN");
    return true;
}

// The value of photosite (row, col) in channel c: from the float array or the work image.
struct Source {
    const Scale& s;
    bool isFloat;
    float at(int row, int col, int c) const
    {
        // The margins apply to the float array alone, as the work image holds no border: with top
        // 10 and left 20, photosite (0, 0) is read from sensor row 10, column 20.
        if (isFloat)
            return s.raw[size_t(row + s.top) * size_t(s.rawWidth) + size_t(col + s.left)];
        return float(s.image[size_t(row) * size_t(s.width) + size_t(col)][c]);
    }
};

inline void put(const Scale& s, const Source& src, int row, int col, int c)
{
    s.image[size_t(row) * size_t(s.width) + size_t(col)][c] = RawKernels::scaleRawValue(src.at(row, col, c),
                                                                                        s.black[c], s.mul[c]);
}

} // namespace

namespace RawKernels {

void scaleRawBayer(const QVariantMap& band, QMutex*)
{
    Scale s;
    if (!scaleArgs(band, &s))
        return;
    const Source src{s, flag(band, "isFloat") && s.raw};
    const unsigned filters = unsigned(integer(band, "filters"));
    for (int row = s.start; row < s.end; ++row) {
        const int c0 = fc(filters, row, 0), c1 = fc(filters, row, 1);
        int col = 0;
        // The pattern repeats every two columns, so two lookups serve the whole row. With width 5
        // the pairs start at 0 and 2, and column 4, being even, takes c0 below.
        for (; col < s.width - 1; col += 2) {
            put(s, src, row, col, c0);
            put(s, src, row, col + 1, c1);
        }
        if (col < s.width)
            put(s, src, row, col, c0);
    }
}

void scaleRawXtrans(const QVariantMap& band, QMutex*)
{
    Scale s;
    const int* table = pointer<const int>(band, "xtrans");
    if (!scaleArgs(band, &s) || !table)
        return;
    int local[36];
    for (int k = 0; k < 36; ++k)
        local[k] = table[k] & 3;
    const Source src{s, flag(band, "isFloat") && s.raw};
    for (int row = s.start; row < s.end; ++row) {
        const int* c = local + (row % 6) * 6;
        int col = 0;
        for (; col < s.width - 5; col += 6) {
            for (int k = 0; k < 6; ++k)
                put(s, src, row, col + k, c[k]);
        }
        // With width 14 the blocks of six end at column 12, and columns 12 and 13 take pattern
        // entries 0 and 1.
        for (; col < s.width; ++col)
            put(s, src, row, col, c[col % 6]);
    }
}

void scaleRawFloat(const QVariantMap& band, QMutex*)
{
    Scale s;
    if (!scaleArgs(band, &s) || !s.raw)
        return;
    // A pixel has four channels, so a larger count must not get through.
    const int colors = std::min(4, integer(band, "colors"));
    for (int row = s.start; row < s.end; ++row) {
        const float* in = s.raw + size_t(row + s.top) * size_t(s.rawWidth) + size_t(s.left);
        Pixel* out = s.image + size_t(row) * size_t(s.width);
        for (int col = 0; col < s.width; ++col) {
            for (int c = 0; c < colors; ++c)
                out[col][c] = scaleRawValue(in[col + c], s.black[c], s.mul[c]);
        }
    }
}

void scaleRawExtra(const QVariantMap& band, QMutex*)
{
    Scale s;
    if (!scaleArgs(band, &s))
        return;
    for (int row = s.start; row < s.end; ++row) {
        Pixel* out = s.image + size_t(row) * size_t(s.width);
        for (int col = 0; col < s.width; ++col) {
            // With black 200 and multiplier 2.5, a stored 1000 becomes 2000, while 30000 would
            // give 74500 and is held at 65535.
            for (int c = 0; c < 4; ++c)
                out[col][c] = scaleRawValue(float(out[col][c]), s.black[c], s.mul[c]);
        }
    }
}

} // namespace RawKernels
