#include "editor/kernels/DespeckleKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_DESPECKLE_AVX2 1
#endif

namespace {

void luminanceRow(const quint32* line, int count, uchar* out);

// The luminance of the rows the band's windows reach. As a ring as tall as the largest window,
// each row taken just before the first window that reaches it, a row's pixels are still in the
// cache when its windows pick them; whole, every row is taken at once and indexed like the
// source, which the sliding histogram reads fastest.
class LuminanceRing {
public:
    // For the windows of rows first..last.
    LuminanceRing(const quint32* src, int width, int height, int radius, int first, int last, bool whole)
        : m_src(src), m_width(width), m_height(height), m_next(std::max(0, first - radius)), m_top(m_next)
    {
        const int bottom = std::min(height - 1, last + radius);
        m_rows = whole ? bottom - m_top + 1 : 2 * radius + 1;
        m_lum.resize(size_t(m_rows) * size_t(width));
        // Each row's place, looked up rather than divided for on every window step.
        for (int y = m_top; y <= bottom; ++y)
            m_rowOf.push_back(m_lum.data() + size_t((y - m_top) % m_rows) * size_t(width));
        if (whole) {
            reach(bottom);
            m_flat = m_lum.data() - qsizetype(m_top) * width;
        }
    }

    // The whole rows indexed like the source, or none for a ring.
    const uchar* flat() const { return m_flat; }

    // Takes the rows up to last (clipped to the picture) that are not taken yet.
    void reach(int last)
    {
        for (last = std::min(last, m_height - 1); m_next <= last; ++m_next)
            luminanceRow(m_src + qsizetype(m_next) * m_width, m_width, m_rowOf[size_t(m_next - m_top)]);
    }

    const uchar* row(int y) const { return m_rowOf[size_t(y - m_top)]; }

private:
    const quint32* m_src;
    int m_width;
    int m_height;
    int m_rows;
    int m_next;
    int m_top;
    const uchar* m_flat = nullptr;
    std::vector<uchar> m_lum;
    std::vector<uchar*> m_rowOf;
};

// The rings are sized for a full window of the largest radius; 30 is the most the filter page
// offers.
constexpr int kLargestRadius = 30;
// The largest radius the window road takes: its block holds a whole window in registers.
constexpr int kWindowRadius = 2;

// The sliding window's luminance histogram; each bucket keeps the references of its pixels in
// arrival order, and leaving drops the oldest one, whichever pixel left. A bucket never holds
// more than a full window, so a ring of that size keeps the same references as a larger one
// and stays in the cache.
class WindowHistogram {
public:
    WindowHistogram(const quint32* src, const LuminanceRing& lum, int width, int black, int white, int radius)
        : m_src(src), m_lum(lum), m_flat(lum.flat()), m_width(width), m_counts(black, white),
          m_ring((2 * radius + 1) * (2 * radius + 1)), m_refs(size_t(256) * size_t(m_ring), 0)
    {
    }

    int xmin = 0, ymin = 0, xmax = -1, ymax = -1;

    void reset()
    {
        m_counts.clearCounts();
        std::fill(std::begin(m_count), std::end(m_count), 0);
        std::fill(std::begin(m_coarse), std::end(m_coarse), 0);
        // Ring starts stay where they are.
        std::fill(std::begin(m_held), std::end(m_held), 0);
    }

    // Walks the rectangle row by row, left to right; an empty range does nothing.
    template <bool Add>
    void rect(int x0, int x1, int y0, int y1)
    {
        if (x0 > x1)
            return;
        if (m_flat) {
            for (int y = y0; y <= y1; ++y) {
                const qsizetype base = qsizetype(y) * m_width;
                for (int x = x0; x <= x1; ++x) {
                    if (Add)
                        add(base + x, m_flat[base + x]);
                    else
                        remove(m_flat[base + x]);
                }
            }
            return;
        }
        for (int y = y0; y <= y1; ++y) {
            const qsizetype base = qsizetype(y) * m_width;
            const uchar* lum = m_lum.row(y);
            for (int x = x0; x <= x1; ++x) {
                if (Add)
                    add(base + x, lum[x]);
                else
                    remove(lum[x]);
            }
        }
    }

