#include "raw/image/PlanarImageBlock.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <new>

bool allocatePlanarImage(AlignedWorkBuffer& block, std::vector<float*>& rowTable, PlanarRows* planes[3], int width,
                         int height, bool clear, int heldRows, bool packed)
{
    for (int p = 0; p < 3; ++p)
        planes[p]->rows = nullptr;
    rowTable.clear();
    // 2^28 samples per plane: far beyond any sensor, and the byte counts stay in range.
    if (width <= 0 || height <= 0 || qint64(width) * height > (qint64(1) << 28)) {
        block.release();
        return false;
    }
    const int held = heldRows >= 1 && heldRows < height ? heldRows : height;
    // Each plane starts on a 16-byte boundary of the block, or right behind the one before.
    const std::size_t samples = std::size_t(width) * std::size_t(held);
    const std::size_t plane = packed ? samples : (samples + 3) & ~std::size_t(3);
    if (!block.resize(plane * 3, sizeof(float))) {
        block.release();
        return false;
    }
    try {
        rowTable.resize(std::size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        block.release();
        return false;
    }
    auto* base = static_cast<float*>(block.data());
    if (clear)
        std::memset(base, 0, block.size());
    for (int p = 0; p < 3; ++p) {
        float** rows = rowTable.data() + std::size_t(p) * std::size_t(height);
        for (int y = 0; y < height; ++y)
            rows[y] = base + std::size_t(p) * plane + std::size_t(y % held) * std::size_t(width);
        planes[p]->rows = rows;
    }
    return true;
}
