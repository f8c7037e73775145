#pragma once

#include <QtGlobal>

class QImage;

// Point samplers over ARGB32 pixels (rows of exactly width words); pixel (i, j) sits at the
// integer position (i, j). Any mode outside 1..4 reads outside pixels as the fill colour.
struct BorderMode {
    enum : int {
        Fill = 0,
        Clamp = 1,
        Repeat = 2,
        // Negative coordinates reflect about pixel 0 (-1 reads 1); past the far edge the edge
        // pixel repeats (n reads n - 1). Beyond one reflection it tiles.
        Mirror = 3,
        // Reflected tiling with period 2n, by the absolute value of the coordinate.
        MirrorRepeat = 4,
    };
};

// Folds integer coordinates that lie outside by the mode; inside ones stay as they are.
void wrapToBorderMode(int& x, int& y, int width, int height, int borderMode);
// The same for a sample lying wholly outside, in floating point.
void wrapToBorderModeF(float& x, float& y, int width, int height, int borderMode);
quint32 pixelAt(const quint32* pixels, int width, int height, int x, int y, int borderMode, quint32 fill);
// An 8-bit grey image, read through its scan lines.
uchar grayPixelAt(const QImage& image, int width, int height, int x, int y, int borderMode, uchar fill);
uchar sampleBilinearGray(const QImage& image, int width, int height, float x, float y, int borderMode, uchar fill);

// The inside path of sampleBilinear for kernels with loops of their own: the 2 x 2 pixels from
// row0 (rows width words apart) weighed by fx and fy in 256ths, truncated.
inline quint32 sampleBilinearFixed(const quint32* row0, int width, int fx, int fy)
{
    const quint32 w11 = quint32((fx * fy) >> 8), w10 = quint32(fx) - w11, w01 = quint32(fy) - w11;
    const quint32 w00 = 256u - quint32(fx) - quint32(fy) + w11;
    const quint32 c00 = row0[0], c10 = row0[1], c01 = row0[width], c11 = row0[width + 1];
    // Two channels per multiply: each 16-bit lane holds at most 255 x 256, so no lane spills.
    constexpr quint32 m = 0x00ff00ffu;
    const quint32 lo = (c00 & m) * w00 + (c10 & m) * w10 + (c01 & m) * w01 + (c11 & m) * w11;
    const quint32 hi = ((c00 >> 8) & m) * w00 + ((c10 >> 8) & m) * w10 + ((c01 >> 8) & m) * w01 +
                       ((c11 >> 8) & m) * w11;
    return ((lo >> 8) & m) | (hi & ~m);
}

// NaN positions and empty buffers give the fill colour.
quint32 sampleNearest(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                      quint32 fill);
quint32 sampleBilinear(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                       quint32 fill);
quint32 sampleBicubic(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                      quint32 fill);
// sampleBicubic at count points (xs[i], ys[i]) into out[i].
void sampleBicubicPoints(const quint32* pixels, int width, int height, const float* xs, const float* ys, int count,
                         int borderMode, quint32 fill, quint32* out);
