#include "editor/kernels/MedianKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using KernelRows::copyRows;
using KernelRows::sameSizeRowBand;

inline quint32 greyWord(int v, quint32 a)
{
    const quint32 c = std::min(quint32(v), a);
    return (a << 24) | (c << 16) | (c << 8) | c;
}

// The window never holds more than the image, so a huge side cannot overflow the buffer size.
size_t windowCapacity(int side, int w, int h)
{
    return size_t(std::min(side, w)) * size_t(std::min(side, h)) + 1;
}

// Grey median of the pixels x0 .. x1 of row y over a centred window of 2h + 1, shrunk at the sides.
void medianGrayPixels(const FilterThreadWorkerReq* req, int h, int y, int xFrom, int xTo, int* values)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int y0 = std::max(0, y - h), y1 = std::min(y + h, hgt - 1);
    for (int x = xFrom; x < xTo; ++x) {
        const int x0 = std::max(0, x - h), x1 = std::min(x + h, w - 1);
        int count = 0;
        for (int yy = y0; yy <= y1; ++yy) {
            const quint32* line = src + qsizetype(yy) * w;
            for (int xx = x0; xx <= x1; ++xx)
                values[count++] = int((line[xx] >> 16) & 0xff);
        }
        const quint32 p = src[qsizetype(y) * w + x];
        dst[qsizetype(y) * w + x] = greyWord(selectMedian(values, count), p >> 24);
    }
}

inline uchar median3(uchar a, uchar b, uchar c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Interior rows of the 3 x 3 window: each column of three is sorted once, and the median of nine
// is the median of the largest column minimum, the middles' median and the smallest column
// maximum (exact, so the result equals the selection's).
class Median3Rows {
public:
    explicit Median3Rows(int w) : m_w(w), m_red(3 * size_t(w)), m_lo(w), m_mid(w), m_hi(w) {}

    void run(const quint32* src, quint32* dst, int y)
    {
        const uchar* r0 = redRow(src, y - 1);
        const uchar* r1 = redRow(src, y);
        const uchar* r2 = redRow(src, y + 1);
        sortColumns(r0, r1, r2);
        const quint32* centre = src + qsizetype(y) * m_w;
        quint32* out = dst + qsizetype(y) * m_w;
        int x = 1;
#if defined(__SSE2__)
        for (; x + 16 <= m_w - 1; x += 16)
            medianBlock(centre + x, out + x, x);
#endif
        for (; x < m_w - 1; ++x) {
            const uchar lo = std::max(std::max(m_lo[x - 1], m_lo[x]), m_lo[x + 1]);
            const uchar hi = std::min(std::min(m_hi[x - 1], m_hi[x]), m_hi[x + 1]);
            const uchar v = median3(lo, median3(m_mid[x - 1], m_mid[x], m_mid[x + 1]), hi);
            out[x] = greyWord(v, centre[x] >> 24);
        }
    }

private:
    // Red bytes of a row, kept in a ring of three so each row is unpacked once per band.
    const uchar* redRow(const quint32* src, int y)
    {
        uchar* slot = m_red.data() + size_t(y % 3) * size_t(m_w);
        if (m_rows[y % 3] != y) {
            const quint32* line = src + qsizetype(y) * m_w;
            for (int x = 0; x < m_w; ++x)
                slot[x] = uchar(line[x] >> 16);
            m_rows[y % 3] = y;
        }
        return slot;
    }

    void sortColumns(const uchar* a, const uchar* b, const uchar* c)
    {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= m_w; x += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
            const __m128i t = _mm_min_epu8(va, vb), u = _mm_max_epu8(va, vb);
            const __m128i v = _mm_max_epu8(t, vc);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_lo.data() + x), _mm_min_epu8(t, vc));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_mid.data() + x), _mm_min_epu8(u, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_hi.data() + x), _mm_max_epu8(u, v));
        }
#endif
        for (; x < m_w; ++x) {
            const uchar t = std::min(a[x], b[x]), u = std::max(a[x], b[x]);
            const uchar v = std::max(t, c[x]);
            m_lo[x] = std::min(t, c[x]);
            m_mid[x] = std::min(u, v);
            m_hi[x] = std::max(u, v);
        }
    }

#if defined(__SSE2__)
    static __m128i load(const std::vector<uchar>& v, int x)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data() + x));
    }

    static __m128i median3v(__m128i a, __m128i b, __m128i c)
    {
        return _mm_max_epu8(_mm_min_epu8(a, b), _mm_min_epu8(_mm_max_epu8(a, b), c));
    }

    // Sixteen pixels from x: the median bytes, limited to each centre pixel's alpha, as grey words.
    void medianBlock(const quint32* centre, quint32* out, int x)
    {
        const __m128i lo = _mm_max_epu8(_mm_max_epu8(load(m_lo, x - 1), load(m_lo, x)), load(m_lo, x + 1));
        const __m128i hi = _mm_min_epu8(_mm_min_epu8(load(m_hi, x - 1), load(m_hi, x)), load(m_hi, x + 1));
        const __m128i mid = median3v(load(m_mid, x - 1), load(m_mid, x), load(m_mid, x + 1));
        const __m128i m = median3v(lo, mid, hi);
        const __m128i zero = _mm_setzero_si128();
        const __m128i m16[2] = {_mm_unpacklo_epi8(m, zero), _mm_unpackhi_epi8(m, zero)};
        for (int k = 0; k < 4; ++k) {
            const __m128i c32 = (k & 1) ? _mm_unpackhi_epi16(m16[k / 2], zero) : _mm_unpacklo_epi16(m16[k / 2], zero);
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + 4 * k));
            const __m128i a = _mm_srli_epi32(p, 24);
            // Both values fit in 16 bits with a zero upper half, so the 16-bit minimum is exact.
            const __m128i c = _mm_min_epi16(c32, a);
            const __m128i word = _mm_or_si128(_mm_or_si128(c, _mm_slli_epi32(c, 8)),
                                              _mm_or_si128(_mm_slli_epi32(c, 16), _mm_slli_epi32(a, 24)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), word);
        }
    }
#endif

    int m_w;
    std::vector<uchar> m_red;
    int m_rows[3] = {-1, -1, -1};
    std::vector<uchar> m_lo, m_mid, m_hi;
};

