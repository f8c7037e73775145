// 3D table files ".dat": the reader's checks are in LutFuzz.h.
#include "LutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A line a point: no whole table past the smallest sizes fits in the cap either way.
    return Fuzz::lutReader(data, size, "dat", 16384);
}