    int belowCount() const { return m_counts.belowBlack; }
    int aboveCount() const { return m_counts.aboveWhite; }

    // The pixel of the median level, or the source pixel when no pixel lies between the levels.
    template <class Rng>
    quint32 median(qsizetype self, Rng& rng) const
    {
        if (m_counts.between == 0)
            return m_src[self];
        const int half = (m_counts.between + 1) / 2;
        int seen = 0, k = 0;
        for (int c = 0; c < 16; ++c) {
            if (seen + m_coarse[c] >= half) {
                k = c * 16;
                break;
            }
            seen += m_coarse[c];
        }
        for (;; ++k) {
            seen += m_count[k];
            if (seen >= half)
                break;
        }
        // A level held by one pixel needs no draw.
        const int held = m_held[k];
        int pick = m_start[k] + (held > 1 ? int(rng() % quint32(held)) : 0);
        if (pick >= m_ring)
            pick -= m_ring;
        return m_src[m_refs[size_t(k) * size_t(m_ring) + size_t(pick)]];
    }

private:
    void add(qsizetype index, int lum)
    {
        if (lum <= m_counts.black) {
            ++m_counts.belowBlack;
            if (lum >= m_counts.white)
                ++m_counts.aboveWhite;
        } else if (lum < m_counts.white) {
            ++m_count[lum];
            ++m_coarse[lum >> 4];
            int slot = m_start[lum] + m_held[lum];
            if (slot >= m_ring)
                slot -= m_ring;
            m_refs[size_t(lum) * size_t(m_ring) + size_t(slot)] = quint32(index);
            ++m_held[lum];
            ++m_counts.between;
        } else {
            ++m_counts.aboveWhite;
        }
    }

    void remove(int lum)
    {
        if (lum <= m_counts.black) {
            --m_counts.belowBlack;
            if (lum >= m_counts.white)
                --m_counts.aboveWhite;
        } else if (lum < m_counts.white) {
            --m_count[lum];
            --m_coarse[lum >> 4];
            m_start[lum] = m_start[lum] + 1 == m_ring ? 0 : m_start[lum] + 1;
            --m_held[lum];
            --m_counts.between;
        } else {
            --m_counts.aboveWhite;
        }
    }

    const quint32* m_src;
    const LuminanceRing& m_lum;
    const uchar* m_flat;
    int m_width;
    DespeckleHistogram m_counts;
    int m_count[256] = {};
    int m_coarse[16] = {};
    int m_ring;
    int m_held[256] = {};
    int m_start[256] = {};
    std::vector<quint32> m_refs;
};

// The band's own generator: every band draws from its own sequence.
struct Xorshift {
    quint32 state = 2463534242u;
    quint32 operator()()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// The rounded-up inverses 2^64 / d of the held counts a window of radius 2 can have.
constexpr std::array<quint64, 26> kInverses = [] {
    std::array<quint64, 26> t{};
    for (int d = 1; d < 26; ++d)
        t[size_t(d)] = ~quint64(0) / quint64(d) + 1;
    return t;
}();

// Once every column of the window has come in whole, left to right and each top to bottom, a
// level's ring holds exactly the window's pixels of that level in that order: the oldest ones
// have all left. From then on the pick can be read off the window itself. Rows ymin..ymax, the
// window of column x clipped at the right edge; black < white.
struct WindowRow {
    const quint32* src;
    // The luminance rows ymin..ymax.
    std::array<const uchar*, 2 * kWindowRadius + 1> lum;
    int width;
    int y, ymin, ymax, radius;
    int black, white;
    int height;

    // The i-th pixel of the window's pixels of the level, columns left to right, each top to bottom.
    qsizetype nthOfLevel(int x, int level, int i) const
    {
        const int xmax = std::min(width - 1, x + radius);
        for (int c = x - radius; c <= xmax; ++c)
            for (int row = ymin; row <= ymax; ++row) {
                if (lum[size_t(row - ymin)][c] == level && i-- == 0)
                    return qsizetype(row) * width + c;
            }
        return qsizetype(y) * width + x;
    }