void medianGray3Rows(const FilterThreadWorkerReq* req, int n, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight, h = n / 2;
    std::vector<int> values(windowCapacity(2 * h + 1, w, hgt));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    std::unique_ptr<Median3Rows> fast;
    if (h == 1 && w >= 3 && hgt >= 3)
        fast = std::make_unique<Median3Rows>(w);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    for (int y = start; y < end; ++y) {
        if (fast && y > 0 && y < hgt - 1) {
            medianGrayPixels(req, h, y, 0, 1, values.data());
            fast->run(src, dst, y);
            medianGrayPixels(req, h, y, w - 1, w, values.data());
        } else {
            medianGrayPixels(req, h, y, 0, w, values.data());
        }
        worker->stepProgress(1);
    }
}

// Luminance key of the colour median, computed once per pixel of the band's rows.
inline uchar luminanceKey(quint32 q)
{
    const float r = float((q >> 16) & 0xff), g = float((q >> 8) & 0xff), b = float(q & 0xff);
    return uchar(int(r * 0.299f + g * 0.587f + b * 0.114f) & 0xff);
}

// The selection of selectMedianByKey on packed entries key << 24 | gathering index: one array
// swaps instead of two, and the keys still compare alone (key(a) > key(b) exactly when
// a > (b | 0xffffff)), so the same swaps leave the same entry at rank k.
inline bool keyAbove(quint32 a, quint32 b)
{
    return a > (b | 0xffffffu);
}

// Partial quick selection that leaves the middle entry, by `above`, at (count - 1) / 2; the
// swaps are those of the median kernels' published order, so ties resolve the same way.
template <typename T, typename Above>
T selectRank(T* a, int low, int high, int k, Above above)
{
    for (;;) {
        if (high <= low)
            return a[k];
        if (high == low + 1) {
            if (above(a[low], a[high]))
                std::swap(a[low], a[high]);
            return a[k];
        }
        const int middle = (low + high) / 2;
        if (above(a[middle], a[high]))
            std::swap(a[middle], a[high]);
        if (above(a[low], a[high]))
            std::swap(a[low], a[high]);
        if (above(a[middle], a[low]))
            std::swap(a[middle], a[low]);
        std::swap(a[middle], a[low + 1]);
        int ll = low + 1, hh = high;
        for (;;) {
            do
                ++ll;
            while (above(a[low], a[ll]));
            do
                --hh;
            while (above(a[hh], a[low]));
            if (hh < ll)
                break;
            std::swap(a[ll], a[hh]);
        }
        std::swap(a[low], a[hh]);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

// The same steps on [0, count - 1] for rank (count - 1) / 2.
template <typename T, typename Above>
T selectMiddle(T* a, int count, Above above)
{
    return selectRank(a, 0, count - 1, (count - 1) / 2, above);
}

int selectPackedByKey(quint32* a, int count)
{
    return int(selectMiddle(a, count, keyAbove) & 0xffffffu);
}

#if defined(__x86_64__) || defined(__i386__)
#define DMX_MEDIAN_AVX2 1
#include <cpuid.h>
#include <immintrin.h>

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// lzcnt is the ABM bit of the extended leaf; clang's __builtin_cpu_supports does not know it.
bool hasLzcnt()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
}

// The whole-window road also counts bits with tzcnt/lzcnt (bsf/bsr cost it a fifth).
bool hasAvx2Bits()
{
    static const bool has = hasAvx2() && __builtin_cpu_supports("bmi") && hasLzcnt();
    return has;
}

inline bool keyAbove16(quint16 a, quint16 b)
{
    return a > (b | 0xffu);
}

inline void orderByKey16(quint16& x, quint16& y)
{
    const quint16 a = x, b = y;
    const bool swap = keyAbove16(a, b);
    x = swap ? b : a;
    y = swap ? a : b;
}

// The same selection for windows of at most 32 entries key << 8 | index (a[] has 32 slots).
// A partition's scans only ever stop at entries that were >= (from below) or <= (from above)
// the pivot when it began, until the scans meet, so both scans run on two bit masks taken once
// per partition; the swaps are the same swaps in the same order.
__attribute__((target("avx2"))) int selectMasked(quint16* a, int count)
{
    int low = 0, high = count - 1;
    const int k = (count - 1) / 2;
    for (;;) {
        if (high <= low)
            return a[k] & 0xff;
        if (high == low + 1) {
            orderByKey16(a[low], a[high]);
            return a[k] & 0xff;
        }
        const int middle = (low + high) / 2;
        orderByKey16(a[middle], a[high]);
        orderByKey16(a[low], a[high]);
        orderByKey16(a[middle], a[low]);
        std::swap(a[middle], a[low + 1]);
        const __m256i pivot = _mm256_set1_epi16(short(a[low] >> 8));
        const __m256i k0 = _mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), 8);
        const __m256i k1 = _mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16)), 8);
        // packs interleaves the halves: 0xd8 puts the entries back in order 0..31.
        const __m256i below = _mm256_permute4x64_epi64(
            _mm256_packs_epi16(_mm256_cmpgt_epi16(pivot, k0), _mm256_cmpgt_epi16(pivot, k1)), 0xd8);
        const __m256i above = _mm256_permute4x64_epi64(
            _mm256_packs_epi16(_mm256_cmpgt_epi16(k0, pivot), _mm256_cmpgt_epi16(k1, pivot)), 0xd8);
        const quint32 notBelow = ~quint32(_mm256_movemask_epi8(below));
        const quint32 notAbove = ~quint32(_mm256_movemask_epi8(above));
        // upper / lower: the nearest swapped entries, where the scans stop at the latest.
        int ll = low + 1, hh = high, upper = high, lower = low + 1;
        for (;;) {
            const quint32 up = ll < 31 ? notBelow & (0xfffffffeu << ll) : 0u;
            ll = std::min(up ? __builtin_ctz(up) : 32, upper);
            const quint32 down = notAbove & ((1u << hh) - 1u);
            hh = std::max(31 - __builtin_clz(down | 1u), lower);
            if (hh < ll)
                break;
            std::swap(a[ll], a[hh]);
            // An entry swapped with itself was equal to the pivot and stops no later scan.
            if (ll < hh) {
                upper = hh;
                lower = ll;
            }
        }
        std::swap(a[low], a[hh]);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

// c ? a : b without a branch: the compare outcomes here are as good as random. Written as cmov,
// since the compiler's masks put three operations on each selection step's critical path.
inline int pickInt(bool c, int a, int b)
{
    asm("test %1, %1\n\tcmovnz %2, %0" : "+r"(b) : "r"(unsigned(c)), "r"(a) : "cc");
    return b;
}

