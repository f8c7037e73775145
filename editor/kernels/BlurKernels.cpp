#include "editor/kernels/BlurKernels.h"

// The vector helpers below are always inlined; no vector crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

// The line filters work on several lines at once: a block of rows (row pass) or columns
// (column pass) is gathered into one buffer, position after position, with the channels of all
// lines side by side ("lanes"), so the inner loops run over contiguous lanes.
// Hot loops get a clone for wider vector units, chosen at run time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define DMX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DMX_VECTOR_CLONES
#endif

namespace {

typedef float V8 __attribute__((vector_size(32)));
typedef int V8i __attribute__((vector_size(32)));

inline V8 load8(const float* p)
{
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store8(int* p, V8 v)
{
    const V8i t = __builtin_convertvector(v, V8i);
    std::memcpy(p, &t, sizeof t);
}

enum class Family { Blur, BlurGray, Alpha8, Gaussian };

constexpr int kRowGroup = 8;     // rows per block in the row pass
constexpr int kColumnGroup = 16; // columns per block in the column pass
// The bytes of 16-bit ring rows one output row of the Gaussian strips sums over. For the short
// windows of the strided forms they stay in the first-level cache with the rows written and read
// beside them; longer windows are kept to the second-level cache.
constexpr int kShortWindowBytes = 26624;
constexpr int kLongWindowBytes = 106496;
constexpr int kMaxStridedE = 8;

template <typename T>
void gatherRows(std::vector<T>& q, const uchar* base, qsizetype stride, int ch, int rows, int n, int padL, int padR)
{
    const int lanes = rows * ch;
    const int positions = n + padL + padR;
    q.resize(size_t(positions) * lanes);
    for (int r = 0; r < rows; ++r) {
        const uchar* row = base + r * stride;
        T* out = q.data() + r * ch;
        for (int j = 0; j < positions; ++j) {
            const uchar* p = row + std::clamp(j - padL, 0, n - 1) * ch;
            T* o = out + qsizetype(j) * lanes;
            for (int c = 0; c < ch; ++c)
                o[c] = T(p[c]);
        }
    }
}

template <typename T>
void gatherColumns(std::vector<T>& q, const uchar* base, qsizetype stride, int ch, int x0, int cols, int n, int padL,
                   int padR)
{
    const int lanes = cols * ch;
    const int positions = n + padL + padR;
    q.resize(size_t(positions) * lanes);
    for (int j = 0; j < positions; ++j) {
        const uchar* row = base + std::clamp(j - padL, 0, n - 1) * stride + qsizetype(x0) * ch;
        T* o = q.data() + qsizetype(j) * lanes;
        for (int i = 0; i < lanes; ++i)
            o[i] = T(row[i]);
    }
}

// Running triangle filter: weights r + 1 - |k| over 2d + 1 taps (see Blur).
// The running sums live in S, T, A and B (lanes each), which nothing else points into, so the
// lane loops become vector code.
template <typename Acc>
inline void triangleLinesIn(const int* __restrict q, int lanes, int n, int d, float c, float norm, int* __restrict out,
                            Acc* __restrict S, Acc* __restrict T, Acc* __restrict A, Acc* __restrict B)
{
    std::fill(S, S + lanes, Acc(0));
    std::fill(T, T + lanes, Acc(0));
    std::fill(A, A + lanes, Acc(0));
    std::fill(B, B + lanes, Acc(0));
    auto p = [&](int j) { return q + qsizetype(j + d) * lanes; };
    for (int k = -d; k <= d; ++k) {
        const int* pk = p(k);
        const Acc w = Acc(d + 1 - std::abs(k));
        for (int l = 0; l < lanes; ++l) {
            S[l] += w * pk[l];
            T[l] += pk[l];
            if (k >= 1)
                A[l] += pk[l];
            else
                B[l] += pk[l];
        }
    }
    {
        const int* pk = p(d + 1);
        for (int l = 0; l < lanes; ++l)
            A[l] += pk[l];
    }
    for (int x = 0; x < n; ++x) {
        int* o = out + qsizetype(x) * lanes;
        for (int l = 0; l < lanes; ++l)
            o[l] = int(std::floor((float(S[l]) - float(T[l]) * c) / norm + 0.5f));
        if (x == n - 1)
            break;
        const int* in1 = p(x + d + 1);
        const int* in2 = p(x + d + 2);
        const int* leaving = p(x - d);
        const int* next = p(x + 1);
        for (int l = 0; l < lanes; ++l) {
            S[l] += A[l] - B[l];
            T[l] += in1[l] - leaving[l];
            A[l] += in2[l] - next[l];
            B[l] += next[l] - leaving[l];
        }
    }
}

// Up to 64 lanes (a block of rows or columns) on the stack, with a clone for wider vectors.
constexpr int kStackLanes = 64;

DMX_VECTOR_CLONES void triangleLinesInt(const int* q, int lanes, int n, int d, float c, float norm, int* out)
{
    int sums[4][kStackLanes];
    triangleLinesIn<int>(q, lanes, n, d, c, norm, out, sums[0], sums[1], sums[2], sums[3]);
}

template <typename Acc>
void triangleLines(const int* q, int lanes, int n, int d, float c, float norm, int* out)
{
    if constexpr (std::is_same_v<Acc, int>) {
        if (lanes <= kStackLanes) {
            triangleLinesInt(q, lanes, n, d, c, norm, out);
            return;
        }
    }
    std::vector<Acc> sums(size_t(lanes) * 4);
    Acc* S = sums.data();
    triangleLinesIn<Acc>(q, lanes, n, d, c, norm, out, S, S + lanes, S + 2 * lanes, S + 3 * lanes);
}

// Direct Gaussian window sum; all values are integers below 2^24, so float sums are exact.
// Blocks of 32 outputs stay in registers over all taps.
DMX_VECTOR_CLONES void gaussianDirect(const float* q, int lanes, int n, int e, const std::vector<float>& v, int* out)
{
    const int count = n * lanes;
    const float* w = v.data();
    const float vc = w[e];
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const float* centre = q + qsizetype(e) * lanes + i;
        V8 a0 = vc * load8(centre), a1 = vc * load8(centre + 8);
        V8 a2 = vc * load8(centre + 16), a3 = vc * load8(centre + 24);
        for (int j = 0; j < e; ++j) {
            const float wj = w[j];
            const float* left = q + qsizetype(j) * lanes + i;
            const float* right = q + qsizetype(2 * e - j) * lanes + i;
            a0 += wj * (load8(left) + load8(right));
            a1 += wj * (load8(left + 8) + load8(right + 8));
            a2 += wj * (load8(left + 16) + load8(right + 16));
            a3 += wj * (load8(left + 24) + load8(right + 24));
        }
        store8(out + i, a0);
        store8(out + i + 8, a1);
        store8(out + i + 16, a2);
        store8(out + i + 24, a3);
    }
    for (; i < count; ++i) {
        float a = vc * q[qsizetype(e) * lanes + i];
        for (int j = 0; j < e; ++j)
            a += w[j] * (q[qsizetype(j) * lanes + i] + q[qsizetype(2 * e - j) * lanes + i]);
        out[i] = int(a);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define DMX_HAVE_AVX2_PATH 1
// The same window sums in 16-bit pairs: the pair sums (at most 510) of two taps are multiplied
// by their weights (at most 1024) and added in 32 bits by one instruction. Exact integers, so the
// result equals the float form.
__attribute__((target("avx2"))) inline __m256i load(const qint16* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Sixteen bytes widened to sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i load(const uchar* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) void gaussianDirectAvx2(const qint16* q, int lanes, int n, int e, const int* w,
                                                        int* out)
{
    const int count = n * lanes;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        int j = 0;
        for (; j + 1 < e; j += 2) {
            const __m256i a = _mm256_add_epi16(load(q + qsizetype(j) * lanes + i),
                                               load(q + qsizetype(2 * e - j) * lanes + i));
            const __m256i b = _mm256_add_epi16(load(q + qsizetype(j + 1) * lanes + i),
                                               load(q + qsizetype(2 * e - j - 1) * lanes + i));
            const __m256i wp = _mm256_set1_epi32(int((quint32(w[j + 1]) << 16) | quint32(w[j] & 0xffff)));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wp));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wp));
        }
        const __m256i a = j < e ? _mm256_add_epi16(load(q + qsizetype(j) * lanes + i),
                                                   load(q + qsizetype(2 * e - j) * lanes + i))
                                : _mm256_setzero_si256();
        const __m256i c = load(q + qsizetype(e) * lanes + i);
        const __m256i wp = _mm256_set1_epi32(int((quint32(w[e]) << 16) | quint32((j < e ? w[j] : 0) & 0xffff)));
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, c), wp));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, c), wp));
        // unpack works per 128-bit half: lo holds lanes 0-3 and 8-11, hi lanes 4-7 and 12-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; i < count; ++i) {
        int v = w[e] * q[qsizetype(e) * lanes + i];
        for (int k = 0; k < e; ++k)
            v += w[k] * (q[qsizetype(k) * lanes + i] + q[qsizetype(2 * e - k) * lanes + i]);
        out[i] = v;
    }
}
#endif

std::atomic<bool> s_integerPath{true};

