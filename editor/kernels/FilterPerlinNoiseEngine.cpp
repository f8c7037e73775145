/*
 * Computes smooth pseudo-random values by blending gradients from the corners of the lattice cell
 * around a point. init fills the shuffled index table and the gradients; setup splits a coordinate
 * into two lattice indices and two offsets, which noise2 and noise3 use to pick and weigh
 * gradients through p. turbulence stacks noise3 at doubling frequencies. The noise calls run init
 * themselves while start is set.
 */
#include "editor/kernels/FilterPerlinNoiseEngine.h"

#include <QtGlobal>

#include <cmath>
#include <utility>

namespace {

// The thread's own random sequence, seeded by the caller.
int threadRandom()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

// A multiple of 1/256 in [-1, 1).
float randomUnit()
{
    return float((threadRandom() & 0x1FF) - 256) / 256.0f;
}

// A vector drawn as all zeros has no direction; it stays zero instead of becoming NaN.
template<int N>
void normalise(float (&v)[N])
{
    float length = 0.0f;
    for (float c : v)
        length += c * c;
    length = std::sqrt(length);
    if (length > 0.0f)
        for (float& c : v)
            c /= length;
}

constexpr int kMask = 0xff;
constexpr float kOffset = 4096.0f;

float sCurve(float t)
{
    // The slope is 0 at both ends, so neighbouring cells join without a crease; t = 0.25 gives
    // 0.0625 * 2.5 = 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

void setup(float v, int& b0, int& b1, float& r0, float& r1)
{
    // The offset is a multiple of 256, so it leaves the table index unchanged while lifting
    // coordinates down to -4096 to where truncation is the floor. For v = -0.25, t is 4095.75,
    // giving b0 = 255, b1 = 0, r0 = 0.75 and r1 = -0.25.
    float t = v + kOffset;
    // Far-off or NaN coordinates fold onto the tables instead of overflowing the int.
    if (!std::isfinite(t))
        t = 0.0f;
    else if (t < 0.0f || t >= 16777216.0f)
        t = std::fmod(std::fabs(t), 16777216.0f);
    const int it = int(t);
    b0 = it & kMask;
    b1 = (b0 + 1) & kMask;
    r0 = t - float(it);
    r1 = r0 - 1.0f;
}

} // namespace

FilterPerlinNoiseEngine::FilterPerlinNoiseEngine()
    : p(new int[kEntries]())
    , g3(new float[kEntries][3]())
    , g2(new float[kEntries][2]())
    , g1(new float[kEntries]())
{
}

FilterPerlinNoiseEngine::~FilterPerlinNoiseEngine()
{
    delete[] p;
    delete[] g3;
    delete[] g2;
    delete[] g1;
}

void FilterPerlinNoiseEngine::init()
{
    // The order and number of draws are part of the result: adding or moving one changes the noise
    // a given seed yields.
    for (int i = 0; i < kSize; ++i) {
        p[i] = i;
        g1[i] = randomUnit();
        for (float& c : g2[i])
            c = randomUnit();
        normalise(g2[i]);
        for (float& c : g3[i])
            c = randomUnit();
        normalise(g3[i]);
    }
    for (int i = kSize - 1; i >= 0; --i)
        std::swap(p[i], p[threadRandom() & kMask]);
    // Repeating the entries lets sums such as p[bx0] + by1, at most 255 + 255 = 510, index the
    // tables without another mask. The loop must run upward, because its last two steps read
    // entries 256 and 257, written by the first two.
    for (int k = 0; k < kSize + 2; ++k) {
        p[kSize + k] = p[k];
        g1[kSize + k] = g1[k];
        g2[kSize + k][0] = g2[k][0];
        g2[kSize + k][1] = g2[k][1];
        for (int c = 0; c < 3; ++c)
            g3[kSize + k][c] = g3[k][c];
    }
    start = false;
}

float FilterPerlinNoiseEngine::noise2(float x, float y)
{
    if (start)
        init();
    int bx0, bx1, by0, by1;
    float rx0, rx1, ry0, ry1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    const int i = p[bx0], j = p[bx1];
    const int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
    const float sx = sCurve(rx0), sy = sCurve(ry0);
    auto at = [this](int k, float rx, float ry) { return rx * g2[k][0] + ry * g2[k][1]; };
    const float a = lerp(sx, at(b00, rx0, ry0), at(b10, rx1, ry0));
    const float b = lerp(sx, at(b01, rx0, ry1), at(b11, rx1, ry1));
    // A corner's term vanishes at the corner itself, so whole-number coordinates give 0.
    return 1.5f * lerp(sy, a, b);
}

float FilterPerlinNoiseEngine::noise3(float x, float y, float z)
{
    if (start)
        init();
    int bx0, bx1, by0, by1, bz0, bz1;
    float rx0, rx1, ry0, ry1, rz0, rz1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    setup(z, bz0, bz1, rz0, rz1);
    const int i = p[bx0], j = p[bx1];
    const int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
    const float sx = sCurve(rx0), sy = sCurve(ry0), sz = sCurve(rz0);
    auto at = [this](int k, float rx, float ry, float rz) {
        return rx * g3[k][0] + ry * g3[k][1] + rz * g3[k][2];
    };
    const float a0 = lerp(sx, at(b00 + bz0, rx0, ry0, rz0), at(b10 + bz0, rx1, ry0, rz0));
    const float b0 = lerp(sx, at(b01 + bz0, rx0, ry1, rz0), at(b11 + bz0, rx1, ry1, rz0));
    const float c = lerp(sy, a0, b0);
    const float a1 = lerp(sx, at(b00 + bz1, rx0, ry0, rz1), at(b10 + bz1, rx1, ry0, rz1));
    const float b1 = lerp(sx, at(b01 + bz1, rx0, ry1, rz1), at(b11 + bz1, rx1, ry1, rz1));
    const float d = lerp(sy, a1, b1);
    return 1.5f * lerp(sz, c, d);
}

float FilterPerlinNoiseEngine::turbulence(float x, float y, float z, float maxFrequency)
{
    float sum = 0;
    // A limit of 4 adds f = 1, 2 and 4 with weights 1, 1/2 and 1/4; a limit below 1 returns 0.
    for (float f = 1.0f; f <= maxFrequency; f *= 2.0f)
        sum += std::fabs(noise3(f * x, f * y, f * z)) / f;
    return sum;
}
