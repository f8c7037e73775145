#include "editor/kernels/Array2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
// Planes from this size on are mapped on their own: a solver sweeps them a few hundred times,
// and 2 MB pages need a fault each and a table entry each where 4 KB pages need 512.
constexpr size_t kMappedBytes = size_t(8) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

size_t mappedLength(size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}
#endif

} // namespace

void* array2DObtain(size_t bytes, bool zeroed)
{
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        const size_t length = mappedLength(bytes);
        void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        // Keep only the part that starts on a huge-page boundary.
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const std::uintptr_t end = start + length + kHugePage, used = aligned + length;
        if (end > used)
            munmap(reinterpret_cast<void*>(used), end - used);
        madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void array2DRelease(void* block, size_t bytes)
{
    if (!block)
        return;
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        munmap(block, mappedLength(bytes));
        return;
    }
#endif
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
