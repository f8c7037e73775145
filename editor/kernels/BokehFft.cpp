#include "editor/kernels/BokehFft.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMaxLog = 16;

// The pass bodies are inlined into one plain and one AVX2 entry, so each is vectorised for its
// machine; both do the same single-precision operations lane by lane and give the same values.
#define DMX_FFT_INLINE inline __attribute__((always_inline))

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

int log2Of(int n)
{
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}

// Butterflies of L transforms at once: the data is laid out [n][L], in bit-reversed order, so
// every step works on L neighbouring floats and the lane loop vectorises. Stage s uses the
// twiddle factors at [2^s, 2^(s+1)) of the engine's tables; the inverse takes their conjugates.
template <int L>
DMX_FFT_INLINE void butterflies(float* __restrict re, float* __restrict im, int n, const float* twiddleRe,
                                const float* twiddleIm, bool forward)
{
    int half = 1;
    if (n >= 4) {
        // The first two stages in one sweep: their twiddle factors are 1 and ∓i, which the
        // recurrence gives exactly.
        const float turn = forward ? 1.0f : -1.0f;
        for (int g = 0; g < n; g += 4) {
            float* __restrict r0 = re + size_t(g) * L;
            float* __restrict i0 = im + size_t(g) * L;
            for (int l = 0; l < L; ++l) {
                const float ar = r0[l], ai = i0[l], br = r0[L + l], bi = i0[L + l];
                const float cr = r0[2 * L + l], ci = i0[2 * L + l], dr = r0[3 * L + l], di = i0[3 * L + l];
                const float sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
                const float ur = cr + dr, ui = ci + di, vr = cr - dr, vi = ci - di;
                // (vr, vi) times −i (forward) or +i (inverse).
                const float xr = turn * vi, xi = -turn * vr;
                r0[l] = sr + ur;
                i0[l] = si + ui;
                r0[2 * L + l] = sr - ur;
                i0[2 * L + l] = si - ui;
                r0[L + l] = tr + xr;
                i0[L + l] = ti + xi;
                r0[3 * L + l] = tr - xr;
                i0[3 * L + l] = ti - xi;
            }
        }
        half = 4;
    }
    for (; half < n; half <<= 1) {
        for (int m = 0; m < half; ++m) {
            const float fr = twiddleRe[half + m];
            const float fi = forward ? twiddleIm[half + m] : -twiddleIm[half + m];
            for (int g = m; g < n; g += 2 * half) {
                float* __restrict ar = re + size_t(g) * L;
                float* __restrict ai = im + size_t(g) * L;
                float* __restrict br = re + size_t(g + half) * L;
                float* __restrict bi = im + size_t(g + half) * L;
                for (int l = 0; l < L; ++l) {
                    const float tr = fr * br[l] - fi * bi[l];
                    const float ti = fr * bi[l] + fi * br[l];
                    br[l] = ar[l] - tr;
                    bi[l] = ai[l] - ti;
                    ar[l] += tr;
                    ai[l] += ti;
                }
            }
        }
    }
}

// Eight lanes as one value: the butterflies below run on whole vectors (one AVX register, or
// two SSE ones), lane by lane the same operations as the scalar form.
typedef float Lanes8 __attribute__((vector_size(32)));

#define DMX_LOAD8(v, p) __builtin_memcpy(&(v), (p), sizeof(Lanes8))
#define DMX_STORE8(p, v) __builtin_memcpy((p), &(v), sizeof(Lanes8))