// Whole windows of at most 25 entries, kept as (index << 8 | (key ^ 0x80)) so a signed compare
// of the low bytes orders the keys. lo, hi = x, y ordered by key (swapped only when x's key is
// above y's); one compare feeds both cmov.
inline void orderPair(quint16 x, quint16 y, quint16& lo, quint16& hi)
{
    unsigned l = x, h = y;
    asm("cmp %b[y], %b[x]\n\t"
        "cmovg %[y], %[l]\n\t"
        "cmovg %[x], %[h]"
        : [l] "+&r"(l), [h] "+&r"(h)
        : [x] "q"(unsigned(x)), [y] "q"(unsigned(y))
        : "cc");
    lo = quint16(l);
    hi = quint16(h);
}

inline void orderBiased(quint16* a, int i, int j)
{
    quint16 lo, hi;
    orderPair(a[i], a[j], lo, hi);
    a[i] = lo;
    a[j] = hi;
}

struct LaneMasks {
    alignas(32) uchar lane[32][32];
};

constexpr LaneMasks makeLaneMasks()
{
    LaneMasks m{};
    for (int i = 0; i < 32; ++i)
        m.lane[i][i] = 0xff;
    return m;
}

// Row i selects byte i.
constexpr LaneMasks kLaneMasks = makeLaneMasks();

// Each slot's key byte (XOR 0x80) in one register, so a step's stop masks are two compares
// instead of a pass over the slots (a vector load of entries just stored one by one would wait
// for the stores). Swapping slots i and j of the array swaps their bytes: the XOR of the two
// keys goes into both lanes.
__attribute__((target("avx2,bmi,lzcnt"))) inline __m256i swapKeys(__m256i keys, int i, int j, quint16 u, quint16 v)
{
    const __m256i at = _mm256_or_si256(_mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMasks.lane[i])),
                                       _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMasks.lane[j])));
    const __m256i d = _mm256_set1_epi8(char(u ^ v));
    return _mm256_xor_si256(keys, _mm256_and_si256(at, d));
}

// One partition step of selectMiddle on [low, high] (high >= low + 2); returns where the pivot
// lands and sets the next low bound. The scans pair the i-th entry >= the pivot from the left
// with the i-th entry <= it from the right while the first lies before the second; the entries
// at low + 1 and high stop them at the latest. After a swap the scans also stop at the slots
// just swapped, so the final bounds are clamped by the last swap that moved two entries.
// e0/e1 hold the entries as they were before this step when `fresh` is set. `keysInOut` follows
// the slots of every later step's scanned part: only the middle slot and the swapped slots of a
// step's scanned part change there, and the next step scans within that part.
__attribute__((target("avx2,bmi,lzcnt"))) inline int partitionWhole(quint16* a, int low, int high, int* nextLow,
                                                           bool fresh, __m256i e0, __m256i e1, __m256i& keysInOut)
{
    __m256i keys = keysInOut;
    const int middle = (low + high) >> 1;
    quint16 x, y, z, w;
    if (fresh && low == 0 && high == 24) {
        // A 5 x 5 window's first step takes its four entries from the registers, not the stores.
        x = quint16(_mm256_extract_epi16(e0, 12));
        y = quint16(_mm256_extract_epi16(e1, 8));
        z = quint16(_mm256_extract_epi16(e0, 0));
        w = quint16(_mm256_extract_epi16(e0, 1));
    } else {
        x = a[middle];
        y = a[high];
        z = a[low];
        w = a[low + 1];
    }
    quint16 x1, y1, z1, y2, x2, pivot;
    orderPair(x, y, x1, y1);
    orderPair(z, y1, z1, y2);
    orderPair(x1, z1, x2, pivot);
    a[middle] = w;
    a[low + 1] = x2;
    a[low] = pivot;
    a[high] = y2;
    // The middle slot now holds the old low + 1 entry.
    keys = swapKeys(keys, middle, middle, x, w);
    const __m256i p = _mm256_set1_epi8(char(pivot));
    const quint32 notBelow = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(p, keys)));
    const quint32 notAbove = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(keys, p)));
    const quint32 inner = ((2u << (high - 1)) - 1u) & ~((1u << (low + 2)) - 1u);
    quint32 fromLeft = (notBelow & inner) | (1u << high), fromRight = (notAbove & inner) | (1u << (low + 1));
    const quint32 left0 = fromLeft, right0 = fromRight;
    int l = __builtin_ctz(fromLeft), r = 31 - __builtin_clz(fromRight);
    while (l <= r) {
        const quint16 u = a[l], v = a[r];
        a[l] = v;
        a[r] = u;
        keys = swapKeys(keys, l, r, u, v);
        fromLeft &= fromLeft - 1u;
        fromRight ^= 1u << r;
        l = __builtin_ctz(fromLeft);
        r = 31 - __builtin_clz(fromRight);
    }
    // A slot swapped with itself is in both sets and clamps neither scan.
    const quint32 takenLeft = left0 ^ fromLeft, takenRight = right0 ^ fromRight;
    const int upper = std::min(high, __builtin_ctz((takenRight & ~takenLeft) | 0x80000000u));
    const int lower = std::max(low + 1, 31 - __builtin_clz((takenLeft & ~takenRight) | 1u));
    *nextLow = std::min(l, upper);
    const int hh = std::max(r, lower);
    std::swap(a[low], a[hh]);
    keysInOut = keys;
    return hh;
}

// The slot whose entry the selection leaves at rank 12 of 25 equal keys: with no key above
// another, its swaps depend on the slots alone.
constexpr int flatWinner()
{
    int s[25] = {};
    for (int i = 0; i < 25; ++i)
        s[i] = i;
    int low = 0, high = 24;
    const int k = 12;
    while (high > low + 1) {
        const int middle = (low + high) / 2;
        int swap = s[middle];
        s[middle] = s[low + 1];
        s[low + 1] = swap;
        int ll = low + 1, hh = high;
        for (;;) {
            ++ll;
            --hh;
            if (hh < ll)
                break;
            swap = s[ll];
            s[ll] = s[hh];
            s[hh] = swap;
        }
        swap = s[low];
        s[low] = s[hh];
        s[hh] = swap;
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
    return s[k];
}

// A window's winner without the selection, when `median` (its median key XOR 0x80, count 25)
// names it: a median key held by one entry, or a flat window; else -1.
__attribute__((target("avx2,bmi,lzcnt"))) inline int shortcutWinner(__m256i all, int count, int median)
{
    if (median < 0)
        return -1;
    const quint32 same = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(all, _mm256_set1_epi8(char(median)))));
    const quint32 inWindow = same & quint32((quint64(1) << count) - 1u);
    if (__builtin_popcount(inWindow) == 1)
        return __builtin_ctz(inWindow);
    if (inWindow == (1u << 25) - 1u)
        return flatWinner();
    return -1;
}

