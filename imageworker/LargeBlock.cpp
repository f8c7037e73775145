#include "imageworker/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kLargeBlockBytes || bytes > std::numeric_limits<std::size_t>::max() - kHugePage)
        return std::malloc(bytes == 0 ? 1 : bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        return std::malloc(bytes);
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}
