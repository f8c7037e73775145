/*
 * Resamples 32-bit premultiplied pictures, interpolating along an enlarged axis and averaging
 * along a reduced one. smoothScaled prepares the pictures, calcScaleInfo turns the sizes into
 * position and weight tables, and smoothScaleRows walks destination rows over them. The row loops
 * only read the tables, so several row bands can share one record. When both axes go the same way
 * and the processor has SSE4.1, vector loops do the work; otherwise scalar loops do. The record
 * points into the source's pixels, so the source must stay alive and unchanged while the record is
 * in use.
 */
#include "editor/filter/SmoothScale.h"

#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Set only for GNU-compatible compilers on x86-64, because the vector code depends on their target
// attribute and CPU query. Elsewhere the scalar loops handle every case.
#define DMX_SCALE_SSE41 1
#else
#define DMX_SCALE_SSE41 0
#endif

namespace {

template <typename T>
void reverse(T* array, int n)
{
    std::reverse(array, array + n);
}

// Source index of each of n destination entries over a source of length s (16.16 positions).
int* calcPoints(int s, int n)
{
    int* points = new (std::nothrow) int[size_t(std::max(n, 1))];
    if (!points)
        return nullptr;
    const qint64 step = qint64(s) * 0x10000 / n;
    // A reduced axis starts at the left edge of its first window. An enlarged or unchanged axis
    // lines up pixel centres, so it can start below 0: for s = 2 and n = 4 the step is 0x8000 and
    // the positions are -0x4000, 0x4000, 0xC000 and 0x14000, giving indices 0, 0, 0 and 1.
    qint64 position = n < s ? 0 : qint64(s) * 0x8000 / n - 0x8000;
    for (int i = 0; i < n; ++i) {
        points[i] = position >= 0x10000 ? int(position >> 16) : 0;
        position += step;
    }
    return points;
}

// Channels are full ints because they also hold weighted sums: a window of total weight 0x4000
// reaches at most 255 x 2^14, and mixing two of them by 256ths at most 255 x 2^22, still within 31
// bits.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

inline void addWeighted(Pixel& sum, uint p, int w)
{
    sum.r += int((p >> 16) & 0xff) * w;
    sum.g += int((p >> 8) & 0xff) * w;
    sum.b += int(p & 0xff) * w;
    sum.a += int(p >> 24) * w;
}

// Limits each colour to the alpha, so the result is valid premultiplied data even if a source
// pixel had a colour above its alpha. The channels must not be negative, as there is no lower
// limit.
inline uint pack(int r, int g, int b, int a)
{
    a = std::min(a, 255);
    return (uint(a) << 24) | (uint(std::min(r, a)) << 16) | (uint(std::min(g, a)) << 8) | uint(std::min(b, a));
}

// Sum of the window starting at p with the first (partial) weight `first` and whole weight
// `whole`, stepping by `stride` at most `room` times beyond p (the rest of the source).
inline Pixel windowSum(const uint* p, int first, int whole, qptrdiff stride, int room)
{
    Pixel sum;
    addWeighted(sum, *p, first);
    // The weights handed out add up to exactly 0x4000 whatever the rounding of first and whole, so
    // a flat area keeps its level. whole must be above 0 or the loop would not end; the + 1 in
    // calcScaleWeights provides that.
    int j = 0x4000 - first;
    for (; j > whole; j -= whole) {
        // Once the room is used up, the edge pixel is counted again instead of reading past the
        // source, which keeps the weight total intact.
        if (room > 0) {
            p += stride;
            --room;
        }
        addWeighted(sum, *p, whole);
    }
    if (j > 0) {
        if (room > 0)
            p += stride;
        addWeighted(sum, *p, j);
    }
    return sum;
}

// The two weights add up to 256, so the result is 256 times the level scale of the inputs before
// the shift. Callers pass a shift of 0 to keep that precision for a second mix.
inline Pixel mix(const Pixel& a, const Pixel& b, int w, int shift)
{
    return {(a.r * (256 - w) + b.r * w) >> shift, (a.g * (256 - w) + b.g * w) >> shift,
            (a.b * (256 - w) + b.b * w) >> shift, (a.a * (256 - w) + b.a * w) >> shift};
}

inline Pixel shifted(const Pixel& a, int shift)
{
    return {a.r >> shift, a.g >> shift, a.b >> shift, a.a >> shift};
}

Pixel unpack(uint p)
{
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24)};
}