    // value % held without a division (a window holds at most 25 pixels here): the product
    // with the rounded-up inverse is exact for every 32-bit value.
    static quint32 below(quint32 value, int held)
    {
        return quint32((unsigned __int128)(kInverses[size_t(held)] * value) * quint64(held) >> 64);
    }

    template <class Rng>
    quint32 pick(int x, int level, int held, Rng& rng) const
    {
        const int i = held > 1 ? int(rng() % quint32(held)) : 0;
        return src[nthOfLevel(x, level, i)];
    }

    template <class Rng>
    quint32 pixel(int x, Rng& rng) const
    {
        int levels[(2 * kWindowRadius + 1) * (2 * kWindowRadius + 1)];
        int m = 0;
        const int xmax = std::min(width - 1, x + radius);
        for (int row = ymin; row <= ymax; ++row)
            for (int c = x - radius; c <= xmax; ++c) {
                const int v = lum[size_t(row - ymin)][c];
                if (v > black && v < white)
                    levels[m++] = v;
            }
        if (m == 0)
            return src[qsizetype(y) * width + x];
        const int h = (m + 1) / 2;
        std::nth_element(levels, levels + h - 1, levels + m);
        const int level = levels[h - 1];
        return pick(x, level, int(std::count(levels, levels + m, level)), rng);
    }
};

#if defined(DMX_DESPECKLE_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")
            && __builtin_cpu_supports("bmi");
    return has;
}

enum CountOf { Above, Below, Equal };

// How many of the n biased byte vectors lie above, below or at t, lane by lane; four sums keep
// the chains short.
template <int N, CountOf Of>
__attribute__((target("avx2"))) inline __m256i countAvx2(const __m256i* v, __m256i t)
{
    __m256i sum[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                      _mm256_setzero_si256()};
#pragma GCC unroll 32
    for (int s = 0; s < N; ++s) {
        const __m256i mask = Of == Above ? _mm256_cmpgt_epi8(v[s], t)
                : Of == Below            ? _mm256_cmpgt_epi8(t, v[s])
                                         : _mm256_cmpeq_epi8(v[s], t);
        sum[s % 4] = _mm256_sub_epi8(sum[s % 4], mask);
    }
    return _mm256_add_epi8(_mm256_add_epi8(sum[0], sum[1]), _mm256_add_epi8(sum[2], sum[3]));
}

// Selection networks for the middle value of a whole window of radius 1 (9) and 2 (25):
// Batcher's odd-even merge sort with every exchange left out that cannot reach the middle
// wire, and one side only where only one side reaches it. {a, b, 0} puts the smaller at a
// and the larger at b, {a, b, 1} only the smaller at a, {a, b, 2} only the larger at b.
struct Exchange {
    uchar a, b, side;
};
constexpr Exchange kMiddleOf9[] = {
    {0, 1, 0}, {2, 3, 0}, {4, 5, 0}, {6, 7, 0}, {0, 2, 0}, {1, 3, 0}, {4, 6, 0}, {5, 7, 0}, {1, 2, 0},
    {5, 6, 0}, {0, 4, 0}, {1, 5, 0}, {2, 6, 0}, {3, 7, 1}, {2, 4, 0}, {3, 5, 0}, {1, 2, 2}, {3, 4, 0},
    {5, 6, 1}, {0, 8, 2}, {4, 8, 1}, {2, 4, 2}, {3, 5, 1}, {3, 4, 2}};
constexpr Exchange kMiddleOf25[] = {
    {0, 1, 0}, {2, 3, 0}, {4, 5, 0}, {6, 7, 0}, {8, 9, 0}, {10, 11, 0}, {12, 13, 0}, {14, 15, 0}, {16, 17, 0},
    {18, 19, 0}, {20, 21, 0}, {22, 23, 0}, {0, 2, 0}, {1, 3, 0}, {4, 6, 0}, {5, 7, 0}, {8, 10, 0}, {9, 11, 0},
    {12, 14, 0}, {13, 15, 0}, {16, 18, 0}, {17, 19, 0}, {20, 22, 0}, {21, 23, 0}, {1, 2, 0}, {5, 6, 0},
    {9, 10, 0}, {13, 14, 0}, {17, 18, 0}, {21, 22, 0}, {0, 4, 0}, {1, 5, 0}, {2, 6, 0}, {3, 7, 0}, {8, 12, 0},
    {9, 13, 0}, {10, 14, 0}, {11, 15, 0}, {16, 20, 0}, {17, 21, 0}, {18, 22, 0}, {19, 23, 0}, {2, 4, 0},
    {3, 5, 0}, {10, 12, 0}, {11, 13, 0}, {18, 20, 0}, {19, 21, 0}, {1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {9, 10, 0},
    {11, 12, 0}, {13, 14, 0}, {17, 18, 0}, {19, 20, 0}, {21, 22, 0}, {0, 8, 0}, {1, 9, 0}, {2, 10, 0},
    {3, 11, 0}, {4, 12, 0}, {5, 13, 0}, {6, 14, 0}, {7, 15, 1}, {16, 24, 0}, {4, 8, 0}, {5, 9, 0}, {6, 10, 0},
    {7, 11, 0}, {20, 24, 0}, {2, 4, 0}, {3, 5, 0}, {6, 8, 0}, {7, 9, 0}, {10, 12, 0}, {11, 13, 0}, {18, 20, 0},
    {19, 21, 0}, {22, 24, 0}, {1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {9, 10, 0}, {11, 12, 0}, {13, 14, 1},
    {17, 18, 0}, {19, 20, 0}, {21, 22, 0}, {23, 24, 0}, {0, 16, 2}, {1, 17, 2}, {2, 18, 2}, {3, 19, 2},
    {4, 20, 2}, {5, 21, 2}, {6, 22, 1}, {7, 23, 1}, {8, 24, 1}, {8, 16, 2}, {9, 17, 2}, {10, 18, 1},
    {11, 19, 1}, {12, 20, 1}, {13, 21, 1}, {6, 10, 2}, {7, 11, 2}, {12, 16, 1}, {13, 17, 1}, {10, 12, 2},
    {11, 13, 1}, {11, 12, 2}};

// The ((n + 1) / 2)-th smallest of the n biased byte vectors, lane by lane.
template <int N>
__attribute__((target("avx2"))) inline __m256i middleAvx2(const __m256i* v)
{
    static_assert(N == 9 || N == 25, "a network for whole windows of radius 1 or 2");
    constexpr const Exchange* net = N == 9 ? kMiddleOf9 : kMiddleOf25;
    constexpr int count = N == 9 ? int(std::size(kMiddleOf9)) : int(std::size(kMiddleOf25));
    __m256i w[N];
    for (int i = 0; i < N; ++i)
        w[i] = v[i];
#pragma GCC unroll 128
    for (int i = 0; i < count; ++i) {
        const Exchange e = net[i];
        const __m256i lo = _mm256_min_epi8(w[e.a], w[e.b]), hi = _mm256_max_epi8(w[e.a], w[e.b]);
        if (e.side != 2)
            w[e.a] = lo;
        if (e.side != 1)
            w[e.b] = hi;
    }
    return w[(N - 1) / 2];
}

// Whether (slot * magic) >> 6 is slot / rows for every slot of the window.
constexpr bool dividesSlots(int rows, int cols, int magic)
{
    for (int slot = 0; slot < rows * cols; ++slot)
        if ((slot * magic) >> 6 != slot / rows)
            return false;
    return true;
}

// Lanes before firstLane are neither written nor drawn for: the last block of a row overlaps
// the one before it.
template <int Radius, int Rows, class Rng>
__attribute__((target("avx2,popcnt,bmi"))) void windowBlockAvx2(const WindowRow& wr, int x, int firstLane, quint32* out, Rng& rng)
{
    constexpr int cols = 2 * Radius + 1, n = Rows * cols;
    // Bytes biased by 0x80 so the signed compares order them as unsigned.
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    __m256i v[n];
#pragma GCC unroll 8
    for (int c = 0, s = 0; c < cols; ++c)
        for (int i = 0; i < Rows; ++i, ++s)
            v[s] = _mm256_xor_si256(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                            wr.lum[size_t(i)] + (x - Radius + c))),
                    bias);
    const __m256i black = _mm256_set1_epi8(char(wr.black ^ 0x80)), white = _mm256_set1_epi8(char(wr.white ^ 0x80));
    __m256i between = _mm256_set1_epi8(char(n)), levelBiased = _mm256_setzero_si256();
    bool middle = false;
    if constexpr (Rows == cols) {
        // Every pixel between the levels, which the lowest and the highest show: the rank is the
        // middle of the whole window.
        __m256i lowest = v[0], highest = v[0];
#pragma GCC unroll 32
        for (int s = 1; s < n; ++s) {
            lowest = _mm256_min_epi8(lowest, v[s]);
            highest = _mm256_max_epi8(highest, v[s]);
        }
        middle = _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpgt_epi8(lowest, black),
                                                       _mm256_cmpgt_epi8(white, highest))) == -1;
    }
    if (!middle) {
        const __m256i aboveBlack = countAvx2<n, Above>(v, black);
        const __m256i belowWhite = countAvx2<n, Below>(v, white);
        // below = n - aboveBlack; between = belowWhite - below; the median is the
        // (below + (between + 1) / 2)-th smallest of the whole window.
        const __m256i below = _mm256_sub_epi8(_mm256_set1_epi8(char(n)), aboveBlack);
        between = _mm256_sub_epi8(belowWhite, below);
        // As many pixels at or below black as at or above white in every lane: the middle too.
        if constexpr (Rows == cols)
            middle = _mm256_movemask_epi8(_mm256_cmpeq_epi8(aboveBlack, belowWhite)) == -1;
        if (!middle) {
            const __m256i rank = _mm256_add_epi8(below, _mm256_avg_epu8(between, _mm256_setzero_si256()));
            __m256i level = _mm256_setzero_si256();
#pragma GCC unroll 8
            for (int bit = 128; bit; bit >>= 1) {
                const __m256i cand = _mm256_or_si256(level, _mm256_set1_epi8(char(bit)));
                const __m256i candBiased = _mm256_xor_si256(cand, bias);
                const __m256i less = countAvx2<n, Below>(v, candBiased);
                level = _mm256_blendv_epi8(level, cand, _mm256_cmpgt_epi8(rank, less));
            }
            levelBiased = _mm256_xor_si256(level, bias);
        }
    }
    if constexpr (Rows == cols) {
        if (middle)
            levelBiased = middleAvx2<n>(v);
    }
    // Each lane's slots of the level as the bits of a word, slot s at bit s: eight slots a byte,
    // the bytes then spread to the lanes' words.
    __m256i bytes[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                        _mm256_setzero_si256()};
