/*
 * Keeps progressively smaller and smoother copies of a luminance plane and reads them back by
 * scale. build copies the input into level 0, then repeatedly halves the last filtered level with
 * reduce and fills the levels skipped in between with blend; the level of scale s sits at index s
 * - 1. sample maps a level 0 pixel into the chosen level through its factor and interpolates
 * there. The levels own their planes, so release runs before each rebuild and on destruction.
 */
#include "editor/workers/AshikhminPyramid.h"

#include <algorithm>

namespace {

// The separable kernel (0.05, 0.25, 0.4, 0.25, 0.05), row by row.
const double kFilter[25] = {
    0.0025, 0.0125, 0.02, 0.0125, 0.0025, //
    0.0125, 0.0625, 0.1,  0.0625, 0.0125, //
    0.02,   0.1,    0.16, 0.1,    0.02,   //
    0.0125, 0.0625, 0.1,  0.0625, 0.0125, //
    0.0025, 0.0125, 0.02, 0.0125, 0.0025,
};

inline float valueAt(const AshikhminPyramid::Level& l, int x, int y)
{
    // Coordinates outside the level read its nearest edge pixel, so neither the 5 x 5 window of
    // reduce nor the divisions in blend need border handling.
    x = std::clamp(x, 0, l.width - 1);
    y = std::clamp(y, 0, l.height - 1);
    return l.plane->data[size_t(y) * size_t(l.width) + size_t(x)];
}

void allocate(AshikhminPyramid::Level& l, int width, int height, int scale, double factor)
{
    // A tiny picture keeps one pixel per level instead of an empty plane nothing can sample.
    l.width = std::max(1, width);
    l.height = std::max(1, height);
    l.size = l.width * l.height;
    l.scale = scale;
    l.factor = factor;
    l.plane = new Array2D<float>(quint64(l.width), quint64(l.height));
}

} // namespace

AshikhminPyramid::AshikhminPyramid()
{
    std::copy(std::begin(kFilter), std::end(kFilter), filter);
}

AshikhminPyramid::~AshikhminPyramid()
{
    release();
}

void AshikhminPyramid::release()
{
    for (Level& l : levels) {
        delete l.plane;
        // The fresh Level also clears valid, which makes sample return 0 after a build that was
        // given no usable input.
        l = Level();
    }
}

void AshikhminPyramid::reduce(const Level& source, Level& target)
{
    for (int i = 0; i < target.height; ++i)
        for (int k = 0; k < target.width; ++k) {
            double sum = 0;
            // The window is centred on source pixel (2k, 2i), and its weights add up to 1, so a
            // flat area keeps its value.
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    sum += filter[r * 5 + c] * double(valueAt(source, 2 * k - 2 + c, 2 * i - 2 + r));
            target.plane->data[size_t(i) * size_t(target.width) + size_t(k)] = float(sum);
        }
    target.valid = 1;
}

void AshikhminPyramid::blend(const Level& lo, const Level& hi, double e, Level& target)
{
    for (int j = 0; j < target.height; ++j)
        for (int k = 0; k < target.width; ++k) {
            // hi is half the size of lo, so its divisor is twice as large: with e = 0.75, k = 6
            // reads column 8 of lo and column 4 of hi.
            const double fine = double(valueAt(lo, int(k / e), int(j / e)));
            const double coarse = double(valueAt(hi, int(k / (2 * e)), int(j / (2 * e))));
            target.plane->data[size_t(j) * size_t(target.width) + size_t(k)] = float(e * fine + (1 - e) * coarse);
        }
    target.valid = 1;
}

void AshikhminPyramid::build(const float* luminance, int width, int height)
{
    release();
    if (!luminance || width <= 0 || height <= 0)
        return;
    Level& first = levels[0];
    allocate(first, width, height, 1, 1.0);
    std::copy_n(luminance, size_t(width) * size_t(height), first.plane->data);
    first.valid = 1;
    int current = 0;
    while (levels[current].scale < kLevels) {
        const Level& lo = levels[current];
        // A 200 x 100 input gives filtered levels of 100 x 50, 50 x 25 and 25 x 12.
        const int scale = lo.scale == 1 ? 5 : 2 * lo.scale;
        const int next = std::min(scale, kLevels) - 1;
        Level& hi = levels[next];
        allocate(hi, lo.width / 2, lo.height / 2, next + 1, lo.factor * 0.5);
        reduce(lo, hi);
        for (int a = lo.scale + 1; a < hi.scale; ++a) {
            // e falls evenly from 1 towards 0.5 between two filtered levels: from scale 1 to 5 it
            // is 0.875, 0.75 and 0.625 for a = 2, 3 and 4.
            const double e = 1.0 - (double(lo.scale - a) / double(lo.scale - hi.scale)) * 0.5;
            Level& mid = levels[a - 1];
            allocate(mid, int(lo.width * e), int(lo.height * e), a, e * lo.factor);
            blend(lo, hi, e, mid);
        }
        current = next;
    }
}

float AshikhminPyramid::sample(int x, int y, int m) const
{
    const Level& l = levels[std::clamp(m, 1, kLevels) - 1];
    if (!l.valid)
        return 0.0f;
    const float f = float(l.factor);
    const float u = float(x) * f, v = float(y) * f;
    // Pixels mapped past a level's last column or row (its size was rounded down) read its edge.
    const int iu = std::clamp(int(u), 0, l.width - 1), iv = std::clamp(int(v), 0, l.height - 1);
    // At factor 0.5, x = 7 gives u = 3.5: column 3 with a fraction of 0.5, the mean of columns 3
    // and 4.
    const float fu = u - float(iu), fv = v - float(iv);
    const float* p = l.plane->data + size_t(iv) * size_t(l.width) + size_t(iu);
    // The last column has no right neighbour and the last row none below, so these cases drop that
    // axis instead of reading past the plane.
    const bool lastColumn = iu == l.width - 1, lastRow = iv == l.height - 1;
    if (lastColumn && lastRow)
        return p[0];
    if (lastColumn)
        return float(double(1.0f - fv) * p[0] + double(fv) * p[l.width]);
    if (lastRow)
        return float(double(1.0f - fu) * p[0] + double(fu) * p[1]);
    return float(double((1.0f - fu) * (1.0f - fv)) * p[0] + double(fu * (1.0f - fv)) * p[1] +
                 double((1.0f - fu) * fv) * p[l.width] + double(fu * fv) * p[l.width + 1]);
}