#if DMX_SCALE_SSE41
bool hasSse41()
{
    // The query runs once, and the language makes this initialisation thread-safe, which matters
    // as row bands may arrive here together. Functions carrying the sse4.1 target may be called
    // only after this returns true.
    static const bool available = __builtin_cpu_supports("sse4.1");
    return available;
}

// The four channels of a pixel in 32-bit lanes (b, g, r, a).
__attribute__((target("sse4.1"))) inline __m128i lanes(uint p)
{
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(p)));
}

// windowSum along a row with the four channels side by side: a level (< 256) times a weight
// (<= 0x4000) is one 16-bit multiply, so madd gives it exactly.
__attribute__((target("sse4.1"))) inline __m128i windowLanes(const uint* p, int first, int whole, int room)
{
    __m128i sum = _mm_madd_epi16(lanes(*p), _mm_set1_epi32(first));
    const __m128i weight = _mm_set1_epi32(whole);
    int j = 0x4000 - first;
    for (; j > whole; j -= whole) {
        if (room > 0) {
            ++p;
            --room;
        }
        sum = _mm_add_epi32(sum, _mm_madd_epi16(lanes(*p), weight));
    }
    if (j > 0) {
        if (room > 0)
            ++p;
        sum = _mm_add_epi32(sum, _mm_madd_epi16(lanes(*p), _mm_set1_epi32(j)));
    }
    return sum;
}

// The horizontal window sums of the source row last summed, and the destination row's totals.
struct RowSums {
    __m128i* sums;
    __m128i* totals;
    const uint* summedRow;
    int columns;
    int width;
    const int* xpoints;
    const int* xapoints;
};

// Adds source row q with the given weight to the totals (first: sets them).
__attribute__((target("sse4.1"))) void addRowLanes(RowSums& r, const uint* q, int weight, bool first)
{
    // The cache is keyed by the row's address alone, which suffices because columns and tables
    // stay fixed for the record's lifetime. It also serves the last source row when that is
    // counted repeatedly at the lower edge.
    if (q != r.summedRow) {
        for (int x = 0; x < r.columns; ++x) {
            const int cx = r.xapoints[x] >> 16, firstX = r.xapoints[x] & 0xffff;
            // The shift by 5 lowers a sum from 255 x 2^14 to 255 x 2^9, so that vertical weights
            // totalling 2^14 bring it to no more than 255 x 2^23, just below 2^31.
            r.sums[x] = _mm_srli_epi32(windowLanes(q + r.xpoints[x], firstX, cx, r.width - 1 - r.xpoints[x]), 5);
        }
        r.summedRow = q;
    }
    const __m128i k = _mm_set1_epi32(weight);
    // The first row of a window overwrites the totals, so they need no clearing between
    // destination rows.
    if (first) {
        for (int x = 0; x < r.columns; ++x)
            r.totals[x] = _mm_mullo_epi32(r.sums[x], k);
    } else {
        for (int x = 0; x < r.columns; ++x)
            r.totals[x] = _mm_add_epi32(r.totals[x], _mm_mullo_epi32(r.sums[x], k));
    }
}