#pragma GCC unroll 32
    for (int s = 0; s < n; ++s)
        bytes[s / 8] = _mm256_or_si256(bytes[s / 8], _mm256_and_si256(_mm256_cmpeq_epi8(v[s], levelBiased),
                                                                      _mm256_set1_epi8(char(1 << (s % 8)))));
    // Columns with nothing between the levels keep their own pixel: the centre slot alone.
    const __m256i none = _mm256_cmpeq_epi8(between, _mm256_setzero_si256());
    if (_mm256_movemask_epi8(none)) {
        const int centre = Radius * Rows + (wr.y - wr.ymin);
        for (int b = 0; b < 4; ++b)
            bytes[b] = _mm256_blendv_epi8(bytes[b], _mm256_set1_epi8(char(centre / 8 == b ? 1 << (centre % 8) : 0)), none);
    }
    const __m256i lo01 = _mm256_unpacklo_epi8(bytes[0], bytes[1]), hi01 = _mm256_unpackhi_epi8(bytes[0], bytes[1]);
    const __m256i lo23 = _mm256_unpacklo_epi8(bytes[2], bytes[3]), hi23 = _mm256_unpackhi_epi8(bytes[2], bytes[3]);
    // Lanes 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
    const __m256i q0 = _mm256_unpacklo_epi16(lo01, lo23), q1 = _mm256_unpackhi_epi16(lo01, lo23);
    const __m256i q2 = _mm256_unpacklo_epi16(hi01, hi23), q3 = _mm256_unpackhi_epi16(hi01, hi23);
    const __m256i words[4] = {_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q2, q3, 0x20),
                              _mm256_permute2x128_si256(q0, q1, 0x31), _mm256_permute2x128_si256(q2, q3, 0x31)};
    // Lanes whose level several pixels share (a word of more than one bit) draw from the generator.
    quint32 draws = 0;
    alignas(32) quint32 slotBits[32];
    for (int b = 0; b < 4; ++b) {
        const __m256i shared = _mm256_and_si256(words[b], _mm256_add_epi32(words[b], _mm256_set1_epi32(-1)));
        draws |= quint32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(shared, _mm256_setzero_si256()))))
                << (8 * b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(slotBits + 8 * b), words[b]);
    }
    draws = ~draws & (~0u << firstLane);
    // Where each slot lies from the window's centre column.
    qsizetype offset[n];
    for (int c = 0, s = 0; c < cols; ++c)
        for (int i = 0; i < Rows; ++i, ++s)
            offset[s] = qsizetype(wr.ymin + i) * wr.width + (c - Radius);
    const quint32* src = wr.src + x;
    // The next row's pixels for its luminance, and the window's pixels a block ahead.
    if (wr.ymax + 1 < wr.height) {
        const char* next = reinterpret_cast<const char*>(src + qsizetype(wr.ymax + 1) * wr.width);
        _mm_prefetch(next, _MM_HINT_T1);
        _mm_prefetch(next + 64, _MM_HINT_T1);
    }
    for (int i = 0; i < Rows; ++i) {
        const char* ahead = reinterpret_cast<const char*>(src + qsizetype(wr.ymin + i) * wr.width + 32);
        _mm_prefetch(ahead, _MM_HINT_T0);
        _mm_prefetch(ahead + 64, _MM_HINT_T0);
    }
    if (firstLane == 0) {
        // The lowest bit's slot from its float exponent, then its row and column (the column by a
        // multiply that divides every slot by the rows exactly).
        constexpr int magic = (64 + Rows - 1) / Rows;
        static_assert(dividesSlots(Rows, cols, magic), "the column multiply");
        const __m256i rowOffsets = _mm256_setr_epi32(0, wr.width, 2 * wr.width, 3 * wr.width, 4 * wr.width, 0, 0, 0);
        const int* base = reinterpret_cast<const int*>(src + qsizetype(wr.ymin) * wr.width);
        for (int b = 0; b < 4; ++b) {
            const __m256i lowest = _mm256_and_si256(words[b], _mm256_sub_epi32(_mm256_setzero_si256(), words[b]));
            const __m256i slot = _mm256_sub_epi32(
                    _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(lowest)), 23), _mm256_set1_epi32(127));
            const __m256i col = _mm256_srli_epi32(_mm256_mullo_epi16(slot, _mm256_set1_epi32(magic)), 6);
            const __m256i row = _mm256_sub_epi32(slot, _mm256_mullo_epi16(col, _mm256_set1_epi32(Rows)));
            const __m256i index = _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_permutevar8x32_epi32(rowOffsets, row), col),
                    _mm256_setr_epi32(8 * b - Radius, 8 * b + 1 - Radius, 8 * b + 2 - Radius, 8 * b + 3 - Radius,
                                      8 * b + 4 - Radius, 8 * b + 5 - Radius, 8 * b + 6 - Radius, 8 * b + 7 - Radius));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8 * b), _mm256_i32gather_epi32(base, index, 4));
        }
    } else {
        for (int i = firstLane; i < 32; ++i)
            out[x + i] = src[offset[__builtin_ctz(slotBits[i])] + i];
    }
    // In column order, so the generator is drawn as the ring road draws it; the pick-th slot of
    // the level is the word without its pick lowest bits.
    for (quint32 left = draws; left; left &= left - 1) {
        const int i = __builtin_ctz(left);
        quint32 bits = slotBits[i];
        const quint32 pick = WindowRow::below(rng(), __builtin_popcount(bits));
        bits &= bits - quint32(pick != 0);
        for (quint32 k = 1; k < pick; ++k)
            bits &= bits - 1;
        out[x + i] = src[offset[__builtin_ctz(bits)] + i];
    }
}

