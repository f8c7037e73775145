#include "imageworker/AlignedWorkBuffer.h"

#include "imageworker/LargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

std::size_t offsetFor(const void* block, std::size_t alignment)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return (alignment - address % alignment) % alignment;
}

} // namespace

AlignedWorkBuffer::AlignedWorkBuffer(std::size_t alignment)
{
    setAlignment(alignment);
}

AlignedWorkBuffer::~AlignedWorkBuffer()
{
    release();
}

void AlignedWorkBuffer::setAlignment(std::size_t alignment)
{
    m_alignment = alignment == 0 ? 16 : alignment;
}

void AlignedWorkBuffer::clear()
{
    m_block = nullptr;
    m_size = 0;
    m_unitSize = 0;
    m_data = nullptr;
    m_inUse = false;
}

void AlignedWorkBuffer::release()
{
    std::free(m_block);
    clear();
}

bool AlignedWorkBuffer::resize(std::size_t count, std::size_t unitSize)
{
    if (unitSize == 0)
        unitSize = 4;
    if (count == 0) {
        release();
        return true;
    }
    if (count > (std::numeric_limits<std::size_t>::max() - m_alignment) / unitSize) {
        release();
        return false;
    }
    const std::size_t size = count * unitSize;
    if (m_block && size < m_size) {
        const std::size_t oldOffset = offsetFor(m_block, m_alignment);
        void* moved = std::realloc(m_block, size + m_alignment);
        if (moved) {
            // realloc may move the block to an address of another alignment offset: the data
            // then has to follow to the new aligned start, or the caller sees it shifted.
            const std::size_t newOffset = offsetFor(moved, m_alignment);
            if (newOffset != oldOffset)
                std::memmove(static_cast<char*>(moved) + newOffset, static_cast<char*>(moved) + oldOffset, size);
            m_block = moved;
        }
        // Without realloc the old, larger block is still whole and stays.
    } else {
        std::free(m_block);
        m_block = allocateLargeBlock(size + m_alignment);
    }
    if (!m_block) {
        clear();
        return false;
    }
    m_size = size;
    m_unitSize = unitSize;
    m_data = static_cast<char*>(m_block) + offsetFor(m_block, m_alignment);
    m_inUse = true;
    return true;
}