// The both-axes-down case a row at a time: each source row's horizontal windows are summed
// once (and kept for the next destination row when it starts on the same source row), then
// weighed into the row's totals. Totals stay below 255 x 2^23, so 32-bit lanes hold what the
// scalar form adds in 64 bits, and the results are the same.
__attribute__((target("sse4.1"))) void smoothScaleDownRowsSse41(const ScaleInfo* info, uint* dest, int dyy, int dx,
                                                               int dy, int columns, int dow, int sow, int firstRow,
                                                               int lastRow, const int* xpoints, const int* xapoints,
                                                               FilterThreadWorker* context)
{
    const int w = info->sourceWidth, h = info->sourceHeight;
    // columns can be zero or negative when the table offset reaches past the table, so the size is
    // raised to 1 before the unsigned conversion.
    std::vector<__m128i> sums(size_t(std::max(columns, 1))), totals(size_t(std::max(columns, 1)));
    RowSums rowSums{sums.data(), totals.data(), nullptr, columns, w, xpoints, xapoints};
    for (int y = std::max(0, firstRow); y < lastRow; ++y) {
        const uint* row = info->ypoints[dyy + y];
        const int yap = info->yapoints[dyy + y];
        // Recovers the source row's index from its address to find how many rows lie below it. The
        // divisor is kept at 1 or more to avoid dividing by zero.
        const int rowRoom = h - 1 - int((row - info->sourceFirstRow) / std::max(sow, 1));
        const int cy = yap >> 16, firstY = yap & 0xffff;
        const uint* p = row;
        addRowLanes(rowSums, p, firstY, true);
        int j = 0x4000 - firstY;
        int left = rowRoom;
        for (; j > cy; j -= cy) {
            if (left > 0) {
                p += sow;
                --left;
            }
            addRowLanes(rowSums, p, cy, false);
        }
        if (j > 0) {
            if (left > 0)
                p += sow;
            addRowLanes(rowSums, p, j, false);
        }
        uint* out = dest + qsizetype(dy + y) * dow + dx;
        for (int x = 0; x < columns; ++x) {
            // Undoes the remaining scale: 9 bits left in the horizontal sums plus 14 bits of
            // vertical weight make 23.
            const __m128i v = _mm_srli_epi32(totals[size_t(x)], 23);
            // Colours at most the alpha (lane 3); every lane is already at most 255.
            const __m128i limited = _mm_min_epu32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
            const __m128i words = _mm_packus_epi32(limited, limited);
            out[x] = uint(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
        if (context) {
            context->stepProgress(1);
            if (context->isCanceled())
                return;
        }
    }
}

// A source row mixed horizontally for every destination column, unshifted (level x 256 at most).
__attribute__((target("sse4.1"))) void mixRowLanes(__m128i* out, const uint* row, int columns, const int* xpoints,
                                                   const int* xapoints)
{
    // Both branches leave the level times 256, one through weights adding up to 256 and the other
    // through the shift by 8, so the vertical mix can treat all columns alike.
    for (int x = 0; x < columns; ++x) {
        const uint* p = row + xpoints[x];
        const int xap = xapoints[x];
        // The column past the last is read only under a weight above 0, as the scalar form does.
        out[x] = xap > 0 ? _mm_add_epi32(_mm_madd_epi16(lanes(p[0]), _mm_set1_epi32(256 - xap)),
                                         _mm_madd_epi16(lanes(p[1]), _mm_set1_epi32(xap)))
                         : _mm_slli_epi32(lanes(p[0]), 8);
    }
}

// One pixel of the up case's vertical mix, colours at most the alpha (lane 3); every lane is
// already at most 255.
__attribute__((target("sse4.1"))) inline __m128i verticalMix(__m128i base, __m128i difference, __m128i weight)
{
    // base is the top level times 65536, and difference may be negative in a lane. Their weighted
    // sum lies between the top and bottom values, so it is never negative and the unsigned shift
    // is correct.
    const __m128i v = _mm_srli_epi32(_mm_add_epi32(base, _mm_mullo_epi32(difference, weight)), 16);
    return _mm_min_epu32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)));
}

