#include "editor/kernels/FilterPerlinNoiseEngine.h"

#include <QtGlobal>

#include <cmath>

namespace {

// The thread's own random sequence, seeded by the caller.
int threadRandom()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

constexpr int kMask = 0xff;
constexpr float kOffset = 4096.0f;

float sCurve(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

} // namespace

FilterPerlinNoiseEngine::FilterPerlinNoiseEngine()
{
    for (int i = 0; i < kSize + kSize + 2; ++i) {
        m_perm[i] = i & kMask;
        m_grad[i][0] = m_grad[i][1] = m_grad[i][2] = 0.0f;
    }
}

void FilterPerlinNoiseEngine::init()
{
    int i = 0;
    for (; i < kSize; ++i) {
        m_perm[i] = i;
        float len = 0;
        for (int j = 0; j < 3; ++j) {
            m_grad[i][j] = float((threadRandom() % (kSize + kSize)) - kSize) / kSize;
            len += m_grad[i][j] * m_grad[i][j];
        }
        len = std::sqrt(len);
        // A zero vector stays zero rather than dividing by 0.
        if (len > 0)
            for (int j = 0; j < 3; ++j)
                m_grad[i][j] /= len;
    }
    while (--i) {
        const int j = threadRandom() % kSize;
        std::swap(m_perm[i], m_perm[j]);
    }
    for (i = 0; i < kSize + 2; ++i) {
        m_perm[kSize + i] = m_perm[i];
        for (int j = 0; j < 3; ++j)
            m_grad[kSize + i][j] = m_grad[i][j];
    }
}

float FilterPerlinNoiseEngine::noise(float x, float y, float z) const
{
    auto setup = [](float v, int& b0, int& b1, float& r0, float& r1) {
        const float t = v + kOffset;
        // Far-off or NaN coordinates fold onto the tables instead of overflowing the int.
        const float tt = std::isfinite(t) ? std::fmod(std::fabs(t), 16777216.0f) : 0.0f;
        const int it = int(tt);
        b0 = it & kMask;
        b1 = (b0 + 1) & kMask;
        r0 = tt - float(it);
        r1 = r0 - 1.0f;
    };
    int bx0, bx1, by0, by1, bz0, bz1;
    float rx0, rx1, ry0, ry1, rz0, rz1;
    setup(x, bx0, bx1, rx0, rx1);
    setup(y, by0, by1, ry0, ry1);
    setup(z, bz0, bz1, rz0, rz1);
    const int i = m_perm[bx0], j = m_perm[bx1];
    const int b00 = m_perm[i + by0], b10 = m_perm[j + by0], b01 = m_perm[i + by1], b11 = m_perm[j + by1];
    const float sx = sCurve(rx0), sy = sCurve(ry0), sz = sCurve(rz0);
    auto at = [this](int k, float a, float b, float c) {
        return a * m_grad[k][0] + b * m_grad[k][1] + c * m_grad[k][2];
    };
    float u = at(b00 + bz0, rx0, ry0, rz0), v = at(b10 + bz0, rx1, ry0, rz0);
    const float a0 = lerp(sx, u, v);
    u = at(b01 + bz0, rx0, ry1, rz0);
    v = at(b11 + bz0, rx1, ry1, rz0);
    const float b0 = lerp(sx, u, v);
    const float c = lerp(sy, a0, b0);
    u = at(b00 + bz1, rx0, ry0, rz1);
    v = at(b10 + bz1, rx1, ry0, rz1);
    const float a1 = lerp(sx, u, v);
    u = at(b01 + bz1, rx0, ry1, rz1);
    v = at(b11 + bz1, rx1, ry1, rz1);
    const float b1 = lerp(sx, u, v);
    const float d = lerp(sy, a1, b1);
    return 1.5f * lerp(sz, c, d);
}

float FilterPerlinNoiseEngine::turbulence(float x, float y, float z, float maxFrequency) const
{
    float sum = 0;
    for (float f = 1.0f; f <= maxFrequency; f *= 2.0f)
        sum += std::fabs(noise(f * x, f * y, f * z)) / f;
    return sum;
}
