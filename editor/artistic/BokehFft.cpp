#include "editor/artistic/BokehFft.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMaxLog = 16;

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
// every step works on L neighbouring floats and the lane loop vectorises. The twiddle factor
// follows the recurrence w ← w + w · (cos θ − 1 + i sin θ) from the stored stage values.
template <int L>
void butterflies(float* __restrict re, float* __restrict im, int n, const float* cosineMinusOne, const float* sine,
                 bool forward)
{
    for (int s = 0, half = 1; half < n; ++s, half <<= 1) {
        const double wpr = cosineMinusOne[s];
        const double wpi = forward ? sine[s] : -double(sine[s]);
        double wr = 1.0, wi = 0.0;
        for (int m = 0; m < half; ++m) {
            const float fr = float(wr), fi = float(wi);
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
            const double t = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + t * wpi + wi;
        }
    }
}

struct Pass {
    const int* reversed; // bit reversal of the engine's size
    int shift;           // reversal of n = engine reversal >> shift
    const float* cosineMinusOne;
    const float* sine;
    bool forward;
    float* bufRe;
    float* bufIm;
};

// L rows from row r0 of a plane w wide: gathered transposed and bit-reversed, transformed,
// scattered back.
template <int L>
void rowGroup(float* re, float* im, int w, int r0, const Pass& p)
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
    butterflies<L>(p.bufRe, p.bufIm, w, p.cosineMinusOne, p.sine, p.forward);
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
void columnGroup(float* re, float* im, int w, int h, int c0, const Pass& p)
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
    butterflies<L>(p.bufRe, p.bufIm, h, p.cosineMinusOne, p.sine, p.forward);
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
    Pass p{m_reversed.data(), m_log - log2Of(w), m_cosineMinusOne.data(), m_sine.data(), forward,
           scratch.data(), scratch.data() + size_t(kLanes) * size_t(longest)};
    int r = 0;
    for (; r + kLanes <= h; r += kLanes)
        rowGroup<kLanes>(re, im, w, r, p);
    for (; r < h; ++r)
        rowGroup<1>(re, im, w, r, p);
    p.shift = m_log - log2Of(h);
    int c = 0;
    for (; c + kLanes <= w; c += kLanes)
        columnGroup<kLanes>(re, im, w, h, c, p);
    for (; c < w; ++c)
        columnGroup<1>(re, im, w, h, c, p);
    return true;
}