__attribute__((target("sse4.1"))) inline uint packedLanes(__m128i v)
{
    const __m128i words = _mm_packus_epi32(v, v);
    return uint(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The both-axes-up case: each source row is mixed across once and kept while destination rows
// fall between the same two source rows, then every pixel is one vertical mix, written as
// top x 256 + (bottom - top) x weight. Mixing a level times 256 vertically and shifting by 16
// gives what the scalar form's one-axis mixes shifted by 8 give, so the results are the same;
// pixels with both weights 0 are copied as it copies them.
__attribute__((target("sse4.1"))) void smoothScaleUpRowsSse41(const ScaleInfo* info, uint* dest, int dyy, int dx,
                                                             int dy, int columns, int dow, int sow, int firstRow,
                                                             int lastRow, const int* xpoints, const int* xapoints,
                                                             FilterThreadWorker* context)
{
    const size_t n = size_t(std::max(columns, 1));
    std::vector<__m128i> first(n), second(n), base(n), difference(n);
    const uint* firstRowMixed = nullptr;
    const uint* secondRowMixed = nullptr;
    const uint* pairTop = nullptr;
    const uint* pairBottom = nullptr;
    bool havePair = false;
    for (int y = std::max(0, firstRow); y < lastRow; ++y) {
        const uint* row = info->ypoints[dyy + y];
        const int yap = info->yapoints[dyy + y];
        uint* out = dest + qsizetype(dy + y) * dow + dx;
        // The row below is read only under a weight above 0.
        const uint* below = yap > 0 ? row + sow : nullptr;
        // below belongs to the key because it is null at weight 0: the same top row needs a new
        // difference once a row below comes into play.
        if (!havePair || row != pairTop || below != pairBottom) {
            // Moving down one source row turns the old lower row into the upper one, so its mix is
            // reused by swapping buffers together with their keys. Enlarging 2 rows to 4 gives
            // rows 0, 0, 0, 1 with weights 0, 64, 192, 0: the second step mixes row 1, the third
            // reuses the pair, and the fourth swaps.
            if (row == secondRowMixed && row != firstRowMixed) {
                std::swap(first, second);
                std::swap(firstRowMixed, secondRowMixed);
            }
            if (row != firstRowMixed) {
                mixRowLanes(first.data(), row, columns, xpoints, xapoints);
                firstRowMixed = row;
            }
            if (below && below != secondRowMixed) {
                mixRowLanes(second.data(), below, columns, xpoints, xapoints);
                secondRowMixed = below;
            }
            for (int x = 0; x < columns; ++x) {
                base[size_t(x)] = _mm_slli_epi32(first[size_t(x)], 8);
                difference[size_t(x)] = below ? _mm_sub_epi32(second[size_t(x)], first[size_t(x)]) : _mm_setzero_si128();
            }
            pairTop = row;
            pairBottom = below;
            havePair = true;
        }
        const __m128i weight = _mm_set1_epi32(yap);
        int x = 0;
        // A row with vertical weight 0 skips the blocks of four, because there each pixel must
        // choose between copying and mixing in the loop after them.
        if (yap > 0) {
            // Four pixels a store, on 16-byte boundaries.
            for (; x < columns && (reinterpret_cast<quintptr>(out + x) & 15) != 0; ++x)
                out[x] = packedLanes(verticalMix(base[size_t(x)], difference[size_t(x)], weight));
            for (; x + 4 <= columns; x += 4) {
                const __m128i low = _mm_packus_epi32(verticalMix(base[size_t(x)], difference[size_t(x)], weight),
                                                     verticalMix(base[size_t(x) + 1], difference[size_t(x) + 1], weight));
                const __m128i high =
                    _mm_packus_epi32(verticalMix(base[size_t(x) + 2], difference[size_t(x) + 2], weight),
                                     verticalMix(base[size_t(x) + 3], difference[size_t(x) + 3], weight));
                // The aligned store requires the 16-byte boundary reached by the loop above, which
                // takes at most three pixels. Packing narrows 32-bit lanes to bytes in order, and
                // no lane exceeds 255, so nothing saturates.
                _mm_store_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
            }
        }
        // Finishes the up to three pixels left over, or handles the entire row when the vertical
        // weight is 0.
        for (; x < columns; ++x) {
            if (yap == 0 && xapoints[x] == 0)
                out[x] = row[xpoints[x]];
            else
                out[x] = packedLanes(verticalMix(base[size_t(x)], difference[size_t(x)], weight));
        }
        if (context) {
            context->stepProgress(1);
            if (context->isCanceled())
                return;
        }
    }
}
#endif

} // namespace

// The sign of d only selects mirroring; its magnitude is the number of entries. An enlarged axis
// gets plain weights from 0 to 255, while a reduced axis packs the whole-pixel weight into the
// high 16 bits and the first pixel's partial weight into the low 16.
int* calcScaleWeights(int s, int d, bool up)
{
    const int n = std::abs(d);
    int* weights = new (std::nothrow) int[size_t(std::max(n, 1))];
    if (!weights || n == 0 || s < 1)
        return weights;
    if (up) {
        const qint64 step = qint64(s) * 0x10000 / n;
        qint64 position = qint64(s) * 0x8000 / n - 0x8000;
        for (int i = 0; i < n; ++i) {
            // This is the share of the next source pixel. It is 0 before the first pixel centre
            // and on the last source pixel, so the row loops never touch a neighbour outside the
            // source. For s = 2 and n = 4 the weights are 0, 64, 192 and 0.
            weights[i] = position >= 0 && (position >> 16) < s - 1 ? int((position >> 8) & 0xff) : 0;
            position += step;
        }
    } else {
        // Reducing 5 pixels to 2 gives cp = 6554. The first window starts on a boundary and weighs
        // pixels 0, 1 and 2 by 6554, 6554 and 3276; the second starts halfway into pixel 2 and
        // weighs pixels 2, 3 and 4 by 3277, 6554 and 6553. Both total 16384.
        const int cp = int(qint64(n) * 0x4000 / s + 1);
        const uint step = uint((qint64(s) * 0x10000 / n) & 0xffff);
        uint position = 0;
        for (int i = 0; i < n; ++i) {
            weights[i] = (((256 - int(position >> 8)) * cp) >> 8) | (cp << 16);
            position = (position + step) & 0xffff;
        }
    }
    // The positions are reversed by the same rule in calcScaleInfo, so each weight stays beside
    // its source index.
    if (d < 0)
        reverse(weights, n);
    return weights;
}

ScaleInfo* calcScaleInfo(const QImage& source, int sw, int sh, int dw, int dh, bool weights)
{
    const int w = source.width(), h = source.height();
    if (source.isNull() || source.depth() != 32 || sw < 1 || sh < 1 || dw == 0 || dh == 0)
        return nullptr;
    // The tables span the whole source, not just the destination asked for: a source 200 wide
    // treated as 100 wide and scaled to 50 gets 100 columns. An extent that truncates to 0 or
    // exceeds an int is refused.
    const qint64 scw = qint64(dw) * w / sw;
    const qint64 sch = qint64(dh) * h / sh;
    if (scw == 0 || sch == 0 || std::abs(scw) > 0x7fffffff || std::abs(sch) > 0x7fffffff)
        return nullptr;
    auto* info = new (std::nothrow) ScaleInfo;
    if (!info)
        return nullptr;
    const int nx = int(std::abs(scw)), ny = int(std::abs(sch));
    // An unchanged axis counts as enlarged. Its step is exactly one pixel and its weights are all
    // 0, so its pixels are taken over without blending.
    info->xup_yup = (std::abs(dw) >= sw ? 1 : 0) + (std::abs(dh) >= sh ? 2 : 0);
    info->columns = nx;
    info->rows = ny;
    info->sourceWidth = w;
    info->sourceHeight = h;
    info->sourceFirstRow = reinterpret_cast<const uint*>(source.constBits());
    info->xpoints = calcPoints(w, nx);
    int* rowPoints = calcPoints(h, ny);
    info->ypoints = new (std::nothrow) const uint*[size_t(ny)];
    // The record's pointers start as null, so freeScaleInfo can release a partly built one.
    // rowPoints is not part of the record and needs its own release on both paths.
    if (!info->xpoints || !rowPoints || !info->ypoints) {
        delete[] rowPoints;
        return freeScaleInfo(info);
    }
    // Row addresses are counted in pixels and follow bytesPerLine, which may include padding
    // beyond the width.
    const qsizetype rowLength = source.bytesPerLine() / 4;
    for (int i = 0; i < ny; ++i)
        info->ypoints[i] = info->sourceFirstRow + rowPoints[i] * rowLength;
    delete[] rowPoints;
    if (scw < 0)
        reverse(info->xpoints, nx);
    if (sch < 0)
        reverse(info->ypoints, ny);
    if (weights) {
        info->xapoints = calcScaleWeights(w, int(scw), info->xup_yup & 1);
        info->yapoints = calcScaleWeights(h, int(sch), info->xup_yup & 2);
        if (!info->xapoints || !info->yapoints)
            return freeScaleInfo(info);
    }
    return info;
}

// Accepts null and returns null, which lets calcScaleInfo clean up and report failure in one
// statement.
ScaleInfo* freeScaleInfo(ScaleInfo* info)
{
    if (info) {
        delete[] info->xpoints;
        delete[] info->ypoints;
        delete[] info->xapoints;
        delete[] info->yapoints;
        delete info;
    }
    return nullptr;
}

void smoothScaleRows(const ScaleInfo* info, uint* dest, int dxx, int dyy, int dx, int dy, int dw, int, int dow,
                     int sow, int firstRow, int endRow, FilterThreadWorker* context)
{
    // A record made without weights is turned away here, as every loop below needs both weight
    // tables.
    if (!info || !dest || !info->xapoints || !info->yapoints || dxx < 0 || dyy < 0 || dx < 0 || dy < 0)
        return;
    // Clips the request to what the tables hold beyond the offsets; an empty or negative range
    // simply runs no loop.
    const int columns = std::min(dw, info->columns - dxx);
    const int lastRow = std::min(endRow, info->rows - dyy);
    const int* xpoints = info->xpoints + dxx;
    const int* xapoints = info->xapoints + dxx;
    const int w = info->sourceWidth, h = info->sourceHeight;
#if DMX_SCALE_SSE41
    if (info->xup_yup == 0 && hasSse41()) {
        smoothScaleDownRowsSse41(info, dest, dyy, dx, dy, columns, dow, sow, firstRow, lastRow, xpoints, xapoints,
                                 context);
        return;
    }
    if (info->xup_yup == 3 && hasSse41()) {
        smoothScaleUpRowsSse41(info, dest, dyy, dx, dy, columns, dow, sow, firstRow, lastRow, xpoints, xapoints,
                               context);
        return;
    }
#endif
    for (int y = std::max(0, firstRow); y < lastRow; ++y) {
        const uint* row = info->ypoints[dyy + y];
        const int yap = info->yapoints[dyy + y];
        // Rows the vertical window may still step down before leaving the source.
        const int rowRoom = h - 1 - int((row - info->sourceFirstRow) / std::max(sow, 1));
        uint* out = dest + qsizetype(dy + y) * dow + dx;
        switch (info->xup_yup) {
        case 3:
            for (int x = 0; x < columns; ++x) {
                const uint* p = row + xpoints[x];
                const int xap = xapoints[x];
                // The four neighbours are read only when both weights are above 0, which means
                // that a further column and row exist. The horizontal mixes stay unshifted, so
                // both factors of 256 are removed at once by the shift of 16.
                if (xap > 0 && yap > 0) {
                    const Pixel top = mix(unpack(p[0]), unpack(p[1]), xap, 0);
                    const Pixel bottom = mix(unpack(p[sow]), unpack(p[sow + 1]), xap, 0);
                    const Pixel v = mix(top, bottom, yap, 16);
                    out[x] = pack(v.r, v.g, v.b, v.a);
                } else if (xap > 0 || yap > 0) {
                    const Pixel v = xap > 0 ? mix(unpack(p[0]), unpack(p[1]), xap, 8)
                                            : mix(unpack(p[0]), unpack(p[sow]), yap, 8);
                    out[x] = pack(v.r, v.g, v.b, v.a);
                } else {
                    out[x] = p[0];
                }
            }
            break;
        case 1: {
            const int cy = yap >> 16, firstY = yap & 0xffff;
            for (int x = 0; x < columns; ++x) {
                const uint* p = row + xpoints[x];
                const int xap = xapoints[x];
                Pixel v = windowSum(p, firstY, cy, sow, rowRoom);
                // The window sum carries 14 bits and the mix adds 8. Shifting by 12 here and 10
                // below removes all 22; without a mix, 4 and 10 remove the 14.
                if (xap > 0)
                    v = mix(v, windowSum(p + 1, firstY, cy, sow, rowRoom), xap, 12);
                else
                    v = shifted(v, 4);
                v = shifted(v, 10);
                out[x] = pack(v.r, v.g, v.b, v.a);
            }
            break;
        }
        case 2:
            for (int x = 0; x < columns; ++x) {
                const uint* p = row + xpoints[x];
                const int cx = xapoints[x] >> 16, firstX = xapoints[x] & 0xffff;
                const int room = w - 1 - xpoints[x];
                Pixel v = windowSum(p, firstX, cx, 1, room);
                // The row below has the same room to its right, since room depends on the column
                // alone. The shifts match those of the case above with the axes exchanged.
                if (yap > 0)
                    v = mix(v, windowSum(p + sow, firstX, cx, 1, room), yap, 12);
                else
                    v = shifted(v, 4);
                v = shifted(v, 10);
                out[x] = pack(v.r, v.g, v.b, v.a);
            }
            break;
        default: {
            const int cy = yap >> 16, firstY = yap & 0xffff;
            for (int x = 0; x < columns; ++x) {
                const int cx = xapoints[x] >> 16, firstX = xapoints[x] & 0xffff;
                const int room = w - 1 - xpoints[x];
                const uint* p = row + xpoints[x];
                qint64 r = 0, g = 0, b = 0, a = 0;
                // Each row's window loses 5 bits before weighting, just as in addRowLanes; the two
                // must stay in step for both paths to give equal pixels.
                auto addRow = [&](const uint* q, int weight) {
                    const Pixel s = shifted(windowSum(q, firstX, cx, 1, room), 5);
                    r += qint64(s.r) * weight;
                    g += qint64(s.g) * weight;
                    b += qint64(s.b) * weight;
                    a += qint64(s.a) * weight;
                };
                addRow(p, firstY);
                int j = 0x4000 - firstY;
                int left = rowRoom;
                for (; j > cy; j -= cy) {
                    if (left > 0) {
                        p += sow;
                        --left;
                    }
                    addRow(p, cy);
                }
                if (j > 0) {
                    if (left > 0)
                        p += sow;
                    addRow(p, j);
                }
                out[x] = pack(int(r >> 23), int(g >> 23), int(b >> 23), int(a >> 23));
            }
            break;
        }
        }
        // A cancel leaves the remaining rows of the range unwritten, so the caller must check for
        // it before using the picture.
        if (context) {
            context->stepProgress(1);
            if (context->isCanceled())
                return;
        }
    }
}

QImage smoothScaled(const QImage& image, const QSize& size)
{
    const QImage::Format format = image.format();
    if (image.isNull() || image.size() == size || size.isEmpty() ||
        (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 &&
         format != QImage::Format_RGB32))
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Averaging premultiplied values keeps the colour of transparent pixels from bleeding into
    // their neighbours. The local image also keeps alive the pixels that the tables point into.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = newWorkImage(size, QImage::Format_ARGB32_Premultiplied);
    ScaleInfo* info = out.isNull() ? nullptr
                                   : calcScaleInfo(source, source.width(), source.height(), size.width(), size.height(), true);
    if (!info)
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The writable pointer is taken once before the bands start, because bits() may detach the
    // image. Each band then writes just its own rows.
    auto* dest = reinterpret_cast<uint*>(out.bits());
    const int dow = int(out.bytesPerLine() / 4), sow = int(source.bytesPerLine() / 4);
    ThreadUtil::runBands(size.height(), [&](int first, int end) {
        smoothScaleRows(info, dest, 0, 0, 0, 0, size.width(), size.height(), dow, sow, first, end, nullptr);
    });
    // Releasing the record here relies on runBands returning only after its bands have finished.
    freeScaleInfo(info);
    return out;
}
