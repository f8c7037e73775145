/*
 * Maps red, green and blue rows through a tone curve's lookup table, with a choice of how the
 * three channels influence each other. The entry point works out the offset of each row and hands
 * it to the routine for the mode. Modes 0 to 4 compute a new colour and pass it to store, which
 * looks at the old values before replacing them, so inputs must not be overwritten earlier. The
 * hue-keeping mapping also serves the separate clipping of bright colours.
 */
#include "raw/kernels/ToneCurveModes.h"

#include "raw/kernels/SampleRange.h"
#include "raw/pipeline/Ciecam.h"
#include "raw/pipeline/ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace {

using RawSample::clip;
using RawSample::inRange;
using RawSample::kMax;

// Store the results only for a pixel with at least one input in range.
inline void store(float& r, float& g, float& b, float nr, float ng, float nb)
{
    // (70000, 30000, 80000) is replaced because green is in range; (70000, 80000, -5) stays
    // untouched, as does a pixel of three not-a-numbers.
    if (inRange(r) || inRange(g) || inRange(b)) {
        r = nr;
        g = ng;
        b = nb;
    }
}

inline float limit(float x)
{
    // The argument order matters: a not-a-number passes through min and then becomes 0 in max.
    return std::max(0.0f, std::min(x, kMax));
}

// Moves x as the curve moved a to a1, fading towards the ends of the range.
inline float triangle(float a, float a1, float x)
{
    // Equality goes first so that neither division meets a zero: with x and a in range, x < a
    // means a is above 0, and x > a means a is below kMax. If 20000 moved to 30000, an x of 10000
    // lies halfway to the lower end and moves by half as much, to 15000.
    if (x == a)
        return a1;
    if (x < a)
        return x + (a1 - a) * x / a;
    return x + (a1 - a) * (kMax - x) / (kMax - a);
}

// The sorted channels mapped through `f`, the middle one kept in proportion between the others.
template <typename F>
inline void mapKeepingHue(float R, float G, float B, float& r, float& g, float& b, F f)
{
    auto mid = [&](float mx, float md, float mn, float& omx, float& omd, float& omn) {
        omx = f(mx);
        omn = f(mn);
        // For 60000, 40000, 20000 with the ends mapped to 64000 and 24000, the middle lies halfway
        // and becomes 44000. The branches below call this only when the largest exceeds the
        // smallest, so mx - mn is not 0.
        omd = omn + (omx - omn) * (md - mn) / (mx - mn);
    };
    if (R >= G) {
        if (G > B)
            mid(R, G, B, r, g, b);
        else if (B > R)
            mid(B, R, G, b, r, g);
        else if (B > G)
            mid(R, B, G, r, b, g);
        else {
            // Reached when green equals blue and red is no smaller, which includes greys.
            r = f(R);
            g = b = f(G);
        }
    } else {
        if (R >= B)
            mid(G, R, B, g, r, b);
        else if (B > G)
            mid(B, G, R, b, g, r);
        else
            mid(G, B, R, g, b, r);
    }
}

void standardRow(const LookupTable& lut, float* r, float* g, float* b, int n)
{
    for (int j = 0; j < n; ++j)
        store(r[j], g[j], b[j], lut(r[j]), lut(g[j]), lut(b[j]));
}

void weightedRow(const LookupTable& lut, float* r, float* g, float* b, int n)
{
    for (int j = 0; j < n; ++j) {
        // Each channel in turn drives the curve and drags the other two along; its own result
        // counts half and the others a quarter each. The weights sum to 1, so a grey pixel gets
        // the plain curve value.
        const float R = clip(r[j]), G = clip(g[j]), B = clip(b[j]);
        const float r1 = lut(R), g1 = triangle(R, r1, G), b1 = triangle(R, r1, B);
        const float g2 = lut(G), r2 = triangle(G, g2, R), b2 = triangle(G, g2, B);
        const float b3 = lut(B), r3 = triangle(B, b3, R), g3 = triangle(B, b3, G);
        store(r[j], g[j], b[j], limit(r1 * 0.5f + r2 * 0.25f + r3 * 0.25f), limit(g1 * 0.25f + g2 * 0.5f + g3 * 0.25f),
              limit(b1 * 0.25f + b2 * 0.25f + b3 * 0.5f));
    }
}

void filmLikeRow(const LookupTable& lut, float* r, float* g, float* b, int n)
{
    for (int j = 0; j < n; ++j) {
        float nr, ng, nb;
        mapKeepingHue(clip(r[j]), clip(g[j]), clip(b[j]), nr, ng, nb, [&](float x) { return lut(x); });
        store(r[j], g[j], b[j], nr, ng, nb);
    }
}