// A selection's steps on a range of n slots touch that range only and depend on how its keys
// compare alone, so for small n the slot whose entry lands at offset t is looked up by the
// competition ranks of the n keys (r_i = number of smaller keys, code = sum r_i n^i), taken from
// the same selection run once on ranks.
constexpr int kSmallRange = 6;

struct SmallRanges {
    // slot[offset[n] + code * n + t]
    std::vector<uchar> slot;
    int offset[kSmallRange + 1] = {};
    // n^i for i < n, 0 beyond: the code's weights per rank lane.
    alignas(32) quint64 power[kSmallRange + 1][8] = {};
};

SmallRanges buildSmallRanges()
{
    SmallRanges t;
    size_t size = 0;
    for (int n = 3; n <= kSmallRange; ++n) {
        int codes = 1;
        for (int i = 0; i < n; ++i) {
            t.power[n][i] = quint64(codes);
            codes *= n;
        }
        t.offset[n] = int(size);
        size += size_t(codes) * size_t(n);
    }
    t.slot.resize(size);
    for (int n = 3; n <= kSmallRange; ++n) {
        const int codes = int(t.power[n][n - 1]) * n;
        for (int code = 0; code < codes; ++code) {
            int rank[kSmallRange];
            for (int i = 0, c = code; i < n; ++i, c /= n)
                rank[i] = c % n;
            // Only codes of competition ranks occur (each rank counts the smaller ones).
            bool ranks = true;
            for (int i = 0; i < n; ++i)
                ranks = ranks && rank[i] == int(std::count_if(rank, rank + n, [&](int r) { return r < rank[i]; }));
            if (!ranks)
                continue;
            for (int at = 0; at < n; ++at) {
                quint16 e[kSmallRange];
                for (int i = 0; i < n; ++i)
                    e[i] = quint16((rank[i] << 8) | i);
                const quint16 won = selectRank(e, 0, n - 1, at, keyAbove16);
                t.slot[size_t(t.offset[n]) + size_t(code) * size_t(n) + size_t(at)] = uchar(won & 0xff);
            }
        }
    }
    return t;
}

const SmallRanges& smallRanges()
{
    static const SmallRanges t = buildSmallRanges();
    return t;
}

