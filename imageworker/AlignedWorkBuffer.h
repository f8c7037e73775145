#pragma once

#include <cstddef>

// A heap block whose data start is a multiple of the alignment. Growing does not keep the
// contents; shrinking does.
class AlignedWorkBuffer {
public:
    // alignment in bytes, a power of two; 0 takes 16.
    explicit AlignedWorkBuffer(std::size_t alignment = 16);
    ~AlignedWorkBuffer();
    AlignedWorkBuffer(const AlignedWorkBuffer&) = delete;
    AlignedWorkBuffer& operator=(const AlignedWorkBuffer&) = delete;

    // Size becomes count x unitSize bytes (a unitSize of 0 means 4). A count of 0 frees the
    // block. False, with every field cleared, when no block can be had.
    bool resize(std::size_t count, std::size_t unitSize = 0);
    void release();

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t unitSize() const { return m_unitSize; }
    std::size_t alignment() const { return m_alignment; }
    bool inUse() const { return m_inUse; }

    // Set by the owner before the first resize.
    void setAlignment(std::size_t alignment);

private:
    void clear();

    void* m_block = nullptr;
    std::size_t m_alignment = 16;
    std::size_t m_size = 0;
    std::size_t m_unitSize = 0;
    void* m_data = nullptr;
    bool m_inUse = false;
};