template <int Radius, class Rng>
void windowBlocksAvx2(const WindowRow& wr, int& x, quint32* out, Rng& rng)
{
    auto run = [&](auto rows) {
        for (; x + 31 + Radius < wr.width; x += 32)
            windowBlockAvx2<Radius, decltype(rows)::value>(wr, x, 0, out, rng);
        // The rest up to the clipped windows in one block that ends at the last whole window.
        const int last = wr.width - 32 - Radius;
        if (x < wr.width - Radius && last >= x - 31 && last >= Radius) {
            windowBlockAvx2<Radius, decltype(rows)::value>(wr, last, x - last, out, rng);
            x = wr.width - Radius;
        }
    };
    switch (wr.ymax - wr.ymin + 1) {
    case 1: run(std::integral_constant<int, 1>()); break;
    case 2: run(std::integral_constant<int, 2>()); break;
    case 3: run(std::integral_constant<int, 3>()); break;
    case 4: if constexpr (Radius >= 2) run(std::integral_constant<int, 4>()); break;
    case 5: if constexpr (Radius >= 2) run(std::integral_constant<int, 5>()); break;
    default: break;
    }
}
#endif

// Whether the window road runs here: it needs the vector block, or the per-pixel scan of the
// row's tail would cost more than the ring.
bool windowRoad(int radius)
{
#if defined(DMX_DESPECKLE_AVX2)
    return radius <= kWindowRadius && hasAvx2();
#else
    Q_UNUSED(radius);
    return false;
#endif
}

