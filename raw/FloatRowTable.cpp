/*
 * Builds one block with a vector of row pointers into it; an early return leaves both empty and
 * the sizes zero.
 */
#include "raw/FloatRowTable.h"

#include "imageworker/LargeBlock.h"

#include <cstring>
#include <limits>

FloatRowTable::FloatRowTable(int width, int height, Fill fill)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t count = size_t(width) * size_t(height);
    // Keeps the byte count from wrapping round to a block too small for the rows.
    if (count > std::numeric_limits<size_t>::max() / sizeof(float))
        return;
    m_block.reset(static_cast<float*>(allocateLargeBlock(count * sizeof(float))));
    if (!m_block)
        return;
    if (fill == Cleared)
        std::memset(m_block.get(), 0, count * sizeof(float));
    m_width = width;
    m_height = height;
    m_rows.resize(size_t(height));
    for (int r = 0; r < height; ++r)
        m_rows[size_t(r)] = m_block.get() + size_t(r) * size_t(width);
}

float* FloatRowTable::release()
{
    // Sizes and row pointers go too, as the block is now the caller's.
    m_width = m_height = 0;
    m_rows.clear();
    return m_block.release();
}