bool useIntegerPath()
{
#ifdef DMX_HAVE_AVX2_PATH
    static const bool available = __builtin_cpu_supports("avx2");
    return available && s_integerPath.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// The same sums updated from one position to the next through the places where the integer
// weights change: exact, and cheaper than the window when the weights are few and flat.
void gaussianIncremental(const int* q, int lanes, int n, int e, const std::vector<int>& v,
                         const std::vector<std::pair<int, int>>& changes, int* out)
{
    std::vector<int> S(lanes, 0);
    for (int j = 0; j <= 2 * e; ++j) {
        if (v[j] == 0)
            continue;
        const int* pj = q + qsizetype(j) * lanes;
        for (int l = 0; l < lanes; ++l)
            S[l] += v[j] * pj[l];
    }
    for (int x = 0; x < n; ++x) {
        int* o = out + qsizetype(x) * lanes;
        std::memcpy(o, S.data(), sizeof(int) * lanes);
        if (x == n - 1)
            break;
        for (const auto& change : changes) {
            const int* pj = q + qsizetype(x + change.first) * lanes;
            const int cj = change.second;
            int* s = S.data();
            for (int l = 0; l < lanes; ++l)
                s[l] += cj * pj[l];
        }
    }
}

int sharpenChannel(int o, int b, float f, int threshold)
{
    if (threshold == 0 || std::abs(o - b) * 2 >= threshold) {
        const int v = int(float(o) + float(o - b) * f);
        return std::clamp(v, 0, 255);
    }
    return o;
}

struct Settings {
    Family family;
    int pass = 1;
    float radius = 0;
    bool sharpen = false;
    int threshold = 0;
    float amount = 0;
    const uchar* lut = nullptr;
    // triangle
    int d = 0;
    float c = 0;
    float norm = 1;
    // gaussian
    int e = 0;
    std::vector<int> weights;
    std::vector<float> weightsF;
    std::vector<std::pair<int, int>> changes;
    bool incremental = false;
};

// Writes one filtered pixel (v: the filtered channels in memory order b, g, r, a).
inline void packPixel(const Settings& s, const int* v, const uchar* source, uchar* out)
{
    switch (s.family) {
    case Family::Alpha8: {
        int x = v[0];
        if (s.pass != 1 && s.lut)
            out[0] = s.lut[std::clamp(x, 0, 255)];
        else
            out[0] = uchar(std::min(x, 255));
        return;
    }
    case Family::Blur: {
        int ch[4] = {v[0], v[1], v[2], v[3]};
        if (s.pass != 1 && s.sharpen) {
            for (int c = 0; c < 4; ++c)
                ch[c] = sharpenChannel(source[c], ch[c], s.amount, s.threshold);
        }
        const int a = std::min(ch[3], 255);
        out[0] = uchar(std::min(ch[0], a));
        out[1] = uchar(std::min(ch[1], a));
        out[2] = uchar(std::min(ch[2], a));
        out[3] = uchar(a);
        return;
    }
    case Family::BlurGray: {
        int g = v[2];
        int a = v[3];
        if (s.pass != 1 && s.sharpen) {
            g = sharpenChannel(source[2], g, s.amount, s.threshold);
            a = sharpenChannel(source[3], a, s.amount, s.threshold);
        }
        a = std::min(a, 255);
        g = std::min(g, a);
        out[0] = out[1] = out[2] = uchar(g);
        out[3] = uchar(a);
        return;
    }
    case Family::Gaussian: {
        int ch[4];
        for (int c = 0; c < 4; ++c)
            ch[c] = std::min((v[c] + 512) >> 10, 255);
        if (s.pass != 1 && s.sharpen) {
            for (int c = 0; c < 3; ++c)
                ch[c] = sharpenChannel(source[c], ch[c], s.amount, s.threshold);
        }
        const int a = ch[3];
        out[0] = uchar(std::min(ch[0], a));
        out[1] = uchar(std::min(ch[1], a));
        out[2] = uchar(std::min(ch[2], a));
        out[3] = uchar(a);
        return;
    }
    }
}

void prepareGaussian(Settings& s)
{
    const QVector<int> w = gaussianBlurWeights(s.radius);
    s.e = (w.size() - 1) / 2;
    s.weights.assign(w.begin(), w.end());
    s.weightsF.assign(w.begin(), w.end());
    int directTaps = 0;
    for (int j = 0; j <= s.e; ++j)
        directTaps += s.weights[j] != 0;
    for (int j = 0; j <= 2 * s.e + 1; ++j) {
        const int before = j > 0 ? s.weights[j - 1] : 0;
        const int here = j <= 2 * s.e ? s.weights[j] : 0;
        if (before != here)
            s.changes.emplace_back(j, before - here);
    }
    s.incremental = int(s.changes.size()) < directTaps;
}

// Filters a gathered block of lines into out (n positions x lanes).
void filterLines(const Settings& s, std::vector<int>& qi, std::vector<float>& qf, int lanes, int n, int* out)
{
    if (s.family == Family::Gaussian) {
        if (s.incremental)
            gaussianIncremental(qi.data(), lanes, n, s.e, s.weights, s.changes, out);
        else
            gaussianDirect(qf.data(), lanes, n, s.e, s.weightsF, out);
        return;
    }
    const double peak = 255.0 * double(s.d + 1) * double(s.d + 1) * 2;
    if (peak < 2147483647.0)
        triangleLines<int>(qi.data(), lanes, n, s.d, s.c, s.norm, out);
    else
        triangleLines<qint64>(qi.data(), lanes, n, s.d, s.c, s.norm, out);
}

// Writes a run of filtered pixels: v / 1024 rounded (the weights sum to 1024), colours limited
// to alpha.
void packGaussianRun(const int* v, uchar* out, int pixels)
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= pixels; k += 4) {
        const __m128i half = _mm_set1_epi32(512);
        auto load = [&](int i) {
            return _mm_srai_epi32(_mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), half), 10);
        };
        const __m128i p0 = load(4 * k);
        const __m128i p1 = load(4 * k + 4);
        const __m128i p2 = load(4 * k + 8);
        const __m128i p3 = load(4 * k + 12);
        __m128i a = _mm_packs_epi32(p0, p1);
        __m128i b = _mm_packs_epi32(p2, p3);
        const __m128i alphaA = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xff), 0xff);
        const __m128i alphaB = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, 0xff), 0xff);
        a = _mm_min_epi16(a, alphaA);
        b = _mm_min_epi16(b, alphaB);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), _mm_packus_epi16(a, b));
    }
#endif
    for (; k < pixels; ++k) {
        const int a = std::min((v[4 * k + 3] + 512) >> 10, 255);
        out[4 * k + 0] = uchar(std::min((v[4 * k + 0] + 512) >> 10, a));
        out[4 * k + 1] = uchar(std::min((v[4 * k + 1] + 512) >> 10, a));
        out[4 * k + 2] = uchar(std::min((v[4 * k + 2] + 512) >> 10, a));
        out[4 * k + 3] = uchar(a);
    }
}

DMX_VECTOR_CLONES void widen(const uchar* in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = float(in[i]);
}

DMX_VECTOR_CLONES void widen(const uchar* in, qint16* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = qint16(in[i]);
}

// Direct Gaussian in cache-sized tiles. The row pass takes one row at a time, cut into tiles
// gathered with their margins. The column pass takes a block of columns and rolls a window of
// rows down it: the rows a tile still needs are gathered before the tile above is written back,
// since the pass rewrites its columns in place.
inline void filterTile(const float* q, int lanes, int n, int e, const Settings& s, int* out)
{
    gaussianDirect(q, lanes, n, e, s.weightsF, out);
}

inline void filterTile(const qint16* q, int lanes, int n, int e, const Settings& s, int* out)
{
#ifdef DMX_HAVE_AVX2_PATH
    gaussianDirectAvx2(q, lanes, n, e, s.weights.data(), out);
#endif
}

template <typename T>
void gaussianDirectTiled(const Settings& s, bool rows, int start, int end, int width, int height, const uchar* src,
                         qsizetype srcStride, uchar* dst, qsizetype dstStride, FilterThreadWorker* worker)
{
    const int e = s.e;
    std::vector<T> q;
    std::vector<int> out;
    if (rows) {
        const int tile = 1024;
        const int n = width;
        for (int y = start; y < end; ++y) {
            const uchar* line = src + y * srcStride;
            for (int p0 = 0; p0 < n; p0 += tile) {
                const int len = std::min(tile, n - p0);
                const int positions = len + 2 * e;
                q.resize(size_t(positions) * 4);
                // Margins repeat the end pixels; the inside is one contiguous run.
                const int inFirst = std::max(0, e - p0);
                const int inLast = std::min(positions, n - p0 + e);
                for (int j = 0; j < inFirst; ++j)
                    widen(line, q.data() + qsizetype(j) * 4, 4);
                widen(line + qsizetype(p0 - e + inFirst) * 4, q.data() + qsizetype(inFirst) * 4, (inLast - inFirst) * 4);
                for (int j = inLast; j < positions; ++j)
                    widen(line + qsizetype(n - 1) * 4, q.data() + qsizetype(j) * 4, 4);
                out.resize(size_t(len) * 4);
                filterTile(q.data(), 4, len, e, s, out.data());
                packGaussianRun(out.data(), dst + y * dstStride + qsizetype(p0) * 4, len);
            }
            worker->stepProgress(1);
        }
        return;
    }

    const int block = 128;
    const int tile = 64;
    const int n = height;
    for (int x0 = start; x0 < end; x0 += block) {
        const int count = std::min(block, end - x0);
        const int lanes = count * 4;
        auto sourceRow = [&](int j) { return dst + std::clamp(j, 0, n - 1) * dstStride + qsizetype(x0) * 4; };
        // Window rows [p0 - e, p0 + len + e) of the first tile.
        int first = std::min(tile, n);
        q.resize(size_t(first + 2 * e) * lanes);
        for (int j = 0; j < first + 2 * e; ++j)
            widen(sourceRow(j - e), q.data() + qsizetype(j) * lanes, lanes);
        for (int p0 = 0; p0 < n; p0 += tile) {
            const int len = std::min(tile, n - p0);
            out.resize(size_t(len) * lanes);
            filterTile(q.data(), lanes, len, e, s, out.data());
            const int next = p0 + len;
            if (next < n) {
                // Slide: keep the last 2e rows, read the new ones before writing this tile.
                const int nextLen = std::min(tile, n - next);
                std::memmove(q.data(), q.data() + qsizetype(len) * lanes, size_t(2 * e) * lanes * sizeof(T));
                q.resize(size_t(nextLen + 2 * e) * lanes);
                for (int j = 2 * e; j < nextLen + 2 * e; ++j)
                    widen(sourceRow(next - e + j), q.data() + qsizetype(j) * lanes, lanes);
            }
            for (int k = 0; k < len; ++k) {
                uchar* o = dst + (p0 + k) * dstStride + qsizetype(x0) * 4;
                const int* v = out.data() + qsizetype(k) * lanes;
                if (!s.sharpen)
                    packGaussianRun(v, o, count);
                else
                    for (int b = 0; b < count; ++b)
                        packPixel(s, v + 4 * b, src + (p0 + k) * srcStride + qsizetype(x0 + b) * 4, o + 4 * b);
            }
        }
        worker->stepProgress(count);
    }
}

// Both passes in one row band: each source row the band needs (its own rows and e above and
// below) is filtered once into a ring of rows, and each output row is summed from the
// ring and written once. The ring rows hold exactly what the row pass would have written, so
// the pixels equal those of the two separate passes.
struct WindowRows {
    std::vector<const qint16*> p; // p[j]: the line at offset j - e
};

// Sums of one window for count lanes: Σ w[j] * (p[j] + p[2e - j]) + w[e] * p[e].
template <typename In>
void windowSumPortable(const In* const* p, int e, const int* w, int count, int* out)
{
    const In* centre = p[e];
    const int wc = w[e];
    for (int i = 0; i < count; ++i)
        out[i] = wc * centre[i];
    for (int j = 0; j < e; ++j) {
        const In* a = p[j];
        const In* b = p[2 * e - j];
        const int wj = w[j];
        for (int i = 0; i < count; ++i)
            out[i] += wj * (int(a[i]) + int(b[i]));
    }
}

// Rounds the sums to 0..255 and limits the colours to the alpha (v: b, g, r, a per pixel).
void packSums(const int* v, int pixels, qint16* line16, uchar* line8)
{
    for (int k = 0; k < pixels; ++k) {
        const int a = std::min((v[4 * k + 3] + 512) >> 10, 255);
        const int b = std::min((v[4 * k + 0] + 512) >> 10, a);
        const int g = std::min((v[4 * k + 1] + 512) >> 10, a);
        const int r = std::min((v[4 * k + 2] + 512) >> 10, a);
        if (line16) {
            line16[4 * k + 0] = qint16(b);
            line16[4 * k + 1] = qint16(g);
            line16[4 * k + 2] = qint16(r);
            line16[4 * k + 3] = qint16(a);
        } else {
            line8[4 * k + 0] = uchar(b);
            line8[4 * k + 1] = uchar(g);
            line8[4 * k + 2] = uchar(r);
            line8[4 * k + 3] = uchar(a);
        }
    }
}

