#pragma once

#include "imageworker/AlignedWorkBuffer.h"
#include "raw/image/PlanarRows.h"

#include <vector>

// The raw engine's Lab image: three float planes L, a and b scaled by 327.68 (L 0..100 is
// 0..32768) in one block, the planes back to back and the rows of each contiguous: L[y] is
// block() + y * width, a[y] block() + (height + y) * width, b[y] block() + (2 height + y) * width.
class LabImage {
public:
    enum Fill { Cleared, Uninitialised };

    LabImage() = default;
    // Uninitialised spares clearing planes that the caller writes whole before reading.
    LabImage(int width, int height, Fill fill = Cleared);
    LabImage(const LabImage&) = delete;
    LabImage& operator=(const LabImage&) = delete;

    // False, leaving an empty image with no rows and nothing held, when the size is not
    // positive or too large or the block cannot be had.
    bool allocate(int width, int height, Fill fill = Cleared);
    // The same for a picture of height rows of which only heldRows are held (uninitialised): row
    // y shares the storage of row y mod heldRows, for a pipeline that works a band at a time.
    bool allocateWindow(int width, int height, int heldRows);
    bool isNull() const { return width <= 0 || height <= 0; }
    const float* block() const { return static_cast<const float*>(m_block.data()); }

    int width = 0;
    int height = 0;
    PlanarRows L;
    PlanarRows a;
    PlanarRows b;

private:
    AlignedWorkBuffer m_block{16};
    std::vector<float*> m_rowTable;
};