// The ranks code of the keys of slots low .. low + n - 1 (n <= 8, low <= 24; entries keep the
// key XOR 0x80 in their low byte, so signed bytes compare).
__attribute__((target("avx2"))) inline int rankCode(const quint16* a, int low, int n, const SmallRanges& t)
{
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + low));
    const __m128i keys = _mm_shuffle_epi8(words, _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14));
    const __m256i tiled = _mm256_broadcastsi128_si256(keys);
    // Eight copies of key i in row i: rows 0 .. 3 and 4 .. 7.
    const __m256i rows0 = _mm256_shuffle_epi8(tiled, _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                      2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i rows1 = _mm256_shuffle_epi8(tiled, _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,
                                                                      6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7));
    const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,
                                          0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    // One in lane (i, j) for each key j < n below key i.
    const __m256i ones = _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(char(n)), lane), _mm256_set1_epi8(1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i r0 = _mm256_sad_epu8(_mm256_and_si256(_mm256_cmpgt_epi8(rows0, tiled), ones), zero);
    const __m256i r1 = _mm256_sad_epu8(_mm256_and_si256(_mm256_cmpgt_epi8(rows1, tiled), ones), zero);
    const __m256i* power = reinterpret_cast<const __m256i*>(t.power[n]);
    const __m256i sum = _mm256_add_epi64(_mm256_mul_epu32(r0, _mm256_load_si256(power)),
                                         _mm256_mul_epu32(r1, _mm256_load_si256(power + 1)));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    return int(_mm_cvtsi128_si64(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

// The selection's steps after a partition of [low, high] (pivot at hh, next low bound `next`)
// on the entries a[] and their keys `slotKeys`; returns the winner's index.
__attribute__((target("avx2,bmi,lzcnt"), always_inline)) inline int finishWhole(quint16* a, int count, int low,
                                                                               int high, int hh, int next,
                                                                               __m256i slotKeys, __m256i e0, __m256i e1)
{
    const int k = (count - 1) / 2;
    while (hh != k) {
        const bool right = hh < k;
        low = pickInt(right, next, low);
        high = pickInt(right, high, hh - 1);
        // The scans can stop on both sides of a slot swapped with itself: if that is k, its
        // entry equals the pivot and no later step reaches it.
        if (k < low)
            break;
        if (high <= low + 1) {
            if (high == low + 1)
                orderBiased(a, low, high);
            break;
        }
        if (high - low < kSmallRange) {
            const SmallRanges& t = smallRanges();
            const int n = high - low + 1;
            const int code = rankCode(a, low, n, t);
            return a[low + t.slot[size_t(t.offset[n]) + size_t(code) * size_t(n) + size_t(k - low)]] >> 8;
        }
        hh = partitionWhole(a, low, high, &next, false, e0, e1, slotKeys);
    }
    return a[k] >> 8;
}

// The selection of selectMasked for one whole window of count <= 25 entries whose keys lie at
// `keys` in gathering order, each XOR 0x80 (32 bytes readable); returns the winner's index.
// `median` is the window's median key XOR 0x80 when known (count 25), else -1: a median key held
// by one entry names the winner without the selection, and so does a flat window.
__attribute__((target("avx2,bmi,lzcnt"))) int selectWhole(const uchar* keys, int count, int median)
{
    alignas(32) quint16 a[32];
    const __m256i ids0 = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i ids1 = _mm256_setr_epi16(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i all = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys));
    const int known = shortcutWinner(all, count, median);
    if (known >= 0)
        return known;
    const __m128i k0 = _mm256_castsi256_si128(all);
    const __m128i k1 = _mm256_extracti128_si256(all, 1);
    const __m256i e0 = _mm256_or_si256(_mm256_cvtepu8_epi16(k0), _mm256_slli_epi16(ids0, 8));
    const __m256i e1 = _mm256_or_si256(_mm256_cvtepu8_epi16(k1), _mm256_slli_epi16(ids1, 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), e0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(a + 16), e1);
    const int k = (count - 1) / 2;
    if (count <= 2) {
        if (count == 2)
            orderBiased(a, 0, 1);
        return a[k] >> 8;
    }
    int next = 0;
    __m256i slotKeys = all;
    const int hh = partitionWhole(a, 0, count - 1, &next, true, e0, e1, slotKeys);
    return finishWhole(a, count, 0, count - 1, hh, next, slotKeys, e0, e1);
}

#define DMX_MEDIAN_AVX512 1
#define DMX_MEDIAN_AVX512_TARGET "avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vl,avx512vbmi2"

// The 5 x 5 selection's first steps in vector form also need AVX-512 word compress and expand,
// and a fast pdep (every CPU with both has one).
bool hasAvx512Whole()
{
    static const bool has = hasAvx2Bits() && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512vbmi2");
    return has;
}

struct WordLanes {
    alignas(64) quint16 lane[33][32];
};

// Row n: lanes 0 .. n - 1 in reverse order (n - 1 .. 0), the rest in place; row 0 counts up.
constexpr WordLanes makeReversals()
{
    WordLanes t{};
    for (int n = 0; n <= 32; ++n)
        for (int i = 0; i < 32; ++i)
            t.lane[n][i] = quint16(i < n ? n - 1 - i : i);
    return t;
}

constexpr WordLanes kReversals = makeReversals();

// A 5 x 5 window's selection after a partition step of [low, high]: the state finishWhole goes
// on from; `entries` holds a[] too.
struct WholeStep {
    alignas(64) quint16 a[32];
    __m512i entries;
    __m256i keys;
    int low, high, hh, next;
};

// The swaps of a partition step on [low, high] whose pivot candidates are in place (`placed`),
// with stop masks `left` and `right` (the sentinels high and low + 1 included); sets hh and next.
// Slot j's left stop and right stop, interleaved as bits 2j and 2j + 1, pair off from the outside
// in while the left one lies at or before the right one; counting from the bottom, that is while
// the left stops seen do not outnumber the right stops above, so the pairs are exactly the left
// stops among the first |right stops| set bits and the right stops after them. All left members
// lie below all right members, so the swaps reverse the order of the slots they touch: one
// compress, one permutation and one expand. The pivot then goes to hh and the entry there to low.
__attribute__((target(DMX_MEDIAN_AVX512_TARGET))) inline void scanWide(__m512i placed, quint32 left, quint32 right,
                                                                       int low, int high, quint16 pivot, bool keep,
                                                                       WholeStep& s)
{
    constexpr quint64 even = 0x5555555555555555ull, odd = 0xaaaaaaaaaaaaaaaaull;
    const quint64 stops = _pdep_u64(left, even) | _pdep_u64(right, odd);
    const quint64 first = _pdep_u64((quint64(1) << __builtin_popcount(right)) - 1u, stops);
    const quint32 takenLeft = quint32(_pext_u64(first, even));
    const quint32 takenRight = quint32(_pext_u64(stops & ~first, odd));
    // A slot swapped with itself is in both sets and clamps neither scan (as in partitionWhole).
    const int l = __builtin_ctz(left & ~takenLeft);
    const int r = 31 - __builtin_clz(right & ~takenRight);
    const int upper = std::min(high, __builtin_ctz((takenRight & ~takenLeft) | 0x80000000u));
    const int lower = std::max(low + 1, 31 - __builtin_clz((takenLeft & ~takenRight) | 1u));
    const int next = std::min(l, upper);
    const int hh = std::max(r, lower);
    const quint32 swapped = quint32(pickInt(keep, 0, int(takenLeft | takenRight)));
    const __m512i packed = _mm512_maskz_compress_epi16(__mmask32(swapped), placed);
    const __m512i reversed =
        _mm512_permutexvar_epi16(_mm512_load_si512(kReversals.lane[__builtin_popcount(swapped)]), packed);
    const __m512i scanned = _mm512_mask_expand_epi16(placed, __mmask32(swapped), reversed);
    const quint32 atLow = quint32(pickInt(keep, 0, int(1u << low)));
    const quint32 atHh = quint32(pickInt(keep, 0, int(1u << hh)));
    __m512i out = _mm512_mask_mov_epi16(scanned, __mmask32(atLow),
                                        _mm512_permutexvar_epi16(_mm512_set1_epi16(short(hh)), scanned));
    out = _mm512_mask_set1_epi16(out, __mmask32(atHh), short(pivot));
    // Two 32-byte stores: the next step's loads of single entries are served from them. (The
    // zero-masking forms with every lane set are the plain instructions; the plain intrinsics
    // draw false uninitialised-value warnings from GCC 12's headers.)
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.a), _mm512_maskz_extracti64x4_epi64(0xff, out, 0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.a + 16), _mm512_maskz_extracti64x4_epi64(0xff, out, 1));
    s.entries = out;
    s.keys = _mm512_maskz_cvtepi16_epi8(~0u, out);
    s.low = pickInt(keep, s.low, low);
    s.high = pickInt(keep, s.high, high);
    s.hh = pickInt(keep, s.hh, hh);
    s.next = pickInt(keep, s.next, next);
}

// The first partition step of selectWhole on 25 entries (low 0, high 24) without branches.
__attribute__((target(DMX_MEDIAN_AVX512_TARGET))) inline void firstStepWide(const uchar* keys, WholeStep& s)
{
    constexpr int low = 0, high = 24, middle = 12;
    const __m256i all = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys));
    const __m512i ids = _mm512_load_si512(kReversals.lane[0]);
    const __m512i entries = _mm512_or_si512(_mm512_cvtepu8_epi16(all), _mm512_slli_epi16(ids, 8));
    const quint16 x = quint16(middle << 8 | keys[middle]), y = quint16(high << 8 | keys[high]);
    const quint16 z = quint16(keys[low]), w = quint16((low + 1) << 8 | keys[low + 1]);
    quint16 x1, y1, z1, y2, x2, pivot;
    orderPair(x, y, x1, y1);
    orderPair(z, y1, z1, y2);
    orderPair(x1, z1, x2, pivot);
    // Slots low, low + 1, middle, high in ascending order take pivot, x2, w, y2.
    const quint64 four = quint64(pivot) | (quint64(x2) << 16) | (quint64(w) << 32) | (quint64(y2) << 48);
    const __m512i placed = _mm512_mask_expand_epi16(entries, __mmask32((1u << low) | (2u << low) | (1u << middle) | (1u << high)),
                                                    _mm512_castsi128_si512(_mm_cvtsi64_si128(qint64(four))));
    const __m256i slotKeys = swapKeys(all, middle, middle, x, w);
    const __m256i p = _mm256_set1_epi8(char(pivot));
    const quint32 notBelow = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(p, slotKeys)));
    const quint32 notAbove = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(slotKeys, p)));
    constexpr quint32 inner = ((2u << (high - 1)) - 1u) & ~((1u << (low + 2)) - 1u);
    s.low = low;
    s.high = high;
    s.hh = s.next = 0;
    scanWide(placed, (notBelow & inner) | (1u << high), (notAbove & inner) | (1u << (low + 1)), low, high, pivot,
             false, s);
}

