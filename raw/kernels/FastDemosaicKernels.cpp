#include "raw/kernels/FastDemosaicKernels.h"

#include "imageworker/ThreadUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace RawKernelArgs;

constexpr int kTile = 224;
constexpr int kTileStep = 220;
// One tile plus 64 bytes of gap.
constexpr int kPlaneFloats = kTile * kTile + 16;
constexpr size_t kTileBlockBytes = size_t(3) * kPlaneFloats * sizeof(float) + 63;

struct Planes {
    const float* src;
    float* red;
    float* green;
    float* blue;
    int width, height;
    unsigned filters;
};

Planes planes(const QVariantMap& p)
{
    return {pointer<const float>(p, "src"), pointer<float>(p, "red"), pointer<float>(p, "green"),
            pointer<float>(p, "blue"), integer(p, "width"), integer(p, "height"),
            unsigned(integer(p, "filters"))};
}

// The raw sample at (r, c) into its own colour's plane, the 3 x 3 (clipped) averages of the
// other two colours into theirs.
void averagePixel(const Planes& pl, int r, int c)
{
    float sum[3] = {0.f, 0.f, 0.f};
    int n[3] = {0, 0, 0};
    const int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, pl.height - 1);
    const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, pl.width - 1);
    for (int rr = r0; rr <= r1; ++rr) {
        for (int cc = c0; cc <= c1; ++cc) {
            const int k = fc(pl.filters, rr, cc) % 3;
            sum[k] += pl.src[size_t(rr) * size_t(pl.width) + size_t(cc)];
            ++n[k];
        }
    }
    const size_t at = size_t(r) * size_t(pl.width) + size_t(c);
    const int own = fc(pl.filters, r, c) % 3;
    float* out[3] = {pl.red, pl.green, pl.blue};
    for (int k = 0; k < 3; ++k)
        out[k][at] = k == own ? pl.src[at] : (n[k] ? sum[k] / float(n[k]) : 0.f);
}

inline float weight(float a, float b, float c)
{
    const float d = 4.f + a + b + c;
    return 16.f / (d * d);
}

// The gradient-weighted green of every sample of row r0, columns [left, left + n), into g.
__attribute__((target_clones("avx2", "default")))
void interpolateGreenRow(const float* __restrict r0, int W, int left, int n, float* __restrict g)
{
    const float* rU1 = r0 - W;
    const float* rU2 = rU1 - W;
    const float* rU3 = rU2 - W;
    const float* rD1 = r0 + W;
    const float* rD2 = rD1 + W;
    const float* rD3 = rD2 + W;
    for (int cc = 0; cc < n; ++cc) {
        const int j = left + cc;
        const float v = r0[j];
        const float wu = weight(std::fabs(v - rU2[j]), std::fabs(rD1[j] - rU1[j]), std::fabs(rU1[j] - rU3[j]));
        const float wd = weight(std::fabs(v - rD2[j]), std::fabs(rU1[j] - rD1[j]), std::fabs(rD1[j] - rD3[j]));
        const float wl = weight(std::fabs(v - r0[j - 2]), std::fabs(r0[j + 1] - r0[j - 1]), std::fabs(r0[j - 1] - r0[j - 3]));
        const float wr = weight(std::fabs(v - r0[j + 2]), std::fabs(r0[j - 1] - r0[j + 1]), std::fabs(r0[j + 1] - r0[j + 3]));
        g[cc] = (wu * rU1[j] + wd * rD1[j] + wl * r0[j - 1] + wr * r0[j + 1]) / (wu + wd + wl + wr);
    }
}

// One tile row (g, its neighbours kTile apart) of the red-or-blue step at every column
// cc in [1, n - 1): the raw diagonal sum from the rows above and below (up, down, from the
// tile's left column), held at clipPt.
__attribute__((target_clones("avx2", "default")))
void diagonalRow(const float* __restrict g, const float* __restrict up, const float* __restrict down, int n,
                 float clipPt, float* __restrict out)
{
    const float* gu = g - kTile;
    const float* gd = g + kTile;
    for (int cc = 1; cc < n - 1; ++cc) {
        const float gs = gu[cc - 1] + gu[cc + 1] + gd[cc + 1] + gd[cc - 1];
        const float rs = up[cc - 1] + up[cc + 1] + down[cc + 1] + down[cc - 1];
        out[cc] = g[cc] - 0.25f * (gs - std::min(clipPt, rs));
    }
}

// One tile row of the green-site step for the tile x at every column cc in [1, n - 1).
__attribute__((target_clones("avx2", "default")))
void greenSiteRow(const float* __restrict g, const float* __restrict x, int n, float* __restrict out)
{
    for (int cc = 1; cc < n - 1; ++cc) {
        out[cc] = g[cc] - 0.25f * ((g[cc + kTile] - x[cc + kTile]) + (g[cc - kTile] - x[cc - kTile])
                                   + (g[cc - 1] - x[cc - 1]) + (g[cc + 1] - x[cc + 1]));
    }
}

} // namespace

