#pragma once

#include "imageworker/AlignedWorkBuffer.h"
#include "raw/image/PlanarRows.h"

#include <vector>

// The raw engine's Lab image: three float planes L, a and b scaled by 327.68 (L 0..100 is
// 0..32768), over one aligned block.
class LabImage {
public:
    enum Fill { Cleared, Uninitialised };

    LabImage() = default;
    // Uninitialised spares clearing planes that the caller writes whole before reading.
    LabImage(int width, int height, Fill fill = Cleared);
    LabImage(const LabImage&) = delete;
    LabImage& operator=(const LabImage&) = delete;

    // False, leaving an empty image, when the size is not positive or the block cannot be had.
    bool allocate(int width, int height, Fill fill = Cleared);
    // The same for a picture of height rows of which only heldRows are held (uninitialised): row
    // y shares the storage of row y mod heldRows, for a pipeline that works a band at a time.
    bool allocateWindow(int width, int height, int heldRows);
    bool isNull() const { return W <= 0 || H <= 0; }

    int W = 0;
    int H = 0;
    PlanarRows L;
    PlanarRows a;
    PlanarRows b;

private:
    AlignedWorkBuffer m_block{16};
    std::vector<float*> m_rowTable;
};
