/*
 * Hands out heap blocks for pixel data, aligning the big ones and advising the kernel to back them
 * with huge pages, while smaller requests go to plain malloc.
 */
#include "imageworker/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kLargeBlockBytes || bytes > std::numeric_limits<std::size_t>::max() - kHugePage)
        return std::malloc(bytes == 0 ? 1 : bytes);
    // aligned_alloc wants a multiple of the alignment: 9 MB becomes 10 MB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        return std::malloc(bytes);
    adviseHugePages(block, rounded);
    return block;
}

void adviseHugePages(void* block, std::size_t bytes)
{
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds inwards so that neighbouring memory is not advised: 6 MB starting at 3 MB gives [4
    // MB, 8 MB).
    const std::uintptr_t from = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~std::uintptr_t(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