// Columns from..width-1 of the row by the window, the ring road's results to the bit.
template <class Rng>
void windowRow(const WindowRow& wr, int from, quint32* out, Rng& rng)
{
    int x = from;
#if defined(DMX_DESPECKLE_AVX2)
    if (wr.radius == 1)
        windowBlocksAvx2<1>(wr, x, out, rng);
    else if (wr.radius == 2)
        windowBlocksAvx2<2>(wr, x, out, rng);
#endif
    for (; x < wr.width; ++x)
        out[x] = wr.pixel(x, rng);
}

void luminanceRowPlain(const quint32* line, int count, uchar* out)
{
    for (int x = 0; x < count; ++x)
        out[x] = uchar(despeckleLuminance(line[x]));
}

#if defined(DMX_DESPECKLE_AVX2)
// The same products and sums in doubles as despeckleLuminance, four pixels to a register, so
// the same truncated levels.
__attribute__((target("avx2"))) inline __m128i luminance4Avx2(__m128i p)
{
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m256d r = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(p, 16), byteMask));
    const __m256d g = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(p, 8), byteMask));
    const __m256d b = _mm256_cvtepi32_pd(_mm_and_si128(p, byteMask));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r, _mm256_set1_pd(0.2126)),
                                                    _mm256_mul_pd(g, _mm256_set1_pd(0.7152))),
                                      _mm256_mul_pd(b, _mm256_set1_pd(0.0722)));
    return _mm256_cvttpd_epi32(sum);
}