// The partition step finishWhole would take next on a 5 x 5 window, without branches; a window
// whose selection ends before it keeps its state.
__attribute__((target(DMX_MEDIAN_AVX512_TARGET))) inline void nextStepWide(WholeStep& s)
{
    constexpr int k = 12;
    const bool right = s.hh < k;
    const int from = pickInt(right, s.next, s.low), to = pickInt(right, s.high, s.hh - 1);
    const bool keep = (s.hh == k) | (k < from) | (to <= from + 1);
    // A window kept works on slots 0 .. 24 without writing them.
    const int low = pickInt(keep, 0, from), high = pickInt(keep, 24, to);
    const int middle = (low + high) >> 1;
    const quint16 x = s.a[middle], y = s.a[high], z = s.a[low], w = s.a[low + 1];
    quint16 x1, y1, z1, y2, x2, pivot;
    orderPair(x, y, x1, y1);
    orderPair(z, y1, z1, y2);
    orderPair(x1, z1, x2, pivot);
    // Slots low, low + 1, middle (when apart), high take pivot, x2, w, y2; else low + 1 takes x2.
    quint64 tail = quint64(y2) << 32;
    const quint64 apartTail = (quint64(w) << 32) | (quint64(y2) << 48);
    asm("test %1, %1\n\tcmovnz %2, %0" : "+r"(tail) : "r"(unsigned(middle > low + 1)), "r"(apartTail) : "cc");
    const quint64 four = quint64(pivot) | (quint64(x2) << 16) | tail;
    const quint32 placedSlots = quint32(pickInt(keep, 0, int((1u << low) | (2u << low) | (1u << middle) | (1u << high))));
    const __m512i placed = _mm512_mask_expand_epi16(s.entries, __mmask32(placedSlots),
                                                    _mm512_castsi128_si512(_mm_cvtsi64_si128(qint64(four))));
    const __m256i slotKeys = swapKeys(s.keys, middle, middle, x, w);
    const __m256i p = _mm256_set1_epi8(char(pivot));
    const quint32 notBelow = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(p, slotKeys)));
    const quint32 notAbove = ~quint32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(slotKeys, p)));
    const quint32 inner = ((2u << (high - 1)) - 1u) & ~((1u << (low + 2)) - 1u);
    scanWide(placed, (notBelow & inner) | (1u << high), (notAbove & inner) | (1u << (low + 1)), low, high, pivot,
             keep, s);
}

// A median network for 25 bytes (Batcher's merge sort of 32 with seven constant inputs, cut
// to what reaches rank 12): the pairs (min to the first, max to the second), median in slot 15.
const uchar kMedian25[][2] = {
    {0, 1}, {2, 3}, {0, 2}, {1, 3}, {1, 2}, {4, 5}, {6, 7}, {4, 6}, {5, 7}, {5, 6},
    {0, 4}, {2, 6}, {2, 4}, {1, 5}, {3, 7}, {3, 5}, {1, 2}, {3, 4}, {5, 6}, {8, 9},
    {10, 11}, {8, 10}, {9, 11}, {9, 10}, {12, 13}, {14, 15}, {12, 14}, {13, 15}, {13, 14}, {8, 12},
    {10, 14}, {10, 12}, {9, 13}, {11, 15}, {11, 13}, {9, 10}, {11, 12}, {13, 14}, {0, 8}, {4, 12},
    {4, 8}, {2, 10}, {6, 14}, {6, 10}, {2, 4}, {6, 8}, {10, 12}, {1, 9}, {5, 13}, {5, 9},
    {3, 11}, {7, 15}, {7, 11}, {3, 5}, {7, 9}, {11, 13}, {1, 2}, {3, 4}, {5, 6}, {7, 8},
    {9, 10}, {11, 12}, {13, 14}, {16, 17}, {18, 19}, {16, 18}, {17, 19}, {17, 18}, {20, 21}, {22, 23},
    {20, 22}, {21, 23}, {21, 22}, {16, 20}, {18, 22}, {18, 20}, {17, 21}, {19, 23}, {19, 21}, {17, 18},
    {19, 20}, {21, 22}, {20, 16}, {22, 18}, {22, 16}, {21, 17}, {19, 24}, {23, 24}, {19, 21}, {23, 17},
    {19, 20}, {21, 22}, {23, 16}, {17, 18}, {8, 16}, {8, 0}, {4, 20}, {12, 20}, {12, 0}, {10, 18},
    {10, 2}, {6, 22}, {14, 22}, {14, 2}, {14, 0}, {9, 17}, {9, 1}, {5, 21}, {13, 21}, {13, 1},
    {3, 19}, {11, 24}, {11, 19}, {7, 23}, {15, 23}, {15, 19}, {15, 1}, {15, 0},
};

// Median keys of the 5 x 5 windows whose left columns are 0 .. count - 1 of the five key rows
// at `keyTop` (row stride w), 32 windows at a time, each XOR 0x80. Each row is read up to 35
// bytes past the last window's left column; `medians` has room for count rounded up to 32.
__attribute__((target("avx2"))) void medianKeys25(const uchar* keyTop, int w, int count, uchar* medians)
{
    for (int x = 0; x < count; x += 32) {
        __m256i v[25];
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r)
                v[c * 5 + r] =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keyTop + size_t(r) * size_t(w) + size_t(x + c)));
#pragma GCC unroll 128
        for (const auto& p : kMedian25) {
            const __m256i lo = _mm256_min_epu8(v[p[0]], v[p[1]]);
            v[p[1]] = _mm256_max_epu8(v[p[0]], v[p[1]]);
            v[p[0]] = lo;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(medians + x), _mm256_xor_si256(v[15], _mm256_set1_epi8(char(0x80))));
    }
}

