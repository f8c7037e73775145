#pragma once

#include <cstddef>

// A heap block for pixel work, freed with std::free. Blocks of several megabytes are placed on
// 2 MB boundaries and offered to the kernel as huge pages: touching them the first time costs
// one page fault per 2 MB instead of one per 4 KB, and walking them misses the TLB far less
// often. Null when the memory is not there.
void* allocateLargeBlock(std::size_t bytes);

// Offers the whole 2 MB pages inside [block, block + bytes) to the kernel as huge pages, for
// blocks that come from elsewhere (calloc's fresh zero pages).
void adviseHugePages(void* block, std::size_t bytes);

// The size from which a block goes on huge pages.
constexpr std::size_t kLargeBlockBytes = std::size_t(8) << 20;
