#include "editor/kernels/Array2D.h"

#include "imageworker/LargeBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <vector>

void* array2DObtain(size_t bytes, bool zeroed)
{
    if (!zeroed)
        return allocateLargeBlock(bytes);
    // calloc's large blocks are fresh zero pages, so they cost nothing until the bands write them.
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (bytes >= kLargeBlockBytes)
        adviseHugePages(block, bytes);
    return block;
}

void array2DRelease(void* block, size_t)
{
    std::free(block);
}

template <>
bool Array2D<float>::cutToDisplayRange()
{
    const quint64 n = elements();
    if (!data || n == 0)
        return false;
    // Only four order statistics are read. One pass counts the elements by the top 16 bits of
    // their ordered bit patterns; only the elements of the bins that hold a wanted rank are then
    // copied and selected among, instead of selecting in a copy of the whole plane.
    const auto key = [](float v) {
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    };
    std::vector<quint64> bins(size_t(1) << 16, 0);
    for (quint64 i = 0; i < n; ++i)
        ++bins[key(data[i]) >> 16];
    std::vector<float> chosen;
    // The ranks lower and upper (lower <= upper) of the plane, by selecting in their bins only.
    auto samples = [&](quint64 lower, quint64 upper, float& first, float& second) {
        quint64 below = 0;
        size_t bin = 0;
        while (below + bins[bin] <= lower)
            below += bins[bin++];
        size_t last = bin;
        quint64 through = below + bins[bin];
        while (through <= upper)
            through += bins[++last];
        chosen.clear();
        for (quint64 i = 0; i < n; ++i) {
            const size_t b = key(data[i]) >> 16;
            if (b >= bin && b <= last)
                chosen.push_back(data[i]);
        }
        const auto at = chosen.begin() + qint64(lower - below);
        std::nth_element(chosen.begin(), at, chosen.end());
        first = *at;
        second = upper == lower ? first : *std::min_element(at + 1, chosen.end());
    };
    auto percentile = [&](float percent) {
        const float d = float(n - 1) * percent * 0.01f;
        const float f = d - std::floor(d);
        const quint64 upper = std::min(quint64(std::ceil(d)), n - 1), lower = quint64(std::floor(d));
        float a = 0, b = 0;
        samples(lower, std::max(lower, upper), a, b);
        // Linear between the two neighbours: the fraction f goes to the upper one, so a position
        // just below a whole index gives that index's value, not its neighbour's.
        return (1.0f - f) * a + f * b;
    };
    const float low = percentile(0.1f);
    const float high = percentile(99.9f);
    if (!(high - low > 0.0f) || !std::isfinite(high - low))
        return false;
    const float k = (1.0f / (high - low)) * 2.3f;
    for (quint64 i = 0; i < n; ++i)
        data[i] = (data[i] - low) * k - 2.3f;
    return true;
}