#ifdef DMX_HAVE_AVX2_PATH
// Rounds 16 lanes of sums (lo, hi as the 16-bit unpacks left them) to 0..255, limits the
// colours to the alpha and stores them to the 8-bit line.
__attribute__((target("avx2"))) inline void finishLanes(__m256i lo, __m256i hi, uchar* line8, int at)
{
    const __m256i half = _mm256_set1_epi32(512);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, half), 10);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, half), 10);
    // unpack and pack both work per 128-bit half, so packing lo with hi restores the order.
    __m256i v = _mm256_min_epi16(_mm256_packs_epi32(lo, hi), _mm256_set1_epi16(255));
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff);
    v = _mm256_min_epi16(v, alpha);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line8 + at), _mm256_castsi256_si128(bytes));
}

// The window sum, rounded and packed in registers, 16 lanes (4 pixels) at a time, into the 8-bit
// output. The tail goes through the portable form.
template <typename In>
__attribute__((target("avx2"))) void windowPackAvx2(const In* const* p, int e, const int* w, int count,
                                                    uchar* line8, int* tail)
{
    // The tap pairs, their pointers and weight pairs are set up once per line.
    constexpr int kMaxPairs = 32;
    const int pairs = e / 2;
    const bool odd = e % 2 != 0;
    const In* near0[kMaxPairs];
    const In* far0[kMaxPairs];
    const In* near1[kMaxPairs];
    const In* far1[kMaxPairs];
    __m256i weight[kMaxPairs];
    const bool hoisted = pairs <= kMaxPairs;
    if (hoisted) {
        for (int m = 0; m < pairs; ++m) {
            const int j = 2 * m;
            near0[m] = p[j];
            far0[m] = p[2 * e - j];
            near1[m] = p[j + 1];
            far1[m] = p[2 * e - j - 1];
            weight[m] = _mm256_set1_epi32(int((quint32(w[j + 1]) << 16) | quint32(w[j] & 0xffff)));
        }
    }
    const In* lastNear = odd ? p[e - 1] : p[e];
    const In* lastFar = odd ? p[e + 1] : p[e];
    const In* centre = p[e];
    const __m256i lastWeight =
        _mm256_set1_epi32(int((quint32(w[e]) << 16) | quint32((odd ? w[e - 1] : 0) & 0xffff)));
    int i = 0;
    // Two blocks of 16 lanes at once share the pointer and weight loads.
    for (; hoisted && i + 32 <= count; i += 32) {
        __m256i lo0 = _mm256_setzero_si256(), hi0 = _mm256_setzero_si256();
        __m256i lo1 = _mm256_setzero_si256(), hi1 = _mm256_setzero_si256();
        for (int m = 0; m < pairs; ++m) {
            const In* n0 = near0[m] + i;
            const In* f0 = far0[m] + i;
            const In* n1 = near1[m] + i;
            const In* f1 = far1[m] + i;
            const __m256i wm = weight[m];
            const __m256i a0 = _mm256_add_epi16(load(n0), load(f0));
            const __m256i b0 = _mm256_add_epi16(load(n1), load(f1));
            const __m256i a1 = _mm256_add_epi16(load(n0 + 16), load(f0 + 16));
            const __m256i b1 = _mm256_add_epi16(load(n1 + 16), load(f1 + 16));
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), wm));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), wm));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), wm));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), wm));
        }
        const __m256i a0 = odd ? _mm256_add_epi16(load(lastNear + i), load(lastFar + i)) : _mm256_setzero_si256();
        const __m256i a1 =
            odd ? _mm256_add_epi16(load(lastNear + i + 16), load(lastFar + i + 16)) : _mm256_setzero_si256();
        const __m256i c0 = load(centre + i);
        const __m256i c1 = load(centre + i + 16);
        lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, c0), lastWeight));
        hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, c0), lastWeight));
        lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, c1), lastWeight));
        hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, c1), lastWeight));
        finishLanes(lo0, hi0, line8, i);
        finishLanes(lo1, hi1, line8, i + 16);
    }
    for (; i + 16 <= count; i += 16) {
        __m256i lo = _mm256_setzero_si256();
        __m256i hi = _mm256_setzero_si256();
        if (hoisted) {
            for (int m = 0; m < pairs; ++m) {
                const __m256i a = _mm256_add_epi16(load(near0[m] + i), load(far0[m] + i));
                const __m256i b = _mm256_add_epi16(load(near1[m] + i), load(far1[m] + i));
                lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weight[m]));
                hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weight[m]));
            }
        } else {
            for (int j = 0; j + 1 < e; j += 2) {
                const __m256i a = _mm256_add_epi16(load(p[j] + i), load(p[2 * e - j] + i));
                const __m256i b = _mm256_add_epi16(load(p[j + 1] + i), load(p[2 * e - j - 1] + i));
                const __m256i wp = _mm256_set1_epi32(int((quint32(w[j + 1]) << 16) | quint32(w[j] & 0xffff)));
                lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wp));
                hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wp));
            }
        }
        const __m256i a = odd ? _mm256_add_epi16(load(lastNear + i), load(lastFar + i)) : _mm256_setzero_si256();
        const __m256i c = load(centre + i);
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, c), lastWeight));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, c), lastWeight));
        finishLanes(lo, hi, line8, i);
    }
    if (i < count) {
        std::vector<const In*> shifted(static_cast<size_t>(2 * e + 1));
        for (int j = 0; j <= 2 * e; ++j)
            shifted[size_t(j)] = p[j] + i;
        windowSumPortable(shifted.data(), e, w, count - i, tail);
        packSums(tail, (count - i) / 4, nullptr, line8 + i);
    }
}
// The window sum for taps at a fixed distance from each other (the next pixel of a widened row,
// or the next row of the ring), with the tap count known when compiled: the tap addresses are a
// base and a stride, and the loops unroll. The inputs are 16-bit, so every tap is a plain load.
template <int E>
struct PairWeights {
    __m256i pair[E / 2 + 1];
    __m256i last;
};

template <int E>
__attribute__((target("avx2"))) inline PairWeights<E> pairWeights(const int* w)
{
    PairWeights<E> p;
    for (int m = 0; m < E / 2; ++m)
        p.pair[m] = _mm256_set1_epi32(int((quint32(w[2 * m + 1]) << 16) | quint32(w[2 * m] & 0xffff)));
    p.last = _mm256_set1_epi32(int((quint32(w[E]) << 16) | quint32((E % 2 != 0 ? w[E - 1] : 0) & 0xffff)));
    return p;
}

// The sums of 16 lanes from base on, as the 16-bit unpacks leave them (see finishLanes).
template <int E, typename In>
__attribute__((target("avx2"))) inline void stridedSums(const In* base, qsizetype stride, const PairWeights<E>& w,
                                                        __m256i& lo, __m256i& hi)
{
    // A function object, not a lambda: clang does not pass the avx2 target on to a lambda.
    struct {
        const In* base;
        qsizetype stride;
        __attribute__((target("avx2"))) __m256i operator()(int j) const { return load(base + qsizetype(j) * stride); }
    } at{base, stride};
    lo = _mm256_setzero_si256();
    hi = _mm256_setzero_si256();
    for (int m = 0; m < E / 2; ++m) {
        const int j = 2 * m;
        const __m256i a = _mm256_add_epi16(at(j), at(2 * E - j));
        const __m256i b = _mm256_add_epi16(at(j + 1), at(2 * E - j - 1));
        lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w.pair[m]));
        hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w.pair[m]));
    }
    const __m256i a = E % 2 != 0 ? _mm256_add_epi16(at(E - 1), at(E + 1)) : _mm256_setzero_si256();
    const __m256i c = at(E);
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, c), w.last));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, c), w.last));
}

// Sums rounded to levels, 16 lanes in order. The inputs are at most 255 and the weights, none
// negative, add up to 1024, so the levels are at most 255 and need no limit.
__attribute__((target("avx2"))) inline __m256i roundedLevels(__m256i lo, __m256i hi)
{
    const __m256i half = _mm256_set1_epi32(512);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, half), 10);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, half), 10);
    return _mm256_packs_epi32(lo, hi);
}

// Rounds 16 lanes of sums, limits the colours to the alpha and stores them to a ring row and its copy.
__attribute__((target("avx2"))) inline void finishRingLanes(__m256i lo, __m256i hi, __m256i alphaWords, qint16* out,
                                                            qint16* copy)
{
    __m256i v = roundedLevels(lo, hi);
    v = _mm256_min_epi16(v, _mm256_shuffle_epi8(v, alphaWords));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy), v);
}

// The row pass of a strip: a row (its margins included) into a 16-bit ring row and its copy. The
// row is either widened already or read as the source's bytes, widened by the loads themselves.
template <int E, typename In>
__attribute__((target("avx2"))) void rowStridedAvx2(const In* base, const int* w, int count, qint16* out,
                                                    qint16* copy, const uchar* ahead)
{
    const PairWeights<E> weights = pairWeights<E>(w);
    // Each pixel's alpha word copied over its four words.
    const __m256i alphaWords =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14,
                         15, 14, 15, 14, 15);
    int i = 0;
    // Two blocks of four pixels at once: the second block's taps are the first's four pixels
    // on, so most loads serve both.
    for (; i + 32 <= count; i += 32) {
        // The next row's bytes are asked for a line at a time between the sums, so the requests
        // never queue up behind each other.
        if (ahead && (i & 63) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
        __m256i r[2 * E + 5];
        for (int j = 0; j < 2 * E + 5; ++j)
            r[j] = load(base + i + 4 * j);
        __m256i lo0 = _mm256_setzero_si256(), hi0 = _mm256_setzero_si256();
        __m256i lo1 = _mm256_setzero_si256(), hi1 = _mm256_setzero_si256();
        for (int m = 0; m < E / 2; ++m) {
            const int j = 2 * m;
            const __m256i a0 = _mm256_add_epi16(r[j], r[2 * E - j]);
            const __m256i b0 = _mm256_add_epi16(r[j + 1], r[2 * E - j - 1]);
            const __m256i a1 = _mm256_add_epi16(r[j + 4], r[2 * E - j + 4]);
            const __m256i b1 = _mm256_add_epi16(r[j + 5], r[2 * E - j + 3]);
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), weights.pair[m]));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), weights.pair[m]));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), weights.pair[m]));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), weights.pair[m]));
        }
        const __m256i a0 = E % 2 != 0 ? _mm256_add_epi16(r[E - 1], r[E + 1]) : _mm256_setzero_si256();
        const __m256i a1 = E % 2 != 0 ? _mm256_add_epi16(r[E + 3], r[E + 5]) : _mm256_setzero_si256();
        lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, r[E]), weights.last));
        hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, r[E]), weights.last));
        lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, r[E + 4]), weights.last));
        hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, r[E + 4]), weights.last));
        finishRingLanes(lo0, hi0, alphaWords, out + i, copy + i);
        finishRingLanes(lo1, hi1, alphaWords, out + i + 16, copy + i + 16);
    }
    for (; i + 16 <= count; i += 16) {
        __m256i lo, hi;
        stridedSums<E>(base + i, 4, weights, lo, hi);
        finishRingLanes(lo, hi, alphaWords, out + i, copy + i);
    }
    if (i < count) {
        const In* p[2 * E + 1];
        for (int j = 0; j <= 2 * E; ++j)
            p[j] = base + i + j * 4;
        int tail[16];
        windowSumPortable(p, E, w, count - i, tail);
        packSums(tail, (count - i) / 4, out + i, nullptr);
        std::memcpy(copy + i, out + i, size_t(count - i) * sizeof(qint16));
    }
}

