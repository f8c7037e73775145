#pragma once

#include "imageworker/AlignedWorkBuffer.h"
#include "raw/image/PlanarRows.h"

#include <vector>

// Lays three float planes of width x height, rows packed, into `block` and points the planes'
// row tables (kept in `rowTable`) at them; the block is cleared when `clear` is set. With
// `heldRows` between 1 and height the planes hold that many rows only and row y shares the
// storage of row y mod heldRows (a window for working through a tall picture a band at a time).
// Each plane starts on a 16-byte boundary of the block unless `packed` is set: then the planes
// lie back to back, the second width x held floats after the first. False, with the planes
// emptied and the block released, when the size is not positive or too large.
bool allocatePlanarImage(AlignedWorkBuffer& block, std::vector<float*>& rowTable, PlanarRows* planes[3], int width,
                         int height, bool clear = true, int heldRows = 0, bool packed = false);
