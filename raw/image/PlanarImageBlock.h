#pragma once

#include "imageworker/AlignedWorkBuffer.h"
#include "raw/image/PlanarRows.h"

#include <vector>

// Lays three float planes of width x height, rows packed, into `block` and points the planes'
// row tables (kept in `rowTable`) at them. False, with the planes emptied, when the size is not
// positive or too large.
bool allocatePlanarImage(AlignedWorkBuffer& block, std::vector<float*>& rowTable, PlanarRows* planes[3], int width,
                         int height);