__attribute__((target("avx2"))) inline __m256i luminance8Avx2(const quint32* line)
{
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(luminance4Avx2(_mm256_castsi256_si128(p))),
                                   luminance4Avx2(_mm256_extracti128_si256(p, 1)), 1);
}

__attribute__((target("avx2"))) void luminanceRowAvx2(const quint32* line, int count, uchar* out)
{
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i a = _mm256_packus_epi32(luminance8Avx2(line + x), luminance8Avx2(line + x + 8));
        const __m256i b = _mm256_packus_epi32(luminance8Avx2(line + x + 16), luminance8Avx2(line + x + 24));
        // The packs work within 128-bit halves: put the quarters back in order.
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
    }
    luminanceRowPlain(line + x, count - x, out + x);
}
#endif

void luminanceRow(const quint32* line, int count, uchar* out)
{
#if defined(DMX_DESPECKLE_AVX2)
    if (hasAvx2()) {
        luminanceRowAvx2(line, count, out);
        return;
    }
#endif
    luminanceRowPlain(line, count, out);
}

} // namespace

int despeckleLuminance(quint32 p)
{
    // Truncated in doubles: white comes to 254.99999... and so to 254.
    const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    return int(0.2126 * r + 0.7152 * g + 0.0722 * b);
}

void kernelDespeckle(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    // The rings hold a window of radius 30 at most; larger radii are held there.
    const int radius = std::min(band.value(QStringLiteral("radius")).toInt(), kLargestRadius);
    const int black = band.value(QStringLiteral("black")).toInt();
    const int white = band.value(QStringLiteral("white")).toInt();
    const bool adaptive = band.value(QStringLiteral("adaptive")).toBool();
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (radius <= 0) {
        // The window is the pixel itself (or empty): every pixel stays.
        for (int y = start; y < end; ++y) {
            std::copy_n(src + qsizetype(y) * w, w, dst + qsizetype(y) * w);
            worker->stepProgress(1);
            if (worker->isCanceled())
                return;
        }
        return;
    }

    // With a fixed radius the ring road is needed only until the first window has left.
    const bool byWindow = !adaptive && black < white && windowRoad(radius);
    LuminanceRing lum(src, w, hgt, radius, start, end - 1, !byWindow);
    WindowHistogram hist(src, lum, w, black, white, radius);
    Xorshift rng;
    int r = radius;
    for (int y = start; y < end; ++y) {
        lum.reach(y + radius);
        hist.reset();
        hist.xmin = 0;
        hist.ymin = std::max(0, y - r);
        hist.xmax = std::min(w - 1, r);
        hist.ymax = std::min(hgt - 1, y + r);
        hist.rect<true>(hist.xmin, hist.xmax, hist.ymin, hist.ymax);
        quint32* out = dst + qsizetype(y) * w;
        const int ringEnd = byWindow ? std::min(w, 2 * r + 1) : w;
        for (int x = 0; x < ringEnd; ++x) {
            const int nxmin = std::max(0, x - r), nxmax = std::min(w - 1, x + r);
            const int nymin = std::max(0, y - r), nymax = std::min(hgt - 1, y + r);
            hist.rect<false>(hist.xmin, nxmin - 1, hist.ymin, hist.ymax);
            hist.rect<false>(nxmin, nxmax, hist.ymin, nymin - 1);
            hist.rect<false>(nxmin, nxmax, nymax + 1, hist.ymax);
            hist.rect<true>(hist.xmax + 1, nxmax, nymin, nymax);
            hist.rect<true>(nxmin, hist.xmax, nymin, hist.ymin - 1);
            hist.rect<true>(hist.xmin, hist.xmax, hist.ymax + 1, nymax);
            hist.xmin = nxmin;
            hist.xmax = nxmax;
            hist.ymin = nymin;
            hist.ymax = nymax;
            out[x] = hist.median(qsizetype(y) * w + x, rng);
            if (adaptive) {
                if (hist.belowCount() < r && hist.aboveCount() < r) {
                    if (r > 1)
                        --r;
                } else if (r < radius) {
                    ++r;
                }
            }
        }
        if (ringEnd < w) {
            WindowRow wr{src, {}, w, y, hist.ymin, hist.ymax, r, black, white, hgt};
            for (int row = hist.ymin; row <= hist.ymax; ++row)
                wr.lum[size_t(row - hist.ymin)] = lum.row(row);
            windowRow(wr, ringEnd, out, rng);
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}
