/*
 * Finds isolated samples that stand out from their surroundings, in two passes over float planes.
 * median9 writes each sample minus a local median; findHotDead takes such signed differences as
 * src and marks those large against the 24 around them. Its 5 x 5 window crosses band edges, so
 * the differences must be complete before it starts.
 */
#include "raw/kernels/PixelDefectKernels.h"

#include "raw/BadPixelMap.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

using namespace RawKernelArgs;

inline void order(float* v, int a, int b)
{
    if (v[a] > v[b])
        std::swap(v[a], v[b]);
}

// The fixed 19-step network: position 4 ends up holding the fifth smallest of nine.
float median9Of(float* v)
{
    // The order of the steps matters: each leaves the smaller value at its first index. The array
    // comes back rearranged.
    static const int steps[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                     {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                     {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
    for (const auto& s : steps)
        order(v, s[0], s[1]);
    return v[4];
}

} // namespace

namespace RawKernels {

void median9(const QVariantMap& band, QMutex*)
{
    const int width = integer(band, "width");
    const int height = integer(band, "height");
    const float* src = pointer<const float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int first = std::max(integer(band, "startN"), 2);
    const int last = std::min(integer(band, "endN"), height - 2);
    if (width - 2 <= 2)
        return;
    float v[9];
    for (int r = first; r < last; ++r) {
        // A spacing of two stays on one colour of a Bayer mosaic. dst must be a separate buffer,
        // since later pixels still need the original samples; its two-sample border is not written
        // here.
        const float* up = src + size_t(r - 2) * size_t(width);
        const float* mid = src + size_t(r) * size_t(width);
        const float* down = src + size_t(r + 2) * size_t(width);
        float* out = dst + size_t(r) * size_t(width);
        for (int c = 2; c < width - 2; ++c) {
            v[0] = up[c - 2], v[1] = up[c], v[2] = up[c + 2];
            v[3] = mid[c - 2], v[4] = mid[c], v[5] = mid[c + 2];
            v[6] = down[c - 2], v[7] = down[c], v[8] = down[c + 2];
            // Eight neighbours of 100 around a 900 have median 100, leaving 800.
            out[c] = mid[c] - median9Of(v);
        }
    }
}

void findHotDead(const QVariantMap& band, QMutex* merge)
{
    const int width = integer(band, "width");
    const int height = integer(band, "height");
    const float* src = pointer<const float>(band, "src");
    auto* map = pointer<BadPixelMap>(band, "dst");
    int* counter = pointer<int>(band, "counter");
    const bool dead = flag(band, "findDeadPixels");
    const bool hot = flag(band, "findHotPixels");
    const float thresh = real(band, "varthresh");
    const int first = std::max(integer(band, "startN"), 2);
    const int last = std::min(integer(band, "endN"), height - 2);
    int found = 0;
    for (int r = first; r < last; ++r) {
        for (int c = 2; c < width - 2; ++c) {
            const float d = src[size_t(r) * size_t(width) + size_t(c)];
            // Negative means darker than the median (dead), positive brighter (hot).
            if (d == 0.f || (d < 0.f && !dead) || (d > 0.f && !hot))
                continue;
            const float a = std::fabs(d);
            float sum = 0.f;
            for (int rr = r - 2; rr <= r + 2; ++rr) {
                const float* line = src + size_t(rr) * size_t(width);
                for (int cc = c - 2; cc <= c + 2; ++cc)
                    sum += std::fabs(line[cc]);
            }
            // sum includes the sample itself, hence the subtraction. If the other 24 total 48 and
            // thresh is 2, a must exceed 96.
            if (a > (sum - a) * thresh) {
                map->set(r, c);
                ++found;
            }
        }
    }
    // Counting locally needs the lock only once per band; the total is added to the counter's
    // existing value.
    QMutexLocker lock(merge);
    *counter += found;
}

} // namespace RawKernels