// The column pass of a strip: ring rows stride apart into the 8-bit output, 32 lanes at a time
// so that one pack narrows two blocks.
template <int E>
__attribute__((target("avx2"))) void columnStridedAvx2(const qint16* base, qsizetype stride, const int* w, int count,
                                                       uchar* out)
{
    const PairWeights<E> weights = pairWeights<E>(w);
    const __m256i alphaBytes = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                                7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i lo0, hi0, lo1, hi1;
        stridedSums<E>(base + i, stride, weights, lo0, hi0);
        stridedSums<E>(base + i + 16, stride, weights, lo1, hi1);
        // packus works per 128-bit half: the quarters come out as 0, 2, 1, 3.
        __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(roundedLevels(lo0, hi0), roundedLevels(lo1, hi1)),
                                             0xd8);
        v = _mm256_min_epu8(v, _mm256_shuffle_epi8(v, alphaBytes));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    }
    if (i < count) {
        const qint16* p[2 * E + 1];
        for (int j = 0; j <= 2 * E; ++j)
            p[j] = base + i + qsizetype(j) * stride;
        int tail[32];
        windowSumPortable(p, E, w, count - i, tail);
        packSums(tail, (count - i) / 4, nullptr, out + i);
    }
}

// Two output rows at once from the ring: rows y and y + 1 share all but two of their taps, so
// each ring row is loaded once for both. Stream: the rows (16-byte aligned) are stored past the
// cache.
template <int E, bool Stream>
__attribute__((target("avx2"))) void columnPairStridedAvx2(const qint16* base, qsizetype stride, const int* w,
                                                           int count, uchar* out0, uchar* out1)
{
    const PairWeights<E> weights = pairWeights<E>(w);
    const __m256i alphaBytes = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                                7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i r[2 * E + 2];
        for (int j = 0; j < 2 * E + 2; ++j)
            r[j] = load(base + i + qsizetype(j) * stride);
        __m256i lo0 = _mm256_setzero_si256(), hi0 = _mm256_setzero_si256();
        __m256i lo1 = _mm256_setzero_si256(), hi1 = _mm256_setzero_si256();
        for (int m = 0; m < E / 2; ++m) {
            const int j = 2 * m;
            const __m256i a0 = _mm256_add_epi16(r[j], r[2 * E - j]);
            const __m256i b0 = _mm256_add_epi16(r[j + 1], r[2 * E - j - 1]);
            const __m256i a1 = _mm256_add_epi16(r[j + 1], r[2 * E - j + 1]);
            const __m256i b1 = _mm256_add_epi16(r[j + 2], r[2 * E - j]);
            lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, b0), weights.pair[m]));
            hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, b0), weights.pair[m]));
            lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, b1), weights.pair[m]));
            hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, b1), weights.pair[m]));
        }
        const __m256i a0 = E % 2 != 0 ? _mm256_add_epi16(r[E - 1], r[E + 1]) : _mm256_setzero_si256();
        const __m256i a1 = E % 2 != 0 ? _mm256_add_epi16(r[E], r[E + 2]) : _mm256_setzero_si256();
        lo0 = _mm256_add_epi32(lo0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a0, r[E]), weights.last));
        hi0 = _mm256_add_epi32(hi0, _mm256_madd_epi16(_mm256_unpackhi_epi16(a0, r[E]), weights.last));
        lo1 = _mm256_add_epi32(lo1, _mm256_madd_epi16(_mm256_unpacklo_epi16(a1, r[E + 1]), weights.last));
        hi1 = _mm256_add_epi32(hi1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a1, r[E + 1]), weights.last));
        // Row y in the low half, row y + 1 in the high half once the quarters are put in order.
        __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(roundedLevels(lo0, hi0), roundedLevels(lo1, hi1)),
                                             0xd8);
        v = _mm256_min_epu8(v, _mm256_shuffle_epi8(v, alphaBytes));
        if (Stream) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(out0 + i), _mm256_castsi256_si128(v));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out1 + i), _mm256_extracti128_si256(v, 1));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + i), _mm256_castsi256_si128(v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + i), _mm256_extracti128_si256(v, 1));
        }
    }
    for (int row = 0; row < 2 && i < count; ++row) {
        const qint16* p[2 * E + 1];
        for (int j = 0; j <= 2 * E; ++j)
            p[j] = base + i + qsizetype(j + row) * stride;
        int tail[16];
        windowSumPortable(p, E, w, count - i, tail);
        packSums(tail, (count - i) / 4, nullptr, (row == 0 ? out0 : out1) + i);
    }
}

// Runs the strided row form for the tap counts it is compiled for; false for others. It reads
// pixels 4 lanes apart (16-bit lanes or the source's bytes) and writes line16 and copy.
template <typename In>
bool rowStrided(int e, const In* base, const int* w, int count, qint16* line16, qint16* copy,
                const uchar* ahead = nullptr)
{
    switch (e) {
    case 1: rowStridedAvx2<1>(base, w, count, line16, copy, ahead); return true;
    case 2: rowStridedAvx2<2>(base, w, count, line16, copy, ahead); return true;
    case 3: rowStridedAvx2<3>(base, w, count, line16, copy, ahead); return true;
    case 4: rowStridedAvx2<4>(base, w, count, line16, copy, ahead); return true;
    case 5: rowStridedAvx2<5>(base, w, count, line16, copy, ahead); return true;
    case 6: rowStridedAvx2<6>(base, w, count, line16, copy, ahead); return true;
    case 7: rowStridedAvx2<7>(base, w, count, line16, copy, ahead); return true;
    case 8: rowStridedAvx2<8>(base, w, count, line16, copy, ahead); return true;
    default: return false;
    }
}

// The strided column form: ring rows stride lanes apart into the 8-bit line; false for tap
// counts it is not compiled for.
bool columnStrided(int e, const qint16* base, qsizetype stride, const int* w, int count, uchar* line8)
{
    switch (e) {
    case 1: columnStridedAvx2<1>(base, stride, w, count, line8); return true;
    case 2: columnStridedAvx2<2>(base, stride, w, count, line8); return true;
    case 3: columnStridedAvx2<3>(base, stride, w, count, line8); return true;
    case 4: columnStridedAvx2<4>(base, stride, w, count, line8); return true;
    case 5: columnStridedAvx2<5>(base, stride, w, count, line8); return true;
    case 6: columnStridedAvx2<6>(base, stride, w, count, line8); return true;
    case 7: columnStridedAvx2<7>(base, stride, w, count, line8); return true;
    case 8: columnStridedAvx2<8>(base, stride, w, count, line8); return true;
    default: return false;
    }
}

template <int E>
void columnPair(const qint16* base, qsizetype stride, const int* w, int count, uchar* out0, uchar* out1, bool stream)
{
    if (stream && (quintptr(out0) & 15) == 0 && (quintptr(out1) & 15) == 0)
        columnPairStridedAvx2<E, true>(base, stride, w, count, out0, out1);
    else
        columnPairStridedAvx2<E, false>(base, stride, w, count, out0, out1);
}

// The two-row column form for the tap counts it is compiled for; false for others.
bool columnPairStrided(int e, const qint16* base, qsizetype stride, const int* w, int count, uchar* out0, uchar* out1,
                       bool stream)
{
    switch (e) {
    case 1: columnPair<1>(base, stride, w, count, out0, out1, stream); return true;
    case 2: columnPair<2>(base, stride, w, count, out0, out1, stream); return true;
    case 3: columnPair<3>(base, stride, w, count, out0, out1, stream); return true;
    case 4: columnPair<4>(base, stride, w, count, out0, out1, stream); return true;
    case 5: columnPair<5>(base, stride, w, count, out0, out1, stream); return true;
    case 6: columnPair<6>(base, stride, w, count, out0, out1, stream); return true;
    case 7: columnPair<7>(base, stride, w, count, out0, out1, stream); return true;
    case 8: columnPair<8>(base, stride, w, count, out0, out1, stream); return true;
    default: return false;
    }
}

// Orders streamed stores before the band reports that it has finished.
void endStreaming()
{
    _mm_sfence();
}
#else
template <typename In>
bool rowStrided(int, const In*, const int*, int, qint16*, qint16*, const uchar* = nullptr)
{
    return false;
}

bool columnStrided(int, const qint16*, qsizetype, const int*, int, uchar*)
{
    return false;
}

bool columnPairStrided(int, const qint16*, qsizetype, const int*, int, uchar*, uchar*, bool)
{
    return false;
}

void endStreaming() {}
#endif
// Filters lanes count of window p into a 16-bit line or the 8-bit output; sums (count ints)
// is scratch space.
template <typename In>
void windowPack(bool vector, const In* const* p, int e, const int* w, int count, qint16* line16, uchar* line8,
                int* sums)
{
#ifdef DMX_HAVE_AVX2_PATH
    // The vector form writes 8-bit lines only; 16-bit ring rows come from the strided row form.
    if (vector && !line16) {
        windowPackAvx2(p, e, w, count, line8, sums);
        return;
    }
#endif
    windowSumPortable(p, e, w, count, sums);
    packSums(sums, count / 4, line16, line8);
}

// Whether a band of a request dispatched with both passes does both in its row pass.
// Alpha8 blurs up to this radius finish in the row pass.
constexpr int kMaxTentBothPasses = 64;
// Four-channel blurs up to this radius, whose weighted sums fit in 16 bits (255 (d + 1)^2).
constexpr int kMaxTentBlurBothPasses = 15;

bool runsBothPassesInRows(const Settings& s, const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    if (!band.value(QStringLiteral("rowsThenColumns")).toBool() || req->srcBits == req->dstBits)
        return false;
    if (s.family == Family::Alpha8)
        return s.d > 0 && s.d <= kMaxTentBothPasses;
    if (s.family == Family::Blur)
        return !s.sharpen && s.d > 0 && s.d <= kMaxTentBlurBothPasses;
    return s.family == Family::Gaussian && !s.incremental && s.e > 0;
}