void saturationValueRow(const LookupTable& lut, float* r, float* g, float* b, int n)
{
    for (int j = 0; j < n; ++j) {
        const float R = clip(r[j]), G = clip(g[j]), B = clip(b[j]);
        const float lum = (R + G + B) / 3.0f;
        const float newLum = lut(lum);
        // Skipping here also leaves out-of-range channels unclipped, since nothing is stored.
        if (newLum == lum)
            continue;
        const float mx = std::max(R, std::max(G, B));
        const float mn = std::min(R, std::min(G, B));
        float V = mx / kMax, s = 0.0f, h = 0.0f;
        const float d = mx - mn;
        // Greys keep saturation and hue at 0, which avoids dividing by a zero spread or a zero
        // maximum.
        if (!(d < 0.00001f)) {
            s = d / mx;
            if (R == mx)
                h = (G - B) / d + (G < B ? 6.0f : 0.0f);
            else if (G == mx)
                h = (B - R) / d + 2.0f;
            else
                h = (R - G) / d + 4.0f;
        }
        if (newLum > lum) {
            // At full white there is no room left: the whole step.
            const float c = lum < kMax ? (newLum - lum) / (kMax - lum) : 1.0f;
            // Value and saturation use up the same share of their room: with c = 0.5, V goes from
            // 0.6 to 0.8 and s from 0.4 to 0.2.
            V += (1.0f - V) * c;
            s *= 1.0f - c;
        } else {
            const float c = (newLum - lum) / lum;
            // c is negative here, so -0.25 takes V from 0.8 to 0.6; saturation is kept.
            V += V * c;
        }
        const float v = V * kMax;
        const int k = int(h);
        const float f = h - float(k);
        const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
        float nr, ng, nb;
        switch (k) {
        case 1: nr = q; ng = v; nb = p; break;
        case 2: nr = p; ng = v; nb = t; break;
        case 3: nr = p; ng = q; nb = v; break;
        case 4: nr = t; ng = p; nb = v; break;
        case 5: nr = v; ng = p; nb = q; break;
        // Takes sector 0, and also a hue that rounding brought to exactly 6, where f is 0 and the
        // result matches hue 0.
        default: nr = v; ng = t; nb = p; break;
        }
        store(r[j], g[j], b[j], nr, ng, nb);
    }
}

} // namespace

namespace ToneCurveModes {

void applyLuminance(const ToneCurve& curve, float* r, float* g, float* b, int n)
{
    const LookupTable& lut = curve.lutToneCurve;
    for (int j = 0; j < n; ++j) {
        const float R = clip(r[j]), G = clip(g[j]), B = clip(b[j]);
        float Y = 0.2126729f * R + 0.7151521f * G + 0.072175f * B;
        const float newY = lut(Y);
        // Replaced only after the lookup, to avoid dividing by zero. Black stays black even if the
        // curve lifts 0, as its channels are 0 times c.
        if (Y == 0.0f)
            Y = 0.00001f;
        const float c = newY / Y;
        // One factor for all channels keeps their ratios until the limit bites: at c = 1.5, 50000
        // would be 75000 and stops at 65535.
        store(r[j], g[j], b[j], limit(R * c), limit(G * c), limit(B * c));
    }
}

void apply(const ToneCurve& curve, int mode, float* r, float* g, float* b, int rowStart, int rowEnd, int colStart,
           int colEnd, int stride, const PerceptualToneCurveState* state)
{
    if (curve.isEmpty() || colEnd <= colStart)
        return;
    const LookupTable& lut = curve.lutToneCurve;
    const int n = colEnd - colStart;
    for (int i = rowStart; i < rowEnd; ++i) {
        const int o = i * stride + colStart;
        switch (mode) {
        case 0: standardRow(lut, r + o, g + o, b + o, n); break;
        case 1: weightedRow(lut, r + o, g + o, b + o, n); break;
        case 2: filmLikeRow(lut, r + o, g + o, b + o, n); break;
        case 3: saturationValueRow(lut, r + o, g + o, b + o, n); break;
        case 4: applyLuminance(curve, r + o, g + o, b + o, n); break;
        // The pointers already include the column offset, hence the range 0 to n. Only this mode
        // uses state.
        case 5: applyCiecamToImage(curve, r + o, g + o, b + o, 0, n, state); break;
        default: return;
        }
    }
}

// (80000, 60000, 40000) becomes (65535, 52767.5, 40000). Only the top is limited, so negative
// channels are not raised to 0.
void filmLikeClip(float& r, float& g, float& b)
{
    const float R = r, G = g, B = b;
    mapKeepingHue(R, G, B, r, g, b, [](float x) { return std::min(x, kMax); });
}

} // namespace ToneCurveModes
