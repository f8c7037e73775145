/*
 * Runs three pixel effects over a band of rows: one computed wholly by an engine passed in the
 * band, one adding random noise, one shifting lightness by a texture. Each kernel checks its
 * parameters and row range first and returns before processing a row if they do not hold; then
 * forEachRow calls its lambda with an input and an output row. The engine and texture are borrowed
 * pointers and must outlive the call. Noise alone keeps state between pixels, in a generator per
 * thread.
 */
#include "editor/kernels/NewsprintKernels.h"

#include "editor/kernels/FilterNewsprintEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::argbLimited;
using KernelRows::forEachRow;
using KernelRows::rowBand;
using KernelRows::rowWidth;

// A 15-bit generator per band thread: the C library's rand is one state shared by every thread,
// so bands would take each other's draws. Each thread starts from its own seed, so bands that
// start together do not repeat one another's noise.
class ThreadRandom {
public:
    ThreadRandom() : m_state(QRandomGenerator::global()->generate()) {}
    int next()
    {
        // The unsigned product and sum wrap modulo 2^32, as the recurrence needs. Bits 16 to 30
        // are returned because the low bits of such a generator repeat in short cycles.
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7fff);
    }

private:
    quint32 m_state;
};

// Both ends occur: 0 and 32767 give exactly 0 and 1, so callers must cope with either.
inline float draw()
{
    thread_local ThreadRandom random;
    return float(random.next()) / 32767.0f;
}

// Truncates toward zero into 0..alpha; values at or below 0 become 0.
inline int limited(float v, int alpha)
{
    return std::min(KernelRows::truncByte(double(v)), alpha);
}

struct Gauss {
    float cs, ca;
};

// Box-Muller: a term proportional to the channel's square root and an additive one.
inline Gauss gaussDraw(float a)
{
    float u1 = draw();
    // The logarithm of 0 is infinite; 1 makes rho 0, so such a draw adds no noise. The smallest
    // other draw, 1/32767, gives a rho of about 4.56.
    if (u1 == 0.0f)
        u1 = 1.0f;
    const float rho = std::sqrt(-2.0f * std::log(u1));
    const float phi = draw() * 6.2831855f;
    return {std::cos(phi) * rho * a * 7.8125e-4f, std::sin(phi) * rho * a * 0.99609375f};
}

// Replaces a channel by 0 or 255 at the two ends of the draw u, each with a share of about v. With
// v = 0.025, u below 0.025 gives 0, u from 0.975 up gives 255, and anything between keeps the
// value.
inline int impulse(int value, float v, float u)
{
    if (v > u)
        return 0;
    if (1.0f - v <= u)
        return 255;
    return value;
}

} // namespace

void kernelNewsprint(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* engine = KernelRows::pointer<const FilterNewsprintEngine>(band, "engine");
    int start, end;
    if (!engine || !rowBand(req, band, &start, &end))
        return;
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker,
               [&](int y, const quint32* in, quint32* out) { engine->processRow(y, in, out, width); });
}

void kernelNoise(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int type = band.value(QStringLiteral("type")).toInt();
    if (type < 0 || type > 3)
        return;
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const float a = float(band.value(QStringLiteral("amount")).toInt()) * 0.25f;
    const bool mono = band.value(QStringLiteral("mono")).toBool();
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int A = KernelRows::alpha(p);
            const int c[3] = {KernelRows::red(p), KernelRows::green(p), KernelRows::blue(p)};
            int o[3];
            if (type == 0) {
                // The full width of the uniform noise: amount 40 makes a 10 and v about 39.8, so w
                // lies within 19.9 either side of 0.
                const float v = a * 3.984375f;
                float w = 0.0f;
                for (int i = 0; i < 3; ++i) {
                    if (i == 0 || !mono)
                        w = (draw() - 0.5f) * v;
                    o[i] = limited(float(c[i]) + w, A);
                }
            } else if (type == 1) {
                Gauss g{0.0f, 0.0f};
                for (int i = 0; i < 3; ++i) {
                    // With mono the three channels share one pair of terms, yet their noise still
                    // differs where their values do, through the square root below.
                    if (i == 0 || !mono)
                        g = gaussDraw(a);
                    const float value = float(c[i]);
                    o[i] = limited(std::sqrt(value) * g.cs + value + g.ca, A);
                }
            } else {
                const float v = type == 2 ? a * 0.005f * 0.5f : a * 0.0390625f * 0.1f * 0.5f;
                float u = 0.0f;
                for (int i = 0; i < 3; ++i) {
                    if (i == 0 || !mono)
                        u = draw();
                    // Colour may not exceed alpha: at alpha 128 a 255 from impulse is stored as
                    // 128.
                    o[i] = std::min(impulse(c[i], v, u), A);
                }
            }
            out[x] = KernelRows::argb(A, o[0], o[1], o[2]);
        }
    });
}

void kernelPaper(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* texture = KernelRows::pointer<const QImage>(band, "image");
    int start, end;
    if (!texture || !rowBand(req, band, &start, &end))
        return;
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int base = band.value(QStringLiteral("base")).toInt();
    // The texture is read with the source's row length; it must hold that many pixels.
    if (texture->depth() != 32 ||
        texture->sizeInBytes() < qsizetype(req->srcWidth) * qsizetype(req->srcHeight) * 4)
        return;
    const auto* levels = reinterpret_cast<const quint32*>(texture->constBits());
    const int width = rowWidth(req);
    const float strength = float(amount) / 20.0f;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const quint32* paper = levels + qsizetype(y) * req->srcWidth;
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            const int t = KernelRows::red(paper[x]);
            // Base 0 has no level to modulate around: the pixel is kept as it is.
            if (t == base || base == 0) {
                out[x] = p;
                continue;
            }
            int r = KernelRows::red(p), g = KernelRows::green(p), b = KernelRows::blue(p);
            const float L = float(r * 0.3 + g * 0.59 + b * 0.11);
            // The shift is proportional to L, so black stays black. With amount 20 (strength 1),
            // base 128 and L 100, a texture level of 192 gives 150 and a level of 64 gives 50.
            const float shifted = L + strength * float(t - base) / float(base) * L;
            ColorUtil::setLum(r, g, b, KernelRows::roundByte(double(shifted)));
            out[x] = argbLimited(KernelRows::alpha(p), r, g, b);
        }
    });
}