// The triangle filter of Alpha8 masks as direct sums over the 2d + 1 taps: S with the weights
// d + 1 - |k|, T plain; the same whole numbers the running sums reach, so the same levels.
struct TentTaps {
    int d = 0;
    float c = 0.f;
    float norm = 1.f;
    int weight[2 * kMaxTentBothPasses + 1] = {};
};

inline int tentLevel(int S, int T, float c, float norm)
{
    return int(std::floor((float(S) - float(T) * c) / norm + 0.5f));
}

#if defined(__GNUC__) && defined(__x86_64__)
// Eight levels at a time, with the same single-precision steps as tentLevel.
__attribute__((target("avx2"))) int tentLevelsAvx2(const int* S, const int* T, int n, float c, float norm, int* out)
{
    const __m256 vc = _mm256_set1_ps(c), vn = _mm256_set1_ps(norm), half = _mm256_set1_ps(0.5f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256 s = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + x)));
        const __m256 t = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(T + x)));
        const __m256 v = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(s, _mm256_mul_ps(t, vc)), vn), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)));
    }
    return x;
}

// The weighted and plain sums of eight positions at a time along a padded row.
__attribute__((target("avx2"))) int tentRowSumsAvx2(const int* padded, int width, const TentTaps& t, int* S, int* T)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i s = _mm256_setzero_si256(), u = _mm256_setzero_si256();
        for (int k = 0; k <= 2 * t.d; ++k) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded + x + k));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(p, _mm256_set1_epi32(t.weight[k])));
            u = _mm256_add_epi32(u, p);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(T + x), u);
    }
    return x;
}

// The weighted and plain sums of eight columns at a time down the 2d + 1 rows.
__attribute__((target("avx2"))) int tentColumnSumsAvx2(const uchar* const* rows, int width, const TentTaps& t,
                                                       int* S, int* T)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i s = _mm256_setzero_si256(), u = _mm256_setzero_si256();
        for (int k = 0; k <= 2 * t.d; ++k) {
            const __m256i p =
                    _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + x)));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(p, _mm256_set1_epi32(t.weight[k])));
            u = _mm256_add_epi32(u, p);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(T + x), u);
    }
    return x;
}

// tentColumnStep eight columns at a time.
__attribute__((target("avx2"))) int tentColumnStepAvx2(const uchar* in, const uchar* out, const uchar* mid, int width,
                                                       int* S, int* T, int* L)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x)));
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + x)));
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + x)));
        auto* sp = reinterpret_cast<__m256i*>(S + x);
        auto* tp = reinterpret_cast<__m256i*>(T + x);
        auto* lp = reinterpret_cast<__m256i*>(L + x);
        const __m256i t = _mm256_loadu_si256(tp), l = _mm256_loadu_si256(lp);
        const __m256i r = _mm256_add_epi32(_mm256_sub_epi32(t, l), a);
        _mm256_storeu_si256(sp, _mm256_add_epi32(_mm256_loadu_si256(sp), _mm256_sub_epi32(r, l)));
        _mm256_storeu_si256(tp, _mm256_add_epi32(t, _mm256_sub_epi32(a, b)));
        _mm256_storeu_si256(lp, _mm256_add_epi32(l, _mm256_sub_epi32(m, b)));
    }
    return x;
}

// The sums of sixteen channels (four pixels) at a time along a padded row of premultiplied
// pixels, in 16 bits (the weighted sum stays below 2^16 up to kMaxTentBlurBothPasses taps),
// widened into S and T.
__attribute__((target("avx2"))) int tentPixelSumsAvx2(const quint16* padded, int lanes, const TentTaps& t, int* S,
                                                      int* T)
{
    int x = 0;
    for (; x + 16 <= lanes; x += 16) {
        __m256i s = _mm256_setzero_si256(), u = _mm256_setzero_si256();
        for (int k = 0; k <= 2 * t.d; ++k) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded + x + 4 * k));
            s = _mm256_add_epi16(s, _mm256_mullo_epi16(p, _mm256_set1_epi16(short(t.weight[k]))));
            u = _mm256_add_epi16(u, p);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(s)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x + 8),
                            _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s, 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(T + x), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(u)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(T + x + 8),
                            _mm256_cvtepu16_epi32(_mm256_extracti128_si256(u, 1)));
    }
    return x;
}

// The levels of premultiplied pixels from their sums (as tentLevel), written as bytes with alpha
// limited to 255 and colours to alpha; two pixels at a time. The quotient is taken with the
// reciprocal, a few units in the last place off the division, which moves the level only when
// the rounded sum lies that close to a whole number: those lanes (a few in a thousand) are
// divided as tentLevel does.
__attribute__((target("avx2"))) int tentPixelsAvx2(const int* S, const int* T, int lanes, float c, float norm,
                                                   uchar* out)
{
    const __m256 vc = _mm256_set1_ps(c), vn = _mm256_set1_ps(norm), half = _mm256_set1_ps(0.5f);
    const __m256 inverse = _mm256_set1_ps(1.0f / norm);
    // Levels stay below 2^9, where a unit in the last place is below 2^-14.
    const __m256 near = _mm256_set1_ps(1.0f / 1024), far = _mm256_set1_ps(1 - 1.0f / 1024);
    const __m256i top = _mm256_set1_epi32(255);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= lanes; x += 8) {
        const __m256 s = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(S + x)));
        const __m256 t = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(T + x)));
        const __m256 sum = _mm256_sub_ps(s, _mm256_mul_ps(t, vc));
        const __m256 f = _mm256_add_ps(_mm256_mul_ps(sum, inverse), half);
        __m256 whole = _mm256_round_ps(f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m256 part = _mm256_sub_ps(f, whole);
        const __m256 close = _mm256_or_ps(_mm256_cmp_ps(part, near, _CMP_LT_OQ), _mm256_cmp_ps(part, far, _CMP_GT_OQ));
        if (_mm256_movemask_ps(close))
            whole = _mm256_round_ps(_mm256_add_ps(_mm256_div_ps(sum, vn), half),
                                    _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m256i v = _mm256_cvttps_epi32(whole);
        // Each 128-bit half is one pixel: its alpha spread over the half.
        const __m256i a = _mm256_min_epi32(_mm256_shuffle_epi32(v, 0xff), top);
        const __m256i w = _mm256_min_epi32(v, a);
        const __m256i words = _mm256_packus_epi32(w, w);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}
#endif

// Premultiplied pixels from their sums: levels as tentLevel, alpha limited to 255, colours to alpha.
void tentPixels(const int* S, const int* T, int lanes, float c, float norm, uchar* out)
{
    int x = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x = tentPixelsAvx2(S, T, lanes, c, norm, out);
#endif
    for (; x < lanes; x += 4) {
        const int a = std::min(tentLevel(S[x + 3], T[x + 3], c, norm), 255);
        for (int k = 0; k < 3; ++k)
            out[x + k] = uchar(std::min(tentLevel(S[x + k], T[x + k], c, norm), a));
        out[x + 3] = uchar(a);
    }
}

// One row's horizontal pass of premultiplied pixels, the end pixels repeated.
DMX_VECTOR_CLONES void tentPixelRow(const uchar* __restrict in, int width, const TentTaps& t,
                                    quint16* __restrict padded, int* __restrict S, int* __restrict T,
                                    uchar* __restrict out)
{
    const int d = t.d;
    const int lanes = width * 4;
    for (int j = 0; j < d; ++j)
        for (int c = 0; c < 4; ++c)
            padded[j * 4 + c] = in[c];
    for (int x = 0; x < lanes; ++x)
        padded[d * 4 + x] = in[x];
    for (int j = 0; j < d; ++j)
        for (int c = 0; c < 4; ++c)
            padded[(d + width + j) * 4 + c] = in[lanes - 4 + c];
    int x0 = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x0 = tentPixelSumsAvx2(padded, lanes, t, S, T);
#endif
    for (int x = x0; x < lanes; ++x) {
        int s = 0, u = 0;
        for (int k = 0; k <= 2 * d; ++k) {
            s += t.weight[k] * padded[x + 4 * k];
            u += padded[x + 4 * k];
        }
        S[x] = s;
        T[x] = u;
    }
    tentPixels(S, T, lanes, t.c, t.norm, out);
}

// The levels of a row of sums, into out (which may be S).
void tentLevels(const int* S, const int* T, int n, float c, float norm, int* out)
{
    int x = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x = tentLevelsAvx2(S, T, n, c, norm, out);
#endif
    for (; x < n; ++x)
        out[x] = tentLevel(S[x], T[x], c, norm);
}

// One row's horizontal pass, its ends repeated, into whole levels.
DMX_VECTOR_CLONES void tentRow(const uchar* __restrict in, int width, const TentTaps& t, int* __restrict padded,
                               int* __restrict S, int* __restrict T, uchar* __restrict out)
{
    const int d = t.d;
    for (int j = 0; j < d; ++j)
        padded[j] = in[0];
    for (int x = 0; x < width; ++x)
        padded[d + x] = in[x];
    for (int j = 0; j < d; ++j)
        padded[d + width + j] = in[width - 1];
    int x0 = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x0 = tentRowSumsAvx2(padded, width, t, S, T);
#endif
    for (int x = x0; x < width; ++x) {
        int s = 0, u = 0;
        for (int k = 0; k <= 2 * d; ++k) {
            s += t.weight[k] * padded[x + k];
            u += padded[x + k];
        }
        S[x] = s;
        T[x] = u;
    }
    tentLevels(S, T, width, t.c, t.norm, S);
    for (int x = 0; x < width; ++x)
        out[x] = uchar(std::min(S[x], 255));
}

// Levels of one output row from its column sums, through the table; levels is scratch (may be S).
void tentColumnLevels(const int* S, const int* T, int width, int ch, const TentTaps& t, const uchar* lut,
                      int* levels, uchar* out)
{
    if (ch == 4) {
        tentPixels(S, T, width, t.c, t.norm, out);
        return;
    }
    tentLevels(S, T, width, t.c, t.norm, levels);
    if (lut) {
        for (int x = 0; x < width; ++x)
            out[x] = lut[std::clamp(levels[x], 0, 255)];
    } else {
        for (int x = 0; x < width; ++x)
            out[x] = uchar(std::min(levels[x], 255));
    }
}

// The column sums of one output row over its 2d + 1 horizontally filtered rows.
DMX_VECTOR_CLONES void tentColumnSums(const uchar* const* rows, int width, const TentTaps& t, int* __restrict S,
                                      int* __restrict T)
{
    int x0 = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x0 = tentColumnSumsAvx2(rows, width, t, S, T);
#endif
    for (int x = x0; x < width; ++x) {
        int s = 0, u = 0;
        for (int k = 0; k <= 2 * t.d; ++k) {
            s += t.weight[k] * int(rows[k][x]);
            u += int(rows[k][x]);
        }
        S[x] = s;
        T[x] = u;
    }
}

// Column sums of output row y from those of row y - 1, window rows repeated at the ends: the
// triangle's sum S gains the rows below the centre and loses those at and above it (L), T and L
// move by one row. in = row y + d, out = row y - 1 - d, mid = row y; the same whole numbers as
// summing the window afresh.
DMX_VECTOR_CLONES void tentColumnStep(const uchar* __restrict in, const uchar* __restrict out,
                                      const uchar* __restrict mid, int width, int* __restrict S, int* __restrict T,
                                      int* __restrict L)
{
    int x = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x = tentColumnStepAvx2(in, out, mid, width, S, T, L);
#endif
    for (; x < width; ++x) {
        const int a = in[x], b = out[x], m = mid[x];
        const int r = T[x] - L[x] + a;
        S[x] += r - L[x];
        T[x] += a - b;
        L[x] += m - b;
    }
}

// Whole radii up to this take the 16-bit road: a triangle sum stays below 2^16 and its level comes
// from a multiply that equals the single-precision division for every sum (tests check it).
constexpr int kMaxTentMultiply = 12;
// Bytes after a padded row: the pair sums of the last odd position read one byte past its taps.
constexpr int kPaddedSlack = 32;

// floor(S / (d + 1)^2 + 1/2) as floor((S + half) * multiplier / 2^(16 + shift)), for S up to
// 255 (d + 1)^2: with c = 0 tentLevel divides S by N = (d + 1)^2 and rounds half up, which is
// floor((S + floor(N / 2)) / N) in whole numbers.
struct TentDivisor {
    quint16 half = 0;
    quint16 multiplier = 0;
    int shift = 0;
};

TentDivisor tentDivisor(int d)
{
    const quint32 n = quint32((d + 1) * (d + 1));
    TentDivisor v;
    v.half = quint16(n / 2);
    for (int k = 31; k >= 16; --k) {
        const quint64 m = ((quint64(1) << k) + n - 1) / n;
        if (m <= 0xffff) {
            v.multiplier = quint16(m);
            v.shift = k - 16;
            break;
        }
    }
    return v;
}

inline uchar tentLevelByMultiply(quint32 S, const TentDivisor& v)
{
    return uchar((((S + v.half) * v.multiplier) >> 16) >> v.shift);
}

#if defined(__GNUC__) && defined(__x86_64__)
struct TentDivisorAvx2 {
    __m256i half, multiplier;
    __m128i shift;
};

__attribute__((target("avx2"), always_inline)) inline TentDivisorAvx2 tentDivisorAvx2(const TentDivisor& v)
{
    return {_mm256_set1_epi16(short(v.half)), _mm256_set1_epi16(short(v.multiplier)), _mm_cvtsi32_si128(v.shift)};
}

// Sixteen levels of 16-bit sums, one in each 16-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i tentLevelWords(__m256i sums, const TentDivisorAvx2& v)
{
    return _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(sums, v.half), v.multiplier), v.shift);
}

