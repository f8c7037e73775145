// A program that takes in shared code: the second include of the same file adds nothing.
#include "common.cl"
#include "common.cl"
#define FILL_VALUE 7u
__kernel void filled(__global uint* dst, int width, int rows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < width && y < rows)
        dst[y * width + x] = fillValue(FILL_VALUE);
}