template <>
DMX_FFT_INLINE void butterflies<8>(float* __restrict re, float* __restrict im, int n, const float* twiddleRe,
                                   const float* twiddleIm, bool forward)
{
    constexpr int L = 8;
    int half = 1;
    if (n >= 4) {
        const float turn = forward ? 1.0f : -1.0f;
        for (int g = 0; g < n; g += 4) {
            float* r0 = re + size_t(g) * L;
            float* i0 = im + size_t(g) * L;
            Lanes8 ar, ai, br, bi, cr, ci, dr, di;
            DMX_LOAD8(ar, r0);
            DMX_LOAD8(ai, i0);
            DMX_LOAD8(br, r0 + L);
            DMX_LOAD8(bi, i0 + L);
            DMX_LOAD8(cr, r0 + 2 * L);
            DMX_LOAD8(ci, i0 + 2 * L);
            DMX_LOAD8(dr, r0 + 3 * L);
            DMX_LOAD8(di, i0 + 3 * L);
            const Lanes8 sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
            const Lanes8 ur = cr + dr, ui = ci + di, vr = cr - dr, vi = ci - di;
            const Lanes8 xr = turn * vi, xi = -turn * vr;
            const Lanes8 o0r = sr + ur, o0i = si + ui, o2r = sr - ur, o2i = si - ui;
            const Lanes8 o1r = tr + xr, o1i = ti + xi, o3r = tr - xr, o3i = ti - xi;
            DMX_STORE8(r0, o0r);
            DMX_STORE8(i0, o0i);
            DMX_STORE8(r0 + L, o1r);
            DMX_STORE8(i0 + L, o1i);
            DMX_STORE8(r0 + 2 * L, o2r);
            DMX_STORE8(i0 + 2 * L, o2i);
            DMX_STORE8(r0 + 3 * L, o3r);
            DMX_STORE8(i0 + 3 * L, o3i);
        }
        half = 4;
    } else if (n == 2) {
        Lanes8 ar, ai, br, bi;
        DMX_LOAD8(ar, re);
        DMX_LOAD8(ai, im);
        DMX_LOAD8(br, re + L);
        DMX_LOAD8(bi, im + L);
        const Lanes8 sr = ar + br, si = ai + bi, tr = ar - br, ti = ai - bi;
        DMX_STORE8(re, sr);
        DMX_STORE8(im, si);
        DMX_STORE8(re + L, tr);
        DMX_STORE8(im + L, ti);
        return;
    }
    for (; half < n; half <<= 1) {
        for (int m = 0; m < half; ++m) {
            const float fr = twiddleRe[half + m];
            const float fi = forward ? twiddleIm[half + m] : -twiddleIm[half + m];
            for (int g = m; g < n; g += 2 * half) {
                float* a0 = re + size_t(g) * L;
                float* a1 = im + size_t(g) * L;
                float* b0 = re + size_t(g + half) * L;
                float* b1 = im + size_t(g + half) * L;
                Lanes8 ar, ai, br, bi;
                DMX_LOAD8(ar, a0);
                DMX_LOAD8(ai, a1);
                DMX_LOAD8(br, b0);
                DMX_LOAD8(bi, b1);
                const Lanes8 tr = fr * br - fi * bi;
                const Lanes8 ti = fr * bi + fi * br;
                const Lanes8 nbr = ar - tr, nbi = ai - ti, nar = ar + tr, nai = ai + ti;
                DMX_STORE8(b0, nbr);
                DMX_STORE8(b1, nbi);
                DMX_STORE8(a0, nar);
                DMX_STORE8(a1, nai);
            }
        }
    }
}

struct Pass {
    const int* reversed; // bit reversal of the engine's size
    int shift;           // reversal of n = engine reversal >> shift
    const float* twiddleRe;
    const float* twiddleIm;
    bool forward;
    float* bufRe;
    float* bufIm;
};

// L rows from row r0 of a plane w wide: gathered transposed and bit-reversed, transformed,
// scattered back.
template <int L>
DMX_FFT_INLINE void rowGroup(float* re, float* im, int w, int r0, const Pass& p)
{
    const float scale = p.forward ? 1.0f : 1.0f / float(w);
    for (int l = 0; l < L; ++l) {
        const float* sr = re + size_t(r0 + l) * size_t(w);
        const float* si = im + size_t(r0 + l) * size_t(w);
        for (int j = 0; j < w; ++j) {
            const int k = p.reversed[j] >> p.shift;
            p.bufRe[k * L + l] = sr[j];
            p.bufIm[k * L + l] = si[j];
        }
    }
    butterflies<L>(p.bufRe, p.bufIm, w, p.twiddleRe, p.twiddleIm, p.forward);
    for (int l = 0; l < L; ++l) {
        float* dr = re + size_t(r0 + l) * size_t(w);
        float* di = im + size_t(r0 + l) * size_t(w);
        for (int j = 0; j < w; ++j) {
            dr[j] = p.bufRe[j * L + l] * scale;
            di[j] = p.bufIm[j * L + l] * scale;
        }
    }
}