// The winners of `count` 5 x 5 windows whose keys start at columns + 5 i (median keys in
// medians[i]) written to out[i], the window's top left pixel at srcTop + i. The first two
// partition steps of eight windows at a time run side by side (they have no branches), then each
// window goes on alone.
__attribute__((target(DMX_MEDIAN_AVX512_TARGET))) void winners5Wide(const uchar* columns, const uchar* medians,
                                                                    int count, const quint32* srcTop, quint32* out,
                                                                    int w)
{
    constexpr int group = 8;
    WholeStep steps[group];
    const __m256i unused = _mm256_setzero_si256();
    int x = 0;
    for (; x + group <= count; x += group) {
#pragma GCC unroll 8
        for (int i = 0; i < group; ++i)
            firstStepWide(columns + size_t(x + i) * 5, steps[i]);
#pragma GCC unroll 8
        for (int i = 0; i < group; ++i)
            nextStepWide(steps[i]);
        for (int i = 0; i < group; ++i) {
            const uchar* keys = columns + size_t(x + i) * 5;
            int index = shortcutWinner(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys)), 25, medians[x + i]);
            const WholeStep& st = steps[i];
            if (index < 0)
                index = finishWhole(steps[i].a, 25, st.low, st.high, st.hh, st.next, st.keys, unused, unused);
            out[x + i] = srcTop[qsizetype(index % 5) * w + x + i + index / 5];
        }
    }
    for (; x < count; ++x) {
        const unsigned index = unsigned(selectWhole(columns + size_t(x) * 5, 25, medians[x]));
        out[x] = srcTop[qsizetype(index % 5) * w + x + int(index / 5)];
    }
}

// One row of whole n x n windows (n = N) from x = from to to, whose top rows start at keyTop and
// srcTop: the keys of the n rows copied column by column, then each window's winner. A constant side turns the copy
// into straight code and the winner's column and row into multiplications.
template <int N>
__attribute__((target("avx2,bmi,lzcnt"))) void wholeRow(const uchar* keyTop, const quint32* srcTop, quint32* out, int w,
                                                     int from, int to, uchar* columns, uchar* medians)
{
    for (int x = 0; x < w; ++x)
        for (int r = 0; r < N; ++r)
            columns[size_t(x) * N + size_t(r)] = uchar(keyTop[size_t(r) * size_t(w) + size_t(x)] ^ 0x80u);
    constexpr int half = N / 2;
    if (N == 5)
        medianKeys25(keyTop, w, to - from, medians);
#if defined(DMX_MEDIAN_AVX512)
    if (N == 5 && hasAvx512Whole()) {
        winners5Wide(columns, medians, to - from, srcTop, out + from, w);
        return;
    }
#endif
    for (int x = from; x < to; ++x) {
        const int x0 = x - half;
        const int median = N == 5 ? int(medians[x0]) : -1;
        const unsigned index = unsigned(selectWhole(columns + size_t(x0) * N, N * N, median));
        out[x] = srcTop[qsizetype(index % N) * w + x0 + int(index / N)];
    }
}

__attribute__((target("avx2,bmi,lzcnt"))) void wholeRow(int n, const uchar* keyTop, const quint32* srcTop, quint32* out,
                                                     int w, uchar* columns, uchar* medians)
{
    const int from = n / 2, to = w - (n - 1 - n / 2);
    // Whole windows are at most 5 x 5.
    switch (n) {
    case 1:
        wholeRow<1>(keyTop, srcTop, out, w, from, to, columns, medians);
        break;
    case 2:
        wholeRow<2>(keyTop, srcTop, out, w, from, to, columns, medians);
        break;
    case 3:
        wholeRow<3>(keyTop, srcTop, out, w, from, to, columns, medians);
        break;
    case 4:
        wholeRow<4>(keyTop, srcTop, out, w, from, to, columns, medians);
        break;
    default:
        wholeRow<5>(keyTop, srcTop, out, w, from, to, columns, medians);
        break;
    }
}
#endif

// Colour median of a band: keys of the rows the windows reach, computed once; each window's
// packed entries gathered column by column; the winner's index names its position.
void medianColourRows(const FilterThreadWorkerReq* req, int n, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight, h = n / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // Rows cost unevenly (ties on the median key need the longer selection), so the bands of a
    // run take pieces of all their rows in turn; a band alone keeps to its own rows.
    int first = start, last = end;
    const bool shared = req->activeBands > 1 && req->bands.size() >= req->activeBands;
    if (shared) {
        for (int i = 0; i < req->activeBands; ++i) {
            const QVariantMap& other = req->bands[i];
            first = std::min(first, std::max(0, other.value(QStringLiteral("startY")).toInt()));
            last = std::max(last, std::min(hgt, other.value(QStringLiteral("endY")).toInt()));
        }
    }
    constexpr int pieceRows = 8;
    const int keyRows = (shared ? pieceRows : end - start) + n - 1;
    // Padded for the median network's reads past the last window of a row.
    std::vector<uchar> keys(size_t(std::max(0, keyRows)) * size_t(w) + 64);
    const size_t capacity = windowCapacity(n, w, hgt);
    const bool packed = capacity <= (size_t(1) << 24);
    std::vector<quint32> entries(packed ? capacity : 0);
    std::vector<int> wide(packed ? 0 : capacity), positions(packed ? 0 : capacity);
#if defined(DMX_MEDIAN_AVX2)
    const bool masked = capacity <= 33 && hasAvx2();
    alignas(32) quint16 small[32] = {};
    // Whole windows of up to 5 x 5 read their keys from a copy of the window rows laid out
    // column by column (the gathering order), so a window is n * n consecutive bytes.
    const bool whole = masked && n <= 5 && hgt >= n && w >= n && hasAvx2Bits();
    std::vector<uchar> columns(whole ? size_t(n) * size_t(w) + 32 : 0);
    std::vector<uchar> medians(whole && n == 5 ? size_t(w) + 32 : 0);
#endif
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    int reported = 0;
    auto nextPiece = [&](bool firstPiece) {
        return shared ? first + req->rowsTaken.take(pieceRows) : firstPiece ? start : end;
    };
    const int stop = shared ? last : end;
    for (int pieceStart = nextPiece(true); pieceStart < stop; pieceStart = nextPiece(false)) {
        const int pieceEnd = shared ? std::min(last, pieceStart + pieceRows) : end;
        // An even side reaches one pixel further up and left than down and right.
        const int firstRow = std::max(0, pieceStart - h), lastRow = std::min(hgt - 1, pieceEnd - 1 - h + n - 1);
        for (int yy = firstRow; yy <= lastRow; ++yy) {
            const quint32* line = src + qsizetype(yy) * w;
            uchar* out = keys.data() + size_t(yy - firstRow) * size_t(w);
            for (int x = 0; x < w; ++x)
                out[x] = luminanceKey(line[x]);
        }
        for (int y = pieceStart; y < pieceEnd; ++y) {
            const int y0 = std::max(0, y - h), y1 = std::min(hgt - 1, y - h + n - 1);
            const int rows = y1 - y0 + 1;
            const uchar* keyTop = keys.data() + size_t(y0 - firstRow) * size_t(w);
            quint32* out = dst + qsizetype(y) * w;
            int inFrom = w, inTo = w;
#if defined(DMX_MEDIAN_AVX2)
            if (whole && rows == n) {
                wholeRow(n, keyTop, src + qsizetype(y0) * w, out, w, columns.data(), medians.data());
                inFrom = h;
                inTo = w - (n - 1 - h);
            }
#endif
            for (int x = 0; x < w; ++x) {
                // The row's whole windows are written already.
                if (x == inFrom)
                    x = inTo;
                if (x >= w)
                    break;
                const int x0 = std::max(0, x - h), x1 = std::min(w - 1, x - h + n - 1);
                int count = 0, index;
#if defined(DMX_MEDIAN_AVX2)
                if (masked) {
                    for (int xx = x0; xx <= x1; ++xx)
                        for (int r = 0; r < rows; ++r, ++count)
                            small[count] = quint16((keyTop[size_t(r) * size_t(w) + size_t(xx)] << 8) | count);
                    index = selectMasked(small, count);
                } else
#endif
                if (packed) {
                    for (int xx = x0; xx <= x1; ++xx)
                        for (int r = 0; r < rows; ++r, ++count)
                            entries[size_t(count)] = (quint32(keyTop[size_t(r) * size_t(w) + size_t(xx)]) << 24) | quint32(count);
                    index = selectPackedByKey(entries.data(), count);
                } else {
                    // Windows past 2^24 entries keep the index in an array of its own.
                    for (int xx = x0; xx <= x1; ++xx)
                        for (int r = 0; r < rows; ++r, ++count) {
                            wide[size_t(count)] = keyTop[size_t(r) * size_t(w) + size_t(xx)];
                            positions[size_t(count)] = count;
                        }
                    index = selectMedianByKey(wide.data(), positions.data(), count);
                }
                out[x] = src[qsizetype(y0 + index % rows) * w + x0 + index / rows];
            }
            // A band's progress counts the rows it did, up to its own, and the rest at its end.
            if (reported < end - start) {
                ++reported;
                worker->stepProgress(1);
            }
        }
    }
    if (reported < end - start)
        worker->stepProgress(end - start - reported);
}

