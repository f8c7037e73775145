// 3D table files ".dat": the reader's checks are in LutFuzz.h.
#include "LutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A line a point: no whole table past the smallest sizes fits in the cap either way. The
    // points come blue fastest into a table stored red fastest, so each line of a large table
    // lands on a page of its own: the line count is the cost.
    return Fuzz::lutReader(data, size, "dat", 4096);
}