// L neighbouring columns from column c0 of a plane w wide and h high.
template <int L>
DMX_FFT_INLINE void columnGroup(float* re, float* im, int w, int h, int c0, const Pass& p)
{
    const float scale = p.forward ? 1.0f : 1.0f / float(h);
    for (int i = 0; i < h; ++i) {
        const int k = p.reversed[i] >> p.shift;
        const float* sr = re + size_t(i) * size_t(w) + c0;
        const float* si = im + size_t(i) * size_t(w) + c0;
        for (int l = 0; l < L; ++l) {
            p.bufRe[k * L + l] = sr[l];
            p.bufIm[k * L + l] = si[l];
        }
    }
    butterflies<L>(p.bufRe, p.bufIm, h, p.twiddleRe, p.twiddleIm, p.forward);
    for (int i = 0; i < h; ++i) {
        float* dr = re + size_t(i) * size_t(w) + c0;
        float* di = im + size_t(i) * size_t(w) + c0;
        for (int l = 0; l < L; ++l) {
            dr[l] = p.bufRe[i * L + l] * scale;
            di[l] = p.bufIm[i * L + l] * scale;
        }
    }
}

constexpr int kLanes = 8;

DMX_FFT_INLINE void transformPlanes(float* re, float* im, int w, int h, int shiftW, int shiftH, Pass p)
{
    p.shift = shiftW;
    int r = 0;
    for (; r + kLanes <= h; r += kLanes)
        rowGroup<kLanes>(re, im, w, r, p);
    for (; r < h; ++r)
        rowGroup<1>(re, im, w, r, p);
    p.shift = shiftH;
    int c = 0;
    for (; c + kLanes <= w; c += kLanes)
        columnGroup<kLanes>(re, im, w, h, c, p);
    for (; c < w; ++c)
        columnGroup<1>(re, im, w, h, c, p);
}

void transformPlain(float* re, float* im, int w, int h, int shiftW, int shiftH, const Pass& p)
{
    transformPlanes(re, im, w, h, shiftW, shiftH, p);
}

__attribute__((target("avx2"))) void transformWide(float* re, float* im, int w, int h, int shiftW, int shiftH,
                                                   const Pass& p)
{
    transformPlanes(re, im, w, h, shiftW, shiftH, p);
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

BokehFft::BokehFft(int size)
{
    if (size < 1 || size > (1 << kMaxLog))
        return;
    m_log = log2Of(size);
    m_size = 1 << m_log;
    for (int s = 0; s < m_log; ++s) {
        const double theta = -2.0 * M_PI / double(1 << (s + 1));
        const double h = std::sin(theta / 2);
        m_halfSine.push_back(float(h));
        m_cosineMinusOne.push_back(float(-2.0 * h * h));
        m_sine.push_back(float(std::sin(theta)));
    }
    // The twiddle factors of every stage, w ← w + w · (cos θ − 1 + i sin θ) from w = 1 in double
    // from the stored values, kept as the floats the butterflies use: the transforms then share
    // one walk of the recurrence instead of repeating it per call.
    m_twiddleRe.assign(size_t(m_size), 0.0f);
    m_twiddleIm.assign(size_t(m_size), 0.0f);
    for (int s = 0, half = 1; s < m_log; ++s, half <<= 1) {
        const double wpr = m_cosineMinusOne[size_t(s)], wpi = m_sine[size_t(s)];
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < half; ++m) {
            m_twiddleRe[size_t(half + m)] = float(wr);
            m_twiddleIm[size_t(half + m)] = float(wi);
            const double t = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + t * wpi + wi;
        }
    }
    m_reversed.resize(size_t(m_size));
    for (int i = 0; i < m_size; ++i) {
        int r = 0;
        for (int b = 0; b < m_log; ++b)
            if (i & (1 << b))
                r |= 1 << (m_log - 1 - b);
        m_reversed[size_t(i)] = r;
    }
}

bool BokehFft::transform2D(float* re, float* im, int w, int h, bool forward) const
{
    if (!re || !im || m_size == 0 || !isPowerOfTwo(w) || !isPowerOfTwo(h) || w > m_size || h > m_size)
        return false;
    const int longest = w > h ? w : h;
    // Scratch per call, so concurrent calls on one engine never share it.
    std::vector<float> scratch(size_t(2 * kLanes) * size_t(longest));
    const Pass p{m_reversed.data(), 0, m_twiddleRe.data(), m_twiddleIm.data(), forward,
                 scratch.data(), scratch.data() + size_t(kLanes) * size_t(longest)};
    if (hasAvx2())
        transformWide(re, im, w, h, m_log - log2Of(w), m_log - log2Of(h), p);
    else
        transformPlain(re, im, w, h, m_log - log2Of(w), m_log - log2Of(h), p);
    return true;
}
