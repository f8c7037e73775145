/*
 * Converts between tristimulus values and lightness, chroma and hue under given viewing
 * conditions. Forward, a colour goes through the adaptation matrix, the white's gains, the cone
 * matrix and the compression; the inverse walks the same steps back. No state is kept:
 * ciecamViewingParameters works out aw, fl, nbb, ncb and the exponent z, and both directions need
 * those same values, with the same white and d, for a round trip to close.
 */
#include "raw/color/Ciecam02.h"

#include "raw/pipeline/FastMath.h"

#include <sleef.h>

#include <cmath>

namespace {

struct Matrix {
    float m[3][3];
};

// The adaptation matrix that replaces CAT02, its inverse, the combined cone matrix
// M_HPE * M^-1 and the inverse of M_HPE: stored, not computed.
constexpr Matrix kAdapt = {{{1.007245f, 0.011136f, -0.018381f}, {-0.318061f, 1.314589f, 0.003471f}, {0.0f, 0.0f, 1.0f}}};
constexpr Matrix kAdaptInverse = {
    {{0.9901585f, -0.00838772f, 0.018229216f}, {0.23956598f, 0.75866467f, 0.001770137f}, {0.0f, 0.0f, 1.0f}}};
constexpr Matrix kCone = {
    {{0.55093086f, 0.519436f, -0.0703563f}, {0.055954058f, 0.89973134f, 0.044315524f}, {0.0f, 0.0f, 1.0f}}};
constexpr Matrix kConeInverse = {{{1.910197f, -1.112124f, 0.201908f}, {0.37095f, 0.629054f, -0.000008f}, {0.0f, 0.0f, 1.0f}}};

inline void apply(const Matrix& m, float x, float y, float z, float& o0, float& o1, float& o2)
{
    o0 = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
    o1 = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
    o2 = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z;
}

// Not above 0 (NaN included) becomes 0.
inline float positive(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// r, g, b in the adaptation space, adapted to the white rw, gw, bw, taken to the cones and
// compressed: the model's ra, ga, ba.
inline void compressedCones(float r, float g, float b, float rw, float gw, float bw, float yw, float d, float fl,
                            float& ra, float& ga, float& ba)
{
    // d blends full adaptation with none: at d = 1 the white's own r, g, b each become yw, at d =
    // 0 the sample passes unchanged.
    const float rc = (yw * d / rw + 1.0f - d) * r;
    const float gc = (yw * d / gw + 1.0f - d) * g;
    const float bc = (yw * d / bw + 1.0f - d) * b;
    float rp, gp, bp;
    apply(kCone, rc, gc, bc, rp, gp, bp);
    ra = ciecamCompress(positive(rp), fl);
    ga = ciecamCompress(positive(gp), fl);
    ba = ciecamCompress(positive(bp), fl);
}

} // namespace

// la must be above 0, since 0 gives 0 and ciecamDecompress divides by the result. For la = 20, k4
// all but vanishes and the result is 0.1 * cbrt(100), about 0.464.
float ciecamLuminanceAdaptation(float la)
{
    const float la5 = 5.0f * la;
    const float k = 1.0f / (la5 + 1.0f);
    const float k4 = k * k * k * k;
    const float oneMinus = 1.0f - k4;
    return 0.2f * k4 * la5 + 0.1f * oneMinus * oneMinus * std::cbrt(la5);
}

// Kept out of line: inlined into the forward model, the model ran slower.
__attribute__((noinline)) float ciecamCompress(float x, float fl)
{
    // The curve is odd about 0.1 and flattens towards 400.1 and -399.9; fl * x = 100 gives 400 /
    // 28.13 + 0.1, about 14.32.
    if (x >= 0.0f) {
        const float p = fastPowf(fl * x / 100.0f, 0.42f);
        return 400.0f * p / (p + 27.13f) + 0.1f;
    }
    const float p = fastPowf(-fl * x / 100.0f, 0.42f);
    return 0.1f - 400.0f * p / (p + 27.13f);
}

float ciecamDecompress(float y, float fl)
{
    // Solves the compression for its input: 14.32 less 0.1 gives 27.13 * 14.22 / 385.78 = 1, hence
    // 100 / fl. The exponent is 1 / 0.42, and the sign goes back on after the power.
    float x = y - 0.1f;
    // Kept short of 400, so the division below never reaches zero.
    x = x < -399.99f ? -399.99f : (x > 399.99f ? 399.99f : x);
    const float ax = std::fabs(x);
    const float r = (100.0f / fl) * fastPowf(27.13f * ax / (400.0f - ax), 2.3809524f);
    return x < 0.0f ? -r : r;
}

float ciecamAchromaticWhite(float xw, float yw, float zw, float d, float fl, float nbb)
{
    float r, g, b;
    apply(kAdapt, xw, yw, zw, r, g, b);
    float ra, ga, ba;
    compressedCones(r, g, b, r, g, b, yw, d, fl, ra, ga, ba);
    // 0.305 is 0.1 * (2 + 1 + 0.05), the offset the compression added to the three cones.
    return (2.0f * ra + ga + 0.05f * ba - 0.305f) * nbb;
}

void ciecamViewingParameters(float yb, float d, float la, float xw, float yw, float zw, float, float& n,
                             float& dOut, float& nbb, float& ncb, float& z, float& aw, float& fl)
{
    n = yb / yw;
    dOut = d;
    fl = ciecamLuminanceAdaptation(la);
    nbb = ncb = 0.725f * fastPowf(1.0f / n, 0.2f);
    z = std::sqrt(n) + 1.48f;
    aw = ciecamAchromaticWhite(xw, yw, zw, d, fl, nbb);
}

void ciecamXyzToJch(float& J, float& C, float& h, float aw, float fl, float x, float y, float z, float xw,
                    float yw, float zw, float c, float nc, float chromaFactor, float nbb, float ncb, float zExp,
                    float d)
{
    float rw, gw, bw, r, g, b;
    apply(kAdapt, xw, yw, zw, rw, gw, bw);
    apply(kAdapt, x, y, z, r, g, b);
    float ra, ga, ba;
    compressedCones(r, g, b, rw, gw, bw, yw, d, fl, ra, ga, ba);
    const float a = ra - (12.0f * ga - ba) / 11.0f;
    const float bb = (ra + ga - 2.0f * ba) * 0.11111111f;
    float hr = Sleef_atan2f_u35(bb, a);
    // Brings atan2's -pi..pi to 0..2 pi; a tiny negative angle rounds up to the full turn, so h
    // can come out as 360.
    if (hr < 0.0f)
        hr = float(double(hr) + 6.283185307179586);
    const float A = positive((2.0f * ra + ga + 0.05f * ba - 0.305f) * nbb);
    // s is the square root of J / 100, so one power serves both J and C; a sample equal to the
    // white has A = aw and gets J = 100.
    const float s = fastPowf(A / aw, c * zExp * 0.5f);
    const float e = (Sleef_cosf_u35(hr + 2.0f) + 3.8f) * 961.53845f * nc * ncb;
    const float t = e * std::sqrt(a * a + bb * bb) / (ra + ga + 1.05f * ba);
    C = fastPowf(t, 0.9f) * s * chromaFactor;
    J = 100.0f * s * s;
    h = hr * 180.0f / 3.1415927f;
}

void ciecamOpponentFromHue(float h, float e, float t, float nbb, float A, float& a, float& b)
{
    const Sleef_float2 sc = Sleef_sincosf_u35(h * 0.017453292f);
    const float sinT = sc.x, cosT = sc.y;
    // Dividing by the larger of sine and cosine keeps |dv| at about 0.707 or more, so o / dv stays
    // within -1..1.
    const bool bySine = std::fabs(sinT) > std::fabs(cosT);
    const float dv = bySine ? sinT : cosT;
    const float o = bySine ? cosT : sinT;
    float r = bySine ? e / (dv * t) + 0.4782705f * (o / dv) + 4.6956587f
                     : e / (dv * t) + 0.4782705f + 4.6956587f * (o / dv);
    // Far outside the locus the divisor would flip the sign or blow up the opponent pair.
    if ((r < 0.0f) != (dv < 0.0f) || std::fabs(r) <= 2.0f * std::fabs(dv))
        r = 2.0f * dv;
    // A t of 0 makes r infinite, so v and with it both a and b become 0: the neutral case needs no
    // branch.
    const float v = (A / nbb + 0.305f) * 0.32787f * 3.05f / r;
    if (bySine) {
        b = v;
        a = v * o / dv;
    } else {
        a = v;
        b = v * o / dv;
    }
}

void ciecamJchToXyz(float& x, float& y, float& z, float J, float C, float h, float xw, float yw, float zw,
                    float c, float nc, float chromaFactor, float nbb, float ncb, float fl, float zExp, float d,
                    float aw)
{
    const float A = fastPowf(J / 100.0f, 1.0f / (c * zExp)) * aw;
    const float t = fastPowf(10.0f * C / (std::sqrt(J) * chromaFactor), 1.111111f);
    const float e = (Sleef_cosf_u35(h * 0.017453292f + 2.0f) + 3.8f) * 961.53845f * nc * ncb;
    float a, b;
    ciecamOpponentFromHue(h, e, t, nbb, A, a, b);
    // p is the common value of the three cones when a = b = 0; the weights below solve the forward
    // model's equations for A, a and bb.
    const float p = (A / nbb + 0.305f) * 0.32787f;
    const float ra = p + 0.32145f * a + 0.20527f * b;
    const float ga = p - 0.63507f * a - 0.18603f * b;
    const float ba = p - 0.15681f * a - 4.49038f * b;
    const float rp = ciecamDecompress(ra, fl);
    const float gp = ciecamDecompress(ga, fl);
    const float bp = ciecamDecompress(ba, fl);
    float xp, yp, zp;
    // kConeInverse leads to X, Y, Z, not to the adaptation space, so kAdapt has to follow before
    // the white's gains are divided out.
    apply(kConeInverse, rp, gp, bp, xp, yp, zp);
    float rc, gc, bc, rw, gw, bw;
    apply(kAdapt, xp, yp, zp, rc, gc, bc);
    apply(kAdapt, xw, yw, zw, rw, gw, bw);
    const float r = rc / (yw * d / rw + 1.0f - d);
    const float g = gc / (yw * d / gw + 1.0f - d);
    const float bl = bc / (yw * d / bw + 1.0f - d);
    apply(kAdaptInverse, r, g, bl, x, y, z);
}
