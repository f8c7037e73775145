// 3D table files ".3dl": the reader's checks are in LutFuzz.h.
#include "LutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As in ".dat" files, each point line of a large table lands on a page of its own, and each
    // line before the size is split into its numbers: the line count is the cost.
    return Fuzz::lutReader(data, size, "3dl", 8192);
}