void medianGray3OnGpu(FilterThreadWorkerReq* req, FilterThreadWorker* worker)
{
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("median.cl"), QStringLiteral("median3"), 1, 1))
        return;
    runRowWindowPieces(runner, req, worker);
}

} // namespace

int selectMedian(int* a, int count)
{
    if (count <= 0)
        return 0;
    return selectMiddle(a, count, [](int x, int y) { return x > y; });
}

int selectMedianByKey(int* a, int* p, int count)
{
    if (count <= 0)
        return 0;
    auto swapBoth = [a, p](int i, int j) {
        std::swap(a[i], a[j]);
        std::swap(p[i], p[j]);
    };
    int low = 0, high = count - 1;
    const int k = (count - 1) / 2;
    for (;;) {
        if (high <= low)
            return p[k];
        if (high == low + 1) {
            if (a[low] > a[high])
                swapBoth(low, high);
            return p[k];
        }
        const int middle = (low + high) / 2;
        if (a[middle] > a[high])
            swapBoth(middle, high);
        if (a[low] > a[high])
            swapBoth(low, high);
        if (a[middle] > a[low])
            swapBoth(middle, low);
        swapBoth(middle, low + 1);
        int ll = low + 1, hh = high;
        for (;;) {
            do
                ++ll;
            while (a[low] > a[ll]);
            do
                --hh;
            while (a[hh] > a[low]);
            if (hh < ll)
                break;
            swapBoth(ll, hh);
        }
        swapBoth(low, hh);
        if (hh <= k)
            low = ll;
        if (hh >= k)
            high = hh - 1;
    }
}

void kernelMedianBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int n = band.value(QStringLiteral("radius")).toInt();
    if (n < 1) {
        copyRows(req, start, end, worker);
        return;
    }
    const bool grey = band.value(QStringLiteral("isgray")).toInt() != 0;
    // An odd side is centred, so the grey 3 x 3 window is the one of "MedianBlurGray3".
    if (grey && n == 3) {
        medianGray3Rows(req, n, start, end, worker);
        return;
    }
    if (!grey) {
        medianColourRows(req, n, start, end, worker);
        return;
    }
    const int w = req->srcWidth, hgt = req->srcHeight, h = n / 2;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    std::vector<int> keys(windowCapacity(n, w, hgt));
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // An even side reaches one pixel further up and left than down and right.
        const int y0 = std::max(0, y - h), y1 = std::min(hgt - 1, y - h + n - 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - h), x1 = std::min(w - 1, x - h + n - 1);
            int count = 0;
            // Column by column, the gathering order of the colour median too.
            for (int xx = x0; xx <= x1; ++xx)
                for (int yy = y0; yy <= y1; ++yy)
                    keys[size_t(count++)] = int((src[qsizetype(yy) * w + xx] >> 16) & 0xff);
            const quint32 p = src[qsizetype(y) * w + x];
            dst[qsizetype(y) * w + x] = greyWord(selectMedian(keys.data(), count), p >> 24);
        }
        worker->stepProgress(1);
    }
}

void kernelMedianBlurGray3(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int n = band.value(QStringLiteral("radius")).toInt();
    if (req->gpu) {
        if (!gpuImagesUsable(req, worker))
            return;
        // The device program knows the 3 x 3 window only; other sides run here over the whole image.
        if (n == 3) {
            medianGray3OnGpu(req, worker);
            return;
        }
        QVariantMap whole = band;
        whole.insert(QStringLiteral("startY"), 0);
        whole.insert(QStringLiteral("endY"), req->srcHeight);
        int start, end;
        if (!sameSizeRowBand(req, whole, &start, &end))
            return;
        if (n < 1)
            copyRows(req, start, end, worker);
        else
            medianGray3Rows(req, n, start, end, worker);
        return;
    }
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    if (n < 1)
        copyRows(req, start, end, worker);
    else
        medianGray3Rows(req, n, start, end, worker);
}