// Sixteen levels of 16-bit sums as sixteen bytes.
__attribute__((target("avx2"), always_inline)) inline __m128i tentLevels16(__m256i sums, const TentDivisorAvx2& v)
{
    const __m256i q = tentLevelWords(sums, v);
    return _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
}

__attribute__((target("avx2"), always_inline)) inline __m256i widen16(const uchar* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) void tentLevelsByMultiplyAvx2(const quint16* sums, int n, const TentDivisor& v,
                                                              uchar* out)
{
    const TentDivisorAvx2 w = tentDivisorAvx2(v);
    int x = 0;
    for (; x + 16 <= n; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         tentLevels16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + x)), w));
    for (; x < n; ++x)
        out[x] = tentLevelByMultiply(sums[x], v);
}

// One row's horizontal pass at a whole radius, its ends repeated (padded holds width + 2d bytes and
// the slack).
__attribute__((target("avx2"))) void tentRowMultiply(const uchar* in, int width, const TentTaps& t,
                                                     const TentDivisor& v, uchar* padded, uchar* out)
{
    const int d = t.d;
    std::memset(padded, in[0], size_t(d));
    std::memcpy(padded + d, in, size_t(width));
    std::memset(padded + d + width, in[width - 1], size_t(d));
    const TentDivisorAvx2 w = tentDivisorAvx2(v);
    // 32 positions a step straight from the bytes: a byte multiply-add sums two neighbouring taps
    // (weights w[2j], w[2j + 1], the one past the last weight 0) for the 16 even positions, and
    // one byte on for the 16 odd ones; the two level vectors interleave as their low and high bytes.
    __m256i pairs[kMaxTentMultiply + 1];
    for (int j = 0; j <= d; ++j) {
        const int high = 2 * j + 1 <= 2 * d ? t.weight[2 * j + 1] : 0;
        pairs[j] = _mm256_set1_epi16(short(t.weight[2 * j] | (high << 8)));
    }
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const uchar* p = padded + x;
        __m256i even = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pairs[0]);
        __m256i odd = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), pairs[0]);
        for (int j = 1; j <= d; ++j) {
            even = _mm256_add_epi16(
                    even, _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * j)),
                                               pairs[j]));
            odd = _mm256_add_epi16(
                    odd, _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * j + 1)),
                                              pairs[j]));
        }
        const __m256i le = tentLevelWords(even, w), lo = tentLevelWords(odd, w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(le, _mm256_slli_epi16(lo, 8)));
    }
    for (; x + 16 <= width; x += 16) {
        // The weights are symmetric: the two taps of a weight are added before the multiply.
        const uchar* p = padded + x;
        __m256i s = _mm256_mullo_epi16(widen16(p + d), _mm256_set1_epi16(short(t.weight[d])));
        for (int k = 0; k < d; ++k)
            s = _mm256_add_epi16(s, _mm256_mullo_epi16(_mm256_add_epi16(widen16(p + k), widen16(p + 2 * d - k)),
                                                       _mm256_set1_epi16(short(t.weight[k]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), tentLevels16(s, w));
    }
    for (; x < width; ++x) {
        quint32 s = 0;
        for (int k = 0; k <= 2 * d; ++k)
            s += quint32(t.weight[k]) * padded[x + k];
        out[x] = tentLevelByMultiply(s, v);
    }
}

// The column sums of a run's first output row over its 2d + 1 filtered rows: S weighted, T plain,
// L the upper half with the centre.
__attribute__((target("avx2"))) void tentColumnSumsMultiply(const uchar* const* rows, int width, const TentTaps& t,
                                                            quint16* S, quint16* T, quint16* L)
{
    const int d = t.d;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i s = _mm256_setzero_si256(), u = _mm256_setzero_si256(), l = _mm256_setzero_si256();
        for (int k = 0; k <= 2 * d; ++k) {
            const __m256i p = widen16(rows[k] + x);
            s = _mm256_add_epi16(s, _mm256_mullo_epi16(p, _mm256_set1_epi16(short(t.weight[k]))));
            u = _mm256_add_epi16(u, p);
            if (k == d)
                l = u;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(S + x), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(T + x), u);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(L + x), l);
    }
    for (; x < width; ++x) {
        quint32 s = 0, u = 0, l = 0;
        for (int k = 0; k <= 2 * d; ++k) {
            s += quint32(t.weight[k]) * rows[k][x];
            u += rows[k][x];
            if (k == d)
                l = u;
        }
        S[x] = quint16(s);
        T[x] = quint16(u);
        L[x] = quint16(l);
    }
}

