/*
 * Subtracts black and applies the multiplier to raw floats in place, while finding the largest
 * result of each colour. A band's rows count from the top of the crop window, and each kernel
 * turns them into sensor rows before walking them. Maxima gather in a local array and reach the
 * shared chmax under the mutex just once, after the last row. As samples are overwritten, a row
 * covered twice would be scaled twice.
 */
#include "raw/kernels/ScaleColorKernels.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

using namespace RawKernelArgs;

struct Window {
    float* src;
    int width, x, y, w, start, end;
    const float* black;
    const float* mul;
    float* chmax;
};

Window window(const QVariantMap& p)
{
    return {pointer<float>(p, "src"), integer(p, "width"), integer(p, "winx"), integer(p, "winy"),
            integer(p, "winw"), integer(p, "startN"), integer(p, "endN"),
            pointer<const float>(p, "cblacksom"), pointer<const float>(p, "scale_mul"),
            pointer<float>(p, "chmax")};
}

// Green at row 4 reads slot 3 and at row 5 slot 1; the parity is that of the sensor row, not of
// the row within the window.
inline int slot(int c, int row)
{
    return c == 1 && (row & 1) == 0 ? 3 : c;
}

// Bands share chmax, so the compare and the write must stay under one lock. A not-a-number maximum
// would fail the comparison and leave chmax as it was.
void mergeMaxima(QMutex* merge, float* chmax, const float* m, int n)
{
    QMutexLocker lock(merge);
    for (int k = 0; k < n; ++k)
        chmax[k] = std::max(chmax[k], m[k]);
}

// One sample a photosite, its colour index from colourAt(row, col).
template <typename ColourAt>
void scaleMosaic(const Window& win, QMutex* merge, ColourAt colourAt)
{
    float m[3] = {0.f, 0.f, 0.f};
    for (int row = win.y + win.start; row < win.y + win.end; ++row) {
        float* line = win.src + size_t(row) * size_t(win.width);
        for (int col = win.x; col < win.x + win.w; ++col) {
            const int c = colourAt(row, col);
            const int s = slot(c, row);
            const float v = (line[col] - win.black[s]) * win.mul[s];
            line[col] = v;
            // Indexed by colour, not by slot, so both greens raise the same maximum. It starts at
            // 0, so negative results stay in the array but never show here.
            m[c] = std::max(m[c], v);
        }
    }
    mergeMaxima(merge, win.chmax, m, 3);
}

} // namespace

namespace RawKernels {

void scaleColorBayer(const QVariantMap& band, QMutex* merge)
{
    const unsigned filters = unsigned(integer(band, "filters"));
    scaleMosaic(window(band), merge, [filters](int row, int col) { return fc(filters, row, col) % 3; });
}

void scaleColorXtrans(const QVariantMap& band, QMutex* merge)
{
    int table[6][6];
    const int* xtrans = pointer<const int>(band, "xtrans");
    std::copy(xtrans, xtrans + 36, &table[0][0]);
    scaleMosaic(window(band), merge, [&table](int row, int col) { return table[row % 6][col % 6]; });
}

void scaleColorOne(const QVariantMap& band, QMutex* merge)
{
    const Window win = window(band);
    float m = 0.f;
    for (int row = win.y + win.start; row < win.y + win.end; ++row) {
        float* line = win.src + size_t(row) * size_t(win.width);
        for (int col = win.x; col < win.x + win.w; ++col) {
            const float v = (line[col] - win.black[0]) * win.mul[0];
            line[col] = v;
            m = std::max(m, v);
        }
    }
    mergeMaxima(merge, win.chmax, &m, 1);
}

// Three channels lie side by side, so column 10 starts 30 floats into the line. Green uses slot 1
// on even and odd rows alike.
void scaleColorThree(const QVariantMap& band, QMutex* merge)
{
    const Window win = window(band);
    float m[3] = {0.f, 0.f, 0.f};
    for (int row = win.y + win.start; row < win.y + win.end; ++row) {
        float* line = win.src + size_t(row) * size_t(win.width);
        for (int col = win.x; col < win.x + win.w; ++col) {
            float* px = line + 3 * size_t(col);
            for (int k = 0; k < 3; ++k) {
                const float v = (px[k] - win.black[k]) * win.mul[k];
                px[k] = v;
                m[k] = std::max(m[k], v);
            }
        }
    }
    mergeMaxima(merge, win.chmax, m, 3);
}

} // namespace RawKernels
