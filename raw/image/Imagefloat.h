#pragma once

#include "imageworker/AlignedWorkBuffer.h"
#include "raw/image/PlanarRows.h"

#include <vector>

// The raw engine's planar float RGB image: one plane each for red, green and blue on the
// nominal 0..65535 scale, not clipped. The three planes share one aligned block.
class Imagefloat {
public:
    enum Fill { Cleared, Uninitialised };

    Imagefloat() = default;
    // Uninitialised spares clearing planes that the caller writes whole before reading.
    Imagefloat(int width, int height, Fill fill = Cleared);
    Imagefloat(const Imagefloat&) = delete;
    Imagefloat& operator=(const Imagefloat&) = delete;

    // False, leaving an empty image, when the size is not positive or the block cannot be had.
    bool allocate(int width, int height, Fill fill = Cleared);
    bool isNull() const { return width <= 0 || height <= 0; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    int width = 0;
    int height = 0;
    PlanarRows r;
    PlanarRows g;
    PlanarRows b;

private:
    AlignedWorkBuffer m_block{16};
    std::vector<float*> m_rowTable;
};
