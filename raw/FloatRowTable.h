#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

// Row-addressed float buffer of the raw pipeline: `width` floats a row, rows back to back in one
// block, so data()[row * width + col] and row(row)[col] are the same sample. For three-colour
// raw data a row holds three interleaved floats a pixel and `width` counts floats.
class FloatRowTable {
public:
    enum Fill { Cleared, Uninitialised };

    FloatRowTable() = default;
    // Null (no rows) when the size is not positive or the block cannot be had. Uninitialised
    // spares clearing a block that the caller writes whole. Tables of several megabytes lie on
    // huge pages (allocateLargeBlock).
    FloatRowTable(int width, int height, Fill fill = Cleared);

    FloatRowTable(FloatRowTable&&) = default;
    FloatRowTable& operator=(FloatRowTable&&) = default;
    FloatRowTable(const FloatRowTable&) = delete;
    FloatRowTable& operator=(const FloatRowTable&) = delete;

    bool isNull() const { return !m_block; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    float* data() { return m_block.get(); }
    const float* data() const { return m_block.get(); }
    float* row(int r) { return m_rows[size_t(r)]; }
    const float* row(int r) const { return m_rows[size_t(r)]; }
    // The table of row pointers.
    float** rows() { return m_rows.data(); }
    // Hands the block (to be freed with std::free) to the caller and leaves the table null.
    float* release();

private:
    struct Free {
        void operator()(float* block) const { std::free(block); }
    };

    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<float, Free> m_block;
    std::vector<float*> m_rows;
};