namespace RawKernels {

int fastDemosaicTileRows(int height, int bord, int* index, int capacity)
{
    int count = 0;
    for (int top = bord - 2; top < height - bord + 2; top += kTileStep) {
        if (count < capacity && index)
            index[count] = top;
        ++count;
    }
    return count;
}

void fastDemosaicPreprocess(const QVariantMap& band, QMutex*)
{
    const Planes pl = planes(band);
    const int bord = integer(band, "bord");
    const int end = integer(band, "endN");
    for (int r = integer(band, "startN"); r < end; ++r) {
        for (int c = 0; c < bord && c < pl.width; ++c)
            averagePixel(pl, r, c);
        for (int c = std::max(pl.width - bord, 0); c < pl.width; ++c)
            averagePixel(pl, r, c);
    }
}

void fillDemosaicBorderRows(const QVariantMap& parameters)
{
    const Planes pl = planes(parameters);
    const int bord = integer(parameters, "bord");
    // Every sample is worked out on its own, so the columns are shared out over the threads.
    ThreadUtil::runBands(pl.width, [&pl, bord](int first, int last) {
        for (int r = 0; r < pl.height; ++r) {
            if (r >= bord && r < pl.height - bord)
                continue;
            for (int c = first; c < last; ++c)
                averagePixel(pl, r, c);
        }
    });
}

void fastDemosaic(const QVariantMap& band, QMutex*)
{
    const Planes pl = planes(band);
    const int bord = integer(band, "bord");
    const int count = integer(band, "count");
    const float clipPt = real(band, "clip_pt");
    const int* index = pointer<const int>(band, "index");
    const int W = pl.width;
    const float* R = pl.src;

    void* block = std::calloc(1, kTileBlockBytes);
    if (!block)
        return;
    auto* G = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(block) + 63) & ~uintptr_t(63));
    float* Rt = G + kPlaneFloats;
    float* Bt = Rt + kPlaneFloats;

    const int limitRow = pl.height - bord + 2;
    const int limitCol = W - bord + 2;
    const int end = integer(band, "endN");
    for (int t = integer(band, "startN"); t < end; ++t) {
        if (t >= count)
            break;
        const int top = index[t];
        const int bottom = std::min(top + kTile, limitRow);
        const int rows = bottom - top;
        for (int left = bord - 2; left < limitCol; left += kTileStep) {
            const int right = std::min(left + kTile, limitCol);

            // Green at red and blue sites from the four nearest greens, each weighted by how
            // smooth the image runs towards it; worked out for the whole tile row at once (so it
            // runs in vector registers), then the green sites take their raw samples back.
            for (int i = top; i < bottom; ++i) {
                const float* r0 = R + size_t(i) * size_t(W);
                const int rr = i - top;
                const int n = right - left;
                float* gRow = G + rr * kTile;
                interpolateGreenRow(r0, W, left, n, gRow);
                std::memcpy(Rt + rr * kTile, r0 + left, size_t(n) * sizeof(float));
                std::memcpy(Bt + rr * kTile, r0 + left, size_t(n) * sizeof(float));
                for (int p = 0; p < 2; ++p) {
                    if (fc(pl.filters, i, left + p) != 1)
                        continue;
                    for (int cc = p; cc < n; cc += 2)
                        gRow[cc] = r0[left + cc];
                }
            }

            // Blue at red sites and red at blue sites from the diagonal colour differences.
            // Each row is worked out whole into a scratch row (in vector registers), and the
            // sites of its parity are taken from it.
            float scratch[kTile];
            for (int rr = 1; rr < rows - 1; ++rr) {
                const int i = top + rr;
                const int b = fc(pl.filters, i, 0) & 1;
                float* X = fc(pl.filters, i, left + b + 1) == 0 ? Bt : Rt;
                diagonalRow(G + rr * kTile, R + size_t(i - 1) * size_t(W) + left, R + size_t(i + 1) * size_t(W) + left,
                            right - left, clipPt, scratch);
                for (int cc = b + 1; left + cc < right - 1; cc += 2)
                    X[rr * kTile + cc] = scratch[cc];
            }

            // Red and blue at green sites from the differences of the four neighbours. A row
            // reads only sites of the other parity, which this step does not write.
            for (int rr = 2; rr < rows - 2; ++rr) {
                const int b = fc(pl.filters, top + rr, 0) & 1;
                for (float* X : {Rt, Bt}) {
                    greenSiteRow(G + rr * kTile, X + rr * kTile, right - left, scratch);
                    for (int cc = 2 + b; left + cc < right - 2; cc += 2)
                        X[rr * kTile + cc] = scratch[cc];
                }
            }

            for (int i = top + 2; i < bottom - 2; ++i) {
                const int rr = i - top;
                const size_t at = size_t(i) * size_t(W) + size_t(left + 2);
                const int n = (right - 2) - (left + 2);
                if (n <= 0)
                    continue;
                std::memcpy(pl.red + at, Rt + rr * kTile + 2, size_t(n) * sizeof(float));
                std::memcpy(pl.green + at, G + rr * kTile + 2, size_t(n) * sizeof(float));
                std::memcpy(pl.blue + at, Bt + rr * kTile + 2, size_t(n) * sizeof(float));
            }
        }
    }
    std::free(block);
}

void noDemosaic(const QVariantMap& band, QMutex*)
{
    const Planes pl = planes(band);
    const bool bw = flag(band, "bw");
    const bool xt = flag(band, "isfujixtrans");
    int table[6][6] = {};
    if (xt && !bw) {
        const int* xtrans = pointer<const int>(band, "xtrans");
        std::copy(xtrans, xtrans + 36, &table[0][0]);
    }
    const int end = integer(band, "endN");
    for (int r = integer(band, "startN"); r < end; ++r) {
        for (int c = 0; c < pl.width; ++c) {
            const size_t at = size_t(r) * size_t(pl.width) + size_t(c);
            const float v = pl.src[at];
            if (bw) {
                pl.red[at] = pl.green[at] = pl.blue[at] = v;
                continue;
            }
            const int colour = xt ? table[r % 6][c % 6] : fc(pl.filters, r, c);
            pl.red[at] = colour == 0 ? v : 0.f;
            pl.green[at] = colour == 1 ? v : 0.f;
            pl.blue[at] = colour == 2 ? v : 0.f;
        }
    }
}

} // namespace RawKernels