// A row through a 256-entry table, 64 bytes a step: two 128-entry byte permutes, the top bit of
// each level choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void tableRowVbmi(const uchar* in, int n, const uchar* lut,
                                                                         uchar* out)
{
    const __m512i t0 = _mm512_loadu_si512(lut), t1 = _mm512_loadu_si512(lut + 64);
    const __m512i t2 = _mm512_loadu_si512(lut + 128), t3 = _mm512_loadu_si512(lut + 192);
    for (int x = 0; x < n; x += 64) {
        const __mmask64 k = n - x >= 64 ? ~__mmask64(0) : (__mmask64(1) << (n - x)) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(k, in + x);
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_mask_storeu_epi8(out + x, k, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
    }
}

void tableRow(const uchar* in, int n, const uchar* lut, uchar* out)
{
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (vbmi) {
        tableRowVbmi(in, n, lut, out);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = lut[in[i]];
}

// tentColumnStep on 16-bit sums (each stays a true window sum, below 2^16), then the row's
// levels: into out directly, or into levels and through the table.
__attribute__((target("avx2"))) void tentColumnStepMultiply(const uchar* in, const uchar* leaving, const uchar* mid,
                                                            int width, const TentDivisor& v, quint16* S, quint16* T,
                                                            quint16* L, const uchar* lut, uchar* levels, uchar* out)
{
    const TentDivisorAvx2 w = tentDivisorAvx2(v);
    uchar* to = lut ? levels : out;
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a = widen16(in + x), b = widen16(leaving + x), m = widen16(mid + x);
        auto* sp = reinterpret_cast<__m256i*>(S + x);
        auto* tp = reinterpret_cast<__m256i*>(T + x);
        auto* lp = reinterpret_cast<__m256i*>(L + x);
        const __m256i tv = _mm256_loadu_si256(tp), lv = _mm256_loadu_si256(lp);
        const __m256i r = _mm256_add_epi16(_mm256_sub_epi16(tv, lv), a);
        const __m256i s = _mm256_add_epi16(_mm256_loadu_si256(sp), _mm256_sub_epi16(r, lv));
        _mm256_storeu_si256(sp, s);
        _mm256_storeu_si256(tp, _mm256_add_epi16(tv, _mm256_sub_epi16(a, b)));
        _mm256_storeu_si256(lp, _mm256_add_epi16(lv, _mm256_sub_epi16(m, b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), tentLevels16(s, w));
    }
    for (; x < width; ++x) {
        const int a = in[x], b = leaving[x], m = mid[x];
        const int r = T[x] - L[x] + a;
        S[x] = quint16(S[x] + r - L[x]);
        T[x] = quint16(T[x] + a - b);
        L[x] = quint16(L[x] + m - b);
        to[x] = tentLevelByMultiply(S[x], v);
    }
    if (lut)
        tableRow(levels, width, lut, out);
}

// The first output row of a run from its fresh column sums.
__attribute__((target("avx2"))) void tentColumnLevelsMultiply(const quint16* S, int width, const TentDivisor& v,
                                                              const uchar* lut, uchar* levels, uchar* out)
{
    tentLevelsByMultiplyAvx2(S, width, v, lut ? levels : out);
    if (lut)
        tableRow(levels, width, lut, out);
}
#endif

// Rows [start, end) of a triangle blur (Alpha8, or four-channel "Blur") finished in the row pass:
// the horizontal pass of every source row a run needs (d beyond each end) is kept in a ring of
// 2d + 1 rows. With several bands, the rows of all of them are taken in runs as each band asks,
// so bands slowed down by other work take fewer; a band reports at most its own share of progress.
void tentBothPasses(const FilterThreadWorkerReq* req, const Settings& s, int start, int end, int pixels, int height,
                    int ch, const uchar* src, qsizetype srcStride, uchar* dst, qsizetype dstStride,
                    FilterThreadWorker* worker)
{
    // The column steps see a row as its bytes.
    const int width = pixels * ch;
    TentTaps t;
    t.d = std::min(s.d, kMaxTentBothPasses);
    t.c = s.c;
    t.norm = s.norm;
    for (int k = -t.d; k <= t.d; ++k)
        t.weight[k + t.d] = t.d + 1 - std::abs(k);
    const int taps = 2 * t.d + 1;
    // One row more than the window: a step still reads the row that has just left it.
    const int ringRows = taps + 1;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const bool multiply = avx2 && ch == 1 && t.c == 0.f && t.d <= kMaxTentMultiply;
#else
    const bool multiply = false;
#endif
    const TentDivisor divisor = multiply ? tentDivisor(t.d) : TentDivisor();
    std::vector<int> work;
    std::vector<quint16> sums16;
    std::vector<uchar> bytes;
    std::vector<uchar> ring;
    std::vector<quint16> work16;
    try {
        if (multiply) {
            sums16.resize(3 * size_t(width));
            bytes.resize(size_t(width + 2 * t.d + kPaddedSlack) + size_t(width));
        } else {
            // The padded source row: ints for Alpha8, 16-bit channels for premultiplied pixels.
            work.resize((ch == 1 ? size_t(pixels + 2 * t.d) : 0) + 5 * size_t(width));
            if (ch == 4)
                work16.resize(size_t(pixels + 2 * t.d) * 4);
        }
        ring.resize(size_t(ringRows) * size_t(width));
    } catch (const std::bad_alloc&) {
        return;
    }
    // Each road's rows lie in its own buffers; the other road's stay null (no offsets from an
    // empty buffer's null pointer).
    quint16* S16 = multiply ? sums16.data() : nullptr;
    quint16* T16 = multiply ? S16 + width : nullptr;
    quint16* L16 = multiply ? T16 + width : nullptr;
    uchar* paddedBytes = bytes.data();
    uchar* levelBytes = multiply ? paddedBytes + width + 2 * t.d + kPaddedSlack : nullptr;
    int* padded = work.data();
    quint16* padded16 = work16.data();
    int* S = multiply ? nullptr : padded + (ch == 1 ? pixels + 2 * t.d : 0);
    int* T = multiply ? nullptr : S + width;
    // The running column sums of the output row: the triangle's, the window's and its upper half's.
    int* columnS = multiply ? nullptr : T + width;
    int* columnT = multiply ? nullptr : columnS + width;
    int* columnL = multiply ? nullptr : columnT + width;
    const auto slot = [&](int r) { return ring.data() + qsizetype(r % ringRows) * width; };
    const auto windowRow = [&](int r) { return slot(std::clamp(r, 0, height - 1)); };
    std::vector<const uchar*> window(static_cast<size_t>(taps));
    int first = start, last = end;
    const bool shared = req->activeBands > 1 && req->bands.size() >= req->activeBands;
    if (shared) {
        for (int i = 0; i < req->activeBands; ++i) {
            const QVariantMap& other = req->bands[i];
            first = std::min(first, std::max(0, other.value(QStringLiteral("startY")).toInt()));
            last = std::max(last, std::min(height, other.value(QStringLiteral("endY")).toInt()));
        }
    }
    // A run refilters 2d rows of its neighbours: runs stay long against that.
    const int runRows = std::max(32, 8 * t.d);
    int reported = 0;
    const auto report = [&](int rows) {
        const int n = std::min(rows, end - start - reported);
        if (n > 0) {
            worker->stepProgress(n);
            reported += n;
        }
    };
    auto nextRun = [&](bool firstRun) { return shared ? first + req->rowsTaken.take(runRows) : firstRun ? start : end; };
    const int stop = shared ? last : end;
    for (int at = nextRun(true); at < stop; at = nextRun(false)) {
        const int runEnd = shared ? std::min(last, at + runRows) : end;
        int next = std::max(0, at - t.d); // the next source row to filter into the ring
        for (int y = at; y < runEnd; ++y) {
            uchar* out = dst + qsizetype(y) * dstStride;
#if defined(__GNUC__) && defined(__x86_64__)
            if (multiply) {
                for (const int lastRow = std::min(height - 1, y + t.d); next <= lastRow; ++next)
                    tentRowMultiply(src + qsizetype(next) * srcStride, width, t, divisor, paddedBytes, slot(next));
                if (y == at) {
                    for (int k = 0; k < taps; ++k)
                        window[size_t(k)] = windowRow(y - t.d + k);
                    tentColumnSumsMultiply(window.data(), width, t, S16, T16, L16);
                    tentColumnLevelsMultiply(S16, width, divisor, s.lut, levelBytes, out);
                } else {
                    tentColumnStepMultiply(windowRow(y + t.d), windowRow(y - 1 - t.d), windowRow(y), width, divisor,
                                           S16, T16, L16, s.lut, levelBytes, out);
                }
            } else
#endif
            {
                for (const int lastRow = std::min(height - 1, y + t.d); next <= lastRow; ++next)
                    if (ch == 4)
                        tentPixelRow(src + qsizetype(next) * srcStride, pixels, t, padded16, S, T, slot(next));
                    else
                        tentRow(src + qsizetype(next) * srcStride, pixels, t, padded, S, T, slot(next));
                if (y == at) {
                    for (int k = 0; k < taps; ++k)
                        window[size_t(k)] = windowRow(y - t.d + k);
                    tentColumnSums(window.data(), width, t, columnS, columnT);
                    std::fill(columnL, columnL + width, 0);
                    for (int k = 0; k <= t.d; ++k) {
                        const uchar* row = window[size_t(k)];
                        for (int x = 0; x < width; ++x)
                            columnL[x] += row[x];
                    }
                } else {
                    tentColumnStep(windowRow(y + t.d), windowRow(y - 1 - t.d), windowRow(y), width, columnS,
                                   columnT, columnL);
                }
                tentColumnLevels(columnS, columnT, width, ch, t, s.lut, S, out);
            }
            if ((y - at) % kRowGroup == kRowGroup - 1 || y == runEnd - 1) {
                report(std::min(kRowGroup, (y - at) % kRowGroup + 1));
                if (worker->isCanceled())
                    return;
            }
        }
    }
    report(end - start);
}

// The row pass results are whole levels: the ring keeps them as 16-bit rows (Ring qint16) for
// the short windows, which stay in the first-level cache and are loaded plainly, or as 8-bit rows
// for the long windows, which come from the second-level cache at half the bytes.
inline void copyLanes(const uchar* in, qint16* out, int count)
{
    widen(in, out, count);
}

inline void copyLanes(const uchar* in, uchar* out, int count)
{
    std::memcpy(out, in, size_t(count));
}

inline qint16* line16Of(qint16* p)
{
    return p;
}

inline qint16* line16Of(uchar*)
{
    return nullptr;
}

inline uchar* line8Of(qint16*)
{
    return nullptr;
}

inline uchar* line8Of(uchar* p)
{
    return p;
}

template <typename Ring>
void gaussianBothPassesIn(const Settings& s, int start, int end, int width, int height, const uchar* src,
                          qsizetype srcStride, uchar* dst, qsizetype dstStride, bool stream, FilterThreadWorker* worker)
{
    // The band goes down in strips of columns narrow enough for the window of ring rows to stay
    // in the cache, and wide enough for the memory to stream. Each strip's row pass reads e real
    // pixels beyond its sides, the picture's end pixels repeated away from it.
    constexpr bool wide = std::is_same<Ring, qint16>::value;
    const int e = s.e;
    const int taps = 2 * e + 1;
    const int windowBytes = wide ? kShortWindowBytes : kLongWindowBytes;
    // Whole blocks of 8 pixels, so only the picture's last strip leaves lanes to the portable tail.
    const int stripWidth =
        std::min(width, std::clamp(windowBytes / (taps * 4 * int(sizeof(Ring))), 64, 2048) & ~7);
    const int lanesMax = stripWidth * 4;
    const bool useVector = useIntegerPath();
    // The ring holds the taps + 1 rows of two output rows' windows. Each ring row is kept twice,
    // ringRows apart, so the windows of rows away from the picture's top and bottom are rows in
    // a row at one stride.
    const int ringRows = taps + 1;
    std::vector<Ring> ring(size_t(2 * ringRows) * lanesMax);
    std::vector<Ring> padded(size_t(stripWidth + 2 * e) * 4);
    std::vector<int> sums(static_cast<size_t>(lanesMax));
    std::vector<const Ring*> window(static_cast<size_t>(taps));
    std::vector<const Ring*> rowWindow(static_cast<size_t>(taps));
    auto slot = [&](int y) { return ring.data() + qsizetype(y % ringRows) * lanesMax; };
    auto slotCopy = [&](int y) { return ring.data() + qsizetype(y % ringRows + ringRows) * lanesMax; };
    const int strips = (width + stripWidth - 1) / stripWidth;
    const qint64 rows = end - start;
    qint64 reported = 0;

    for (int k = 0; k < strips; ++k) {
        const int x0 = k * stripWidth;
        const int w = std::min(stripWidth, width - x0);
        const int lanes = w * 4;
        const int inFirst = std::max(0, e - x0);
        const int inLast = std::min(w + 2 * e, width - x0 + e);
        const bool inside = inFirst == 0 && inLast == w + 2 * e;
        auto filterRow = [&](int y) {
            const uchar* line = src + y * srcStride;
            // The next row of the strip is a long stride away: ask for it while this one is summed.
            const uchar* ahead = y + 1 < height ? src + (y + 1) * srcStride + qsizetype(x0 - e + inFirst) * 4 : nullptr;
            if constexpr (wide) {
                // Away from the picture's sides the row is summed straight from the source's bytes,
                // widened as they are loaded.
                if (inside && useVector) {
                    // The sums ask for the next row's lines as they go; its margin is asked for here.
                    if (ahead)
                        __builtin_prefetch(ahead + (inLast - inFirst) * 4 - 1);
                    if (rowStrided(e, line + qsizetype(x0 - e) * 4, s.weights.data(), lanes, slot(y), slotCopy(y),
                                   ahead))
                        return;
                }
            }
            if (ahead) {
                for (int b = 0; b < (inLast - inFirst) * 4; b += 64)
                    __builtin_prefetch(ahead + b);
            }
            const Ring* base = padded.data();
            if (!wide && inside) {
                // 8-bit rows are summed straight from the source away from the picture's sides.
                base = reinterpret_cast<const Ring*>(line + qsizetype(x0 - e) * 4);
            } else {
                Ring* p = padded.data();
                for (int j = 0; j < inFirst; ++j)
                    copyLanes(line, p + qsizetype(j) * 4, 4);
                copyLanes(line + qsizetype(x0 - e + inFirst) * 4, p + qsizetype(inFirst) * 4, (inLast - inFirst) * 4);
                for (int j = inLast; j < w + 2 * e; ++j)
                    copyLanes(line + qsizetype(width - 1) * 4, p + qsizetype(j) * 4, 4);
            }
            bool done = false;
            if constexpr (wide)
                done = useVector && rowStrided(e, base, s.weights.data(), lanes, slot(y), slotCopy(y));
            if (!done) {
                for (int j = 0; j < taps; ++j)
                    rowWindow[size_t(j)] = base + qsizetype(j) * 4;
                windowPack(useVector, rowWindow.data(), e, s.weights.data(), lanes, line16Of(slot(y)), line8Of(slot(y)),
                           sums.data());
                std::memcpy(slotCopy(y), slot(y), size_t(lanes) * sizeof(Ring));
            }
        };
        int next = std::max(0, start - e); // the next source row to filter into the ring
        for (int y = start; y < end;) {
            // Two rows at once where both windows lie inside the picture.
            const bool pair = wide && !s.sharpen && useVector && e <= kMaxStridedE && y + 1 < end && y - e >= 0 && y + 1 + e < height;
            const int last = std::min(height - 1, y + e + (pair ? 1 : 0));
            for (; next <= last; ++next)
                filterRow(next);
            uchar* out = dst + y * dstStride + qsizetype(x0) * 4;
            const bool interior = y - e >= 0 && y + e < height;
            bool summed = false;
            if constexpr (wide) {
                if (pair &&
                    columnPairStrided(e, slot(y - e), lanesMax, s.weights.data(), lanes, out, out + dstStride, stream)) {
                    ++y;
                    summed = true;
                } else {
                    summed = !s.sharpen && useVector && interior &&
                           columnStrided(e, slot(y - e), lanesMax, s.weights.data(), lanes, out);
                }
            }
            if (summed) {
            } else if (!s.sharpen) {
                for (int j = 0; j < taps; ++j)
                    window[size_t(j)] = slot(std::clamp(y - e + j, 0, height - 1));
                windowPack(useVector, window.data(), e, s.weights.data(), lanes, nullptr, out, sums.data());
            } else {
                for (int j = 0; j < taps; ++j)
                    window[size_t(j)] = slot(std::clamp(y - e + j, 0, height - 1));
                windowSumPortable(window.data(), e, s.weights.data(), lanes, sums.data());
                const uchar* so = src + y * srcStride + qsizetype(x0) * 4;
                for (int x = 0; x < w; ++x)
                    packPixel(s, sums.data() + 4 * x, so + 4 * x, out + 4 * x);
            }
            ++y;
            // Progress counts rows; each strip is a share of every row.
            const qint64 done = (qint64(k) * rows + (y - start)) / strips;
            if (done > reported) {
                worker->stepProgress(int(done - reported));
                reported = done;
            }
        }
    }
    if (stream)
        endStreaming();
}

void gaussianBothPasses(const Settings& s, int start, int end, int width, int height, const uchar* src,
                        qsizetype srcStride, uchar* dst, qsizetype dstStride, bool stream, FilterThreadWorker* worker)
{
    if (s.e <= kMaxStridedE)
        gaussianBothPassesIn<qint16>(s, start, end, width, height, src, srcStride, dst, dstStride, stream, worker);
    else
        gaussianBothPassesIn<uchar>(s, start, end, width, height, src, srcStride, dst, dstStride, stream, worker);
}

void runSeparable(Family family, FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    Settings s;
    s.family = family;
    s.pass = band.value(QStringLiteral("pass")).toInt();
    s.radius = band.value(QStringLiteral("radius")).toFloat();
    if (family != Family::Alpha8) {
        s.sharpen = band.value(QStringLiteral("sharpen")).toBool();
        s.threshold = band.value(QStringLiteral("threshold")).toInt();
        s.amount = float(band.value(QStringLiteral("amount")).toInt()) / 100.0f;
    } else {
        s.lut = static_cast<const uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("lut"))));
    }
    const bool rows = s.pass == 1;
    const int width = std::min(req->srcWidth, req->dstWidth);
    const int height = std::min(req->srcHeight, req->dstHeight);
    const int limit = rows ? height : width;
    const int start = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startX")).toInt());
    const int end = std::min(limit, band.value(rows ? QStringLiteral("endY") : QStringLiteral("endX")).toInt());
    if (start >= end || !req->srcBits || !req->dstBits)
        return;
    const bool polls = family != Family::Gaussian;
    const int ch = family == Family::Alpha8 ? 1 : 4;
    const qsizetype srcStride = family == Family::Alpha8 ? req->srcBytesPerLine : qsizetype(req->srcWidth) * 4;
    const qsizetype dstStride = family == Family::Alpha8 ? req->dstBytesPerLine : qsizetype(req->dstWidth) * 4;
    const uchar* src = req->srcBits;
    uchar* dst = req->dstBits;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);

    int pad = 0;
    if (family == Family::Gaussian) {
        if (std::ceil(double(s.radius)) >= 1) {
            prepareGaussian(s);
            pad = s.e;
        }
    } else {
        s.d = int(std::ceil(double(s.radius)));
        if (s.d > 0) {
            s.c = float(s.d - double(s.radius));
            s.norm = float(double(s.d + 1) * double(s.d + 1) - double(2.0 * s.d + 1) * s.c);
            pad = s.d;
        }
    }
    const int group = rows ? kRowGroup : kColumnGroup;

    if (pad == 0) {
        // No blur: the band is copied.
        for (int i = start; i < end; i += group) {
            const int count = std::min(group, end - i);
            if (rows) {
                for (int y = i; y < i + count; ++y)
                    std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(width) * ch);
            } else {
                for (int y = 0; y < height; ++y)
                    std::memcpy(dst + y * dstStride + qsizetype(i) * ch, src + y * srcStride + qsizetype(i) * ch,
                                size_t(count) * ch);
            }
            worker->stepProgress(count);
            if (polls && worker->isCanceled())
                return;
        }
        return;
    }

    if (runsBothPassesInRows(s, req, band)) {
        // Every band decides alike; one tells the splitter that no column pass is needed.
        if (rows && band.value(QStringLiteral("threadIndex")).toInt() == 0) {
            if (auto* done = static_cast<bool*>(qvariant_cast<void*>(band.value(QStringLiteral("columnsDone")))))
                *done = true;
        }
        // The row pass wrote the finished pixels; the column pass has nothing left to do.
        // A lone band waits on each store that misses the cache, while several bands share the
        // memory better through it: only a lone band streams its rows past the cache.
        if (rows && (family == Family::Alpha8 || family == Family::Blur))
            tentBothPasses(req, s, start, end, width, height, ch, src, srcStride, dst, dstStride, worker);
        else if (rows)
            gaussianBothPasses(s, start, end, width, height, src, srcStride, dst, dstStride, req->bandCount == 1,
                               worker);
        else
            worker->stepProgress(end - start);
        return;
    }
    if (family == Family::Gaussian && !s.incremental) {
        if (useIntegerPath())
            gaussianDirectTiled<qint16>(s, rows, start, end, width, height, src, srcStride, dst, dstStride, worker);
        else
            gaussianDirectTiled<float>(s, rows, start, end, width, height, src, srcStride, dst, dstStride, worker);
        return;
    }
    const bool useFloat = false;
    std::vector<int> qi;
    std::vector<float> qf;
    std::vector<int> out;
    const int padR = family == Family::Gaussian ? pad : pad + 1;
    for (int i = start; i < end; i += group) {
        const int count = std::min(group, end - i);
        const int lanes = count * ch;
        const int n = rows ? width : height;
        if (rows) {
            if (useFloat)
                gatherRows(qf, src + i * srcStride, srcStride, ch, count, n, pad, padR);
            else
                gatherRows(qi, src + i * srcStride, srcStride, ch, count, n, pad, padR);
        } else {
            if (useFloat)
                gatherColumns(qf, dst, dstStride, ch, i, count, n, pad, padR);
            else
                gatherColumns(qi, dst, dstStride, ch, i, count, n, pad, padR);
        }
        out.resize(size_t(n) * lanes);
        filterLines(s, qi, qf, lanes, n, out.data());
        if (rows) {
            for (int r = 0; r < count; ++r) {
                uchar* o = dst + (i + r) * dstStride;
                const uchar* so = src + (i + r) * srcStride;
                for (int x = 0; x < n; ++x)
                    packPixel(s, out.data() + qsizetype(x) * lanes + r * ch, so + x * ch, o + x * ch);
            }
        } else {
            for (int y = 0; y < n; ++y) {
                uchar* o = dst + y * dstStride + qsizetype(i) * ch;
                const uchar* so = src + y * srcStride + qsizetype(i) * ch;
                const int* v = out.data() + qsizetype(y) * lanes;
                for (int b = 0; b < count; ++b)
                    packPixel(s, v + b * ch, so + b * ch, o + b * ch);
            }
        }
        worker->stepProgress(count);
        if (polls && worker->isCanceled())
            return;
    }
}

} // namespace

