// 3D table files ".dat": the reader's checks are in LutFuzz.h.
#include "LutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Fuzz::lutReader(data, size, "dat");
}