void setGaussianIntegerPath(bool enabled)
{
    s_integerPath.store(enabled);
}

QVector<int> gaussianBlurWeights(float radius)
{
    const int e = int(std::ceil(double(radius)));
    if (e <= 0)
        return {1024};
    const float sigma = float(double(radius) / 3.0);
    const float m = float(1.0 / (2.0 * double(sigma) * double(sigma)));
    const float q = float(1.0 / (std::sqrt(2.0 * M_PI) * double(sigma)));
    std::vector<float> g(size_t(2 * e + 1));
    float sum = 0;
    for (int k = -e; k <= e; ++k) {
        const float product = float(k * k) * m;
        const float value = float(std::exp(-double(product)) * double(q));
        g[size_t(k + e)] = value;
        sum += value;
    }
    // Rounding the running sum instead of each weight keeps every partial sum within half a step
    // of the exact one (a step edge comes out right), and the weights add up to exactly 1024
    // with the remainder on the centre tap, so a flat picture stays flat.
    QVector<int> weights(2 * e + 1);
    double cumulative = 0;
    int previous = 0;
    for (int i = 0; i < e; ++i) {
        cumulative += double(g[size_t(i)]) / double(sum) * 1024.0;
        const int rounded = int(std::floor(cumulative + 0.5));
        weights[i] = weights[2 * e - i] = rounded - previous;
        previous = rounded;
    }
    weights[e] = 1024 - 2 * previous;
    return weights;
}

void kernelBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Blur, request, band, worker);
}

void kernelBlurGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::BlurGray, request, band, worker);
}

void kernelBlurAlpha8(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Alpha8, request, band, worker);
}

void kernelGaussianBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker)
{
    runSeparable(Family::Gaussian, request, band, worker);
}

bool tentLevelsByMultiply(const quint16* sums, int n, int d, uchar* out, bool vector)
{
    if (d < 1 || d > kMaxTentMultiply || n < 0)
        return false;
    const TentDivisor v = tentDivisor(d);
    if (vector) {
#if defined(__GNUC__) && defined(__x86_64__)
        if (!__builtin_cpu_supports("avx2"))
            return false;
        tentLevelsByMultiplyAvx2(sums, n, v, out);
        return true;
#else
        return false;
#endif
    }
    for (int i = 0; i < n; ++i)
        out[i] = tentLevelByMultiply(sums[i], v);
    return true;
}
